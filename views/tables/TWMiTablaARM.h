/*
 * Declares a window that holds the rows of one interval in filas and serves them from there, plus
 * two subclasses that just pass another family to its constructor. intervalo picks the page,
 * RecargarRegistro refills filas from datos, and DameElemento hands the rows out.
 */
#pragma once
// The harmonics tables: harmonics (kind 3), current harmonics (16) and interharmonics (21). One recording
// interval at a time, paged by interval, never grouped; the window fills its rows itself.

#include "framework/values/TValorMultiple.h"
#include "views/shared/ColumnasSeries.h"
#include "views/tables/DatosArmonicos.h"
#include "views/tables/TWTablaMarco.h"

#include <memory>
#include <vector>

class TWMiTablaARM : public TWTablaMarco {
    Q_OBJECT

public:
    // Swaps most of the lists out of columnas, so the caller cannot go on using them.
    TWMiTablaARM(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                 DrivFlex* listaDrivers, fx::tables::FamiliaArmonicos familia = fx::tables::FamiliaArmonicos::Armonicos);
    ~TWMiTablaARM() override;

    void CargarTabla(int32_t reconstruir) override;
    // Left empty on purpose: the constructor also disables the grouping actions.
    void Agrupar(int) override {}
    void Redibujar(int32_t reconstruir) override;
    void MostrarGrafica() override;
    void ExportarTabla() override;
    bool DameElemento(int fila, Fila& f) override;

    int DameIntervalo() const { return intervalo; }
    std::string DameSubtitulo() const;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    // A non-zero argument rebuilds headings and widths as well as the rows.
    void RecargarRegistro(int reconstruir);
    void ActualizarPistas();
    void CerrarVentana();

    fx::tables::FamiliaArmonicos familia;
    TValorMultiple valores, ordenes, unidades, nombres, definiciones, intervalos, etiquetas, decimales, registros;
    std::unique_ptr<fx::tables::DatosArmonicos> datos;
    // Rows of the current interval, replaced by RecargarRegistro and emptied by CerrarVentana.
    std::vector<fx::tables::FilaArmonicos> filas;
    std::vector<int> anchos;
};

class TWMiTablaARMAN : public TWMiTablaARM {
    Q_OBJECT

public:
    TWMiTablaARMAN(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                   DrivFlex* listaDrivers);
};

class TWMiTablaIARM : public TWMiTablaARM {
    Q_OBJECT

public:
    TWMiTablaIARM(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                  DrivFlex* listaDrivers);
};

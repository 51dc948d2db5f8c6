#pragma once
// The tables that show one recording interval (or record) at a time, paged by interval, never grouped, and fill
// their rows themselves: harmonics (kind 3), current harmonics (16), interharmonics (21), 24-hour harmonics (13,
// 17), waveforms (2), current waveforms (15) and disturbances (6). They differ in their data and in the share of
// their sources a hand-over takes.

#include "views/shared/ColumnasSeries.h"
#include "views/tables/DatosArmonicos.h"
#include "views/tables/TWTablaMarco.h"

#include <memory>
#include <vector>

class TWTablaIntervalos : public TWTablaMarco {
    Q_OBJECT

public:
    ~TWTablaIntervalos() override;

    void CargarTabla(int32_t reconstruir) override;
    void Agrupar(int) override {}
    void Redibujar(int32_t reconstruir) override;
    void MostrarGrafica() override;
    void ExportarTabla() override;
    bool DameElemento(int fila, Fila& f) override;

    int DameIntervalo() const { return intervalo; }
    std::string DameSubtitulo() const;

protected:
    // `forma`: the form's name; the hand-over takes the first (sources / `fraccion`) series.
    TWTablaIntervalos(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores,
                      fx::views::ColumnasSeries& columnas, DrivFlex* listaDrivers, const char* forma, int fraccion,
                      std::unique_ptr<fx::tables::DatosIntervalos> datos);

    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void RecargarRegistro(int reconstruir);

    int fraccion;
    std::unique_ptr<fx::tables::DatosIntervalos> datos;
    std::vector<fx::tables::FilaIntervalo> filas;
    std::vector<int> anchos;
};

// The classes by kind (their constructors pick the data and the hand-over share).
class TWMiTablaARM : public TWTablaIntervalos {
public:
    TWMiTablaARM(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
        DrivFlex* listaDrivers);
};

class TWMiTablaARMAN : public TWTablaIntervalos {
public:
    TWMiTablaARMAN(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
        DrivFlex* listaDrivers);
};

class TWMiTablaIARM : public TWTablaIntervalos {
public:
    TWMiTablaIARM(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
        DrivFlex* listaDrivers);
};

class TWMiTablaARMH24 : public TWTablaIntervalos {
public:
    TWMiTablaARMH24(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
        DrivFlex* listaDrivers);
};

class TWMiTablaFO : public TWTablaIntervalos {
public:
    TWMiTablaFO(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
        DrivFlex* listaDrivers);
};

class TWMiTablaFOAN : public TWTablaIntervalos {
public:
    TWMiTablaFOAN(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
        DrivFlex* listaDrivers);
};

class TWMiTablaPER : public TWTablaIntervalos {
public:
    TWMiTablaPER(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
        DrivFlex* listaDrivers);
};

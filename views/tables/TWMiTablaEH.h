#pragma once
// The events-history table (kind 10): one row per event of the page shown, with its start, duration and, in
// the column of its phase, its value with Vm and Va. The events are built once; the settings (levels,
// compaction, which categories and phases are shown, three-phase view) filter and merge them, and a double
// click opens the TES table of the same recording at the clicked event.

#include "framework/values/TValorMultiple.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/HistorialEventos.h"
#include "views/tables/DatosTabla.h"
#include "views/tables/TWTablaMarco.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TWMiTablaEH : public TWTablaMarco {
    Q_OBJECT

public:
    TWMiTablaEH(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                DrivFlex* listaDrivers);
    ~TWMiTablaEH() override;

    void CargarTabla(int32_t reconstruir) override;
    void Agrupar(int nivel) override;
    void Redibujar(int32_t reconstruir) override;
    void Propiedades() override;
    void MostrarGrafica() override;
    void ExportarTabla() override;
    bool DameElemento(int fila, Fila& f) override;
    void DobleClick() override;
    std::string LineaAjustes() const override;

    fx::views::historial::AjustesEH DameAjustes() const;
    int DameNivel() const { return nivel; }
    int DameIntervalo() const { return intervalo; }
    std::string DameSubtitulo() const;
    // The hand-over record of source i to the graphs or to the export.
    std::vector<int32_t> RegistroEntrega(int i, bool grafica) const;
    // Selects exactly these rows (for the double click).
    void SeleccionarFilas(const std::vector<int>& filas);

    // Where the settings dialog runs over the settings list, with the recording's interruption, sag and
    // overvoltage levels: answers whether it was accepted with a change.
    static std::function<bool(QWidget*, TValorMultiple*, int32_t, int32_t, int32_t, const fx::strings::Table&)>
        dialogoAjustes;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void RecargarPagina(bool reconstruir);
    void CrearColumnas();
    void PonerSubtitulo();

    int nivel = 5;
    bool listo = false;
    std::vector<int32_t> definicion;
    CListaEventos lista;
    std::unique_ptr<fx::tables::DatosTabla> paginas;
    TValorMultiple ajustes; // one record of six words
    std::vector<int> filas; // the events shown, as indices into the list's current view
    std::vector<int> anchos;
    std::string nombre;
};

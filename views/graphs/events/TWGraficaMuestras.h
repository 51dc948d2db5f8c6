#pragma once
// What the TES events window (kind 18) and the VEF multi-series window (kind 20) share on the harmonics and
// event frame: samples drawn against time one interval at a time, the chart and axis set-up, the gap span
// from the time step, the interval hints, the readout rows of the selected value and time, the print of one
// page, the records handed to the tables and export plug-ins and the settings they read.

#include "framework/values/TTiempo.h"
#include "views/graphs/events/ListasEventos.h"
#include "views/graphs/harmonics/TWMarcoGrafica.h"
#include "views/shared/PropiedadesEventos.h"

#include <cstdint>
#include <string>
#include <vector>

class QPrinter;

class TWGraficaMuestras : public TWMarcoGrafica {
    Q_OBJECT

public:
    ~TWGraficaMuestras() override;

    void CargarGrafica(int32_t* colores) override;
    void Agrupar(int accion) override;
    void Imprimir() override;
    void Redibujar() override;
    void MostrarLista() override;
    void ExportarTexto() override;

    // The one page of Imprimir on a printer already set up.
    void ImprimirEn(QPrinter& impresora);
    // The records of the list (11 words) and of the text export (5 words), one per selection entry.
    std::vector<std::vector<int32_t>> RegistrosLista();
    std::vector<std::vector<int32_t>> RegistrosExportar();

protected:
    TWGraficaMuestras(fx::views::eventos::Tipo tipo, QWidget* owner, DrivFlex* grafica, DrivFlex* servidor,
                      const fx::graphs::ListasEventos& listas, DrivFlex* llamador,
                      const fx::strings::Table& textos);

    // Loads interval k into the chart (x and y of every subset, the point count, the gap span).
    virtual void CargarIntervalo(int k) = 0;
    // The time of point p of subset s in the interval shown, for the readout.
    virtual TTiempo TiempoPunto(int s, int p) = 0;
    // Extremes and From/To over the whole data, for the readout with fewer than two intervals.
    virtual void RecalcularExtremos(int s) = 0;
    virtual void PonerTitulos() = 0;
    // What Redibujar marks on the interval after loading it (TES: the event's start and end).
    virtual void MarcarIntervalo() {}
    // The rows the window adds under the shared ones, with their count.
    virtual int AnadirFilas(std::string&) { return 0; }

    int DameTextoPunto(std::string& texto, int serie, int punto, int intervalo) override;

    // Element k of the first series' definition (0 when missing).
    int32_t Definicion(size_t k) const { return k < definicion.size() ? definicion[k] : 0; }
    void LeerDefinicionesYDecimales(const fx::graphs::ListasEventos& l);
    void ConfigurarGrafica();
    void ConfigurarEje(int eje, const std::string& unidad);
    // Axes from the units' runs: consecutive series of one unit share an axis.
    void RepartirEjes();
    // One axis for every subset, with the first series' unit.
    void EjeUnico();
    void PonerPasoTiempo();
    void ActualizarSugerencias();
    void InicializarExtremos();
    void ActualizarExtremos(int s, double y);
    void Ensanchar(const TTiempo& t);
    void LeerPropiedades();
    int32_t* Ajustes();
    // Loads the current interval, resets the zoom, the buttons, the readout and the hints.
    void MostrarIntervalo();
    void PonerTextoPunto();
    // The subset labels (phases or series names) in subset order.
    std::vector<std::string> rotulos;

    const fx::views::eventos::Tipo tipoAjustes;
    std::vector<int32_t> definicion;
    std::vector<int> decimales;
    int32_t pasoTiempo_s = 0;
    std::vector<double> minimo, maximo;
    TTiempo desde, hasta; // From and To of the readout
    double guardadoMinimo = 0, guardadoMaximo = 0;
    TValorMultiple ajustes;
    int longitudPrimera = 0; // words of the selection's first entry
};

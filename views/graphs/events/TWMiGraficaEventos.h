#pragma once
// The event windows: a recording's voltage events drawn against time, one series per phase, typed against the
// recording's own levels, with level lines, duration segments, compaction and three-phase views, grouping by
// calendar period, the graph of one event and the hand-off to the tables and export plug-ins. The kinds of
// the family differ by their policy.

#include "framework/values/TTiempo.h"
#include "views/graphs/events/ListasEventos.h"
#include "views/shared/ReglasEventos.h"
#include "views/graphs/harmonics/TWMarcoGrafica.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/PropiedadesEventos.h"

#include <array>
#include <vector>

class QPrinter;

namespace fx::graphs {

// The texts of the event windows (the TES and VEF windows too), by id, for the plug-in's string table.
const std::vector<fx::strings::Entry>& textosVentanasEventos();

} // namespace fx::graphs

class TWMiGraficaEventos : public TWMarcoGrafica {
    Q_OBJECT

public:
    ~TWMiGraficaEventos() override;

    void CargarGrafica(int32_t* colores) override;
    void Agrupar(int accion) override;
    void Imprimir() override;
    void Redibujar() override;
    void Propiedades() override;
    void MostrarLista() override;
    void ExportarTexto() override;

    // The one page of Imprimir on a printer already set up.
    void ImprimirEn(QPrinter& impresora);
    // The records handed to the tables and export plug-ins; empty without settings.
    std::vector<std::vector<int32_t>> RegistrosEntrega();
    // Ordinal of the event at (serie, punto) among the events the window shows.
    int IndiceEvento(int serie, int punto);
    static bool MismoMilisegundo(int a, int b) { return fx::graphs::eventos::MismoMilisegundo(a, b); }

protected:
    TWMiGraficaEventos(fx::views::eventos::Tipo tipo, QWidget* owner, DrivFlex* grafica, DrivFlex* servidor,
                       const fx::graphs::ListasEventos& listas, DrivFlex* llamador, const fx::strings::Table& textos);

    int DameTextoPunto(std::string& texto, int serie, int punto, int intervalo) override;
    void GraficaDelEvento() override;
    void LiberarTrabajo() override;
    void RedibujarCurva() override;
    // Runs the settings dialog; true on OK. Tests answer for it.
    virtual bool EjecutarDialogo();

    int32_t* Ajustes();
    void CopiarIntervalo(int k);
    void AplicarPropiedades(bool recargar);
    void CargarEventos(const int32_t* a, bool recargar);
    void DibujarUmbrales(const int32_t* a);
    void AplicarFases(const int32_t* a);
    void DibujarDuraciones(const int32_t* a, const double* marcaX = nullptr, const double* marcaY = nullptr,
                           int32_t marcaTipo = 0);
    void PonerTitulos();
    void CalcularExtremos();
    void InicializarExtremos();
    void ActualizarExtremos(double v, int s);
    int RegistroDe(int punto) const;
    std::pair<int, int> LimitesIntervalo(int k) const;
    fx::graphs::eventos::Seleccionado Capturar();

    const fx::views::eventos::Tipo tipo;
    const bool duracion;   // x is the duration-class axis (events-duration window)
    const bool curva;      // x is the duration itself, with a tolerance curve
    const bool ejeDuracion; // either: the x axis shows durations
    int N = 0;
    std::array<std::vector<double>, 3> valores;   // per phase, -9999.9 at the other phases' records
    std::vector<TTiempo> tiempos;                 // start of each record
    std::array<std::vector<double>, 4> etiquetasOriginales, etiquetas; // duration, phase, average, previous
    std::vector<int32_t> definicion;
    std::vector<TTiempo> intervalos; // the data's pairs of first and last time
    TValorMultiple ajustes;          // the settings array, empty when the registry could not be read
    CListaEventos lista;
    std::vector<double> serial;     // 3 x N: the start times as chart serial dates
    std::vector<double> X, Y;       // 3 x N, series-major: x the serial dates or the duration positions
    std::vector<double> Yeventos;   // the events' magnitudes before the show filter
    std::vector<fx::views::fxr::Intervalo> clases; // duration classes of the events-duration window
    std::string avisoClases;                       // why INTERVALS.FXR cannot be used, once said
    std::vector<double> tabla;      // first and last record of each interval; empty for one
    std::array<double, 3> minimo{}, maximo{};
    TTiempo primero, ultimo;
    int nivel = fx::graphs::eventos::kDefecto;
    int pendiente = -1;
    bool estadoLlamador = false;
    bool trifasico = false;
    int mayorCarga = 0;

private:
    void GuardarUmbrales();
    void LeerListas(const fx::graphs::ListasEventos& l);
    void CrearEventos();
    void LeerPropiedades();
    void ConfigurarGrafica();
    void PonerInformacion(int serie, int punto);
    void Mostrar();
    std::vector<double> ValoresGrafica();
};

// One window of the family by its kind.
template <fx::views::eventos::Tipo T> class TWMiGraficaDeTipo : public TWMiGraficaEventos {
public:
    TWMiGraficaDeTipo(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor, const fx::graphs::ListasEventos& listas,
                      DrivFlex* llamador, const fx::strings::Table& textos)
        : TWMiGraficaEventos(T, owner, grafica, servidor, listas, llamador, textos) {}
};

using TWMiGraficaEH = TWMiGraficaDeTipo<fx::views::eventos::Tipo::EH>;
using TWMiGraficaED = TWMiGraficaDeTipo<fx::views::eventos::Tipo::ED>;
using TWMiGraficaCBEMA = TWMiGraficaDeTipo<fx::views::eventos::Tipo::CBEMA>;

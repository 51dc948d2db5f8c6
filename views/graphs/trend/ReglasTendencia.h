#pragma once
// The rules of the trend windows that need no window: pages of the time axis per grouping level, the gap
// span, the y axes by unit, the power factor coordinate and its grid lines, the information text, point
// colours against limits, the merge of series onto one time axis and the Plt of a series.

#include "framework/values/TTiempo.h"
#include "views/shared/FusionSeries.h"
#include "views/shared/RutinasVista.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fx::trend {

// Running minimum and maximum start from these; a magnitude this large shows as "?".
inline constexpr double kCentinela = 1.23456789e13;
// More series than these are not drawn by the windows that keep series slots.
inline constexpr int kMaxSlots = 6;

// A page: consecutive sample indexes [primero, ultimo].
struct Pagina {
    int primero = 0;
    int ultimo = 0;
    bool operator==(const Pagina&) const = default;
};

// Pages of recording intervals: `pares` holds (start, end) pairs. One pair or none: no page table (empty).
std::vector<Pagina> PaginasIntervalos(const std::vector<TTiempo>& tiempos, const std::vector<TTiempo>& pares);

// Pages for grouping level 0 months, 1 weeks, 2 days, 3 hours (from the times of series 0), 4 whole file
// (empty: no table) or 5 recording intervals.
std::vector<Pagina> PaginasPorNivel(int nivel, const std::vector<TTiempo>& tiempos,
                                    const std::vector<TTiempo>& pares);

// The page whose time range holds `t`; 0 when none does (or no table).
int PaginaDeFecha(const std::vector<Pagina>& paginas, const std::vector<TTiempo>& tiempos, const TTiempo& t);

// Whether two millisecond fields match: either is -1, or they differ by at most 1.
bool MismoMilisegundo(int a, int b);
// The first sample whose date and time equal `t` to the second, and whose milliseconds match when
// `conMilisegundos`; -1 when none.
int BuscarMuestra(const std::vector<TTiempo>& tiempos, const TTiempo& t, bool conMilisegundos);

// The gap span property [days]: points farther apart than (segundos + 1) s are not joined; a result of no more
// than 0 s reads as 23:59:59.
double AnchoHueco(int segundos);

// The legend share of 2634: 0.95 less 0.04 per series beyond the first, at least 0.6 (single precision).
float TamanyoLeyenda(int series);

// Y axes: neighbouring series with equal unit text share one.
struct Eje {
    std::string unidad;
    int series = 0;
};
std::vector<Eje> EjesPorUnidad(const std::vector<std::string>& unidades);
// The axis of series `serie` (the first whose running count exceeds it); the last axis beyond them.
int EjeDeSerie(const std::vector<int32_t>& seriesPorEje, int serie);

// Power factor chart coordinate: unity at 0, positive power factors above, negative below; its own inverse.
// Values outside -1 .. 1 stay as they are.
double CoordenadaFP(double v);

// A horizontal line of the chart: value, Windows RGB colour, line kind, label ("|L..." text).
struct Linea {
    double valor = 0;
    int32_t color = 0;
    int32_t tipo = 0;
    std::string etiqueta;
};
// The labelled grid lines of the power factor chart over chart coordinates y1 .. y2.
std::vector<Linea> LineasFP(double y1, double y2);

inline constexpr int32_t Rgb(int r, int g, int b) {
    return static_cast<int32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// The parts of the information text that follows the cursor; texts are the window's resource texts.
struct Informacion {
    bool seleccion = false;        // the "Selected Variable: " line
    std::string etiqueta;          // the cursor series' label
    std::string textoSeleccion;    // 62009
    std::string act, desde, hasta; // 62001-62003
    std::string maximo, minimo;    // 62004, 62005
    std::string cursor, primero, ultimo; // the position texts (dates or numbers)
    std::string valor, vMaximo, vMinimo; // formatted values
    bool conUnidad = false;
    std::string unidad;
};
// The text block for property 2631 and its line count.
struct BloqueTexto {
    std::string texto;
    int lineas = 0;
};
BloqueTexto TextoInformacion(const Informacion& info);

// Point colours of a chart of `series` × `puntos` points (y series by series): a point with data takes its
// series colour, a no-data point keeps its own, and a point right after a no-data point that has the
// background colour takes the background colour.
void ColorearPuntos(std::vector<int32_t>& colores, const std::vector<double>& y, const std::vector<int32_t>& serie,
                    int puntos, int32_t fondo);

// THD limit of one quantity and the colour of the values above it.
struct LimiteTHD {
    double limite = -1; // -1: none
    int32_t color = 0;
};
// Colours the values above their limit on a THD chart of `colores.size()` points, `ranuras.size()` series: a
// series in slot 3 or above is a current, the others voltages; a value equal to the limit is not bad; white
// points are left alone. The values are the window's own `y` (`puntosDatos` per series); `primero` is the
// first index of the page on screen, or -1 when the chart shows all of y.
void MarcarValoresMalos(std::vector<int32_t>& colores, const std::vector<int>& ranuras,
                        const std::vector<int32_t>& coloresSerie, const std::vector<double>& y, int puntosDatos,
                        int primero, const LimiteTHD& tension, const LimiteTHD& corriente);

// A series of samples with their flags; the merge onto one time axis is FusionarSeries.
using SerieTemporal = SerieFusion;

// The Plt of every sample of one series (no-data where there is none), with the same answers as CalcularPlt
// per sample but in linear time: running sums of cubes, of no-data and flagged samples over the window that
// ends at each sample. `periodo` [s] below 1 gives no Plt anywhere.
std::vector<double> CalcularValoresPlt(const SerieTemporal& serie, int ventana, int periodo, int descartar,
                                       int selector);

} // namespace fx::trend

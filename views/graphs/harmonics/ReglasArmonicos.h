#pragma once
// The rules of the harmonics windows that need no window: the variants of the family, bar labels, the split of
// the series over y axes, the limit marks of a harmonic filter and the test of a record against it.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fx::graphs {

// The windows of the family: harmonics (kind 3), current harmonics (16), interharmonics (21), 24-hour (13, 17).
enum class Variante { ARM, ARMAN, IARM, ARMH24 };

enum class Filtro { Ofrecido, Oculto, Ninguno };
enum class ReglaEjes { PorUnidad, CorrienteYResto, DosGrupos };

struct PoliticaArmonicos {
    Variante variante;
    int titulo;          // string id of the title of several series
    int temaAyuda;       // F1
    Filtro filtro;
    ReglaEjes ejes;
    bool cerosPequenyos; // |y| < 1e-5 drawn as 0
    bool filasFases;     // the reference rows of the readout
    const char* decimales[2]; // registry values: voltage or phase rows, current or "An" rows
};
const PoliticaArmonicos& politicaDe(Variante v);

inline constexpr double kSinValor = -9999.9;
inline constexpr double kMinimoInicial = 1.23456789e13;
inline constexpr double kMaximoInicial = -1.23456789e13;
inline constexpr int kSeriesMaximas = 6;

// The decimals of a band width: the smallest k >= 1 with 10^-k <= w, at most 15; 1 for a width of 0 or less.
int DecimalesPaso(double w);

// The label of bar i of n (x its upper edge and w the band width for kind 17 of the 24-hour window).
std::string EtiquetaBarra(Variante v, int tipo, int i, int n, double x, double w);

struct Ejes {
    std::vector<int32_t> series;      // subsets per axis
    std::vector<std::string> unidad;  // per axis: the unit text it was opened with
    std::vector<bool> etiquetaPropia; // per axis: the unit as it is (else "%Vn"/"%In" by its last letter)
};
// `mostradas`: the shown entries 0-5 in order; `unidades`: the unit text of each entry 0-5.
Ejes RepartirEjes(ReglaEjes regla, const std::vector<int>& mostradas, const std::vector<std::string>& unidades);
// The label of an axis of the unit rule: "%In" for a unit ending in 'A', "%Vn" for one ending in 'V', else none.
std::string EtiquetaPorUnidad(const std::string& unidad, bool& hay);

// One group's limits as chosen in the filter dialog.
struct LimitesGrupo {
    bool resaltar = false;
    int32_t colorMalos = 0;
    double thd = 0;
    std::vector<double> limites; // bar j (order j + 2)
};

struct Anotaciones {
    std::vector<double> x, y;
    std::vector<int32_t> color, eje, tipo;
};
// The marks of a group's limits over bars at `ordenes` (the first record's x values), on `eje`: each a stroke
// across its bar at the limit, joined by strokes, all in the colour that shows on `fondo`; the chart's axis
// then holds every limit, above the bars too. At most `barras` marks.
void AnadirLimites(Anotaciones& a, const LimitesGrupo& g, const std::vector<double>& ordenes, int barras,
                   int32_t fondo, int eje);
// The bars that hold data: one past the last of the `n` bars from `primero` at which any of the `series` rows
// of `y` (each `paso` values long) has a value; the rest of an order range the recording does not fill is left
// off the axis.
int BarrasConDatos(const std::vector<double>& y, size_t series, size_t paso, int primero, int n);
// The colour that shows on the background: white on black, black on anything else.
int32_t ColorContraste(int32_t fondo);

// Clips a record's value range to `n` values; an empty range comes back with last < first.
std::pair<int, int> RecortarPar(double primero, double ultimo, int n);

} // namespace fx::graphs

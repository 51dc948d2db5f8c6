#pragma once
// The rules of the chart window base that need no window: minimum height, large-step text, grouping buttons,
// interval navigation, units, and the colour, line and point tables of the settings.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fx::graphs {

// Grouping levels of the chart windows.
inline constexpr int kMeses = 0;
inline constexpr int kSemanas = 1;
inline constexpr int kDias = 2;
inline constexpr int kHoras = 3;
inline constexpr int kSinAgrupar = 4;
inline constexpr int kIntervalosPropios = 5;
inline constexpr int kAgruparBoton = -2;    // Group
inline constexpr int kDesagruparBoton = -1; // Ungroup
inline constexpr int kSinNiveles = -10;

inline constexpr int kMaxSeriesTabla = 12;

// The lowest height a window of `ancho` may take [px].
int AlturaMinima(int ancho);

// The large step a text sets: digits only, at most 3 of them, at most 1000; "" gives 0. nullopt: refused.
std::optional<int> PasoDeTexto(std::string_view texto);

struct Agrupacion {
    int nivel = 0;       // the new level
    bool enviar = false; // the level + 100 goes to the graph object
    bool group = false;  // Group enabled
    bool ungroup = false;
    // String ids of the hints, "%s %s" of both when the second is not 0; 0: empty hint.
    int hintGroup[2] = {0, 0};
    int hintUngroup[2] = {0, 0};
};
Agrupacion CambiarAgrupacion(int accion, int nivel);

struct Navegacion {
    bool previous = true, next = true, previousRudo = true, nextRudo = true;
};
Navegacion HabilitarIntervalos(int numIntervalos, int intervalo, int ultimoIntervalo);

bool MismaUnidad(std::string_view a, std::string_view b);

// Colours as 0x00BBGGRR. A series index outside 0-15 has no colour (nullopt); a desk, background or text
// index above 16 is a colour value itself.
std::optional<int32_t> ColorSerie(int indice);
int32_t ColorEscritorio(int indice);
// The chart line type of a registry index 0-6; nullopt outside.
std::optional<int32_t> TipoLinea(int indice);

inline constexpr std::array<int32_t, 12> kColoresDefecto = {3, 1, 12, 15, 14, 13, 11, 10, 5, 2, 4, 7};
inline constexpr std::array<int32_t, 12> kTiposDefecto = {0, 2, 1, 3, 4, 0, 2, 1, 3, 4, 0, 2};
inline constexpr std::array<int32_t, 12> kTiposPunto = {3, 5, 7, 9, 11, 2, 4, 3, 5, 7, 9, 11};
inline constexpr int32_t kEscritorioDefecto = 7;
inline constexpr int32_t kFondoDefecto = 7;
inline constexpr int32_t kTextoDefecto = 0;
inline constexpr int32_t kPasoDefecto = 10;

} // namespace fx::graphs

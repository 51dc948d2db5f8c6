#pragma once
// The settings array of the event windows (PropiedadesEventos): its elements, the registry names they are
// kept under for each kind of window, and the int32 records with which the event windows and tables hand
// their settings to each other. The graph windows, the event tables and the event exports read one layout
// here.

#include <cstdint>
#include <span>
#include <vector>

class TValorMultiple;

namespace fx::settings {
class Key;
}

namespace fx::views::eventos {

enum class Tipo { EH, ED, TES, CBEMA, VEF };

// Elements 0 to 20, the same for every kind. Thresholds are tenths of a percent of the nominal voltage.
inline constexpr int kVerS = 0, kUmbralS = 1, kTipoLineaS = 2, kColorLineaS = 3;
inline constexpr int kVerH = 4, kUmbralH = 5, kTipoLineaH = 6, kColorLineaH = 7;
inline constexpr int kVerI = 8, kUmbralI = 9, kTipoLineaI = 10, kColorLineaI = 11;
// Phase f (0 to 2): highlighted, dot type, dot colour.
constexpr int resaltar(int f) {
    return 12 + 3 * f;
}
constexpr int tipoPunto(int f) {
    return 13 + 3 * f;
}
constexpr int colorPunto(int f) {
    return 14 + 3 * f;
}

// Items of the three lists of the settings dialogs; the elements hold an item's index.
inline constexpr int kTiposLinea = 6;
inline constexpr int kColores = 17;
inline constexpr int kTiposPunto = 12;

// Elements from 21 on; -1 where the kind has none.
struct Disposicion {
    int longitud;
    const char* subclave; // under Software\Tessaly\Fluxara
    int verDuraciones;
    int compactar;
    int histeresis;
    int trifasicos;
    int curva; // 0 CBEMA, 1 ITIC/CBEMA, 2 SEMI F47
    int verOk;
    int verNoOk;
};
const Disposicion& disposicion(Tipo tipo);

// Where a value is kept: the kind's sub-key, or the product key itself (COMPACTAR, HISTERESIS, VERTRIFASICOS,
// one setting shared by every kind).
enum class Clave { Propia, Producto };
// The list an element's value indexes.
enum class Lista { Ninguna, TipoLinea, Color, TipoPunto };

struct Valor {
    const char* nombre;
    int indice;
    Clave clave;
    Lista lista;
    // A caller's record sets it: a window opened with caller state neither reads nor writes it.
    bool delLlamador = false;
};
// The kind's values in the order its window reads and writes them.
std::span<const Valor> valores(Tipo tipo);

inline constexpr const char* kClaveProducto = "Software\\Tessaly\\Fluxara";

// Records handed over with a series: page, property, file driver (its handle), grouping level and current
// interval, then the three levels.
namespace registro {
inline constexpr int kPagina = 0, kPropiedad = 1, kDriver = 2, kAgrupacion = 3, kIntervalo = 4;
inline constexpr int kNivelS = 5, kNivelH = 6, kNivelI = 7;
// From an event graph (to the table, the export, the TES window or another graph): 11 words, 12 with the
// tolerance curve.
inline constexpr int kCompactar = 8, kHisteresis = 9, kTrifasicos = 10, kCurva = 11;
inline constexpr int kPalabras = 11, kPalabrasCurva = 12;
// From the events-history table to a graph: 11 words.
inline constexpr int kTablaHisteresis = 8, kTablaVista = 9, kTablaCompactar = 10;
inline constexpr int32_t kVistaTrifasica = 0x80; // bit of the view flags
// A caller's record of at least 4 words carries the caller's state.
inline constexpr int kPalabrasEstado = 4;
} // namespace registro

// Reads the DWORD `nombre` of `clave` into `v` when present, else writes `v` there: the event views write
// the values they share only where missing, so that one view's first run does not reset another's. A closed
// key leaves `v` alone.
void LeerOEscribir(const fx::settings::Key& clave, const char* nombre, int32_t& v);

// Value 0 of a settings holder as an int32 array of at least `palabras` words; null when it holds none.
int32_t* registroDe(TValorMultiple* lista, int palabras);

// A graph window's record for one series, from its settings array.
std::vector<int32_t> registroGrafica(Tipo tipo, const int32_t* propiedades, int32_t pagina, int32_t propiedad,
                                     int32_t driver, int32_t agrupacion, int32_t intervalo);

// The events-history table's record for one series (levels in tenths of a percent, view flags of its own
// settings record).
std::vector<int32_t> registroTabla(int32_t pagina, int32_t propiedad, int32_t driver, int32_t agrupacion,
                                   int32_t intervalo, int32_t nivelS, int32_t nivelH, int32_t nivelI,
                                   int32_t histeresis_ms, int32_t vista, int32_t compactar);

} // namespace fx::views::eventos

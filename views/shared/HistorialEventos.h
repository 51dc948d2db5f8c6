#pragma once
// What the events-history table and the events-history export share: their settings record (levels,
// compaction, view flags) with its registry values, which events a view shows and under which category, the
// phase columns, the duration and value texts, the printed settings lines and the records they hand over.

#include "views/shared/ColumnasSeries.h"
#include "views/shared/EventosRegistros.h"

#include <cstdint>
#include <string>
#include <vector>

class CEvento;
class CListaEventos;

namespace fx::strings {
class Table;
}

namespace fx::views::historial {

// The settings record, six words in this order.
struct AjustesEH {
    int32_t nivelS = 0, nivelH = 0, nivelI = 0; // [tenths of % Vn]
    int32_t compactar = 1;
    int32_t histeresis = 20; // [ms]
    int32_t vista = 127;     // the view bits below
};
inline constexpr int kPalabrasAjustes = 6;
inline constexpr int32_t kVerS = 1, kVerH = 2, kVerI = 4, kVerFiltrados = 8, kVerTrifasicos = 0x80;
constexpr int32_t verFase(int fase) { return 8 << fase; } // phase 1-3: bits 4-6

inline bool Trifasico(const AjustesEH& a) { return (a.vista & kVerTrifasicos) != 0; }
std::vector<int32_t> Palabras(const AjustesEH& a);
AjustesEH DePalabras(const int32_t* r);

// The record as the table and the export start with it. A caller's record of 11 words and more (words 5-7
// levels, 8 compaction, 9 hysteresis, 10 three-phase) sets all but the view bits 0-6, which come from "VER";
// "COMPACTAR" and "HISTERESIS" are then neither read nor written. Otherwise the levels are the recording's
// (definition elements 8, 7, 6) and the registry gives the rest, values missing being written with their
// defaults. Without the registry the defaults serve.
AjustesEH LeerConfiguracion(const std::vector<int32_t>& primera, const std::vector<int32_t>& definicion);

// Whether a view shows the event (its phase bits do not count in the three-phase view).
bool EventoVisible(const AjustesEH& a, const CEvento& e, bool trifasico);

enum class Categoria { Sobretension, Hueco, Interrupcion, Otro };
Categoria CategoriaEvento(const AjustesEH& a, const CEvento& e, bool trifasico);

// The phases that get a column, in phase order (1-3); none in the three-phase view.
std::vector<int> FasesMostradas(const AjustesEH& a);
// The column (0-2) of a phase among those shown, -1 when it has none.
int ColumnaFase(const AjustesEH& a, int fase);

// "1 h 2 min 5 s 500.0 ms" of a duration [s]; ">" before an incomplete one. Units from 50560 "ms", 50574 "s",
// 50575 "min", 50576 "h"; '.' before the decimals whatever the locale.
std::string TextoDuracion(double segundos, const fx::strings::Table& textos);
std::string TextoDuracion(const CEvento& e, const fx::strings::Table& textos);
// "105.3% (Vm 104.0%, Va 99.9%)", every '.' and ',' then `decimal`.
std::string TextoValores(const CEvento& e, char decimal = '.');

// The printed lines: "Events compacted using hysteresis (20 ms), Thresholds filter (110.0%, 90.0%, 10.0%)" and
// "Displayed data: Overvoltages, Sags, Interruptions, Filtered".
std::string TextoCompactacion(const AjustesEH& a, const fx::strings::Table& textos);
std::string TextoDatos(const AjustesEH& a, const fx::strings::Table& textos);

// The 11-word hand-overs of one source (words 0-2 as given): to the graphs {.., level, page, S, H, I,
// hysteresis, view, compaction}, to the export {.., level, page, S, H, I, compaction, hysteresis,
// three-phase}, to the TES table of a clicked event {page, property, driver, 0, event, S, H, I, compaction,
// hysteresis, three-phase}.
std::vector<int32_t> RegistroGrafica(std::vector<int32_t> fuente, int nivel, int pagina, const AjustesEH& a);
std::vector<int32_t> RegistroExportacion(std::vector<int32_t> fuente, int nivel, int pagina, const AjustesEH& a);
std::vector<int32_t> RegistroEvento(int32_t pagina, int32_t propiedad, int32_t driver, int evento,
                                    const AjustesEH& a);

// Applies the record to the list: hysteresis, compaction and the three-phase view.
void AplicarAjustes(CListaEventos& lista, const AjustesEH& a);

// The indices in the list's current view of the events shown whose start lies in [desde, hasta]; every event
// shown without `acotar`.
std::vector<int> EventosVisibles(const CListaEventos& lista, const AjustesEH& a, bool acotar, const TTiempo& desde,
                                 const TTiempo& hasta);

} // namespace fx::views::historial

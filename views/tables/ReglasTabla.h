#pragma once
// The rules of the table window base that need no window: the column layout, the column and window captions,
// the heading text of a period and the walk from a list row to its record.

#include <string>
#include <vector>

class TTiempo;

namespace fx::strings {
class Table;
}

namespace fx::tables {

// The widths of the columns of a list `ancho` wide [px]: the time column, then one per value column, whose
// `anchos` are their shares [%] of what the time column leaves. The last column takes what the integer cuts
// leave. With no value column the time column takes all.
std::vector<int> AnchosColumnas(int ancho, int numColumnas, const int* anchos);

// The caption of each value column: when every name shares the text before its first " (", the part inside the
// brackets; otherwise (or for a name without brackets) the whole name; " (unit)" follows unless the unit is
// empty or begins with '?'.
std::vector<std::string> TitulosColumnas(const std::vector<std::string>& nombres,
                                         const std::vector<std::string>& unidades);

// The text of a name before its first " (" (the whole name without one).
std::string RaizNombre(const std::string& nombre);
// The text of a name after its first " (" up to its last character, left out (the whole name without " (").
std::string InteriorNombre(const std::string& nombre);

// The window caption: one series' name, or the shared base of several, followed by " " + `lista`; `lista` alone
// otherwise.
std::string TituloVentana(const std::vector<std::string>& nombres, const std::string& lista);

// The heading text of the period of `t`. `segundos` 604800: the week from its Monday to its Sunday (of the day
// before with `diaAnterior`); 86400: the date; otherwise by `tipo`: 1 year, 2 month, 3 date, 4 date and hour,
// other the full time text. Without `corchetes` the brackets are dropped. Month and week words come from
// `textos` (1752 "Week", 1757-1768 the months, 62002 "From", 62003 "To").
std::string TextoIntervalo(const TTiempo& t, int tipo, bool corchetes, int segundos, bool diaAnterior,
                           const fx::strings::Table& textos);

// The record each list row shows: row r is the r-th record whose stamp lies in [desde, hasta]. The last row
// asked is kept, so that rows asked near it (scrolling either way) walk only the distance between them.
class CursorFilas {
public:
    void Vaciar() {
        fila = -1;
        punto = -1;
    }
    // The record of row r, -1 when the range holds fewer records.
    int Punto(const TTiempo* tiempos, int n, const TTiempo& desde, const TTiempo& hasta, int r);
    // The number of records in the range.
    static int Contar(const TTiempo* tiempos, int n, const TTiempo& desde, const TTiempo& hasta);

private:
    int fila = -1;
    int punto = -1;
};

} // namespace fx::tables

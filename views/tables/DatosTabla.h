#pragma once
// The data of the tables that list series on one time axis (generic, RMS, THD, power factor): which series get
// a column and how columns and caption are named, the pages of each grouping, the heading of the page shown and
// the rows of a page, each asked for in any order. No window: the table windows show what this answers.

#include "framework/values/TTiempo.h"
#include "views/shared/IntervalosGrafica.h"

#include <string>
#include <vector>

class TValorMultiple;

namespace fx::strings {
class Table;
}

namespace fx::tables {

enum class ReglaColumnas {
    // Every series; the shared text before " (" gives the inner parts as captions, units added.
    Generica,
    // RMS and THD: series with data only; a shared inner part gives the stems as captions, units added, and
    // the caption names the inner part after the title word.
    Medida,
    // Power factor: every series; a shared stem gives the inner parts as captions, no units.
    FactorPotencia,
};

struct SerieTabla {
    std::string nombre;
    std::string unidad;
    int decimales = 0;
    std::vector<double> valores; // one per row; missing rows read as no data
};

class DatosTabla {
public:
    // `sellos`: the rows' stamps (merged); `fronteras`: the merged interval boundaries, begins and ends
    // alternating. `segundos` and `diaAnterior` choose the row label (the generic table's period texts; 0 and
    // false give the full time text).
    DatosTabla(ReglaColumnas regla, std::vector<TTiempo> sellos, std::vector<SerieTabla> series,
               std::vector<TTiempo> fronteras, int segundos = 0, bool diaAnterior = false);

    // From the lists as a table window receives them, after the merge: times array 0, values, units (may be
    // empty), names, decimals, intervals array 0. `filas` caps the rows (the merge's answer).
    static DatosTabla DeListas(ReglaColumnas regla, TValorMultiple& tiempos, TValorMultiple& valores,
                               TValorMultiple& unidades, TValorMultiple& nombres, TValorMultiple& decimales,
                               TValorMultiple& intervalos, int filas, int segundos = 0, bool diaAnterior = false);

    int NumFilas() const { return static_cast<int>(sellos.size()); }
    // The rows' stamps and series i as given (for windows that compute their cells from them).
    const std::vector<TTiempo>& Sellos() const { return sellos; }
    const SerieTabla& Serie(int i) const { return series[static_cast<size_t>(i)]; }
    int NumSeries() const { return static_cast<int>(series.size()); }
    // The series shown, in column order.
    const std::vector<int>& Columnas() const { return columnas; }
    // The value column captions.
    std::vector<std::string> TitulosColumnas() const;
    // `palabra`: the title word ("RMS", "THD"; unused by the other rules); `lista`: "List".
    std::string TituloVentana(const std::string& palabra, const std::string& lista) const;
    // The width share of each value column [%].
    std::vector<int> Anchos() const;

    // Regroups to `modo` (0 months, 1 weeks, 2 days, 3 hours, 4 none, 5 the recording intervals), keeping the
    // page that holds the first row of page `actual` (0 when none); answers the new page.
    int Agrupar(int modo, int actual);
    int Modo() const { return modo; }
    int NumPaginas() const { return paginas.empty() ? 1 : static_cast<int>(paginas.size()); }
    // A page index brought into the pages.
    int Acotar(int pagina) const;
    // The first and last row of a page (the whole axis when ungrouped); -1, -1 without rows.
    fx::views::Limite LimitesPagina(int pagina) const;
    // The heading of page `pagina`: the grouping's name, the page's place and its period. A single page shows
    // its first and last stamps in full, or with `tipoDelModo` in the grouping's text kind (the generic table).
    std::string Subtitulo(int pagina, const fx::strings::Table& textos, bool tipoDelModo = false) const;

    // Counts the rows of a page (those stamped between its first and last row) and keeps their indices.
    int ContarFilas(int pagina);
    // Row r of the page counted last: its label and one cell per column. False past the rows.
    bool Fila(int r, std::string& texto, std::vector<std::string>& celdas, const fx::strings::Table& textos) const;
    // The axis row of row r of the page counted last; -1 past the rows.
    int Punto(int r) const;

private:
    ReglaColumnas regla;
    std::vector<TTiempo> sellos;
    std::vector<SerieTabla> series;
    std::vector<TTiempo> fronteras;
    int segundos = 0;
    bool diaAnterior = false;
    bool enOrden = true;
    std::vector<int> columnas;
    bool mismoInterior = false; // Medida: every shown inner part equals series 0's
    int modo = 4;
    std::vector<fx::views::Limite> paginas; // empty: one page of every row
    // The rows of the page counted last: [desde, desde + cuenta) when the axis is in order, else `indices`.
    int desde = 0;
    int cuenta = 0;
    std::vector<int> indices;
};

} // namespace fx::tables

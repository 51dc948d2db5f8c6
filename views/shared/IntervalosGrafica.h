#pragma once
// The intervals a chart or table window walks through: the data's own recording intervals (pairs of start and
// end stamps), or the periods of a grouping level, as (first, last) point indices over the stamps of the
// first series.

#include <vector>

class TTiempo;

namespace fx::views {

struct Limite {
    int primero;
    int ultimo;
    bool operator==(const Limite&) const = default;
};

// Pair k opens at the first point after the previous interval whose stamp is its start and closes at the last
// point of the run of points stamped with its end (at once when start and end are equal; at the last point when
// the points run out). A pair that matches no point is left out.
std::vector<Limite> CalcularLimites(const TTiempo* tiempos, int n, const TTiempo* pares, int numPares);

// A new interval wherever the period of level 0 (months), 1 (weeks from Monday), 2 (days) or 3 (hours) changes
// between two points; any other level is one interval over every point.
std::vector<Limite> LimitesPorNivel(const TTiempo* tiempos, int n, int nivel);

// Whether `actual` lies in another week (weeks begin on Monday) than `anterior`.
bool OtraSemana(const TTiempo& anterior, const TTiempo& actual);

} // namespace fx::views

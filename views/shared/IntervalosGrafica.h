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

// Pair k holds the run of points after the previous interval whose stamps lie in [start, end]: it opens at the
// first point not earlier than its start and closes at the last point of that run (at once when start and end
// are equal). A pair that holds no point is left out.
std::vector<Limite> CalcularLimites(const TTiempo* tiempos, int n, const TTiempo* pares, int numPares);

// The same over a list of boundaries, begins and ends alternating; an odd last begin runs to the last point.
std::vector<Limite> LimitesDeFronteras(const TTiempo* tiempos, int n, const TTiempo* fronteras, int numFronteras);

// After a regrouping to `nivel`: the interval holding the first point that shares the anchor's month (level 0),
// date (1 and 2), date and hour (3) or whole stamp (other levels); 0 when no point does.
int PaginaDeAncla(const TTiempo* tiempos, int n, const std::vector<Limite>& paginas, int nivel, const TTiempo& ancla);

// A new interval wherever the period of level 0 (months), 1 (weeks from Monday), 2 (days) or 3 (hours) changes
// between two points; any other level is one interval over every point.
std::vector<Limite> LimitesPorNivel(const TTiempo* tiempos, int n, int nivel);

// Whether `actual` lies in another week (weeks begin on Monday) than `anterior`.
bool OtraSemana(const TTiempo& anterior, const TTiempo& actual);

} // namespace fx::views

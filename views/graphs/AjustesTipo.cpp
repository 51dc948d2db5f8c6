/*
 * Derives a chart's settings from its series columns: the kind is found first, and everything else
 * follows from it.
 */
#include "views/graphs/AjustesTipo.h"

#include "framework/driver/DrivFlex.h"
#include "views/shared/ReunionSeries.h"

#include <algorithm>

namespace fx::graphs {

AjustesTipo ajustesDeTipo(fx::views::ColumnasSeries& c) {
    using namespace fx::views;
    AjustesTipo a;
    const int series = c[kDefiniciones].ObtNumArrays();
    // Each pass overwrites the kind, so the last series decides; without series it stays 0.
    for (int i = 0; i < series; ++i)
        a.tipo = TipoDato(c[kDefiniciones], i);
    const int t = a.tipo;
    a.anotaciones = t == 2 || t == 15 ? 1 : 0;
    switch (t) {
    case 0: case 1: case 4: case 5: case 10: case 11: case 14: case 19: {
        std::vector<int32_t> w;
        if (c[kFuentes].ObtNumArrays() > 0) {
            c[kFuentes].Posicionar(0);
            w = fx::wordsOf(&c[kFuentes]);
        }
        // The grouping is the fourth word of the first source; with no source or fewer words it is
        // 4.
        a.agrupacion = w.size() >= 4 ? w[3] : 4;
        break;
    }
    default:
        a.agrupacion = -1;
    }
    a.cursor = t == 19 ? 2 : 0;
    // Other kinds count their value arrays up to 12: 5 give 5, 15 give 12.
    if (t == 10 || t == 11 || t == 19)
        a.numSeries = 3;
    else if (t == 18)
        a.numSeries = series;
    else
        a.numSeries = std::min(c[kValores].ObtNumArrays(), 12);
    return a;
}

} // namespace fx::graphs

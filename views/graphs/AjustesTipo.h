#pragma once
// What a chart's data kind sets in its per-graph object: the kind of the chart's last series decides.

#include "views/shared/ColumnasSeries.h"

namespace fx::graphs {

struct AjustesTipo {
    int tipo = 0;
    int anotaciones = 0; // 1: the legend annotations are shown
    int agrupacion = -1; // 0 months ... 5 the data's own intervals; -1 the chart has no grouping
    int cursor = 0;
    int numSeries = 0; // entries of the per-series settings
};

AjustesTipo ajustesDeTipo(fx::views::ColumnasSeries& columnas);

} // namespace fx::graphs

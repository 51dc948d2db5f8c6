// The filter dialogs read the table of the library they are linked into: Plotmill's, with what the harmonics
// family registers in it.
#include "views/graphs/TextosPlotmill.h"
#include "views/shared/forms/TextosFiltros.h"

const fx::strings::Table& fx::views::textosLibreria() { return fx::graphs::textosPlotmill(); }

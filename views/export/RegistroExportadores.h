#pragma once
// The exporter of each data kind. The plug-in's own exporters answer by default; a registration (tests put
// recording doubles in place of the real exporters) takes precedence.

#include "views/export/TWExportarGenerica.h"
#include "views/shared/ColumnasSeries.h"

#include <memory>

namespace fx::exportar {

// Runs the whole export of one group in the exporter's constructor; the columns stay the caller's.
using CrearExportador = std::unique_ptr<TWExportarGenerica> (*)(const ContextoExportacion& contexto,
                                                                fx::views::ColumnasSeries& columnas);

// Null removes the registration of the kind.
void registrarExportador(int tipo, CrearExportador crear);
// The registered exporter, else the plug-in's own, else null (a kind without an exporter).
CrearExportador exportadorDeTipo(int tipo);

} // namespace fx::exportar

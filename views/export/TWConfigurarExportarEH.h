#pragma once
// The settings dialog of the events-history export: the table's dialog (levels no laxer than the
// recording's, compaction, which events are written), except that OK always goes on with the export.

#include "views/shared/eventsettings/TWConfigurarTablaEH.h"

class TWConfigurarExportarEH : public TWConfigurarTablaEH {
public:
    // The recording's levels [tenths of %]: the lowest overvoltage, the highest sag and interruption level
    // accepted.
    TWConfigurarExportarEH(QWidget* propietario, TValorMultiple* ajustes, int32_t sobretension, int32_t hueco,
                           int32_t interrupcion);
};

#pragma once
// The settings dialog of the TES export: the event table's dialog over the exporter's record. OK always ends
// with OK, so that the export goes on.

#include "views/tables/eventsettings/TWConfigurarTablaTES.h"

// Record of 25 words: 22 compaction, 23 hysteresis [ms], 24 three-phase events. OK stores the three under the
// product key, also when nothing changed, and makes PROPIEDADESTES.
class TWConfigurarExportarTES : public TWConfigurarTablaTES {
public:
    TWConfigurarExportarTES(QWidget* propietario, TValorMultiple* configuracion, const fx::strings::Table& textos);

protected:
    bool HayCambios(const int32_t*) const override { return true; }
};

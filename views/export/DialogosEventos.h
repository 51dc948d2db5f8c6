#pragma once
// The settings dialogs of the TES, tolerance-curve and events-duration exports: the event tables' dialogs over the exporter's
// record, with the export's captions and keys. OK always ends with OK, so that the export goes on.

#include "views/shared/eventsettings/TWConfigurarTablaCBEMA.h"
#include "views/shared/eventsettings/TWConfigurarTablaED.h"
#include "views/shared/eventsettings/TWConfigurarTablaTES.h"

// Record of 25 words: 22 compaction, 23 hysteresis [ms], 24 three-phase events. OK stores the three under the
// product key, also when nothing changed, and makes PROPIEDADESTES.
class TWConfigurarExportarTES : public TWConfigurarTablaTES {
public:
    TWConfigurarExportarTES(QWidget* propietario, TValorMultiple* configuracion, const fx::strings::Table& textos);

protected:
    bool HayCambios(const int32_t*) const override { return true; }
};

// Record of 8 words: 3 phases, 4 compaction, 5 hysteresis [ms], 6 add durations, 7 curve. OK without a change
// stores nothing.
class TWConfigurarExportarCBEMA : public TWConfigurarTablaCBEMA {
public:
    TWConfigurarExportarCBEMA(QWidget* propietario, TValorMultiple* configuracion,
                              const fx::strings::Table& textos);

protected:
    void PonerTextos() override;
};

// Record of 7 words: 0-2 the levels (the Default bands), 3 phases, 4 compaction, 5 hysteresis [ms], 6 add
// durations; INTERVALS.FXR and UMBRALES.FXR. OK without a change stores nothing.
class TWConfigurarExportarED : public TWConfigurarTablaED {
public:
    TWConfigurarExportarED(QWidget* propietario, TValorMultiple* configuracion, int32_t nivelS, int32_t nivelH,
                           int32_t nivelI, const fx::strings::Table& textos);
};

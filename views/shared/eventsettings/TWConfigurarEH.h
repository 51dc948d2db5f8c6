#pragma once
// The settings dialog of the events-history window: thresholds, phases, compaction and the durations box.

#include "views/shared/eventsettings/TWConfigurarEventos.h"

class TWConfigurarEH : public TWConfigurarEventos {
    Q_OBJECT
public:
    // The limits: the recording's overvoltage, sag and interruption levels, tenths of a percent. `textos`:
    // the graphs plug-in's string table.
    TWConfigurarEH(QWidget* propietario, TValorMultiple* propiedades, int32_t limiteSobretension,
                   int32_t limiteHueco, int32_t limiteInterrupcion, const fx::strings::Table& textos);

protected:
    void CargarTextos() override;
    void CargarValores(const int32_t* a) override;
    bool HayCambios(const int32_t* a) const override;
    void GuardarValores(int32_t* a) const override;

private:
    QCheckBox* verDuraciones_;
};

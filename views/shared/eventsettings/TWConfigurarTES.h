#pragma once
// The settings dialog of the TES event window: compaction, the three-phase box and each phase's highlight and
// colour.

#include "views/shared/eventsettings/TWConfigurarEventos.h"

class TWConfigurarTES : public TWConfigurarEventos {
    Q_OBJECT
public:
    TWConfigurarTES(QWidget* propietario, TValorMultiple* propiedades, const fx::strings::Table& textos);

protected:
    void CargarTextos() override;
};

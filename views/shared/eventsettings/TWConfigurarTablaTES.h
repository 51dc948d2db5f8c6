#pragma once
// The settings dialog of the TES event table: three-phase events and the compaction. Record of 25 words, of
// which this dialog touches 22 (compaction), 23 (hysteresis [ms]) and 24 (three-phase events).

#include "views/shared/eventsettings/TWAjustesTabla.h"

class TWConfigurarTablaTES : public TWAjustesTabla {
    Q_OBJECT
public:
    static constexpr int kPalabras = 25;

    TWConfigurarTablaTES(QWidget* propietario, TValorMultiple* ajustes, const fx::strings::Table& textos);

protected:
    void PonerTextos() override;
    void CargarAjustes(const int32_t* r) override;
    bool HayCambios(const int32_t* r) const override;
    Guardado Guardar(int32_t* r) override;

private:
    QCheckBox* trifasicos_;
};

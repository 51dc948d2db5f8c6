#pragma once
// The settings dialog of the event-curve table: the tolerance curve, the phases shown, the compaction and the
// sum of durations. Record of 8 words, of which this dialog touches 3 (phase bit), 4 (compaction), 5
// (hysteresis [ms]), 6 (add durations) and 7 (curve: 0 CBEMA, 1 ITIC/CBEMA, 2 SEMI F47).

#include "views/shared/eventsettings/TWAjustesTabla.h"

#include <array>

class QRadioButton;

class TWConfigurarTablaCBEMA : public TWAjustesTabla {
    Q_OBJECT
public:
    static constexpr int kPalabras = 8;

    TWConfigurarTablaCBEMA(QWidget* propietario, TValorMultiple* ajustes, const fx::strings::Table& textos);

protected:
    void PonerTextos() override;
    void CargarAjustes(const int32_t* r) override;
    bool HayCambios(const int32_t* r) const override;
    Guardado Guardar(int32_t* r) override;

    int curvaElegida() const; // -1 when none

    // The sub-key of FASES, SUMARDURACIONES and CURVA under the product key.
    const char* subclave_ = "PROPIEDADESTCBEMA";
    std::array<QRadioButton*, 3> curvas_{}; // codes 0, 1, 2
    QCheckBox* sumar_;
};

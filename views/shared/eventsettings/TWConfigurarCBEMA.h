#pragma once
// The settings dialog of the tolerance-curve window: thresholds, phases, compaction, the curve and whether
// events inside and outside its tolerance are shown. The CBEMA choice (code 0) is never visible.

#include "views/shared/eventsettings/TWConfigurarEventos.h"

class QRadioButton;

class TWConfigurarCBEMA : public TWConfigurarEventos {
    Q_OBJECT
public:
    TWConfigurarCBEMA(QWidget* propietario, TValorMultiple* propiedades, int32_t limiteSobretension,
                      int32_t limiteHueco, int32_t limiteInterrupcion, const fx::strings::Table& textos);

protected:
    void CargarTextos() override;
    void CargarValores(const int32_t* a) override;
    bool HayCambios(const int32_t* a) const override;
    void GuardarValores(int32_t* a) const override;

private:
    // The checked curve button's code, -1 when none is.
    int curvaElegida() const;

    QRadioButton* curvas_[3];
    QCheckBox* verOk_;
    QCheckBox* verNoOk_;
};

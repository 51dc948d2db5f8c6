/*
 * Adds the durations box to the shared event dialog and ties it to one element of the settings
 * array, saved as 0 or 1. The overrides leave the common controls to the base class.
 */
#include "views/shared/eventsettings/TWConfigurarEH.h"

#include <QCheckBox>
#include <QGridLayout>

namespace ev = fx::views::eventos;

TWConfigurarEH::TWConfigurarEH(QWidget* propietario, TValorMultiple* propiedades, int32_t limiteSobretension,
                               int32_t limiteHueco, int32_t limiteInterrupcion,
                               const fx::strings::Table& textos)
    : TWConfigurarEventos(propietario, propiedades, ev::Tipo::EH, textos, {true, true, true, 51},
                          {limiteSobretension, limiteHueco, limiteInterrupcion}) {
    setObjectName(QStringLiteral("WConfigurarEH"));
    verDuraciones_ = casilla("VerDuraciones", this);
    rejilla_->addWidget(verDuraciones_, filaLibre_++, 0, 1, 4);
    // The box must exist by now, as Iniciar calls the overrides that give it its text and state.
    Iniciar();
}

void TWConfigurarEH::CargarTextos() {
    TWConfigurarEventos::CargarTextos();
    setWindowTitle(texto(62100));
    verDuraciones_->setText(texto(62114));
}

void TWConfigurarEH::CargarValores(const int32_t* a) {
    // Without an array the box stays as it was made, unchecked.
    if (a)
        verDuraciones_->setChecked(a[ev::disposicion(ev::Tipo::EH).verDuraciones] != 0);
    TWConfigurarEventos::CargarValores(a);
}

bool TWConfigurarEH::HayCambios(const int32_t* a) const {
    // The box is compared as a boolean: an element of 5 with the box checked is no change.
    return TWConfigurarEventos::HayCambios(a) ||
           difiere(verDuraciones_, a[ev::disposicion(ev::Tipo::EH).verDuraciones]);
}

void TWConfigurarEH::GuardarValores(int32_t* a) const {
    TWConfigurarEventos::GuardarValores(a);
    a[ev::disposicion(ev::Tipo::EH).verDuraciones] = marcada(verDuraciones_) ? 1 : 0;
}

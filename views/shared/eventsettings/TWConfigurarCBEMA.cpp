/*
 * Adds a curve choice and two display boxes to the shared event dialog and carries them between
 * widgets and settings array. Each override calls the base version for the common controls and
 * handles its own elements beside it. A button's index in curvas_ is also the stored curve code
 * and the offset of its text, so the order of the three buttons must not change.
 */
#include "views/shared/eventsettings/TWConfigurarCBEMA.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ev = fx::views::eventos;

namespace {
const ev::Disposicion& kCBEMA() {
    return ev::disposicion(ev::Tipo::CBEMA);
}
} // namespace

TWConfigurarCBEMA::TWConfigurarCBEMA(QWidget* propietario, TValorMultiple* propiedades,
                                     int32_t limiteSobretension, int32_t limiteHueco,
                                     int32_t limiteInterrupcion, const fx::strings::Table& textos)
    : TWConfigurarEventos(propietario, propiedades, ev::Tipo::CBEMA, textos, {true, true, false, 54},
                          {limiteSobretension, limiteHueco, limiteInterrupcion}) {
    setObjectName(QStringLiteral("WConfigurarCBEMA"));
    auto* grupo = new QGroupBox(this);
    grupo->setObjectName(QStringLiteral("GBCurves"));
    auto* caja = new QVBoxLayout(grupo);
    const char* nombres[] = {"RBCBEMA", "RBITIC", "RBSEMIF47"};
    for (int i = 0; i < 3; ++i) {
        curvas_[i] = new QRadioButton(grupo);
        curvas_[i]->setObjectName(QString::fromLatin1(nombres[i]));
        caja->addWidget(curvas_[i]);
    }
    // A stored code 0 still checks this hidden button, so curvaElegida returns 0 and saving keeps
    // the code.
    curvas_[0]->setVisible(false);
    verOk_ = casilla("CBVerOk", this);
    verNoOk_ = casilla("CBVerNoOk", this);
    // The group spans two rows in columns 0 and 1, with the boxes stacked beside it in columns 2
    // and 3. Both rows must be counted in filaLibre_ before Iniciar puts the button row below
    // them.
    rejilla_->addWidget(grupo, filaLibre_, 0, 2, 2);
    rejilla_->addWidget(verOk_, filaLibre_, 2, 1, 2);
    rejilla_->addWidget(verNoOk_, filaLibre_ + 1, 2, 1, 2);
    filaLibre_ += 2;
    // Runs last because it calls the overrides below, which use the widgets made above.
    Iniciar();
}

void TWConfigurarCBEMA::CargarTextos() {
    TWConfigurarEventos::CargarTextos();
    setWindowTitle(texto(62150));
    findChild<QGroupBox*>(QStringLiteral("GBCurves"))->setTitle(texto(62151));
    for (int i = 0; i < 3; ++i)
        curvas_[i]->setText(texto(62152 + i));
    verOk_->setText(texto(62155));
    verNoOk_->setText(texto(62156));
    // Replaces the caption the base has just set, so the base call has to come first.
    compactar_->setText(texto(62130));
}

void TWConfigurarCBEMA::CargarValores(const int32_t* a) {
    // A code outside 0-2 checks no button.
    for (QRadioButton* b : curvas_) {
        // An auto-exclusive group does not let its checked button be unchecked, so exclusivity is
        // off while the buttons are cleared.
        b->setAutoExclusive(false);
        b->setChecked(false);
    }
    if (a) {
        const int32_t c = a[kCBEMA().curva];
        if (c >= 0 && c <= 2)
            curvas_[c]->setChecked(true);
        verOk_->setChecked(a[kCBEMA().verOk] != 0);
        verNoOk_->setChecked(a[kCBEMA().verNoOk] != 0);
    }
    for (QRadioButton* b : curvas_)
        b->setAutoExclusive(true);
    TWConfigurarEventos::CargarValores(a);
}

int TWConfigurarCBEMA::curvaElegida() const {
    for (int i = 0; i < 3; ++i)
        if (curvas_[i]->isChecked())
            return i;
    return -1;
}

bool TWConfigurarCBEMA::HayCambios(const int32_t* a) const {
    if (TWConfigurarEventos::HayCambios(a))
        return true;
    // With code 1 stored and button 2 checked this is a change. With code 7 stored and no button
    // checked, neither test applies and only the boxes decide.
    const int32_t c = a[kCBEMA().curva];
    if (c >= 0 && c <= 2 && curvaElegida() != c)
        return true;
    // A code outside 0-2 changes when a curve is chosen.
    if ((c < 0 || c > 2) && curvaElegida() >= 0)
        return true;
    return difiere(verOk_, a[kCBEMA().verOk]) || difiere(verNoOk_, a[kCBEMA().verNoOk]);
}

void TWConfigurarCBEMA::GuardarValores(int32_t* a) const {
    TWConfigurarEventos::GuardarValores(a);
    // Without a checked button the stored code stays: an unknown 7 is still 7 after saving.
    if (const int c = curvaElegida(); c >= 0)
        a[kCBEMA().curva] = c;
    a[kCBEMA().verOk] = marcada(verOk_) ? 1 : 0;
    a[kCBEMA().verNoOk] = marcada(verNoOk_) ? 1 : 0;
}

/*
 * Edits the settings record through radio buttons, check boxes and a hysteresis field. The
 * constructor builds the widgets before it calls Iniciar; CargarAjustes copies the record into
 * them, HayCambios compares them with it, and Guardar puts them back into the record and writes it
 * out through escribir. The index in curvas_ is the curve code kept in word 7, so kCurvas and
 * kTextosCurvas must keep that same order.
 */
#include "views/shared/eventsettings/TWConfigurarTablaCBEMA.h"

#include "views/shared/eventsettings/TUpDown.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const char* const kCurvas[3] = {"RBCBEMA", "RBITIC", "RBSEMIF47"};
constexpr int kTextosCurvas[3] = {62164, 62163, 62165};
} // namespace

TWConfigurarTablaCBEMA::TWConfigurarTablaCBEMA(QWidget* propietario, TValorMultiple* ajustes,
                                               const fx::strings::Table& textos)
    : TWAjustesTabla(propietario, ajustes, kPalabras, textos) {
    setObjectName(QStringLiteral("WConfigurarTablaCBEMA"));
    auto* gc = new QGroupBox(this);
    gc->setObjectName(QStringLiteral("GBCurvas"));
    auto* c = new QVBoxLayout(gc);
    // Only the order on screen is 1, 2, 0; the array index stays the stored code.
    for (int i : {1, 2, 0}) {
        curvas_[size_t(i)] = new QRadioButton(gc);
        curvas_[size_t(i)]->setObjectName(QString::fromLatin1(kCurvas[i]));
        c->addWidget(curvas_[size_t(i)]);
    }
    // Hidden but still in the group: a stored 0 checks it, so curvaElegida returns 0 and
    // HayCambios sees no change.
    curvas_[0]->setVisible(false);
    QGroupBox* gm = crearFases("GBMostrar");
    rejilla_->addWidget(gc, filaLibre_, 0, 1, 2);
    rejilla_->addWidget(gm, filaLibre_++, 2, 1, 2);
    QHBoxLayout* fila = filaCompactar();
    fila->addStretch();
    rejilla_->addLayout(fila, filaLibre_++, 0, 1, 4);
    sumar_ = new QCheckBox(this);
    sumar_->setObjectName(QStringLiteral("Sumar"));
    rejilla_->addWidget(sumar_, filaLibre_++, 0, 1, 4);
    Iniciar();
}

void TWConfigurarTablaCBEMA::PonerTextos() {
    setWindowTitle(texto(62168));
    findChild<QGroupBox*>(QStringLiteral("GBCurvas"))->setTitle(texto(62169));
    findChild<QGroupBox*>(QStringLiteral("GBMostrar"))->setTitle(texto(34014));
    for (int i = 0; i < 3; ++i)
        curvas_[size_t(i)]->setText(texto(kTextosCurvas[i]));
    textosFases();
    compactar_->setText(texto(62130));
    sumar_->setText(texto(62144));
}

void TWConfigurarTablaCBEMA::CargarAjustes(const int32_t* r) {
    cargarFase(r[3]);
    if (r[7] >= 0 && r[7] <= 2)
        curvas_[size_t(r[7])]->setChecked(true);
    compactar_->setChecked(r[4] != 0);
    histeresisUD_->SetPosition(r[5]);
    histeresis_->setText(QString::number(r[5]));
    sumar_->setChecked(r[6] != 0);
}

int TWConfigurarTablaCBEMA::curvaElegida() const {
    for (int i = 0; i < 3; ++i)
        if (curvas_[size_t(i)]->isChecked())
            return i;
    return -1;
}

bool TWConfigurarTablaCBEMA::HayCambios(const int32_t* r) const {
    if (faseElegida() != r[3] || difiere(compactar_, r[4]) ||
        fx::views::enteroInicial(histeresis_->text()) != r[5] || difiere(sumar_, r[6]))
        return true;
    // Choosing a curve is a change, also over a stored code outside 0-2.
    const int c = curvaElegida();
    return (r[7] >= 0 && r[7] <= 2) ? c != r[7] : c >= 0;
}

// With no phase or no curve chosen, words 3 and 7 keep their old values. The three writes run
// before their results are combined, so one that fails does not stop the others.
TWAjustesTabla::Guardado TWConfigurarTablaCBEMA::Guardar(int32_t* r) {
    if (const int32_t f = faseElegida())
        r[3] = f;
    r[4] = compactar_->isChecked() ? 1 : 0;
    r[5] = fx::views::enteroInicial(histeresis_->text());
    r[6] = sumar_->isChecked() ? 1 : 0;
    if (const int c = curvaElegida(); c >= 0)
        r[7] = c;
    const bool propia = escribir(subclave_, {{"FASES", r[3]}, {"SUMARDURACIONES", r[6]}});
    const bool producto = escribir("", {{"COMPACTAR", r[4]}, {"HISTERESIS", r[5]}});
    const bool curva = escribir(subclave_, {{"CURVA", r[7]}});
    return curva && propia && producto ? Guardado::Bien : Guardado::SinRegistro;
}

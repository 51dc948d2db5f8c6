/*
 * Asks which nominal voltage a study should use, offering a combo of the distinct values passed in
 * and an edit for a typed one. The constructor builds the controls and has Inicializar fill them,
 * and the two radio handlers switch between combo and edit. OK runs Validar, then
 * DameTensionElegida, and stores the result in Tension before accepting, so a caller reads Tension
 * once exec() has returned Accepted.
 */
#include "views/quality/forms/TFTensionesNominales.h"

#include "platform/messages.h"
#include "platform/numbers.h"
#include "views/quality/forms/TextosNormas.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/forms/controles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <vector>

using fx::views::control;
using fx::views::texto;

namespace {
constexpr int kTxtTitulo = 30707, kTxtEncontradas = 30708, kTxtForzada = 30709;
} // namespace

TFTensionesNominales::TFTensionesNominales(QWidget* propietario, const int32_t* tensiones, int32_t numero)
    : QDialog(propietario) {
    setObjectName(QStringLiteral("FTensionesNominales"));
    RBTensiones = control<QRadioButton>(this, "RBTensiones");
    RBTensiones->setChecked(true);
    CBTensiones = control<QComboBox>(this, "CBTensiones");
    RBForzar = control<QRadioButton>(this, "RBForzar");
    ETension = control<QLineEdit>(this, "ETension");
    BAceptar = control<QPushButton>(this, "BAceptar");
    BAceptar->setDefault(true);
    BCancelar = control<QPushButton>(this, "BCancelar");
    auto* g = new QGridLayout(this);
    g->addWidget(RBTensiones, 0, 0, 1, 2);
    g->addWidget(CBTensiones, 1, 0, 1, 2);
    g->addWidget(RBForzar, 2, 0, 1, 2);
    g->addWidget(ETension, 3, 0, 1, 2);
    g->addWidget(BAceptar, 4, 0);
    g->addWidget(BCancelar, 4, 1);
    connect(RBTensiones, &QRadioButton::clicked, this, &TFTensionesNominales::RBTensionesClick);
    connect(RBForzar, &QRadioButton::clicked, this, &TFTensionesNominales::RBForzarClick);
    connect(BAceptar, &QPushButton::clicked, this, &TFTensionesNominales::BAceptarClick);
    connect(BCancelar, &QPushButton::clicked, this, &TFTensionesNominales::BCancelarClick);
    Inicializar(tensiones, numero);
}

void TFTensionesNominales::Inicializar(const int32_t* tensiones, int32_t numero) {
    std::vector<int32_t> vistas;
    // A null pointer or a count of zero leaves the combo empty. Repeated voltages are listed once,
    // in order of first appearance: 2200, 2200, 1320 gives "220.0" and "132.0".
    for (int32_t i = 0; tensiones && i < numero; ++i) {
        if (std::find(vistas.begin(), vistas.end(), tensiones[i]) != vistas.end()) continue;
        vistas.push_back(tensiones[i]);
        CBTensiones->addItem(QString::fromStdString(fx::numbers::formatFixed(tensiones[i] * 0.1, 1)));
    }
    CBTensiones->setCurrentIndex(0);
    // Matches the radio button checked in the constructor: setChecked does not emit clicked, so
    // RBTensionesClick has not run.
    ETension->setEnabled(false);
    setWindowTitle(texto(kTxtTitulo));
    RBTensiones->setText(texto(kTxtEncontradas));
    RBForzar->setText(texto(kTxtForzada));
    BAceptar->setText(texto(fx::quality::kTxtAceptar));
    BCancelar->setText(texto(fx::quality::kTxtCancelar));
}

void TFTensionesNominales::RBTensionesClick() {
    ETension->setEnabled(false);
    ETension->setReadOnly(true);
    CBTensiones->setEnabled(true);
}

void TFTensionesNominales::RBForzarClick() {
    ETension->setEnabled(true);
    ETension->setReadOnly(false);
    CBTensiones->setEnabled(false);
}

bool TFTensionesNominales::Validar() {
    // An empty combo has index -1, so OK is refused while the list option is chosen.
    if (RBTensiones->isChecked()) return CBTensiones->currentIndex() >= 0;
    const QByteArray t = ETension->text().toUtf8();
    if (!t.isEmpty() && EsNumero(t.constData(), static_cast<int>(t.size()), true)) return true;
    fx::messages::show(texto(fx::quality::kTxtTensionInvalida).toStdString(),
                       texto(fx::quality::kTxtError).toStdString(), fx::messages::Kind::Error);
    return false;
}

int32_t TFTensionesNominales::DameTensionElegida() const {
    QString t = RBTensiones->isChecked() ? CBTensiones->currentText() : ETension->text();
    // A decimal comma reads as the point it stands for.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Back to tenths of a volt: "220.0" gives 2200. Further decimals are cut, not rounded, so
    // "132,57" gives 1325.
    return static_cast<int32_t>(std::trunc(fx::numbers::leadingDouble(t.toStdString()) * 10));
}

void TFTensionesNominales::BAceptarClick() {
    // A refused entry leaves the dialog open and Tension as it was.
    if (!Validar()) return;
    Tension = DameTensionElegida();
    accept();
}

void TFTensionesNominales::BCancelarClick() {
    reject();
}

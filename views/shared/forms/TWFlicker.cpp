/*
 * Asks for three Plt settings and hands them back through the getters. The constructor turns the
 * caller's numbers into control states, and BAceptarClick checks the controls, turns them back
 * into numbers, stores them in the user's settings and closes the dialog. A refused check leaves
 * the dialog open with the members untouched, and a cancel leaves the values given at
 * construction.
 */
#include "views/shared/forms/TWFlicker.h"

#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/shared/RutinasVista.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>

namespace {

constexpr int kCamposVacios = 60047;
constexpr int kNoEsNumero = 60048;
constexpr int kTituloAviso = 400;
constexpr int kSegundosDia = 86400;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

const std::vector<fx::strings::Entry>& fx::views::textosFlicker() {
    static const std::vector<fx::strings::Entry> t = {
        {60043, "Configure Plt"},
        {60044, "Maximum Plt"},
        {60045, "Plt window"},
        {60046, "Discard bad Plt"},
        {kCamposVacios, "There are empty fields"},
        {kNoEsNumero, "Maximum Plt must be a number"},
    };
    return t;
}

const char* const TWFlicker::kClave = "Software\\Tessaly\\Fluxara\\FLICKER";

// `textos` is kept by reference for the messages of BAceptarClick, so the table must outlive the
// dialog.
TWFlicker::TWFlicker(QWidget* owner, int maximo, int ventana, int descartar, const fx::strings::Table& textos)
    : QDialog(owner), textos_(textos), maximo_(maximo), ventana_(ventana), descartar_(descartar) {
    setObjectName(QStringLiteral("WFlicker"));
    setWindowTitle(q(textos.text(60043)));

    CBMaximoPlt = new QCheckBox(q(textos.text(60044)), this);
    CBMaximoPlt->setObjectName(QStringLiteral("CBMaximoPlt"));
    EMaximoPlt = new QLineEdit(this);
    EMaximoPlt->setObjectName(QStringLiteral("EMaximoPlt"));
    // Room for one digit, the decimal point and the three decimals written below, as in "1.250".
    EMaximoPlt->setMaxLength(5);
    auto* LWindow = new QLabel(q(textos.text(60045)), this);
    LWindow->setObjectName(QStringLiteral("LWindow"));
    DTWindow = new QTimeEdit(this);
    DTWindow->setObjectName(QStringLiteral("DTWindow"));
    DTWindow->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    CBDiscard = new QCheckBox(q(textos.text(60046)), this);
    CBDiscard->setObjectName(QStringLiteral("CBDiscard"));
    auto* BAceptar = new QPushButton(q(textos.text(1310)), this);
    BAceptar->setObjectName(QStringLiteral("BAceptar"));
    BAceptar->setDefault(true);
    auto* BCancelar = new QPushButton(q(textos.text(1320)), this);
    BCancelar->setObjectName(QStringLiteral("BCancelar"));

    auto* rejilla = new QGridLayout(this);
    rejilla->addWidget(CBMaximoPlt, 0, 0);
    rejilla->addWidget(EMaximoPlt, 0, 1);
    rejilla->addWidget(LWindow, 1, 0);
    rejilla->addWidget(DTWindow, 1, 1);
    rejilla->addWidget(CBDiscard, 2, 0, 1, 2);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BAceptar);
    botones->addWidget(BCancelar);
    rejilla->addLayout(botones, 3, 0, 1, 2);

    // `clicked` fires only for the user, not for setChecked, which is why the constructor calls
    // CBMaximoPltClick itself after setting the box.
    connect(CBMaximoPlt, &QCheckBox::clicked, this, &TWFlicker::CBMaximoPltClick);
    connect(BAceptar, &QPushButton::clicked, this, &TWFlicker::BAceptarClick);
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // -1 means no maximum: the box is unticked and the edit stays empty. Otherwise thousandths are
    // shown as units, 1250 as 1.250.
    CBMaximoPlt->setChecked(maximo != -1);
    if (maximo != -1) EMaximoPlt->setText(q(fx::numbers::formatFixed(maximo / 1000.0, 3)));
    CBMaximoPltClick();
    // The window as a time of day: a day or more wraps, as the picker cannot show it.
    const int segundos = ventana > 0 ? ventana % kSegundosDia : 0;
    DTWindow->setTime(QTime(0, 0).addSecs(segundos));
    CBDiscard->setChecked(descartar != 0);
}

// Only enables or disables the edit. Its text is kept, so ticking the box again brings the number
// back.
void TWFlicker::CBMaximoPltClick() {
    EMaximoPlt->setEnabled(CBMaximoPlt->isChecked());
}

void TWFlicker::BAceptarClick() {
    const QTime hora = DTWindow->time();
    const std::string texto = EMaximoPlt->text().toStdString();
    // A window of 00:00:00 counts as an empty field. An empty maximum matters only while its box
    // is ticked.
    if (hora == QTime(0, 0) || (CBMaximoPlt->isChecked() && texto.empty())) {
        fx::messages::show(textos_.text(kCamposVacios), textos_.text(kTituloAviso),
                           fx::messages::Kind::Warning);
        return;
    }
    if (!EsNumero(texto.data(), static_cast<int>(texto.size()), true)) {
        fx::messages::show(textos_.text(kNoEsNumero), textos_.text(kTituloAviso),
                           fx::messages::Kind::Warning);
        return;
    }
    // Back to thousandths, the unit the constructor takes, or -1 for no maximum.
    maximo_ = CBMaximoPlt->isChecked() ? fx::views::valorEscalado(texto, 3) : -1;
    // Seconds since midnight: 02:30:00 gives 2 * 3600 + 30 * 60 = 9000.
    ventana_ = hora.hour() * 3600 + hora.minute() * 60 + hora.second();
    descartar_ = CBDiscard->isChecked() ? 1 : 0;

    // A settings file that cannot be written leaves the dialog's answer in force.
    if (const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClave)) {
        clave.writeDword("MAXIMO", maximo_);
        clave.writeDword("VENTANA", ventana_);
        clave.writeDword("IGNORAR", descartar_);
    }
    // Closes only after the members hold the new values, so a caller that sees Accepted reads the
    // accepted settings.
    done(QDialog::Accepted);
}

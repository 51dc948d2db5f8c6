/*
 * Edits the stored language choice: the system's language or one of a list. The stored number is 0
 * or less for the system, otherwise the list position plus one. LeerIdioma sets the controls from
 * it at each show and activation and remembers that state; Button1Click stores the new choice and
 * compares it with the remembered state to set the result. Whether ComboBox1 is enabled tells
 * which of the two modes is wanted.
 */
#include "main/TFIdiomas.h"

#include "main/idiomas.h"
#include "main/textos.h"
#include "platform/strings.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString texto(int id) { return QString::fromStdString(fx::fluxara::textos().text(id)); }
} // namespace

TFIdiomas::TFIdiomas(QWidget* propietario) : QDialog(propietario) {
    setObjectName(QStringLiteral("FIdiomas"));
    auto* columna = new QVBoxLayout(this);
    RadioButton1 = new QRadioButton(this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    columna->addWidget(RadioButton1);
    columna->addWidget(RadioButton2);
    columna->addWidget(ComboBox1);
    auto* botones = new QHBoxLayout;
    botones->addWidget(Button1);
    botones->addWidget(Button2);
    columna->addLayout(botones);
    connect(RadioButton1, &QRadioButton::clicked, this, &TFIdiomas::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TFIdiomas::RadioButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TFIdiomas::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    RadioButton1->setText(texto(63031));
    RadioButton2->setText(texto(63032));
    Button1->setText(texto(1310));
    Button2->setText(texto(1320));
    setWindowTitle(texto(63046));
    LlenarIdiomas();
}

void TFIdiomas::LlenarIdiomas() {
    // ids_ runs parallel to the combo box: row n stands for ids_[n]. The call must stay qualified,
    // as the bare name would find this method.
    ids_ = fx::fluxara::LlenarIdiomas();
    ComboBox1->clear();
    for (int32_t id : ids_)
        ComboBox1->addItem(QString::fromStdString(fx::fluxara::NombreDeId(id)));
}

void TFIdiomas::LeerIdioma() {
    const int32_t idioma = fx::fluxara::LeerIdioma();
    const bool sistema = idioma <= 0;
    RadioButton1->setChecked(sistema);
    RadioButton2->setChecked(!sistema);
    // setChecked does not emit clicked, so the click handlers do not run here and the combo box is
    // set directly. With three languages a stored 2 selects row 1, and a stored 5 selects none.
    ComboBox1->setVisible(!sistema);
    ComboBox1->setEnabled(!sistema);
    // An entry beyond the list leaves it without a selection.
    ComboBox1->setCurrentIndex(sistema ? 0 : (idioma <= ComboBox1->count() ? idioma - 1 : -1));
    sistemaAlActivar_ = sistema;
    indiceAlActivar_ = ComboBox1->currentIndex();
}

void TFIdiomas::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    LeerIdioma();
}

bool TFIdiomas::event(QEvent* evento) {
    if (evento->type() == QEvent::WindowActivate)
        LeerIdioma();
    return QDialog::event(evento);
}

void TFIdiomas::RadioButton1Click() {
    ComboBox1->setVisible(false);
    ComboBox1->setEnabled(false);
}

void TFIdiomas::RadioButton2Click() {
    ComboBox1->setVisible(true);
    ComboBox1->setEnabled(true);
}

void TFIdiomas::Button1Click() {
    const int indice = ComboBox1->currentIndex();
    const bool especificado = ComboBox1->isEnabled();
    if (especificado && indice >= 0 && indice < static_cast<int>(ids_.size())) {
        // At most two characters of the code are kept, in lower case. The number stored beside
        // them counts from 1, which leaves 0 for the system.
        const std::string codigo = fx::strings::lowerCp1252(fx::fluxara::CodigoDeId(ids_[indice]).substr(0, 2));
        fx::fluxara::GuardarIdioma(codigo, indice + 1);
        fx::fluxara::EscribirLocales(codigo);
    } else if (!especificado) {
        fx::fluxara::GuardarIdioma(std::nullopt, 0);
        fx::fluxara::EscribirLocales(std::string());
    } else {
        // A language was asked for but none is chosen: nothing to store.
        reject();
        return;
    }
    const bool sistema = RadioButton1->isChecked();
    // If row 1 was selected at activation, OK on row 1 gives SinCambio and OK on row 2 gives
    // Cambiado.
    resultado_ = (sistema != sistemaAlActivar_ || indice != indiceAlActivar_) ? Cambiado : SinCambio;
    accept();
}

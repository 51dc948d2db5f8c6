/*
 * Reconciles arrays that carry different level triples into one choice, written to array 0 of the
 * list. The constructor offers the triple of each array in a combo box and shows the selected one
 * in three edits; the radio buttons switch between picking there and typing new values. Values are
 * held as integers in tenths and become text through decimas. BSalirClick stores the result, while
 * ElegirNiveles is the entry that skips the dialog when there is nothing to choose. Reading a
 * triple moves the list's cursor, so a position set earlier does not hold.
 */
#include "views/shared/forms/TTWLevels.h"

#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"
#include "platform/strings.h"
#include "views/shared/RutinasVista.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

// Word index of each level; position k here matches Triple::v and pares_, so the three must keep
// the same order.
constexpr int kPalabras[3] = {TTWLevels::kPalabraSobretension, TTWLevels::kPalabraHueco,
                              TTWLevels::kPalabraInterrupcion};

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QString decimas(int valor) {
    return q(fx::numbers::formatFixed(valor / 10.0, 1));
}

// The words of array `a`, null when it holds no int32 word 8.
int32_t* palabras(TValorMultiple* lista, int a) {
    // Posicionar is checked through DondeEstoy, so a position that was not reached yields null.
    // The count test covers the three words only while kPalabraSobretension is the highest of the
    // indices.
    lista->Posicionar(a);
    if (lista->DondeEstoy() != a) return nullptr;
    int tamanyo = 0, numero = 0;
    void* p = lista->DamePuntero(&tamanyo, &numero);
    if (p == nullptr || tamanyo != 4 || numero <= TTWLevels::kPalabraSobretension) return nullptr;
    return static_cast<int32_t*>(p);
}

int decimasTexto(const QString& texto) {
    return fx::views::valorEscalado(texto.toStdString(), 1);
}

} // namespace

TTWLevels::TTWLevels(QWidget* owner, TValorMultiple* niveles_, const fx::strings::Table& textos, int base)
    : QDialog(owner), niveles(niveles_) {
    setObjectName(QStringLiteral("TWLevels"));
    setWindowTitle(q(textos.text(base)));

    RBLevels = new QRadioButton(q(textos.text(base + 1)), this);
    RBLevels->setObjectName(QStringLiteral("RBLevels"));
    RBNewLevel = new QRadioButton(q(textos.text(base + 5)), this);
    RBNewLevel->setObjectName(QStringLiteral("RBNewLevel"));
    CBLevels = new QComboBox(this);
    CBLevels->setObjectName(QStringLiteral("CBLevels"));
    auto* BSalir = new QPushButton(q(textos.text(1310)), this);
    BSalir->setObjectName(QStringLiteral("BSalir"));
    BSalir->setDefault(true);

    static const char* const kEdits[3] = {"USobretension", "UHueco", "UInterrupcion"};
    static const char* const kEtiquetas[3] = {"LSobretension", "LHueco", "LInterrupcion"};
    // Ranges in tenths for the arrows: 100.1 to 200.0, 1.0 to 99.9 and 0.0 to 50.0.
    static const int kMinimos[3] = {1001, 10, 0};
    static const int kMaximos[3] = {2000, 999, 500};
    auto* rejilla = new QGridLayout(this);
    rejilla->addWidget(RBLevels, 0, 0, 1, 4);
    rejilla->addWidget(CBLevels, 1, 0, 1, 4);
    rejilla->addWidget(RBNewLevel, 2, 0, 1, 4);
    for (int k = 0; k < 3; ++k) {
        Par& p = pares_[k];
        auto* etiqueta = new QLabel(q(textos.text(base + 2 + k)), this);
        etiqueta->setObjectName(QLatin1String(kEtiquetas[k]));
        p.edit = new QLineEdit(this);
        p.edit->setObjectName(QLatin1String(kEdits[k]));
        p.edit->setMaxLength(5);
        p.arriba = new QToolButton(this);
        p.arriba->setObjectName(QLatin1String(kEdits[k]) + QLatin1String("UDUp"));
        p.arriba->setArrowType(Qt::UpArrow);
        p.abajo = new QToolButton(this);
        p.abajo->setObjectName(QLatin1String(kEdits[k]) + QLatin1String("UDDown"));
        p.abajo->setArrowType(Qt::DownArrow);
        p.minimo = kMinimos[k];
        p.maximo = kMaximos[k];
        rejilla->addWidget(etiqueta, 3 + k, 0);
        rejilla->addWidget(p.edit, 3 + k, 1);
        rejilla->addWidget(p.arriba, 3 + k, 2);
        rejilla->addWidget(p.abajo, 3 + k, 3);
        connect(p.edit, &QLineEdit::textChanged, this, [this, k] { textoCambiado(k); });
        connect(p.arriba, &QToolButton::clicked, this, [this, k] { paso(k, true); });
        connect(p.abajo, &QToolButton::clicked, this, [this, k] { paso(k, false); });
    }
    rejilla->addWidget(BSalir, 6, 0, 1, 4, Qt::AlignHCenter);

    // Entry a stands for array a; CBLevelsChange and BSalirClick use the combo index as array
    // index, so no array may be skipped or sorted.
    const int arrays = niveles->ObtNumArrays();
    for (int a = 0; a < arrays; ++a) {
        const Triple t = triple(a);
        CBLevels->addItem(
            QStringLiteral("(%1; %2; %3)").arg(decimas(t.v[0]), decimas(t.v[1]), decimas(t.v[2])));
    }
    CBLevels->setCurrentIndex(0);
    ponerPosiciones(triple(0));

    connect(RBLevels, &QRadioButton::clicked, this, &TTWLevels::RBLevelsClick);
    connect(RBNewLevel, &QRadioButton::clicked, this, &TTWLevels::RBNewLevelClick);
    connect(CBLevels, &QComboBox::activated, this, &TTWLevels::CBLevelsChange);
    connect(BSalir, &QPushButton::clicked, this, &TTWLevels::BSalirClick);
    // setChecked does not emit clicked, so the slot is called by hand to set the enabled state.
    RBLevels->setChecked(true);
    RBLevelsClick();
}

TTWLevels::Triple TTWLevels::triple(int array) const {
    Triple t;
    if (const int32_t* w = palabras(niveles, array))
        for (int k = 0; k < 3; ++k)
            std::memcpy(&t.v[k], w + kPalabras[k], sizeof(int32_t));
    return t;
}

bool TTWLevels::HayVariosNiveles() const {
    const Triple primero = triple(0);
    for (int a = 1; a < niveles->ObtNumArrays(); ++a)
        if (triple(a).v != primero.v) return true;
    return false;
}

void TTWLevels::ponerPosiciones(const Triple& t) {
    for (int k = 0; k < 3; ++k) {
        Par& p = pares_[k];
        p.posicion = t.v[k];
        // ultimo is set before setText, because setText fires textoCambiado, which falls back on
        // ultimo.
        p.ultimo = decimas(t.v[k]);
        p.edit->setText(p.ultimo);
    }
}

void TTWLevels::modo(bool existentes) {
    for (Par& p : pares_) {
        p.edit->setEnabled(!existentes);
        p.arriba->setEnabled(!existentes);
        p.abajo->setEnabled(!existentes);
    }
    CBLevels->setEnabled(existentes);
}

// Returning to the list reloads the selected triple, dropping what was typed; going the other way
// keeps the numbers as a starting point.
void TTWLevels::RBLevelsClick() {
    modo(true);
    CBLevelsChange(CBLevels->currentIndex());
}

void TTWLevels::RBNewLevelClick() {
    modo(false);
}

void TTWLevels::CBLevelsChange(int indice) {
    if (indice >= 0) ponerPosiciones(triple(indice));
}

// Undoes an edit that leaves no number by restoring the last accepted text. The setText fires this
// slot again, but with the text already equal to ultimo, so it ends there.
void TTWLevels::textoCambiado(int k) {
    Par& p = pares_[k];
    const std::string texto = p.edit->text().toStdString();
    if (EsNumero(texto.data(), static_cast<int>(texto.size()), true))
        p.ultimo = p.edit->text();
    else
        p.edit->setText(p.ultimo);
}

// One arrow click is a tenth. At posicion 900 with 90.0 in the edit, up gives 901; if 85.0 was
// typed instead, tecleado is 850, so the step gives 851 and enlace_ makes ponerPosicion take over
// the new position.
void TTWLevels::paso(int k, bool arriba) {
    Par& p = pares_[k];
    const int propuesto = p.posicion + (arriba ? 1 : -1);
    const int tecleado = decimasTexto(p.edit->text());
    int nuevo = propuesto;
    // A typed value the control does not know yet: step from it rather than from the control's position.
    if (tecleado != p.posicion) {
        enlace_ = true;
        nuevo = tecleado + (arriba ? 1 : -1);
    }
    nuevo = std::clamp(nuevo, p.minimo, p.maximo);
    p.edit->setText(decimas(nuevo));
    if (enlace_)
        ponerPosicion(k, nuevo);
    else
        p.posicion = nuevo;
}

void TTWLevels::ponerPosicion(int k, int posicion) {
    Par& p = pares_[k];
    p.posicion = posicion;
    if (enlace_) {
        p.edit->setText(decimas(posicion));
        enlace_ = false;
    }
}

void TTWLevels::BSalirClick() {
    // Array 0 is overwritten in place, whichever array was picked; its other words stay as they
    // are. If it has no usable words, nothing is stored and the dialog still accepts.
    if (int32_t* w = palabras(niveles, 0)) {
        Triple t;
        if (RBLevels->isChecked())
            t = triple(CBLevels->currentIndex());
        else
            for (int k = 0; k < 3; ++k)
                t.v[k] = decimasTexto(pares_[k].edit->text());
        w = palabras(niveles, 0); // triple() moved the cursor
        for (int k = 0; k < 3; ++k)
            std::memcpy(w + kPalabras[k], &t.v[k], sizeof(int32_t));
    }
    done(QDialog::Accepted);
}

// True means the caller can go on, also when no dialog was needed: a null list, fewer than two
// arrays or equal triples. False comes only from closing the dialog without OK.
bool ElegirNiveles(TValorMultiple* niveles, QWidget* owner, const fx::strings::Table& textos, int base) {
    if (niveles == nullptr || niveles->ObtNumArrays() < 2) return true;
    TTWLevels dialogo(owner, niveles, textos, base);
    if (!dialogo.HayVariosNiveles()) return true;
    return dialogo.exec() == QDialog::Accepted;
}

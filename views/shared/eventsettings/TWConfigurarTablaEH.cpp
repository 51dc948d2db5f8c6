/*
 * Builds and runs a dialog over a six-word record: three levels, each a text field paired with
 * arrows, then compaction, hysteresis and eight view boxes packed into one word. CargarAjustes
 * spreads the record over the controls, HayCambios compares them with it, and Guardar reads them
 * back, bounds the levels and writes part of the record out. cambioNivel carries a typed level to
 * the arrows and flechasNivel the arrows to the text, while listo_ silences both when the dialog
 * itself sets a text.
 */
#include "views/shared/eventsettings/TWConfigurarTablaEH.h"

#include "views/shared/eventsettings/TUpDown.h"
#include "views/shared/RutinasVista.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {
struct Fila {
    const char* edit;
    const char* flechas;
    const char* rotulo;
    int texto;
    int min, max; // the form's limits
};
// Row n serves record word n and limites_[n], so the order is fixed. The limits are tenths: 1001
// to 2000 is 100.1 to 200.0 %.
constexpr Fila kNiveles[3] = {{"USobretension", "USobretensionUD", "LSobretension", 62146, 1001, 2000},
                              {"UHueco", "UHuecoUD", "LHueco", 62147, 10, 999},
                              {"UInterrupcion", "UInterrupcionUD", "LInterrupcion", 62148, 0, 500}};
// Position i is bit i of record word 5: 0 to 3 are the kinds, 4 to 6 the phases and 7 three-phase.
// Reordering them would change what stored records mean.
const char* const kVistas[8] = {"CBVerSobretensiones",
                                "CBVerHuecos",
                                "CBVerInterrupciones",
                                "CBVerOk",
                                "CBVerL1",
                                "CBVerL2",
                                "CBVerL3",
                                "CBVerIII"};
constexpr int kTextosVistas[8] = {62149, 62150, 62151, 62152, 62153, 62154, 62155, 62161};
constexpr int kIII = 7;

QString decimal(int32_t decimas) {
    return QString::number(decimas / 10.0, 'f', 1);
}
} // namespace

TWConfigurarTablaEH::TWConfigurarTablaEH(QWidget* propietario, TValorMultiple* ajustes,
                                         int32_t minSobretension, int32_t maxHueco, int32_t maxInterrupcion,
                                         const fx::strings::Table& textos)
    : TWAjustesTabla(propietario, ajustes, kPalabras, textos), limites_{minSobretension, maxHueco,
                                                                        maxInterrupcion} {
    setObjectName(QStringLiteral("WConfigurarTablaEH"));
    auto* grupo = new QGroupBox(this);
    grupo->setObjectName(QStringLiteral("Umbrales"));
    auto* g = new QGridLayout(grupo);
    for (int n = 0; n < 3; ++n) {
        const Fila& f = kNiveles[n];
        auto* rotulo = new QLabel(grupo);
        rotulo->setObjectName(QString::fromLatin1(f.rotulo));
        Nivel& x = niveles_[size_t(n)];
        x.edit = new QLineEdit(grupo);
        x.edit->setObjectName(QString::fromLatin1(f.edit));
        x.edit->setMaxLength(5);
        x.flechas = new TUpDown(grupo);
        x.flechas->setObjectName(QString::fromLatin1(f.flechas));
        // The bound replaces the form's lower limit of the overvoltage and the upper one of the others.
        x.flechas->SetRange(n == 0 ? minSobretension : f.min, n == 0 ? f.max : limites_[size_t(n)]);
        x.flechas->ChangingEx = [this, n](int propuesta, bool) { return flechasNivel(n, propuesta); };
        g->addWidget(rotulo, n, 0);
        g->addWidget(x.edit, n, 1);
        g->addWidget(x.flechas, n, 2);
    }
    // textChanged also fires for setText, so the dialog's own writes reach these slots and need
    // the listo_ guard.
    connect(niveles_[0].edit, &QLineEdit::textChanged, this, &TWConfigurarTablaEH::USobretensionChange);
    connect(niveles_[1].edit, &QLineEdit::textChanged, this, &TWConfigurarTablaEH::UHuecoChange);
    connect(niveles_[2].edit, &QLineEdit::textChanged, this, &TWConfigurarTablaEH::UInterrupcionChange);
    rejilla_->addWidget(grupo, filaLibre_++, 0, 1, 4);

    QHBoxLayout* fila = filaCompactar();
    fila->addStretch();
    rejilla_->addLayout(fila, filaLibre_++, 0, 1, 4);

    auto* vista = new QGroupBox(this);
    vista->setObjectName(QStringLiteral("Vista"));
    auto* v = new QGridLayout(vista);
    for (int i = 0; i < 8; ++i) {
        vistas_[size_t(i)] = new QCheckBox(vista);
        vistas_[size_t(i)]->setObjectName(QString::fromLatin1(kVistas[i]));
        v->addWidget(vistas_[size_t(i)], i % 4, i / 4);
        // clicked comes from the user and not from setChecked, so caja can restore a box without
        // calling itself.
        connect(vistas_[size_t(i)], &QCheckBox::clicked, this, [this, i] { caja(i); });
    }
    rejilla_->addWidget(vista, filaLibre_++, 0, 1, 4);
    Iniciar();
    // Raised last: texts set while the dialog is being built and filled must not be taken for
    // typing.
    listo_ = true;
}

void TWConfigurarTablaEH::PonerTextos() {
    setWindowTitle(texto(62145));
    compactar_->setText(texto(62130));
    // The groups and labels are found by the object names given in the constructor; a name changed
    // in one place alone would make findChild return null here.
    findChild<QGroupBox*>(QStringLiteral("Umbrales"))->setTitle(texto(62101));
    findChild<QGroupBox*>(QStringLiteral("Vista"))->setTitle(texto(62156));
    for (const Fila& f : kNiveles)
        findChild<QLabel*>(QString::fromLatin1(f.rotulo))->setText(texto(f.texto));
    for (int i = 0; i < 8; ++i)
        vistas_[size_t(i)]->setText(texto(kTextosVistas[i]));
}

void TWConfigurarTablaEH::CargarAjustes(const int32_t* r) {
    for (int n = 0; n < 3; ++n) {
        Nivel& x = niveles_[size_t(n)];
        x.flechas->SetPosition(r[n]);
        x.valido = decimal(r[n]);
        x.edit->setText(x.valido);
    }
    compactar_->setChecked(r[3] != 0);
    histeresisUD_->SetPosition(r[4]);
    histeresis_->setText(QString::number(r[4]));
    for (int i = 0; i < 8; ++i)
        vistas_[size_t(i)]->setChecked((r[5] >> i) & 1);
    // setChecked raises no clicked, so the phase boxes are enabled or disabled here; index 7 skips
    // both last-box rules and changes no check.
    caja(kIII);
}

void TWConfigurarTablaEH::USobretensionChange() {
    cambioNivel(0);
}
void TWConfigurarTablaEH::UHuecoChange() {
    cambioNivel(1);
}
void TWConfigurarTablaEH::UInterrupcionChange() {
    cambioNivel(2);
}

// A decimal number ('.' or ',') moves the arrows; any other text goes back to the last valid one.
void TWConfigurarTablaEH::cambioNivel(int n) {
    if (!listo_)
        return;
    Nivel& x = niveles_[size_t(n)];
    const QByteArray t = x.edit->text().toUtf8();
    if (EsNumero(t.constData(), int(t.size()), true)) {
        x.flechas->SetPosition(fx::views::decimasDe(x.edit->text()));
        x.valido = x.edit->text();
        return;
    }
    listo_ = false;
    x.edit->setText(x.valido);
    listo_ = true;
}

bool TWConfigurarTablaEH::flechasNivel(int n, int propuesta) {
    if (!listo_)
        return true;
    Nivel& x = niveles_[size_t(n)];
    // Without this, the new text would go through cambioNivel, which would move the arrows in the
    // middle of their own change.
    listo_ = false;
    x.valido = decimal(propuesta);
    x.edit->setText(x.valido);
    listo_ = true;
    return true;
}

// The last checked phase box, or the last of the four kind boxes, stays checked; three-phase disables the
// phase boxes.
void TWConfigurarTablaEH::caja(int i) {
    auto ninguna = [this](int desde, int hasta) {
        for (int k = desde; k < hasta; ++k)
            if (vistas_[size_t(k)]->isChecked())
                return false;
        return true;
    };
    // Box i has already toggled when a click gets here, so an empty group means it was the last
    // one: unchecking sags when it stands alone is undone at once.
    if (i < 4 && ninguna(0, 4))
        vistas_[size_t(i)]->setChecked(true);
    else if (i >= 4 && i < kIII && ninguna(4, kIII))
        vistas_[size_t(i)]->setChecked(true);
    // A disabled box keeps its check, so bits still reports the phases chosen before three-phase
    // was checked: L1 with three-phase gives 16 + 128 = 144, plus the kinds.
    for (int k = 4; k < kIII; ++k)
        vistas_[size_t(k)]->setEnabled(!vistas_[kIII]->isChecked());
}

int32_t TWConfigurarTablaEH::bits() const {
    int32_t b = 0;
    for (int i = 0; i < 8; ++i)
        if (vistas_[size_t(i)]->isChecked())
            b |= 1 << i;
    return b;
}

bool TWConfigurarTablaEH::HayCambios(const int32_t* r) const {
    for (int n = 0; n < 3; ++n)
        if (fx::views::decimasDe(niveles_[size_t(n)].edit->text()) != r[n])
            return true;
    return difiere(compactar_, r[3]) || fx::views::enteroInicial(histeresis_->text()) != r[4] ||
           bits() != r[5];
}

TWAjustesTabla::Guardado TWConfigurarTablaEH::Guardar(int32_t* r) {
    // The overvoltage is bounded from below, the other two from above: with a sag limit of 900, a
    // typed 95.0 is stored as 900.
    r[0] = std::max(fx::views::decimasDe(niveles_[0].edit->text()), limites_[0]);
    r[1] = std::min(fx::views::decimasDe(niveles_[1].edit->text()), limites_[1]);
    r[2] = std::min(fx::views::decimasDe(niveles_[2].edit->text()), limites_[2]);
    // Runs after r[1] is bounded, so the interruption ends at least a tenth under the stored sag:
    // both at 100 leave 99.
    if (r[2] >= r[1])
        r[2] = r[1] - 1;
    r[3] = compactar_->isChecked() ? 1 : 0;
    r[4] = fx::views::enteroInicial(histeresis_->text());
    r[5] = bits();
    const bool producto = escribir("", {{"COMPACTAR", r[3]}, {"HISTERESIS", r[4]}});
    // The first write is already done and its result kept apart, so a failure there does not skip
    // this one; r holds the new values in either case.
    return escribir("PROPIEDADESTH", {{"VER", r[5]}}) && producto ? Guardado::Bien : Guardado::SinRegistro;
}

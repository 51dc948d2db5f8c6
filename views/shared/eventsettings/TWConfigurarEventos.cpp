/*
 * Builds the controls common to the event dialogs, fills them from an array of int32 settings and
 * writes them back on OK. The base constructor makes the widgets; a derived constructor adds its
 * own and then calls Iniciar, which adds the buttons and loads first the texts, then the values.
 * The table kFilas ties each threshold row to its widget names, text and array elements. While the
 * dialog is open, the slots keep enabled states, threshold texts and arrows in step without
 * touching the array. AceptarClick validates, compares, stores and writes, in that order.
 */
#include "views/shared/eventsettings/TWConfigurarEventos.h"

#include "platform/messages.h"
#include "platform/strings.h"
#include "views/shared/eventsettings/AlmacenEventos.h"
#include "views/shared/eventsettings/TUpDown.h"
#include "views/shared/eventsettings/TextosEventos.h"
#include "views/shared/RutinasVista.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QPushButton>

#include <algorithm>

namespace ev = fx::views::eventos;

namespace {

// The array stores the position in the list, not the text id, so the order here is part of the
// saved format. Line type 5 shows text 50046, out of numeric order.
constexpr int kTiposLinea[ev::kTiposLinea] = {50044, 50047, 50048, 50049, 50050, 50046};
// Stored colours are positions too: 50034 comes last, at index 16, and index 7 is 50035. Sorting
// the ids would change the meaning of saved settings.
constexpr int kColores[ev::kColores] = {50027, 50028, 50029, 50030, 50031, 50032, 50033, 50035, 50036,
                                        50037, 50038, 50039, 50040, 50041, 50042, 50043, 50034};
constexpr int kPrimerTipoPunto = 62116;
// Enough for the largest designed threshold, 2000 tenths shown as 200.0, and for the largest
// hysteresis of the arrows, 10000.
constexpr int kCaracteres = 5;

// One threshold row: the object names of its widgets, the text id of its box, the range of its
// arrows in tenths of a percent, and the positions of its four values in the settings array.
struct Fila {
    const char* ver;
    const char* umbral;
    const char* flechas;
    const char* tipoLinea;
    const char* colorLinea;
    int texto;
    int min, max;                     // the arrows as designed
    int ver_, umbral_, tipo_, color_; // elements
};
// The row order, overvoltage, sag, interruption, is shared with umbrales_, limites_ and the row
// numbers the slots pass, so all of them must change together.
constexpr Fila kFilas[3] = {
    {"VerSobretension", "USobretension", "USobretensionUD", "TipoLineaS", "ColorLineaS", 62103, 1001, 2000,
     ev::kVerS, ev::kUmbralS, ev::kTipoLineaS, ev::kColorLineaS},
    {"VerHueco", "UHueco", "UHuecoUD", "TipoLineaH", "ColorLineaH", 62104, 10, 999, ev::kVerH, ev::kUmbralH,
     ev::kTipoLineaH, ev::kColorLineaH},
    {"VerInterrupcion", "UInterrupcion", "UInterrupcionUD", "TipoLineaI", "ColorLineaI", 62105, 0, 500,
     ev::kVerI, ev::kUmbralI, ev::kTipoLineaI, ev::kColorLineaI},
};

// Turns tenths into the text of the edit: 1010 becomes 101.0. QString::number writes a point
// whatever the locale.
QString textoUmbral(int32_t decimas) {
    return QString::number(decimas / 10.0, 'f', 1);
}

} // namespace

// Only creates widgets. Texts and values wait for Iniciar, because virtual calls made from here
// would not reach the overrides of the derived dialog. The string table is kept by reference and
// read again on later clicks, so it must outlive the dialog.
TWConfigurarEventos::TWConfigurarEventos(QWidget* propietario, TValorMultiple* propiedades, ev::Tipo tipo,
                                         const fx::strings::Table& textos, const Partes& partes,
                                         std::array<int32_t, 3> limites)
    : QDialog(propietario), propiedades_(propiedades), tipo_(tipo), textos_(textos), partes_(partes),
      limites_(limites), temaAyuda_(partes.temaAyuda) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    rejilla_ = new QGridLayout(this);
    construir();
}

QString TWConfigurarEventos::texto(int id) const {
    return QString::fromStdString(textos_.load(id, 78));
}

// Looked up anew on each call: once to load the values and again on OK, so no pointer into the
// holder is kept while the dialog is open.
int32_t* TWConfigurarEventos::Array() const {
    return ev::registroDe(propiedades_, ev::disposicion(tipo_).longitud);
}

QCheckBox* TWConfigurarEventos::casilla(const char* nombre, QWidget* padre) {
    auto* c = new QCheckBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

QComboBox* TWConfigurarEventos::lista(const char* nombre, QWidget* padre) {
    auto* l = new QComboBox(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

// Makes the groups according to partes_ and takes a grid row from filaLibre_ for each. The object
// names given here are the ones CargarTextos searches for, so a renamed widget would stay without
// its text.
void TWConfigurarEventos::construir() {
    if (partes_.umbrales) {
        auto* grupo = new QGroupBox(this);
        grupo->setObjectName(QStringLiteral("Umbrales"));
        auto* g = new QGridLayout(grupo);
        const char* rotulos[] = {"LUmbral", "LTipoLinea", "LColorLinea"};
        for (int k = 0; k < 3; ++k) {
            auto* l = new QLabel(grupo);
            l->setObjectName(QString::fromLatin1(rotulos[k]));
            // The headings go to columns 1, 3 and 4; column 2 holds the arrows and has none.
            g->addWidget(l, 0, k == 0 ? 1 : k + 2);
        }
        for (int r = 0; r < 3; ++r) {
            const Fila& f = kFilas[r];
            FilaUmbral& u = umbrales_[size_t(r)];
            u.ver = casilla(f.ver, grupo);
            u.umbral = new QLineEdit(grupo);
            u.umbral->setObjectName(QString::fromLatin1(f.umbral));
            u.umbral->setMaxLength(kCaracteres);
            u.flechas = new TUpDown(grupo);
            u.flechas->setObjectName(QString::fromLatin1(f.flechas));
            u.flechas->SetRange(f.min, f.max);
            // The minimum 1001 singles out the overvoltage row, which starts at 1010, or 101.0;
            // the other rows start at their minimum. CargarValores replaces these positions when
            // there is an array.
            u.flechas->SetPosition(f.min == 1001 ? 1010 : f.min);
            u.tipoLinea = lista(f.tipoLinea, grupo);
            u.colorLinea = lista(f.colorLinea, grupo);
            g->addWidget(u.ver, r + 1, 0);
            g->addWidget(u.umbral, r + 1, 1);
            g->addWidget(u.flechas, r + 1, 2);
            g->addWidget(u.tipoLinea, r + 1, 3);
            g->addWidget(u.colorLinea, r + 1, 4);
            // The arrows count tenths while the edit shows a decimal number, so each step goes
            // through flechasUmbral. The hysteresis uses whole numbers in both and is simply
            // linked with Asociar.
            u.flechas->ChangingEx = [this, r](int propuesta, bool arriba) {
                return flechasUmbral(r, propuesta, arriba);
            };
        }
        // The clicked signal comes from the user and not from setChecked, which is why
        // CargarValores has to refresh the enabled states itself.
        connect(umbrales_[0].ver, &QCheckBox::clicked, this, &TWConfigurarEventos::VerSobretensionClick);
        connect(umbrales_[1].ver, &QCheckBox::clicked, this, &TWConfigurarEventos::VerHuecoClick);
        connect(umbrales_[2].ver, &QCheckBox::clicked, this, &TWConfigurarEventos::VerInterrupcionClick);
        // Unlike clicked, textChanged is also emitted when the code sets the text, so cambioUmbral
        // runs during loading and after arrow steps too.
        connect(umbrales_[0].umbral, &QLineEdit::textChanged, this,
                &TWConfigurarEventos::USobretensionChange);
        connect(umbrales_[1].umbral, &QLineEdit::textChanged, this, &TWConfigurarEventos::UHuecoChange);
        connect(umbrales_[2].umbral, &QLineEdit::textChanged, this,
                &TWConfigurarEventos::UInterrupcionChange);
        rejilla_->addWidget(grupo, filaLibre_++, 0, 1, 4);
    }

    auto* grupo = new QGroupBox(this);
    grupo->setObjectName(QStringLiteral("Fases"));
    auto* g = new QGridLayout(grupo);
    if (partes_.umbrales) {
        for (const char* n : {"LTipoPunto", "LColorPunto"}) {
            auto* l = new QLabel(grupo);
            l->setObjectName(QString::fromLatin1(n));
            // The second letter tells the two names apart: LTipoPunto goes to column 1,
            // LColorPunto to column 2.
            g->addWidget(l, 0, n[1] == 'T' ? 1 : 2);
        }
    }
    for (int f = 0; f < 3; ++f) {
        FilaFase& x = fases_[size_t(f)];
        const std::string n = std::to_string(f + 1);
        x.resaltar = casilla(("ResaltarFase" + n).c_str(), grupo);
        // Stays null without the thresholds group, so every later use tests the pointer first.
        x.tipoPunto = partes_.umbrales ? lista(("TipoFase" + n).c_str(), grupo) : nullptr;
        x.color = lista(("ColorFase" + n).c_str(), grupo);
        g->addWidget(x.resaltar, f + 1, 0);
        if (x.tipoPunto)
            g->addWidget(x.tipoPunto, f + 1, 1);
        g->addWidget(x.color, f + 1, 2);
    }
    trifasicos_ = casilla("CBTrifasicos", grupo);
    g->addWidget(trifasicos_, 4, 0, 1, 3);
    connect(fases_[0].resaltar, &QCheckBox::clicked, this, &TWConfigurarEventos::ResaltarFase1Click);
    connect(fases_[1].resaltar, &QCheckBox::clicked, this, &TWConfigurarEventos::ResaltarFase2Click);
    connect(fases_[2].resaltar, &QCheckBox::clicked, this, &TWConfigurarEventos::ResaltarFase3Click);
    // In dialogs without this part the box is a plain stored setting and has no effect on the
    // phase rows.
    if (partes_.trifasicoFases)
        connect(trifasicos_, &QCheckBox::clicked, this, &TWConfigurarEventos::CBTrifasicosClick);
    rejilla_->addWidget(grupo, filaLibre_++, 0, 1, 4);

    compactar_ = casilla("Compactar", this);
    histeresis_ = new QLineEdit(this);
    histeresis_->setObjectName(QStringLiteral("Histeresis"));
    histeresis_->setMaxLength(kCaracteres);
    // Milliseconds, digits only: a letter would be read as 0 without a word.
    histeresis_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), histeresis_));
    histeresisUD_ = new TUpDown(this);
    histeresisUD_->setObjectName(QStringLiteral("HisteresisUD"));
    histeresisUD_->SetRange(0, 10000);
    histeresisUD_->Asociar(histeresis_);
    auto* fila = new QHBoxLayout;
    fila->addWidget(compactar_);
    fila->addWidget(histeresis_);
    fila->addWidget(histeresisUD_);
    if (partes_.rotuloHisteresis) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("LHisteresis"));
        fila->addWidget(l);
    }
    fila->addStretch();
    rejilla_->addLayout(fila, filaLibre_++, 0, 1, 4);
    connect(compactar_, &QCheckBox::clicked, this, &TWConfigurarEventos::CompactarClick);
}

// Texts come before values because the lists must be filled before an item can be selected. The
// size is fixed last, once the captions and list items that determine it are in place.
void TWConfigurarEventos::Iniciar() {
    QPushButton* aceptar = nullptr;
    QPushButton* cancelar = nullptr;
    rejilla_->addLayout(fx::views::botonesAceptarCancelar(this, aceptar, cancelar), filaLibre_++, 0, 1, 4);
    connect(aceptar, &QPushButton::clicked, this, &TWConfigurarEventos::AceptarClick);
    connect(cancelar, &QPushButton::clicked, this, &TWConfigurarEventos::CancelarClick);
    CargarTextos();
    CargarValores(Array());
    setFixedSize(sizeHint());
}

void TWConfigurarEventos::CargarTextos() {
    auto poner = [this](const char* nombre, int id) {
        // A name the dialog does not have is skipped, so this one list of texts serves dialogs
        // with different parts.
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(nombre))) {
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(texto(id));
            else if (auto* l = qobject_cast<QLabel*>(w))
                l->setText(texto(id));
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                g->setTitle(texto(id));
        }
    };
    poner("Umbrales", 62101);
    poner("Fases", 62102);
    for (int r = 0; r < 3; ++r)
        poner(kFilas[r].ver, kFilas[r].texto);
    poner("LUmbral", 62106);
    poner("LTipoLinea", 62107);
    poner("LColorLinea", 62108);
    poner("LTipoPunto", 62109);
    poner("LColorPunto", 62110);
    poner("ResaltarFase1", 62111);
    poner("ResaltarFase2", 62112);
    poner("ResaltarFase3", 62113);
    poner("Compactar", 62115);
    poner("Aceptar", 1310);
    poner("Cancelar", 1320);
    poner("LHisteresis", 60035);
    poner("CBTrifasicos", 62144);
    // Line types and colours are read into 38-character buffers.
    auto llenar = [this](QComboBox* l, const int* ids, int n, size_t buffer) {
        // Emptying a list also drops its selection, so a later call to CargarTextos would need
        // CargarValores after it.
        l->clear();
        for (int i = 0; i < n; ++i)
            l->addItem(QString::fromStdString(textos_.load(ids[i], buffer)));
    };
    int tiposPunto[ev::kTiposPunto];
    for (int i = 0; i < ev::kTiposPunto; ++i)
        tiposPunto[i] = kPrimerTipoPunto + i;
    // umbrales_ starts out zeroed, so a null box means that the thresholds group was not built.
    for (FilaUmbral& u : umbrales_)
        if (u.ver) {
            llenar(u.tipoLinea, kTiposLinea, ev::kTiposLinea, 38);
            llenar(u.colorLinea, kColores, ev::kColores, 38);
        }
    for (FilaFase& f : fases_) {
        llenar(f.color, kColores, ev::kColores, 38);
        if (f.tipoPunto)
            llenar(f.tipoPunto, tiposPunto, ev::kTiposPunto, 78);
    }
}

// An element outside the list leaves it without a selection, and difiere and guardar then ignore
// the list. A stored colour of 20 among 17 items thus neither counts as a change nor gets
// overwritten.
void TWConfigurarEventos::seleccionar(QComboBox* l, int32_t elemento) {
    l->setCurrentIndex(elemento >= 0 && elemento < l->count() ? elemento : -1);
}

bool TWConfigurarEventos::marcada(const QCheckBox* c) {
    return c->isChecked();
}

bool TWConfigurarEventos::difiere(const QCheckBox* c, int32_t elemento) {
    return c->isChecked() != (elemento != 0);
}

bool TWConfigurarEventos::difiere(const QComboBox* l, int32_t elemento) {
    return l->currentIndex() >= 0 && l->currentIndex() != elemento;
}

void TWConfigurarEventos::guardar(const QComboBox* l, int32_t& elemento) {
    if (l->currentIndex() >= 0)
        elemento = l->currentIndex();
}

// Fills the controls from the array, or resets them when it is null, and then brings the enabled
// states into line in both cases.
void TWConfigurarEventos::CargarValores(const int32_t* a) {
    const ev::Disposicion& d = ev::disposicion(tipo_);
    if (a) {
        for (int r = 0; r < 3 && partes_.umbrales; ++r) {
            const Fila& f = kFilas[r];
            FilaUmbral& u = umbrales_[size_t(r)];
            u.ver->setChecked(a[f.ver_] != 0);
            u.flechas->SetPosition(a[f.umbral_]);
            // The recording's level replaces one end of the designed range: the minimum for
            // overvoltage, the maximum for the other two. With a sag level of 900 the sag arrows
            // run from 10 to 900.
            if (r == 0)
                u.flechas->SetRange(limites_[0], u.flechas->Max());
            else
                u.flechas->SetRange(u.flechas->Min(), limites_[size_t(r)]);
            seleccionar(u.tipoLinea, a[f.tipo_]);
            seleccionar(u.colorLinea, a[f.color_]);
            // Set before the edit, because setText calls cambioUmbral at once and that falls back
            // on this text if it rejects the new one.
            u.aceptado = textoUmbral(a[f.umbral_]);
            u.umbral->setText(u.aceptado);
        }
        for (int f = 0; f < 3; ++f) {
            FilaFase& x = fases_[size_t(f)];
            x.resaltar->setChecked(a[ev::resaltar(f)] != 0);
            if (x.tipoPunto)
                seleccionar(x.tipoPunto, a[ev::tipoPunto(f)]);
            seleccionar(x.color, a[ev::colorPunto(f)]);
        }
        compactar_->setChecked(a[d.compactar] != 0);
        histeresisUD_->SetPosition(a[d.histeresis]);
        histeresis_->setText(QString::number(a[d.histeresis]));
        trifasicos_->setChecked(a[d.trifasicos] != 0);
    } else {
        // No array: boxes clear, hysteresis 0, nothing selected.
        histeresis_->setText(QStringLiteral("0"));
        // The search covers the whole widget tree, so lists inside the groups and those added by a
        // derived dialog are cleared as well.
        for (QComboBox* l : findChildren<QComboBox*>())
            l->setCurrentIndex(-1);
    }
    // Setting the boxes from code emitted no clicked signal, so the handlers are called here by
    // hand.
    CompactarClick();
    for (int r = 0; r < 3 && partes_.umbrales; ++r)
        habilitarUmbral(r);
    if (partes_.trifasicoFases)
        CBTrifasicosClick();
    else
        for (int f = 0; f < 3; ++f)
            habilitarFase(f);
}

// Disabling a row only blocks editing: its values remain in the widgets and GuardarValores still
// stores them.
void TWConfigurarEventos::habilitarUmbral(int r) {
    FilaUmbral& u = umbrales_[size_t(r)];
    const bool si = u.ver->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(u.umbral), static_cast<QWidget*>(u.flechas),
                       static_cast<QWidget*>(u.tipoLinea), static_cast<QWidget*>(u.colorLinea)})
        w->setEnabled(si);
}

void TWConfigurarEventos::habilitarFase(int f) {
    FilaFase& x = fases_[size_t(f)];
    // With the three-phase box checked in a dialog that has this part, rows 1 and 2 are switched
    // off whole, their own boxes included. Row 0 stays available and then stands for all phases.
    const bool apagada = partes_.trifasicoFases && f > 0 && trifasicos_->isChecked();
    x.resaltar->setEnabled(!apagada);
    const bool si = !apagada && x.resaltar->isChecked();
    if (x.tipoPunto)
        x.tipoPunto->setEnabled(si);
    x.color->setEnabled(si);
}

void TWConfigurarEventos::VerSobretensionClick() {
    habilitarUmbral(0);
}
void TWConfigurarEventos::VerHuecoClick() {
    habilitarUmbral(1);
}
void TWConfigurarEventos::VerInterrupcionClick() {
    habilitarUmbral(2);
}
void TWConfigurarEventos::ResaltarFase1Click() {
    habilitarFase(0);
}
void TWConfigurarEventos::ResaltarFase2Click() {
    habilitarFase(1);
}
void TWConfigurarEventos::ResaltarFase3Click() {
    habilitarFase(2);
}

void TWConfigurarEventos::CompactarClick() {
    histeresis_->setEnabled(compactar_->isChecked());
    histeresisUD_->setEnabled(compactar_->isChecked());
}

void TWConfigurarEventos::CBTrifasicosClick() {
    for (int f = 0; f < 3; ++f)
        habilitarFase(f);
    // The first row changes its caption with the box. CargarTextos always sets the plain one,
    // 62111, so this has to run after it, as CargarValores does.
    fases_[0].resaltar->setText(texto(trifasicos_->isChecked() ? 62145 : 62111));
}

void TWConfigurarEventos::USobretensionChange() {
    cambioUmbral(0);
}
void TWConfigurarEventos::UHuecoChange() {
    cambioUmbral(1);
}
void TWConfigurarEventos::UInterrupcionChange() {
    cambioUmbral(2);
}

// A text that is no decimal number goes back to the last accepted one.
void TWConfigurarEventos::cambioUmbral(int r) {
    FilaUmbral& u = umbrales_[size_t(r)];
    const QByteArray t = u.umbral->text().toUtf8();
    // Restoring the text emits textChanged and enters this method again. The nested call finds the
    // accepted text, and setting an unchanged text emits nothing, so the exchange ends there.
    if (EsNumero(t.constData(), int(t.size()), true))
        u.aceptado = u.umbral->text();
    else
        u.umbral->setText(u.aceptado);
}

// After a typed value the arrows step from it; the click after that shows what the arrows propose.
bool TWConfigurarEventos::flechasUmbral(int r, int propuesta, bool arriba) {
    FilaUmbral& u = umbrales_[size_t(r)];
    if (unaVez_) {
        u.umbral->setText(textoUmbral(propuesta));
        unaVez_ = false;
        return true;
    }
    const int32_t escrito = fx::views::decimasDe(u.umbral->text());
    int nuevo = propuesta;
    // A difference means that a value was typed since the last step. With the arrows at 900 and
    // 85.0 typed, escrito is 850 and a click upwards shows 85.1 instead of the proposed 90.1.
    if (escrito != u.flechas->Position()) {
        nuevo = escrito + (arriba ? 1 : -1);
        unaVez_ = true;
    }
    // Typed values are not limited while typing, so the step is brought into range here: 99.0
    // typed with a maximum of 900 gives 991 after a click upwards, shown as 90.0.
    nuevo = std::clamp(nuevo, u.flechas->Min(), u.flechas->Max());
    // The new text passes through cambioUmbral like a typed one, so valorUmbral sees arrow steps
    // as well.
    u.umbral->setText(textoUmbral(nuevo));
    if (unaVez_)
        u.flechas->SetPosition(nuevo);
    return true;
}

int32_t TWConfigurarEventos::valorUmbral(int r) const {
    // Reads the accepted text, not the edit, so a rejected entry can never reach the array.
    return fx::views::decimasDe(umbrales_[size_t(r)].aceptado);
}

// Needs a valid array; AceptarClick tests for null before calling it.
bool TWConfigurarEventos::HayCambios(const int32_t* a) const {
    const ev::Disposicion& d = ev::disposicion(tipo_);
    for (int r = 0; r < 3 && partes_.umbrales; ++r) {
        const Fila& f = kFilas[r];
        const FilaUmbral& u = umbrales_[size_t(r)];
        // The threshold is checked through both the arrows and the accepted text. Typing 85.0 over
        // a stored 900 leaves the arrows alone but gives 850 for the text, which counts as a
        // change.
        if (difiere(u.ver, a[f.ver_]) || u.flechas->Position() != a[f.umbral_] ||
            valorUmbral(r) != a[f.umbral_] || difiere(u.tipoLinea, a[f.tipo_]) ||
            difiere(u.colorLinea, a[f.color_]))
            return true;
    }
    for (int f = 0; f < 3; ++f) {
        const FilaFase& x = fases_[size_t(f)];
        if (difiere(x.resaltar, a[ev::resaltar(f)]) ||
            (x.tipoPunto && difiere(x.tipoPunto, a[ev::tipoPunto(f)])) ||
            difiere(x.color, a[ev::colorPunto(f)]))
            return true;
    }
    return difiere(compactar_, a[d.compactar]) ||
           fx::views::enteroInicial(histeresis_->text()) != a[d.histeresis] ||
           difiere(trifasicos_, a[d.trifasicos]);
}

// Writes the controls over the array in place. Boxes become 0 or 1, while lists without a
// selection leave their element as it was.
void TWConfigurarEventos::GuardarValores(int32_t* a) const {
    const ev::Disposicion& d = ev::disposicion(tipo_);
    if (partes_.umbrales) {
        for (int r = 0; r < 3; ++r) {
            const Fila& f = kFilas[r];
            const FilaUmbral& u = umbrales_[size_t(r)];
            a[f.ver_] = marcada(u.ver) ? 1 : 0;
            guardar(u.tipoLinea, a[f.tipo_]);
            guardar(u.colorLinea, a[f.color_]);
        }
        // Typed thresholds may lie beyond the recording's levels and are limited only now: with an
        // overvoltage level of 1100, a typed 105.0 is stored as 1100, not 1050.
        a[ev::kUmbralS] = std::max(valorUmbral(0), limites_[0]);
        a[ev::kUmbralH] = std::min(valorUmbral(1), limites_[1]);
        a[ev::kUmbralI] = std::min(valorUmbral(2), limites_[2]);
        // The interruption threshold must stay below the sag threshold. This compares the values
        // already limited above: a sag of 400 with an interruption of 450 stores 399 for the
        // latter.
        if (a[ev::kUmbralI] >= a[ev::kUmbralH])
            a[ev::kUmbralI] = a[ev::kUmbralH] - 1;
    }
    for (int f = 0; f < 3; ++f) {
        const FilaFase& x = fases_[size_t(f)];
        a[ev::resaltar(f)] = marcada(x.resaltar) ? 1 : 0;
        if (x.tipoPunto)
            guardar(x.tipoPunto, a[ev::tipoPunto(f)]);
        guardar(x.color, a[ev::colorPunto(f)]);
    }
    a[d.compactar] = marcada(compactar_) ? 1 : 0;
    a[d.histeresis] = fx::views::enteroInicial(histeresis_->text());
    // A caller's three-phase word (32) stays while the box is checked.
    if (!marcada(trifasicos_) || a[d.trifasicos] == 0)
        a[d.trifasicos] = marcada(trifasicos_) ? 1 : 0;
}

void TWConfigurarEventos::AceptarClick() {
    // A failed check returns before anything is compared or stored, and the dialog stays open.
    if (!Validar()) return;
    int32_t* a = Array();
    // The null test has to come first, since HayCambios reads the array.
    if (!a || !HayCambios(a)) {
        reject();
        return;
    }
    // Runs while the array still holds the old values, and only when a difference was found.
    GuardarOtros();
    GuardarValores(a);
    const size_t n = size_t(ev::disposicion(tipo_).longitud);
    // The array is already updated at this point, so a failed write only shows a warning: the new
    // settings stay in memory and the dialog still ends with OK.
    if (!ev::escribirPropiedades(tipo_, std::span<const int32_t>(a, n)))
        fx::messages::show(textos_.text(ev::kTextoNoGuardado), textos_.text(ev::kTextoAviso),
                           fx::messages::Kind::Warning);
    accept();
}

void TWConfigurarEventos::CancelarClick() {
    reject();
}

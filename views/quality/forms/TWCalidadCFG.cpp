/*
 * Edits the limits of one quality norm and saves them as a record of text fields. The constructor
 * builds the controls and then loads them in layers: fixed starting texts, the values of the
 * registry key, and, for an existing norm, its own fields on top. Each whole-number limit is an
 * edit paired with a spin, kept in step by their change signals, with blockers where one must not
 * answer the other. OK runs ValidarNorma, EscribirNorma and GuardarNorma, and the registry is
 * updated after the norm has been saved. The norm takes its whole numbers from the edits, the
 * registry from the spins.
 */
#include "views/quality/forms/TWCalidadCFG.h"

#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"
#include "views/quality/FicheroNormas.h"
#include "views/quality/forms/TextosNormas.h"
#include "views/shared/FicheroFiltros.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/forms/controles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <map>
#include <utility>

using fx::views::control;
using fx::views::texto;

namespace {

// TWCalidadIn keeps its own values under this same key, so value names must stay distinct between
// the two dialogs.
constexpr const char* kClaveCalidad = "Software\\Tessaly\\Fluxara\\CALIDAD";
constexpr const char* kFicheroFiltrosNormas = "Filtros.NRM";
constexpr int kSpinMaximo = 100;
constexpr int kSegundosDia = 86400;

// Norm and filter names are held in code page 1252 while Qt text is Unicode. Names go through here
// before they are stored or compared, and through pantalla on the way back.
std::string bytes(const QString& t) {
    return fx::strings::utf8ToCp1252(t.toStdString());
}

QString pantalla(const std::string& b) {
    return QString::fromStdString(fx::strings::cp1252ToUtf8(b));
}

std::string bandera(bool b) {
    return b ? "1" : "0";
}

int numero(const std::string& t) {
    return fx::numbers::leadingInt(t);
}

int numero(const QLineEdit* e) {
    return numero(e->text().toStdString());
}

// A decimal text in units of 1/factor: a ',' reads as the point it stands for.
int32_t escalado(QString t, double factor) {
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Rounds to the nearest unit, because a binary product can fall just short: "1.005" * 1000 is
    // 1004.9999999999999 and must give 1005. With factor 10, "7,5" gives 75.
    return static_cast<int32_t>(std::lround(fx::numbers::leadingDouble(t.toStdString()) * factor));
}

QString conDecimales(double v, int decimales) {
    return QString::fromStdString(fx::numbers::formatFixed(v, decimales));
}

bool soloDigitos(const QString& t) {
    // The length handed to EsNumero counts UTF-8 bytes, not characters, so pointer and size must
    // come from this one array.
    const QByteArray b = t.toUtf8();
    return EsNumero(b.constData(), static_cast<int>(b.size()), false);
}

bool esDecimal(const QString& t) {
    const QByteArray b = t.toUtf8();
    return EsNumero(b.constData(), static_cast<int>(b.size()), true);
}

// Lets a record with fewer fields than expected be read as if the rest were empty. The empty
// string is static because a reference to it is returned.
const std::string& campo(const std::vector<std::string>& c, size_t i) {
    static const std::string vacio;
    return i < c.size() ? c[i] : vacio;
}

// The object name is how CargarTextosNorma later finds the label to give it its text, so the two
// lists of names must agree.
QLabel* rotulo(QWidget* padre, const char* nombre) {
    return fx::views::control<QLabel>(padre, nombre);
}

} // namespace

// Creates an edit and its spin and ties them together. The lambdas copy the pair of pointers,
// since the local struct is gone when the signals arrive.
TWCalidadCFG::Entero TWCalidadCFG::entero(const char* edit, const char* spin, int caracteres) {
    Entero e{control<QLineEdit>(this, edit), control<QSpinBox>(this, spin)};
    e.edit->setMaxLength(caracteres);
    e.spin->setRange(0, kSpinMaximo);
    e.spin->setWrapping(false);
    // Only the arrows show: the edit beside it holds the text.
    e.spin->setFixedWidth(18);
    e.spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    connect(e.edit, &QLineEdit::textChanged, this, [this, e] { enteroCambiado(e); });
    // An arrow click writes the edit, whose textChanged runs enteroCambiado; that sets the spin to
    // the number it already has, with its signals blocked, and the exchange ends there.
    connect(e.spin, &QSpinBox::valueChanged, this, [e](int v) { e.edit->setText(QString::number(v)); });
    return e;
}

// `ultimo` must outlive the edit's signals: it is a member of the dialog that holds the last
// accepted text, to which decimalCambiado returns.
QLineEdit* TWCalidadCFG::decimal(const char* nombre, int caracteres, QString* ultimo) {
    auto* e = control<QLineEdit>(this, nombre);
    e->setMaxLength(caracteres);
    connect(e, &QLineEdit::textChanged, this, [this, e, ultimo] { decimalCambiado(e, ultimo); });
    return e;
}

TWCalidadCFG::TWCalidadCFG(QWidget* propietario, int16_t indice_) : QDialog(propietario), indice(indice_) {
    setObjectName(QStringLiteral("WCalidadCFG"));
    // Has to come before LlenarListaFiltros, which asks NormasDLG for the file to read.
    NormasDLG.SetFicheroNormas(kFicheroFiltrosNormas);

    // Name and description: a ',' or a line break would shift every later field of the record.
    const auto* sinComas = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^,\\r\\n]*")), this);
    ENombreNorma = control<QLineEdit>(this, "ENombreNorma");
    ENombreNorma->setMaxLength(kMaxCampoNorma);
    ENombreNorma->setValidator(sinComas);
    EDescripcion = control<QLineEdit>(this, "EDescripcion");
    EDescripcion->setMaxLength(kMaxDescripcion);
    EDescripcion->setValidator(sinComas);

    Vok = entero("Vok", "UDVok", 3);
    Vmax = entero("Vmax", "UDVmax", 2);
    Vmin = entero("Vmin", "UDVmin", 2);
    Vmaxout = entero("Vmaxout", "UDVmaxout", 2);
    Vminout = entero("Vminout", "UDVminout", 2);
    Fok = entero("Fok", "UDFok", 3);
    Aok = entero("Aok", "UDAok", 3);
    Dok = entero("Dok", "UDDok", 3);
    // ponerEntero blocks the change signals. That matters here, as enteroCambiado reads
    // CBDescartados for the outer limits and that box is not created yet.
    for (auto [e, t] : {std::pair{Vok, "95"}, {Vmax, "7"}, {Vmin, "7"}, {Vmaxout, "50"}, {Vminout, "50"},
                        {Fok, "95"}, {Aok, "95"}, {Dok, "95"}})
        ponerEntero(e, std::string(t));
    Vbase = decimal("Vbase", 7, &ultimoVbase);
    Fmax = decimal("Fmax", 5, &ultimoFmax);
    Dmax = decimal("Dmax", 5, &ultimoDmax);
    // Unlike the whole numbers, these texts do fire textChanged, so decimalCambiado records them
    // as the last accepted ones.
    Vbase->setText(QStringLiteral("220"));
    Fmax->setText(QStringLiteral("7"));
    Dmax->setText(QStringLiteral("7"));
    auto casilla = [this](const char* n) { return control<QCheckBox>(this, n); };
    CBForceVBase = casilla("CBForceVBase");
    CBDescartados = casilla("CBDescartados");
    CBIgnorarV = casilla("CBIgnorarV");
    CBIgnorar = casilla("CBIgnorar");
    CBIgnorarARM = casilla("CBIgnorarARM");
    CBignorarD = casilla("CBignorarD");
    Ventana = control<QTimeEdit>(this, "Ventana");
    Ventana->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    Ventana->setTime(QTime(11, 38, 42));
    CNorma = control<QComboBox>(this, "CNorma");
    CNorma->setEditable(false);
    BNormasCFG = control<QToolButton>(this, "BNormasCFG");
    BNormasCFG->setText(QStringLiteral("..."));
    RBArmonico = control<QRadioButton>(this, "RBArmonico");
    RBArmonico->setChecked(true);
    RBFase = control<QRadioButton>(this, "RBFase");
    BAceptar = control<QPushButton>(this, "BAceptar");
    // Without this, Enter in an edit would press a button of the dialog, since QDialog makes its
    // push buttons auto-default.
    BAceptar->setAutoDefault(false);
    BCancelar = control<QPushButton>(this, "BCancelar");
    BCancelar->setAutoDefault(false);

    // Layout: name and description across the top, four panels in two columns, OK and Cancel below.
    auto fila = [this](QFormLayout* f, const char* etiqueta, QWidget* a, QWidget* b = nullptr) {
        auto* h = new QHBoxLayout;
        h->addWidget(a, 1);
        if (b) h->addWidget(b);
        f->addRow(rotulo(this, etiqueta), h);
    };
    // Builds a titled group and returns it with the form its rows go into. The title is a bold
    // label, not the group's own title, so it gets its text by name like the other labels.
    auto panel = [this](const char* titulo) {
        auto* g = new QGroupBox(this);
        auto* v = new QVBoxLayout(g);
        QLabel* t = rotulo(g, titulo);
        QFont negrita = t->font();
        negrita.setBold(true);
        t->setFont(negrita);
        v->addWidget(t);
        auto* f = new QFormLayout;
        v->addLayout(f);
        v->addStretch(1);
        return std::pair{g, f};
    };
    auto [pTension, fTension] = panel("LCalidadTension");
    fila(fTension, "LVok", Vok.edit, Vok.spin);
    fila(fTension, "LVmax", Vmax.edit, Vmax.spin);
    fila(fTension, "LVmin", Vmin.edit, Vmin.spin);
    fTension->addRow(CBForceVBase);
    fila(fTension, "LVbase", Vbase);
    fTension->addRow(CBDescartados);
    fila(fTension, "LVmaxout", Vmaxout.edit, Vmaxout.spin);
    fila(fTension, "LVminout", Vminout.edit, Vminout.spin);
    fTension->addRow(CBIgnorarV);
    auto [pFlicker, fFlicker] = panel("LCalidadFlicker");
    fila(fFlicker, "LFok", Fok.edit, Fok.spin);
    fila(fFlicker, "LFmax", Fmax);
    fila(fFlicker, "LVentana", Ventana);
    fFlicker->addRow(CBIgnorar);
    auto [pArmonicos, fArmonicos] = panel("LCalidadArmonicos");
    fila(fArmonicos, "LAok", Aok.edit, Aok.spin);
    fila(fArmonicos, "LNorma", CNorma, BNormasCFG);
    fArmonicos->addRow(CBIgnorarARM);
    fArmonicos->addRow(RBArmonico);
    fArmonicos->addRow(RBFase);
    auto [pDesequilibrio, fDesequilibrio] = panel("LCalidadDesequilibrio");
    fila(fDesequilibrio, "LDok", Dok.edit, Dok.spin);
    fila(fDesequilibrio, "LDmax", Dmax);
    fDesequilibrio->addRow(CBignorarD);
    auto* g = new QGridLayout(this);
    auto* cabecera = new QFormLayout;
    cabecera->addRow(rotulo(this, "LNombreNorma"), ENombreNorma);
    cabecera->addRow(rotulo(this, "LDescripcion"), EDescripcion);
    g->addLayout(cabecera, 0, 0, 1, 2);
    g->addWidget(pTension, 1, 0);
    g->addWidget(pArmonicos, 1, 1);
    g->addWidget(pFlicker, 2, 0);
    g->addWidget(pDesequilibrio, 2, 1);
    g->addWidget(BAceptar, 3, 0);
    g->addWidget(BCancelar, 3, 1);

    connect(CBDescartados, &QCheckBox::clicked, this, &TWCalidadCFG::CBDescartadosClick);
    connect(CBForceVBase, &QCheckBox::clicked, this, &TWCalidadCFG::CBForceVBaseClick);
    connect(BNormasCFG, &QToolButton::clicked, this, &TWCalidadCFG::BNormasCFGClick);
    connect(BAceptar, &QPushButton::clicked, this, &TWCalidadCFG::BAceptarClick);
    connect(BCancelar, &QPushButton::clicked, this, &TWCalidadCFG::BCancelarClick);

    // Starting state for unticked boxes. It stays as it is when the registry key cannot be opened
    // and no norm is loaded.
    Vbase->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(Vmaxout.edit), static_cast<QWidget*>(Vmaxout.spin),
                       static_cast<QWidget*>(Vminout.edit), static_cast<QWidget*>(Vminout.spin)})
        w->setEnabled(false);

    // The filter list must be filled first, because the next two steps select an entry in it.
    LlenarListaFiltros();
    // Runs for an existing norm too: it opens the key that GuardarValoresDefecto writes to on OK.
    LeerValoresDefecto();
    if (indice != -1) CargarNorma();
    CargarTextosNorma();
    Vok.edit->setFocus();
}

void TWCalidadCFG::ponerEntero(const Entero& e, int valor) {
    ponerEntero(e, std::to_string(valor));
}

// Sets both controls without either signal firing. The spin is capped at 100 while the edit keeps
// the text given, up to its maximum length, so "150" in a three-character field shows 150 beside a
// spin at 100.
void TWCalidadCFG::ponerEntero(const Entero& e, const std::string& texto) {
    const QSignalBlocker b(e.spin);
    e.spin->setValue(std::min(numero(texto), kSpinMaximo));
    const QSignalBlocker c(e.edit);
    e.edit->setText(QString::fromStdString(texto));
}

void TWCalidadCFG::enteroCambiado(const Entero& e) {
    const bool exterior = e.edit == Vmaxout.edit || e.edit == Vminout.edit;
    // While the discard box is unticked the outer limits are out of use, so their text is neither
    // checked nor passed to the spin.
    if (exterior && !CBDescartados->isChecked()) return;
    const QString t = e.edit->text();
    // Empty text is a normal stage of typing. The spin keeps its previous number, and ValidarNorma
    // deals with fields still empty on OK.
    if (t.isEmpty()) return;
    // The spin still holds the last accepted number, so it serves to restore the edit. Typing "1"
    // and then "." puts "1" back, and the textChanged this causes passes the check.
    if (!soloDigitos(t)) {
        // The norm file keeps whole percentages: a '.' dropped in silence would turn 1.5 into 15.
        e.edit->setText(QString::number(e.spin->value()));
        // Relies on the naming rule that the label of edit "Vok" is "LVok"; without such a label
        // the message shows the edit's own name.
        const auto* etiqueta = findChild<QLabel*>(QLatin1Char('L') + e.edit->objectName());
        // The two-argument form of arg() fills both places in one pass, so a '%' in the rejected
        // text is not taken for a placeholder.
        const QString texto_ = texto(fx::quality::kTxtSoloEnteros)
                                   .arg(etiqueta ? etiqueta->text() : e.edit->objectName(), t);
        fx::messages::show(texto_.toStdString(), texto(fx::quality::kTxtAviso).toStdString(),
                           fx::messages::Kind::Warning);
        return;
    }
    const int n = numero(t.toStdString());
    // Reachable with three-character fields: "150" becomes 100 in both controls.
    if (n > kSpinMaximo) {
        ponerEntero(e, kSpinMaximo);
        return;
    }
    // An unblocked spin would write its number back into the edit during typing, turning "05" into
    // "5".
    const QSignalBlocker b(e.spin);
    e.spin->setValue(n);
}

// Returning to the last accepted text fires textChanged again, but that text passes the test, so
// the second call just stores it. Empty text is accepted so that the field can be cleared and
// retyped.
void TWCalidadCFG::decimalCambiado(QLineEdit* e, QString* ultimo) {
    const QString t = e->text();
    if (t.isEmpty() || esDecimal(t))
        *ultimo = t;
    else
        e->setText(*ultimo);
}

// Bound to clicked, which setChecked does not emit. The loading methods therefore enable the outer
// limits themselves.
void TWCalidadCFG::CBDescartadosClick() {
    const bool marcado = CBDescartados->isChecked();
    for (const Entero& e : {Vmaxout, Vminout}) {
        // enteroCambiado ignored these edits while the box was unticked, so the spin's number is
        // put in the edit again before it comes into use.
        if (marcado) e.edit->setText(QString::number(e.spin->value()));
        e.edit->setEnabled(marcado);
        e.spin->setEnabled(marcado);
    }
}

void TWCalidadCFG::CBForceVBaseClick() {
    Vbase->setEnabled(CBForceVBase->isChecked());
}

namespace {
// The values of the key, in the order they are read, with their defaults.
struct ValorDefecto {
    const char* nombre;
    int32_t defecto;
};
// Stored as integers in the units the controls convert from: VBASE and DMAX in tenths (2200 is
// 220.0, 20 is 2.0), FMAX in thousandths (1000 is 1.000) and VENTANA in seconds (7200 is
// 02:00:00).
constexpr ValorDefecto kValores[] = {
    {"VOK", 95},       {"VMIN", 7},      {"VMAX", 7},        {"VMINOUT", 50},   {"VMAXOUT", 50},  {"VBASE", 2200},
    {"FORCEVBASE", 0}, {"FOK", 95},      {"FMAX", 1000},     {"VENTANA", 7200}, {"AOK", 95},      {"NORMA", 0},
    {"CHECKEDOUT", 0}, {"IGNOREPLT", 0}, {"ORDEN", 0},       {"DOK", 95},       {"DMAX", 20},     {"IGNOREDIS", 0},
};
} // namespace

// Puts the values of the key into the controls. It returns false, leaving them untouched, when the
// key cannot be opened or created.
bool TWCalidadCFG::LeerValoresDefecto() {
    clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveCalidad);
    if (!clave) return false;
    // operator[] on a name that is not in kValores would quietly give 0, so the names used below
    // must match the table.
    std::map<std::string, int32_t> v;
    // Each read over its default; a missing value (or one of another type) gets it written.
    for (const ValorDefecto& d : kValores)
        v[d.nombre] = clave.dword(d.nombre, d.defecto);
    ponerEntero(Vok, v["VOK"]);
    ponerEntero(Vmin, v["VMIN"]);
    ponerEntero(Vmax, v["VMAX"]);
    ponerEntero(Vminout, v["VMINOUT"]);
    ponerEntero(Vmaxout, v["VMAXOUT"]);
    ponerEntero(Fok, v["FOK"]);
    ponerEntero(Aok, v["AOK"]);
    ponerEntero(Dok, v["DOK"]);
    CBForceVBase->setChecked(v["FORCEVBASE"] != 0);
    // setChecked does not emit clicked, so the handler is called by hand to enable or disable
    // Vbase.
    CBForceVBaseClick();
    CBDescartados->setChecked(v["CHECKEDOUT"] != 0);
    for (const Entero& e : {Vmaxout, Vminout}) {
        e.edit->setEnabled(CBDescartados->isChecked());
        e.spin->setEnabled(CBDescartados->isChecked());
    }
    // Brings whatever number is stored into one day: 90000 becomes 3600, shown as 01:00:00, and
    // -60 becomes 86340, shown as 23:59:00.
    Ventana->setTime(QTime(0, 0).addSecs(((v["VENTANA"] % kSegundosDia) + kSegundosDia) % kSegundosDia));
    Fmax->setText(conDecimales(v["FMAX"] / 1000.0, 3));
    Dmax->setText(conDecimales(v["DMAX"] / 10.0, 1));
    Vbase->setText(conDecimales(v["VBASE"] / 10.0, 1));
    // Kept in tenths as stored, so TensionNominal() answers correctly before anything is saved.
    tension = v["VBASE"];
    // The position may be left over from a longer filter list; one past the end falls back to the
    // first entry.
    CNorma->setCurrentIndex(CNorma->count() > v["NORMA"] ? v["NORMA"] : 0);
    // CBIgnorarV and CBIgnorarARM have no value in the key, so they are set by CargarNorma alone.
    CBIgnorar->setChecked(v["IGNOREPLT"] != 0);
    CBignorarD->setChecked(v["IGNOREDIS"] != 0);
    (v["ORDEN"] == 0 ? RBArmonico : RBFase)->setChecked(true);
    return true;
}

// Makes the accepted values the starting point of the next new norm. `tension` is refreshed first
// because the table below stores it as VBASE and TensionNominal() returns it afterwards.
void TWCalidadCFG::GuardarValoresDefecto() {
    tension = escalado(Vbase->text(), 10);
    // Whole numbers come from the spins, which are confined to 0..100. Decimals use the same
    // factors as LeerValoresDefecto: 10 for VBASE and DMAX, 1000 for FMAX.
    const std::pair<const char*, int32_t> valores[] = {
        {"VOK", Vok.spin->value()},
        {"VMIN", Vmin.spin->value()},
        {"VMAX", Vmax.spin->value()},
        {"VMINOUT", Vminout.spin->value()},
        {"VMAXOUT", Vmaxout.spin->value()},
        {"CHECKEDOUT", CBDescartados->isChecked()},
        {"VBASE", tension},
        {"FORCEVBASE", CBForceVBase->isChecked()},
        {"FOK", Fok.spin->value()},
        {"FMAX", escalado(Fmax->text(), 1000)},
        {"VENTANA", QTime(0, 0).secsTo(Ventana->time())},
        {"IGNOREPLT", CBIgnorar->isChecked()},
        {"AOK", Aok.spin->value()},
        {"NORMA", CNorma->currentIndex()},
        {"ORDEN", RBArmonico->isChecked() ? 0 : 1},
        {"DOK", Dok.spin->value()},
        {"DMAX", escalado(Dmax->text(), 10)},
        {"IGNOREDIS", CBignorarD->isChecked()},
    };
    for (const auto& [nombre, valor] : valores)
        clave.writeDword(nombre, valor);
}

// Refilling loses the selection, so the callers choose an entry again afterwards.
void TWCalidadCFG::LlenarListaFiltros() {
    CNorma->clear();
    bool completo = true;
    std::string error;
    for (const FiltroListado& f : LeerFiltros(NormasDLG.GetFicheroNormas(), completo, &error))
        // Line 6 of a norm cannot hold a name with a ','.
        if (f.nombre.find(',') == std::string::npos) CNorma->addItem(pantalla(f.nombre));
    // The filters that could be read stay in the list even when the reading was incomplete; the
    // user is told and can go on.
    if (!completo)
        fx::messages::show(error.empty() ? texto(fx::quality::kTxtNormaDanyada).toStdString() : error,
                           texto(fx::quality::kTxtError).toStdString(), fx::messages::Kind::Error);
}

// Compares in code page 1252, the form the norm stores. With repeated names the last one wins, an
// unknown name selects the first entry, and an empty list gets -1.
void TWCalidadCFG::seleccionarFiltro(const std::string& nombre) {
    int elegido = 0;
    for (int i = 0; i < CNorma->count(); ++i)
        if (bytes(CNorma->itemText(i)) == nombre) elegido = i;
    CNorma->setCurrentIndex(CNorma->count() ? elegido : -1);
}

// Replaces the registry values with those of the norm at `indice`. If it cannot be read, the
// registry values are loaded again and the dialog opens with them.
void TWCalidadCFG::CargarNorma() {
    Norma n;
    if (!LeerNorma(indice, n)) {
        LeerValoresDefecto();
        return;
    }
    // Locking comes before the fields are filled, which is harmless because setText and setChecked
    // work on disabled controls. What follows must not enable a control again without looking at
    // the lock.
    if (n.Bloqueada()) BloquearNorma();
    ENombreNorma->setText(pantalla(n.nombre));
    // GuardarNorma is called with this name, and the duplicate check in ValidarNorma covers new
    // norms only, so the name of an existing one stays fixed.
    ENombreNorma->setEnabled(false);
    EDescripcion->setText(pantalla(n.descripcion));
    // The positions used here must match the order in which EscribirNorma lists the fields. The
    // texts go into the edits unparsed, so a limit is written back as it was read.
    const auto& t = n.tension;
    ponerEntero(Vok, campo(t, 0));
    ponerEntero(Vmax, campo(t, 1));
    ponerEntero(Vmin, campo(t, 2));
    CBForceVBase->setChecked(numero(campo(t, 3)) != 0);
    // Both conditions are needed: the ticked box alone would reopen the field of a locked norm.
    Vbase->setEnabled(CBForceVBase->isChecked() && !n.Bloqueada());
    Vbase->setText(conDecimales(numero(campo(t, 4)) / 10.0, 1));
    CBDescartados->setChecked(numero(campo(t, 5)) != 0);
    ponerEntero(Vmaxout, campo(t, 6));
    ponerEntero(Vminout, campo(t, 7));
    // Same rule as for Vbase: the outer limits open when discarding is on and the norm is not
    // locked.
    for (const Entero& e : {Vmaxout, Vminout}) {
        e.edit->setEnabled(CBDescartados->isChecked() && !n.Bloqueada());
        e.spin->setEnabled(CBDescartados->isChecked() && !n.Bloqueada());
    }
    CBIgnorarV->setChecked(numero(campo(t, 8)) != 0);
    ponerEntero(Fok, campo(n.flicker, 0));
    // Thousandths in the record: "1500" is shown as 1.500.
    Fmax->setText(conDecimales(numero(campo(n.flicker, 1)) / 1000.0, 3));
    Ventana->setTime(QTime(0, 0).addSecs(numero(campo(n.flicker, 2)) % kSegundosDia));
    CBIgnorar->setChecked(numero(campo(n.flicker, 3)) != 0);
    ponerEntero(Aok, campo(n.armonicos, 0));
    (numero(campo(n.armonicos, 1)) != 0 ? RBArmonico : RBFase)->setChecked(true);
    // Field 1, read just above, is non-zero for RBArmonico, the reverse of the registry value
    // ORDEN, where 0 selects it.
    seleccionarFiltro(campo(n.armonicos, 2));
    CBIgnorarARM->setChecked(numero(campo(n.armonicos, 3)) != 0);
    ponerEntero(Dok, campo(n.desequilibrio, 0));
    Dmax->setText(conDecimales(numero(campo(n.desequilibrio, 1)) / 10.0, 1));
    CBignorarD->setChecked(numero(campo(n.desequilibrio, 2)) != 0);
}

// The name is not in this list because CargarNorma disables it for locked and unlocked norms
// alike. Disabling EDescripcion also carries the lock to EscribirNorma, which reads it from there.
void TWCalidadCFG::BloquearNorma() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             EDescripcion, Vok.edit,    Vok.spin,     Vmax.edit,     Vmax.spin,   Vmin.edit,  Vmin.spin,
             CBForceVBase, Vbase,       CBDescartados, Vmaxout.edit, Vmaxout.spin, Vminout.edit, Vminout.spin,
             CBIgnorarV,   Aok.edit,    Aok.spin,     CNorma,        CBIgnorarARM, RBArmonico, RBFase,
             Fok.edit,     Fok.spin,    Fmax,         Ventana,       CBIgnorar,   Dok.edit,   Dok.spin,
             Dmax,         CBignorarD})
        w->setEnabled(false);
}

// Looks labels up by object name and uses the result directly, so it must run after the
// constructor has created them. A name added to the table needs its rotulo() there.
void TWCalidadCFG::CargarTextosNorma() {
    setWindowTitle(texto(indice == -1 ? 30674 : 30675));
    const std::pair<const char*, int> rotulos[] = {
        {"LNombreNorma", 30673}, {"LDescripcion", 30714}, {"LCalidadTension", 30605}, {"LVok", 30600},
        {"LVmax", 30602},        {"LVmin", 30601},        {"LVmaxout", 30642},        {"LVminout", 30641},
        {"LCalidadFlicker", 30619}, {"LFok", 30620},      {"LFmax", 30621},           {"LVentana", 30622},
        {"LCalidadArmonicos", 30629}, {"LAok", 30630},    {"LNorma", fx::views::kTxtNombreFiltro},
        {"LCalidadDesequilibrio", 30676}, {"LDok", 30677}, {"LDmax", 30678},
    };
    for (const auto& [nombre, id] : rotulos)
        findChild<QLabel*>(QString::fromLatin1(nombre))->setText(texto(id));
    // Kept out of the table because its caption joins two texts, the second one in brackets.
    findChild<QLabel*>(QStringLiteral("LVbase"))->setText(texto(30603) + QStringLiteral(" (") + texto(50517) +
                                                          QStringLiteral(")"));
    CBForceVBase->setText(texto(30692));
    CBDescartados->setText(texto(30643));
    CBIgnorarV->setText(texto(30704));
    CBIgnorar->setText(texto(30646));
    CBIgnorarARM->setText(texto(30705));
    CBignorarD->setText(texto(30679));
    RBArmonico->setText(texto(30664));
    RBFase->setText(texto(30665));
    BNormasCFG->setToolTip(texto(fx::views::kTxtTituloDialogo));
    BAceptar->setText(texto(fx::quality::kTxtAceptar));
    BCancelar->setText(texto(fx::quality::kTxtCancelar));
}

void TWCalidadCFG::aviso(int id) const {
    fx::messages::show(texto(id).toStdString(), texto(fx::quality::kTxtAviso).toStdString(),
                       fx::messages::Kind::Warning);
}

// Reports the first rule broken and returns false, which keeps the dialog open. Empty fields are
// looked for before any number is compared.
bool TWCalidadCFG::ValidarNorma() {
    // A window of 00:00:00 counts as an empty field.
    bool vacio = QTime(0, 0).secsTo(Ventana->time()) == 0;
    for (const QLineEdit* e : {Vok.edit, Vmin.edit, Vmax.edit, Vbase, Fok.edit, Fmax, Dmax, Dok.edit, ENombreNorma,
                               Aok.edit})
        vacio = vacio || e->text().isEmpty();
    // The outer limits may be blank as long as discarding is off.
    if (CBDescartados->isChecked()) vacio = vacio || Vminout.edit->text().isEmpty() || Vmaxout.edit->text().isEmpty();
    if (vacio) return aviso(fx::quality::kTxtCamposVacios), false;
    // The outer limit has to be strictly greater than the inner one: 7 and 50 pass, 7 and 7 do
    // not. The comparison is made whether or not discarding is ticked.
    if (numero(Vminout.edit) <= numero(Vmin.edit)) return aviso(fx::quality::kTxtMinimoExterior), false;
    if (numero(Vmaxout.edit) <= numero(Vmax.edit)) return aviso(fx::quality::kTxtMaximoExterior), false;
    // An existing norm would find its own name here, so the check is limited to new ones.
    if (indice == -1 && ExisteNorma(bytes(ENombreNorma->text()))) {
        fx::messages::show(texto(fx::views::kTxtNombreExiste).toStdString(),
                           texto(fx::quality::kTxtError).toStdString(), fx::messages::Kind::Error);
        return false;
    }
    return true;
}

// Builds the record from the controls, the inverse of CargarNorma. Adding or moving a field means
// changing both methods together.
Norma TWCalidadCFG::EscribirNorma() const {
    Norma n;
    // BloquearNorma disables the description and nothing enables it again, so its state tells an
    // open norm ("1") from a locked one ("0").
    n.bloqueo = EDescripcion->isEnabled() ? "1" : "0";
    n.nombre = bytes(ENombreNorma->text());
    n.descripcion = bytes(EDescripcion->text());
    auto t = [](const Entero& e) { return e.edit->text().toStdString(); };
    n.tension = {t(Vok),
                 t(Vmax),
                 t(Vmin),
                 bandera(CBForceVBase->isChecked()),
                 std::to_string(escalado(Vbase->text(), 10)),
                 bandera(CBDescartados->isChecked()),
                 t(Vmaxout),
                 t(Vminout),
                 bandera(CBIgnorarV->isChecked())};
    // In order: the percentage, the limit in thousandths ("1.5" gives 1500), the window in seconds
    // (02:00:00 gives 7200) and the ignore flag.
    n.flicker = {t(Fok), std::to_string(escalado(Fmax->text(), 1000)),
                 std::to_string(QTime(0, 0).secsTo(Ventana->time())), bandera(CBIgnorar->isChecked())};
    // The filter is stored by name, not by position, so changes to the filter list do not shift
    // it. With nothing selected the field is empty.
    n.armonicos = {t(Aok), bandera(RBArmonico->isChecked()), CNorma->currentIndex() >= 0 ? bytes(CNorma->currentText()) : "",
                   bandera(CBIgnorarARM->isChecked())};
    n.desequilibrio = {t(Dok), std::to_string(escalado(Dmax->text(), 10)), bandera(CBignorarD->isChecked())};
    return n;
}

void TWCalidadCFG::BAceptarClick() {
    if (!ValidarNorma()) return;
    const Norma n = EscribirNorma();
    std::string error;
    // On failure the dialog stays open with its contents, and the registry keeps the values of the
    // last norm that was saved.
    if (!GuardarNorma(n.nombre, RegistroNorma(n), error)) {
        fx::messages::show(error, texto(fx::quality::kTxtError).toStdString(), fx::messages::Kind::Error);
        return;
    }
    GuardarValoresDefecto();
    accept();
}

void TWCalidadCFG::BCancelarClick() {
    reject();
}

void TWCalidadCFG::BNormasCFGClick() {
    // Counts from 1, so no selection (-1) is passed as 0.
    NormasDLG.filtroSeleccionado = CNorma->currentIndex() + 1;
    if (!NormasDLG.Execute(this)) return;
    // The filters may have changed in that dialog, so the list is read again before the chosen
    // name is looked up in it.
    LlenarListaFiltros();
    seleccionarFiltro(NormasDLG.GetNormaSeleccionada());
}

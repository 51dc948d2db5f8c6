/*
 * Asks for the separators and date layout of a text export, and remembers the answer for the next
 * time. The constructor builds the controls, puts in their texts and default choices, then lays
 * the stored settings over them. OK turns the controls into formato_, warns when the field and
 * decimal separators are equal, and stores the settings before closing. The caller runs the dialog
 * and then reads the result with DameFormato, whose answer is Aceptado. Button ids and combo
 * positions carry the choices between these steps, so their order matters.
 */
#include "views/shared/forms/TExpMenu.h"

#include "platform/messages.h"
#include "platform/strings.h"
#include "views/shared/forms/controles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using fx::views::control;

// Keys into the text table; textosExpMenu pairs each with its English text, so a new key needs an
// entry there.
constexpr int kTitulo = 42302, kIguales = 42303, kAviso = 400, kAceptar = 1310, kCancelar = 1320;
constexpr int kComa = 1700, kPunto = 1701, kPuntoComa = 1702, kOtros = 1704, kSeparador = 1705,
              kDecimal = 1706, kTxtSeparadorFecha = 1713, kTxtSeparadorHora = 1714, kTxtUnaColumna = 1715,
              kTxtFechaHora = 1716;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The first character of a box as a Windows-1252 byte; nullopt for an empty box or a character outside it.
std::optional<char> primero(const QLineEdit* e) {
    const QString t = e->text();
    if (t.isEmpty()) return std::nullopt;
    // Read as UCS-4 so that a surrogate pair is looked up as one character.
    const auto b = fx::strings::unicodeToCp1252(t.toUcs4().value(0));
    if (!b) return std::nullopt;
    return static_cast<char>(*b);
}

// The code of a box that holds exactly one character, else `otro`.
int32_t unico(const QLineEdit* e, int32_t otro) {
    if (e->text().toUcs4().size() != 1) return otro;
    const std::optional<char> c = primero(e);
    // Through uint8_t, so that a character above 127 keeps a positive code: '§' is 167, not -89.
    return c ? static_cast<uint8_t>(*c) : otro;
}

// The way back from primero: a stored Windows-1252 code as the character to show, 128 as '€'.
QString pantalla(int32_t codigo) {
    return QString(QChar(static_cast<char16_t>(fx::strings::cp1252ToUnicode(static_cast<uint8_t>(codigo)))));
}

// The first separator character of a date or time format ('/' for "dd/MM/yyyy"), blanks and quoted texts
// skipped.
char separadorDe(const QString& formato, char otro) {
    bool comilla = false;
    for (const QChar c : formato) {
        if (c == QLatin1Char('\'')) {
            comilla = !comilla;
            continue;
        }
        // Pattern letters are passed over, so "h:mm AP" gives ':' and "d. M. yyyy" gives '.'.
        if (comilla || c.isLetter() || c.isSpace()) continue;
        const auto b = fx::strings::unicodeToCp1252(c.unicode());
        // The first candidate decides: when it has no Windows-1252 byte the search ends with
        // `otro`, not with a later separator.
        return b ? static_cast<char>(*b) : otro;
    }
    return otro;
}

// Month first 1, day first 0, year first 2: the first day number (not a weekday name), month or year.
int32_t ordenDe(const QString& formato) {
    bool comilla = false;
    for (qsizetype i = 0; i < formato.size(); ++i) {
        const QChar c = formato[i];
        if (c == QLatin1Char('\'')) comilla = !comilla;
        if (comilla) continue;
        // The length of the run tells a day number ("d", "dd") from a weekday name ("ddd",
        // "dddd"). "dddd, MMMM d, yyyy" thus passes the weekday and answers month first.
        qsizetype n = 1;
        while (i + n < formato.size() && formato[i + n] == c)
            ++n;
        if (c == QLatin1Char('d') && n <= 2) return fx::views::kDMA;
        if (c == QLatin1Char('M') || c == QLatin1Char('L')) return fx::views::kMDA;
        if (c == QLatin1Char('y')) return fx::views::kAMD;
        // Skips the whole run, the loop adding the last step. Moving by one letter would reach the
        // final "dd" of "dddd" and take it for a day number.
        i += n - 1;
    }
    return fx::views::kDMA;
}

} // namespace

namespace fx::views {

const std::vector<fx::strings::Entry>& textosExpMenu() {
    static const std::vector<fx::strings::Entry> t = {
        {kAviso, "Warning"},
        {kAceptar, "&OK"},
        {kCancelar, "&Cancel"},
        {kComa, "Comma(,)"},
        {kPunto, "Dot(.)"},
        {kPuntoComa, "Semi-colon(;)"},
        {kOtros, "Others"},
        {kSeparador, "Separator"},
        {kDecimal, "Decimal Separator"},
        {kTxtSeparadorFecha, "Date separator"},
        {kTxtSeparadorHora, "Time separator"},
        {kTxtUnaColumna, "Store date and time in the same column"},
        {kTxtFechaHora, "Date and time format"},
        {kTitulo, "Choose delimiters"},
        {kIguales, "Equal delimiters\n Would do you like use it?"},
    };
    return t;
}

LocaleExportacion localeExportacion(const QLocale& locale) {
    LocaleExportacion l;
    const QString d = locale.decimalPoint();
    // Any decimal sign other than a dot counts as a comma, as the dialog offers just these two.
    l.decimal = d == QStringLiteral(".") ? '.' : ',';
    // Derived from the decimal sign so that the two never coincide: a decimal comma goes with ';',
    // a dot with ','.
    l.separadorLista = l.decimal == ',' ? ';' : ',';
    l.separadorFecha = separadorDe(locale.dateFormat(QLocale::ShortFormat), '/');
    l.separadorHora = separadorDe(locale.timeFormat(QLocale::ShortFormat), ':');
    // The order is read from the long format, the separators from the short ones.
    l.ordenFecha = ordenDe(locale.dateFormat(QLocale::LongFormat));
    return l;
}

} // namespace fx::views

TExpMenu::TExpMenu(QWidget* owner, const fx::strings::Table& textos) : TExpMenu(owner, textos, QLocale()) {}

TExpMenu::TExpMenu(QWidget* owner, const fx::strings::Table& textos, const QLocale& locale)
    : QDialog(owner), textos_(textos), locale_(fx::views::localeExportacion(locale)) {
    // The order matters: TraducirTextos writes into the controls construir makes and sets default
    // choices, which LeerRegistro then replaces if settings are stored.
    construir();
    TraducirTextos();
    LeerRegistro(locale_);
}

// Runs after the stored settings are in the controls. Disabling a part only bars editing:
// Button1Click still reads its values, and GuardarRegistro stores them.
TExpMenu::TExpMenu(QWidget* owner, bool separador, bool decimal, bool fechaHora, const fx::strings::Table& textos)
    : TExpMenu(owner, textos) {
    RadioGroup1->setEnabled(separador);
    Edit1->setEnabled(separador);
    RadioGroup2->setEnabled(decimal);
    for (QWidget* w : std::initializer_list<QWidget*>{GBFechaHora, CBUnaColumna, CBFormato, ESeparadorFecha,
                                                      LSeparadorFecha, ESeparadorHora, LSeparadorHora})
        w->setEnabled(fechaHora);
}

void TExpMenu::construir() {
    setObjectName(QStringLiteral("ExpMenu"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setMinimumSize(384, 247);

    RadioGroup1 = control<QGroupBox>(this, "RadioGroup1");
    // The ids are the meaning of the choice wherever checkedId is read: 0 comma, 1 semicolon, 2
    // the character in Edit1.
    separadores_ = new QButtonGroup(this);
    auto* caja1 = new QVBoxLayout(RadioGroup1);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(RadioGroup1);
        b->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        separadores_->addButton(b, i);
        caja1->addWidget(b);
    }
    Edit1 = control<QLineEdit>(RadioGroup1, "Edit1");
    Edit1->setMaxLength(1);
    caja1->addWidget(Edit1);
    RadioGroup2 = control<QGroupBox>(this, "RadioGroup2");
    // Id 0 is the decimal comma, 1 the dot; the stored `decimal` uses the same numbers.
    decimales_ = new QButtonGroup(this);
    auto* caja2 = new QVBoxLayout(RadioGroup2);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(RadioGroup2);
        b->setObjectName(QStringLiteral("RadioGroup2_%1").arg(i));
        decimales_->addButton(b, i);
        caja2->addWidget(b);
    }
    caja2->addStretch();

    GBFechaHora = control<QGroupBox>(this, "GBFechaHora");
    auto* rejilla = new QGridLayout(GBFechaHora);
    CBUnaColumna = control<QCheckBox>(GBFechaHora, "CBUnaColumna");
    LSeparadorFecha = control<QLabel>(GBFechaHora, "LSeparadorFecha");
    ESeparadorFecha = control<QLineEdit>(GBFechaHora, "ESeparadorFecha");
    ESeparadorFecha->setMaxLength(1);
    LSeparadorHora = control<QLabel>(GBFechaHora, "LSeparadorHora");
    ESeparadorHora = control<QLineEdit>(GBFechaHora, "ESeparadorHora");
    ESeparadorHora->setMaxLength(1);
    CBFormato = control<QComboBox>(GBFechaHora, "CBFormato");
    // The position in this list is what is stored and handed out as formatoFecha, so the items
    // must keep their order.
    CBFormato->addItems({QStringLiteral("DMA"), QStringLiteral("MDA"), QStringLiteral("AMD"), QStringLiteral("ADM")});
    rejilla->addWidget(CBUnaColumna, 0, 0, 1, 2);
    rejilla->addWidget(LSeparadorFecha, 1, 0);
    rejilla->addWidget(ESeparadorFecha, 1, 1);
    rejilla->addWidget(LSeparadorHora, 2, 0);
    rejilla->addWidget(ESeparadorHora, 2, 1);
    rejilla->addWidget(CBFormato, 3, 0, 1, 2);

    auto* Button1 = control<QPushButton>(this, "Button1");
    Button1->setDefault(true);
    auto* Button2 = control<QPushButton>(this, "Button2");

    auto* todo = new QGridLayout(this);
    todo->addWidget(RadioGroup1, 0, 0);
    todo->addWidget(RadioGroup2, 0, 1);
    todo->addWidget(GBFechaHora, 1, 0, 1, 2);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(Button1);
    botones->addWidget(Button2);
    todo->addLayout(botones, 2, 0, 1, 2);

    // idClicked comes from a user's click, not from setChecked, so code that checks a button has
    // to set the visibility of Edit1 itself.
    connect(separadores_, &QButtonGroup::idClicked, this, &TExpMenu::RadioGroup1Click);
    connect(Button1, &QPushButton::clicked, this, &TExpMenu::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TExpMenu::Button2Click);
}

void TExpMenu::TraducirTextos() {
    setWindowTitle(q(textos_.text(kTitulo)));
    // The two buttons are locals of construir and are found by name, without a null check: a
    // rename there has to be made here too.
    findChild<QPushButton*>(QStringLiteral("Button1"))->setText(q(textos_.text(kAceptar)));
    findChild<QPushButton*>(QStringLiteral("Button2"))->setText(q(textos_.text(kCancelar)));
    const int separadores[3] = {kComa, kPuntoComa, kOtros};
    for (int i = 0; i < 3; ++i)
        separadores_->button(i)->setText(q(textos_.text(separadores[i])));
    RadioGroup1->setTitle(q(textos_.text(kSeparador)));
    decimales_->button(0)->setText(q(textos_.text(kComa)));
    decimales_->button(1)->setText(q(textos_.text(kPunto)));
    RadioGroup2->setTitle(q(textos_.text(kDecimal)));
    LSeparadorFecha->setText(q(textos_.text(kTxtSeparadorFecha)));
    LSeparadorHora->setText(q(textos_.text(kTxtSeparadorHora)));
    CBUnaColumna->setText(q(textos_.text(kTxtUnaColumna)));
    GBFechaHora->setTitle(q(textos_.text(kTxtFechaHora)));
    // The choices when nothing is stored: semicolon and decimal comma. Calling this method again
    // later would put them back over the user's choices.
    separadores_->button(1)->setChecked(true);
    decimales_->button(0)->setChecked(true);
    Edit1->setVisible(false);
    Aceptado = false;
}

void TExpMenu::LeerRegistro(const fx::views::LocaleExportacion& locale) {
    const std::optional<fx::views::AjustesExportar> a = fx::views::LeerAjustesExportar(locale);
    if (!a) return;
    // A stored 2 shows as "Others" holding the semicolon the exports write for it.
    const int32_t s = a->separacion;
    // 0 is the comma, 2 and 3 are "Others", and any other number, 1 included, shows as the
    // semicolon.
    separadores_->button(s == 0 ? 0 : s == 2 || s == 3 ? 2 : 1)->setChecked(true);
    Edit1->clear();
    if (s == 2) Edit1->setText(QStringLiteral(";"));
    // Only codes 1 to 255 make a character; otherwise the box stays empty, and OK then takes ';'
    // for it.
    if (s == 3 && a->caracter > 0 && a->caracter < 256) Edit1->setText(pantalla(a->caracter));
    Edit1->setVisible(s == 2 || s == 3);
    decimales_->button(a->decimal != 0 ? 1 : 0)->setChecked(true);
    const fx::views::FormatoExportacion f = fx::views::FormatoGuardado(*a);
    ESeparadorFecha->setText(pantalla(static_cast<uint8_t>(f.separadorFecha)));
    ESeparadorHora->setText(pantalla(static_cast<uint8_t>(f.separadorHora)));
    CBUnaColumna->setChecked(a->unaColumna == 1);
    // A stored position outside 0 to 3 falls back to the first item.
    CBFormato->setCurrentIndex(a->formatoFecha >= 0 && a->formatoFecha < 4 ? a->formatoFecha : 0);
}

void TExpMenu::RadioGroup1Click() {
    // Only the visibility changes; a character typed before is still there when "Others" is chosen
    // again.
    Edit1->setVisible(separadores_->checkedId() == 2);
}

// Fills formato_ from the controls first, since the check for equal separators needs the final
// characters and not the buttons: "Others" holding a comma clashes with the decimal comma just as
// the comma button does.
void TExpMenu::Button1Click() {
    Aceptado = true;
    const int s = separadores_->checkedId();
    // "Others" with an empty box, or a character outside Windows-1252, gives the semicolon.
    formato_.separador = s == 0 ? ',' : s == 2 ? primero(Edit1).value_or(';') : ';';
    formato_.decimal = decimales_->checkedId() != 0 ? '.' : ',';
    formato_.separadorFecha = primero(ESeparadorFecha).value_or('/');
    formato_.separadorHora = primero(ESeparadorHora).value_or(':');
    formato_.unaColumna = CBUnaColumna->isChecked() ? 1 : 0;
    formato_.formatoFecha = CBFormato->currentIndex();
    // Anything but Yes leaves the dialog open with nothing stored. Aceptado is already true at
    // that point, and reject clears it if the user then gives up.
    if (formato_.separador == formato_.decimal &&
        fx::messages::show(textos_.text(kIguales), textos_.text(kAviso), fx::messages::Kind::Error,
                           fx::messages::Buttons::YesNo) != fx::messages::Answer::Yes)
        return;
    GuardarRegistro();
    accept();
}

void TExpMenu::Button2Click() {
    reject();
}

// QDialog brings Escape and the window's close button here as well as Button2Click.
void TExpMenu::reject() {
    // Leaving the dialog any other way than OK is a cancel, also after a No to the warning.
    Aceptado = false;
    QDialog::reject();
}

void TExpMenu::GuardarRegistro() {
    fx::views::AjustesExportar a;
    const int s = separadores_->checkedId();
    // "Others" is stored as 3 with its character, the coding every reader of the key understands.
    a.separacion = s == 2 ? 3 : s < 0 ? 1 : s;
    // An empty box stores 0, which LeerRegistro shows as an empty box again.
    a.caracter = a.separacion == 3 ? unico(Edit1, 0) : 0;
    a.decimal = decimales_->checkedId() != 0 ? 1 : 0;
    // A box without exactly one usable character stores the separator of the locale the dialog was
    // made with.
    a.separacionFecha = unico(ESeparadorFecha, static_cast<uint8_t>(locale_.separadorFecha));
    a.separacionHora = unico(ESeparadorHora, static_cast<uint8_t>(locale_.separadorHora));
    a.unaColumna = CBUnaColumna->isChecked() ? 1 : 0;
    a.formatoFecha = CBFormato->currentIndex();
    fx::views::GuardarAjustesExportar(a);
}

// A null pointer skips its value. The others are filled even when the answer is false, so the
// caller has to test the answer before using them.
bool TExpMenu::DameFormato(char* separador, char* decimal, char* separadorFecha, char* separadorHora,
                           uint8_t* unaColumna, int32_t* formatoFecha) const {
    if (separador) *separador = formato_.separador;
    if (decimal) *decimal = formato_.decimal;
    if (separadorFecha) *separadorFecha = formato_.separadorFecha;
    if (separadorHora) *separadorHora = formato_.separadorHora;
    if (unaColumna) *unaColumna = formato_.unaColumna;
    if (formatoFecha) *formatoFecha = formato_.formatoFecha;
    return Aceptado;
}

/*
 * Lets the user edit the disturbance filter and gives the result back through the caller's
 * pointers. The constructor builds the controls, fills them from the settings key and the
 * pointed-to values, and connects the change slots last. While the user types, each edit is
 * checked and either accepted or undone, and the up-down beside the box follows. OK validates both
 * numbers before it writes anything, so a rejected entry leaves the caller's values alone. The
 * pointers are kept as given and must stay valid as long as the dialog is in use.
 */
#include "views/graphs/trend/TWPerturbaciones.h"

#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/shared/eventsettings/TUpDown.h"
#include "views/graphs/trend/ReglasPerturbaciones.h"
#include "views/shared/RutinasVista.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const char* const kClave = "Software\\Tessaly\\Fluxara\\PERTURBACIONES";
// Colours are kept with red in the lowest byte, then green, then blue: 0x008000 is red 0, green
// 128, blue 0.
constexpr int32_t kFucsia = 0xFF00FF;
constexpr int32_t kVerde = 0x008000;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A panel that runs its handler when clicked.
class Panel : public QFrame {
public:
    explicit Panel(QWidget* padre, std::function<void()> clic) : QFrame(padre), clic_(std::move(clic)) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setFixedSize(25, 25);
        // Without this the frame would not paint its own background, and the colour that pintar
        // puts in the palette would not show.
        setAutoFillBackground(true);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QFrame::mouseReleaseEvent(e);
        // Runs after the base class has handled the event, because the handler may open a modal
        // colour dialog.
        clic_();
    }

private:
    std::function<void()> clic_;
};

bool elegirSistema(QWidget* padre, int32_t* color) {
    const QColor inicial(*color & 0xFF, (*color >> 8) & 0xFF, (*color >> 16) & 0xFF);
    const QColor c = QColorDialog::getColor(inicial, padre);
    // An invalid colour means the chooser was cancelled; *color then keeps its old value.
    if (!c.isValid()) return false;
    *color = c.red() | (c.green() << 8) | (c.blue() << 16);
    return true;
}

// Tenths of a trigger factor, within the int range (a minimum that is not set counts as 0).
int decimas(double v) {
    if (!std::isfinite(v) || v >= fx::trend::kNoFijado) return 0;
    // Cuts and does not round: 1.25 gives 12. The limits on the next line are needed because
    // converting a double outside the int range is undefined.
    const double d = std::trunc(v * 10.0);
    return static_cast<int>(std::clamp(d, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

// The minimum is used only to set the range of the trigger up-down. The other pointers are read
// here and written by BAceptarClick; BCancelarClick may also change the two doubles.
TWPerturbaciones::TWPerturbaciones(QWidget* owner, double* disparo, double minimo, double* porcentaje,
                                   int32_t* soloMalos, int32_t* rampa, int32_t* baja, const fx::strings::Table& textos)
    : QDialog(owner), textos_(textos), disparo_(disparo), porcentaje_(porcentaje), soloMalos_(soloMalos),
      rampa_(rampa), baja_(baja) {
    setObjectName(QStringLiteral("WPerturbaciones"));
    setWindowTitle(q(textos_.text(34002)));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* capa = new QVBoxLayout(this);

    auto grupo = [this, capa](const char* nombre, int texto) {
        auto* g = new QGroupBox(q(textos_.text(texto)), this);
        g->setObjectName(QLatin1String(nombre));
        capa->addWidget(g);
        return g;
    };
    auto radios = [this](QWidget* padre, const char* nombre, int a, int b, QRadioButton*& ra, QRadioButton*& rb) {
        // The third letter of the name picks the caption: "RGFrecuencia" takes 34008 and
        // "RGCiclos" takes 34009. The two buttons get the same name with 0 and 1 added.
        auto* g = new QGroupBox(q(textos_.text(nombre[2] == 'F' ? 34008 : 34009)), padre);
        g->setObjectName(QLatin1String(nombre));
        auto* h = new QHBoxLayout(g);
        ra = new QRadioButton(q(textos_.text(a)), g);
        rb = new QRadioButton(q(textos_.text(b)), g);
        ra->setObjectName(QLatin1String(nombre) + QLatin1Char('0'));
        rb->setObjectName(QLatin1String(nombre) + QLatin1Char('1'));
        // One button is checked from the start, so the group has a valid choice even when the
        // settings key cannot be opened.
        ra->setChecked(true);
        h->addWidget(ra);
        h->addWidget(rb);
        return g;
    };

    QGroupBox* rampaG = grupo("Rampa", 34003);
    auto* r = new QGridLayout(rampaG);
    r->addWidget(new QLabel(q(textos_.text(34005)), rampaG), 0, 0);
    ETrigger = new QLineEdit(rampaG);
    ETrigger->setObjectName(QStringLiteral("ETrigger"));
    ETrigger->setMaxLength(3);
    UpDownTrigger = new TUpDown(rampaG);
    UpDownTrigger->setObjectName(QStringLiteral("UpDownTrigger"));
    r->addWidget(ETrigger, 1, 0);
    r->addWidget(UpDownTrigger, 1, 1);
    r->addWidget(new QLabel(q(textos_.text(34007)), rampaG), 0, 2);
    PColorTrigger = new Panel(rampaG, [this] { PColorTriggerClick(); });
    PColorTrigger->setObjectName(QStringLiteral("PColorTrigger"));
    r->addWidget(PColorTrigger, 1, 2);
    r->addWidget(radios(rampaG, "RGFrecuencia", 34010, 34011, Frecuencia50, Frecuencia60), 0, 3, 2, 1);
    CBVerTrigger = new QCheckBox(q(textos_.text(34014)), rampaG);
    CBVerTrigger->setObjectName(QStringLiteral("CBVerTrigger"));
    r->addWidget(CBVerTrigger, 1, 4);

    QGroupBox* bajaG = grupo("VLow", 34004);
    auto* b = new QGridLayout(bajaG);
    b->addWidget(new QLabel(q(textos_.text(34006)), bajaG), 0, 0);
    EPorcentaje = new QLineEdit(QStringLiteral("75"), bajaG);
    EPorcentaje->setObjectName(QStringLiteral("EPorcentaje"));
    EPorcentaje->setMaxLength(3);
    UpDownPorcentaje = new TUpDown(bajaG);
    UpDownPorcentaje->setObjectName(QStringLiteral("UpDownPorcentaje"));
    UpDownPorcentaje->SetRange(0, 100);
    UpDownPorcentaje->SetPosition(75);
    UpDownPorcentaje->Asociar(EPorcentaje);
    b->addWidget(EPorcentaje, 1, 0);
    b->addWidget(UpDownPorcentaje, 1, 1);
    b->addWidget(new QLabel(q(textos_.text(34007)), bajaG), 0, 2);
    PColorPorcentaje = new Panel(bajaG, [this] { PColorPorcentajeClick(); });
    PColorPorcentaje->setObjectName(QStringLiteral("PColorPorcentaje"));
    b->addWidget(PColorPorcentaje, 1, 2);
    b->addWidget(radios(bajaG, "RGCiclos", 34012, 34013, Ciclos1, Semiciclos), 0, 3, 2, 1);
    CBVerPorcentaje = new QCheckBox(q(textos_.text(34014)), bajaG);
    CBVerPorcentaje->setObjectName(QStringLiteral("CBVerPorcentaje"));
    b->addWidget(CBVerPorcentaje, 1, 4);

    CBVerMalos = new QCheckBox(q(textos_.text(34015)), this);
    CBVerMalos->setObjectName(QStringLiteral("CBVerMalos"));
    capa->addWidget(CBVerMalos);
    auto* botones = new QHBoxLayout();
    auto* aceptar = new QPushButton(q(textos_.text(1310)), this);
    aceptar->setObjectName(QStringLiteral("BAceptar"));
    auto* cancelar = new QPushButton(q(textos_.text(1320)), this);
    cancelar->setObjectName(QStringLiteral("BCancelar"));
    botones->addStretch();
    botones->addWidget(aceptar);
    botones->addWidget(cancelar);
    botones->addStretch();
    capa->addLayout(botones);
    connect(aceptar, &QPushButton::clicked, this, &TWPerturbaciones::BAceptarClick);
    connect(cancelar, &QPushButton::clicked, this, &TWPerturbaciones::BCancelarClick);

    // The up-down cannot go below the smallest trigger level of the records; its top makes room for it.
    const int minimoDecimas = decimas(minimo);
    // In tenths: a minimum of 1.5 gives the range 15 to 50, and a minimum of 7.5 gives 75 to 75.
    UpDownTrigger->SetRange(minimoDecimas, std::max(50, minimoDecimas));
    UpDownTrigger->SetPosition(0);
    // The position counts tenths, so 15 is written as "1.5". Once the slots are connected, this
    // text change also passes through ETriggerChange.
    UpDownTrigger->ChangingEx = [this](int posicion, bool) {
        ETrigger->setText(q(fx::numbers::formatFixed(posicion * 0.1, 1)));
        return true;
    };

    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClave);
    claveAbierta_ = k.isOpen();
    // Only with an open key are the stored colours and the caller's values put into the controls;
    // otherwise the initial values of the members and controls remain. BAceptarClick uses the same
    // flag to decide whether to write the key.
    if (claveAbierta_) {
        colorT_ = k.dword("COLORT", kFucsia);
        colorP_ = k.dword("COLORP", kVerde);
        frecuencia_ = k.dword("FRECUENCIA", 50);
        ciclos_ = k.dword("CICLOS", 1);

        UpDownTrigger->SetPosition(decimas(*disparo_));
        // An unset factor is shown as an empty box. The text is written after the position, so it
        // replaces whatever the up-down handler put there.
        ultimoTrigger_ = *disparo_ >= fx::trend::kNoFijado ? std::string() : fx::numbers::formatFixed(*disparo_, 1);
        ETrigger->setText(q(ultimoTrigger_));
        // The fraction is dropped and the value bounded before the conversion to int; 74.9 becomes
        // 74. The up-down is given this number while the box shows it as text.
        const int p = static_cast<int>(std::clamp(std::trunc(*porcentaje_), -1e9, 1e9));
        UpDownPorcentaje->SetPosition(p);
        ultimoPorcentaje_ = std::to_string(p);
        EPorcentaje->setText(q(ultimoPorcentaje_));
        CBVerTrigger->setChecked(*rampa_ != 0);
        CBVerPorcentaje->setChecked(*baja_ != 0);
        CBVerMalos->setChecked(*soloMalos_ != 0);
        (frecuencia_ == 50 ? Frecuencia50 : Frecuencia60)->setChecked(true);
        (ciclos_ == 0 ? Semiciclos : Ciclos1)->setChecked(true);
    }
    pintar(PColorTrigger, colorT_);
    pintar(PColorPorcentaje, colorP_);
    // Connected only now, so that filling the boxes above does not run the change slots.
    connect(ETrigger, &QLineEdit::textChanged, this, &TWPerturbaciones::ETriggerChange);
    connect(EPorcentaje, &QLineEdit::textChanged, this, &TWPerturbaciones::EPorcentajeChange);
    ETrigger->setFocus();
}

void TWPerturbaciones::pintar(QFrame* panel, int32_t color) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    panel->setPalette(p);
}

bool TWPerturbaciones::elegir(int32_t* color) {
    // A function set in ElegirColor takes the place of the system dialog. Both have the same
    // signature, so the callers see no difference.
    return (ElegirColor != nullptr ? ElegirColor : elegirSistema)(this, color);
}

// Runs at each change of the text. A valid number becomes the last good text; anything else is
// replaced by the last good text, so the box cannot keep an invalid entry.
void TWPerturbaciones::ETriggerChange() {
    const std::string t = ETrigger->text().toStdString();
    if (EsNumero(t.data(), static_cast<int>(t.size()), true)) {
        ultimoTrigger_ = t;
    } else {
        // Restoring the text would emit textChanged and enter this slot again; the blocker
        // prevents that.
        const QSignalBlocker bloqueo(ETrigger);
        ETrigger->setText(q(ultimoTrigger_));
    }
    // Uses the last good text in either case. One decimal of scale turns "1.5" into 15, the unit
    // of the up-down.
    UpDownTrigger->SetPosition(fx::views::valorEscalado(ultimoTrigger_, 1));
}

void TWPerturbaciones::EPorcentajeChange() {
    const std::string t = EPorcentaje->text().toStdString();
    if (EsNumero(t.data(), static_cast<int>(t.size()), false)) {
        ultimoPorcentaje_ = t;
    } else {
        const QSignalBlocker bloqueo(EPorcentaje);
        EPorcentaje->setText(q(ultimoPorcentaje_));
    }
    // The percentage has scale 0, so "75" is position 75 itself.
    UpDownPorcentaje->SetPosition(fx::views::valorEscalado(ultimoPorcentaje_, 0));
}

void TWPerturbaciones::PColorTriggerClick() {
    // The new colour lives in the member and the panel until OK writes it to the key.
    if (elegir(&colorT_)) pintar(PColorTrigger, colorT_);
}

void TWPerturbaciones::PColorPorcentajeClick() {
    if (elegir(&colorP_)) pintar(PColorPorcentaje, colorP_);
}

// Both numbers are checked against their up-downs before any caller value changes; an error shows
// a message and leaves the dialog open. A test that is not ticked gives up its number: the factor
// becomes kNoFijado and the percentage goes back to 75.
void TWPerturbaciones::BAceptarClick() {
    // "1,5" is 1.5: ',' is a decimal separator wherever EsNumero lets it through.
    const int t = fx::views::valorEscalado(ETrigger->text().toStdString(), 1);
    // With a range of 15 to 50, an entry of "1,2" becomes 12 and is refused.
    if (t < UpDownTrigger->Min() || t > UpDownTrigger->Max()) {
        fx::messages::show(textos_.text(34000), textos_.text(300), fx::messages::Kind::Error);
        return;
    }
    const int p = fx::views::valorEscalado(EPorcentaje->text().toStdString(), 0);
    if (p < UpDownPorcentaje->Min() || p > UpDownPorcentaje->Max()) {
        fx::messages::show(textos_.text(34001), textos_.text(300), fx::messages::Kind::Error);
        return;
    }
    *soloMalos_ = CBVerMalos->isChecked() ? 1 : 0;
    *rampa_ = CBVerTrigger->isChecked() ? 1 : 0;
    *baja_ = CBVerPorcentaje->isChecked() ? 1 : 0;
    *disparo_ = *rampa_ == 1 ? t * 0.1 : fx::trend::kNoFijado;
    *porcentaje_ = *baja_ == 1 ? static_cast<double>(p) : 75.0;
    frecuencia_ = Frecuencia60->isChecked() ? 60 : 50;
    // Whole cycles are stored as 1 and half cycles as 0, the same coding the constructor reads.
    ciclos_ = Ciclos1->isChecked() ? 1 : 0;
    if (claveAbierta_) {
        // The constructor created the key, so here it only has to be opened again.
        const fx::settings::Key k = fx::settings::Key::open(fx::settings::Scope::User, kClave);
        k.writeDword("COLORT", colorT_);
        k.writeDword("COLORP", colorP_);
        k.writeDword("FRECUENCIA", frecuencia_);
        k.writeDword("CICLOS", ciclos_);
    }
    aceptado_ = true;
    accept();
}

void TWPerturbaciones::BCancelarClick() {
    aceptado_ = false;
    // Cancelling normally leaves the caller's values alone. The exception is a value equal to the
    // lowest position, which is turned into not set: with a minimum of 15, a stored factor of 1.5
    // becomes kNoFijado.
    if (*disparo_ == UpDownTrigger->Min() * 0.1) *disparo_ = fx::trend::kNoFijado;
    if (*porcentaje_ == UpDownPorcentaje->Min()) *porcentaje_ = fx::trend::kNoFijado;
    reject();
}

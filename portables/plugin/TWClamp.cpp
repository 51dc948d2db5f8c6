/*
 * Lets the user set up, start, stop, empty and download a clamp recorder. The constructor builds
 * the widgets, opens the link through newDevice and then fills the window from the clamp with
 * InitTexts and the Read methods. The edit handlers change only the fields of the TDevPLK object;
 * BParametrosClick sends them to the clamp together, after a question. Signals that also fire on
 * changes made by the program are blocked while readings are shown, so a reading is not taken for
 * an edit. The destructor saves the settings and disconnects.
 */
#include "portables/plugin/TWClamp.h"

#include "platform/comm/port.h"
#include "platform/comm/port_list.h"
#include "platform/messages.h"
#include "portables/link/telegram.h"
#include "portables/plugin/DeviceWait.h"
#include "portables/plugin/TTMonitorInfoDlg.h"
#include "portables/plugin/TTMonitorPLKForm.h"
#include "portables/plugin/TWXJ4.h"
#include "portables/plugin/formtools.h"
#include "portables/plugin/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cstring>

namespace fieldkit {
namespace {

// Three hours, 3 * 3600. The period's arrows run on to 14400, so a step past 10800 is turned back
// by limitedEdit.
constexpr int kPeriodMax_s = 10800;
constexpr int kWaitMax = 200;
// Marks an end of the time trigger that is off. Real times are minutes since midnight, at most 23
// * 60 + 59 = 1439, so none can equal it.
constexpr int kNoTime = 0xFFFF;
constexpr const char* kMemoryFile = "CLAMPMEM.STD";

QString q(int id) { return QString::fromStdString(texto(id)); }

void errorBox(int id) { fx::messages::show(texto(id), texto(txt::kError), fx::messages::Kind::Error); }
void plainMessage(int id) { fx::messages::show(texto(id), texto(0), fx::messages::Kind::Warning); }

// Names a widget and returns it with its own type, so that it can be created, named and stored in
// one expression. InitTexts finds many of the widgets again by these names.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

// Builds the widgets and connects them before there is a device, so nothing up to newDevice may
// set off a handler that uses device_. The readings come last because they need both the widgets
// and the link.
TWClamp::TWClamp(QWidget* owner, const TCommPar& settings) : QDialog(owner), settings_(settings) {
    setObjectName(QStringLiteral("TWClamp"));
    // Fixed at 8 whatever the caller passed, and saved that way by the destructor.
    settings_.dataBits = 8;
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    version_ = named(new QLabel(this), "LVersion");
    serial_ = named(new QLabel(this), "LNumeroSerie");
    top->addWidget(version_);
    top->addWidget(serial_);
    layout->addLayout(top);

    auto* parametros = named(new QGroupBox(this), "GBParametros");
    auto* pg = new QGridLayout(parametros);
    auto label = [](QWidget* parent, const char* name) { return named(new QLabel(parent), name); };
    pg->addWidget(label(parametros, "LVelocidad"), 0, 0);
    speed_ = named(new QComboBox(parametros), "CBSpeed");
    speed_->addItems({QStringLiteral("9600"), QStringLiteral("19200")});
    pg->addWidget(speed_, 0, 1);
    pg->addWidget(label(parametros, "LPuerto"), 0, 2);
    port_ = named(new QComboBox(parametros), "CBCom");
    pg->addWidget(port_, 0, 3);

    auto* valor = named(new QGroupBox(parametros), "GBDisparoValor");
    auto* vg = new QGridLayout(valor);
    vg->addWidget(label(valor, "LTipo"), 0, 0);
    tipo_ = named(new QComboBox(valor), "CBTipo");
    vg->addWidget(tipo_, 0, 1);
    vg->addWidget(label(valor, "LUmbral"), 1, 0);
    umbral_ = named(new QLineEdit(valor), "EUmbral");
    vg->addWidget(umbral_, 1, 1);
    pg->addWidget(valor, 1, 0, 1, 2);

    auto* hora = named(new QGroupBox(parametros), "GBDisparoHora");
    auto* hg = new QGridLayout(hora);
    time_ = named(new QCheckBox(hora), "ChkBTime");
    hg->addWidget(time_, 0, 0, 1, 3);
    // Wrapping lets the arrows go from 23 to 0 hours, or from 59 to 0 minutes, without a stop.
    auto timeEdit = [&](const char* name, int max) {
        auto* s = named(new QSpinBox(hora), name);
        s->setRange(0, max);
        s->setWrapping(true);
        if (auto* text = s->findChild<QLineEdit*>()) text->setReadOnly(true); // changed by its arrows only
        return s;
    };
    hourBegin_ = timeEdit("EdHourBegin", 23);
    minBegin_ = timeEdit("EdMinBegin", 59);
    hourEnd_ = timeEdit("EdHourEnd", 23);
    minEnd_ = timeEdit("EdMinEnd", 59);
    hg->addWidget(label(hora, "LInicio"), 1, 0);
    hg->addWidget(hourBegin_, 1, 1);
    hg->addWidget(minBegin_, 1, 2);
    hg->addWidget(label(hora, "LFin"), 2, 0);
    hg->addWidget(hourEnd_, 2, 1);
    hg->addWidget(minEnd_, 2, 2);
    pg->addWidget(hora, 1, 2, 1, 2);

    // Makes a pair of widgets for one number: an edit that holds the text and a spin box that
    // supplies the arrows. Both start at 1, and setEdit keeps them together when the program sets
    // a value.
    auto numberEdit = [&](const char* name, const char* arrowsName, int length, int arrowsMax, QSpinBox** arrows) {
        auto* e = named(new QLineEdit(parametros), name);
        e->setMaxLength(length);
        e->setText(QStringLiteral("1"));
        *arrows = named(new QSpinBox(parametros), arrowsName);
        (*arrows)->setRange(0, arrowsMax);
        (*arrows)->setValue(1);
        (*arrows)->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // Only the arrows show: the number stands in the edit beside them.
        if (auto* text = (*arrows)->findChild<QLineEdit*>()) text->setMaximumWidth(0);
        (*arrows)->setFixedWidth(20);
        return e;
    };
    pg->addWidget(label(parametros, "LPeriodo"), 2, 0);
    periodo_ = numberEdit("EPeriodo", "UDPeriodo", 5, 14400, &periodoArrows_);
    auto* pr = new QHBoxLayout;
    pr->addWidget(periodo_);
    pr->addWidget(periodoArrows_);
    pg->addLayout(pr, 2, 1);
    pg->addWidget(label(parametros, "LEspera"), 2, 2);
    espera_ = numberEdit("EEspera", "UDEspera", 3, kWaitMax, &esperaArrows_);
    auto* er = new QHBoxLayout;
    er->addWidget(espera_);
    er->addWidget(esperaArrows_);
    pg->addLayout(er, 2, 3);

    // Both share the parent parametros, which makes them exclusive: checking one unchecks the
    // other, so neither the handlers nor ReadSetup has to.
    rb50_ = named(new QRadioButton(QStringLiteral("50 Hz"), parametros), "RB50");
    rb60_ = named(new QRadioButton(QStringLiteral("60 Hz"), parametros), "RB60");
    rb50_->setChecked(true);
    pg->addWidget(rb50_, 3, 0);
    pg->addWidget(rb60_, 3, 1);
    promedios_ = named(new QCheckBox(parametros), "CBPromedios");
    maximos_ = named(new QCheckBox(parametros), "CBMaximos");
    minimos_ = named(new QCheckBox(parametros), "CBMinimos");
    pg->addWidget(promedios_, 4, 0);
    pg->addWidget(maximos_, 4, 1);
    pg->addWidget(minimos_, 4, 2);
    auto* bParametros = named(new QPushButton(parametros), "BParametros");
    auto* bRefrescar = named(new QPushButton(parametros), "BRefrescar");
    pg->addWidget(bParametros, 5, 2);
    pg->addWidget(bRefrescar, 5, 3);
    layout->addWidget(parametros);

    auto* fichero = named(new QGroupBox(this), "GBFichero");
    auto* fg = new QGridLayout(fichero);
    fileName_ = label(fichero, "LNombreFichero");
    first_ = label(fichero, "LCreado");
    last_ = label(fichero, "LHasta");
    size_ = label(fichero, "LTamano");
    free_ = label(fichero, "LLibre");
    fg->addWidget(fileName_, 0, 0, 1, 2);
    fg->addWidget(first_, 1, 0);
    fg->addWidget(last_, 1, 1);
    fg->addWidget(size_, 2, 0);
    fg->addWidget(free_, 2, 1);
    auto* bBorrar = named(new QPushButton(fichero), "BBorrar");
    auto* bLeer = named(new QPushButton(fichero), "BLeer");
    fg->addWidget(bBorrar, 3, 0);
    fg->addWidget(bLeer, 3, 1);

    auto* reloj = named(new QGroupBox(this), "GBReloj");
    auto* rg = new QGridLayout(reloj);
    fecha_ = named(new QDateEdit(reloj), "DTFecha");
    fecha_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    fecha_->setCalendarPopup(true);
    hora_ = named(new QTimeEdit(reloj), "DTHora");
    hora_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    rg->addWidget(fecha_, 0, 0);
    rg->addWidget(hora_, 0, 1);
    auto* bEnviarPC = named(new QPushButton(reloj), "BEnviarPC");
    auto* bEnviar = named(new QPushButton(reloj), "BEnviar");
    auto* bActualizar = named(new QPushButton(reloj), "BActualizar");
    rg->addWidget(bEnviarPC, 1, 0);
    rg->addWidget(bEnviar, 1, 1);
    rg->addWidget(bActualizar, 2, 0, 1, 2);
    auto* middle = new QHBoxLayout;
    middle->addWidget(fichero);
    middle->addWidget(reloj);
    layout->addLayout(middle);

    auto* bottom = new QHBoxLayout;
    run_ = named(new QRadioButton(this), "RBRun");
    stop_ = named(new QRadioButton(this), "RBStop");
    stop_->setChecked(true);
    // A group of their own: as bare siblings, checking Run unchecked the first other checked radio button of
    // the window (50 Hz), not Stop.
    auto* estado = new QButtonGroup(this);
    estado->addButton(run_);
    estado->addButton(stop_);
    auto* bMonitorizar = named(new QPushButton(this), "BMonitorizar");
    auto* bAceptar = named(new QPushButton(this), "BAceptar");
    bottom->addWidget(run_);
    bottom->addWidget(stop_);
    bottom->addStretch();
    bottom->addWidget(bMonitorizar);
    bottom->addWidget(bAceptar);
    layout->addLayout(bottom);

    // The signals clicked, activated and textEdited come from the user only, so ReadSetup can set
    // those widgets freely. valueChanged of the spin boxes also fires when the program sets a
    // value, which is why setEdit and ReadSetup block it.
    connect(bParametros, &QPushButton::clicked, this, &TWClamp::BParametrosClick);
    connect(bRefrescar, &QPushButton::clicked, this, &TWClamp::BRefrescarClick);
    connect(bBorrar, &QPushButton::clicked, this, &TWClamp::BBorrarClick);
    connect(bLeer, &QPushButton::clicked, this, &TWClamp::BLeerClick);
    connect(bEnviarPC, &QPushButton::clicked, this, &TWClamp::BEnviarPCClick);
    connect(bEnviar, &QPushButton::clicked, this, &TWClamp::BEnviarClick);
    connect(bActualizar, &QPushButton::clicked, this, &TWClamp::BActualizarClick);
    connect(bMonitorizar, &QPushButton::clicked, this, &TWClamp::BMonitorizarClick);
    connect(bAceptar, &QPushButton::clicked, this, &TWClamp::BAceptarClick);
    connect(port_, &QComboBox::activated, this, &TWClamp::CBComSelect);
    connect(speed_, &QComboBox::activated, this, &TWClamp::CBSpeedSelect);
    connect(run_, &QRadioButton::clicked, this, &TWClamp::BStartRegister);
    connect(stop_, &QRadioButton::clicked, this, &TWClamp::BStopRegister);
    connect(tipo_, &QComboBox::activated, this, &TWClamp::CBTipoChange);
    connect(umbral_, &QLineEdit::textEdited, this, &TWClamp::EUmbralChange);
    connect(periodo_, &QLineEdit::textEdited, this, &TWClamp::EPeriodoChange);
    connect(espera_, &QLineEdit::textEdited, this, &TWClamp::EEsperaChange);
    // setText does not emit textEdited, so the handler is called by hand to check and store the
    // number.
    connect(periodoArrows_, &QSpinBox::valueChanged, this, [this](int v) {
        periodo_->setText(QString::number(v));
        EPeriodoChange();
    });
    connect(esperaArrows_, &QSpinBox::valueChanged, this, [this](int v) {
        espera_->setText(QString::number(v));
        EEsperaChange();
    });
    connect(rb50_, &QRadioButton::clicked, this, &TWClamp::RB50Enter);
    connect(rb60_, &QRadioButton::clicked, this, &TWClamp::RB60Enter);
    connect(promedios_, &QCheckBox::clicked, this, &TWClamp::CBPromediosEnter);
    connect(maximos_, &QCheckBox::clicked, this, &TWClamp::CBMaximosEnter);
    connect(minimos_, &QCheckBox::clicked, this, &TWClamp::CBMinimosEnter);
    connect(time_, &QCheckBox::clicked, this, &TWClamp::ChkBTimeClick);
    connect(hourBegin_, &QSpinBox::valueChanged, this, &TWClamp::EdHourBeginChange);
    connect(minBegin_, &QSpinBox::valueChanged, this, &TWClamp::EdMinBeginChange);
    connect(hourEnd_, &QSpinBox::valueChanged, this, &TWClamp::EdHourEndChange);
    connect(minEnd_, &QSpinBox::valueChanged, this, &TWClamp::EdMinEndChange);
    // Every button here asks the clamp something, Send setup and Erase empty its memory: none answers Return.
    forms::returnPresses(*this, nullptr);

    FillPorts();
    showSpeed();
    newDevice(); // a link that did not connect makes every request fail
    {
        // waitFor puts name_ into its text, so a name is needed before the first wait. InitTexts
        // adds the serial number once the clamp has given it.
        name_ = "TSYCLAMP";
        const DeviceWait wait = waitFor(txt::kEsperaLectura);
        InitTexts();
        ReadFileInfo();
        ReadClock();
        ReadSetup();
        ReadState();
    }
    adjustSize();
}

// Saves the port and speed as last chosen in the window, while the device is still there to do it.
TWClamp::~TWClamp() {
    device_->SaveSettings(settings_);
    device_->Disconnect();
}

// Replaces the device object, which destroys the previous one, so no pointer to it may be kept
// across this call. keepPainted comes before Connect so that it already applies while the link is
// being opened.
void TWClamp::newDevice() {
    device_ = std::make_unique<TDevPLK>();
    keepPainted(*device_);
    device_->Connect(settings_);
}

// The caller must hold the result in a named local: the wait lasts as long as that object, and an
// unnamed one would end at once.
DeviceWait TWClamp::waitFor(int what) { return DeviceWait(this, *device_, forms::filled(texto(what), {name_})); }

void TWClamp::FillPorts() { FillPortList(port_, settings_); }

void TWClamp::showSpeed() {
    const QSignalBlocker block(speed_);
    // A speed that is not in the list gives -1, which leaves the box blank instead of showing a
    // wrong speed.
    speed_->setCurrentIndex(settings_.speed == 9600 ? 0 : settings_.speed == 19200 ? 1 : -1);
}

// Sets the texts of the window and asks the clamp for its serial number and version. If either
// request fails, its label shows the caption with nothing after it, and without a serial number
// name_ stays the bare "TSYCLAMP".
void TWClamp::InitTexts() {
    setWindowTitle(q(txt::kTituloPinza));
    // These three use what findChild returns without a test, so each name passed to them must be
    // one the constructor gave to a widget of that type.
    auto button = [this](const char* name, int id) { findChild<QPushButton*>(QLatin1String(name))->setText(q(id)); };
    auto text = [this](const char* name, int id) { findChild<QLabel*>(QLatin1String(name))->setText(q(id)); };
    auto group = [this](const char* name, int id) { findChild<QGroupBox*>(QLatin1String(name))->setTitle(q(id)); };
    button("BAceptar", txt::kSalir);
    button("BRefrescar", txt::kRefrescar);
    button("BBorrar", txt::kBorrar);
    button("BLeer", txt::kDescargar);
    button("BEnviarPC", txt::kEnviarHoraPC);
    button("BEnviar", txt::kEnviarHora);
    button("BActualizar", txt::kLeerReloj);
    button("BMonitorizar", txt::kMonitorizar);
    button("BParametros", txt::kEnviarSetup);
    text("LPuerto", txt::kPuerto);
    text("LVelocidad", txt::kVelocidad);
    text("LTipo", txt::kTipo);
    text("LUmbral", txt::kUmbral);
    text("LInicio", txt::kHoraInicio);
    text("LFin", txt::kHoraFin);
    text("LPeriodo", txt::kPeriodo);
    text("LEspera", txt::kEspera);
    group("GBDisparoValor", txt::kValoresDisparo);
    group("GBDisparoHora", txt::kHoraDisparo);
    group("GBParametros", txt::kParametros);
    group("GBFichero", txt::kFichero);
    group("GBReloj", txt::kReloj);
    time_->setText(q(txt::kActivarHora));
    {
        const QSignalBlocker block(tipo_);
        tipo_->clear();
        // The order carries meaning: entry 0 is no trigger, and entry n stands for triggerType n -
        // 1 in ReadSetup and CBTipoChange.
        tipo_->addItems({q(txt::kNinguno), q(txt::kPromedio), q(txt::kMaximo), q(txt::kMinimo)});
    }
    promedios_->setText(q(txt::kPromedio));
    maximos_->setText(q(txt::kMaximo));
    minimos_->setText(q(txt::kMinimo));
    run_->setText(q(txt::kMarcha));
    stop_->setText(q(txt::kParo));
    fileName_->setText(QStringLiteral("%1 : %2").arg(q(txt::kNombreFichero), QLatin1String(kMemoryFile)));
    char reply[kReplyBuffer];
    QString serial, version;
    name_ = "TSYCLAMP";
    if (device_->SendCommand("IDF", reply, 1000)) {
        // The data begins after the first three characters of the reply. The length is capped, so
        // 12 characters of data would show as the first 10.
        serial = QString::fromLatin1(reply + 3, std::min(10, ReplyDataLength(reply)));
        const std::string bytes(reply + 3, static_cast<size_t>(std::min(10, ReplyDataLength(reply))));
        if (!bytes.empty()) name_ += " " + fx::strings::cp1252ToUtf8(bytes);
    }
    serial_->setText(QStringLiteral("%1 : %2").arg(q(txt::kNumeroSerie), serial));
    if (device_->SendCommand("VER", reply, 1000)) version = QString::fromLatin1(reply + 3, std::min(6, ReplyDataLength(reply)));
    version_->setText(QStringLiteral("%1 : %2").arg(q(txt::kVersion), version));
}

// Makes two separate requests. One that fails leaves its labels, and for the sizes fileSize_ too,
// as they were; BBorrarClick relies on that. The result is true in either case, so it does not
// tell whether the clamp answered.
bool TWClamp::ReadFileInfo() {
    std::string firstTime, lastTime;
    if (device_->ReadFileTimes(firstTime, lastTime)) {
        first_->setText(QStringLiteral("%1 : %2").arg(q(txt::kCreado), QString::fromLatin1(firstTime.c_str())));
        last_->setText(QStringLiteral("%1 : %2").arg(q(txt::kHasta), QString::fromLatin1(lastTime.c_str())));
    }
    int file = 0, memory = 0;
    if (device_->ReadFileSizes(file, memory)) {
        fileSize_ = file;
        size_->setText(QStringLiteral("%1 : %2").arg(q(txt::kTamanoBytes)).arg(file, 6, 10, QLatin1Char('0')));
        // Free space is the total less the file, padded to six digits: a file of 1200 in a memory
        // of 32000 shows 001200 and 030800.
        free_->setText(QStringLiteral("%1 : %2").arg(q(txt::kEspacioLibre)).arg(memory - file, 6, 10, QLatin1Char('0')));
    }
    repaint();
    return true;
}

// Copies the clamp's time into the two edits, where BEnviarClick takes it from. On failure they
// keep what they showed.
bool TWClamp::ReadClock() {
    ClampClock clock;
    if (!device_->ReadClock(clock)) return false;
    fecha_->setDate(QDate(clock.year, clock.month, clock.day));
    hora_->setTime(QTime(clock.hour, clock.minute, clock.second, 0));
    return true;
}

bool TWClamp::SendClock(const ClampClock& clock) { return device_->SendClock(clock); }

// Shows a value in an edit and its arrows without setting off their handlers. arrows may be null,
// as it is for the threshold, which has none.
void TWClamp::setEdit(QLineEdit* edit, QSpinBox* arrows, int value) {
    // Text that already matches is left alone, because setText would move the cursor to the end
    // while the user is typing.
    if (edit->text() != QString::number(value)) edit->setText(QString::number(value));
    if (arrows) {
        // Unblocked, the arrows would write the edit again and run its handler for a value that is
        // only being shown.
        const QSignalBlocker block(arrows);
        arrows->setValue(value);
    }
}

// Keeps the boxes and the device fields in step with the period. With a period of 1 both maxima
// and minima are unticked and cleared in the device; going back to 2 enables the boxes again but
// does not restore the ticks.
void TWClamp::applyPeriod() {
    // Maxima and minima need more than one sample per period.
    const bool several = device_->period > 1;
    for (QCheckBox* box : {maximos_, minimos_}) {
        box->setEnabled(several);
        if (!several) box->setChecked(false);
    }
    if (!several) device_->maxima = device_->minima = false;
}

void TWClamp::enableTimeEdits(bool on) {
    for (QSpinBox* s : {hourBegin_, minBegin_, hourEnd_, minEnd_}) s->setEnabled(on);
}

// Has the device object read the clamp's setup into its fields, then shows those fields. If the
// request fails, the window is left as it was. Edits not yet sent are replaced by what the clamp
// holds.
bool TWClamp::ReadSetup() {
    TDevPLK& d = *device_;
    if (!d.ReadSetup()) return false;
    promedios_->setChecked(d.averages);
    maximos_->setChecked(d.maxima);
    minimos_->setChecked(d.minima);
    // A frequency other than 50 or 60 leaves the buttons as they were.
    if (d.frequency == 50) rb50_->setChecked(true);
    if (d.frequency == 60) rb60_->setChecked(true);
    setEdit(periodo_, periodoArrows_, d.period);
    setEdit(espera_, esperaArrows_, d.wait);
    // A threshold of 0 means no trigger, whatever the type says. With a threshold of 250 and
    // triggerType 1 the index is 2, the maximum.
    const int index = d.threshold != 0 ? d.triggerType + 1 : 0;
    tipo_->setCurrentIndex(index);
    umbral_->setEnabled(index != 0);
    setEdit(umbral_, nullptr, d.threshold);
    {
        // Each change of these boxes calls storeTimes, which writes both ends. Unblocked, setting
        // the first hour would overwrite d.end with the old edits before it had been shown, and
        // turn a kNoTime into a real time.
        const QSignalBlocker b1(hourBegin_), b2(minBegin_), b3(hourEnd_), b4(minEnd_);
        // Minutes since midnight are split into hours and minutes: 495 gives 8 and 15. An end that
        // is off shows as 0:00.
        hourBegin_->setValue(d.start == kNoTime ? 0 : d.start / 60);
        minBegin_->setValue(d.start == kNoTime ? 0 : d.start % 60);
        hourEnd_->setValue(d.end == kNoTime ? 0 : d.end / 60);
        minEnd_->setValue(d.end == kNoTime ? 0 : d.end % 60);
    }
    // Off only when both ends are: a trigger the clamp holds shows ticked, and Send setup keeps it.
    time_->setChecked(d.start != kNoTime || d.end != kNoTime);
    enableTimeEdits(time_->isChecked());
    // Comes after the boxes are ticked, so that a period of 1 can untick maxima and minima again.
    applyPeriod();
    repaint();
    return true;
}

// setChecked does not emit clicked, so showing the state sends no command to the clamp.
void TWClamp::showRunState(bool running) {
    running_ = running;
    (running ? run_ : stop_)->setChecked(true);
}

bool TWClamp::ReadState() {
    ClampReading reading;
    if (!device_->ReadState(reading)) return false;
    showRunState(reading.running);
    // The highest threshold EUmbralChange will accept comes from the clamp, with its state.
    limit_ = reading.limit;
    return true;
}

// Sends the edited setup to the clamp. The user is asked first because sending empties the memory,
// and the last known file size goes with the question. Whether it succeeds or fails, the file
// details are read again, since the memory may have changed.
void TWClamp::BParametrosClick() {
    TDevPLK& d = *device_;
    // A setup with none of the three would record nothing, so it is refused before the clamp is
    // asked.
    if (!d.averages && !d.maxima && !d.minima) {
        errorBox(txt::kSinVariables);
        return;
    }
    // Unticking the box only disables the edits; this is where both ends become "off".
    // ChkBTimeClick writes them back from the edits when the box is ticked again.
    if (!time_->isChecked()) d.start = d.end = kNoTime;
    if (!forms::askBeforeLoss(name_ + ": " + texto(txt::kAvisoSetup), fileSize_)) return;
    const DeviceWait wait = waitFor(txt::kEsperaEnvio);
    int taken = 0;
    if (!d.WriteSetup(&taken)) {
        // What stopped it, and whether its "CLR" had already emptied the memory.
        fx::messages::show(forms::causeText(name_, d.LastOutcome()) + ". " +
                               texto(taken > 0 ? txt::kSetupNoEnviadoBorrado : txt::kSetupNoEnviado),
                           texto(txt::kError), fx::messages::Kind::Error);
        ReadFileInfo();
        return;
    }
    ReadFileInfo();
    // Read back so that the window shows the setup the clamp holds now, not just the one that was
    // sent.
    ReadSetup();
    ReadState();
    fx::messages::show(texto(txt::kSetupCambiado), texto(txt::kAviso), fx::messages::Kind::Information);
}

void TWClamp::BRefrescarClick() {
    const DeviceWait wait = waitFor(txt::kEsperaLectura);
    ReadFileInfo();
    ReadSetup();
    ReadState();
}

// Asks, sends "CLR" and counts the erase as done only if the data of the reply is exactly "ACK".
// Otherwise the sizes are read again to find out whether the memory is empty after all.
void TWClamp::BBorrarClick() {
    if (!forms::askBeforeLoss(forms::filled(texto(txt::kPreguntaBorrar), {name_}), fileSize_)) return;
    const DeviceWait wait = waitFor(txt::kEsperaBorrado);
    char reply[kReplyBuffer];
    const bool erased = device_->SendCommand("CLR", reply, 1000) && ReplyDataLength(reply) == 3 &&
                        std::strncmp(reply + 3, "ACK", 3) == 0;
    if (!erased) {
        // A garbled reply may hide an erase that took place: the sizes say what the clamp holds now.
        // An answer other than "ACK" is a refusal; the cause says which clamp, and why.
        const TDev::Outcome cause =
            device_->LastOutcome() == TDev::Outcome::Answered ? TDev::Outcome::Refused : device_->LastOutcome();
        // ReadFileInfo changes fileSize_ only if the clamp answers, so -1 left standing means the
        // size is unknown. The cause is taken before this, because the requests that follow may
        // replace LastOutcome.
        fileSize_ = -1;
        ReadFileInfo();
        ReadState();
        // A size of 0 shows that the memory is empty, so there is no failure to report. Both an
        // unread size and a file still there bring up the message.
        if (fileSize_ != 0)
            fx::messages::show(texto(txt::kFalloBorrar) + "\n" + forms::causeText(name_, cause), texto(0),
                               fx::messages::Kind::Warning);
        return;
    }
    ReadFileInfo();
    ReadState();
}

// Copies the clamp's memory into a file the user picks. The progress window takes the place of the
// DeviceWait used elsewhere, and also offers the cancel.
void TWClamp::BLeerClick() {
    SaveRequest request;
    request.title = texto(txt::kSeleccionarNombre);
    request.fileName = kMemoryFile;
    request.folder = documentsFolder();
    request.defaultExtension = "std";
    request.filters = filtersOf(texto(txt::kFiltroSTD));
    const std::string path = askSavePath(this, request);
    // No path means no file was chosen; nothing has been asked of the clamp yet.
    if (path.empty()) return;
    TTMonitorInfoDlg monitor(this);
    monitor.Requested(kMemoryFile);
    if (device_->DownloadFile(path, kMemoryFile, &monitor)) return;
    // A cancelled download also returns false, so it is told apart here from one that failed. The
    // progress window is hidden first so that it does not stand behind the message.
    if (monitor.Cancelled()) {
        monitor.hide();
        errorBox(txt::kFalloTransferencia);
        return;
    }
    forms::transferFailure(name_, device_->LastOutcome(), monitor, monitor.Begun(), monitor.Done());
}

// Sends the computer's time, then reads the clamp so that the edits show the time it took. If the
// sending fails, the edits are not touched.
void TWClamp::BEnviarPCClick() {
    // Read once, so that date and time belong to the same moment; two readings around midnight
    // could be a day apart.
    const QDateTime now = QDateTime::currentDateTime();
    const ClampClock clock{now.date().day(), now.date().month(), now.date().year(),
                           now.time().hour(), now.time().minute(), now.time().second()};
    const DeviceWait wait = waitFor(txt::kEsperaEnvio);
    if (SendClock(clock))
        ReadClock();
    else
        plainMessage(txt::kFalloEnviarReloj);
}

// Sends the date and time standing in the edits, whether typed by the user or left by the last
// ReadClock.
void TWClamp::BEnviarClick() {
    const DeviceWait wait = waitFor(txt::kEsperaEnvio);
    const QDate d = fecha_->date();
    const QTime t = hora_->time();
    if (!SendClock({d.day(), d.month(), d.year(), t.hour(), t.minute(), t.second()}))
        plainMessage(txt::kFalloEnviarReloj);
}

void TWClamp::BActualizarClick() {
    const DeviceWait wait = waitFor(txt::kEsperaLectura);
    if (!ReadClock()) plainMessage(txt::kFalloLeerReloj);
}

void TWClamp::BMonitorizarClick() {
    // The form borrows the device, which must stay in place until exec returns. The form is modal,
    // so the port cannot be changed from this window meanwhile.
    TTMonitorPLKForm form(this, device_.get());
    form.exec();
}

// With Stop checked the user is warned that the clamp is not recording; answering no keeps the
// window open.
void TWClamp::BAceptarClick() {
    if (stop_->isChecked() &&
        !fx::messages::askYesNo(texto(txt::kAvisoParo), texto(txt::kAviso), fx::messages::Kind::Warning))
        return;
    accept();
}

// Takes the port number from the entry's text and the system's name for the port from its data,
// then opens a new link with the other settings unchanged.
void TWClamp::CBComSelect(int index) {
    if (index < 0) return;
    settings_.port = port_->itemText(index).toInt();
    settings_.portName = port_->itemData(index).toString().toStdString();
    // The old link is closed before newDevice opens the next one, since the same port may have
    // been chosen again.
    device_->Disconnect();
    newDevice();
}

// Entry 0 is 9600 and the other is 19200. Each way of failing has its message, with NotChanged and
// LineRefused sharing one. The box is set again in every case, because the user's choice already
// shows there even if the change failed.
void TWClamp::CBSpeedSelect(int index) {
    const DeviceWait wait = waitFor(txt::kEsperaVelocidad);
    switch (device_->ChangeSpeed(settings_, index == 0 ? 9600 : 19200)) {
    case TDevPLK::SpeedResult::Done: break;
    case TDevPLK::SpeedResult::NoSetupMode: plainMessage(txt::kFalloEntrarSetup); break;
    case TDevPLK::SpeedResult::NotChanged:
    case TDevPLK::SpeedResult::LineRefused: plainMessage(txt::kFalloPuerto); break;
    case TDevPLK::SpeedResult::SetupModeKept: plainMessage(txt::kFalloSalirSetup); break;
    }
    showSpeed(); // the speed the link is at
}

void TWClamp::BStartRegister() {
    // Clicking a radio button that is already checked still emits clicked; running_ keeps that
    // from sending "RUN" a second time.
    if (running_) return;
    const DeviceWait wait = waitFor(txt::kEsperaEnvio);
    char reply[kReplyBuffer];
    if (device_->SendCommand("RUN", reply, 1000)) {
        running_ = true;
        return;
    }
    // The click has already checked Run, so a failure has to put Stop back.
    showRunState(false);
    plainMessage(txt::kFalloMarcha);
}

// The counterpart of BStartRegister: "HOL" is sent only while running, and a failure checks Run
// again because the clamp is taken to be still recording.
void TWClamp::BStopRegister() {
    if (!running_) return;
    const DeviceWait wait = waitFor(txt::kEsperaEnvio);
    char reply[kReplyBuffer];
    if (device_->SendCommand("HOL", reply, 1000)) {
        running_ = false;
        return;
    }
    showRunState(true);
    plainMessage(txt::kFalloParo);
}

// Choosing no trigger also sets the threshold to 0, the value by which ReadSetup recognises that
// there is none.
void TWClamp::CBTipoChange(int index) {
    TDevPLK& d = *device_;
    if (index <= 0) {
        umbral_->setEnabled(false);
        d.triggerType = 0;
        d.threshold = 0;
        umbral_->setText(QStringLiteral("0"));
        return;
    }
    // Entry 0 is taken by "none", so the types start one lower: entry 3, the minimum, is stored as
    // 2.
    d.triggerType = index - 1;
    umbral_->setEnabled(true);
}

// Tells the user when the text is not a number. value may be used only after true; the callers put
// the last accepted number back after false.
bool TWClamp::readEdit(QLineEdit* edit, int& value) {
    if (ReadEditNumber(edit->text().toStdString(), value)) return true;
    plainMessage(txt::kNoEsNumero);
    return false;
}

// Stores the threshold as it is typed. Text that is not a number is replaced by the threshold the
// device object holds.
void TWClamp::EUmbralChange() {
    int value = 0;
    if (!readEdit(umbral_, value)) {
        setEdit(umbral_, nullptr, device_->threshold);
        return;
    }
    // Out of range is moved to the nearest limit, not refused: with limit_ at 1000, typing 1500
    // gives 1000.
    value = std::min(std::max(value, 0), limit_);
    device_->threshold = value;
    // An edit the user has just emptied stays empty, so that a new number can be typed from the
    // start.
    if (!umbral_->text().isEmpty()) setEdit(umbral_, nullptr, value);
}

// Checks a number against its maximum and stores it in field, a member of the device object passed
// by reference. Anything too high is refused, not cut down: a period of 10801 brings a message and
// the earlier period returns.
bool TWClamp::limitedEdit(QLineEdit* edit, QSpinBox* arrows, int max, int& field) {
    int value = 0;
    const bool number = readEdit(edit, value);
    if (number && value > max) plainMessage(txt::kMayorQueMaximo);
    if (!number || value > max) {
        // field still holds the last accepted value here, as it is written only after the checks.
        setEdit(edit, arrows, field);
        return false;
    }
    field = value;
    return true;
}

void TWClamp::EPeriodoChange() {
    // Only an accepted period can change whether maxima and minima are allowed, so a refused one
    // leaves the boxes alone.
    if (limitedEdit(periodo_, periodoArrows_, kPeriodMax_s, device_->period)) applyPeriod();
}

void TWClamp::EEsperaChange() { limitedEdit(espera_, esperaArrows_, kWaitMax, device_->wait); }

void TWClamp::RB50Enter() {
    if (rb50_->isChecked()) device_->frequency = 50;
}
void TWClamp::RB60Enter() {
    if (rb60_->isChecked()) device_->frequency = 60;
}
// These three only copy the tick into the device object; the clamp learns of it when
// BParametrosClick sends the setup.
void TWClamp::CBPromediosEnter() { device_->averages = promedios_->isChecked(); }
void TWClamp::CBMaximosEnter() { device_->maxima = maximos_->isChecked(); }
void TWClamp::CBMinimosEnter() { device_->minima = minimos_->isChecked(); }

void TWClamp::ChkBTimeClick() {
    enableTimeEdits(time_->isChecked());
    // Turned on again after a send without it: what the edits show is what goes out, not the FFFF of "off".
    if (time_->isChecked()) storeTimes();
}

// Writes both ends as minutes since midnight, so 22:30 becomes 22 * 60 + 30 = 1350. Because every
// one of the four boxes ends up here, changing one also stores the other three as shown.
void TWClamp::storeTimes() {
    device_->start = hourBegin_->value() * 60 + minBegin_->value();
    device_->end = hourEnd_->value() * 60 + minEnd_->value();
}

void TWClamp::EdHourBeginChange() { storeTimes(); }
void TWClamp::EdMinBeginChange() { storeTimes(); }
void TWClamp::EdHourEndChange() { storeTimes(); }
void TWClamp::EdMinEndChange() { storeTimes(); }

} // namespace fieldkit

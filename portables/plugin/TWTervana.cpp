/*
 * Builds and runs the dialog for one Tervana recorder, with a device object the window owns and
 * widgets that mirror its fields. ReadDevice copies the recorder's state into the widgets, and
 * BParametrosClick checks the widgets, copies them back into the device fields and writes them in
 * setup mode. Actions that change the recorder from here, and the file download, first pass
 * inHold, which tests the run state last read. The link must exist before texts or data are asked
 * for, so the constructor connects first. Choosing another port replaces the device object, while
 * the modal dialogs borrow a raw pointer to it.
 */
#include "portables/plugin/TWTervana.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"
#include "portables/plugin/TCampaignsDlg.h"
#include "portables/plugin/TSelectVarTervanaDlg.h"
#include "portables/plugin/TTDownloadTervanaDlg.h"
#include "portables/plugin/DeviceWait.h"
#include "portables/plugin/TTMonitorInfoDlg.h"
#include "portables/plugin/TTervanaMonitor.h"
#include "portables/plugin/TWXJ4.h"
#include "portables/plugin/formtools.h"
#include "portables/plugin/textos.h"

#include <QButtonGroup>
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
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace fieldkit {
namespace {

using forms::failure;
using forms::named;
using forms::q;




// Reads the edit and not the arrows beside it, because the arrows clamp. With a 5 to 3600 range, a
// typed 2 gives 2 here while the arrows hold 5, so CheckSetup can still see and refuse it.
int editValue(const QLineEdit* edit) { return fx::numbers::leadingInt(edit->text().toStdString()); }

// An edit with arrows beside it: the arrows step within their range and write the edit; a number typed in the
// edit moves the arrows. The edit's text is the value.
QLineEdit* numberEdit(QWidget* parent, QGridLayout* grid, int row, int column, const char* name, const char* arrows,
                      int length, int min, int max, int initial) {
    // The range given here binds the arrows alone. A typed number is bound by the edit's length,
    // so its value still has to be tested before use.
    auto* edit = named(new QLineEdit(QString::number(initial), parent), name);
    edit->setMaxLength(length);
    auto* spin = named(new QSpinBox(parent), arrows);
    spin->setRange(min, max);
    spin->setValue(initial);
    // The spin box's own text is squeezed to nothing and the box fixed to a narrow strip, which
    // leaves the arrows as its visible part beside the real edit.
    if (auto* text = spin->findChild<QLineEdit*>()) text->setMaximumWidth(0);
    spin->setFixedWidth(20);
    QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
    QObject::connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
        // The block stops the arrows from writing back while the user types. With a range from 5
        // and the arrows at 30, typing 2 on the way to 250 clamps the arrows to 5; unblocked, that
        // change would replace the 2 in the edit with 5.
        const QSignalBlocker block(spin);
        spin->setValue(fx::numbers::leadingInt(text.toStdString()));
    });
    auto* row_ = new QHBoxLayout;
    row_->addWidget(edit);
    row_->addWidget(spin);
    grid->addLayout(row_, row, column);
    return edit;
}

// Setting the text also fires textChanged, so the arrows made by numberEdit follow without being
// set separately.
void setNumber(QLineEdit* edit, int value) { edit->setText(QString::number(value)); }

// The fields are filled by position as day, month, year, hour, minute, second, so this order must
// match the declaration of ClampClock. Fractions of a second are dropped.
ClampClock instantOf(const QDate& date, const QTime& time) {
    return {date.day(), date.month(), date.year(), time.hour(), time.minute(), time.second()};
}

// Device strings stay in their cp1252 bytes in the device object and are converted just for
// display, so a text sent back later is not altered by having been shown.
QString shown(const std::string& bytes) { return QString::fromStdString(fx::strings::cp1252ToUtf8(bytes)); }

} // namespace

// Builds the widgets, connects them, opens the link and makes the first full read. A failed read
// is reported but does not stop the window from opening; it then keeps its initial values, and the
// port, the speed or a refresh can be tried from there. The object names matter, since InitTexts
// finds the widgets by them.
TWTervana::TWTervana(QWidget* owner, const TCommPar& settings) : QDialog(owner), settings_(settings) {
    setObjectName(QStringLiteral("TWTervana"));
    // The window's own copy is changed, before newDevice connects with it; the caller's settings
    // stay as they were.
    settings_.dataBits = 8;
    auto* layout = new QVBoxLayout(this);
    auto label = [](QWidget* parent, const char* name) { return named(new QLabel(parent), name); };

    auto* top = new QHBoxLayout;
    serial_ = label(this, "LNumeroSerie");
    version_ = label(this, "LVersion");
    top->addWidget(serial_);
    top->addWidget(version_);
    layout->addLayout(top);

    auto* line = new QGridLayout;
    line->addWidget(label(this, "LCom"), 0, 0);
    port_ = named(new QComboBox(this), "CCom");
    line->addWidget(port_, 0, 1);
    line->addWidget(label(this, "LVelocidad"), 0, 2);
    speed_ = named(new QComboBox(this), "CVelocidad");
    // The order is relied on elsewhere: showSpeed and CBSpeedSelect both take index 0 as 9600 and
    // index 1 as 19200.
    speed_->addItems({QStringLiteral("9600"), QStringLiteral("19200")});
    line->addWidget(speed_, 0, 3);
    layout->addLayout(line);

    auto* params = named(new QGroupBox(this), "BorderParams");
    auto* pg = new QGridLayout(params);
    pg->addWidget(label(params, "LTensionNominal"), 0, 0);
    tension_ = named(new QLineEdit(QStringLiteral("220.0"), params), "ETensionNominal");
    tension_->setMaxLength(5);
    pg->addWidget(tension_, 0, 1);
    rb50_ = named(new QRadioButton(QStringLiteral("50 Hz"), params), "RB50");
    rb60_ = named(new QRadioButton(QStringLiteral("60 Hz"), params), "RB60");
    rb50_->setChecked(true);
    // Each pair is its own choice: the two pairs share a parent.
    auto* frequency = new QButtonGroup(params);
    frequency->addButton(rb50_);
    frequency->addButton(rb60_);
    auto* hz = new QHBoxLayout;
    hz->addWidget(rb50_);
    hz->addWidget(rb60_);
    pg->addLayout(hz, 0, 2, 1, 2);
    pg->addWidget(label(params, "LPrimarioCorriente"), 1, 0);
    primario_ = numberEdit(params, pg, 1, 1, "EPrimarioCorriente", "UDPrimarioCorriente", 4, 5, 3600, 5);
    pg->addWidget(label(params, "LPeriodo"), 1, 2);
    periodo_ = numberEdit(params, pg, 1, 3, "EPeriodo", "UDPeriodo", 4, 5, 3600, 5);
    pg->addWidget(label(params, "LCteTiempoV"), 2, 0);
    cteV_ = numberEdit(params, pg, 2, 1, "ECteTiempoV", "UDCteTiempoV", 2, 1, 60, 1);
    pg->addWidget(label(params, "LCteTiempoHz"), 2, 2);
    cteHz_ = numberEdit(params, pg, 2, 3, "ECteTiempoHz", "UDCteTiempoHz", 2, 1, 60, 1);
    pg->addWidget(label(params, "LCteTiempoA"), 3, 0);
    cteA_ = numberEdit(params, pg, 3, 1, "ECteTiempoA", "UDCteTiempoA", 2, 1, 60, 1);
    thd_ = named(new QRadioButton(params), "RBTHD");
    d_ = named(new QRadioButton(params), "RBD");
    thd_->setChecked(true);
    // Without a group of its own, choosing THD or D would clear the 50 or 60 Hz choice, because
    // radio buttons with one parent exclude each other by default.
    auto* distortion = new QButtonGroup(params);
    distortion->addButton(thd_);
    distortion->addButton(d_);
    auto* kind = new QHBoxLayout;
    kind->addWidget(thd_);
    kind->addWidget(d_);
    pg->addLayout(kind, 3, 2, 1, 2);
    campanya_ = named(new QComboBox(params), "CBCampanya");
    // The items are added in order from 0 to 9, so an item's index is the campaign number itself.
    // ReadDevice, ReadCampaign and BParametrosClick all use the index that way.
    for (int i = 0; i < 10; ++i) campanya_->addItem(QString::number(i));
    pg->addWidget(campanya_, 4, 0);
    campanyaText_ = label(params, "LCampanya");
    campanyaText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pg->addWidget(campanyaText_, 4, 1, 1, 3);

    auto* umbrales = named(new QGroupBox(params), "GBUmbrales");
    auto* ug = new QGridLayout(umbrales);
    ug->addWidget(label(umbrales, "LUmbralV"), 0, 0);
    umbralV_ = numberEdit(umbrales, ug, 0, 1, "EUmbralV", "UDUmbralV", 2, 0, 15, 0);
    ug->addWidget(label(umbrales, "LUmbralC"), 1, 0);
    umbralC_ = numberEdit(umbrales, ug, 1, 1, "EUmbralC", "UDUmbralC", 3, 0, 100, 0);
    ug->addWidget(label(umbrales, "LUmbralUC"), 2, 0);
    umbralUC_ = numberEdit(umbrales, ug, 2, 1, "EUmbralUC", "UDUmbralUC", 3, 0, 100, 0);
    pg->addWidget(umbrales, 5, 0, 1, 4);

    auto* trigger = named(new QGroupBox(params), "BorderTriggerTime");
    auto* tg = new QGridLayout(trigger);
    time_ = named(new QCheckBox(trigger), "ChkBTime");
    time_->setChecked(true);
    tg->addWidget(time_, 0, 0, 1, 3);
    auto datePicker = [](QWidget* parent, const char* name) {
        auto* p = named(new QDateEdit(QDate::currentDate(), parent), name);
        p->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        p->setCalendarPopup(true);
        return p;
    };
    auto timePicker = [](QWidget* parent, const char* name) {
        auto* p = named(new QTimeEdit(QTime::currentTime(), parent), name);
        p->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return p;
    };
    beginDate_ = datePicker(trigger, "DTPBeginDate");
    beginTime_ = timePicker(trigger, "DTPBeginTime");
    endDate_ = datePicker(trigger, "DTPEndDate");
    endTime_ = timePicker(trigger, "DTPEndTime");
    tg->addWidget(label(trigger, "LInicio"), 1, 0);
    tg->addWidget(beginDate_, 1, 1);
    tg->addWidget(beginTime_, 1, 2);
    tg->addWidget(label(trigger, "LFin"), 2, 0);
    tg->addWidget(endDate_, 2, 1);
    tg->addWidget(endTime_, 2, 2);
    pg->addWidget(trigger, 6, 0, 1, 4);
    auto* bParametros = named(new QPushButton(params), "BParametros");
    auto* bRefrescar = named(new QPushButton(params), "BRefrescar");
    auto* bVariables = named(new QPushButton(params), "BVariables");
    auto* bCampanya = named(new QPushButton(params), "BCampanya");
    auto* pb = new QHBoxLayout;
    for (QPushButton* b : {bParametros, bRefrescar, bVariables, bCampanya}) pb->addWidget(b);
    pg->addLayout(pb, 7, 0, 1, 4);
    layout->addWidget(params);

    auto* middle = new QHBoxLayout;
    auto* ficheros = named(new QGroupBox(this), "BorderFichero");
    auto* fl = new QVBoxLayout(ficheros);
    auto* bLeer = named(new QPushButton(ficheros), "BLeer");
    fl->addWidget(bLeer);
    middle->addWidget(ficheros);
    auto* reloj = named(new QGroupBox(this), "BorderReloj");
    auto* rg = new QGridLayout(reloj);
    fecha_ = datePicker(reloj, "DTDate");
    hora_ = timePicker(reloj, "DTTime");
    rg->addWidget(fecha_, 0, 0);
    rg->addWidget(hora_, 0, 1);
    auto* bEnviarPC = named(new QPushButton(reloj), "BEnviarPC");
    auto* bEnviar = named(new QPushButton(reloj), "BEnviar");
    auto* bActualizar = named(new QPushButton(reloj), "BActualizar");
    rg->addWidget(bEnviarPC, 1, 0);
    rg->addWidget(bEnviar, 1, 1);
    rg->addWidget(bActualizar, 2, 0, 1, 2);
    middle->addWidget(reloj);
    layout->addLayout(middle);

    auto* bottom = new QHBoxLayout;
    run_ = named(new QRadioButton(this), "RBRun");
    stop_ = named(new QRadioButton(this), "RBStop");
    // Both buttons are indicators: the user cannot press them, and ReadDevice marks one from the
    // run state. They exclude each other because both are direct children of the window.
    run_->setEnabled(false);
    stop_->setEnabled(false);
    auto* bMonitorizar = named(new QPushButton(this), "BMonitorizar");
    auto* bAceptar = named(new QPushButton(this), "BAceptar");
    bottom->addWidget(run_);
    bottom->addWidget(stop_);
    bottom->addStretch();
    bottom->addWidget(bMonitorizar);
    bottom->addWidget(bAceptar);
    layout->addLayout(bottom);

    connect(bParametros, &QPushButton::clicked, this, &TWTervana::BParametrosClick);
    connect(bRefrescar, &QPushButton::clicked, this, &TWTervana::BRefrescarClick);
    connect(bEnviarPC, &QPushButton::clicked, this, &TWTervana::BEnviarPCClick);
    connect(bEnviar, &QPushButton::clicked, this, &TWTervana::BEnviarClick);
    connect(bActualizar, &QPushButton::clicked, this, &TWTervana::BActualizarClick);
    connect(bMonitorizar, &QPushButton::clicked, this, &TWTervana::BMonitorizarClick);
    connect(bAceptar, &QPushButton::clicked, this, &TWTervana::BAceptarClick);
    connect(bLeer, &QPushButton::clicked, this, &TWTervana::BLeerClick);
    connect(bVariables, &QPushButton::clicked, this, &TWTervana::BVariablesClick);
    connect(bCampanya, &QPushButton::clicked, this, &TWTervana::BCampanyaClick);
    // The activated signal reports a choice by the user and not a change made by code, so filling
    // the lists or selecting an item after a read does not start a request to the recorder.
    connect(port_, &QComboBox::activated, this, &TWTervana::CBComSelect);
    connect(speed_, &QComboBox::activated, this, &TWTervana::CBSpeedSelect);
    connect(campanya_, &QComboBox::activated, this, &TWTervana::CBCampanyaChange);
    // The clicked signal does not fire when code calls setChecked, which is why ReadDevice calls
    // ChkBTimeClick itself after setting the box.
    connect(time_, &QCheckBox::clicked, this, &TWTervana::ChkBTimeClick);
    // Every button here asks the recorder something: none answers Return.
    forms::returnPresses(*this, nullptr);

    // The order of these calls matters: InitTexts asks the recorder for its serial number, so the
    // device must exist by then, and the wait below names the recorder by that serial number.
    FillPorts();
    showSpeed();
    newDevice(); // a link that did not connect makes every request fail
    InitTexts();
    bool read = false;
    {
        // The wait lives in this block so that it is gone before a failure message opens.
        const DeviceWait wait = waitFor(txt::kEsperaLectura);
        read = ReadDevice();
    }
    if (!read) failure(txt::kTvSetupNoLeido);
    adjustSize();
}

// The settings are saved before the link is closed, and they carry the port and the speed as
// chosen in this window.
TWTervana::~TWTervana() {
    if (!device_) return;
    device_->SaveSettings(settings_);
    device_->Disconnect();
}

// Starts over with a fresh device object on the current settings_. Nothing read through the
// previous object is carried over, and a pointer obtained earlier from Device() or device_.get()
// is no longer valid.
void TWTervana::newDevice() {
    device_ = std::make_unique<TDevTervana>();
    keepPainted(*device_);
    device_->Connect(settings_);
}

// The result must be kept in a named local variable, since a temporary would end the wait at the
// end of its own statement. The name shown comes from the serial number last read.
DeviceWait TWTervana::waitFor(int what) {
    return DeviceWait(this, *device_, forms::filled(texto(what), {forms::TervanaName(device_->serial)}));
}

void TWTervana::FillPorts() { FillPortList(port_, settings_); }

void TWTervana::showSpeed() {
    const QSignalBlocker block(speed_);
    // Any other speed (38400) selects nothing.
    speed_->setCurrentIndex(settings_.speed == 9600 ? 0 : settings_.speed == 19200 ? 1 : -1);
}

void TWTervana::InitTexts() {
    setWindowTitle(q(txt::kTvTitulo));
    // Tries the widget types in turn until one has a child of that name, so a single table serves
    // buttons, labels, boxes and options. A name that matches no widget is passed over silently,
    // so renaming a widget in the constructor also means changing the table.
    auto set = [this](const char* name, int id) {
        if (auto* b = findChild<QPushButton*>(QLatin1String(name))) b->setText(q(id));
        else if (auto* l = findChild<QLabel*>(QLatin1String(name))) l->setText(q(id));
        else if (auto* g = findChild<QGroupBox*>(QLatin1String(name))) g->setTitle(q(id));
        else if (auto* r = findChild<QRadioButton*>(QLatin1String(name))) r->setText(q(id));
        else if (auto* c = findChild<QCheckBox*>(QLatin1String(name))) c->setText(q(id));
    };
    const struct {
        const char* name;
        int id;
    } texts[] = {
        {"BAceptar", txt::kTvSalir},          {"BRefrescar", txt::kTvRefrescar},
        {"BEnviarPC", txt::kTvEnviarPC},      {"BEnviar", txt::kTvEnviar},
        {"BActualizar", txt::kTvLeerReloj},   {"BMonitorizar", txt::kTvMonitorizar},
        {"BParametros", txt::kTvEnviarSetup}, {"LCom", txt::kPuerto},
        {"LVelocidad", txt::kVelocidad},      {"BorderTriggerTime", txt::kTvHoraDisparo},
        {"BorderParams", txt::kTvParametros}, {"LInicio", txt::kTvInicio},
        {"LFin", txt::kTvFin},                {"ChkBTime", txt::kTvActivarDisparo},
        {"LPeriodo", txt::kTvPeriodo},        {"BorderFichero", txt::kTvFicheros},
        {"BorderReloj", txt::kTvReloj},       {"LCteTiempoV", txt::kTvCteV},
        {"LCteTiempoHz", txt::kTvCteHz},      {"LCteTiempoA", txt::kTvCteA},
        {"RBTHD", txt::kTvTHD},               {"RBD", txt::kTvD},
        {"BVariables", txt::kTvVariables},    {"BCampanya", txt::kTvCampanyas},
        {"GBUmbrales", txt::kTvUmbrales},     {"LUmbralV", txt::kTvUmbralV},
        {"LUmbralC", txt::kTvUmbralC},        {"LUmbralUC", txt::kTvUmbralUC},
        {"BLeer", txt::kTvDescargar},         {"RBRun", txt::kTvMarcha},
        {"RBStop", txt::kTvParo},             {"LTensionNominal", txt::kTvTensionNominal},
        {"LPrimarioCorriente", txt::kTvPrimario},
    };
    for (const auto& t : texts) set(t.name, t.id);
    // The serial number and version labels are not in the table because their texts include values
    // from the recorder. Calling InitTexts therefore sends requests over the link.
    readIdentity();
}

// Keeps the serial number in the device object as well as on the label, since waits and failure
// messages build the recorder's name from it.
void TWTervana::readIdentity() {
    device_->serial = device_->ReadSerial();
    serial_->setText(QStringLiteral("%1 : %2").arg(q(txt::kNumeroSerie), shown(device_->serial)));
    version_->setText(QStringLiteral("%1 : %2").arg(q(txt::kVersion), shown(device_->ReadVersion())));
}

// Stops at the first failed step and returns false. A failed clock read changes nothing in the
// window; a failed setup read leaves the new clock and identity on show beside the earlier
// parameters. The caller holds the wait and reports the failure.
bool TWTervana::ReadDevice() {
    if (!ReadClock()) return false;
    readIdentity();
    TDevTervana& d = *device_;
    if (!d.ReadSetup()) return false;
    // A run state other than 0 or 1 leaves both marks as they were.
    if (d.runState == 1) run_->setChecked(true);
    if (d.runState == 0) stop_->setChecked(true);
    // The frequency is held in tenths of a hertz: 500 is 50 Hz and 600 is 60 Hz. BParametrosClick
    // writes the same two values.
    if (d.nominalFrequency == 500) rb50_->setChecked(true);
    if (d.nominalFrequency == 600) rb60_->setChecked(true);
    setNumber(periodo_, d.registerPeriod);
    tension_->setText(QString::fromStdString(NominalVoltageText(d.nominalVoltage)));
    setNumber(primario_, d.primaryCurrent);
    setNumber(cteV_, d.timeConstantV);
    setNumber(cteHz_, d.timeConstantHz);
    setNumber(cteA_, d.timeConstantA);
    if (d.distortionKind == 0) thd_->setChecked(true);
    if (d.distortionKind == 1) d_->setChecked(true);
    setNumber(umbralV_, d.thresholdV);
    setNumber(umbralC_, d.thresholdQuality);
    setNumber(umbralUC_, d.thresholdMicrocuts);
    // A campaign number outside 0 to 9 selects nothing instead of a wrong item.
    campanya_->setCurrentIndex(d.campaignNumber >= 0 && d.campaignNumber <= 9 ? d.campaignNumber : -1);
    campanyaText_->setText(shown(d.campaignText));
    auto showInstant = [this](const ClampClock& c, QDateEdit* date, QTimeEdit* time) {
        // Day 0 marks an instant that is not set. The pickers then show the present date and time,
        // which gives the user a usable starting point once the trigger is switched on.
        const bool set = c.day != 0;
        time_->setChecked(set);
        date->setDate(set ? QDate(c.year, c.month, c.day) : QDate::currentDate());
        time->setTime(set ? QTime(c.hour, c.minute, c.second, 0) : QTime::currentTime());
    };
    showInstant(d.triggerBegin, beginDate_, beginTime_);
    showInstant(d.triggerEnd, endDate_, endTime_);
    // Brings the four pickers in line with the box just set by code.
    ChkBTimeClick();
    repaint();
    return true;
}

// The edits are touched after a successful read and not before, so a failure leaves the previous
// clock on show.
bool TWTervana::ReadClock() {
    ClampClock clock;
    if (!device_->ReadClock(clock)) return false;
    fecha_->setDate(QDate(clock.year, clock.month, clock.day));
    hora_->setTime(QTime(clock.hour, clock.minute, clock.second, 0));
    return true;
}

bool TWTervana::SendClock(const ClampClock& clock) { return device_->SendClock(clock); }

// Tests the window's values against their limits and then asks the user to confirm the loss that
// sending brings; the answer is the result. It reads the widgets and sends nothing itself.
bool TWTervana::CheckSetup() {
    // Both limits are allowed values, and rows are tested from the top, so the first one out of
    // range is the one reported. A period of 4 fails against 5 and a period of 3600 passes. The
    // voltage limits are in tenths, so 1800 to 2800 means 180.0 to 280.0 V.
    const struct {
        int value, min, max, message;
    } tests[] = {
        {editValue(periodo_), 5, 3600, txt::kTvRangoPeriodo},
        {NominalVoltageTenths(tension_->text().toStdString()), 1800, 2800, txt::kTvRangoTension},
        {editValue(primario_), 1, 5000, txt::kTvRangoPrimario},
        {editValue(cteV_), 1, 60, txt::kTvRangoCteV},
        {editValue(cteHz_), 1, 60, txt::kTvRangoCteHz},
        {editValue(cteA_), 1, 60, txt::kTvRangoCteA},
        {editValue(umbralV_), 0, 15, txt::kTvRangoUmbralV},
        {editValue(umbralC_), 0, 100, txt::kTvRangoUmbralC},
        {editValue(umbralUC_), 0, 100, txt::kTvRangoUmbralUC},
    };
    for (const auto& t : tests) {
        if (t.value < t.min || t.value > t.max) {
            failure(t.message);
            return false;
        }
    }
    return forms::askBeforeLoss(forms::TervanaName(device_->serial) + ": " + texto(txt::kTvAvisoBorrado));
}

// Uses the remembered run state and sends no telegram. Any value other than 0 is refused, not just
// 1, so an unexpected state counts as not in hold.
bool TWTervana::inHold() {
    if (device_->runState == 0) return true;
    failure(txt::kTvRequiereParo);
    return false;
}

// Everything that can refuse the action comes first: ranges and confirmation, run state, then the
// campaign text. The device fields are overwritten after those tests, so a refused attempt leaves
// them as last read.
void TWTervana::BParametrosClick() {
    if (!CheckSetup()) return;
    // Tested before any telegram: a recorder in run mode is never put into setup mode.
    if (!inHold()) return;
    TDevTervana& d = *device_;
    // The text read last from the recorder, never a placeholder the window shows; one that cannot travel in a
    // telegram is refused before anything is sent.
    if (!TelegramText(d.campaignText)) {
        failure(txt::kTvSetupNoEnviado);
        return;
    }
    const DeviceWait wait = waitFor(txt::kEsperaEnvio);
    // Both instants are cleared first, so with the box unticked no trigger from an earlier read is
    // sent along.
    d.triggerBegin = d.triggerEnd = ClampClock{};
    if (time_->isChecked()) {
        d.triggerBegin = instantOf(beginDate_->date(), beginTime_->time());
        d.triggerEnd = instantOf(endDate_->date(), endTime_->time());
    }
    d.nominalFrequency = rb50_->isChecked() ? 500 : 600;
    d.registerPeriod = editValue(periodo_);
    d.nominalVoltage = NominalVoltageTenths(tension_->text().toStdString());
    d.primaryCurrent = editValue(primario_);
    d.timeConstantV = editValue(cteV_);
    d.timeConstantHz = editValue(cteHz_);
    d.timeConstantA = editValue(cteA_);
    d.thresholdV = editValue(umbralV_);
    d.thresholdQuality = editValue(umbralC_);
    d.thresholdMicrocuts = editValue(umbralUC_);
    d.distortionKind = thd_->isChecked() ? 0 : 1;
    // With no campaign selected the index is -1, which is sent as campaign 0.
    d.campaignNumber = std::max(0, campanya_->currentIndex());
    bool entered = false;
    TDev::Outcome refused = TDev::Outcome::Answered;
    // Two results are kept apart. If setup mode was not entered, the message gives the outcome of
    // that request; if it was entered but the write failed, the message says the setup was not
    // sent.
    const bool sent = d.InSetupMode([&d] { return d.WriteSetup(); }, &entered, &refused);
    if (!entered)
        forms::requestFailure(forms::TervanaName(d.serial), refused);
    else if (!sent)
        failure(txt::kTvSetupNoEnviado);
}

void TWTervana::BRefrescarClick() {
    bool read = false;
    {
        // As in the constructor, the block ends the wait before the failure message opens.
        const DeviceWait wait = waitFor(txt::kEsperaLectura);
        read = ReadDevice();
    }
    if (!read) failure(txt::kTvSetupNoLeido);
}

void TWTervana::BEnviarPCClick() {
    if (!inHold()) return;
    const DeviceWait wait = waitFor(txt::kEsperaEnvio);
    // Date and time come from one reading of the PC clock. Two separate readings around midnight
    // could pair the old date with the new time.
    const QDateTime now = QDateTime::currentDateTime();
    if (SendClock(instantOf(now.date(), now.time()))) {
        // The clock is read back so that the edits show what the recorder now holds and not what
        // was sent.
        ReadClock();
        repaint();
    } else {
        failure(txt::kTvHoraNoEnviada);
    }
}

void TWTervana::BEnviarClick() {
    if (!inHold()) return;
    const DeviceWait wait = waitFor(txt::kEsperaEnvio);
    if (!SendClock(instantOf(fecha_->date(), hora_->time()))) failure(txt::kTvHoraNoEnviada);
}

// Reading the clock does not need hold mode, unlike the two actions that set it.
void TWTervana::BActualizarClick() {
    const DeviceWait wait = waitFor(txt::kEsperaLectura);
    if (!ReadClock()) failure(txt::kTvHoraNoLeida);
    repaint();
}

// The item's text is the port number and its data the port name, and both go into settings_ before
// the new link uses them. The old link is closed first, because newDevice connects the new object
// before the window could do anything else about the old one.
void TWTervana::CBComSelect(int index) {
    if (index < 0) return;
    settings_.port = port_->itemText(index).toInt();
    settings_.portName = port_->itemData(index).toString().toStdString();
    device_->Disconnect();
    newDevice();
}

void TWTervana::CBSpeedSelect(int index) {
    const DeviceWait wait = waitFor(txt::kEsperaVelocidad);
    // A refused or failed change falls through to showSpeed, which puts the list back. With the
    // link at 9600 and the recorder running, picking 19200 shows the hold message and the list
    // returns to 9600.
    if (inHold()) {
        switch (device_->ChangeSpeed(settings_, index == 0 ? 9600 : 19200)) {
        case TDevTervana::SpeedResult::Done:
        case TDevTervana::SpeedResult::NoSetupMode: break;
        case TDevTervana::SpeedResult::NotChanged: failure(txt::kTvVelocidadNoCambiada); break;
        case TDevTervana::SpeedResult::LineRefused: failure(txt::kTvLineaNoCambiada); break;
        }
    }
    showSpeed(); // the speed the link is at
}

void TWTervana::ChkBTimeClick() {
    for (QWidget* w : std::initializer_list<QWidget*>{beginDate_, beginTime_, endDate_, endTime_})
        w->setEnabled(time_->isChecked());
}

// Reads the text of the selected campaign into a local string first. On failure the label shows
// the undefined text while campaignText keeps what was last read, so the placeholder can never
// reach a telegram. It reports its own failure, so its callers ignore the result.
bool TWTervana::ReadCampaign() {
    const DeviceWait wait = waitFor(txt::kEsperaLectura);
    std::string text;
    if (!device_->ReadCampaign(campanya_->currentIndex(), text)) {
        failure(txt::kTvCampanyaNoLeida);
        campanyaText_->setText(q(txt::kTvIndefinido));
        return false;
    }
    device_->campaignText = text;
    campanyaText_->setText(shown(text));
    return true;
}

// The index is not needed, because ReadCampaign takes the selection from the list.
void TWTervana::CBCampanyaChange(int) { ReadCampaign(); }

void TWTervana::BMonitorizarClick() {
    TTervanaMonitor monitor(this, device_.get());
    runModal(monitor);
}

void TWTervana::BVariablesClick() {
    TSelectVarTervanaDlg dialog(this, device_.get());
    runModal(dialog);
}

void TWTervana::BCampanyaClick() {
    {
        // The dialog works on the same device object and is destroyed before the next request. The
        // text is then read again however the dialog was closed, since it may have changed there.
        TCampaignsDlg dialog(this, device_.get());
        runModal(dialog);
    }
    ReadCampaign();
}

void TWTervana::BAceptarClick() {
    // This is a warning and not a refusal: the window closes either way. It relies on the run
    // state last shown.
    if (stop_->isChecked())
        fx::messages::show(texto(txt::kTvRequiereMarcha), texto(txt::kAviso), fx::messages::Kind::Warning);
    accept();
}

// The result answers whether the caller may go on with the next file, so a skipped save dialog
// counts as true. The dates matter just when partial is set.
bool TWTervana::download(const char* fileName, const char* deviceName, int filter, const char* extension,
                         bool partial, const ClampClock& begin, const ClampClock& end) {
    SaveRequest request;
    request.title = texto(txt::kTvGuardarComo);
    request.fileName = fileName;
    request.folder = fx::files::documentsFolder();
    request.defaultExtension = extension;
    request.filters = filtersOf(texto(filter));
    const std::string path = askSavePath(this, request);
    if (path.empty()) return true; // skipped
    TTMonitorInfoDlg monitor(this);
    monitor.Requested(fileName);
    const bool done = partial ? device_->DownloadFileRange(path, deviceName, begin, end, &monitor)
                              : device_->DownloadFile(path, deviceName, &monitor);
    // A cancelled transfer leaves downloadFailure_ empty, so fileFailure then shows the file's
    // text without a cause.
    if (!done && !monitor.Cancelled())
        downloadFailure_ = forms::transferFailureText(forms::TervanaName(device_->serial), device_->LastOutcome(),
                                                      monitor.Begun(), monitor.Done());
    return done;
}

void TWTervana::fileFailure(int text) {
    // The file's own text, then the recorder named and the cause.
    std::string shown = texto(text);
    if (!downloadFailure_.empty()) shown += "\n" + downloadFailure_;
    fx::messages::show(shown, texto(txt::kError), fx::messages::Kind::Error);
}

// Fetches the chosen files one after the other, POF before STD. A failed POF ends the action,
// while a skipped one lets STD go ahead.
void TWTervana::BLeerClick() {
    if (!inHold()) return;
    TTDownloadTervanaDlg dialog(this, device_.get());
    if (runModal(dialog) != QDialog::Accepted) return;
    const ClampClock begin = instantOf(dialog.beginDate, dialog.beginTime);
    const ClampClock end = instantOf(dialog.endDate, dialog.endTime);
    // Clears the cause left by an earlier download, which would otherwise appear under a new
    // failure that has none of its own.
    downloadFailure_.clear();
    if (dialog.downloadPof &&
        !download("TERVANA.POF", kTervanaPof, txt::kTvFiltroPOF, "pof", dialog.partial, begin, end)) {
        fileFailure(txt::kTvPOFNoLeido);
        return;
    }
    if (dialog.downloadStd &&
        !download("TERVANA.STD", kTervanaStd, txt::kTvFiltroSTD, "std", dialog.partial, begin, end)) {
        fileFailure(txt::kTvSTDNoLeido);
        if (dialog.partial) {
            int size = 0, second = 0;
            device_->ReadSize("TERVANA.STD", size, second);
        }
    }
}

} // namespace fieldkit

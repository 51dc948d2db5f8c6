/*
 * Presents one GPRS image as a dialog and moves it between the controls, files and the analyser.
 * image_ holds the last image that read well and layout_ its layout; showForm fills the controls
 * from a GprsForm, and formOf overlays the controls on the image's own values. LoadFromFile and
 * SaveToFile are the common path for import, export, receive, send and the device copy. Receiving
 * and sending both pass through the exchange file, with the device copy written after it. A send
 * may pause for the synchronisation hosts, so sending_ and the disabled buttons bridge OnSend and
 * finishSend.
 */
#include "comms/setup/ui/CSetupGprsKVR.h"

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/setup/KvrImageHeader.h"
#include "comms/setup/ui/CSetupAlarmKVR.h"
#include "comms/setup/ui/AnalyserRestart.h"
#include "comms/setup/ui/SetupDeviceButtons.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/FormatText.h"
#include "platform/files.h"
#include "platform/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>

namespace {

using dmui::text;
using setupui::named;

std::string loadText(int id) { return GetResourceSource()->LoadText(id); }

QLineEdit* edit(QWidget* parent, int id, int length, bool masked = false) {
    auto* e = named<QLineEdit>(parent, id);
    e->setMaxLength(length);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QLabel* labelled(QWidget* parent, int id, int textId) {
    auto* l = named<QLabel>(parent, id);
    l->setText(text(textId));
    return l;
}

QGroupBox* group(QWidget* parent, int id, int textId) {
    auto* g = named<QGroupBox>(parent, id);
    g->setTitle(text(textId));
    return g;
}

// The length is capped at 256, the size of the reply buffers used here, so a reply that fills its
// buffer without a terminating zero is not read past its end.
std::string replyOf(const uint8_t* reply) {
    return std::string(reinterpret_cast<const char*>(reply), strnlen(reinterpret_cast<const char*>(reply), 256));
}

std::string chooseGprsFile(QWidget* parent, bool save) { return ChooseImageFile(parent, save, "gpr", 641, save ? 643 : 642); }

} // namespace

// Replaceable hook for the file choice. An empty function or an empty path means that nothing was
// chosen, and export and import then do nothing.
std::function<std::string(QWidget*, bool)> CSetupGprsKVR::fileDialog = chooseGprsFile;
int CSetupGprsKVR::timeSyncPort = kTimeSyncPort;

// The order matters: controls and connections first, then the time zone entries, the blank form,
// the visibility by hardware and last the device copy, which overwrites the blank form if it
// loads. Without a driver the dialog still edits, imports and exports.
CSetupGprsKVR::CSetupGprsKVR(CDeviceKVRRudo* driver, CCfgDevice& device, QWidget* owner)
    : QDialog(owner), driver_(driver), device_(device), image_(std::make_unique<CReadGPRSKVR>()) {
    setObjectName(QStringLiteral("CSetupGprsKVR"));
    setWindowTitle(text(630));
    ok_ = dmui::button(this, "1", 208, 158);
    send_ = dmui::button(this, "1007", 275, 176);
    receive_ = dmui::button(this, "1032", 276, 173);
    export_ = dmui::button(this, "1008", 320, 168);
    import_ = dmui::button(this, "1033", 319, 166);
    defaults_ = dmui::button(this, "1034", 668, 329);

    auto* apn = group(this, 1045, 631);
    apnServer_ = edit(apn, 1469, 25);
    apnUser_ = edit(apn, 1471, 25);
    apnPassword_ = edit(apn, 1473, 25, true);
    auto* apnForm = new QFormLayout(apn);
    apnForm->addRow(labelled(apn, 1468, 633), apnServer_);
    apnForm->addRow(labelled(apn, 1470, 635), apnUser_);
    apnForm->addRow(labelled(apn, 1472, 637), apnPassword_);

    auto* ftp = group(this, 1046, 632);
    ftp_ = named<QCheckBox>(ftp, 1386);
    ftp_->setText(text(662));
    ftpServer_ = edit(ftp, 1485, 15);
    ftpServer_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3}){0,3}")), ftpServer_));
    ftpUser_ = edit(ftp, 1477, 16);
    ftpPassword_ = edit(ftp, 1479, 16, true);
    auto* ftpForm = new QFormLayout(ftp);
    ftpForm->addRow(ftp_);
    ftpForm->addRow(labelled(ftp, 1474, 634), ftpServer_);
    ftpForm->addRow(labelled(ftp, 1476, 636), ftpUser_);
    ftpForm->addRow(labelled(ftp, 1478, 638), ftpPassword_);

    auto* files = group(this, 1044, 640);
    // Each pair is control id and text id. The order is that of the flags arrays in showForm and
    // formOf, and positions 4 and 5 are the boxes hidden by hardware, so all of these change
    // together.
    const std::pair<int, int> boxes[6] = {{1408, 490}, {1409, 493}, {1410, 491}, {1411, 492}, {1412, 257}, {1413, 655}};
    auto* fileRow = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        files_[i] = named<QCheckBox>(files, boxes[i].first);
        files_[i]->setText(text(boxes[i].second));
        fileRow->addWidget(files_[i]);
    }
    firstDate_ = named<QDateEdit>(files, 1480);
    firstDate_->setCalendarPopup(true);
    firstDate_->setDate(QDate::currentDate());
    firstTime_ = named<QTimeEdit>(files, 1481);
    firstTime_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    firstTime_->setTime(QTime::currentTime());
    period_ = named<QLineEdit>(files, 1484);
    LimitDigits(*period_, 2);
    period_->setText(QStringLiteral("1"));
    auto* first = new QHBoxLayout;
    first->addWidget(labelled(files, 1482, 639));
    first->addWidget(firstDate_);
    first->addWidget(firstTime_);
    first->addWidget(labelled(files, 1483, 644));
    first->addWidget(period_);
    auto* filesBox = new QVBoxLayout(files);
    filesBox->addLayout(fileRow);
    filesBox->addLayout(first);

    auto* sync = group(this, 1047, 664);
    sync_ = named<QCheckBox>(sync, 1387);
    sync_->setText(text(663));
    host1_ = edit(sync, 1486, CReadGPRSKVR::kHostSize);
    host2_ = edit(sync, 1488, CReadGPRSKVR::kHostSize);
    zone_ = named<QComboBox>(sync, 1500);
    auto* syncForm = new QFormLayout(sync);
    syncForm->addRow(sync_, defaults_);
    syncForm->addRow(labelled(sync, 1475, 665), host1_);
    syncForm->addRow(labelled(sync, 1487, 666), host2_);
    syncForm->addRow(labelled(sync, 1489, 667), zone_);

    auto* buttons = new QHBoxLayout;
    for (CImageButton* b : {receive_, send_, import_, export_, ok_}) {
        buttons->addWidget(b);
        buttons->addStretch();
    }
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(apn);
    left->addWidget(ftp);
    auto* right = new QVBoxLayout;
    right->addWidget(files);
    right->addWidget(sync);
    columns->addLayout(left);
    columns->addLayout(right);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns);
    outer->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(send_, &QPushButton::clicked, this, &CSetupGprsKVR::OnSend);
    connect(receive_, &QPushButton::clicked, this, &CSetupGprsKVR::OnReceive);
    connect(export_, &QPushButton::clicked, this, &CSetupGprsKVR::OnExport);
    connect(import_, &QPushButton::clicked, this, &CSetupGprsKVR::OnImport);
    connect(defaults_, &QPushButton::clicked, this, &CSetupGprsKVR::OnSyncDefault);
    // clicked fires for the user's action but not for setChecked, which is why showForm calls both
    // slots itself after setting the boxes.
    connect(ftp_, &QCheckBox::clicked, this, &CSetupGprsKVR::OnFtpEnabled);
    connect(sync_, &QCheckBox::clicked, this, &CSetupGprsKVR::OnSyncEnabled);

    LoadTexts();
    // The controls of a fresh image, then the device's copy when there is one.
    GprsForm blank = GprsFormOf(*image_);
    // The fresh image is given the date and time already in the controls, so the blank form
    // proposes the present moment as the first transfer.
    blank.firstTransferValid = true;
    blank.firstTransfer = {firstDate_->date().year(), firstDate_->date().month(), firstDate_->date().day(),
                           firstTime_->time().hour(), firstTime_->time().minute(), firstTime_->time().second()};
    showForm(blank);
    // own has to outlive h: without a driver's hardware the reference points into the object that
    // own holds.
    std::unique_ptr<XCKVRHardware> own;
    const XCKVRHardware& h = hardware(own, driver_);
    files_[4]->setVisible(h.OptionBit(6));
    files_[5]->setVisible(h.IsExtendedModel());
    LoadDeviceCopy(driver_);
    if (!driver_)
        for (CImageButton* b : {send_, receive_})
            b->setEnabled(false);
}

CSetupGprsKVR::~CSetupGprsKVR() = default;

// The position of an entry is the value that showForm and formOf exchange as timeZoneEntry. The
// list must be filled before the first showForm, because an index into an empty combo box selects
// nothing.
void CSetupGprsKVR::LoadTexts() {
    for (int i = 0; i < kGprsTimeZones; ++i)
        zone_->addItem(QString::fromStdString(GprsTimeZoneText(i)));
}

std::string CSetupGprsKVR::ExchangeFile() const { return fx::files::dataFile("STD-PROG.GPR"); }

std::string CSetupGprsKVR::DeviceCopyFile() const {
    return fx::files::dataFile(device_.Download().GetGuidText() + ".GPR");
}

// Prefers the hardware the driver already knows; otherwise it loads one from the device record
// into own. The caller keeps own alive for as long as it uses the returned reference.
const XCKVRHardware& CSetupGprsKVR::hardware(std::unique_ptr<XCKVRHardware>& own, CDeviceKVRRudo* driver) const {
    if (driver && driver->Hardware())
        return *driver->Hardware();
    own = std::make_unique<XCKVRHardware>(device_);
    own->Load();
    return *own;
}

void CSetupGprsKVR::showForm(const GprsForm& f) {
    apnServer_->setText(setupui::shownText(f.apnServer));
    apnUser_->setText(setupui::shownText(f.apnUser));
    apnPassword_->setText(setupui::shownText(f.apnPassword));
    ftpServer_->setText(QString::fromStdString(f.ftpServer));
    ftpUser_->setText(setupui::shownText(f.ftpUser));
    ftpPassword_->setText(setupui::shownText(f.ftpPassword));
    // An image without a valid first transfer leaves the date and time controls as they stand.
    if (f.firstTransferValid) {
        firstDate_->setDate(QDate(f.firstTransfer.year, f.firstTransfer.month, f.firstTransfer.day));
        firstTime_->setTime(QTime(f.firstTransfer.hour, f.firstTransfer.minute, f.firstTransfer.second));
    }
    period_->setText(QString::number(f.period_h));
    const bool flags[6] = {f.std, f.event, f.evq, f.h24, f.stp, f.wat};
    for (int i = 0; i < 6; ++i)
        files_[i]->setChecked(flags[i]);
    ftp_->setChecked(f.ftpEnabled);
    ftp_->setEnabled(f.ftpBoxEnabled);
    sync_->setChecked(f.syncEnabled);
    sync_->setEnabled(f.syncControlsEnabled);
    host1_->setText(setupui::shownText(f.host1));
    host2_->setText(setupui::shownText(f.host2));
    zone_->setCurrentIndex(f.timeZoneEntry);
    // Both calls come last because they read the check marks, and for synchronisation also the
    // enabled state, that were set just above.
    OnFtpEnabled();
    OnSyncEnabled();
}

GprsForm CSetupGprsKVR::formOf() const {
    // Starting from the image keeps the form's fields that have no control here, such as whether
    // the FTP box may be used.
    GprsForm f = GprsFormOf(*image_);
    f.apnServer = setupui::bytes(apnServer_->text());
    f.apnUser = setupui::bytes(apnUser_->text());
    f.apnPassword = setupui::bytes(apnPassword_->text());
    f.ftpServer = ftpServer_->text().toStdString();
    f.ftpUser = setupui::bytes(ftpUser_->text());
    f.ftpPassword = setupui::bytes(ftpPassword_->text());
    const QDate d = firstDate_->date();
    const QTime t = firstTime_->time();
    f.firstTransferValid = d.isValid() && t.isValid();
    f.firstTransfer = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    // An empty period counts as 0 instead of being handed to the number parser.
    f.period_h = period_->text().isEmpty() ? 0 : AsciiToInt(period_->text().toStdString());
    bool* flags[6] = {&f.std, &f.event, &f.evq, &f.h24, &f.stp, &f.wat};
    for (int i = 0; i < 6; ++i)
        *flags[i] = files_[i]->isChecked();
    f.ftpEnabled = ftp_->isChecked();
    f.syncEnabled = sync_->isChecked();
    f.host1 = setupui::bytes(host1_->text());
    f.host2 = setupui::bytes(host2_->text());
    f.timeZoneEntry = zone_->currentIndex();
    return f;
}

void CSetupGprsKVR::OnFtpEnabled() {
    const bool on = ftp_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ftpServer_), static_cast<QWidget*>(ftpUser_),
                       static_cast<QWidget*>(ftpPassword_), static_cast<QWidget*>(firstDate_),
                       static_cast<QWidget*>(firstTime_), static_cast<QWidget*>(period_)})
        w->setEnabled(on);
    for (QCheckBox* b : files_)
        b->setEnabled(on);
}

void CSetupGprsKVR::OnSyncEnabled() {
    // A checked box that is itself disabled counts as off, so an image that does not allow the
    // synchronisation controls leaves hosts, zone and default button disabled too.
    const bool on = sync_->isChecked() && sync_->isEnabled();
    for (QWidget* w : {static_cast<QWidget*>(host1_), static_cast<QWidget*>(host2_), static_cast<QWidget*>(zone_),
                       static_cast<QWidget*>(defaults_)})
        w->setEnabled(on);
}

// Works on a temporary form and copies back just the two hosts, so other edits not yet stored stay
// in their controls.
void CSetupGprsKVR::OnSyncDefault() {
    GprsForm f = formOf();
    UseDefaultHosts(*image_, f);
    host1_->setText(setupui::shownText(f.host1));
    host2_->setText(setupui::shownText(f.host2));
}

// Reads into a separate image and swaps it in only after Read succeeds. The hardware word is
// needed on opening; visibility, layout_ and the controls then follow the new image. Returns false
// with the dialog unchanged on failure.
bool CSetupGprsKVR::LoadFromFile(const std::string& path, CDeviceKVRRudo* driver) {
    std::unique_ptr<XCKVRHardware> own;
    const XCKVRHardware& h = hardware(own, driver);
    // A new image: one that does not read leaves the dialog as it was.
    auto image = std::make_unique<CReadGPRSKVR>();
    if (!image->OpenRead(path, h.Word()))
        return false;
    if (!image->Read()) {
        image->Close();
        setupui::box(loadText(5080));
        return false;
    }
    image->Close();
    image_ = std::move(image);
    files_[4]->setVisible(h.OptionBit(6));
    files_[5]->setVisible(h.IsExtendedModel());
    layout_ = image_->GetLayout();
    showForm(GprsFormOf(*image_));
    return true;
}

// Writes the controls, not merely the loaded image. The header and the form are both settled
// before Write, and every refusal after opening closes the image and returns false. With a driver
// the analyser is asked for "VEX" and must answer; without one the header is built from the layout
// alone.
bool CSetupGprsKVR::SaveToFile(const std::string& path, CDeviceKVRRudo* driver) {
    std::unique_ptr<XCKVRHardware> own;
    const XCKVRHardware& h = hardware(own, driver);
    if (!image_->OpenWrite(path, h.Word()))
        return false;
    KvrImageHeader header;
    bool identified;
    if (driver) {
        uint8_t vex[256] = {};
        const bool answered = driver->SendCommand("VEX", vex, 7000);
        const std::string vexText = replyOf(vex);
        identified = answered && BuildKvrImageHeader(KvrImageKind::Gprs, layout_, nullptr, &vexText, header);
    } else {
        identified = BuildKvrImageHeader(KvrImageKind::Gprs, layout_, nullptr, nullptr, header);
    }
    if (!identified) {
        image_->Close();
        setupui::box(loadText(5008));
        return false;
    }
    std::string why;
    // why names the field that was refused: "period" is reported with the limits 1 and 24, "ftp
    // address" with 0 and 255, and anything else with a general message.
    if (!StoreGprsForm(formOf(), *image_, &why)) {
        image_->Close();
        if (why == "period")
            setupui::box(FormatText(5215, {std::string("1"), std::string("24")}));
        else if (why == "ftp address")
            setupui::box(FormatText(5215, {std::string("0"), std::string("255")}));
        else
            setupui::box(loadText(5050));
        return false;
    }
    image_->header = header;
    const bool written = image_->Write();
    // The image is closed even when Write failed, and both results go into the verdict.
    return ImageWritten(written, image_->Close(), path);
}

bool CSetupGprsKVR::SaveDeviceCopy(CDeviceKVRRudo* driver) { return SaveToFile(DeviceCopyFile(), driver); }

void CSetupGprsKVR::LoadDeviceCopy(CDeviceKVRRudo* driver) {
    if (HaveDeviceCopy(DeviceCopyFile()))
        LoadFromFile(DeviceCopyFile(), driver);
}

// Makes sure there is a link before a button talks to the analyser: an existing link is reused,
// otherwise one connection is tried and a failed one is closed again.
bool CSetupGprsKVR::connected() {
    if (!driver_)
        return false;
    // After the analyser fell silent on "SET" its link was closed; the next button meets it again.
    if (KvrFamily().link)
        return true;
    if (driver_->Connect(1) == 1)
        return true;
    driver_->Disconnect(true);
    return false;
}

void CSetupGprsKVR::enableButtons(bool on) {
    for (CImageButton* b : {ok_, send_, receive_, export_, import_, defaults_})
        b->setEnabled(on);
    // The loop enables the default-hosts button regardless of the synchronisation box, so its
    // state is worked out again here.
    if (on)
        OnSyncEnabled();
}

void CSetupGprsKVR::OnReceive() {
    if (sending_ || !connected())
        return;
    fx::messages::Busy wait;
    // The load must precede the copy, because SaveDeviceCopy writes what the controls and image_
    // hold. A failed transfer or an unreadable file therefore leaves the stored copy alone.
    if (driver_->ReceiveGprsFile(ExchangeFile()) && LoadFromFile(ExchangeFile(), driver_))
        SaveDeviceCopy(driver_);
}

// First half of a send. The exchange file is written before anything else, so a refused form stops
// here with the buttons still usable. The inner block ends the busy state before the wait for the
// hosts begins.
void CSetupGprsKVR::OnSend() {
    if (sending_ || !connected())
        return;
    {
        fx::messages::Busy wait;
        if (!SaveToFile(ExchangeFile(), driver_))
            return;
        SaveDeviceCopy(driver_);
    }
    // Set before the trigger starts: until finishSend clears it, a further send or receive returns
    // at once.
    sending_ = true;
    enableButtons(false);
    if (!sync_->isChecked() || layout_ == 0) {
        finishSend();
        return;
    }
    // Each host that failed gets its own warning, but the send goes on in either case.
    trigger_.Start(setupui::bytes(host1_->text()), setupui::bytes(host2_->text()),
                   [this](const std::vector<int>& failed) {
                       for (const int host : failed)
                           setupui::box(FormatText(5102, {int64_t{host}}), fx::messages::Kind::Warning);
                       finishSend();
                   },
                   timeSyncPort);
}

void CSetupGprsKVR::finishSend() {
    fx::messages::Busy wait;
    // Every way out of finishSend has to run this, or the buttons would stay disabled and later
    // sends would be ignored.
    const auto end = [this] {
        sending_ = false;
        enableButtons(true);
    };
    std::unique_ptr<XCKVRHardware> own;
    if (sync_->isChecked() && layout_ == 1 && !hardware(own, driver_).OptionBit(12)) {
        setupui::box(loadText(5103), fx::messages::Kind::Information);
        uint8_t reply[256] = {};
        bool answered = driver_->SendCommand("SET", reply, 7000);
        // An unanswered "SET" is repeated once after a wait. If the second try is silent too, the
        // link is closed and the image is not sent.
        if (!answered && RestartWait(100, {}))
            answered = driver_->SendCommand("SET", reply, 7000);
        if (!answered) {
            driver_->Disconnect(true);
            end();
            return;
        }
        const std::string set = replyOf(reply);
        // Skips the three leading characters and reads up to six digits: "$01000015" gives 15,
        // which is above 14 and opens the clock dialog with change dates. A reply of three
        // characters or fewer gives 0 and the plain clock dialog.
        const int v = set.size() > 3 ? AsciiToInt(std::string_view(set).substr(3, 6)) : 0;
        RunDeviceDialog(v > 14 ? DeviceDialog::ClockWithChangeDates : DeviceDialog::Clock, *driver_, device_, this);
    }
    // The analyser is restarted only when it took the file. The device copy is loaded afterwards
    // in both cases.
    if (driver_->SendGprsFile(ExchangeFile()))
        RestartAndWait();
    LoadDeviceCopy(driver_);
    end();
}

bool CSetupGprsKVR::RestartAndWait() {
    enableButtons(false);
    const bool back = driver_ && RestartKvrImageDevice(*driver_, device_, this, 648);
    enableButtons(true);
    return back;
}

void CSetupGprsKVR::OnExport() {
    const std::string path = fileDialog ? fileDialog(this, true) : std::string();
    // The null driver keeps export off the line: no "VEX" is sent and the hardware comes from the
    // device record. Import does the same.
    if (!path.empty())
        SaveToFile(path, nullptr);
}

void CSetupGprsKVR::OnImport() {
    const std::string path = fileDialog ? fileDialog(this, false) : std::string();
    if (!path.empty())
        LoadFromFile(path, nullptr);
}

// Registers the factories through which the shell opens the alarm and GPRS dialogs. Each runs its
// dialog modally and reports whether it was accepted.
void InstallKvrRudoSetupDialogs() {
    RegisterDeviceDialog(DeviceDialog::Alarms, [](CDevice& given, CCfgDevice& device, QWidget* owner) {
        std::unique_ptr<CDeviceKVRRudo> made;
        CSetupAlarmKVR dialog(RudoDriverOn(given, device, made), device, owner);
        return DeviceDialogResult{dialog.exec() == QDialog::Accepted, false};
    });
    RegisterDeviceDialog(DeviceDialog::Gprs, [](CDevice& given, CCfgDevice& device, QWidget* owner) {
        // Declared before the dialog so that it is destroyed after it: the dialog keeps a plain
        // pointer to the driver, which made may own.
        std::unique_ptr<CDeviceKVRRudo> made;
        CSetupGprsKVR dialog(RudoDriverOn(given, device, made), device, owner);
        return DeviceDialogResult{dialog.exec() == QDialog::Accepted, false};
    });
}

/*
 * Edits one meter setup through three tab pages that share a single record, setup_. Loading reads
 * a file into the record and then fills the pages; saving copies the pages back into the record
 * and writes it out. Receive and Send go through the working file, so the meter's data passes the
 * same load and save steps as a file on disk. Each transfer ends in finishTransfer, which keeps
 * the link for later use. Send, load and save stay disabled until the device's own setup file has
 * been loaded or a setup has been received.
 */
#include "comms/devices/ui/CSetupMRXDDlg.h"

#include "comms/devices/CDeviceMRXD.h"
#include "comms/devices/CPassword.h"
#include "comms/devices/ui/CDownFileMRXDDlg.h"
#include "comms/devices/ui/DownFileList.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/devices/CSetupLink.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/FormatText.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/numbers.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace {

std::string text(int id) { return GetResourceSource()->LoadText(id); }

void box(const std::string& message) { fx::messages::show(message, text(207), fx::messages::Kind::Error); }

// Shows the open or save dialog and returns the chosen path, or an empty string after Cancel. The
// home folder replaces the documents folder when that one is not defined or does not exist on
// disk.
std::string defaultFileDialog(QWidget* parent, bool save) {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = !docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath();
    QFileDialog dialog(parent, QString::fromStdString(text(save ? 336 : 335)), folder + "/STD-PROG.SET",
                       QString::fromStdString(text(334)));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("set");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

} // namespace

std::function<CSetupMRXDDlg::Pages(QWidget*, CCfgDevice&)> CSetupMRXDDlg::pageFactory;
std::function<std::string(QWidget*, bool)> CSetupMRXDDlg::fileDialog = defaultFileDialog;
std::function<void(QWidget*, CDeviceMRXD&, CCfgDevice&)> CSetupMRXDDlg::downloadDialog =
    [](QWidget* parent, CDeviceMRXD& driver, CCfgDevice& device) {
        CDownFileMRXDDlg dlg(driver, device, parent);
        dlg.exec();
    };

CSetupMRXDDlg::CSetupMRXDDlg(CCfgDevice& device, QWidget* parent)
    : QDialog(parent), device_(device), setup_(std::make_unique<CReadSetupMRXD>()) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("1033");
    // Without a factory the three page pointers stay null, which is why later code tests a page
    // before using it.
    if (pageFactory) pages_ = pageFactory(tabs_, device_);
    const int titles[3] = {514, 515, 530};
    for (int i = 0; i < 3; ++i) {
        // A blank widget stands in for a null page, so the tabs keep positions 0 to 2 and their
        // titles still match.
        QWidget* page = pages_[size_t(i)] ? static_cast<QWidget*>(pages_[size_t(i)]) : new QWidget(tabs_);
        tabs_->addTab(page, QString::fromStdString(text(titles[i])));
    }
    send_ = DownFileButton("1007", 275, this);
    receive_ = DownFileButton("1032", 276, this);
    load_ = DownFileButton("1066", 319, this);
    save_ = DownFileButton("1067", 320, this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {send_, receive_, load_, save_}) buttons->addWidget(b, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    // Loading a file needs a setup to start from; the meter can always be asked.
    for (QPushButton* b : {send_, load_, save_}) b->setEnabled(false);
    connect(send_, &QPushButton::clicked, this, [this] { Send(); });
    connect(receive_, &QPushButton::clicked, this, [this] { Receive(); });
    connect(load_, &QPushButton::clicked, this, [this] { LoadFromDisk(); });
    connect(save_, &QPushButton::clicked, this, [this] { SaveToDisk(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (QWidget* w = tabs_->widget(index)) w->setFocus();
    });
    resize(640, 480);
    // Comes last because it fills the pages and may enable the buttons, so both must exist by now.
    LoadDeviceSetupFile();
}

// Defined here because CReadSetupMRXD is only forward-declared in the header, and unique_ptr needs
// the complete type to delete it.
CSetupMRXDDlg::~CSetupMRXDDlg() = default;

// The device's GUID is the file name, so devices with different GUIDs keep separate setups in the
// same folder.
std::string CSetupMRXDDlg::DeviceSetupPath() const {
    return fx::files::dataFolder() + "/" + device_.Download().GetGuidText() + ".SET";
}

std::string CSetupMRXDDlg::WorkingSetupPath() { return fx::files::dataFolder() + "/STD-PROG.SET"; }

void CSetupMRXDDlg::enableFileButtons() {
    for (QPushButton* b : {send_, load_, save_}) b->setEnabled(true);
}

// Adds the selections of the two variable pages and shows the sum with the limit on the parameter
// page: 3 and 5 selected give 8. It only informs; the limit is not enforced here.
void CSetupMRXDDlg::ShowVariableCount() {
    int count = 0;
    if (pages_[1]) count += pages_[1]->SelectedCount();
    if (pages_[2]) count += pages_[2]->SelectedCount();
    const std::string heading = FormatText(596, {int64_t{count}, int64_t{CReadSetupMRXD::kMaxSentCodes}});
    if (pages_[0]) pages_[0]->SetHeading(QString::fromStdString(heading));
}

// Copies the pages into the record in tab order, then writes it. Only page 0 gets the driver, so
// only that page can check against the meter. A page that refuses ends the work before Save, and
// both ways out close the record.
bool CSetupMRXDDlg::SaveSetupFile(const std::string& path, CDeviceMRXD* driver) {
    setup_->Open(path);
    for (size_t i = 0; i < 3; ++i)
        if (pages_[i] && !pages_[i]->CopyTo(*setup_, i == 0 ? driver : nullptr)) {
            setup_->Close();
            return false;
        }
    const bool saved = setup_->Save();
    setup_->Close();
    if (!saved) box(FormatText(5001, {int64_t{CReadSetupMRXD::kMaxSentCodes}}));
    return saved;
}

// The pages are filled only after a successful load, so a failed one leaves the user's values on
// screen. No message is shown here; the caller gets false.
bool CSetupMRXDDlg::LoadSetupFile(const std::string& path) {
    setup_->Open(path);
    const bool loaded = setup_->Load();
    setup_->Close();
    if (!loaded) return false;
    for (CMrxdSetupPage* p : pages_)
        if (p) p->FillFrom(*setup_);
    ShowVariableCount();
    return true;
}

bool CSetupMRXDDlg::SaveDeviceSetup(CDeviceMRXD* driver) { return SaveSetupFile(DeviceSetupPath(), driver); }

void CSetupMRXDDlg::LoadDeviceSetupFile() {
    // Shown before the file is looked for, so the heading has a count even when the device has no
    // setup file yet.
    ShowVariableCount();
    std::error_code ec;
    // The error_code form of exists does not throw on a file system error; it yields false, which
    // is treated as no file.
    if (std::filesystem::exists(DeviceSetupPath(), ec) && LoadSetupFile(DeviceSetupPath())) {
        ShowVariableCount();
        enableFileButtons();
    }
}

void CSetupMRXDDlg::SaveToDisk() {
    const std::string path = fileDialog ? fileDialog(this, true) : std::string();
    if (!path.empty()) SaveSetupFile(path, nullptr);
}

void CSetupMRXDDlg::LoadFromDisk() {
    const std::string path = fileDialog ? fileDialog(this, false) : std::string();
    if (!path.empty()) LoadSetupFile(path);
}

// Uses the link the setup window can supply, and otherwise lets the driver connect by itself. Null
// means that the connection failed, and callers must stop there.
std::unique_ptr<CDeviceMRXD> CSetupMRXDDlg::makeDriver() {
    if (CLink* link = CSetupLink::OpenLink()) return std::make_unique<CDeviceMRXD>(device_, *link);
    auto driver = std::make_unique<CDeviceMRXD>(device_);
    if (driver->Connect(1) != 1) return nullptr;
    return driver;
}

// Takes over the driver, which is therefore destroyed when this returns.
void CSetupMRXDDlg::finishTransfer(std::unique_ptr<CDeviceMRXD> driver) {
    // The link stays open for the pages; the setup window's countdown closes it.
    CSetupLink::KeepFamilyLink(MrxdFamily().ownedLink, MrxdFamily().link, ReadDisconnectTimer());
    if (driver) driver->Disconnect(false);
}

void CSetupMRXDDlg::Receive() {
    fx::messages::Busy wait;
    auto driver = makeDriver();
    if (!driver) return;
    CSetupDeviceDialogScope busy(CSetupLink::Current());
    // The meter's setup lands in the working file first. The device's own copy is replaced only
    // after that file has also loaded into the pages.
    const bool read = driver->ReadSetup(WorkingSetupPath());
    finishTransfer(std::move(driver));
    if (read && LoadSetupFile(WorkingSetupPath())) {
        SaveDeviceSetup(nullptr);
        enableFileButtons();
        activateWindow();
    }
}

void CSetupMRXDDlg::Send() {
    fx::messages::Busy wait;
    auto driver = makeDriver();
    if (!driver) {
        if (QWidget* w = tabs_->currentWidget()) w->setFocus();
        return;
    }
    CSetupDeviceDialogScope busy(CSetupLink::Current());
    // Runs finishTransfer on each return below, whether the send succeeds, is refused or is
    // cancelled. It refers to `driver`, so it must be declared after it and go before it.
    struct Finish {
        CSetupMRXDDlg& dlg;
        std::unique_ptr<CDeviceMRXD>& driver;
        ~Finish() { dlg.finishTransfer(std::move(driver)); }
    } finish{*this, driver};
    uint8_t reply[16] = {};
    if (!MrxdSendRequest(27, nullptr, reply, 4000)) return;
    if (reply[5] != 0) {
        // The meter is locked: its password, compared here as the meter asks, never shown or logged.
        bool remember = false;
        std::string entry;
        if (!AskPassword(2, remember, entry)) return;
        // The number comes high byte first: 0x04 and 0xD2 give 4 * 256 + 210 = 1234.
        const int meter = reply[3] << 8 | reply[4];
        const auto number = fx::numbers::parseInt(entry);
        if (!number || *number != meter) {
            box(text(5044));
            return;
        }
    }
    // Yes offers the download before the meter gets a new setup, No goes straight on to the send,
    // and Cancel leaves the meter's setup as it is.
    const auto answer = fx::messages::show(text(505), windowTitle().toStdString(), fx::messages::Kind::Question,
                                           fx::messages::Buttons::YesNoCancel);
    if (answer == fx::messages::Answer::Cancel) return;
    if (answer == fx::messages::Answer::Yes && downloadDialog) downloadDialog(this, *driver, device_);
    // The driver goes along here, so a refusal by the parameter page stops the send before
    // WriteSetup.
    if (!SaveSetupFile(WorkingSetupPath(), driver.get())) return;
    SaveDeviceSetup(driver.get());
    if (!driver->WriteSetup(WorkingSetupPath())) box(text(5008));
    activateWindow();
    // Fills the pages again from the device's stored copy, so they show what was saved.
    LoadDeviceSetupFile();
}

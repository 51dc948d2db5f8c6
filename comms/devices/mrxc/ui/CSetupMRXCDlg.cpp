/*
 * Edits a meter's setup on three pages and moves it between the pages, setup files and the meter.
 * The record setup_ stands in the middle: loading fills it from a file and then the pages from it,
 * saving collects the pages into it and writes it out. The meter is reached only through the
 * exchange file, which ReadSetup fills and WriteSetup sends. A second file per device keeps the
 * last setup and is loaded again when the window is created. Each exchange gets its driver from
 * driver() and must give it back through release().
 */
#include "comms/devices/mrxc/ui/CSetupMRXCDlg.h"

#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/devices/mrxc/ui/CDownFileMRXCDlg.h"
#include "comms/devices/CSetupLink.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/FormatText.h"
#include "platform/files.h"
#include "platform/messages.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

namespace {

QString text(int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); }

// A page slot until the setup window's own pages fill it: shows nothing, keeps the record as loaded.
class EmptyPage : public CMrxcSetupPage {
public:
    // The widget belongs to its Qt parent; the page holds a plain pointer and does not delete it.
    explicit EmptyPage(QWidget* parent) : widget_(new QWidget(parent)) {}
    QWidget* Widget() override { return widget_; }
    // True means no objection, so an empty page does not stop a send.
    bool ToRecord(CReadSetupMRXC&, bool) override { return true; }
    void FromRecord(const CReadSetupMRXC&) override {}

private:
    QWidget* widget_;
};

QString documents() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !d.isEmpty() && QDir(d).exists() ? d : QDir::homePath();
}

// Returns an empty string for Cancel, which the callers take as nothing to do. A name typed
// without an extension gets "set", and opening accepts only a file that exists.
std::string fileDialog(QWidget* parent, bool save) {
    QFileDialog dialog(parent, text(save ? 336 : 335), documents() + "/STD-PROG.SET", text(334));
    dialog.setDefaultSuffix("set");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

} // namespace

CMrxcSetupPage::~CMrxcSetupPage() = default;

std::function<std::unique_ptr<CMrxcSetupPage>(int, CCfgDevice&, QWidget*)> CSetupMRXCDlg::pageFactory =
    [](int, CCfgDevice&, QWidget* parent) { return std::make_unique<EmptyPage>(parent); };
std::function<void(QWidget*, CDeviceMRXC&, CCfgDevice&)> CSetupMRXCDlg::downloadDialog =
    [](QWidget* parent, CDeviceMRXC& driver, CCfgDevice& device) {
        CDownFileMRXCDlg dialog(driver, device, parent);
        dialog.exec();
    };
std::function<std::string(QWidget*)> CSetupMRXCDlg::openDialog = [](QWidget* p) { return fileDialog(p, false); };
std::function<std::string(QWidget*)> CSetupMRXCDlg::saveDialog = [](QWidget* p) { return fileDialog(p, true); };

CSetupMRXCDlg::CSetupMRXCDlg(CCfgDevice& device, QWidget* parent) : QWidget(parent), device_(device) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("1033");
    for (int p = 0; p < 3; ++p) {
        pages_[size_t(p)] = pageFactory ? pageFactory(p, device_, tabs_) : nullptr;
        // An unset factory or one that returns null still yields a page, because the rest of the
        // class uses pages_ without null checks.
        if (!pages_[size_t(p)]) pages_[size_t(p)] = std::make_unique<EmptyPage>(tabs_);
    }
    tabs_->addTab(pages_[kParameters]->Widget(), text(422));
    tabs_->addTab(pages_[kRegisters]->Widget(), text(423));
    tabs_->addTab(pages_[kTariffs]->Widget(), text(450));
    const auto makeButton = [this](const char* id, int caption, bool enabled) {
        auto* b = new QPushButton(text(caption), this);
        b->setObjectName(id);
        b->setEnabled(enabled);
        return b;
    };
    // Only receiving is possible at first. The other three buttons wait for enableFileButtons,
    // which runs once a setup has been received or the last one loaded, so the pages hold real
    // values before they are sent or saved.
    send_ = makeButton("1007", 275, false);
    receive_ = makeButton("1032", 276, true);
    load_ = makeButton("1066", 319, false);
    save_ = makeButton("1067", 320, false);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {send_, receive_, load_, save_}) row->addWidget(b, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(row);
    connect(send_, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(receive_, &QPushButton::clicked, this, [this] { OnReceive(); });
    connect(load_, &QPushButton::clicked, this, [this] { OnLoadFromDisk(); });
    connect(save_, &QPushButton::clicked, this, [this] { OnSaveToDisk(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) {
        // The tab control can be empty for a moment, and currentWidget() is then null.
        if (tabs_->currentWidget()) tabs_->currentWidget()->setFocus();
    });
    resize(640, 440);
    loadLastSetup();
}

CSetupMRXCDlg::~CSetupMRXCDlg() {
    // The pages' widgets belong to the tab control; the pages go first.
    for (auto& p : pages_) p.reset();
}

// One name for all devices: every receive and every send overwrites it, so it is only a transfer
// file. What must last goes into LastSetupFile, whose name carries the device's GUID.
std::string CSetupMRXCDlg::ExchangeFile() const { return fx::files::dataFile("STD-PROG.SET"); }

std::string CSetupMRXCDlg::LastSetupFile() const { return fx::files::dataFile(device_.Download().GetGuidText() + ".SET"); }

void CSetupMRXCDlg::enableFileButtons() {
    for (QPushButton* b : {send_, load_, save_}) b->setEnabled(true);
}

// The count is taken from the registers and tariffs pages but shown on the parameters page. While
// showCount_ is off the caption is set to empty, which removes an earlier count.
void CSetupMRXCDlg::ShowVariableCount() {
    std::string caption;
    if (showCount_) {
        const int count = pages_[kRegisters]->SelectedCount() + pages_[kTariffs]->SelectedCount();
        caption = FormatText(596, {int64_t{count}, int64_t{kMaxVariables}});
    }
    pages_[kParameters]->SetCaption(caption);
}

// removeTab does not delete the page's widget, so the two pages keep their contents and can be
// inserted again. The test for a single tab keeps a repeated call from inserting them twice.
void CSetupMRXCDlg::enableVariableTabs(bool on) {
    if (on && tabs_->count() == 1) {
        tabs_->insertTab(1, pages_[kRegisters]->Widget(), text(423));
        tabs_->insertTab(2, pages_[kTariffs]->Widget(), text(450));
    } else if (!on) {
        while (tabs_->count() > 1) tabs_->removeTab(tabs_->count() - 1);
    }
    tabs_->setCurrentIndex(0);
}

// Type 0 has no variable pages. Only the step from 0 to another type brings them back: 0 to 2
// inserts the tabs and goes to the first, while 2 to 1 leaves the tabs and the current one alone.
void CSetupMRXCDlg::applyFileType(int type) {
    if (type == 0) {
        enableVariableTabs(false);
        showCount_ = false;
    } else if (lastFileType_ == 0) {
        enableVariableTabs(true);
        showCount_ = true;
    }
    lastFileType_ = type;
}

void CSetupMRXCDlg::FileTypeChanged(int type) {
    applyFileType(type);
    // Comes after applyFileType, which sets the showCount_ that decides between a count and an
    // empty caption.
    ShowVariableCount();
}

// Parameter 1 of the record is the file type and sets up the tabs before the pages are filled. The
// count comes last because it depends on the selections the pages have just taken over. When
// loading fails, the pages and tabs stay as they were.
bool CSetupMRXCDlg::LoadSetupFromFile(const std::string& path) {
    setup_.SetFile(path);
    if (!setup_.Load()) {
        setup_.CloseFile();
        return false;
    }
    applyFileType(static_cast<int>(setup_.GetParam(1)));
    setup_.CloseFile();
    for (auto& p : pages_) p->FromRecord(setup_);
    ShowVariableCount();
    return true;
}

// The pages write into the record already held in setup_, so what a page does not set keeps its
// loaded value. With forSend the parameters page can refuse, and then nothing is saved; without it
// the refusal is ignored.
bool CSetupMRXCDlg::SaveSetupToFile(const std::string& path, bool forSend) {
    setup_.SetFile(path);
    // The `&& false` makes the result false whatever CloseFile returns, so the file is closed and
    // the refusal reported in one statement.
    if (!pages_[kParameters]->ToRecord(setup_, forSend) && forSend) return setup_.CloseFile() && false;
    pages_[kRegisters]->ToRecord(setup_, forSend);
    pages_[kTariffs]->ToRecord(setup_, forSend);
    const bool saved = setup_.Save();
    setup_.CloseFile();
    return saved;
}

void CSetupMRXCDlg::loadLastSetup() {
    ShowVariableCount();
    std::error_code ec;
    // The error_code form keeps a file system error from throwing. A device without a saved setup
    // simply leaves the buttons disabled.
    if (!std::filesystem::is_regular_file(LastSetupFile(), ec) || !LoadSetupFromFile(LastSetupFile())) return;
    ShowVariableCount();
    enableFileButtons();
}

// An open setup link is reused; otherwise the driver connects by itself, and anything but 1 counts
// as failure. The caller gets null then and has nothing to release.
std::unique_ptr<CDeviceMRXC> CSetupMRXCDlg::driver() {
    if (CLink* link = CSetupLink::OpenLink()) return std::make_unique<CDeviceMRXC>(device_, *link);
    auto d = std::make_unique<CDeviceMRXC>(device_);
    if (d->Connect(1) != 1) return nullptr;
    return d;
}

// Takes the pointer by reference and leaves it null, so the driver must not be used after this
// call.
void CSetupMRXCDlg::release(std::unique_ptr<CDeviceMRXC>& d) {
    // The link stays open for the pages; the setup window's countdown closes it.
    CSetupLink::KeepFamilyLink(MrxcFamily().ownedLink, MrxcFamily().link, ReadDisconnectTimer());
    d->Disconnect(false);
    d.reset();
}

void CSetupMRXCDlg::OnReceive() {
    fx::messages::Busy wait;
    auto d = driver();
    if (!d) return;
    CSetupDeviceDialogScope busy(CSetupLink::Current());
    uint8_t reply[256] = {};
    d->SendCommand("", reply, 2500); // wakes the meter; the answer does not matter
    const bool received = d->ReadSetup(ExchangeFile());
    // Released before the pages are filled, since from here on only the exchange file is needed.
    release(d);
    if (received && LoadSetupFromFile(ExchangeFile())) {
        // Written only after the file has loaded, so a failed reading leaves the device's last
        // setup untouched.
        SaveSetupToFile(LastSetupFile(), false);
        setFocus();
        enableFileButtons();
    }
}

void CSetupMRXCDlg::OnSend() {
    fx::messages::Busy wait;
    auto d = driver();
    if (!d) {
        if (tabs_->currentWidget()) tabs_->currentWidget()->setFocus();
        return;
    }
    CSetupDeviceDialogScope busy(CSetupLink::Current());
    uint8_t reply[256] = {};
    d->SendCommand("", reply, 2500);
    const std::string title = GetResourceSource()->LoadText(207);
    const auto answer = fx::messages::show(GetResourceSource()->LoadText(461), title, fx::messages::Kind::Question,
                                           fx::messages::Buttons::YesNoCancel);
    // Yes opens the download dialog on the same connected driver, and the send goes on when it
    // closes. No sends at once.
    if (answer == fx::messages::Answer::Yes && downloadDialog) downloadDialog(this, *d, device_);
    // Cancel, or a time window that ends before it begins: nothing goes to the meter.
    if (answer == fx::messages::Answer::Cancel || !SaveSetupToFile(ExchangeFile(), true)) {
        release(d);
        if (tabs_->currentWidget()) tabs_->currentWidget()->setFocus();
        return;
    }
    // Saved before the meter is written, so the values survive a failed transfer, and the
    // loadLastSetup below shows them again in either case.
    SaveSetupToFile(LastSetupFile(), false);
    if (!d->WriteSetup(ExchangeFile()))
        fx::messages::show(GetResourceSource()->LoadText(5005), title, fx::messages::Kind::Error);
    release(d);
    loadLastSetup();
}

void CSetupMRXCDlg::OnLoadFromDisk() {
    const std::string path = openDialog ? openDialog(this) : std::string();
    // The buttons need no enabling here: this one is enabled together with the other two, so they
    // are already on.
    if (!path.empty()) LoadSetupFromFile(path);
}

void CSetupMRXCDlg::OnSaveToDisk() {
    const std::string path = saveDialog ? saveDialog(this) : std::string();
    // Saved without forSend, so a setup the parameters page would refuse to send can still be kept
    // on disk.
    if (!path.empty()) SaveSetupToFile(path, false);
}

/*
 * Hosts the setup pages of a KVR analyser and carries their common image between pages, files and
 * device. CreatePage builds the pages and loads the local copy; LoadSetupFile then spreads an
 * image over them, and WriteSetupFile collects it again. Button operations run inside deviceWait,
 * which resets cancelled_, and put their requests through aside, which skips them once the user
 * has cancelled. driver and release bracket the use of the line. The pages also share the context
 * from KvrSetupContext, whose memory type, version and limits must be set before the pages read
 * them.
 */
#include "comms/setup/ui/CSetupKVRDlg.h"

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/devices/ui/CDownFileKVRDlg.h"
#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CReadSetupKVR.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/devices/CSetupLink.h"
#include "comms/setup/SetupGeneral.h"
#include "comms/setup/ui/CWSetupKVR.h"
#include "comms/setup/ui/SetupWidgets.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/DialmarkWindows.h"
#include "comms/shell/FormatText.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using dmui::text;

std::string loadText(int id) { return GetResourceSource()->LoadText(id); }

// A reply that says no ("$01ERR...", "$01PASSW..."), not a line that only heard its own request or nothing.
bool refusal(const uint8_t* reply) {
    // Skips the three leading characters, as in "$01". The comparison reads up to eight bytes
    // whatever the reply's length, so callers pass a full, zeroed buffer.
    const auto at3 = [reply](const char* word) { return std::memcmp(reply + 3, word, std::strlen(word)) == 0; };
    return at3("ERR") || at3("PASSW");
}

// Stands in for a variable page that is not built: an empty page that keeps the image's list as loaded.
class StandInPage : public CKvrVariablePage {
public:
    StandInPage(KvrPage kind, QWidget* host) : kind_(kind), page_(new CWSetup(host)) {}
    CWSetup* Page() override { return page_; }
    void SetSetup(CReadSetupKVR& image) override {
        count_ = kind_ == KvrPage::Registers ? static_cast<int>(image.GetVariable(0)) : 0;
    }
    int GetSetup(CReadSetupKVR&, CDevice*) override { return count_; }
    int CountSelected() const override { return count_; }
    int GetRecordSize() const override { return 0; }

private:
    KvrPage kind_;
    CWSetup* page_;
    int count_ = 0;
};

// Position of a variable page in pages_. Parameters has no slot of its own and would fall into the
// default, so pageOf deals with it beforehand.
size_t slot(KvrPage page) {
    switch (page) {
    case KvrPage::Registers: return 0;
    case KvrPage::Harmonics: return 1;
    case KvrPage::VoltageHarmonics: return 2;
    default: return 3;
    }
}

int tabText(KvrPage page) {
    switch (page) {
    case KvrPage::Parameters: return 206;
    case KvrPage::Registers: return 397;
    case KvrPage::Flicker: return 659;
    // Both harmonics pages carry the same tab text.
    default: return 530;
    }
}

std::string replyText(const uint8_t* reply, size_t from, size_t n) {
    const std::string all(reinterpret_cast<const char*>(reply), strnlen(reinterpret_cast<const char*>(reply), 256));
    // A reply that ends before the wanted position gives an empty text; substr alone would throw
    // there.
    return all.size() > from ? all.substr(from, n) : std::string();
}

std::string documents() { return fx::files::documentsFolder(); }

std::string chooseFile(QWidget* parent, bool save) {
    QFileDialog dialog(parent, text(save ? 336 : 335), QString::fromStdString(documents() + "/STD-PROG.SET"),
                       text(334) + QStringLiteral(" (*.set *.SET)"));
    dialog.setDefaultSuffix(QStringLiteral("set"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save)
        dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

// Null when there is no device or its specific part is of another type. Callers then fall back to
// default values or skip the update.
CSetupKVR* specific(CCfgDevice* device) { return device ? dynamic_cast<CSetupKVR*>(device->Specific()) : nullptr; }

} // namespace

CKvrVariablePage::~CKvrVariablePage() = default;

std::function<std::unique_ptr<CKvrVariablePage>(KvrPage, QWidget*, CCfgDevice&, XCKVRHardware&)>
    CSetupKVRDlg::variablePageFactory;
std::function<void(QWidget*, CDeviceKVR&, CCfgDevice&)> CSetupKVRDlg::downloadDialog =
    [](QWidget* parent, CDeviceKVR& driver, CCfgDevice& device) {
        CDownFileKVRDlg dialog(driver, device, parent);
        dialog.exec();
    };
std::function<std::string(QWidget*, bool)> CSetupKVRDlg::fileDialog = chooseFile;

// Builds only the frame; pages and hardware need the device and wait for CreatePage. Save, load
// and send start disabled until enableImageButtons, while receive and factory setup are usable
// from the start.
CSetupKVRDlg::CSetupKVRDlg(QWidget* parent) : CWSetup(parent), image_(std::make_unique<CReadSetupKVR>()) {
    setObjectName(QStringLiteral("CSetupKVRDlg"));
    save_ = dmui::button(this, "1067", 320, 168);
    load_ = dmui::button(this, "1066", 319, 166);
    receive_ = dmui::button(this, "1032", 276, 173);
    send_ = dmui::button(this, "1007", 275, 176);
    factory_ = dmui::button(this, "1034", 661, 329);
    for (CImageButton* b : {save_, load_, send_})
        b->setEnabled(false);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("1033"));
    tabs_->setExpanding(false);
    stack_ = new QStackedWidget(this);

    auto* disks = new QHBoxLayout;
    disks->addWidget(load_);
    disks->addStretch();
    disks->addWidget(save_);
    auto* device = new QHBoxLayout;
    for (CImageButton* b : {send_, receive_, factory_}) {
        device->addStretch();
        device->addWidget(b);
    }
    device->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(tabs_);
    outer->addWidget(stack_, 1);
    outer->addLayout(disks);
    outer->addLayout(device);

    connect(send_, &QPushButton::clicked, this, &CSetupKVRDlg::OnSend);
    connect(receive_, &QPushButton::clicked, this, &CSetupKVRDlg::OnReceive);
    connect(factory_, &QPushButton::clicked, this, &CSetupKVRDlg::OnFactorySetup);
    connect(load_, &QPushButton::clicked, this, &CSetupKVRDlg::OnLoadFromDisk);
    connect(save_, &QPushButton::clicked, this, &CSetupKVRDlg::OnSaveToDisk);
}

CSetupKVRDlg::~CSetupKVRDlg() { Finish(); }

// The hardware is loaded first because the pages and the image depend on it. All four slots are
// filled before the local copy is loaded, since LoadSetupFile uses the pages without testing them
// for null.
int CSetupKVRDlg::CreatePage(QWidget* host, CCfgDevice* device) {
    CWSetup::CreatePage(host, device);
    setParent(host);
    hardware_ = std::make_unique<XCKVRHardware>(*device);
    hardware_->Load();
    image_->SetHardware(hardware_->Word());

    param_ = new CWSetupKVR(stack_);
    param_->Create(stack_, device, hardware_.get());
    param_->UpdateMemoryInfo = [this] { UpdateMemoryInfo(); };
    stack_->addWidget(param_);
    for (KvrPage kind : {KvrPage::Registers, KvrPage::Harmonics, KvrPage::VoltageHarmonics, KvrPage::Flicker}) {
        std::unique_ptr<CKvrVariablePage> page =
            variablePageFactory ? variablePageFactory(kind, stack_, *device, *hardware_) : nullptr;
        if (!page)
            page = std::make_unique<StandInPage>(kind, stack_);
        stack_->addWidget(page->Page());
        pages_[slot(kind)] = std::move(page);
    }
    setTabs(KvrInitialTabs());
    showPage(param_);
    // "IsParamVisible" 0 keeps the send button off for the life of the page.
    paramVisible_ = !LineSettingsLocked();
    LoadLocalCopy(nullptr);
    UpdateMemoryInfo();
    return 1;
}

// Can run more than once, as the destructor calls it again: pointers are cleared as their pages
// go. The page widget is deleted before its wrapper, through which it is reached, and visible_ is
// cleared because it may point to a deleted page.
int CSetupKVRDlg::Finish() {
    if (param_) {
        param_->Finish();
        delete param_;
        param_ = nullptr;
    }
    for (auto& page : pages_)
        if (page) {
            page->Page()->Finish();
            delete page->Page();
            page.reset();
        }
    visible_ = nullptr;
    return 1;
}

std::string CSetupKVRDlg::ExchangeFile() const { return fx::files::dataFile("STD-PROG.SET"); }

std::string CSetupKVRDlg::LocalCopyFile() const {
    return fx::files::dataFile(m_pDevice->Download().GetGuidText() + ".SET");
}

CKvrVariablePage* CSetupKVRDlg::variable(KvrPage page) const { return pages_[slot(page)].get(); }

CWSetup* CSetupKVRDlg::pageOf(KvrPage page) const {
    if (page == KvrPage::Parameters)
        return param_;
    CKvrVariablePage* v = variable(page);
    return v ? v->Page() : nullptr;
}

int CSetupKVRDlg::modelClass() const { return hardware_ ? hardware_->ModelKind() : 0; }
bool CSetupKVRDlg::flicker() const { return hardware_ && hardware_->OptionBit(19); }

// The choice depends on version_, so version_ has to be current before anyone asks for the
// harmonics page.
CKvrVariablePage* CSetupKVRDlg::harmonics() const { return variable(KvrHarmonicsPage(version_, modelClass())); }

// Rebuilds the tab bar with Parameters at index 0 and the given pages after it. Signals are
// blocked because removing and adding tabs changes the current index while tabPages_ still
// describes the old set. The unique connection keeps repeated rebuilds from calling OnTabChanged
// several times per change.
void CSetupKVRDlg::setTabs(const std::vector<KvrPage>& pages) {
    const QSignalBlocker quiet(tabs_);
    while (tabs_->count())
        tabs_->removeTab(tabs_->count() - 1);
    tabs_->addTab(text(tabText(KvrPage::Parameters)));
    for (KvrPage page : pages)
        tabs_->addTab(text(tabText(page)));
    tabPages_ = pages;
    tabs_->setCurrentIndex(0);
    connect(tabs_, &QTabBar::currentChanged, this, &CSetupKVRDlg::OnTabChanged, Qt::UniqueConnection);
}

void CSetupKVRDlg::showPage(CWSetup* page) {
    if (!page)
        return;
    visible_ = page;
    stack_->setCurrentWidget(page);
    page->show();
    page->raise();
    page->setFocus();
}

void CSetupKVRDlg::OnTabChanged(int index) {
    if (index == 0)
        showPage(param_);
    else if (index > 0 && index <= static_cast<int>(tabPages_.size()))
        showPage(pageOf(tabPages_[static_cast<size_t>(index - 1)]));
    UpdateMemoryInfo();
}

void CSetupKVRDlg::enableImageButtons() {
    load_->setEnabled(true);
    save_->setEnabled(true);
    if (paramVisible_)
        send_->setEnabled(true);
}

// Applies a setup file to all pages. Up to the swap of image_ a failure leaves the shown setup
// alone. After it the order is fixed: tabs, version_, context, then the pages, each step relying
// on the ones before. Returns false if the file could not be opened or read.
bool CSetupKVRDlg::LoadSetupFile(const std::string& path, CDeviceKVR*) {
    CKvrSetupContext& c = KvrSetupContext();
    // Starting value for setups below version 20; from 20 on the image's parameter 1 replaces it
    // further down.
    c.g_maxVariables = 300;
    // Read into a new image: one that does not read leaves the pages with the setup they show.
    auto image = std::make_unique<CReadSetupKVR>();
    if (!image->OpenForRead(path)) {
        // A local copy that is there but cannot be read would open the pages on their defaults without a word.
        if (const std::string why = fx::files::unreadableReason(path); !why.empty())
            setupui::box(loadText(5080) + " " + path + " (" + why + ")");
        return false;
    }
    image->SetHardware(hardware_ ? hardware_->Word() : 0);
    if (!image->Read()) {
        image->Close();
        setupui::box(loadText(5080));
        return false;
    }
    image->Close();
    image_ = std::move(image);
    const int v = image_->GetVersion();
    CSetupKVR* kvr = specific(m_pDevice);
    // Without a KVR-specific record the load assumes memory type 0, analyser type 2 and a battery
    // time of 900.
    c.g_memType = kvr ? kvr->MemType : 0;
    c.g_kvrType = kvr ? kvr->GetAnalyserType() : 2;
    battery_ = kvr ? kvr->BatteryTime : 900;

    setTabs(KvrSetupTabs(v, modelClass(), flicker()));
    showPage(param_);
    if (m_pHost)
        QMetaObject::invokeMethod(m_pHost, "OnSetupKVRType", Q_ARG(unsigned, static_cast<unsigned>(v)));

    // Set before harmonics() is called below, which picks its page by this version.
    version_ = v;
    bool eventOption = c.g_eventOption != 0;
    // From version 18 the image itself says whether the event option is on; for older ones the
    // value already in the context stands.
    if (v >= 18)
        eventOption = static_cast<int>(image_->GetParam(0)) != 0;
    if (v >= 20)
        c.g_maxVariables = static_cast<int>(image_->GetParam(1));
    c.SetSetupVersion(KvrSetupGeneration(v), eventOption);

    param_->SetSetup(image_.get(), c.g_memType, battery_);
    variable(KvrPage::Registers)->SetSetup(*image_);
    harmonics()->SetSetup(*image_);
    if (KvrUsesFlicker(v, flicker()))
        variable(KvrPage::Flicker)->SetSetup(*image_);
    return true;
}

// Collects the pages into the image and writes it. With a driver the header comes from the
// analyser's replies, without one from version_ and fixed beginnings. Each refusal closes the
// image and returns false before Write is reached.
bool CSetupKVRDlg::WriteSetupFile(const std::string& path, CDeviceKVR* driver) {
    CKvrSetupContext& c = KvrSetupContext();
    // The letter starts as 'G' on every write, so an 'A' or 'B' from an earlier one cannot linger
    // in the image.
    image_->RecordingLetter = 'G';
    if (!image_->OpenForWrite(path))
        return false;
    char versionText[16];
    // Six digits with leading zeros, the form in which the analyser's reply carries it: version 17
    // becomes "000017".
    std::snprintf(versionText, sizeof versionText, "%06d", version_);
    std::string version = versionText, identification = "0", firmware = "00";
    if (driver) {
        uint8_t idf[256] = {}, ver[256] = {}, set[256] = {};
        bool answered = false;
        aside([&] {
            // The chain stops at the first request that gets no answer, so a silent analyser costs
            // one timeout and not three.
            answered = driver->SendCommand("IDF", idf, 7000) && driver->SendCommand("VER", ver, 7000) &&
                       driver->SendCommand("SET", set, 7000);
            const int analyser = static_cast<int>(KvrReplyNumber(set, 6, -1));
            if (answered && (analyser == 17 || (analyser >= 22 && modelClass() == 3))) {
                uint8_t rnp[256] = {};
                // Asked only of version 17, or of 22 and above with model class 3. A number equal
                // to the device's address gives 'A', another one 'B'; without an answer the letter
                // stays 'G'.
                if (driver->SendCommand("RNP", rnp, 7000))
                    image_->RecordingLetter = KvrReplyNumber(rnp, 2, -1) == m_pDevice->GetAddress() ? 'A' : 'B';
            }
        });
        // A silent analyser leaves the previous file: nothing is committed before Write.
        if (!answered || cancelled_) {
            image_->Close();
            return false;
        }
        // The three leading characters of each reply are skipped. The identification becomes "0"
        // plus up to nine characters, the firmware "00" plus up to four.
        version = replyText(set, 3, 6);
        identification += replyText(idf, 3, 9);
        firmware += replyText(ver, 3, 4);
    }
    // The prefix "$00" gives the text the shape of a reply, so the same parser serves: "$00000017"
    // reads as 17. An analyser whose version differs from the loaded setup is refused here, before
    // any page is collected.
    if (KvrReplyNumber(reinterpret_cast<const uint8_t*>(("$00" + version).c_str()), 6, -1) != version_) {
        image_->Close();
        setupui::box(loadText(5030));
        return false;
    }
    image_->SetHeader(identification, firmware, version, 0);
    if (!param_->GetSetup(*image_, driver, c.g_memType, battery_)) {
        image_->Close();
        return false;
    }
    // The device record receives the battery time only after the parameter page has accepted its
    // values.
    if (CSetupKVR* kvr = specific(m_pDevice))
        kvr->SetBatteryTime(battery_);
    int n = variable(KvrPage::Registers)->GetSetup(*image_, driver) + harmonics()->GetSetup(*image_, driver);
    if (KvrUsesFlicker(version_, flicker()))
        n += variable(KvrPage::Flicker)->GetSetup(*image_, driver);
    // Setups below version 6 are held to 100 variables, later ones to the limit kept in the
    // context.
    const int limit = image_->GetVersion() >= 6 ? c.g_maxVariables : 100;
    if (n > limit) {
        image_->Close();
        setupui::box(FormatText(5001, {int64_t{limit - 1}}));
        return false;
    }
    image_->SetVariable(0, n);
    const bool written = image_->Write();
    // Close stands first so that it runs even when Write failed.
    return image_->Close() && written;
}

bool CSetupKVRDlg::SaveLocalCopy(CDeviceKVR* driver) { return WriteSetupFile(LocalCopyFile(), driver); }

// Resets the context to its defaults, takes over the record's values and loads the device's copy
// if there is one. The existence test keeps a device that was never read from raising a message,
// and its error_code form does not throw. The image buttons are enabled only after a successful
// load.
void CSetupKVRDlg::LoadLocalCopy(CDeviceKVR* driver) {
    CKvrSetupContext& c = KvrSetupContext();
    c.g_memType = 0;
    c.g_kvrType = 2;
    UpdateVariableCount();
    if (CSetupKVR* kvr = specific(m_pDevice)) {
        c.g_memType = kvr->MemType;
        c.g_kvrType = kvr->GetAnalyserType();
    }
    std::error_code error;
    if (std::filesystem::exists(LocalCopyFile(), error) && LoadSetupFile(LocalCopyFile(), driver)) {
        UpdateMemoryInfo();
        enableImageButtons();
    }
}

void CSetupKVRDlg::ReadFreeMemory(CDeviceKVR& driver) {
    uint8_t reply[256] = {};
    const bool answered = driver.SendCommand("FRR", reply, 1000);
    // Without an answer, or without a number in it, 1024 is assumed.
    KvrSetupContext().g_freeMemoryBytes = static_cast<int>(answered ? KvrReplyNumber(reply, 10, 1024) : 1024);
}

// Derives records and recording time from the parameter page's budget and period and the record
// sizes of the pages in use. It leaves the results in the context and on the parameter page, and
// has to run again whenever the tab, image or parameters change.
void CSetupKVRDlg::UpdateMemoryInfo() {
    if (!param_)
        return;
    CKvrSetupContext& c = KvrSetupContext();
    int period = 0;
    param_->GetMemoryBudget(c.g_stdMemoryKB, period);
    int bytes = variable(KvrPage::Registers)->GetRecordSize() + harmonics()->GetRecordSize();
    if (KvrUsesFlicker(version_, flicker()))
        bytes += variable(KvrPage::Flicker)->GetRecordSize();
    c.g_stdRecordBytes = bytes;
    const KvrMemorySummary m = KvrMemory(c.g_stdMemoryKB, period, bytes, c.g_memType);
    c.g_stdCapacitySeconds = static_cast<int>(m.capacity_s);
    param_->m_stdRecords = QString::fromStdString(KvrRecordsLine(m));
    param_->m_recordingTime = QString::fromStdString(KvrRecordingTimeLine(m));
    param_->ShowLabels();
    UpdateVariableCount();
}

void CSetupKVRDlg::UpdateVariableCount() {
    if (!param_)
        return;
    const CKvrSetupContext& c = KvrSetupContext();
    int n = variable(KvrPage::Registers)->CountSelected() + harmonics()->CountSelected();
    if (KvrUsesFlicker(version_, flicker()))
        n += variable(KvrPage::Flicker)->CountSelected();
    param_->m_variableCount = QString::fromStdString(KvrVariableCountLine(n, c.g_setupVersion, c.g_maxVariables));
    param_->ShowLabels();
}

// Gives a driver that is ready to talk, or null when the connection failed or was cancelled. A
// setup link that is already open is used without connecting anew. The caller hands the driver to
// release or closes it.
std::unique_ptr<CDeviceKVR> CSetupKVRDlg::driver() {
    if (CLink* open = CSetupLink::OpenLink())
        return std::make_unique<CDeviceKVR>(*m_pDevice, *open);
    auto d = std::make_unique<CDeviceKVR>(*m_pDevice);
    bool connected = false;
    aside([&] {
        connected = d->Connect(1) == 1;
        if (!connected)
            d->Disconnect(true);
    });
    if (connected && cancelled_) {
        // Cancelled as the line came up: it is closed again (a modem hangs up), beside the loop as well.
        cancelled_ = false;
        aside([&] { d->Disconnect(true); });
        cancelled_ = true;
    }
    return connected && !cancelled_ ? std::move(d) : nullptr;
}

// Ends an operation but may keep the line: a link owned by the family is handed to the setup link
// before the driver disconnects, and the disconnect timer then decides how long it stays. Accepts
// null.
void CSetupKVRDlg::release(std::unique_ptr<CDeviceKVR>& d) {
    if (visible_)
        visible_->setFocus();
    if (!d)
        return;
    CSetupLink* setup = CSetupLink::Current();
    if (setup && KvrFamily().ownedLink)
        setup->Adopt(std::move(KvrFamily().ownedLink), &KvrFamily().link);
    d->Disconnect(false);
    d.reset();
    ApplyDisconnectTimer();
}

// Offers to fetch the recordings before a step that may lose them. Only Cancel returns false and
// stops the caller; No goes on directly, and Yes goes on after the download dialog.
bool CSetupKVRDlg::offerDownload(CDeviceKVR& d) {
    const fx::messages::Answer a = fx::messages::show(loadText(451), loadText(207), fx::messages::Kind::Question,
                                                      fx::messages::Buttons::YesNoCancel);
    if (a == fx::messages::Answer::Cancel)
        return false;
    if (a == fx::messages::Answer::Yes && downloadDialog)
        downloadDialog(this, d, *m_pDevice);
    return true;
}

// Fetches the setup and the values around it in one wait, then applies them on the pages. The
// record gets memory type and battery time before LoadSetupFile, which reads them back from there.
// The local copy is written from the pages once the load has succeeded.
void CSetupKVRDlg::receiveWith(CDeviceKVR& d) {
    CSetupDeviceDialogScope busy(CSetupLink::Current());
    bool received = false;
    aside([&] {
        ReadFreeMemory(d);
        hardware_->Load();
        received = d.ReceiveSetupFile(ExchangeFile());
        if (!received)
            return;
        CKvrSetupContext& c = KvrSetupContext();
        // Stays 0 if the capacity request below goes unanswered, so the type of an earlier device
        // is not carried over.
        c.g_memType = 0;
        uint8_t reply[256] = {};
        if (d.SendCommand("RTD", reply, 7000))
            battery_ = static_cast<int>(KvrReplyNumber(reply, 4, battery_));
        int v = 0;
        if (d.SendCommand("SET", reply, 7000))
            v = static_cast<int>(KvrReplyNumber(reply, 6, 0));
        CSetupKVR* kvr = specific(m_pDevice);
        if (v >= 15 && kvr)
            kvr->HardVector = (d.Hardware() ? d.Hardware() : hardware_.get())->GetVectorHigh();
        if (d.SendCommand("CAP", reply, 7000))
            c.g_memType = KvrMemTypeFromCapacity(KvrReplyNumber(reply, 10, 0), v, modelClass());
        if (kvr) {
            kvr->SetMemType(c.g_memType);
            kvr->SetBatteryTime(battery_);
        }
    });
    if (cancelled_)
        return; // the person stopped it: nothing failed, nothing to apply
    if (!received) {
        // The transfer's own code is in the transfer log; the user needs to know nothing arrived.
        setupui::box(GetResourceSource()->LoadText(5105));
        return;
    }
    if (LoadSetupFile(ExchangeFile(), &d)) {
        UpdateMemoryInfo();
        SaveLocalCopy(&d);
        enableImageButtons();
        setFocus();
    }
}

void CSetupKVRDlg::OnReceive() {
    deviceWait(5241, [this] {
        auto d = driver();
        if (!d)
            return;
        receiveWith(*d);
        release(d);
    });
}

// Frame for every button operation that talks to the device. It sets the text aside shows and
// clears the last cancellation; without that, aside would refuse every request.
void CSetupKVRDlg::deviceWait(int what, const std::function<void()>& operation) {
    fx::messages::Busy wait;
    // The link stays open while the operation waits, whatever its idle time.
    CSetupDeviceDialogScope busy(CSetupLink::Current());
    waitText_ = DeviceWaitText(what, m_pDevice);
    cancelled_ = false;
    operation();
}

// Runs requests while the wait window is up and notes a cancellation. Once cancelled, later calls
// return false without running anything, so results captured by reference keep their starting
// values and callers must choose these to mean failure.
bool CSetupKVRDlg::aside(const std::function<void()>& requests) {
    if (cancelled_)
        return false;
    cancelled_ = !RunDeviceWait(window(), waitText_, requests);
    return !cancelled_;
}

void CSetupKVRDlg::OnSend() { deviceWait(5242, [this] { sendSetup(); }); }

void CSetupKVRDlg::sendSetup() {
    auto d = driver();
    if (!d)
        return;
    {
        // The inner block ends this scope before release hands the link back.
        CSetupDeviceDialogScope busy(CSetupLink::Current());
        int v = -1;
        bool heard = false;
        aside([&] {
            hardware_->Load();
            uint8_t reply[256] = {};
            if (d->SendCommand("SET", reply, 7000))
                v = static_cast<int>(KvrReplyNumber(reply, 6, 0));
            // Any first byte counts as heard, even if SendCommand reports failure: a refusal comes
            // from an analyser that is present, and only an empty buffer means silence.
            heard = reply[0] != 0;
        });
        // Nothing came back: no question about its recordings, nothing sent.
        const bool silent = !heard && !cancelled_;
        if (silent)
            setupui::box(setupui::deviceFailureText(*m_pDevice, 5150));
        if (v == 17 || (v == 22 && modelClass() == 3))
            setupui::box(loadText(5082), fx::messages::Kind::Warning);
        // The local copy changes only when the analyser took the setup.
        bool sent = false;
        // The conditions run left to right: nothing is asked after a cancellation or silence, and
        // no file is written once the user declines. WriteSetupFile also compares versions, so a
        // setup of another version is never sent.
        if (!cancelled_ && !silent && offerDownload(*d) && WriteSetupFile(ExchangeFile(), d.get()))
            aside([&] { sent = d->SendSetupFile(ExchangeFile(), version_); });
        if (sent && !cancelled_) {
            SaveLocalCopy(d.get());
            aside([&] {
                char wtd[16];
                // The number is padded to four places with blanks: a battery time of 900 gives
                // "WTD 900".
                std::snprintf(wtd, sizeof wtd, "WTD%4d", battery_);
                uint8_t reply[256] = {};
                d->SendCommand(wtd, reply, 7000);
            });
            if (visible_)
                visible_->setFocus();
            // Shows the pages from the copy just written, so they match what was sent.
            LoadLocalCopy(d.get());
        }
    }
    release(d);
}

void CSetupKVRDlg::OnFactorySetup() {
    if (!fx::messages::askBeforeLoss(FormatText(670, {fx::strings::cp1252ToUtf8(m_pDevice->GetName())}),
                                     loadText(207)))
        return;
    deviceWait(5243, [this] { restoreFactorySetup(); });
}

// Sends "DEF" and reads the resulting setup back. Unless one of the hardware bits 16 to 18 is set,
// the line settings have to be written again in between, which takes three connections: the first
// for "DEF", one at the default settings, and one at the remembered settings.
void CSetupKVRDlg::restoreFactorySetup() {
    auto d = driver();
    if (!d)
        return;
    const auto closeAll = [this](std::unique_ptr<CDeviceKVR>& x) {
        // The hang-up of a modem line waits for the modem: beside the loop, even after a Cancel.
        const bool wasCancelled = cancelled_;
        cancelled_ = false;
        aside([&] { x->Disconnect(true); });
        cancelled_ = cancelled_ || wasCancelled;
        x.reset();
        // Closing the setup link as well matters because driver() prefers an open link and would
        // otherwise go on with the old line settings.
        if (CSetupLink* setup = CSetupLink::Current())
            setup->Close();
    };
    if (!offerDownload(*d)) {
        release(d);
        return;
    }
    bool restored = false, refused = false;
    aside([&] {
        uint8_t reply[256] = {};
        restored = d->SendCommand("DEF", reply, 7000);
        // Tells an analyser that said no from one that said nothing; the failure message differs.
        refused = refusal(reply);
    });
    if (!restored) {
        closeAll(d);
        if (!cancelled_)
            setupui::box(setupui::deviceFailureText(*m_pDevice, refused ? 5151 : 5150));
        return;
    }
    const XCKVRHardware* identity = d->Hardware() ? d->Hardware() : hardware_.get();
    if (!identity->AnyOfBits16To18()) {
        // The analyser is back at the factory line settings: write the record's settings into it, then meet it
        // with them again.
        const CCfgDeviceCommPar remembered = m_pDevice->CommPar();
        const int address = m_pDevice->GetAddress();
        closeAll(d);
        m_pDevice->SetDefaultCommPar();
        d = driver();
        if (!d) {
            m_pDevice->SetCommPar(remembered);
            return;
        }
        const std::string wrs =
            EncodeWrs(address, remembered.Parity, remembered.DataBits, remembered.StopBits, remembered.Speed);
        // An empty text means there is no command to send; the record's settings are still
        // restored and tried.
        if (!wrs.empty())
            aside([&] {
                uint8_t reply[256] = {};
                d->SendCommand(wrs, reply, 7000);
            });
        closeAll(d);
        m_pDevice->SetCommPar(remembered);
        m_pDevice->SetAddress(address);
        d = driver();
        if (!d)
            return;
    }
    receiveWith(*d);
    release(d);
}

void CSetupKVRDlg::OnSaveToDisk() {
    const std::string path = fileDialog ? fileDialog(this, true) : std::string();
    // A null driver writes the setup as shown, without asking the analyser for header data or
    // comparing its version.
    if (!path.empty())
        WriteSetupFile(path, nullptr);
}

void CSetupKVRDlg::OnLoadFromDisk() {
    const std::string path = fileDialog ? fileDialog(this, false) : std::string();
    if (path.empty())
        return;
    // Changes the pages only: the device's local copy stays as it is until a later receive or send
    // writes it.
    LoadSetupFile(path, nullptr);
    UpdateMemoryInfo();
}

// The KVR-Rudo alarm and GPRS setup dialogs offscreen, over generated images and a scripted analyser on the
// manual clock: the layouts' limits and controls, the headers written with and without a device, a damaged
// image that changes nothing, the restart's SIM messages, the time-synchronisation hosts contacted without
// holding the window, the clock option, and screenshots.

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/setup/CReadAlarmKVR.h"
#include "comms/setup/CReadGPRSKVR.h"
#include "comms/setup/ui/CSetupAlarmKVR.h"
#include "comms/setup/ui/CSetupGprsKVR.h"
#include "comms/setup/ui/SetupDeviceButtons.h"
#include "comms/shell/DeviceGuid.h"
#include "comms/shell/FormatText.h"
#include "platform/files.h"
#include "platform/messages.h"

#include "tests/comms/setup/kvrimage_fixtures.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTabBar>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "setup_fakes.h"
#include "kvrsetup_fakes.h"
#include "setup_ui_fakes.h"

using fx::messages::Recorder;
using setuptest::child;
using setuptest::frame;
using setuptest::kModel;
using setuptest::message;
using setuptest::record;
using setuptest::screenshot;
using setuptest::storeHardware;

namespace {

std::string fixture(const std::string& name) { return kvrImageFixtures() + "/" + name; }

// Gives the permission bits alone, and 0 when the file cannot be read by stat, so a file that was
// never written fails a comparison with 0600 too.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777u : 0u;
}

// Bit 12 (4096), or-ed onto the model word handed to Rudo. With it set, a send goes on without
// message 5103 or the clock dialog.
constexpr uint32_t kClockOption = 1u << 12;

// A KVR-Rudo record at address 5 on COM1 and, when asked, its driver connected to a scripted analyser.
struct Rudo {
    setuptest::ProgramTexts texts;
    setuptest::Ports ports{{1}};
    Recorder rec{fx::messages::Answer::Ok};
    std::unique_ptr<CCfgDevice> device = record(6000);
    // A reply list is a script: the front is handed out and dropped while more than one is left.
    // "BOOTVER" starts as {boot frame, ""}, so the first poll meets the boot loader and later ones
    // meet silence.
    std::map<std::string, std::vector<std::string>> replies; // by command; the last one stays
    std::vector<DeviceDialog> dialogs;
    std::vector<int> waits;
    int bootDelay_ms = 0; // each "BOOTVER" answer takes this long
    // Declared after the record and the ports, so it is destroyed before them; the driver is built
    // on a reference to that record.
    std::unique_ptr<CDeviceKVRRudo> driver;
    std::string exported;

    explicit Rudo(uint32_t hardware = kModel(1)) {
        // The GUID names this record's .ALM and .GPR files, which the destructor deletes by the
        // same text. A fresh one keeps one test's copies from being found by the next.
        device->Download().SetGuid(NewGuid());
        device->SetAddress(5);
        storeHardware(*device, hardware);
        // "$05" repeats the address set above; what follows is the payload the header tests look
        // for in the written files.
        replies["IDF"] = {frame("$05ABCDEFGHIJK")};
        replies["VEX"] = {frame("$05ABCDEFGH")};
        replies["SET"] = {frame("$05000015")};
        replies["INI"] = {frame("$05ACK")};
        replies["VER"] = {frame("$050203")};
        replies["RTE"] = {frame("$0500")};
        replies["BOOTVER"] = {frame("$00BOOT"), ""};
        // Stands in for the analyser: a request is matched by the command text it contains, and a
        // request that matches nothing gets an empty reply, which is also how the tests write a
        // silent analyser.
        ports.answer = [this](const std::string& r, const fx::comm::LineSettings&) -> std::string {
            // "BOOTVER" contains "VER", so the "VER" entry has to decline such a request;
            // otherwise a boot loader poll could be answered with the version frame.
            for (auto& [command, list] : replies)
                if (r.find(command) != std::string::npos && !(command == "VER" && r.find("BOOTVER") != std::string::npos)) {
                    // Taken as a copy because the erase below destroys the list's front string.
                    const std::string reply = list.front();
                    // Time moves on the manual clock only when something advances it; the delay
                    // lets polling that is answered without end use up its time limit.
                    if (command == "BOOTVER" && bootDelay_ms)
                        ports.clock.advance(bootDelay_ms);
                    if (list.size() > 1)
                        list.erase(list.begin());
                    return reply;
                }
            return {};
        };
        // No dialog opens: the kind is noted and a fixed result returned, so a test can compare
        // the exact list of dialogs that would have been shown.
        SetDeviceDialogRunner([this](DeviceDialog kind, CDevice&, CCfgDevice&, QWidget*) {
            dialogs.push_back(kind);
            return DeviceDialogResult{true, false};
        });
        // The requested pause is noted and added to the manual clock, so a wait of 180000 ms takes
        // no real time but still counts in elapsed-time checks.
        SetRestartWaiter([this](int ms, const std::function<bool()>&) {
            waits.push_back(ms);
            ports.clock.advance(ms);
            return true;
        });
        exported = fx::files::dataFile("exported.img");
        // Both hooks are static and read importFrom at the moment of the call, so a test may set
        // the path after its dialog is built.
        CSetupAlarmKVR::fileDialog = CSetupGprsKVR::fileDialog = [this](QWidget*, bool save) {
            return save ? exported : importFrom;
        };
    }
    // The hooks and the port are shared by all tests and the lambdas hold this object's address,
    // so they are put back here; left in place, they would be called on a dead object.
    ~Rudo() {
        // Disconnecting comes first, while the scripted ports and the record are still alive.
        if (driver)
            driver->Disconnect(true);
        SetDeviceDialogRunner({});
        SetRestartWaiter({});
        CSetupAlarmKVR::fileDialog = CSetupGprsKVR::fileDialog = {};
        CSetupGprsKVR::timeSyncPort = kTimeSyncPort;
        for (const char* ext : {".ALM", ".GPR"})
            std::filesystem::remove(fx::files::dataFile(device->Download().GetGuidText() + ext));
        // Few tests write all of these files; removing one that does not exist just returns false.
        std::filesystem::remove(exported);
        std::filesystem::remove(XCKVRHardware(*device).FilePath());
    }
    CDeviceKVRRudo* connect() {
        driver = std::make_unique<CDeviceKVRRudo>(*device);
        EXPECT_EQ(driver->Connect(1), 1);
        // As after a password check: every request carries the field.
        KvrFamily().passwordMode = 2;
        return driver.get();
    }
    // Looks for the exact text among everything recorded so far. A test that expects the same
    // message again, or wants a later one alone, clears rec.messages first.
    bool told(const std::string& text) const {
        for (const auto& m : rec.messages)
            if (m.text == text)
                return true;
        return false;
    }
    std::string importFrom;
};

// A range past the end gives an empty string instead of reading outside the buffer, so a file that
// is too short shows up as a failed comparison.
std::string bytesAt(const fxtest::Bytes& b, size_t from, size_t n) {
    return from + n <= b.size() ? std::string(b.begin() + long(from), b.begin() + long(from + n)) : std::string();
}

} // namespace

TEST(CSetupAlarmKVR, WithoutACopyLayout0EightPhonesAndAnExportWithoutDevice) {
    Rudo r;
    CSetupAlarmKVR dlg(nullptr, *r.device);
    dlg.resize(640, 720);
    EXPECT_EQ(dlg.Layout(), 0);
    EXPECT_EQ(child<QLineEdit>(dlg, "1420")->maxLength(), 2);
    EXPECT_EQ(child<QLineEdit>(dlg, "1422")->maxLength(), 9);
    EXPECT_EQ(child<QTabBar>(dlg, "1033")->count(), 8);
    // Tabs are numbered from zero: the one at index 3 is captioned with 3, not 4.
    EXPECT_EQ(child<QTabBar>(dlg, "1033")->tabText(3).toStdString(), FormatText(628, {int64_t{3}}));
    screenshot(dlg, "alarm_dialog_layout0.png");

    CSetupAlarmKVRPhone phones(dlg.Image(), dlg.Layout());
    for (const char* row : {"1449", "1455"})
        EXPECT_FALSE(child<QLineEdit>(phones, row)->isHidden()) << row;
    EXPECT_EQ(child<QLineEdit>(phones, "1440")->maxLength(), 9);
    screenshot(phones, "alarm_phones_layout0.png");
    // Code 100 and a tenth digit do not fit layout 0.
    child<QLineEdit>(phones, "1439")->setText("100");
    child<QLineEdit>(phones, "1440")->setText("1234567890");
    // QLineEdit cuts text set from code to maxLength: two characters leave "10" of "100", and nine
    // leave "123456789".
    EXPECT_EQ(child<QLineEdit>(phones, "1439")->text().toStdString(), "10");
    EXPECT_EQ(child<QLineEdit>(phones, "1440")->text().toStdString(), "123456789");
    // An empty code is refused, the image unchanged.
    child<QLineEdit>(phones, "1441")->clear();
    phones.OnOK();
    // 0 is QDialog::Rejected and also the value before any close, so this says the dialog was not
    // accepted; the message checked below shows the refusal was told.
    EXPECT_EQ(phones.result(), 0);
    EXPECT_EQ(dlg.Image().phoneCode[0], 0u);
    EXPECT_FALSE(r.rec.messages.empty());

    child<QLineEdit>(dlg, "1420")->setText("7");
    child<QLineEdit>(dlg, "1422")->setText("0");
    dlg.OnExport();
    const fxtest::Bytes b = fxtest::readFile(r.exported);
    ASSERT_EQ(b.size(), CReadAlarmKVR::kFileSize);
    // With no driver to ask, the ten-byte field holds a single '0' padded with zero bytes, the
    // next six bytes are zero, and the layout follows at offset 16 as six digits.
    EXPECT_EQ(bytesAt(b, 0, 10), std::string("0") + std::string(9, '\0'));
    EXPECT_EQ(bytesAt(b, 10, 6), std::string(6, '\0'));
    EXPECT_EQ(bytesAt(b, 16, 6), "000000");
    EXPECT_EQ(modeOf(r.exported), 0600u);
}

// Every variable of either list reads as a name, and the numbers of phones 5-8 stand right of their boxes as
// those of 1-4 do.
TEST(CSetupAlarmKVRWnd, EveryVariableIsNamedAndEveryPhoneIsNumberedRightOfItsBox) {
    // The hardware's model decides the length of the variable list: 46 entries for model 1, 22 for
    // model 0.
    for (const auto& [hardware, entries] : {std::pair{kModel(1), 46}, std::pair{kModel(0), 22}}) {
        Rudo r(hardware);
        CSetupAlarmKVR dlg(nullptr, *r.device);
        dlg.resize(640, 720);
        dlg.show();
        // Positions and widths are compared further down, so the window has to be shown and its
        // pending events handled for the layout to be in place.
        QApplication::processEvents();
        CSetupAlarmKVRWnd& page = *dlg.Page(0);
        auto* variable = child<QComboBox>(page, "1425");
        ASSERT_EQ(variable->count(), entries);
        // A set drops duplicates, so its size equals the entry count only when no two variables
        // share a name.
        std::set<QString> names;
        for (int i = 0; i < variable->count(); ++i) {
            const QString name = variable->itemText(i);
            EXPECT_FALSE(name.trimmed().isEmpty()) << variable->itemData(i).toInt();
            EXPECT_FALSE(name.contains('%')) << name.toStdString();
            names.insert(name);
        }
        EXPECT_EQ(names.size(), size_t(entries));
        EXPECT_EQ(variable->itemText(variable->findData(427)).toStdString(), "Voltage L1");
        EXPECT_EQ(variable->itemText(variable->findData(488)).toStdString(), "Digital input 12");
        // Control ids of the boxes for phones 1 to 8 in that order; they are not consecutive, so
        // they cannot be computed from the index.
        const char* boxes[8] = {"1435", "1454", "1455", "1457", "1458", "1459", "1460", "1461"};
        for (int k = 0; k < 8; ++k) {
            auto* box = child<QCheckBox>(page, boxes[k]);
            // The first four boxes carry their number as their own text. The others have a
            // separate label with id 1492 + k, so phone 5 (k = 4) uses 1496 and phone 8 uses 1499.
            if (k < 4) {
                EXPECT_EQ(box->text(), QString::number(k + 1));
                continue;
            }
            auto* label = child<QLabel>(page, std::to_string(1492 + k).c_str());
            EXPECT_EQ(label->text(), QString::number(k + 1));
            // The label may overlap the box's right edge by one pixel and must start less than 20
            // pixels after it. For a box at x = 10 and 15 wide, that allows label positions 24 to
            // 44.
            EXPECT_GE(label->x(), box->x() + box->width() - 1) << k + 1;
            EXPECT_LT(label->x(), box->x() + box->width() + 20) << k + 1;
            EXPECT_EQ(label->isEnabled(), box->isEnabled()) << k + 1;
        }
        if (hardware == kModel(1))
            screenshot(dlg, "alarm_page_named_variables.png");
    }
}

TEST(CSetupAlarmKVR, ALayout1ImageWidensTheLimitsAndHidesPhones5To8) {
    Rudo r;
    CSetupAlarmKVR dlg(nullptr, *r.device);
    dlg.resize(640, 720);
    r.importFrom = fixture("layout1.alm");
    dlg.OnImport();
    ASSERT_EQ(dlg.Layout(), 1);
    EXPECT_EQ(child<QLineEdit>(dlg, "1420")->maxLength(), 5);
    EXPECT_EQ(child<QLineEdit>(dlg, "1422")->maxLength(), 18);
    EXPECT_TRUE(child<QCheckBox>(*dlg.Page(0), "1458")->isHidden());
    screenshot(dlg, "alarm_dialog_layout1.png");
    child<QTabBar>(dlg, "1033")->setCurrentIndex(3);
    dlg.Page(3)->resize(600, 560);
    screenshot(*dlg.Page(3), "alarm_page_3.png");

    // The phone dialog works on the alarm dialog's own image, so what OnOK stores is read back
    // through dlg.Image() below.
    CSetupAlarmKVRPhone phones(dlg.Image(), dlg.Layout());
    EXPECT_TRUE(child<QLineEdit>(phones, "1449")->isHidden());
    EXPECT_EQ(child<QLineEdit>(phones, "1439")->maxLength(), 5);
    EXPECT_EQ(child<QLineEdit>(phones, "1440")->maxLength(), 18);
    screenshot(phones, "alarm_phones_layout1.png");
    // Five and eighteen digits fill the layout 1 limits exactly, so a limit one too small would
    // cut the text and fail the comparisons after OnOK.
    child<QLineEdit>(phones, "1439")->setText("65535");
    child<QLineEdit>(phones, "1440")->setText("123456789012345678");
    phones.OnOK();
    EXPECT_EQ(phones.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.Image().phoneCode[0], 65535u);
    EXPECT_EQ(dlg.Image().GetPhone(0), "123456789012345678");

    // The generated alarms name codes outside the table: enabled, they stop the save without a message on
    // their page.
    dlg.OnExport();
    EXPECT_FALSE(std::filesystem::exists(r.exported));
    // The tab was moved to 3 above; a refused export brings the first page with a bad alarm to the
    // front, here index 0.
    EXPECT_EQ(child<QTabBar>(dlg, "1033")->currentIndex(), 0);
    // Switching off the alarm on all eight pages removes the reason for the refusal: an unknown
    // code stops the save only while its alarm is enabled.
    for (int n = 0; n < 8; ++n)
        child<QCheckBox>(*dlg.Page(n), "1428")->setChecked(false);
    // Written back with layout 1 as six digits.
    dlg.OnExport();
    EXPECT_EQ(bytesAt(fxtest::readFile(r.exported), 16, 6), "000001");
}

TEST(CSetupAlarmKVRWnd, APageStoresWhatItShowsAndRefusesAnEmptyValueInUse) {
    Rudo r;
    CSetupAlarmKVR dlg(nullptr, *r.device);
    CSetupAlarmKVRWnd& page = *dlg.Page(3);
    // click() acts as the user would and emits clicked, which setChecked() does not.
    child<QCheckBox>(page, "1428")->click();
    auto* variable = child<QComboBox>(page, "1425");
    variable->setCurrentIndex(variable->findData(427));
    // An index set from code does not emit activated as a user's choice does, so the handler is
    // called directly.
    page.OnVariableChanged();
    child<QComboBox>(page, "1426")->setCurrentIndex(0);
    page.OnStateChanged();
    child<QCheckBox>(page, "1433")->click();
    auto* upper = child<QLineEdit>(page, "1429");
    EXPECT_TRUE(upper->isEnabled());
    // A voltage takes no decimals: the point goes as it is typed.
    upper->setText("12.5");
    // setText() emits textChanged but not textEdited, so the signal of real typing is sent by
    // hand. The filter then turns "12.5" into "125".
    emit upper->textEdited(upper->text());
    EXPECT_EQ(upper->text().toStdString(), "125");
    // Above the 500000 named in message 5094, so the page refuses it; 400000 further down passes.
    upper->setText("600000");
    child<QLineEdit>(page, "1436")->setText("10");
    child<QLineEdit>(page, "1445")->setText("5");
    EXPECT_FALSE(page.SaveToImage(dlg.Image()));
    EXPECT_TRUE(r.told(FormatText(5094, {std::string("3"), std::string("1"), std::string("500000")})));
    // A refused save must not leave a half-written alarm: the code is still 0 although a variable
    // was chosen.
    EXPECT_EQ(dlg.Image().alarms[3].code, 0u);
    upper->clear();
    r.rec.messages.clear();
    EXPECT_FALSE(page.SaveToImage(dlg.Image()));
    EXPECT_TRUE(r.told(message(5214)));
    upper->setText("400000");
    ASSERT_TRUE(page.SaveToImage(dlg.Image()));
    const CReadAlarmKVR::Alarm& a = dlg.Image().alarms[3];
    EXPECT_EQ(a.code, 427u);
    EXPECT_EQ(a.maxValue, 400000);
    // The 5 typed into 1445 is stored in milliseconds, as 5000.
    EXPECT_EQ(a.onDelay_ms, 5000);
    EXPECT_EQ(a.mode, 3u);
    // Page 3 owns bit 3 of the mask, 1 << 3 = 0x08; the other bits are not looked at.
    EXPECT_EQ(dlg.Image().enabledMask & 0x08, 0x08);
}

TEST(CSetupAlarmKVR, ADamagedImageIsRefusedAndChangesNothing) {
    Rudo r;
    CSetupAlarmKVR dlg(nullptr, *r.device);
    // A good layout 1 image goes in first, so that the damaged layout 0 file would visibly change
    // the layout and the limits if any part of it were taken.
    r.importFrom = fixture("layout1.alm");
    dlg.OnImport();
    const QString code = child<QLineEdit>(dlg, "1420")->text();
    fxtest::Bytes b = fxtest::readFile(fixture("layout0.alm"));
    // One byte short is enough to be refused, as the size has to match exactly.
    b.pop_back();
    r.importFrom = fx::files::dataFile("short.alm");
    fxtest::writeFile(r.importFrom, b);
    dlg.OnImport();
    EXPECT_TRUE(r.told(message(5080)));
    EXPECT_EQ(dlg.Layout(), 1);
    EXPECT_EQ(child<QLineEdit>(dlg, "1420")->text(), code);
    std::filesystem::remove(r.importFrom);
}

TEST(CSetupAlarmKVR, TheHeaderComesFromIdfAndVexAndASilentAnalyserGetsNothing) {
    Rudo r;
    CDeviceKVRRudo* d = r.connect();
    CSetupAlarmKVR dlg(d, *r.device);
    const std::string path = fx::files::dataFile("with-device.alm");
    ASSERT_TRUE(dlg.SaveToFile(path, d));
    const fxtest::Bytes b = fxtest::readFile(path);
    // '0' and then the first nine characters of the "IDF" payload ABCDEFGHIJK; J and K are
    // dropped.
    EXPECT_EQ(bytesAt(b, 0, 10), "0ABCDEFGHI");
    // Of the "VEX" payload ABCDEFGH, characters five and six come first and then the first four:
    // EF + ABCD.
    EXPECT_EQ(bytesAt(b, 10, 6), "EFABCD");
    std::filesystem::remove(path);

    for (const char* silent : {"IDF", "VEX"}) {
        SCOPED_TRACE(silent);
        // A single empty entry stays in the list, so repeated tries meet silence as well.
        r.replies[silent] = {""};
        r.rec.messages.clear();
        dlg.OnSend();
        EXPECT_TRUE(r.told(message(5008)));
        EXPECT_EQ(r.ports.count("RZC"), 0);
        EXPECT_FALSE(std::filesystem::exists(dlg.ExchangeFile()));
        // Both answers are restored, so that in the next round just one of the two commands is
        // silent.
        r.replies["IDF"] = {frame("$05ABCDEFGHIJK")};
        r.replies["VEX"] = {frame("$05ABCDEFGH")};
    }
}

TEST(CSetupAlarmKVR, TheRestartFollowsTheAnalyserAndNamesItsSimState) {
    // The two digits after the address in the "RTE" answer choose the message: 00 gives 650, 20
    // gives 5057 and 03 gives 5063.
    for (const auto& [rte, text] : {std::pair{"$0500", 650}, std::pair{"$0520", 5057}, std::pair{"$0503", 5063}}) {
        SCOPED_TRACE(rte);
        Rudo r;
        r.replies["RTE"] = {frame(rte)};
        CDeviceKVRRudo* d = r.connect();
        CSetupAlarmKVR dlg(d, *r.device);
        const int64_t start = r.ports.clock.now_ms();
        EXPECT_TRUE(dlg.RestartAndWait());
        EXPECT_EQ(r.waits, std::vector<int>{180000});
        EXPECT_EQ(r.dialogs, std::vector<DeviceDialog>{DeviceDialog::RestartDone});
        EXPECT_EQ(r.ports.count("INI"), 1);
        // The first poll is answered by the boot loader and the second by silence, which ends the
        // polling; fewer than two would mean the end was not waited for.
        EXPECT_GE(r.ports.count("BOOTVER"), 2);
        // Without modem no "VER" follows the restart.
        EXPECT_EQ(r.ports.count("VER") - r.ports.count("BOOTVER"), 0);
        EXPECT_TRUE(r.told(message(text)));
        EXPECT_LT(r.ports.clock.now_ms() - start, 300000 + 180000);
        // The boot loader answers with address 00, so the record is checked to hold its own
        // address 5 after the restart.
        EXPECT_EQ(r.device->GetAddress(), 5);
    }
    // An analyser that never leaves its boot loader: the polls give up at the shared bound.
    Rudo r;
    // With one entry the boot answer repeats for good, unlike the default script that falls silent
    // after it.
    r.replies["BOOTVER"] = {frame("$00BOOT")};
    r.bootDelay_ms = 50;
    CSetupAlarmKVR dlg(r.connect(), *r.device);
    EXPECT_FALSE(dlg.RestartAndWait());
    // The long pause belongs after the boot loader polls, so giving up on those must not start it.
    EXPECT_TRUE(r.waits.empty());
    EXPECT_EQ(r.device->GetAddress(), 5);
}

// The wait window holds its caption and its line whole while the analyser restarts.
TEST(CSetupAlarmKVR, TheRestartWindowHoldsItsCaptionAndTextsWhole) {
    Rudo r;
    CSetupAlarmKVR dlg(r.connect(), *r.device);
    bool looked = false;
    // Takes the place of Rudo's waiter. It runs in the middle of RestartAndWait, while the wait
    // window is on screen, which makes it the point to inspect it.
    SetRestartWaiter([&](int, const std::function<bool()>&) {
        QWidget* wait = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "CImageRestartWaitDlg" && w->isVisible()) wait = w;
        EXPECT_NE(wait, nullptr);
        // Returning true lets the restart finish; the missing window has already failed the test.
        if (!wait) return true;
        looked = true;
        QApplication::processEvents();
        screenshot(*wait, "analyser_restart_wait.png");
        auto* line = child<QLabel>(*wait, "1252");
        EXPECT_EQ(line->text(), QString::fromStdString(message(327)));
        // Each of its texts fits its line, and the caption fits beside a title bar's icon and buttons.
        for (int id : {327, 329})
            EXPECT_LE(line->fontMetrics().horizontalAdvance(QString::fromStdString(message(id))), line->width()) << id;
        EXPECT_GE(wait->width(), wait->fontMetrics().horizontalAdvance(wait->windowTitle()) + 150);
        return true;
    });
    EXPECT_TRUE(dlg.RestartAndWait());
    // Without this check the test would pass if the waiter were never called and nothing was
    // measured.
    EXPECT_TRUE(looked);
}

TEST(CSetupGprsKVR, Layout0KeepsFtpOnAndWritesNoSynchronisationBlocks) {
    Rudo r;
    CSetupGprsKVR dlg(nullptr, *r.device);
    dlg.resize(760, 520);
    r.importFrom = fixture("layout0.gpr");
    dlg.OnImport();
    ASSERT_EQ(dlg.Layout(), 0);
    auto* ftp = child<QCheckBox>(dlg, "1386");
    EXPECT_TRUE(ftp->isChecked());
    EXPECT_FALSE(ftp->isEnabled());
    // Controls that have no place in a layout 0 file, which has no synchronisation blocks, are
    // greyed out rather than hidden.
    for (const char* off : {"1387", "1486", "1488", "1500", "1034"})
        EXPECT_FALSE(child<QWidget>(dlg, off)->isEnabled()) << off;
    for (const char* masked : {"1473", "1479"})
        EXPECT_EQ(child<QLineEdit>(dlg, masked)->echoMode(), QLineEdit::Password) << masked;
    screenshot(dlg, "gprs_dialog_layout0.png");
    dlg.OnExport();
    const fxtest::Bytes b = fxtest::readFile(r.exported);
    EXPECT_EQ(b.size(), CReadGPRSKVR::kLayout0Size);
    // Ten '0' characters here, where the alarm export without a device writes one '0' and nine
    // zero bytes.
    EXPECT_EQ(bytesAt(b, 0, 10), std::string(10, '0'));
    EXPECT_EQ(bytesAt(b, 10, 6), std::string(6, '\0'));
    EXPECT_EQ(modeOf(r.exported), 0600u);
}

TEST(CSetupGprsKVR, Layout1StoresTheAddressWholeAndTheTimeZone) {
    Rudo r;
    CSetupGprsKVR dlg(nullptr, *r.device);
    dlg.resize(760, 520);
    r.importFrom = fixture("layout1.gpr");
    dlg.OnImport();
    ASSERT_EQ(dlg.Layout(), 1);
    EXPECT_TRUE(child<QCheckBox>(dlg, "1386")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(dlg, "1387")->isEnabled());
    auto* zones = child<QComboBox>(dlg, "1500");
    // Quarter-hour steps from -12:00 to +12:00 make 96 steps and 97 entries, with zero at index
    // 48. Index 28 is 20 steps below it (-05:00) and index 70 is 22 above (+05:30).
    ASSERT_EQ(zones->count(), 97);
    EXPECT_EQ(zones->itemText(28).toStdString(), "-05:00");
    EXPECT_EQ(zones->itemText(70).toStdString(), "+05:30");
    screenshot(dlg, "gprs_dialog_layout1.png");
    child<QCheckBox>(dlg, "1386")->setChecked(true);
    // setChecked() does not emit clicked, so the handler that follows a user's click is called by
    // hand.
    dlg.OnFtpEnabled();
    // The longest dotted address, 15 characters, which shows that the field does not cut it.
    child<QLineEdit>(dlg, "1485")->setText("255.255.255.255");
    zones->setCurrentIndex(28);
    dlg.OnExport();
    const fxtest::Bytes b = fxtest::readFile(r.exported);
    ASSERT_EQ(b.size(), CReadGPRSKVR::kLayout1Size);
    // Offsets are sums of the preceding block sizes: block2 starts at 102 and block8 at 258.
    const size_t block2 = 26 + 76, block8 = 26 + 76 + 52 + 8 + 6 + 2 + 44 + 44;
    EXPECT_EQ(bytesAt(b, block2, 18), "255.255.255.255" + std::string(3, '\0'));
    // The zone is stored as a signed count of quarter hours: index 28 - 48 = -20, which as a byte
    // is 256 - 20 = 236 = 0xEC.
    EXPECT_EQ(b[block8], 0xECu);
    EXPECT_EQ(modeOf(r.exported), 0600u);
}

TEST(CSetupGprsKVR, ASilentVexSavesAndSendsNothing) {
    Rudo r;
    CDeviceKVRRudo* d = r.connect();
    CSetupGprsKVR dlg(d, *r.device);
    const std::string path = fx::files::dataFile("with-device.gpr");
    ASSERT_TRUE(dlg.SaveToFile(path, d));
    EXPECT_EQ(bytesAt(fxtest::readFile(path), 10, 6), "EFABCD");
    std::filesystem::remove(path);
    // Silenced only after the good save above, so the refusal is due to this answer alone.
    r.replies["VEX"] = {""};
    dlg.OnSend();
    EXPECT_TRUE(r.told(message(5008)));
    EXPECT_EQ(r.ports.count("RZC"), 0);
    EXPECT_FALSE(std::filesystem::exists(dlg.ExchangeFile()));
}

namespace {

struct Listener {
    // Non-blocking, so that accept() returns at once when nobody has connected and take() can
    // report that nobody came.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int port = 0;
    explicit Listener(const char* address, int wanted = 0) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(wanted));
        ::inet_pton(AF_INET, address, &a.sin_addr);
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0;
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        // With port 0 the system picks a free port at bind, so the real number has to be read back
        // from the socket.
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    // Set by the constructor body, after this initialiser has run. Tests check it first, since a
    // failed bind would leave arrived() waiting for nobody.
    bool ok = false;
    // Waits for the next connection to be there (the client is then connected too).
    void arrived() {
        // Waits without a time limit, so it must be called only when a connection attempt has been
        // started.
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, -1);
    }
    // The bytes of the connection that is there (none: empty and false).
    bool take(std::string& bytes) {
        const int peer = ::accept(fd, nullptr, nullptr);
        if (peer < 0)
            return false;
        const int flags = fcntl(peer, F_GETFL, 0);
        // Some systems pass the listener's non-blocking flag on to the accepted socket; clearing
        // it makes the reads wait for data.
        fcntl(peer, F_SETFL, flags & ~O_NONBLOCK);
        char buffer[16];
        // Reads until the other side closes, so a client that kept its connection open would hold
        // the test here. The tests call it once the sending is over.
        for (ssize_t n; (n = ::read(peer, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, size_t(n));
        ::close(peer);
        return true;
    }
};

// A layout-1 image with synchronisation on, hosts 127.0.0.1 and `host2`, as the device copy.
void syncCopy(Rudo& r, CSetupGprsKVR& dlg, const std::string& host2, int port) {
    r.importFrom = fixture("layout1.gpr");
    dlg.OnImport();
    child<QCheckBox>(dlg, "1387")->setChecked(true);
    dlg.OnSyncEnabled();
    child<QLineEdit>(dlg, "1486")->setText("127.0.0.1");
    child<QLineEdit>(dlg, "1488")->setText(QString::fromStdString(host2));
    // One static port serves both hosts, so they differ by address alone; Rudo's destructor
    // restores the default.
    CSetupGprsKVR::timeSyncPort = port;
}

} // namespace

TEST(CSetupGprsKVR, TheHostsAreTriggeredWhileTheWindowStaysLive) {
    Listener one("127.0.0.1");
    ASSERT_TRUE(one.ok);
    Rudo r(kModel(1) | kClockOption);
    CSetupGprsKVR dlg(r.connect(), *r.device);
    // Host 2 refuses.
    syncCopy(r, dlg, "127.0.0.2", one.port);
    dlg.OnSend();
    // OnSend came back at once: the window's loop runs while the hosts are contacted.
    EXPECT_TRUE(dlg.Sending());
    EXPECT_FALSE(child<QPushButton>(dlg, "1007")->isEnabled());
    // No image goes out before the hosts have been dealt with.
    EXPECT_EQ(r.ports.count("RZC"), 0);
    one.arrived();
    std::string bytes;
    // The trigger polls on the manual clock, so nothing moves until the test advances it; each
    // step is one poll interval.
    while (dlg.Sending())
        r.ports.clock.advance(TimeSyncTrigger::kPoll_ms);
    ASSERT_TRUE(one.take(bytes));
    EXPECT_EQ(bytes, "1");
    // Message 5102 carries the number of the host that failed: it is told for host 2, where
    // nothing listens, and not for host 1.
    EXPECT_TRUE(r.told(FormatText(5102, {int64_t{2}})));
    EXPECT_FALSE(r.told(FormatText(5102, {int64_t{1}})));
    // The clock option skips the clock; the image is still sent, and the buttons come back.
    EXPECT_FALSE(r.told(message(5103)));
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_GE(r.ports.count("RZC"), 1);
    EXPECT_TRUE(child<QPushButton>(dlg, "1007")->isEnabled());

    // Synchronisation off: nobody is contacted.
    child<QCheckBox>(dlg, "1387")->setChecked(false);
    dlg.OnSend();
    EXPECT_FALSE(dlg.Sending());
    bytes.clear();
    // The listener is still open, so a contact would be waiting in its queue; an empty queue makes
    // the non-blocking accept fail at once.
    EXPECT_FALSE(one.take(bytes));
}

TEST(CSetupGprsKVR, WithoutTheClockOptionTheClockIsOffered) {
    Listener one("127.0.0.1");
    ASSERT_TRUE(one.ok);
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        Rudo r(kModel(1));
        CSetupGprsKVR dlg(r.connect(), *r.device);
        syncCopy(r, dlg, "127.0.0.1", one.port);
        // Silenced after connecting, so the connection itself succeeds and just the clock step
        // fails.
        if (!answered)
            r.replies["SET"] = {""};
        dlg.OnSend();
        // Host 1's connection is taken off the queue unread, so that the one of host 2 is seen to arrive.
        one.arrived();
        const int first = ::accept(one.fd, nullptr, nullptr);
        ASSERT_GE(first, 0);
        // Host 2 is contacted on a later poll, after host 1 is done, so the clock has to move
        // before its connection can arrive.
        r.ports.clock.advance(TimeSyncTrigger::kPoll_ms);
        one.arrived();
        while (dlg.Sending())
            r.ports.clock.advance(TimeSyncTrigger::kPoll_ms);
        std::string bytes;
        // Host 1's connection was accepted by hand above, so the one left in the queue is host
        // 2's.
        ASSERT_TRUE(one.take(bytes));
        EXPECT_EQ(bytes, "1");
        fcntl(first, F_SETFL, fcntl(first, F_GETFL, 0) & ~O_NONBLOCK);
        char byte = 0;
        EXPECT_EQ(::read(first, &byte, 1), 1);
        EXPECT_EQ(byte, '1');
        ::close(first);
        EXPECT_FALSE(r.told(FormatText(5102, {int64_t{1}})));
        EXPECT_TRUE(r.told(message(5103)));
        if (answered) {
            EXPECT_EQ(r.dialogs, std::vector<DeviceDialog>{DeviceDialog::ClockWithChangeDates});
            EXPECT_GE(r.ports.count("RZC"), 1);
        } else {
            // Two tries 100 ms apart, then the analyser is let go and nothing is sent.
            EXPECT_EQ(r.ports.count("SET"), 2);
            EXPECT_EQ(r.waits, std::vector<int>{100});
            EXPECT_TRUE(r.dialogs.empty());
            EXPECT_EQ(r.ports.count("RZC"), 0);
            // The analyser counts as let go when the family's shared link is empty again.
            EXPECT_EQ(KvrFamily().link, nullptr);
            EXPECT_TRUE(child<QPushButton>(dlg, "1032")->isEnabled());
        }
    }
}

TEST(KvrRudoSetupDialogs, TheGeneralPageButtonsOpenTheDialogs) {
    Rudo r;
    // Drops Rudo's recording runner, so that the real dialogs are opened by the one installed
    // next.
    SetDeviceDialogRunner({});
    InstallKvrRudoSetupDialogs();
    CDeviceKVR driver(*r.device);
    for (const auto& [kind, name] : {std::pair{DeviceDialog::Alarms, "CSetupAlarmKVR"},
                                     std::pair{DeviceDialog::Gprs, "CSetupGprsKVR"}}) {
        std::string opened;
        // Queued before the modal dialog opens, so it fires inside that dialog's own event loop,
        // notes its name and rejects it. Without that, RunDeviceDialog would wait for a user.
        QTimer::singleShot(0, [&opened] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = w->objectName().toStdString();
                static_cast<QDialog*>(w)->reject();
            }
        });
        RunDeviceDialog(kind, driver, *r.device, nullptr);
        EXPECT_EQ(opened, name);
    }
}

// The KVR setup page offscreen: its tabs by setup version and hardware, the buttons before and after a setup
// is shown, the local copy, ".set" files, the variable limit, the memory lines, and the exchanges with a
// scripted analyser that must stop before anything is sent.

#include "comms/devices/XCKVRHardware.h"
#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CReadSetupKVR.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/devices/CSetupLink.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/CSetupKVRDlg.h"
#include "comms/setup/ui/CWSetupKVR.h"
#include "comms/shell/DeviceGuid.h"
#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/FormatText.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QFocusEvent>
#include <QTabBar>
#include <QTableWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "setup_fakes.h"
#include "kvrsetup_fakes.h"
#include "setup_ui_fakes.h"

using fx::messages::Recorder;
using setuptest::child;
using setuptest::frame;
using setuptest::message;
using setuptest::kModel;
using setuptest::record;
using setuptest::storeHardware;
using setuptest::writeSetup;

namespace {

// Bit 19 of the hardware word. The tab cases OR it onto a model, and with version 22 it adds tab
// 659.
constexpr uint32_t kFlicker = 1u << 19;

// A variable page that counts and sizes what the test says.
struct FakeVariables : CKvrVariablePage {
    // Created with the host handed over by the factory and never deleted by this fake, which just
    // lends it out through Page().
    CWSetup* page;
    // Both are read afresh at every call, so a test can change them while the page is open and the
    // next UpdateMemoryInfo() sees the new values.
    int count = 0, recordBytes = 0;
    explicit FakeVariables(QWidget* host) : page(new CWSetup(host)) {}
    CWSetup* Page() override { return page; }
    void SetSetup(CReadSetupKVR&) override {}
    // Reports the count but writes nothing into the setup. It equals CountSelected(), so a limit
    // check gets the same number whichever of the two it asks.
    int GetSetup(CReadSetupKVR&, CDevice*) override { return count; }
    int CountSelected() const override { return count; }
    int GetRecordSize() const override { return recordBytes; }
};

// A KVR record at address 5 on COM1 (9600 baud), its hardware, and the KVR page alone.
struct Page {
    setuptest::ProgramTexts texts;
    // Questions are answered No unless a test says otherwise, and every message is kept for told()
    // to search.
    Recorder rec{fx::messages::Answer::No};
    // Declared before the page because the page is given a bare pointer to this record and must
    // not outlive it.
    std::unique_ptr<CCfgDevice> device = record(6000);
    std::unique_ptr<CSetupLink> link;
    std::unique_ptr<CSetupKVRDlg> page;
    // Borrowed from the page, which owns the fake. It stays null until the factory is asked for
    // the register page, and must not be used once the page is gone.
    FakeVariables* registers = nullptr;
    // Copied into the fake when the factory makes it. To change a page that is already open, write
    // to registers->count or registers->recordBytes instead.
    int registerCount = 0, registerBytes = 0;

    // The GUID names the local copy and the hardware decides the tabs, so both are in place before
    // open() builds the page.
    explicit Page(uint32_t hardware = kModel(1)) {
        device->Download().SetGuid(NewGuid());
        device->SetAddress(5);
        storeHardware(*device, hardware);
    }
    // The page goes first, while the record it points to still exists. The factory, the hardware
    // file and the KVR context outlive this object, so each is cleared here or the next test would
    // start with this one's state.
    ~Page() {
        page.reset();
        // The factory is static and its lambda holds this object's address. Left installed, it
        // would be called on a destroyed Page by the next test that opens one.
        CSetupKVRDlg::variablePageFactory = {};
        std::filesystem::remove(XCKVRHardware(*device).FilePath());
        KvrSetupContext() = CKvrSetupContext{};
    }
    // Call it before open(), so that the factory is installed when the page asks for its variable
    // pages.
    void withRegisters(int count, int bytes) {
        registerCount = count, registerBytes = bytes;
        CSetupKVRDlg::variablePageFactory = [this](KvrPage kind, QWidget* host, CCfgDevice&,
                                                   XCKVRHardware&) -> std::unique_ptr<CKvrVariablePage> {
            // Just the register page is faked; for the other kinds the factory answers null.
            if (kind != KvrPage::Registers)
                return nullptr;
            auto p = std::make_unique<FakeVariables>(host);
            p->count = registerCount, p->recordBytes = registerBytes;
            // Taken before ownership passes to the caller with the return, since p is empty
            // afterwards.
            registers = p.get();
            return p;
        };
    }
    // A local copy under the record's GUID is loaded during this call, so a test that wants one
    // writes it first.
    CSetupKVRDlg& open() {
        link = std::make_unique<CSetupLink>();
        page = std::make_unique<CSetupKVRDlg>();
        page->CreatePage(nullptr, device.get());
        page->resize(700, 420);
        return *page;
    }
    // Five registers of 100 bytes; a version 22 setup of 1024 KB of standard records, a period of 15 minutes.
    CSetupKVRDlg& openWithMemory() {
        withRegisters(5, 100);
        CSetupKVRDlg& p = open();
        const std::string in = fx::files::dataFile("in.set");
        writeSetup(in, 22, kModel(1), {{26, 1024}, {36, 15}});
        // A failed load cannot be asserted here, because the fatal assertions of gtest need a
        // function returning void. The callers check that the parameter rows are not empty
        // instead.
        if (p.LoadSetupFile(in, nullptr))
            p.UpdateMemoryInfo();
        return p;
    }
    // Captions from left to right, so a comparison with the expected list checks the order of the
    // tabs as well as which ones are there.
    std::vector<std::string> tabs() const {
        std::vector<std::string> t;
        for (int i = 0; i < page->Tabs()->count(); ++i)
            t.push_back(page->Tabs()->tabText(i).toStdString());
        return t;
    }
    bool enabled(const char* button) { return child<QPushButton>(*page, button)->isEnabled(); }
    std::string label(const char* name) { return child<QLabel>(*page, name)->text().toStdString(); }
    // The whole text must match. A message with a file name or a reason added to it does not count
    // as the plain one.
    bool told(const std::string& text) const {
        for (const auto& m : rec.messages)
            if (m.text == text)
                return true;
        return false;
    }
};

// Turns resource ids into the texts the program would show, so the expectations do not depend on
// the wording.
std::vector<std::string> texts(std::initializer_list<int> ids) {
    std::vector<std::string> t;
    for (int id : ids)
        t.push_back(message(id));
    return t;
}

} // namespace

TEST(CSetupKVRDlg, OpensEmptyWithoutALocalCopy) {
    Page p;
    CSetupKVRDlg& page = p.open();
    EXPECT_TRUE(page.ParameterPage()->Rows().Rows().empty());
    // With no setup shown there is no version to go by and all four tabs are present; loading a
    // setup narrows them down.
    EXPECT_EQ(p.tabs(), texts({206, 397, 530, 659}));
    for (const char* off : {"1007", "1066", "1067"})
        EXPECT_FALSE(p.enabled(off)) << off;
    for (const char* on : {"1032", "1034"})
        EXPECT_TRUE(p.enabled(on)) << on;
    // A missing local copy is the normal state of a new record, not an error, so nothing is said.
    // One that exists but cannot be read is reported.
    EXPECT_TRUE(p.rec.messages.empty());
}

TEST(CSetupKVRDlg, TabsFollowTheSetupVersionAndHardware) {
    const struct {
        int version;
        uint32_t hardware;
        std::vector<int> tabs;
    } cases[] = {
        {9, kModel(1), {206, 530}},
        {8, kModel(1), {206, 397, 530}},
        {4, kModel(1), {206}},
        {6, kModel(1), {206}},
        {7, kModel(1), {206}},
        {3, kModel(1), {206, 397}},
        {22, kModel(8) | kFlicker, {206, 530, 659}},
        {22, kModel(1) | kFlicker, {206, 397, 530, 659}},
        {22, kModel(1), {206, 397, 530}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        // A new page for each case, so that tabs left by the previous version cannot make a case
        // pass.
        Page p(c.hardware);
        CSetupKVRDlg& page = p.open();
        const std::string path = fx::files::dataFile("case.set");
        writeSetup(path, c.version, c.hardware);
        ASSERT_TRUE(page.LoadSetupFile(path, nullptr));
        std::vector<std::string> expected;
        for (int id : c.tabs)
            expected.push_back(message(id));
        EXPECT_EQ(p.tabs(), expected);
        EXPECT_EQ(page.ShownVersion(), c.version);
        EXPECT_FALSE(page.ParameterPage()->Rows().Rows().empty());
        EXPECT_EQ(page.VisiblePage(), page.ParameterPage());
        // Every tab shows a page of its own.
        std::set<CWSetup*> shown;
        for (int i = 0; i < page.Tabs()->count(); ++i) {
            page.Tabs()->setCurrentIndex(i);
            shown.insert(page.VisiblePage());
        }
        // The set drops duplicates, so two tabs sharing one page would leave it smaller than the
        // number of tabs.
        EXPECT_EQ(shown.size(), c.tabs.size());
        if (c.version == 22 && c.hardware == (kModel(8) | kFlicker))
            for (int i = 0; i < page.Tabs()->count(); ++i) {
                page.Tabs()->setCurrentIndex(i);
                setuptest::screenshot(page, "kvrsetup_v22_tab" + std::to_string(i) + ".png");
            }
    }
}

TEST(CSetupKVRDlg, LocalCopyOpensWithTheButtonsAndHiddenParametersKeepSendOff) {
    const fx::settings::Key key = fx::settings::Key::create(fx::settings::Scope::User, kDialmarkKey);
    for (const bool hidden : {false, true}) {
        // The first pass leaves the value unset and so tests the default, which is visible. The
        // second writes 0 before the page exists, since the page must open with the setting
        // already in force.
        if (hidden)
            key.writeDword("IsParamVisible", 0);
        Page p;
        writeSetup(fx::files::dataFile(p.device->Download().GetGuidText() + ".SET"), 8, kModel(1));
        CSetupKVRDlg& page = p.open();
        EXPECT_EQ(page.ShownVersion(), 8);
        EXPECT_EQ(p.tabs(), texts({206, 397, 530}));
        EXPECT_TRUE(p.enabled("1066"));
        EXPECT_TRUE(p.enabled("1067"));
        // Hidden parameters switch off this one button; 1066 and 1067 are enabled in both passes.
        EXPECT_EQ(p.enabled("1007"), !hidden);
        // A ".set" loaded later does not change that.
        const std::string path = fx::files::dataFile("other.set");
        writeSetup(path, 9, kModel(1));
        // The static hook stands in for the file dialog and refers to a path local to this pass.
        // It is replaced in the next pass and cleared after the loop, so it is not called with a
        // dead reference.
        CSetupKVRDlg::fileDialog = [&](QWidget*, bool) { return path; };
        page.OnLoadFromDisk();
        EXPECT_EQ(page.ShownVersion(), 9);
        EXPECT_EQ(p.enabled("1007"), !hidden);
    }
    // The setting is stored outside the test, so it is removed again or later pages would open
    // with hidden parameters.
    key.deleteValue("IsParamVisible");
    CSetupKVRDlg::fileDialog = {};
}

TEST(CSetupKVRDlg, AnUnreadableFileSays5080AndKeepsWhatIsShown) {
    Page p;
    // Written under the name of the local copy, so that opening the page alone runs into it.
    fxtest::writeText(fx::files::dataFile(p.device->Download().GetGuidText() + ".SET"), "not a setup");
    CSetupKVRDlg& page = p.open();
    EXPECT_TRUE(p.told(message(5080)));
    EXPECT_TRUE(page.ParameterPage()->Rows().Rows().empty());
    EXPECT_EQ(p.tabs(), texts({206, 397, 530, 659}));
    EXPECT_FALSE(p.enabled("1066"));

    const std::string good = fx::files::dataFile("good.set"), bad = fx::files::dataFile("bad.set");
    writeSetup(good, 8, kModel(1));
    ASSERT_TRUE(page.LoadSetupFile(good, nullptr));
    const size_t rows = page.ParameterPage()->Rows().Rows().size();
    fxtest::writeText(bad, std::string(40, '\x01'));
    // The bad local copy has already produced message 5080. Without clearing, the check below
    // would pass even if this second failure said nothing.
    p.rec.messages.clear();
    EXPECT_FALSE(page.LoadSetupFile(bad, nullptr));
    EXPECT_TRUE(p.told(message(5080)));
    // The refused file must leave no trace: version, rows and tabs are still those of the good
    // version 8 setup, not the four tabs of an empty page.
    EXPECT_EQ(page.ShownVersion(), 8);
    EXPECT_EQ(page.ParameterPage()->Rows().Rows().size(), rows);
    EXPECT_EQ(p.tabs(), texts({206, 397, 530}));
}

// The device's local copy left as a folder, or as a file its user cannot read (opened as another user than root,
// who reads any file): Device setup says which file and why instead of opening on the defaults without a word.
TEST(CSetupKVRDlg, ALocalCopyThatCannotBeReadIsSaidByName) {
    // The folder case expects the program's own words, while the unreadable case expects the
    // system's text for EACCES, taken from strerror so that it follows the C library in use.
    const struct {
        const char* what;
        fxtest::Left left;
        std::string why;
    } cases[] = {{"a folder in its place", {std::nullopt, 0, true}, "it is a folder"},
                 {"unreadable", {"not read", 0}, std::strerror(EACCES)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Page p;
        const std::string copy = fx::files::dataFile(p.device->Download().GetGuidText() + ".SET");
        fxtest::leave(copy, c.left);
        {
            // The other user applies just to this block, in which the page opens. The checks and
            // the tidying up after it run as the original user, who may touch the file again.
            const fxtest::FilesAsAnotherUser other(
                {fx::files::dataFolder(),
                 std::filesystem::path(fx::settings::scopeFile(fx::settings::Scope::User)).parent_path()});
            // If the switch did not work, root would read the file without trouble and the case
            // would prove nothing, so the test stops here.
            ASSERT_TRUE(other.active());
            p.open();
        }
        EXPECT_TRUE(p.told(message(5080) + " " + copy + " (" + c.why + ")"));
        fxtest::leave(copy, {});
    }
}

TEST(CSetupKVRDlg, SaveToDiskWritesTheSetupAsShown) {
    Page p(kModel(1) | 1u << 21);
    CSetupKVRDlg& page = p.open();
    const std::string in = fx::files::dataFile("in.set"), out = fx::files::dataFile("out.set"),
                      again = fx::files::dataFile("again.set");
    writeSetup(in, 22, kModel(1) | 1u << 21, {{26, 2048}, {27, 64}, {36, 15}});
    ASSERT_TRUE(page.LoadSetupFile(in, nullptr));
    // Captures each row as name=value, the text a user sees, so that two loads can be compared as
    // a whole.
    const auto shown = [&] {
        std::vector<std::string> rows;
        for (const auto& r : page.ParameterPage()->Rows().Rows())
            rows.push_back(r->GetText(0) + "=" + r->GetText(1));
        return rows;
    };
    const std::vector<std::string> before = shown();
    // The flag tells a save from a load. A save gets the path and a load gets an empty one, as
    // this test saves through the dialog and loads directly.
    CSetupKVRDlg::fileDialog = [&](QWidget*, bool save) { return save ? out : std::string(); };
    page.OnSaveToDisk();
    // Values outside their rows' limits went out as the defaults the rows show.
    CReadSetupKVR saved;
    ASSERT_TRUE(saved.OpenForRead(out));
    // The same hardware word that the file was written with, given after opening and before
    // reading.
    saved.SetHardware(kModel(1) | 1u << 21);
    ASSERT_TRUE(saved.Read());
    saved.Close();
    EXPECT_EQ(saved.GetParam(4), 10); // 1555: 0 is below its minimum 10
    // Values within their limits pass through unchanged, unlike parameter 4 above.
    EXPECT_EQ(saved.GetParam(26), 2048);
    EXPECT_EQ(saved.GetParam(36), 15);
    // Loaded again it shows the same and saves to the same bytes.
    ASSERT_TRUE(page.LoadSetupFile(out, nullptr));
    EXPECT_EQ(shown(), before);
    CSetupKVRDlg::fileDialog = [&](QWidget*, bool save) { return save ? again : std::string(); };
    page.OnSaveToDisk();
    CSetupKVRDlg::fileDialog = {};
    // Comparing with the first saved file, not with the input, is deliberate: the first save
    // replaced values outside their limits, so from then on another load and save must change
    // nothing.
    EXPECT_EQ(fxtest::readFile(again), fxtest::readFile(out));
    EXPECT_EQ(dynamic_cast<CSetupKVR*>(p.device->Specific())->BatteryTime, 900);
}

TEST(CSetupKVRDlg, TooManyVariablesAreRefusedAndNothingIsWritten) {
    const struct {
        int version, count;
        bool refused;
        int shown;
    } cases[] = {{22, 301, true, 299}, {22, 300, false, 0}, {5, 101, true, 99}, {5, 100, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.count));
        Page p;
        p.withRegisters(c.count, 10);
        CSetupKVRDlg& page = p.open();
        const std::string in = fx::files::dataFile("in.set"), out = fx::files::dataFile("out.set");
        writeSetup(in, c.version, kModel(1));
        ASSERT_TRUE(page.LoadSetupFile(in, nullptr));
        // A file left by an earlier case would make a refused write look as if it had written
        // something.
        std::filesystem::remove(out);
        EXPECT_EQ(page.WriteSetupFile(out, nullptr), !c.refused);
        EXPECT_EQ(std::filesystem::exists(out), !c.refused);
        if (c.refused) {
            EXPECT_TRUE(p.told(FormatText(5001, {int64_t{c.shown}})));
        }
    }
}

TEST(CSetupKVRDlg, MemoryLinesCountRecordsTimeAndVariables) {
    Page p;
    CSetupKVRDlg& page = p.openWithMemory();
    ASSERT_FALSE(page.ParameterPage()->Rows().Rows().empty());
    const std::string in = fx::files::dataFile("in.set");
    // 1024 KB is 1048576 bytes, which holds 10485 whole records of 100 bytes; the reserve for
    // memory type 0 is then taken off.
    const int64_t records = 1024 * 1024 / 100 - GetMemTypeReserve(0);
    // One record every 15 minutes, that is 900 seconds each.
    const int64_t t = records * 900;
    EXPECT_EQ(p.label("1176"), FormatText(394, {records}));
    // Split into days, hours and minutes. Before the reserve is taken off, 10485 records give
    // 9436500 seconds, or 109 days, 5 hours and 15 minutes.
    EXPECT_EQ(p.label("1177"), FormatText(395, {t / 86400, t % 86400 / 3600, t % 3600 / 60}));
    EXPECT_EQ(p.label("1417"), FormatText(596, {int64_t{5}, int64_t{300}}));
    EXPECT_EQ(KvrSetupContext().g_stdRecordBytes, 100);
    EXPECT_EQ(KvrSetupContext().g_stdCapacitySeconds, t);
    // Without a setup generation the limit shown is 100.
    writeSetup(in, 3, kModel(1));
    ASSERT_TRUE(page.LoadSetupFile(in, nullptr));
    // Loading alone is not relied on to refresh the lines, so the update is called explicitly. The
    // fake still counts five variables, and just the limit changes.
    page.UpdateMemoryInfo();
    EXPECT_EQ(p.label("1417"), FormatText(596, {int64_t{5}, int64_t{100}}));
}

// A change on the register page (bigger records) shortens the recording time; back on the parameters the
// memory row says so, as the lines below the list do.
TEST(CSetupKVRDlg, BackOnTheParametersTheMemoryRowShowsTheTimeTheRegistersLeave) {
    Page p;
    CSetupKVRDlg& page = p.openWithMemory();
    ASSERT_FALSE(page.ParameterPage()->Rows().Rows().empty());
    page.show();
    auto* list = child<QTableWidget>(*page.ParameterPage(), "1005");
    // Finds the row by its code and reads the text from the table. This relies on the table rows
    // and the parameter rows having the same order.
    const auto memoryRow = [&] {
        for (int r = 0; r < list->rowCount(); ++r)
            if (page.ParameterPage()->Rows().Rows()[static_cast<size_t>(r)]->GetCode() == 349)
                return list->item(r, 1)->text().toStdString();
        // Not a fatal assertion, since the lambda returns a string. The empty string it falls back
        // on then fails the comparisons too.
        ADD_FAILURE() << "no memory row";
        return std::string();
    };
    const auto shown = [&] {
        const int64_t t = KvrSetupContext().g_stdCapacitySeconds;
        // The row shows days and hours without minutes, so the record sizes must differ enough to
        // move the hours. Doubling to 200 bytes does: 5242 records before the reserve last about
        // 54 days instead of 109.
        return FormatText(416, {t / 86400, t % 86400 / 3600});
    };
    EXPECT_EQ(memoryRow(), shown());
    const std::string before = memoryRow();
    // On the register tab the selection grows to records of 200 bytes.
    page.Tabs()->setCurrentIndex(1);
    p.registers->recordBytes = 200;
    page.UpdateMemoryInfo();
    // The update made on the register tab changes the KVR context; returning to the parameters
    // must bring the row up to date with it.
    page.Tabs()->setCurrentIndex(0);
    EXPECT_NE(memoryRow(), before);
    EXPECT_EQ(memoryRow(), shown());
    // And when the list gets the focus back, without a tab change.
    p.registers->recordBytes = 50;
    page.UpdateMemoryInfo();
    QFocusEvent in_(QEvent::FocusIn);
    // The event is sent straight to the list, so the test needs no real keyboard focus. sendEvent
    // returns after the list has handled it and does not take ownership, so an event on the stack
    // will do.
    QApplication::sendEvent(list, &in_);
    EXPECT_EQ(memoryRow(), shown());
}

namespace {

// The page inside the device setup dialog, over a scripted analyser at address 5 on COM1.
struct Analyser {
    setuptest::ProgramTexts texts;
    setuptest::Ports ports{{1}};
    Recorder rec{fx::messages::Answer::No};
    std::unique_ptr<CCfgDevice> device = record(6000);
    // The answer to a "SET" request: address 05, with the setup version in the last two digits,
    // here 22. Tests replace it to report another version.
    std::string set = frame("$05000022");
    // The answer to an "RNP" request. With 05 after the address a version 17 setup goes out with
    // letter A, with 07 it gets letter B.
    std::string rnp = frame("$0505");
    std::vector<int> speeds; // the line speed of every request
    std::unique_ptr<CSetupDlg> dlg;

    explicit Analyser(uint32_t hardware = kModel(1)) {
        device->Download().SetGuid(NewGuid());
        device->SetAddress(5);
        // Line settings unlike the factory speed of 9600, so that the speed of a request shows
        // which settings it used.
        device->CommPar().Speed = 38400;
        device->CommPar().Parity = 1;
        storeHardware(*device, hardware);
        // Requests are recognised by the command found in them. The commands that change something
        // get an acknowledgement, the queries get their data, and anything else, the transfer
        // command "RZC" included, gets silence, so a send here never completes a transfer.
        ports.answer = [this](const std::string& r, const fx::comm::LineSettings& line) -> std::string {
            // Recorded before any answer is chosen, so each entry has the same index as its
            // request in ports.requests.
            speeds.push_back(line.baud);
            for (const char* ack : {"DEF", "WTD", "WRS"})
                if (r.find(ack) != std::string::npos) return frame("$05ACK");
            if (r.find("SET") != std::string::npos) return set;
            if (r.find("IDF") != std::string::npos) return frame("$05KVR-ONE  ");
            if (r.find("VER") != std::string::npos) return frame("$050203");
            if (r.find("RNP") != std::string::npos) return rnp;
            return {};
        };
        // Built last, when the record has its address, line settings and hardware. It is given a
        // bare pointer to the record, so the destructor drops it first.
        dlg = std::make_unique<CSetupDlg>(device.get(), nullptr);
    }
    ~Analyser() {
        dlg.reset();
        std::filesystem::remove(XCKVRHardware(*device).FilePath());
        KvrSetupContext() = CKvrSetupContext{};
    }
    CSetupKVRDlg& page() { return *dynamic_cast<CSetupKVRDlg*>(dlg->FamilyPage()); }
    std::string local() const { return fx::files::dataFile(device->Download().GetGuidText() + ".SET"); }
};

} // namespace

TEST(CSetupKVRDlg, SendStopsBeforeTheTransferForAnotherSetupVersion) {
    Analyser a;
    const std::string path = fx::files::dataFile("v21.set");
    writeSetup(path, 21, kModel(1));
    writeSetup(a.local(), 21, kModel(1));
    // Taken before sending, to prove that a refused send does not overwrite the local copy.
    const std::string before = fxtest::readText(a.local());
    ASSERT_TRUE(a.page().LoadSetupFile(path, nullptr));
    // The file is version 21 and the analyser reports 22. The mismatch must be found by asking,
    // before "RZC" starts a transfer or "WTD" sets the battery time.
    a.page().OnSend();
    bool said = false;
    for (const auto& m : a.rec.messages)
        said = said || m.text == message(5030);
    EXPECT_TRUE(said);
    EXPECT_EQ(a.ports.count("RZC"), 0);
    EXPECT_EQ(a.ports.count("WTD"), 0);
    EXPECT_EQ(fxtest::readText(a.local()), before);
    // A refused send must also clear this flag, not just a send that ran to its end.
    EXPECT_FALSE(a.dlg->Link().g_bSetupDeviceDialogOpen);
}

TEST(CSetupKVRDlg, AFailedTransferKeepsTheLocalCopyAndVersion17RecordsLetterA) {
    for (const auto& [rnp, letter] : {std::pair{"$0505", 'A'}, std::pair{"$0507", 'B'}}) {
        Analyser a;
        // Must match the version of the file, or the send would stop at the version check and
        // write no letter.
        a.set = frame("$05000017");
        a.rnp = frame(rnp);
        const std::string path = fx::files::dataFile("v17.set");
        writeSetup(path, 17, kModel(1));
        writeSetup(a.local(), 17, kModel(1));
        const std::string before = fxtest::readText(a.local());
        ASSERT_TRUE(a.page().LoadSetupFile(path, nullptr));
        a.page().OnSend();
        // The exchange file went out with the letter; the analyser never took it.
        CReadSetupKVR sent;
        ASSERT_TRUE(sent.OpenForRead(a.page().ExchangeFile()));
        sent.SetHardware(kModel(1));
        ASSERT_TRUE(sent.Read());
        sent.Close();
        // The letter is the eighth character of the stored file name, at index 7.
        EXPECT_EQ(sent.GetText(CReadSetupKVR::kTextFileName).substr(7, 1), std::string(1, letter));
        // The battery time is set after a delivered image, so a failed transfer must not reach
        // that step.
        EXPECT_EQ(a.ports.count("WTD"), 0);
        EXPECT_EQ(fxtest::readText(a.local()), before);
    }
}

TEST(CSetupKVRDlg, FactorySetupWritesTheLineBackAndMeetsTheAnalyserWithIt) {
    Analyser a;
    // Asked first, naming the device; what Return gives (No) sends nothing.
    a.page().OnFactorySetup();
    ASSERT_FALSE(a.rec.messages.empty());
    EXPECT_EQ(a.rec.messages[0].text,
              FormatText(670, {fx::strings::cp1252ToUtf8(a.device->GetName())}));
    EXPECT_EQ(a.rec.messages[0].buttons, fx::messages::Buttons::YesNoDefaultNo);
    EXPECT_TRUE(a.ports.requests.empty());
    // Replaces the standing No for the questions that follow, so the same call now goes through.
    a.rec.answers = {fx::messages::Answer::Yes};
    a.page().OnFactorySetup();
    ASSERT_EQ(a.ports.count("DEF"), 1);
    // The request starts with address 05 and ends with 3840 twice, the record's speed of 38400
    // without its last zero. The factory reset has put the analyser on other settings, and this
    // gives it the record's back.
    ASSERT_EQ(a.ports.count("WRS0518138403840"), 1);
    // "WRS" goes out at the factory speed; the record keeps its own line settings and meets the analyser with
    // them afterwards.
    size_t wrs = 0;
    // The index of the "WRS" request also finds its speed. The count checked above guarantees that
    // there is exactly one.
    for (size_t i = 0; i < a.ports.requests.size(); ++i)
        if (a.ports.requests[i].find("WRS") != std::string::npos)
            wrs = i;
    EXPECT_EQ(a.speeds[wrs], 9600);
    // The last request already uses the record's own speed, which shows that the page changed over
    // after "WRS".
    EXPECT_EQ(a.speeds.back(), 38400);
    EXPECT_EQ(a.device->CommPar().Speed, 38400);
    EXPECT_EQ(a.device->CommPar().Parity, 1);
    EXPECT_EQ(a.device->GetAddress(), 5);
}

TEST(CSetupKVRDlg, DoubleClickRunsTheRowStepAlsoAfterACancelledEditor) {
    Page p;
    CSetupKVRDlg& page = p.open();
    const std::string in = fx::files::dataFile("in.set");
    writeSetup(in, 8, kModel(1), {{5, 550}});
    ASSERT_TRUE(page.LoadSetupFile(in, nullptr));
    int opened = 0;
    // This editor counts its calls and returns no number, as if the user had cancelled. It is
    // installed globally and refers to a local counter, so it is removed right after the double
    // click.
    SetParamEditors([&](ParamEditor, const CParamLBObjNumeric&, double) -> std::optional<double> {
        ++opened;
        return std::nullopt;
    }, {});
    CWSetupKVR& params = *page.ParameterPage();
    const auto& rows = params.Rows().Rows();
    int frequency = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->GetCode() == 302)
            frequency = static_cast<int>(i);
    ASSERT_GE(frequency, 0);
    params.OnDblClkList(frequency);
    SetParamEditors({}, {});
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(p.told(message(5053)));
    // The file held 550 and the editor gave nothing, yet the row ends at 500 and message 5053 was
    // shown: cancelling the editor does not skip the step that follows it.
    EXPECT_EQ(rows[size_t(frequency)]->GetValue(), 500);
    setuptest::screenshot(params, "kvrsetup_parameters_v8.png");
}

TEST(CSetupKVRDlg, EachLoadTellsTheSetupDialogItsVersion) {
    for (const auto& [version, kvrType] : {std::pair{5, 0}, std::pair{22, 1}}) {
        // The page must sit inside the setup dialog here, since the test is about what a load
        // passes on beyond the page itself.
        Analyser a;
        const std::string path = fx::files::dataFile("v.set");
        writeSetup(path, version, kModel(1));
        ASSERT_TRUE(a.page().LoadSetupFile(path, nullptr));
        // Version 5 gives type 0 and version 22 type 1, the same two versions that differ in the
        // variable limit of 100 or 300.
        EXPECT_EQ(dynamic_cast<CSetupKVR*>(a.device->Specific())->KVRType, kvrType) << version;
    }
}

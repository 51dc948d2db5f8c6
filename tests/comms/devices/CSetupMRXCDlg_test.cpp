// The MRXC setup page offscreen with test pages in its slots: the last setup, the tabs that follow the file type,
// the send choices, a failed send, a round trip against the simulator, and a screenshot.

#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/devices/mrxc/ui/CSetupMRXCDlg.h"
#include "comms/devices/CSetupLink.h"
#include "comms/shell/CResourceSource.h"
#include "platform/comm/port.h"
#include "platform/files.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include "kvr_bench.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>

#include <filesystem>

using namespace kvrtest;

namespace {

// A page: the parameter page may change the period or refuse the time window; the variable pages count the
// record's codes (the register page) or none (the tariff page).
struct FakePage : CMrxcSetupPage {
    // The widget belongs to its Qt parent, so the page holds a plain pointer and does not delete
    // it.
    FakePage(int which, QWidget* parent) : which(which), widget(new QWidget(parent)) {}
    QWidget* Widget() override { return widget; }
    // Page 0 alone can refuse or change something. The other two return true without touching the
    // record, so a sent setup keeps the variable codes it was loaded or received with. A negative
    // period means that nothing was edited.
    bool ToRecord(CReadSetupMRXC& setup, bool checkWindow) override {
        if (which != 0) return true;
        if (checkWindow && refuseWindow) return false;
        if (period >= 0) setup.SetParam(0, period);
        return true;
    }
    // Counts codes until the -1 that ends the list. Page 2 always reports 0, so the count in the
    // caption comes from page 1.
    void FromRecord(const CReadSetupMRXC& setup) override {
        selected = 0;
        if (which == 1)
            while (setup.GetVariable(selected) != -1) ++selected;
    }
    int SelectedCount() const override { return selected; }
    void SetCaption(const std::string& c) override { caption = c; }
    int which;
    QWidget* widget;
    bool refuseWindow = false;
    double period = -1;
    int selected = 0;
    std::string caption;
};

// Plain pointers to the pages of the dialog built last. The factory gives the pages away, so these
// are usable while that dialog lives and are replaced when the next one is built.
FakePage* g_pages[3] = {};

// Puts a scripted link into the setup window and fake pages into the dialog through its static
// factory. A new guid for each bench gives it a last-setup file of its own, so no test opens with
// the setup of another; the destructor removes that file and resets the shared hooks.
struct SetupBench : Bench {
    CSetupLink setup;
    ScriptedLink* files = nullptr; // the setup window's link, on the bench's line
    std::vector<std::string> bodies; // the requests' texts after the address
    SetupBench() {
        device.Download().SetGuid(NewGuid());
        auto own = std::make_unique<ScriptedLink>(link);
        // The raw pointer is taken before Adopt receives the ownership; tests use it to see
        // whether the link is still the same one and open.
        files = own.get();
        setup.Adopt(std::move(own));
        CSetupMRXCDlg::pageFactory = [](int which, CCfgDevice&, QWidget* parent) {
            auto p = std::make_unique<FakePage>(which, parent);
            // Noted before the page is returned, since the local pointer is empty once it has been
            // moved out.
            g_pages[which] = p.get();
            return p;
        };
        answerAll(true);
    }
    // The meter answers every request (or only the wake-up frame).
    void answerAll(bool all) {
        line->respond([this, all](MemoryLine& l, const fx::comm::Bytes& w) {
            const std::string r(w.begin(), w.end());
            requests.push_back(r);
            // A frame is "$", two address digits, the text, two checksum digits and a newline, so
            // 6 characters surround the text. "$075926RPS56\n" has 13 characters and yields the 7
            // of "5926RPS"; the bare wake-up frame yields "".
            bodies.push_back(r.substr(3, r.size() - 6));
            // More than 6 characters means that the frame carries text. Such a request is still
            // recorded but gets no answer, which plays a meter that goes silent after waking up.
            if (!all && r.size() > 6) return;
            l.feed(frame("$07ACK"));
        });
    }
    ~SetupBench() {
        MrxcFamily().link = nullptr;
        CSetupMRXCDlg::pageFactory = nullptr;
        std::error_code ec;
        // The overload with an error code is used so that a failed removal cannot throw out of the
        // destructor.
        std::filesystem::remove(fx::files::dataFile(device.Download().GetGuidText() + ".SET"), ec);
    }
    // Writes the file with the same class the dialog reads it with. File type 0 gets no variable
    // codes, whatever the last argument says; otherwise code i stands at position i.
    std::string writeSetup(const std::string& name, int fileType, int codes) {
        const std::string path = (dir / name).string();
        CReadSetupMRXC s;
        s.SetFile(path);
        s.SetParam(0, 900);
        s.SetParam(1, fileType);
        s.SetName("FEEDER");
        for (int i = 0; fileType != 0 && i < codes; ++i) s.SetVariable(i, i);
        EXPECT_TRUE(s.Save());
        return path;
    }
    fxtest::TempDir dir;
};

QPushButton* button(QWidget& w, const char* id) { return w.findChild<QPushButton*>(id); }

} // namespace

TEST(CSetupMRXCDlg, TabsFollowTheFileType) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    SetupBench b;
    // The bench has just created its guid, so there is no setup file under that name for the
    // dialog to open.
    CSetupMRXCDlg dlg(b.device);
    // No last setup: only receiving is possible, no count.
    EXPECT_FALSE(button(dlg, "1007")->isEnabled());
    EXPECT_FALSE(button(dlg, "1066")->isEnabled());
    EXPECT_FALSE(button(dlg, "1067")->isEnabled());
    EXPECT_TRUE(button(dlg, "1032")->isEnabled());
    EXPECT_EQ(g_pages[0]->caption, "");
    auto* tabs = dlg.findChild<QTabWidget*>("1033");
    ASSERT_TRUE(dlg.LoadSetupFromFile(b.writeSetup("one.SET", 1, 3)));
    EXPECT_EQ(tabs->count(), 3);
    // The first file of type 1 brings no count into the caption. The same content does so further
    // down, after a file of type 0 has taken the tabs down to one and they have come back.
    EXPECT_EQ(g_pages[0]->caption, "");
    ASSERT_TRUE(dlg.LoadSetupFromFile(b.writeSetup("zero.SET", 0, 0)));
    EXPECT_EQ(tabs->count(), 1);
    ASSERT_TRUE(dlg.LoadSetupFromFile(b.writeSetup("again.SET", 1, 3)));
    EXPECT_EQ(tabs->count(), 3);
    // The 3 are the codes that page 1 counted in the record written by writeSetup.
    EXPECT_EQ(g_pages[0]->caption, "3 of 183 variables recorded");
    EXPECT_EQ(tabs->currentIndex(), 0);
    // A file that does not load changes nothing.
    fxtest::writeText(b.dir / "bad.SET", "nonsense");
    EXPECT_FALSE(dlg.LoadSetupFromFile((b.dir / "bad.SET").string()));
    EXPECT_EQ(tabs->count(), 3);

    const auto shots = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    dlg.show();
    ASSERT_TRUE(dlg.grab().toImage().save(QString::fromStdString((shots / "mrxc_setup.png").string())));
}

TEST(CSetupMRXCDlg, TheLastSetupOpensThePage) {
    SetupBench b;
    // The copy has to be in place before the dialog is built, because the constructor is what
    // looks for it.
    std::filesystem::copy_file(b.writeSetup("last.SET", 1, 2), fx::files::dataFile(b.device.Download().GetGuidText() + ".SET"),
                               std::filesystem::copy_options::overwrite_existing);
    CSetupMRXCDlg dlg(b.device);
    EXPECT_TRUE(button(dlg, "1007")->isEnabled());
    EXPECT_TRUE(button(dlg, "1066")->isEnabled());
    EXPECT_TRUE(button(dlg, "1067")->isEnabled());
}

// Four sends, each with its own bench and dialog. The wake-up frame goes out before anything else,
// so a send that is stopped shows exactly one empty body.
TEST(CSetupMRXCDlg, SendChoices) {
    const std::string wake = "";
    {
        // Cancel to 461: only the wake-up frame went out, the link stays open for the other pages.
        SetupBench b;
        CSetupMRXCDlg dlg(b.device);
        ASSERT_TRUE(dlg.LoadSetupFromFile(b.writeSetup("s.SET", 1, 2)));
        fx::messages::Recorder r(fx::messages::Answer::Cancel);
        dlg.OnSend();
        EXPECT_EQ(b.bodies, std::vector<std::string>{wake});
        EXPECT_EQ(b.setup.Link(), b.files);
        EXPECT_TRUE(b.files->IsOpen());
        EXPECT_FALSE(b.setup.g_bSetupDeviceDialogOpen);
    }
    {
        // Yes: the download dialog first, then the setup.
        SetupBench b;
        CSetupMRXCDlg dlg(b.device);
        ASSERT_TRUE(dlg.LoadSetupFromFile(b.writeSetup("s.SET", 1, 2)));
        size_t before = 0;
        // The hook notes how many requests were out when the download dialog opened. One means
        // that the wake-up alone came before it, so the recordings can be fetched before the setup
        // changes.
        CSetupMRXCDlg::downloadDialog = [&](QWidget*, CDeviceMRXC&, CCfgDevice&) { before = b.bodies.size(); };
        fx::messages::Recorder r(fx::messages::Answer::Yes);
        dlg.OnSend();
        // The hook captures a local variable by reference and is static, so it is cleared before
        // the block ends.
        CSetupMRXCDlg::downloadDialog = nullptr;
        EXPECT_EQ(before, 1u);
        ASSERT_GT(b.bodies.size(), 2u);
        // The period 900 from writeSetup goes out as five digits, followed by the name FEEDER.
        EXPECT_EQ(b.bodies[1], "WPA00900FEEDER");
        EXPECT_EQ(b.bodies.back(), "WVR1002FEEDER");
        EXPECT_TRUE(r.messages.size() == 1u); // 461 only
    }
    {
        // A time window that ends before it begins stops the send.
        SetupBench b;
        CSetupMRXCDlg dlg(b.device);
        ASSERT_TRUE(dlg.LoadSetupFromFile(b.writeSetup("s.SET", 1, 2)));
        // Set after loading, on the page that the current dialog owns. The answer No lets the send
        // go past the question, so the refusal of the page is what stops it.
        g_pages[0]->refuseWindow = true;
        fx::messages::Recorder r(fx::messages::Answer::No);
        dlg.OnSend();
        EXPECT_EQ(b.bodies, std::vector<std::string>{wake});
    }
    {
        // A meter that stops answering: 5005, with both setup files written.
        SetupBench b;
        // Replaces the responder that the constructor installed, before the dialog sends anything.
        b.answerAll(false);
        CSetupMRXCDlg dlg(b.device);
        ASSERT_TRUE(dlg.LoadSetupFromFile(b.writeSetup("s.SET", 1, 2)));
        // Removed first, so that finding it afterwards proves that this send wrote it, although
        // the meter did not take the setup.
        std::filesystem::remove(dlg.ExchangeFile());
        fx::messages::Recorder r(fx::messages::Answer::No);
        dlg.OnSend();
        // The download question and the failure, nothing else.
        ASSERT_EQ(r.messages.size(), 2u);
        EXPECT_EQ(r.messages[1].text, GetResourceSource()->LoadText(5005));
        EXPECT_TRUE(std::filesystem::exists(dlg.ExchangeFile()));
        EXPECT_TRUE(std::filesystem::exists(dlg.LastSetupFile()));
    }
}

TEST(CSetupMRXCDlg, RoundTripAgainstTheSimulator) {
    fxtest::TempDir dir;
    auto sim = std::make_unique<fxtest::PtyPeer>(std::vector<std::string>{DEVSIM_PATH, "mrxc"}, dir.path(), dir / "devsim.log");
    // The opener is stored as a copyable function while a unique_ptr can only be moved, hence the
    // shared holder around it. The first open takes the port out; a second one would get a null
    // pointer.
    auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(sim->takePort());
    fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
    CCfgDevice device{0};
    device.SetAddress(7);
    device.Download().SetGuid(NewGuid());
    CSetupLink setup;
    auto link = std::make_unique<CCommunication>();
    ASSERT_EQ(link->Connect(device.CommPar(), false), 1);
    setup.Adopt(std::move(link));
    CSetupMRXCDlg::pageFactory = [](int which, CCfgDevice&, QWidget* parent) {
        auto p = std::make_unique<FakePage>(which, parent);
        g_pages[which] = p.get();
        return p;
    };
    {
        fx::messages::Recorder r(fx::messages::Answer::No);
        CSetupMRXCDlg dlg(device);
        dlg.OnReceive();
        ASSERT_TRUE(button(dlg, "1007")->isEnabled()) << fxtest::readText(dir / "devsim.log");
        // The simulator's own setup has three variables, and they reach the page by way of the
        // receive.
        EXPECT_EQ(g_pages[1]->selected, 3);
        // Stands for an edit by the user: ToRecord writes this period into the record when the
        // setup is sent.
        g_pages[0]->period = 300; // edited on the page
        dlg.OnSend();
        // One message in total, the download question, so neither the receive nor the send
        // reported a failure.
        EXPECT_TRUE(r.messages.size() == 1u) << fxtest::readText(dir / "devsim.log");
        std::filesystem::remove(dlg.LastSetupFile());
    }
    const std::string log = fxtest::readText(dir / "devsim.log");
    // The line mixes both directions: 00300 is the period edited here, while the codes 0 1 2 came
    // from the meter and went back unchanged.
    EXPECT_NE(log.find("devsim: setup 00300 SETUP-01 1: 0 1 2"), std::string::npos) << log;
    CSetupMRXCDlg::pageFactory = nullptr;
    // The family's pointer is dropped before the link is closed, so it does not stay behind
    // pointing to a closed one.
    MrxcFamily().link = nullptr;
    setup.Close();
    fx::comm::setPortOpener({});
}

// The MRXC live windows through the real driver against the simulator on a pseudo-terminal: the values, version
// and clock, the failure display, the tariff window, the download between the worker's stop and its restart, and
// the stop that always returns. The simulator keeps real time: the cases wait for the windows' fields, bounded
// generously, and assert no duration.

#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/monitor/CMonitoringMRXCDlg.h"
#include "comms/monitor/LiveWindows.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/shell/CSetupDevice.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/CGenericListBox.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/app/CDialmarkDlg.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "tests/comms/monitor/live_support.h"

using namespace livetest;

namespace {

// An MRXC meter on a pty and a connected driver.
struct MrxcLive : Sim {
    // The driver is built from this device. Members are destroyed in reverse order, so the driver
    // goes first and the device outlasts it.
    CCfgDevice device{0};
    std::unique_ptr<CDeviceMRXC> driver;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};

    // Static because it runs inside the base class's initialiser, before this object's own members
    // exist. A case's extra options go after the common ones.
    static std::vector<std::string> args(std::vector<std::string> extra) {
        std::vector<std::string> a = {DEVSIM_PATH, "mrxc", "--log-requests", "1"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    // The simulator starts in the base before any member is set up. With connect false the driver
    // stays null, so such a fixture cannot be given to Window, which dereferences it.
    explicit MrxcLive(std::vector<std::string> extra = {}, bool connect = true) : Sim(args(std::move(extra))) {
        device.SetName("Meter");
        device.SetType(GetResourceSource()->LoadText(6004));
        // The address must agree with the "07" that count() puts before each request name.
        device.SetAddress(7);
        if (!connect) return;
        driver = std::make_unique<CDeviceMRXC>(device);
        // Nothing but the connect runs yet: its waits for a meter that has said all it will pass at once.
        EXPECT_EQ(line->skipping([&] { return driver->Connect(1); }), 1);
    }
    // This body runs before the members and the simulator base are destroyed, so the driver
    // disconnects while there is still a meter at the other end. A fixture made without connecting
    // has nothing to disconnect.
    ~MrxcLive() {
        if (driver) driver->Disconnect(true);
    }
    // Hides the base's count and adds the meter's address: count("RAL") looks for "07RAL".
    int count(const std::string& request) const { return Sim::count("07" + request); }
};

// Hands the family's run flag and a factory for the dialog to Started, which supplies the
// connection. The dialog works on the fixture's device and driver by reference, so the MrxcLive
// must be declared first and outlive the window.
struct Window : Started<CMonitoringMRXCDlg> {
    explicit Window(MrxcLive& live)
        : Started(MrxcFamily().run, [&](LiveConnection& c) {
              return std::make_unique<CMonitoringMRXCDlg>(live.device, *live.driver, c, nullptr);
          }) {}
};

} // namespace

TEST(MrxcLiveWindow, ShowsTheMetersValuesVersionAndClock) {
    MrxcLive live;
    Window w(live);
    // "RAL": 30 hex fields of 1000 + i; currents and powers in units (flags 01 01), power factor signed / 100,
    // frequency / 10.
    ASSERT_TRUE(w.waitFor(1088, "    1004")) << live.log();
    // In the plain fields checked here, value i lands in control 1084 + i: value 8 is 1008 in
    // 1092, and value 28 is 1028 / 10 = 102.8 in 1112. They are read without another wait, so they
    // must arrive together with 1088.
    EXPECT_EQ(w.window.FieldText(1092), "    1008");
    EXPECT_EQ(w.window.FieldText(1108), "    8.24");
    EXPECT_EQ(w.window.FieldText(1112), "   102.8");
    EXPECT_EQ(w.window.FieldText(1113), "    1029");
    EXPECT_EQ(w.window.FieldText(1150), "1.00");
    EXPECT_EQ(w.window.FieldText(1181), "        ");
    EXPECT_TRUE(w.window.FieldText(1148).contains("14:27:41"));
    EXPECT_EQ(w.window.FieldText(1180), "");
    EXPECT_EQ(w.window.Static(1088)->font().pixelSize(), 16);
    EXPECT_TRUE(w.window.windowTitle().endsWith("Meter"));
    screenshot(w.window, "live_mrxc");
    // Closing must leave the worker stopped but the family's run flag true again, since the next
    // window of the family starts from the same flag.
    w.window.reject();
    EXPECT_FALSE(w.connection.Running());
    EXPECT_TRUE(MrxcFamily().run.load());
}

TEST(MrxcLiveWindow, EachBadRallSaysWhyAndTheLastValuesStayThroughTheMainDialog) {
    // A good cycle, then two whose "RAL" fails (the second is shown), then good ones again. Tildes with a right
    // checksum and a cut line are replies that are not valid, and so is the request heard back alone.
    const struct {
        const char* what;
        std::string reply;
        int text;
    } cases[] = {{"tildes", std::string(244, '~'), 5076}, {"cut", "cut", 5076}, {"echo", "echo", 5076},
                 {"silent", "silent", 5075}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The queued "RAL" replies are used up in order, one per request; once they are gone the
        // simulator answers normally, which is what lets the window recover.
        Sim sim({DEVSIM_PATH, "mrxc", "--reply", "RAL=usual", "--reply", "RAL=" + c.reply, "--reply", "RAL=" + c.reply});
        fx::messages::Recorder messages{fx::messages::Answer::Ok};
        QuickClock quick(100); // seven seconds of silence each
        bool failed = false, again = false;
        const int opened = openFromTheMainDialog(6004, [&](CMonitoringDlg& w) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.FieldText(1088) == "    1004"; }, kBound_ms));
            // The two waits store their results instead of asserting, because a fatal assertion
            // would leave the lambda before closeWindow. The results are checked after the main
            // dialog has returned.
            failed = QTest::qWaitFor([&] { return !w.FieldText(1180).isEmpty(); }, kBound_ms);
            EXPECT_EQ(w.FieldText(1180), text(c.text));
            // The values of the first good cycle must still stand beside the failure text; only
            // the button is disabled.
            EXPECT_EQ(w.FieldText(1088), "    1004");
            EXPECT_EQ(w.FieldText(1113), "    1029");
            EXPECT_FALSE(buttonOn(w, 1043));
            again = QTest::qWaitFor([&] { return w.FieldText(1180).isEmpty(); }, kBound_ms);
            EXPECT_EQ(w.FieldText(1088), "    1004");
            EXPECT_TRUE(buttonOn(w, 1043));
            closeWindow(w);
        });
        EXPECT_EQ(opened, kMrxcWindow);
        EXPECT_TRUE(failed) << sim.log();
        EXPECT_TRUE(again);
    }
}

// The version field is read without a wait, so the version request and its second try must both be
// over by the time the window is built. The missing version must not keep the values from
// arriving.
TEST(MrxcLiveWindow, VersionSilentTwiceShowsErrAndPollingStarts) {
    MrxcLive live({"--reply", "VER=silent", "--reply", "VER=silent"});
    Window w(live);
    EXPECT_EQ(w.window.FieldText(1150), "ERR ");
    EXPECT_TRUE(w.waitFor(1088, "    1004"));
}

TEST(MrxcLiveWindow, FailuresInARowShowTheirTextAndDisableTheButtons) {
    // Every "RAL" answered with a reply too short for its values (code 2).
    MrxcLive live({"--always", "RAL=BAD"});
    Window w(live);
    // The status field starts out empty, so with an empty resource text the wait below would
    // succeed at once and prove nothing.
    ASSERT_FALSE(text(5076).isEmpty());
    ASSERT_TRUE(w.waitFor(1180, text(5076))) << live.log();
    EXPECT_FALSE(buttonOn(w.window, 1043));
    EXPECT_FALSE(buttonOn(w.window, 3));
    EXPECT_EQ(w.window.Static(1180)->font().pixelSize(), 16);
    // No cycle has succeeded yet, so there is no earlier value to keep and the field is still
    // blank.
    EXPECT_EQ(w.window.FieldText(1088), "");
}

TEST(MrxcLiveWindow, AGoodCycleAfterFailuresClearsTheStatusAndEnablesTheButtons) {
    // Two bad replies are enough to bring up the failure display; the third "RAL" is the first
    // that can fill 1088, so waiting for it also waits out the failures.
    MrxcLive live({"--reply", "RAL=BAD", "--reply", "RAL=BAD"});
    Window w(live);
    ASSERT_TRUE(w.waitFor(1088, "    1004"));
    EXPECT_EQ(w.window.FieldText(1180), "");
    EXPECT_TRUE(buttonOn(w.window, 1043));
    EXPECT_TRUE(buttonOn(w.window, 3));
}

// Calls the fill directly instead of provoking it with a reply. It must cover the 26 value fields
// 1088 to 1113 and disable both buttons.
TEST(MrxcLiveWindow, ErrorFill) {
    MrxcLive live;
    Window w(live);
    w.window.ShowMeterErrorValues();
    for (int id = 1088; id <= 1113; ++id) EXPECT_EQ(w.window.FieldText(id), "ERROR") << id;
    EXPECT_FALSE(buttonOn(w.window, 1043));
    EXPECT_FALSE(buttonOn(w.window, 3));
    screenshot(w.window, "live_mrxc_error");
}

TEST(MrxcLiveWindow, ReceiveRunsTheDownloadBetweenStopAndRestart) {
    MrxcLive live;
    Window w(live);
    ASSERT_TRUE(w.waitFor(1088, "    1004"));
    bool stoppedMeanwhile = false;
    // The hook is static and shared by the cases, and the replacement captures locals by
    // reference, so the saved one must be put back before this case ends.
    auto saved = CMonitoringMRXCDlg::runDownload;
    CMonitoringMRXCDlg::runDownload = [&](CDeviceMRXC&, CCfgDevice& d, QWidget*) {
        // During the download the worker must be stopped, yet the run flag must already be true
        // again, and the device passed must be the window's own object, not a copy.
        stoppedMeanwhile = !w.connection.Running() && MrxcFamily().run.load() && &d == &live.device;
    };
    w.window.OnReceive();
    CMonitoringMRXCDlg::runDownload = saved;
    EXPECT_TRUE(stoppedMeanwhile);
    EXPECT_TRUE(w.connection.Running());
    // One version request when the window opened and one more after the download.
    EXPECT_EQ(live.count("VER"), 2);
}

TEST(MrxcLiveWindow, TariffWindowOnPageOneWithItsUnitsAndClearing) {
    // Tariff 1 without a maximum demand; tariff 2 a power demand, tariff 3 a current one (kilo). Active energies
    // shorter than 55 characters: plus values only.
    const std::string demand = "00/00/92 00:00:00000000100" "01"
                               "05/03/08 14:27:41000000200" "01"
                               "05/03/08 10:00:00000000300" "21";
    // Three plus energies of nine digits each, shown divided by 1000: 000001000 becomes 1. At 27
    // characters there is no room for minus values, which show as 0.
    MrxcLive live({"--always", "RMDX3=" + demand, "--always", "RWHX3=000001000000002000000003000"});
    Window w(live);
    ASSERT_TRUE(w.waitFor(1088, "    1004"));
    const QString frozen = w.window.FieldText(1092);
    bool checked = false;
    auto saved = CMonitoringMRXCDlg::runModal;
    // Stands in for the modal loop: the dialog is only shown, and the waits below process its
    // events. The cast relies on OnTariffs passing its rate dialog here.
    CMonitoringMRXCDlg::runModal = [&](QDialog& d) {
        auto& tariffs = static_cast<CMonitoringMRXCRateDlg&>(d);
        d.show();
        {
            // The polled values are shared with the worker thread, hence the lock. Its scope ends
            // before the wait, which depends on the worker delivering new values. Slot 40 holds 1
            // while the tariff window is open and 0 after it closes.
            std::lock_guard<std::mutex> g(w.connection.polled.lock);
            EXPECT_EQ(w.connection.polled.values[40], 1.0);
        }
        // 1120 is the first "RLHX3" field, slot 47 by the mapping below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tariffs.FieldText(1120) == "       1"; }, kBound_ms)) << live.log();
        // 41-61 into 1114-1134 in order: "RWHX3" short (1, 0, 2, 0, 3, 0), "RLHX3" and "RCHX3" whole (1-6).
        const char* expected[] = {"       1", "       0", "       2", "       0", "       3", "       0",
                                  "       1", "       2", "       3", "       4", "       5", "       6"};
        for (int i = 0; i < 12; ++i) EXPECT_EQ(tariffs.FieldText(1114 + i), expected[i]) << i;
        EXPECT_EQ(tariffs.FieldText(1132), "     100");
        EXPECT_EQ(tariffs.FieldText(1134), "     300");
        EXPECT_EQ(tariffs.FieldText(1173), "       0");
        EXPECT_EQ(tariffs.FieldText(1135), "       0");
        EXPECT_EQ(tariffs.FieldText(1171), "05/03/08");
        EXPECT_EQ(tariffs.FieldText(1137), "10:00:00");
        EXPECT_EQ(tariffs.FieldText(1146), text(426) + " (A)");
        EXPECT_EQ(w.window.FieldText(1092), frozen);
        screenshot(tariffs, "live_mrxc_tariffs");

        // The question comes first, its Yes not the default; No (or Return) sends nothing.
        live.messages.answers = {fx::messages::Answer::No};
        tariffs.findChild<QPushButton*>("1197")->click();
        // Checked fatally because back() on an empty list is undefined.
        ASSERT_FALSE(live.messages.messages.empty());
        EXPECT_EQ(live.messages.messages.back().text, "Meter: " + text(5251).toStdString());
        EXPECT_EQ(live.messages.messages.back().buttons, fx::messages::Buttons::YesNoDefaultNo);
        EXPECT_EQ(live.count("CMDX3"), 0);
        live.messages.answers = {fx::messages::Answer::Yes};
        // The click returns only when the clearing is finished: the request is counted, the
        // message recorded and the worker running again, all without a wait.
        tariffs.findChild<QPushButton*>("1197")->click();
        EXPECT_EQ(live.count("CMDX3"), 1);
        ASSERT_FALSE(live.messages.messages.empty());
        EXPECT_EQ(live.messages.messages.back().text, text(436).toStdString());
        EXPECT_TRUE(w.connection.Running());
        {
            // The restart after clearing must stay on the tariff page.
            std::lock_guard<std::mutex> g(w.connection.polled.lock);
            EXPECT_EQ(w.connection.polled.values[40], 1.0);
        }
        tariffs.accept();
        // Set last, so a fatal assertion that leaves the lambda early is noticed outside it.
        checked = true;
    };
    w.window.OnTariffs();
    CMonitoringMRXCDlg::runModal = saved;
    EXPECT_TRUE(checked);
    {
        std::lock_guard<std::mutex> g(w.connection.polled.lock);
        EXPECT_EQ(w.connection.polled.values[40], 0.0);
    }
    EXPECT_TRUE(w.connection.Running());
    // One version request on opening and one after the tariff window; the clearing in between adds
    // none.
    EXPECT_EQ(live.count("VER"), 2);
}

TEST(MrxcLiveWindow, ClearingWithoutAnAnswerSaysSo) {
    // A refusal is a reply that fails (5076); silence is no reply (5075); any other reply is the meter's own
    // way of saying it cleared them (436).
    const struct {
        const char* reply;
        int textId;
    } cases[] = {{"CMD=ERR", 5076}, {"CMD=silent", 5075}, {"CMD=OK", 436}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        MrxcLive live({"--reply", c.reply});
        Window w(live);
        auto saved = CMonitoringMRXCDlg::runModal;
        CMonitoringMRXCDlg::runModal = [&](QDialog& d) {
            live.messages.answers = {fx::messages::Answer::Yes};
            d.findChild<QPushButton*>("1197")->click();
            d.reject();
        };
        w.window.OnTariffs();
        CMonitoringMRXCDlg::runModal = saved;
        // Exactly one request in each case: a refused or unanswered clearing is not sent again.
        EXPECT_EQ(live.count("CMDX3"), 1);
        ASSERT_FALSE(live.messages.messages.empty());
        ASSERT_FALSE(text(c.textId).isEmpty());
        EXPECT_EQ(live.messages.messages.back().text, text(c.textId).toStdString());
        EXPECT_TRUE(w.connection.Running());
    }
}

TEST(MrxcLiveWindow, TheMeterNeverSeesTwoTelegramsAtOnce) {
    // Every request of the window's own (the version after a download or a tariff window, the clearing, the
    // download's own) comes between the worker's stop and its restart; each is sent while the worker was polling.
    MrxcLive live;
    Window w(live);
    auto savedDownload = CMonitoringMRXCDlg::runDownload;
    CMonitoringMRXCDlg::runDownload = [](CDeviceMRXC& driver, CCfgDevice&, QWidget*) {
        uint8_t reply[256] = {};
        EXPECT_TRUE(driver.SendCommand("RNF", reply, 4000));
    };
    auto savedModal = CMonitoringMRXCDlg::runModal;
    CMonitoringMRXCDlg::runModal = [&](QDialog& d) {
        auto& tariffs = static_cast<CMonitoringMRXCRateDlg&>(d);
        d.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tariffs.FieldText(1120) != ""; }, kBound_ms)) << live.log();
        live.messages.answers = {fx::messages::Answer::Yes};
        d.findChild<QPushButton*>("1197")->click();
        // Blanking the field makes the next wait prove that a fresh poll arrived after the
        // clearing, not that an old value was still there.
        tariffs.SetField(1120, "");
        ASSERT_TRUE(QTest::qWaitFor([&] { return tariffs.FieldText(1120) != ""; }, kBound_ms)) << live.log();
        tariffs.accept();
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Blanked for the same reason: the worker must have delivered a new cycle, and so be
        // polling, when the download is started.
        w.window.SetField(1088, "");
        ASSERT_TRUE(w.waitFor(1088, "    1004")) << live.log();
        w.window.OnReceive();
        w.window.SetField(1088, "");
        ASSERT_TRUE(w.waitFor(1088, "    1004")) << live.log();
        w.window.OnTariffs();
    }
    CMonitoringMRXCDlg::runDownload = savedDownload;
    CMonitoringMRXCDlg::runModal = savedModal;
    w.window.SetField(1088, "");
    ASSERT_TRUE(w.waitFor(1088, "    1004"));
    w.window.reject();
    const std::string log = live.log();
    EXPECT_EQ(live.count("RNF"), 3);
    EXPECT_EQ(live.count("CMDX3"), 3);
    // One on opening, then two in each of the three rounds, after the download and after the
    // tariff window: 1 + 3 × 2 = 7.
    EXPECT_EQ(live.count("VER"), 7);
    // The simulator's log marks a telegram it could not read, which is how two requests running
    // into each other would show.
    EXPECT_EQ(log.find("! bad frame"), std::string::npos) << log;
}

TEST(MrxcLiveWindow, CloseReturnsWhileTheMeterIsSilentMidCycle) {
    MrxcLive live({"--always", "RAL=silent"});
    Window w(live);
    // The worker is inside its first request when the window closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.count("RAL") >= 1; }, kBound_ms));
    w.window.reject();
    EXPECT_FALSE(w.connection.Running());
    EXPECT_TRUE(MrxcFamily().run.load());
    // Still one: after the stop, the worker neither repeats the unanswered request nor begins
    // another cycle.
    EXPECT_EQ(live.count("RAL"), 1);
}

TEST(MrxcLiveWindow, CloseReturnsWhenTheWorkerCouldNotBuildItsDriver) {
    MrxcLive live;
    // With no current device the worker has nothing to build its driver from. The inner block
    // destroys the window before the pointer is restored.
    CCfgDevice* current = g_pCurrentDevice.exchange(nullptr);
    {
        Window w(live);
        w.window.reject();
        EXPECT_FALSE(w.connection.Running());
    }
    g_pCurrentDevice = current;
    // The flag stays usable for the next window.
    EXPECT_TRUE(MrxcFamily().run.load());
    Window again(live);
    EXPECT_TRUE(again.waitFor(1088, "    1004"));
}

TEST(MrxcLiveWindow, ThroughTheLiveConnection) {
    // Not connected here, because RunLiveConnection is given only the device and has to make the
    // connection itself.
    MrxcLive live({}, false);
    auto saved = CMonitoringMRXCDlg::runModal;
    bool shown = false;
    CMonitoringMRXCDlg::runModal = [&](QDialog& d) {
        auto& w = static_cast<CMonitoringMRXCDlg&>(d);
        d.show();
        shown = QTest::qWaitFor([&] { return w.FieldText(1088) == "    1004"; }, kBound_ms);
        d.reject();
    };
    EXPECT_TRUE(RunLiveConnection(live.device, nullptr));
    CMonitoringMRXCDlg::runModal = saved;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(MrxcFamily().run.load());
}

TEST(MrxcLiveWindow, EnterOnTheDeviceOpensItsLiveWindowAndClosingReturnsToTheList) {
    MrxcLive live({}, false);
    // The families must be registered before CreateSetupDevice is asked for one by its type name
    // below.
    RegisterSetupFamilies();
    {
        // The list is written to disk and dropped, so the main dialog gets its device from the
        // file and not from the fixture. Its address is 7 again, so that live.count() finds its
        // requests.
        DeviceList devices;
        auto d = std::make_unique<CCfgDevice>(1);
        const std::string type = GetResourceSource()->LoadBytes(6004);
        d->SetSpecific(CreateSetupDevice(type));
        d->SetType(type);
        d->SetName("Meter");
        d->SetAddress(7);
        devices.push_back(std::move(d));
        ASSERT_TRUE(CDeviceListFile(fx::files::dataFile("DIALMARK.CFG")).Save(devices));
    }
    // Declared before the services because their callback captures it by reference. It is still
    // null then, and is dereferenced only once a live window reports, after the dialog exists.
    std::unique_ptr<CDialmarkDlg> dialog;
    DialmarkServices services;
    services.runMonitoring = [&](CCfgDevice& device, QWidget* parent) {
        RunLiveConnection(device, parent, [&](long long code) { dialog->PostLiveValues(code); });
    };
    dialog = std::make_unique<CDialmarkDlg>(std::move(services), fx::files::dataFile("DIALMARK.CFG"));
    dialog->OnInitDialog();
    dialog->show();
    dialog->List()->selectRow(0);
    QApplication::processEvents();
    bool shown = false;
    auto saved = CMonitoringMRXCDlg::runModal;
    CMonitoringMRXCDlg::runModal = [&](QDialog& d) {
        auto& w = static_cast<CMonitoringMRXCDlg&>(d);
        d.show();
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        // The reports come through the main dialog's relay.
        shown = QTest::qWaitFor([&] { return w.FieldText(1088) == "    1004"; }, kBound_ms);
        d.reject();
    };
    // The key press returns only after the live window has closed, so the hook can be restored on
    // the next line and the focus checked at once.
    QTest::keyClick(dialog->List(), Qt::Key_Return);
    CMonitoringMRXCDlg::runModal = saved;
    EXPECT_TRUE(shown) << live.log();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), dialog->List());
    EXPECT_GT(live.count("RAL"), 0);
}

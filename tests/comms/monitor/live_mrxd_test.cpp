// The MRXD live windows through the real driver against the libmodbus simulator on a pseudo-terminal: the
// relay and neutral-current arrangement by the meter's setup type and firmware, the values and relays, and the
// delete command's coils. The simulator keeps real time: the cases wait for fields, bounded generously.

#include "comms/devices/CDeviceMRXD.h"
#include "comms/monitor/CMonitoringMRXDDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/messages.h"
#include "tests/comms/monitor/live_support.h"
#include "tests/platform/comm/port_tap.h"

#include <QGroupBox>

#include <condition_variable>

using namespace livetest;

namespace {

// The line as the driver sees it, on the manual clock once a case hands one in: when each request went out,
// and the reply waits of the requests that the meter is told to leave unanswered, which then last exactly
// their time-out on that clock (as a silent device's do on the memory line).
struct TimedRequests {
    std::mutex lock;
    std::condition_variable changed;
    fx::clock::Manual* clock = nullptr;
    std::function<bool(const uint8_t* frame)> unanswered;
    bool served = false;            // set by the GUI thread
    bool servedBeforeFirstWait = false;
    bool lastUnanswered = false;
    struct Request {
        int function, address;
        int64_t sent_ms;
        int wait_ms; // every wait for its reply, added up (a stoppable wait goes in slices)
    };
    std::vector<Request> requests;
};

class TimedLine : public fxtest::PortTap {
public:
    TimedLine(std::unique_ptr<fx::comm::Port> line, TimedRequests& log) : PortTap(std::move(line)), log_(log) {}
    size_t write(const uint8_t* bytes, size_t n) override {
        {
            std::lock_guard<std::mutex> g(log_.lock);
            if (log_.clock && n >= 4) {
                log_.requests.push_back({bytes[1], bytes[2] << 8 | bytes[3], log_.clock->now_ms(), 0});
                log_.lastUnanswered = log_.unanswered && log_.unanswered(bytes);
            }
        }
        return PortTap::write(bytes, n);
    }
    bool waitReadable(int timeout_ms) override {
        std::unique_lock<std::mutex> g(log_.lock);
        if (!log_.clock || !log_.lastUnanswered) {
            g.unlock();
            return PortTap::waitReadable(timeout_ms);
        }
        log_.requests.back().wait_ms += timeout_ms;
        if (log_.requests.size() == 1)
            log_.servedBeforeFirstWait =
                log_.changed.wait_for(g, std::chrono::milliseconds(kBound_ms), [this] { return log_.served; });
        fx::clock::Manual* clock = log_.clock;
        g.unlock();
        clock->advance(timeout_ms);
        return pending() > 0;
    }

private:
    TimedRequests& log_;
};

struct MrxdLive : Sim {
    CCfgDevice device{2};
    std::unique_ptr<CDeviceMRXD> driver;
    fx::messages::Recorder messages{fx::messages::Answer::No};

    static std::vector<std::string> args(std::vector<std::string> extra) {
        std::vector<std::string> a = {DEVSIM_PATH, "mrxd", "--address", "5", "--log-requests", "1",
                                      "--clock", "05/03/24 09:30:00"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    explicit MrxdLive(std::vector<std::string> extra, const Wrap& wrap = {}) : Sim(args(std::move(extra)), wrap) {
        device.SetName("Feeder");
        device.SetType(GetResourceSource()->LoadText(6002));
        device.SetAddress(5);
        driver = std::make_unique<CDeviceMRXD>(device);
        EXPECT_EQ(driver->Connect(1), 1);
    }
    ~MrxdLive() { driver->Disconnect(true); }
};

struct Window : Started<CMonitoringMRXDDlg> {
    Window(MrxdLive& live, bool md)
        : Started(MrxdFamily().run, [&](LiveConnection& c) {
              return std::make_unique<CMonitoringMRXDDlg>(live.device, live.driver.get(), c, nullptr, md);
          }) {}
};

} // namespace

TEST(MrxdLiveWindow, SetupTypeAndFirmwareArrangeRelaysAndNeutralCurrent) {
    const struct {
        int setupType;
        const char* version;
        bool relay1, relay2, groupOn, neutral;
    } cases[] = {{0, "1.02", false, false, false, false}, {1, "1.03", true, false, true, true},
                 {2, "1.08", true, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setupType);
        MrxdLive live({"--setup-type", std::to_string(c.setupType), "--version", c.version});
        Window w(live, std::string(c.version) == "1.08");
        EXPECT_EQ(w.window.RelayCount(), c.setupType);
        EXPECT_EQ(!w.hidden(1246) && !w.hidden(1247), c.relay1);
        EXPECT_EQ(!w.hidden(1248) && !w.hidden(1250), c.relay2);
        EXPECT_EQ(w.window.findChild<QGroupBox*>("1135")->isEnabled(), c.groupOn);
        EXPECT_EQ(!w.hidden(1249), c.neutral);
        EXPECT_TRUE(w.window.FieldText(1150).contains(c.version)) << w.window.FieldText(1150).toStdString();
    }
}

TEST(MrxdLiveWindow, ValuesSerialRelaysAndTheDemandUnit) {
    // Voltage L1 [1/10 V] at register 0, current L1 [mA] at 2 (the reply's second value of the first group),
    // frequency [1/10 Hz] at 48; the demand kind (21: kW) in the configuration registers.
    MrxdLive live({"--setup-type", "2", "--version", "1.08", "--serial", "1234", "--relays", "1",
                   "--reg32", "0=2301", "--reg32", "48=500", "--reg32", "10250=" + std::to_string(21 << 16)});
    Window w(live, true);
    EXPECT_EQ(w.window.FieldText(1152), "  1234");
    ASSERT_TRUE(w.waitFor(1088, "   230.1")) << w.window.FieldText(1180).toStdString() << "/" << w.window.FieldText(1088).toStdString() << live.log().substr(0, 600);
    EXPECT_EQ(w.window.FieldText(1112), "      50");
    ASSERT_TRUE(w.waitFor(1247, text(389)));
    EXPECT_EQ(w.window.FieldText(1250), text(388));
    EXPECT_TRUE(w.window.Static(1247)->styleSheet().contains("rgb(0, 0, 255)"));
    EXPECT_TRUE(w.window.Static(1250)->styleSheet().contains("rgb(0, 200, 0)"));
    EXPECT_FALSE(w.window.FieldText(1148).isEmpty());
    EXPECT_EQ(w.window.findChild<QGroupBox*>("1134")->title(), text(426) + " (kW)");
    EXPECT_EQ(w.window.FieldText(1131), text(591) + " (kW)");
    screenshot(w.window, "live_mrxd_md");
}

TEST(MrxdLiveWindow, DeleteAsksThenForcesCoil2101Then2100) {
    // Demand code 22 has no unit.
    MrxdLive live({"--setup-type", "2", "--version", "1.07", "--reg32", "10250=" + std::to_string(22 << 16)});
    Window w(live, false);
    ASSERT_TRUE(w.waitFor(1088, "       0"));
    EXPECT_EQ(w.window.findChild<QGroupBox*>("1134")->title(), text(426));
    live.messages.answers = {fx::messages::Answer::No};
    w.window.OnDelete();
    EXPECT_EQ(live.log().find("< 05 2101"), std::string::npos);
    EXPECT_TRUE(w.connection.Running());
    live.messages.answers = {fx::messages::Answer::Yes, fx::messages::Answer::Ok};
    w.window.OnDelete();
    const std::string log = live.log();
    const size_t first = log.find("< 05 2101"), second = log.find("< 05 2100");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_EQ(live.messages.messages.back().text, text(521).toStdString());
    EXPECT_TRUE(w.connection.Running());
    screenshot(w.window, "live_mrxd");
}

TEST(MrxdLiveWindow, AnUnansweredRelayReadKeepsTheFieldsAndTheValuesGoOn) {
    MrxdLive live({"--setup-type", "2", "--version", "1.07", "--silent", "0", "--reg32", "0=2301"});
    Window w(live, false);
    ASSERT_TRUE(w.waitFor(1088, "   230.1"));
    // A second refresh arrives while the first relay read still waits for its time-out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.connection.SideReadBusy(); }, kBound_ms));
    EXPECT_EQ(w.window.FieldText(1247), "");
    // Not read yet: black.
    EXPECT_TRUE(w.window.Static(1247)->styleSheet().contains("rgb(0, 0, 0)"));
    EXPECT_TRUE(w.window.Static(1250)->styleSheet().contains("rgb(0, 0, 0)"));
    w.window.reject();
    EXPECT_FALSE(w.connection.SideReadBusy());
    EXPECT_TRUE(MrxdFamily().run.load());
    // The worker's requests and the window's relay reads took turns on the line: no frame was written into another.
    EXPECT_EQ(live.log().find("! skipped"), std::string::npos) << live.log();
}

TEST(MrxdLiveWindow, UnansweredOrGarbledIdentityRepliesLeaveTheStartValues) {
    // F:ADDR names the request: 1:10000 the setup type (request 31), 4:10400 the version, 4:20000 the serial.
    const struct {
        const char* option;
        const char* request;
        int relays;
        const char* version;
        const char* serial;
    } cases[] = {
        {"--silent-at", "1:10000", 2, "1.08", "  0042"}, {"--garble-at", "1:10000", 2, "1.08", "  0042"},
        {"--silent-at", "4:20000", 1, "1.08", "ERR "},   {"--garble-at", "4:20000", 1, "1.08", "ERR "},
        {"--garble-at", "4:10400", 1, "ERR ", "  0042"},
    };
    QuickClock quick(100); // the reply time-outs of the unanswered and garbled requests
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.request);
        MrxdLive live({"--setup-type", "1", "--serial", "42", "--reg32", "0=2301", c.option, c.request});
        Window w(live, false);
        EXPECT_EQ(w.window.RelayCount(), c.relays);
        EXPECT_EQ(live.count("01 10000"), 3); // asked three times whatever the answers
        EXPECT_EQ(w.window.FieldText(1150), c.version);
        EXPECT_EQ(w.window.FieldText(1152), c.serial);
        // Without a version the neutral current stays hidden, as for a meter older than 1.03.
        EXPECT_EQ(w.hidden(1249), std::string(c.version) == "ERR ");
        EXPECT_TRUE(w.waitFor(1088, "   230.1"));
    }
}

TEST(MrxdLiveWindow, GarbledRelayRepliesKeepTheFields) {
    MrxdLive live({"--setup-type", "2", "--relays", "1", "--reg32", "0=2301", "--garble-at", "1:0"});
    Window w(live, false);
    ASSERT_TRUE(w.waitFor(1088, "   230.1"));
    // One relay read at a time: the second one's request means the first one's answer has been judged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.count("01 0") >= 2; }, kBound_ms)) << live.log();
    QApplication::processEvents();
    EXPECT_EQ(w.window.FieldText(1247), "");
    EXPECT_EQ(w.window.FieldText(1250), "");
    EXPECT_TRUE(w.connection.Running());
}

TEST(MrxdLiveWindow, DeleteWithAnUnansweredOrGarbledClearSaysSoAndPollingResumes) {
    const struct {
        const char* option;
        const char* request;
        bool secondSent;
    } cases[] = {{"--silent-at", "5:2101", false}, {"--garble-at", "5:2101", false}, {"--silent-at", "5:2100", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.request);
        MrxdLive live({"--setup-type", "2", "--version", "1.07", "--reg32", "0=2301", c.option, c.request});
        Window w(live, false);
        ASSERT_TRUE(w.waitFor(1088, "   230.1"));
        live.messages.answers = {fx::messages::Answer::Yes, fx::messages::Answer::Ok};
        w.window.OnDelete();
        EXPECT_NE(live.log().find("< 05 2101"), std::string::npos);
        EXPECT_EQ(live.log().find("< 05 2100") != std::string::npos, c.secondSent);
        ASSERT_FALSE(live.messages.messages.empty());
        EXPECT_EQ(live.messages.messages.back().text, text(5075).toStdString());
        EXPECT_TRUE(w.connection.Running());
        EXPECT_TRUE(w.window.isVisible());
        w.window.SetField(1088, "");
        EXPECT_TRUE(w.waitFor(1088, "   230.1"));
    }
}

TEST(MrxdLiveWindow, DemandUnitsOfTheMaxDemandWindow) {
    const struct {
        int code;
        const char* unit;
    } cases[] = {{20, " (A)"}, {26, " (kVA)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        MrxdLive live({"--setup-type", "2", "--version", "1.08", "--reg32", "0=2301",
                       "--reg32", "10250=" + std::to_string(c.code << 16)});
        Window w(live, true);
        ASSERT_TRUE(w.waitFor(1088, "   230.1"));
        EXPECT_EQ(w.window.findChild<QGroupBox*>("1134")->title(), text(426) + c.unit);
        EXPECT_EQ(w.window.FieldText(1131), text(591) + c.unit);
    }
}

TEST(MrxdLiveWindow, TheSetupTypeIsAskedThreeTimesEachGivenItsReplyTimeOnThePlatformClock) {
    // Silent: each attempt waits out its 450 ms, so the three go out 450 ms apart and the version read follows
    // the third's time-out; the relay count keeps its start value. Answered: no pause between them at all.
    const struct {
        bool silent;
        int relays;
        int64_t sent_ms[4];
    } cases[] = {{true, 2, {0, 450, 900, 1350}}, {false, 1, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silent);
        TimedRequests log;
        std::vector<std::string> options = {"--setup-type", "1", "--version", "1.08"};
        if (c.silent) options.insert(options.end(), {"--silent-at", "1:10000"});
        MrxdLive live(options, [&log](std::unique_ptr<fx::comm::Port> line) {
            return std::make_unique<TimedLine>(std::move(line), log);
        });
        LiveConnection connection(MrxdFamily().run, {});
        fx::clock::Manual clock;
        {
            std::lock_guard<std::mutex> g(log.lock);
            log.clock = &clock;
            log.unanswered = [silent = c.silent](const uint8_t* f) { return silent && f[1] == 1 && (f[2] << 8 | f[3]) == 10000; };
        }
        // Served while the window waits for the meter, or only after the constructor returned.
        QMetaObject::invokeMethod(
            qApp,
            [&log] {
                std::lock_guard<std::mutex> g(log.lock);
                log.served = true;
                log.changed.notify_all();
            },
            Qt::QueuedConnection);
        auto window = std::make_unique<CMonitoringMRXDDlg>(live.device, live.driver.get(), connection, nullptr, true);
        {
            std::lock_guard<std::mutex> g(log.lock);
            log.clock = nullptr;
        }
        EXPECT_EQ(window->RelayCount(), c.relays);
        EXPECT_EQ(window->Version100(), 108);
        ASSERT_EQ(log.requests.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(log.requests[i].function, i < 3 ? 1 : 4);
            EXPECT_EQ(log.requests[i].address, i < 3 ? 10000 : 10400);
            EXPECT_EQ(log.requests[i].sent_ms, c.sent_ms[i]);
            if (c.silent && i < 3) {
                EXPECT_EQ(log.requests[i].wait_ms, 450);
            }
        }
        EXPECT_TRUE(log.servedBeforeFirstWait || !c.silent);
        EXPECT_EQ(clock.now_ms(), c.sent_ms[3]);
    }
}

TEST(MrxdLiveWindow, EveryValueReachesItsControl) {
    // Each value of the record its own register value (high word first), scaled as the meter sends it:
    // voltages [1/10 V], currents and powers [1/1000], power factors the signed low byte [1/100], frequency
    // [1/10 Hz], distortion [1/10 %], energies and demands [1/1000].
    const struct {
        int control, reg, raw;
        const char* shown;
    } rows[] = {
        {1088, 0, 2301, "   230.1"},   {1089, 12, 2302, "   230.2"},  {1090, 24, 2303, "   230.3"},
        {1091, 36, 3994, "   399.4"},  {1092, 2, 5001, "   5.001"},   {1093, 14, 5002, "   5.002"},
        {1094, 26, 5003, "   5.003"},  {1095, 38, 15006, "  15.006"}, {1096, 4, 11500, "    11.5"},
        {1097, 16, 11600, "    11.6"}, {1098, 28, 11700, "    11.7"}, {1099, 40, 34800, "    34.8"},
        {1100, 6, 2100, "     2.1"},   {1101, 18, 2200, "     2.2"},  {1102, 30, 2300, "     2.3"},
        {1103, 42, 6600, "     6.6"},  {1104, 8, 12100, "    12.1"},  {1105, 20, 12200, "    12.2"},
        {1106, 32, 12300, "    12.3"}, {1107, 44, 36600, "    36.6"}, {1108, 10, 95, "    0.95"},
        {1109, 22, 96, "    0.96"},    {1110, 34, 97, "    0.97"},    {1111, 46, 246, "    -0.1"},
        {1112, 48, 501, "    50.1"},   {1113, 50, 35500, "    35.5"},
        {1114, 104, 31, "     3.1"},   {1115, 106, 32, "     3.2"},   {1116, 108, 33, "     3.3"},
        {1117, 110, 34, "     3.4"},   {1118, 112, 35, "     3.5"},   {1119, 114, 36, "     3.6"},
        {1239, 62, 123456, " 123.456"}, {1240, 70, 4500, "     4.5"}, {1241, 64, 654321, " 654.321"},
        {1242, 72, 8500, "     8.5"},  {1243, 66, 777000, "     777"}, {1244, 74, 9250, "    9.25"},
        {1245, 68, 42000, "      42"}, {1120, 324, 87654, "  87.654"}, {1249, 116, 7250, "    7.25"},
    };
    // The highest demand's time: 05/03/2020 14:05:09 in the meter's packed form (years from 1992).
    const uint32_t peak = 28u << 26 | 3u << 22 | 5u << 17 | 14u << 12 | 5u << 6 | 9u;
    std::vector<std::string> options = {"--setup-type", "2", "--version", "1.08", "--relays", "2",
                                        "--reg32", "580=" + std::to_string(peak)};
    for (const auto& r : rows) options.insert(options.end(), {"--reg32", std::to_string(r.reg) + "=" + std::to_string(r.raw)});
    MrxdLive live(options);
    Window w(live, true);
    ASSERT_TRUE(w.waitFor(1088, "   230.1")) << live.log().substr(0, 600);
    for (const auto& r : rows) EXPECT_EQ(w.window.FieldText(r.control), r.shown) << r.control;
    for (const auto& r : rows) EXPECT_EQ(w.window.Static(r.control)->font().pixelSize(), 16) << r.control;
    // In the user's short date, as the clock field.
    EXPECT_EQ(w.window.FieldText(1153).toStdString(), fx::datetime::shortDate(2020, 3, 5) + " 14:05:09");
    EXPECT_EQ(w.window.FieldText(1148).toStdString(), fx::datetime::shortDate(2024, 3, 5) + " 09:30:00");
    // Relay 1 clear, relay 2 set.
    ASSERT_TRUE(w.waitFor(1250, text(389)));
    EXPECT_EQ(w.window.FieldText(1247), text(388));
    EXPECT_TRUE(w.window.Static(1250)->styleSheet().contains("rgb(0, 0, 255)"));
    EXPECT_TRUE(w.window.Static(1247)->styleSheet().contains("rgb(0, 200, 0)"));
}

TEST(MrxdLiveWindow, ARelayReadLeftUnansweredAfterAGoodOneKeepsItsTextsAndColours) {
    // The first relay read answered, every later one silent.
    MrxdLive live({"--setup-type", "2", "--relays", "1", "--reg32", "0=2301", "--silent-from", "1:0:2"});
    Window w(live, false);
    ASSERT_TRUE(w.waitFor(1247, text(389))) << live.log();
    // One relay read at a time: the third one's request means the second one's time-out has been judged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.count("01 0") >= 3; }, kBound_ms)) << live.log();
    QApplication::processEvents();
    EXPECT_EQ(w.window.FieldText(1247), text(389));
    EXPECT_EQ(w.window.FieldText(1250), text(388));
    EXPECT_TRUE(w.window.Static(1247)->styleSheet().contains("rgb(0, 0, 255)"));
    EXPECT_TRUE(w.window.Static(1250)->styleSheet().contains("rgb(0, 200, 0)"));
    EXPECT_TRUE(w.connection.Running());
}

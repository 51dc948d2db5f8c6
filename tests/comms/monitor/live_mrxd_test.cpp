// The MRXD live windows through the real driver against the libmodbus simulator on a pseudo-terminal: the
// relay and neutral-current arrangement by the meter's setup type and firmware, the values and relays, and the
// delete command's coils. The simulator keeps real time: the cases wait for fields, bounded generously.

#include "comms/devices/CDeviceMRXD.h"
#include "comms/monitor/CMonitoringMRXDDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "platform/messages.h"
#include "tests/comms/monitor/live_support.h"

#include <QGroupBox>

using namespace livetest;

namespace {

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
    explicit MrxdLive(std::vector<std::string> extra) : Sim(args(std::move(extra))) {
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
    w.window.reject();
    EXPECT_FALSE(w.connection.SideReadBusy());
    EXPECT_TRUE(MrxdFamily().run.load());
}

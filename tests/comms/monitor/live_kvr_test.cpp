// The KVR family's live windows through the real drivers against the simulator on a pseudo-terminal: the
// KVR-Rudo window with the device's unit prefixes and alarm flags, its customer variant, the identification
// texts, and the KVR window's delete command.

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/monitor/CMonitoringKVRDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/FormatText.h"
#include "platform/messages.h"
#include "tests/comms/monitor/live_support.h"

#include <cstdio>

using namespace livetest;

namespace {

QString formatted(int id, const char* prefix) { return QString::fromStdString(FormatText(id, {std::string(prefix)})); }

struct KvrLive : Sim {
    CCfgDevice device{0};
    std::unique_ptr<CDeviceKVR> driver;
    fx::messages::Recorder messages{fx::messages::Answer::No};
    KvrLive(std::vector<std::string> extra, bool rudo) : Sim(args(std::move(extra))) {
        device.SetName("Analyser");
        device.SetType(GetResourceSource()->LoadText(6000));
        device.SetAddress(7);
        if (rudo) driver = std::make_unique<CDeviceKVRRudo>(device);
        else driver = std::make_unique<CDeviceKVR>(device);
        EXPECT_EQ(driver->Connect(1), 1);
    }
    ~KvrLive() { driver->Disconnect(true); }
    static std::vector<std::string> args(std::vector<std::string> extra) {
        std::vector<std::string> a = {DEVSIM_PATH, "kvr", "--always", "SET=000008"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
};

struct Window : Started<CMonitoringKVRDlg> {
    Window(KvrLive& live, int id)
        : Started(KvrFamily().run, [&, id](LiveConnection& c) {
              return std::make_unique<CMonitoringKVRDlg>(id, live.device, *live.driver, c, nullptr);
          }) {}
};

// A cycle as the worker leaves it (the analyser is silent for the worker's own "MON"), handed to the window
// as its report would be.
void cycle(Window& w, const std::vector<std::pair<int, double>>& values) {
    // The worker is stopped first, so that nothing of its own reaches the record meanwhile.
    w.connection.Stop();
    w.connection.Wait();
    {
        std::lock_guard<std::mutex> g(w.connection.polled.lock);
        for (const auto& [i, v] : values) w.connection.polled.values[size_t(i)] = v;
        w.connection.polled.values[LiveRecord::kLinkState] = 1.0;
    }
    w.window.OnValuesReady(0);
}

} // namespace

TEST(KvrLiveWindow, PrefixTable) {
    const struct {
        double exponent;
        const char* prefix;
    } cases[] = {{-3, "m"}, {0, ""}, {3, "k"}, {6, "M"}, {9, "E"}, {-6, "E"}, {259, "k"}, {3.7, "k"}};
    for (const auto& c : cases) EXPECT_EQ(CMonitoringKVRDlg::Prefix(c.exponent), c.prefix) << c.exponent;
}

TEST(KvrLiveWindow, RudoWindowPrefixesFlagsAndIdentification) {
    KvrLive live({"--always", "MON=silent", "--always", "IDF=12345678901", "--always", "VEX=V1.23.45"}, true);
    Window w(live, 275);
    // '0' and nine characters from offset 3; offsets 1-8 with offset 2 '0' (the frame's "$07" included).
    EXPECT_EQ(w.window.FieldText(1152), "0123456789");
    EXPECT_EQ(w.window.FieldText(1150), "00V1.23.");
    EXPECT_EQ(w.window.FieldText(1072), text(282));
    // Voltages in kV (exponent 3), powers without prefix, flags 9.
    cycle(w, {{4, 230}, {8, 1.5}, {12, 7}, {28, 50}, {29, 12}, {75, 1.25}, {83, 3}, {37, 0}, {87, 9}});
    EXPECT_EQ(w.window.FieldText(1088), "     230");
    EXPECT_EQ(w.window.FieldText(1072), formatted(532, "k"));
    EXPECT_EQ(w.window.FieldText(1077), formatted(330, ""));
    EXPECT_EQ(w.window.FieldText(1100), "     1.5");
    EXPECT_EQ(w.window.FieldText(1103), "       7");
    EXPECT_EQ(w.window.FieldText(1120), "      12");
    EXPECT_EQ(w.window.FieldText(1112), "      50");
    EXPECT_EQ(w.window.FieldText(1091), "    1.25");
    const char* flags[] = {"X", "OK", "OK", "X", "OK", "OK"};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(w.window.FieldText(1094 + n), flags[n]) << n;
    // A power exponent of 9 has no prefix of its own.
    cycle(w, {{37, 9}});
    EXPECT_EQ(w.window.FieldText(1077), formatted(330, "E"));
    screenshot(w.window, "live_kvr_rudo");
}

TEST(KvrLiveWindow, CustomerVariantAndAVersionFromVer) {
    KvrLive live({"--always", "MON=silent", "--always", "VEX=silent", "--always", "VER=V1.2.3", "--always",
                  "IDF=silent"},
                 true);
    Window w(live, 274);
    EXPECT_EQ(w.window.FieldText(1152), "ERROR");
    EXPECT_EQ(w.window.FieldText(1150), "00V1.2");
    cycle(w, {{4, 231}, {83, 0}, {87, 0}});
    EXPECT_EQ(w.window.FieldText(1088), "     231");
    EXPECT_EQ(w.window.FieldText(1072), formatted(532, ""));
    EXPECT_EQ(w.window.FieldText(1100), "");
    screenshot(w.window, "live_kvr_rudo_customer");
}

TEST(KvrLiveWindow, DeleteSendsClepThenClenOnlyAfterClep) {
    KvrLive live({"--always", "CLEP=ACK", "--always", "CLEN=ACK", "--always", "RAL=silent"}, false);
    Window w(live, 143);
    live.messages.answers = {fx::messages::Answer::Yes, fx::messages::Answer::Ok};
    w.window.OnDeleteEnergies();
    ASSERT_FALSE(live.messages.messages.empty());
    EXPECT_EQ(live.messages.messages.back().text, text(521).toStdString());
    EXPECT_TRUE(w.connection.Running());
    screenshot(w.window, "live_kvr");
}

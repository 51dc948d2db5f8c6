// The KVR family's live windows through the real drivers against the simulator on a pseudo-terminal: the
// KVR-Rudo window with the device's unit prefixes and alarm flags, its customer variant, the identification
// texts, and the KVR window's delete command.

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/devices/CPassword.h"
#include "comms/monitor/CMonitoring.h"
#include "comms/monitor/CMonitoringKVRDlg.h"
#include "comms/monitor/CMonitoringKVRRudoPhaseDlg.h"
#include "comms/monitor/LiveWindows.h"
#include "comms/shell/DialmarkPictures.h"
#include "comms/shell/XCArrowsCtrl.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/FormatText.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "comms/shell/app/DialmarkMessages.h"
#include "tests/comms/monitor/live_support.h"
#include "tests/support/keys.h"
#include "tools/devsim/kvrsim.h"

#include <QGroupBox>

#include <cmath>
#include <cstdio>
#include <sstream>

using namespace livetest;

namespace {

QString formatted(int id, const char* prefix) { return QString::fromStdString(FormatText(id, {std::string(prefix)})); }

struct KvrLive : Sim {
    CCfgDevice device{0};
    std::unique_ptr<CDeviceKVR> driver;
    fx::messages::Recorder messages{fx::messages::Answer::No};
    // `set`: the model the "SET" reply gives (the worker reads the energies and neutral values by it).
    KvrLive(std::vector<std::string> extra, bool rudo, const std::string& set = "000008")
        : Sim(args(std::move(extra), set, rudo)) {
        device.SetName("Analyser");
        device.SetType(GetResourceSource()->LoadText(6000));
        device.SetAddress(7);
        if (rudo) driver = std::make_unique<CDeviceKVRRudo>(device);
        else driver = std::make_unique<CDeviceKVR>(device);
        EXPECT_EQ(driver->Connect(1), 1);
    }
    ~KvrLive() { driver->Disconnect(true); }
    // A KVR-Rudo's requests always carry the password field: its simulator knows the factory default.
    static std::vector<std::string> args(std::vector<std::string> extra, const std::string& set, bool rudo) {
        std::vector<std::string> a = {DEVSIM_PATH, "kvr", "--always", "SET=" + set};
        if (rudo) a.insert(a.end(), {"--password", "5926"});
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

namespace {

// What the simulator's "RAL" field i says, scaled as the KVR loop scales it by the reply's two flags.
double ralValue(int i, int currentFlag, int powerFlag) {
    const double raw = double(devsim::kRalFields[i]);
    if (i == 28) return raw / 10;
    if (i >= 24 && i <= 27) return (raw > 100 ? raw - 200 : raw) / 100;
    if (i >= 8 && i <= 11) return currentFlag == 0 ? raw / 1000 : raw;
    if ((i >= 12 && i <= 23) || i == 29) return powerFlag == 0 ? raw / 1000 : raw;
    return raw;
}

// A value cell: "%8.8g" in the C locale.
QString cell(double v) { return QString::number(v, 'g', 8).rightJustified(8, ' '); }

} // namespace

TEST(KvrLiveWindow, PlainAnalysersShowWhatTheirRalSaysThroughTheMainDialog) {
    // Models 1, 3 and 5 open the KVR window, model 4 its customer variant; with a password the requests carry
    // it and the energies are not read (mode 2).
    const struct {
        const char* model;
        int window, currentFlag, powerFlag;
        bool password;
    } cases[] = {{"000001", 143, 0, 0, false}, {"000003", 143, 0, 1, false}, {"000005", 143, 1, 1, true},
                 {"000004", 213, 1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        std::vector<std::string> args = {DEVSIM_PATH, "kvr", "--always", std::string("SET=") + c.model, "--ral-flags",
                                         std::to_string(c.currentFlag) + "," + std::to_string(c.powerFlag)};
        if (c.password) args.insert(args.end(), {"--password", "5926"});
        Sim sim(args);
        fx::messages::Recorder messages{fx::messages::Answer::Ok};
        bool shown = false;
        const auto value = [&](int index) { return cell(ralValue(index, c.currentFlag, c.powerFlag)); };
        const int opened = openFromTheMainDialog(6000, [&](CMonitoringDlg& w) {
            shown = QTest::qWaitFor([&] { return w.FieldText(1112) == value(28); }, kBound_ms);
            if (!shown) return;
            if (c.window == 143) {
                for (int i = 4; i <= 29; ++i) EXPECT_EQ(w.FieldText(1088 + i - 4), value(i)) << i;
                for (int j = 0; j < 3; ++j) {
                    // Not read with a password: not known.
                    const double plus = double(devsim::kEnergyCounters[j]) / 1000;
                    const double minus = double(devsim::kEnergyCounters[j] / 10) / 1000;
                    EXPECT_EQ(w.FieldText(1114 + 2 * j), c.password ? QStringLiteral("-") : cell(plus));
                    EXPECT_EQ(w.FieldText(1115 + 2 * j), c.password ? QStringLiteral("-") : cell(minus));
                }
                EXPECT_TRUE(buttonOn(w, 1197));
            } else {
                for (int i = 4; i <= 7; ++i) EXPECT_EQ(w.FieldText(1088 + i - 4), value(i)) << i;
                EXPECT_EQ(w.FieldText(1092), "");
            }
            EXPECT_TRUE(w.FieldText(1148).contains("10:15:00")) << w.FieldText(1148).toStdString();
            EXPECT_EQ(w.FieldText(1180), "");
            EXPECT_TRUE(buttonOn(w, 1043));
            closeWindow(w);
        });
        EXPECT_EQ(opened, c.window);
        EXPECT_TRUE(shown) << sim.log();
        // Never the KVR-Rudo request, which these analysers refuse.
        EXPECT_EQ(sim.log().find("heard MON"), std::string::npos);
        EXPECT_NE(sim.log().find("heard RAL"), std::string::npos);
        EXPECT_EQ(sim.log().find("heard RWH") != std::string::npos, !c.password);
        EXPECT_TRUE(messages.messages.empty());
    }
}

TEST(KvrLiveWindow, EachBadReplySaysWhyAndTheLastValuesStay) {
    // A good cycle, then two whose reply fails (the second shows why), then good ones again. A field that is no
    // number (its checksum right), a cut line and the request heard back alone are replies not valid.
    char date[16];
    std::snprintf(date, sizeof date, "%08X", (2007u - 1992) << 26 | 3u << 22 | 5u << 17 | 10u << 12 | 15u << 6);
    const struct {
        const char* what;
        const char* model;
        int window;
        std::string command, bad;
        int cell;
        const char* good;
        int text = 5076;
    } cases[] = {
        {"RAL of tildes", "000001", 143, "RAL", std::string(244, '~'), 1088, "     230"},
        {"RAL cut", "000001", 143, "RAL", "cut", 1092, "     1.5"},
        {"KVR energy", "000001", 143, "RWH", std::string(9, '~') + "000012345", 1114, "1234.567"},
        {"MON after its date", "000012", 299, "MON", date + std::string(216, '~'), 1088, "   230.1"},
        {"KVR-Rudo energy", "000012", 299, "RWH", " 0 " + std::string(13, '~') + " 0000000012345", 1366,
         "     1234.567"},
        {"RAL echo", "000001", 143, "RAL", "echo", 1088, "     230"},
        {"MON echo", "000012", 299, "MON", "echo", 1088, "   230.1"},
        {"MON silent", "000012", 299, "MON", "silent", 1088, "   230.1", 5075},
    };
    QuickClock quick(100); // seven seconds of silence after an echo
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim({DEVSIM_PATH, "kvr", "--always", std::string("SET=") + c.model, "--reply", c.command + "=usual",
                 "--reply", c.command + "=" + c.bad, "--reply", c.command + "=" + c.bad});
        fx::messages::Recorder messages{fx::messages::Answer::Ok};
        bool failed = false, again = false;
        const int opened = openFromTheMainDialog(6000, [&](CMonitoringDlg& w) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.FieldText(c.cell) == c.good; }, kBound_ms));
            failed = QTest::qWaitFor([&] { return !w.FieldText(1180).isEmpty(); }, kBound_ms);
            EXPECT_EQ(w.FieldText(1180), text(c.text));
            EXPECT_EQ(w.FieldText(c.cell), c.good);
            EXPECT_FALSE(buttonOn(w, 1043));
            again = QTest::qWaitFor([&] { return w.FieldText(1180).isEmpty(); }, kBound_ms);
            EXPECT_EQ(w.FieldText(c.cell), c.good);
            EXPECT_TRUE(buttonOn(w, 1043));
            closeWindow(w);
        });
        EXPECT_EQ(opened, c.window);
        EXPECT_TRUE(failed) << sim.log();
        EXPECT_TRUE(again);
    }
}

TEST(KvrLiveWindow, ValueCellsShowADashUntilTheFirstRefresh) {
    const struct {
        int window;
        std::vector<int> cells;
    } cases[] = {{143, {1088, 1111, 1113, 1114, 1119}}, {213, {1088, 1091, 1112}}, {275, {1088, 1120, 1094, 1115}},
                 {274, {1088, 1093, 1112, 1099}}, {299, {1120, 1366, 1371}}, {313, {1119, 1121, 1370}}};
    QuickClock quick(100); // each window's close waits out its worker's silent request
    KvrLive live({"--always", "MON=silent", "--always", "RAL=silent"}, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        Window w(live, c.window);
        for (int id : c.cells) {
            EXPECT_EQ(w.window.FieldText(id), "-") << id;
            EXPECT_TRUE(w.window.Static(id)->alignment() & Qt::AlignRight) << id;
        }
        if (c.window == 143) {
            EXPECT_EQ(w.window.FieldText(1181), "        "); // the blank cells stay blank
        }
    }
}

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

namespace {

QString groupTitle(QWidget& w, int id) { return w.findChild<QGroupBox*>(QString::number(id))->title(); }

// The energy windows and the phasor window read what the worker polls: "MON", "SET", the three energies, "NEU"
// and "RFA" from the simulator.
struct PhasorOption {
    explicit PhasorOption(bool on, double scale = 10) {
        CDeviceKVRRudo::pollRfa = on;
        CDeviceKVRRudo::scale2 = scale;
    }
    ~PhasorOption() {
        CDeviceKVRRudo::pollRfa = false;
        CDeviceKVRRudo::scale2 = 5;
    }
};

} // namespace

TEST(KvrLiveWindow, EnergyWindowPrefixAndCountersFromTheSimulator) {
    // The reply's exponent e; index 41 holds e + 3; the counters are n / 1000 x 10^((e + 3) mod 3) under the
    // prefix of what is left.
    const struct {
        int e;
        double index41;
        const char* prefix;
        const char* plus; // "RWH": 1234567 and 123456
        const char* minus;
    } cases[] = {{0, 3, "k", "     1234.567", "      123.456"},
                 {-3, 0, "", "     1234.567", "      123.456"},
                 {1, 4, "k", "     12345.67", "      1234.56"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.e);
        KvrLive live({"--energy-exponent", std::to_string(c.e)}, true, "000012");
        Window w(live, 299);
        // No caption before the first good cycle.
        EXPECT_EQ(groupTitle(w.window, 103), "");
        ASSERT_TRUE(w.waitFor(1366, c.plus));
        EXPECT_EQ(w.window.FieldText(1367), c.minus);
        EXPECT_EQ(w.window.Values()[41], c.index41);
        EXPECT_EQ(groupTitle(w.window, 103), formatted(344, c.prefix));
        EXPECT_EQ(groupTitle(w.window, 107), formatted(345, c.prefix));
        EXPECT_EQ(groupTitle(w.window, 1133), formatted(346, c.prefix));
        // The simulator's voltages come with exponent -1: 230.1 V, no prefix; apparent power to 13 digits.
        EXPECT_EQ(w.window.FieldText(1088), "   230.1");
        EXPECT_EQ(w.window.FieldText(1072), formatted(532, ""));
        EXPECT_EQ(w.window.FieldText(1120), "        10400");
        EXPECT_TRUE(buttonOn(w.window, 1197));
        if (c.e == 0) screenshot(w.window, "live_kvr_rudo_energy");
    }
}

TEST(KvrLiveWindow, EnergyQzWindowShowsTheNeutralValues) {
    KvrLive live({}, true, "000014");
    Window w(live, 313);
    EXPECT_EQ(w.window.FieldText(1131), text(590));
    EXPECT_EQ(w.window.FieldText(1132), text(584));
    ASSERT_TRUE(w.waitFor(1119, "     1.5"));
    EXPECT_EQ(w.window.FieldText(1121), "    0.25");
    EXPECT_EQ(w.window.FieldText(1366), "     1234.567");
    screenshot(w.window, "live_kvr_rudo_energy_qz");
}

TEST(KvrLiveWindow, AFailedEnergyReadKeepsTheLastValues) {
    // A good cycle, then two whose "RWH" reply is too short (code 2), then good ones again.
    KvrLive live({"--reply", "RWH= 0 0000000007000 0000000000500", "--reply", "RWH=ERR", "--reply", "RWH=ERR"}, true,
                 "000012");
    Window w(live, 299);
    ASSERT_TRUE(w.waitFor(1366, "            7"));
    ASSERT_TRUE(w.waitFor(1180, text(5076)));
    EXPECT_EQ(w.window.FieldText(1366), "            7");
    EXPECT_EQ(w.window.FieldText(1367), "          0.5");
    EXPECT_FALSE(buttonOn(w.window, 1197));
    ASSERT_TRUE(w.waitFor(1366, "     1234.567"));
    EXPECT_EQ(w.window.FieldText(1180), "");
}

TEST(KvrLiveWindow, RudoWindowOnTheSimulatorsExponentsAndFlags) {
    // Voltages with exponent 3 are kV: the label says so and the numbers stay as sent.
    KvrLive live({"--mon-exponents", "3,-3,3", "--flags", "9"}, true);
    Window w(live, 275);
    ASSERT_TRUE(w.waitFor(1072, formatted(532, "k"))) << live.log();
    EXPECT_EQ(w.window.FieldText(1088), "    2301");
    EXPECT_EQ(w.window.FieldText(1077), formatted(330, "k"));
    EXPECT_EQ(w.window.FieldText(1100), "     1.5");
    EXPECT_EQ(w.window.FieldText(1094), "X");
    EXPECT_EQ(w.window.FieldText(1097), "X");
    EXPECT_EQ(w.window.FieldText(1095), "OK");
    EXPECT_EQ(w.window.FieldText(1112), "      50");
    EXPECT_EQ(w.window.PhaseDlg(), nullptr); // no phasor option: no window, nothing forwarded
    EXPECT_EQ(live.log().find("heard RFA"), std::string::npos);
}

TEST(KvrLiveWindow, DeleteOnAnEnergyWindowAndASilentClep) {
    KvrLive live({"--always", "CLEP=silent"}, true, "000012");
    Window w(live, 299);
    live.messages.answers = {fx::messages::Answer::Yes, fx::messages::Answer::Ok};
    w.window.OnDeleteEnergies();
    // "CLEP" unanswered: no "CLEN", the failure said in words, polling again.
    ASSERT_FALSE(live.messages.messages.empty());
    EXPECT_EQ(live.messages.messages.back().text, text(5075).toStdString());
    EXPECT_NE(live.log().find("heard CLEP"), std::string::npos);
    EXPECT_EQ(live.log().find("heard CLEN"), std::string::npos);
    EXPECT_TRUE(w.connection.Running());
    live.messages.answers = {fx::messages::Answer::No};
    const size_t before = live.messages.messages.size();
    const auto cleared = [&] {
        const std::string l = live.log();
        int n = 0;
        for (size_t at = l.find("heard CLE"); at != std::string::npos; at = l.find("heard CLE", at + 1)) ++n;
        return n;
    };
    const int sent = cleared();
    w.window.OnDeleteEnergies();
    EXPECT_EQ(live.messages.messages.size(), before + 1); // the question only
    EXPECT_EQ(cleared(), sent);                            // and nothing sent
    EXPECT_TRUE(w.connection.Running());
}

TEST(KvrLiveWindow, KeysDeleteNoCountersAndDeleteAsksNamingTheMeter) {
    using fxtest::BoxAnswerer;
    // An energy window: delete stacked on top of receive and close.
    KvrLive live({"--always", "CLEP=ACK", "--always", "CLEN=ACK"}, true, "000012");
    Window w(live, 299);
    CDialmarkMessageSink boxes; // the program's own, over the case's recorder
    fxtest::showActive(w.window);
    QPushButton* del = w.window.findChild<QPushButton*>(QStringLiteral("1197"));
    ASSERT_NE(del, nullptr);
    EXPECT_EQ(w.window.focusWidget(), w.window.findChild<QPushButton*>(QStringLiteral("2"))); // close
    for (QPushButton* b : w.window.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault() || b->autoDefault());
    BoxAnswerer person({BoxAnswerer::key(Qt::Key_Return)});
    // Return wherever the focus stands (on delete too) presses nothing.
    fxtest::pressAtEveryStop(w.window, Qt::Key_Return, 4);
    EXPECT_TRUE(person.seen.empty());
    EXPECT_TRUE(w.window.isVisible());
    // Clicked, delete asks first naming the meter; Return answers No.
    fxtest::clickOn(*del);
    ASSERT_EQ(person.seen.size(), 1u);
    EXPECT_EQ(person.seen[0].text, QStringLiteral("Analyser: ") + text(522));
    EXPECT_EQ(person.seen[0].returnPresses, QStringLiteral("&No"));
    EXPECT_EQ(live.log().find("heard CLE"), std::string::npos);
    EXPECT_TRUE(w.connection.Running());
}

TEST(KvrLiveWindow, PhasorWindowBesideTheLiveWindow) {
    // V 23 x 10^1, I 150 x 10^-2; V2 at 120, V3 at 240 degrees; each current 30 degrees behind its voltage.
    KvrLive live({"--phasors", "23 23 23 1 150 150 150 -2 120 240 30 30 30 0"}, true);
    PhasorOption option(true, 10); // as the connection sets it after connecting
    fx::files::setProgramFolder(FXTEST_BIN_DIR); // the pictures
    struct Restore {
        ~Restore() { fx::files::setProgramFolder(""); }
    } restore;
    Window w(live, 275);
    CMonitoringKVRRudoPhaseDlg* phase = w.window.PhaseDlg();
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(phase->FieldText(1489), "-"); // nothing before the first refresh
    EXPECT_TRUE(phase->Diagram(0).arrows.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return phase->FieldText(1489) == "     230"; }, kBound_ms));
    EXPECT_EQ(phase->FieldText(1492), "     1.5");
    EXPECT_EQ(phase->FieldText(1505), "0");
    EXPECT_EQ(phase->FieldText(1502), QString::fromUtf8("     120\u00B0"));
    EXPECT_EQ(phase->FieldText(1503), QString::fromUtf8("     240\u00B0"));
    EXPECT_EQ(phase->FieldText(1506), QString::fromUtf8("      30\u00B0"));
    EXPECT_EQ(phase->FieldText(1509), QString::fromUtf8("V\u00B0"));
    // Each row label whole at the window's narrowest, "V^I\u00B0" included.
    for (int id : {1508, 1509, 1510, 1511}) {
        auto* label = qobject_cast<QLabel*>(phase->Control(id));
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << id;
    }
    const double rad = 3.1415926535 / 180;
    // I2: the drawn V2 angle (-120) minus 30.
    ASSERT_EQ(phase->Diagram(5).arrows.size(), 1u);
    EXPECT_DOUBLE_EQ(phase->Diagram(5).arrows[0]->angle, -150 * rad);
    EXPECT_DOUBLE_EQ(phase->Diagram(5).arrows[0]->magnitude, 1.5);
    EXPECT_EQ(phase->Diagram(0).arrows.size(), 3u);
    EXPECT_EQ(phase->Diagram(1).arrows.size(), 3u);
    EXPECT_EQ(phase->Diagram(1).style.fullScale, 10); // the "RRT" scale
    EXPECT_EQ(phase->Diagram(0).style.fullScale, 0);
    EXPECT_EQ(phase->Diagram(3).objectName(), "129");
    // Placed at x 0 beside the live window, which moved to x 300.
    EXPECT_EQ(phase->frameGeometry().x(), 0);
    EXPECT_EQ(w.window.frameGeometry().x(), 300);
    // Never smaller than 300 x 500; Escape does not close it.
    phase->resize(200, 200);
    EXPECT_EQ(phase->size(), QSize(300, 500));
    const QRect voltage = phase->Diagram(2).geometry();
    phase->resize(400, 700);
    EXPECT_GT(phase->Diagram(2).geometry().width(), voltage.width());
    EXPECT_FALSE(LoadPicture(327).isNull()); // the quadrants behind the voltage diagrams
    QTest::keyClick(phase, Qt::Key_Escape);
    EXPECT_TRUE(phase->isVisible());
    w.window.move(300, 0);
    QApplication::processEvents();
    screenshot(*phase, "live_kvr_phasors");
    screenshot(w.window, "live_kvr_rudo_with_phasors");

    // The arrow tips against numpy's computation for this record.
    std::string command = std::string("/usr/bin/python3 ") + FXTEST_SOURCE_DIR + "/tests/comms/monitor/phasor_tips.py";
    const QSize size(220, 200);
    for (const char* f : {"220", "200", "10", "23", "23", "23", "1", "150", "150", "150", "-2", "120", "240", "30",
                          "30", "30", "0"})
        command += std::string(" ") + f;
    std::string out;
    ASSERT_EQ(fxtest::run(command, &out), 0) << out;
    // The voltage diagram scales by its largest arrow, the current diagram by 10 A.
    phase->Diagram(1).style.fullScale = 10;
    const QImage volts = phase->Diagram(0).Render(size), amps = phase->Diagram(1).Render(size);
    std::istringstream tips(out);
    const QRgb colours[3] = {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 255, 0)};
    for (int n = 0; n < 6; ++n) {
        int x = 0, y = 0;
        ASSERT_TRUE(tips >> x >> y) << out;
        const QImage& image = n < 3 ? volts : amps;
        bool hit = false; // within a pixel of the computed point, for the rounding of the line ends
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                hit = hit || (image.pixel(x + dx, y + dy) & 0xFFFFFF) == (colours[n % 3] & 0xFFFFFF);
        EXPECT_TRUE(hit) << "arrow " << n << " at " << x << "," << y;
    }
}

TEST(KvrLiveWindow, KvrCustomerVariantShowsVoltagesAndFrequencyOnly) {
    KvrLive live({"--always", "RAL=silent"}, false);
    Window w(live, 213);
    EXPECT_EQ(w.window.FieldText(1082), text(281));
    EXPECT_EQ(w.window.FieldText(1150), "00V2.03.");
    cycle(w, {{4, 230}, {7, 231}, {8, 5}, {28, 50}});
    EXPECT_EQ(w.window.FieldText(1091), "     231");
    EXPECT_EQ(w.window.FieldText(1112), "      50");
    EXPECT_EQ(w.window.FieldText(1092), ""); // no current row
    EXPECT_EQ(w.window.findChild<QPushButton*>("1197"), nullptr);
    screenshot(w.window, "live_kvr_customer");
}

TEST(KvrLiveWindow, StoredPasswordsAreUnchangedAfterAKvrRudoConnection) {
    // The analyser's read password is not the factory default; both passwords are remembered for the device.
    Sim sim({DEVSIM_PATH, "kvr", "--password", "1234", "--protect", "--always", "SET=000008", "--always", "MON=silent"});
    CCfgDevice device{0};
    device.SetName("Analyser");
    device.SetType(GetResourceSource()->LoadText(6000));
    device.SetAddress(7);
    const std::string guid = device.Download().GetGuidText();
    fx::settings::writeSecret(CPassword::kReadKey, guid, "1234");
    fx::settings::writeSecret(CPassword::kWriteKey, guid, "4321");
    bool shown = false;
    const auto modal = CMonitoringDlg::runModal;
    CMonitoringDlg::runModal = [&](QDialog& w) {
        shown = w.objectName() == "275";
        // The window's requests still carry the password field.
        EXPECT_EQ(KvrFamily().passwordMode, 2);
        EXPECT_EQ(KvrFamily().password, nullptr);
    };
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    EXPECT_TRUE(RunLiveConnection(device, nullptr));
    CMonitoringDlg::runModal = modal;
    EXPECT_TRUE(shown);
    EXPECT_EQ(fx::settings::readSecret(CPassword::kReadKey, guid).value_or(""), "1234");
    EXPECT_EQ(fx::settings::readSecret(CPassword::kWriteKey, guid).value_or(""), "4321");
}

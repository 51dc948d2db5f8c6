// The Kolvane live windows through the real driver against the libmodbus simulator on a pseudo-terminal: the
// main and old windows, the energy window on page 1 and the rate window on pages 2-4.

#include "comms/devices/CDeviceKolvane.h"
#include "comms/monitor/CMonitoringKolvaneDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/FormatText.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "tests/comms/monitor/live_support.h"

#include <QChildEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QTimer>

#include <functional>
#include <thread>
#include <type_traits>

using namespace livetest;

namespace {

QString formatted(int id, const char* prefix) { return QString::fromStdString(FormatText(id, {std::string(prefix)})); }

struct KolvaneLive : Sim {
    CCfgDevice device{3};
    std::unique_ptr<CDeviceKolvane> driver;
    static std::vector<std::string> args(std::vector<std::string> extra) {
        std::vector<std::string> a = {DEVSIM_PATH, "kolvane", "--address", "7"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    explicit KolvaneLive(std::vector<std::string> extra = {}) : Sim(args(std::move(extra))) {
        device.SetName("Kolvane 1");
        device.SetType(GetResourceSource()->LoadText(6001));
        device.SetAddress(7);
        driver = std::make_unique<CDeviceKolvane>(device);
        EXPECT_EQ(driver->Connect(1), 1);
    }
    ~KolvaneLive() { driver->Disconnect(true); }
};

struct Window : Started<CMonitoringKolvaneDlg> {
    Window(KolvaneLive& live, bool lineVoltages)
        : Started(KolvaneFamily().run, [&](LiveConnection& c) {
              return std::make_unique<CMonitoringKolvaneDlg>(live.device, *live.driver, c, nullptr, lineVoltages);
          }) {}
};

double page(LiveConnection& c) {
    std::lock_guard<std::mutex> g(c.polled.lock);
    return c.polled.values[40];
}

// A secondary window from the main window's button, shown: `check` runs on it, then it closes.
template <class Secondary>
void whileOpen(CMonitoringKolvaneDlg& main, const std::function<void(Secondary&)>& check) {
    bool checked = false;
    auto saved = CMonitoringDlg::runModal;
    CMonitoringDlg::runModal = [&](QDialog& d) {
        d.show();
        check(static_cast<Secondary&>(d));
        checked = true;
    };
    if constexpr (std::is_same_v<Secondary, CMonitoringKolvaneRateDlg>) main.OnRate();
    else main.OnEnergies();
    CMonitoringDlg::runModal = saved;
    EXPECT_TRUE(checked);
}

bool styled(CMonitoringDlg& w, int id, const char* colour) { return w.Static(id)->styleSheet().contains(colour); }
constexpr const char* kGreen = "rgb(0, 200, 0)";
constexpr const char* kBlue = "rgb(0, 0, 255)";
constexpr const char* kRed = "rgb(255, 0, 0)";

bool marked(QWidget& rate, int tariff) {
    return rate.findChild<QGroupBox*>(QString::number(1356 + tariff))->styleSheet().contains(kRed);
}

} // namespace

TEST(KolvaneLiveWindow, ValuesLabelsSerialVersionAndRelays) {
    KolvaneLive live;
    Window w(live, true);
    EXPECT_EQ(w.window.FieldText(1077), formatted(284, ""));
    EXPECT_EQ(w.window.FieldText(1152), "12");
    EXPECT_EQ(w.window.FieldText(1150), "1.2");
    // The second block holds 1000 + i: voltage / 10, current / 1000, powers / 100, frequency / 10.
    ASSERT_TRUE(w.waitFor(1088, "     100")) << live.log();
    EXPECT_EQ(w.window.FieldText(1092), "   1.003");
    EXPECT_EQ(w.window.FieldText(1096), "    10.1");
    EXPECT_EQ(w.window.FieldText(1112), "   100.9");
    EXPECT_EQ(w.window.FieldText(1091), "     230");
    EXPECT_EQ(w.window.FieldText(1095), "   230.1");
    EXPECT_EQ(w.window.FieldText(1111), "   230.2");
    EXPECT_EQ(w.window.FieldText(1077), formatted(330, "k"));
    EXPECT_EQ(w.window.FieldText(1073), formatted(566, "k"));
    ASSERT_TRUE(w.waitFor(1403, text(388)));
    EXPECT_TRUE(w.window.Static(1403)->styleSheet().contains("rgb(0, 0, 255)"));
    EXPECT_FALSE(w.window.FieldText(1148).isEmpty());
    screenshot(w.window, "live_kolvane");
}

TEST(KolvaneLiveWindow, LineVoltagesTheMeterStopsGivingReadAsNotKnownThroughTheMainDialog) {
    // Request 42 answered when the connection chooses the window and in the first cycle, then unanswered: the
    // line-to-line voltages are not known, the rest of the cycle refreshes.
    Sim sim({DEVSIM_PATH, "kolvane", "--address", "7", "--silent-from", "4:2576:3"});
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    QuickClock quick(100); // 7.5 s of silence each cycle
    bool known = false, unknown = false;
    const int opened = openFromTheMainDialog(6001, [&](CMonitoringDlg& w) {
        known = QTest::qWaitFor([&] { return w.FieldText(1091) == "     230"; }, kBound_ms);
        EXPECT_EQ(w.FieldText(1095), "   230.1");
        EXPECT_EQ(w.FieldText(1111), "   230.2");
        unknown = QTest::qWaitFor([&] { return w.FieldText(1091) == "-"; }, kBound_ms);
        EXPECT_EQ(w.FieldText(1095), "-");
        EXPECT_EQ(w.FieldText(1111), "-");
        EXPECT_EQ(w.FieldText(1088), "     100");
        EXPECT_EQ(w.FieldText(1180), "");
        EXPECT_TRUE(buttonOn(w, 1043));
        closeWindow(w);
    });
    EXPECT_EQ(opened, kKolvaneWindow);
    EXPECT_TRUE(known) << sim.log();
    EXPECT_TRUE(unknown);
}

TEST(KolvaneLiveWindow, AnOlderMeterRefusesTheLineVoltagesOnceAndIsNotAskedAgainThroughTheMainDialog) {
    // The meter answers request 42 with the exception "illegal data address": the connection opens the old
    // window, whose worker asks once and then no more.
    Sim sim({DEVSIM_PATH, "kolvane", "--address", "7", "--refuse-at", "4:2576"});
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    const auto asked = [&](const char* reg) {
        const std::string l = sim.log(), needle = std::string("function 04 register ") + reg + "\n";
        int n = 0;
        for (size_t at = l.find(needle); at != std::string::npos; at = l.find(needle, at + 1)) ++n;
        return n;
    };
    bool cycles = false;
    const int opened = openFromTheMainDialog(6001, [&](CMonitoringDlg& w) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.FieldText(1088) == "     100"; }, kBound_ms));
        // Three cycles' second block (register 1842).
        cycles = QTest::qWaitFor([&] { return asked("0732") >= 3; }, kBound_ms);
        EXPECT_EQ(w.FieldText(1180), "");
        EXPECT_EQ(w.FieldText(1091), "");
        closeWindow(w);
    });
    EXPECT_EQ(opened, kKolvaneOldWindow);
    EXPECT_TRUE(cycles) << sim.log();
    EXPECT_EQ(asked("0A10"), 2) << "the connection's question and the first cycle's";
}

TEST(KolvaneLiveWindow, TheOldWindowNeverWritesTheLineVoltages) {
    KolvaneLive live;
    Window w(live, false);
    EXPECT_EQ(w.window.TemplateId(), 311);
    ASSERT_TRUE(w.waitFor(1088, "     100"));
    for (int id : {1091, 1095, 1111}) EXPECT_EQ(w.window.FieldText(id), "") << id;
    w.window.ShowErrorValues();
    EXPECT_EQ(w.window.FieldText(1090), "ERROR");
    EXPECT_EQ(w.window.FieldText(1091), "");
    EXPECT_FALSE(buttonOn(w.window, 4));
    screenshot(w.window, "live_kolvane_old");
}

TEST(KolvaneLiveWindow, EnergyWindowOnPageOneThenBackToPageZero) {
    KolvaneLive live;
    Window w(live, true);
    ASSERT_TRUE(w.waitFor(1088, "     100"));
    whileOpen<CMonitoringKolvaneEnergyDlg>(w.window, [&](CMonitoringKolvaneEnergyDlg& energy) {
        EXPECT_EQ(page(w.connection), 1.0);
        EXPECT_FALSE(w.window.isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return energy.FieldText(1277) == "     -23"; }, kBound_ms));
        EXPECT_EQ(energy.FieldText(1254), "       0");
        EXPECT_EQ(energy.FieldText(1258), "      -4");
        EXPECT_EQ(energy.FieldText(1059), formatted(567, "k"));
        EXPECT_EQ(energy.FieldText(1150), "1.2");
        screenshot(energy, "live_kolvane_energy");
        energy.reject();
    });
    EXPECT_EQ(page(w.connection), 0.0);
    EXPECT_TRUE(w.window.isEnabled());
    EXPECT_TRUE(w.connection.Running());
    EXPECT_TRUE(w.waitFor(1088, "     100"));
}

TEST(KolvaneLiveWindow, ClosingTheEnergyWindowAtOnceStillStopsTheWorker) {
    KolvaneLive live;
    Window w(live, false);
    auto saved = CMonitoringDlg::runModal;
    CMonitoringDlg::runModal = [&](QDialog& d) { d.reject(); };
    w.window.OnEnergies();
    CMonitoringDlg::runModal = saved;
    EXPECT_TRUE(KolvaneFamily().run.load());
    EXPECT_TRUE(w.connection.Running());
    EXPECT_EQ(page(w.connection), 0.0);
}

TEST(KolvaneLiveWindow, RateWindowTablesTariffDirectionAndPeriod) {
    KolvaneLive live;
    Window w(live, true);
    ASSERT_TRUE(w.waitFor(1088, "     100"));
    whileOpen<CMonitoringKolvaneRateDlg>(w.window, [&](CMonitoringKolvaneRateDlg& rate) {
        // Table 0 holds 100 x page + i in column-major order: cell (c, r) of index 88 + 10c + r.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rate.FieldText(1355) == "      59"; }, kBound_ms)) << live.log();
        EXPECT_EQ(rate.FieldText(1297), "       1");
        EXPECT_EQ(rate.FieldText(1306), "      10");
        // The meter's tariff word is out of 1-9: the mark and 1154 stay at tariff 1.
        EXPECT_EQ(rate.FieldText(1154), "1");
        EXPECT_EQ(rate.KeptTariff(), 1);
        EXPECT_TRUE(rate.findChild<QGroupBox*>("1357")->styleSheet().contains("255, 0, 0"));
        // P and Q positive: imported, quadrant 1; the kept row's direction (0) and quadrant (2) cells green.
        EXPECT_EQ(rate.FieldText(1158), text(465));
        EXPECT_EQ(rate.FieldText(1156), "1");
        EXPECT_TRUE(rate.Static(1296)->styleSheet().contains("0, 200, 0"));
        EXPECT_TRUE(rate.Static(1316)->styleSheet().contains("0, 200, 0"));
        EXPECT_TRUE(rate.Static(1306)->styleSheet().contains("255, 0, 0"));
        EXPECT_EQ(rate.Static(1297)->styleSheet(), "");
        EXPECT_EQ(rate.FieldText(1292), formatted(574, "k"));
        screenshot(rate, "live_kolvane_rate");
        rate.findChild<QComboBox*>("1356")->setCurrentIndex(2);
        EXPECT_EQ(page(w.connection), 4.0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return rate.FieldText(1296) == "     200"; }, kBound_ms));
        rate.accept();
    });
    EXPECT_EQ(page(w.connection), 0.0);
    EXPECT_TRUE(w.connection.Running());
}

TEST(KolvaneLiveWindow, TheEnergyWindowWaitsForItsFirstReadingUpToTheBoundOnTheManualClock) {
    // A meter that never reads the new page opens the window at the bound; a first reading ends the wait sooner;
    // the old window does not wait. The worker stands in for one that reads nothing until it is stopped.
    const struct {
        bool lineVoltages;
        int64_t readingAt_ms; // -1: never
        int64_t openedFrom_ms, openedBefore_ms;
    } cases[] = {{true, -1, CMonitoringKolvaneDlg::kFirstReadingBound_ms, CMonitoringKolvaneDlg::kFirstReadingBound_ms + 200},
                 {true, 5000, 5000, 5200},
                 {false, -1, 0, 1}};
    CCfgDevice* current = g_pCurrentDevice.exchange(nullptr); // no request reaches a line
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readingAt_ms);
        fx::clock::Manual clock;
        CCfgDevice device{3};
        CDeviceKolvane driver(device);
        std::atomic<bool>& polling = KolvaneFamily().run;
        LiveConnection connection(polling, {});
        CMonitoringKolvaneDlg window(device, driver, connection, nullptr, c.lineVoltages);
        window.OnInitDialog();
        ASSERT_TRUE(connection.Adopt(std::thread([&polling] {
            while (polling.load()) std::this_thread::yield();
            polling = true;
        })));
        // The wait's steps run on the manual clock: each turn of its event loop moves the clock on by one step.
        QTimer driverOfTheClock;
        QObject::connect(&driverOfTheClock, &QTimer::timeout, [&] {
            if (c.readingAt_ms >= 0 && clock.now_ms() >= c.readingAt_ms) {
                std::lock_guard<std::mutex> g(connection.polled.lock);
                connection.polled.values[LiveRecord::kLinkState] = 1.0;
            }
            clock.advance(100);
        });
        driverOfTheClock.start(0);
        int64_t openedAt = -1;
        double pageThen = 0;
        auto saved = CMonitoringDlg::runModal;
        CMonitoringDlg::runModal = [&](QDialog& d) {
            openedAt = clock.now_ms();
            pageThen = page(connection);
            d.reject();
        };
        window.OnEnergies();
        CMonitoringDlg::runModal = saved;
        driverOfTheClock.stop();
        EXPECT_GE(openedAt, c.openedFrom_ms);
        EXPECT_LT(openedAt, c.openedBefore_ms);
        EXPECT_EQ(pageThen, 1.0);
        EXPECT_EQ(page(connection), 0.0);
        EXPECT_TRUE(polling.load());
        window.reject();
    }
    g_pCurrentDevice = current;
}

TEST(KolvaneLiveWindow, UnansweredSerialAndVersionShowErrorAndTheValuesGoOn) {
    // Function 4 at registers 768 and 769: the serial number and the version.
    KolvaneLive live({"--silent-at", "4:768", "--silent-at", "4:769"});
    Window w(live, true);
    EXPECT_EQ(w.window.FieldText(1152), "ERROR");
    EXPECT_EQ(w.window.FieldText(1150), "ERROR");
    EXPECT_TRUE(w.waitFor(1088, "     100")) << live.log();
}

TEST(KolvaneLiveWindow, FourRelaysFromByteFourPowerFactorWithoutCurrentAndTheWholeSerial) {
    // Register 20 is the relay word: its low byte (reply byte 4) holds relays 1-4 in bits 0-3; the high byte would
    // give the other two. 1850: current L2. 768-769: the serial number 0x0102000A, whose low word is the version.
    KolvaneLive live({"--reg", "20=0x0A05", "--reg32", "1850=0", "--reg", "768=0x0102", "--reg", "769=10"});
    Window w(live, true);
    EXPECT_EQ(w.window.FieldText(1152), "16908298");
    EXPECT_EQ(w.window.FieldText(1150), "1.0");
    const struct {
        int id, text;
        const char* colour;
    } relays[] = {{1403, 389, kGreen}, {1249, 388, kBlue}, {1251, 389, kGreen}, {1253, 388, kBlue}};
    for (const auto& r : relays) {
        EXPECT_EQ(w.window.FieldText(r.id), "") << r.id;
        EXPECT_TRUE(styled(w.window, r.id, "rgb(0, 0, 0)")) << r.id;
    }
    ASSERT_TRUE(w.waitFor(1403, text(389))) << live.log();
    for (const auto& r : relays) {
        EXPECT_EQ(w.window.FieldText(r.id), text(r.text)) << r.id;
        EXPECT_TRUE(styled(w.window, r.id, r.colour)) << r.id;
    }
    // The factors (1006-1008) are signed hundredths in their low bytes; the phase without current shows 0.
    EXPECT_EQ(w.window.FieldText(1093), "       0");
    EXPECT_EQ(w.window.FieldText(1108), "   -0.18");
    EXPECT_EQ(w.window.FieldText(1109), "       0");
    EXPECT_EQ(w.window.FieldText(1110), "   -0.16");
}

TEST(KolvaneLiveWindow, RateWindowDirectionQuadrantAndTheColoursOfTheCurrentTariffsRow) {
    // P and Q: the three-phase active power (register 1868) and second power row (1876) [1/100]; register 22: the
    // current tariff of the first table.
    const struct {
        int p, q, tariff;
        const char* quadrant;
        int direction, directionColumn, quadrantColumn;
    } cases[] = {{0, 0, 3, "1", 465, 0, 2},
                 {500, -500, 9, "4", 465, 0, 5},
                 {-500, 500, 2, "2", 464, 1, 3},
                 {-500, -500, 5, "3", 464, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quadrant);
        KolvaneLive live({"--reg32", "1868=" + std::to_string(c.p), "--reg32", "1876=" + std::to_string(c.q), "--reg",
                          "22=" + std::to_string(c.tariff)});
        Window w(live, true);
        ASSERT_TRUE(w.waitFor(1088, "     100")) << live.log();
        whileOpen<CMonitoringKolvaneRateDlg>(w.window, [&](CMonitoringKolvaneRateDlg& rate) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return rate.FieldText(1355) == "      59"; }, kBound_ms)) << live.log();
            EXPECT_EQ(rate.FieldText(1154), QString::number(c.tariff));
            EXPECT_EQ(rate.KeptTariff(), c.tariff);
            EXPECT_TRUE(marked(rate, c.tariff));
            EXPECT_FALSE(marked(rate, c.tariff == 9 ? 1 : 9));
            EXPECT_EQ(rate.FieldText(1156), c.quadrant);
            EXPECT_EQ(rate.FieldText(1158), text(c.direction));
            const int row = c.tariff - 1, other = c.tariff % 9;
            for (int column = 0; column < 6; ++column) {
                const bool kept = column == c.directionColumn || column == c.quadrantColumn;
                EXPECT_TRUE(styled(rate, 1296 + 10 * column + row, kept ? kGreen : kRed)) << column;
                EXPECT_EQ(rate.Static(1296 + 10 * column + other)->styleSheet(), "") << column;
            }
        });
    }
}

TEST(KolvaneLiveWindow, RateWindowTariffsZeroAndTenKeepTheMarkAndItsText) {
    // The three tables (periods 0-2, pages 2-4) carry their current tariff at registers 22, 23 and 24.
    KolvaneLive live({"--reg", "22=3", "--reg", "23=0", "--reg", "24=10"});
    Window w(live, true);
    ASSERT_TRUE(w.waitFor(1088, "     100")) << live.log();
    whileOpen<CMonitoringKolvaneRateDlg>(w.window, [&](CMonitoringKolvaneRateDlg& rate) {
        // Table p holds 100 p + i: its last cell tells its refresh from the others.
        const struct {
            int period;
            double page;
            const char* last;
        } periods[] = {{0, 2, "      59"}, {1, 3, "     159"}, {2, 4, "     259"}};
        for (const auto& p : periods) {
            SCOPED_TRACE(p.period);
            rate.findChild<QComboBox*>("1356")->setCurrentIndex(p.period);
            EXPECT_EQ(page(w.connection), p.page);
            ASSERT_TRUE(QTest::qWaitFor([&] { return rate.FieldText(1355) == p.last; }, kBound_ms)) << live.log();
            EXPECT_EQ(rate.FieldText(1154), "3");
            EXPECT_EQ(rate.KeptTariff(), 3);
            EXPECT_TRUE(marked(rate, 3));
            EXPECT_FALSE(marked(rate, 1));
            EXPECT_TRUE(styled(rate, 1296 + 2, kGreen));
        }
    });
}

TEST(KolvaneLiveWindow, EachButtonHoldsPageMinusOneWhileItPreparesThenSetsItsPage) {
    // The page of both records when the secondary window is made (it is the main window's child: its arrival is
    // the moment) and when it runs. The worker stands in for one that reads nothing until it is stopped.
    const struct {
        bool rate;
        double page;
    } cases[] = {{false, 1}, {true, 2}};
    CCfgDevice* current = g_pCurrentDevice.exchange(nullptr); // no request reaches a line
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        CCfgDevice device{3};
        CDeviceKolvane driver(device);
        std::atomic<bool>& polling = KolvaneFamily().run;
        LiveConnection connection(polling, {});
        CMonitoringKolvaneDlg window(device, driver, connection, nullptr, false);
        window.OnInitDialog();
        ASSERT_TRUE(connection.Adopt(std::thread([&polling] {
            while (polling.load()) std::this_thread::yield();
            polling = true;
        })));
        using Pages = std::vector<std::pair<double, double>>;
        Pages atArrival, atRun;
        const auto pages = [&] { return std::make_pair(window.Values()[40], page(connection)); };
        struct Watch : QObject {
            std::function<void()> arrived;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(e)->child()->isWidgetType()) arrived();
                return false;
            }
        } watch;
        watch.arrived = [&] { atArrival.push_back(pages()); };
        window.installEventFilter(&watch);
        auto saved = CMonitoringDlg::runModal;
        CMonitoringDlg::runModal = [&](QDialog& d) {
            atRun.push_back(pages());
            d.reject();
        };
        c.rate ? window.OnRate() : window.OnEnergies();
        CMonitoringDlg::runModal = saved;
        window.removeEventFilter(&watch);
        ASSERT_FALSE(atArrival.empty());
        EXPECT_EQ(atArrival.front(), std::make_pair(-1.0, -1.0));
        EXPECT_EQ(atRun, (Pages{{c.page, c.page}}));
        EXPECT_EQ(pages(), std::make_pair(0.0, 0.0));
        window.reject();
    }
    g_pCurrentDevice = current;
}

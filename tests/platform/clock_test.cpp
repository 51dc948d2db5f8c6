/*
 * Pins down when fx::Timer callbacks run, on a hand-moved clock and then once on the real one. The
 * fixture tests arm timers at 1000 ms, move time with advance or fireNext, and compare the
 * recorded name and time pairs with an exact list. Timers are given no clock: a Manual object
 * replaces the time source while it exists, and its removal disarms what was armed. The real-time
 * test has to pump the Qt event loop for its callbacks, so it checks order and not times.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What fired, and the clock's time inside the callback.
struct Disparo {
    std::string nombre;
    int64_t cuando_ms;
    bool operator==(const Disparo&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Disparo; a failed comparison then prints entries such as t@6000.
void PrintTo(const Disparo& d, std::ostream* os) { *os << d.nombre << "@" << d.cuando_ms; }

class ManualClockTest : public ::testing::Test {
protected:
    // The name is copied into the callback and the time is read when it fires, not here. It
    // captures this, so it must not run after the fixture is gone.
    std::function<void()> anotar(const std::string& nombre) {
        return [this, nombre] { disparos.push_back({nombre, fx::clock::now_ms()}); };
    }

    fx::clock::Manual reloj{1000};
    std::vector<Disparo> disparos;
};

TEST_F(ManualClockTest, ASingleShotFiresAtItsExactDueTimeAndNeverBefore) {
    fx::Timer t;
    t.onTimeout(anotar("t"));
    t.setSingleShot(true);
    t.start(5000);
    EXPECT_EQ(t.due_ms(), 6000);
    EXPECT_EQ(reloj.nextDue_ms(), 6000);
    reloj.advance(4999);
    EXPECT_TRUE(disparos.empty());
    EXPECT_TRUE(t.isActive());
    reloj.advance(1);
    EXPECT_EQ(disparos, (std::vector<Disparo>{{"t", 6000}}));
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(t.due_ms(), -1);
    EXPECT_EQ(reloj.armed(), 0u);
    reloj.advance(100000);
    EXPECT_EQ(disparos.size(), 1u);
    EXPECT_EQ(fx::clock::now_ms(), 106000);
}

TEST_F(ManualClockTest, DueTimersFireInDueTimeOrderTiesInArmingOrder) {
    struct Caso {
        const char* nombre;
        int interval_ms;
    };
    // From 1000 these fall due at 1300, 1100, 1200, 1100 and 1000. b and d tie, and b goes first
    // because it was armed first.
    const Caso casos[] = {{"a", 300}, {"b", 100}, {"c", 200}, {"d", 100}, {"e", 0}};
    std::vector<std::unique_ptr<fx::Timer>> timers;
    for (const auto& c : casos) {
        auto t = std::make_unique<fx::Timer>();
        t->setSingleShot(true);
        t->onTimeout(anotar(c.nombre));
        t->start(c.interval_ms);
        timers.push_back(std::move(t));
    }
    // Nothing fires outside advance, not even a 0 ms timer.
    EXPECT_TRUE(disparos.empty());
    reloj.advance(0);
    EXPECT_EQ(disparos, (std::vector<Disparo>{{"e", 1000}}));
    reloj.advance(10000);
    EXPECT_EQ(disparos, (std::vector<Disparo>{{"e", 1000}, {"b", 1100}, {"d", 1100}, {"c", 1200}, {"a", 1300}}));
    EXPECT_EQ(reloj.now_ms(), 11000);
}

TEST_F(ManualClockTest, APeriodicTimerKeepsItsPhaseUntilStopped) {
    fx::Timer t;
    int n = 0;
    t.onTimeout([&] {
        disparos.push_back({"p", fx::clock::now_ms()});
        if (++n == 4) t.stop();
    });
    t.setInterval(250);
    t.start();
    // Time stops at 1600, between two firings. The next due time is 1500 + 250 = 1750, counted
    // from the last due time; counting from the present would give 1850.
    reloj.advance(600);
    EXPECT_EQ(disparos, (std::vector<Disparo>{{"p", 1250}, {"p", 1500}}));
    EXPECT_EQ(t.due_ms(), 1750);
    reloj.advance(10000);
    EXPECT_EQ(disparos, (std::vector<Disparo>{{"p", 1250}, {"p", 1500}, {"p", 1750}, {"p", 2000}}));
    EXPECT_FALSE(t.isActive());
}

TEST_F(ManualClockTest, CallbacksMayArmRestartAndDestroyTimersWithinOneAdvance) {
    auto primero = std::make_unique<fx::Timer>();
    fx::Timer segundo;
    fx::Timer tercero;
    segundo.setSingleShot(true);
    segundo.onTimeout(anotar("segundo"));
    tercero.setSingleShot(true);
    tercero.onTimeout(anotar("tercero"));
    primero->setSingleShot(true);
    // The reset is the last statement, so the lambda uses none of its captures after the timer it
    // was given to is gone.
    primero->onTimeout([&] {
        disparos.push_back({"primero", fx::clock::now_ms()});
        segundo.start(50);  // due within this advance: fires in its turn
        tercero.start(500); // restarted: its old due time no longer counts
        primero.reset();    // a timer may end inside its own callback
    });
    // First due at 1120, but the restart at 1100 moves it to 1600; an entry at 1120 would mean the
    // old due time survived.
    tercero.start(120);
    primero->start(100);
    reloj.advance(1000);
    EXPECT_EQ(disparos,
              (std::vector<Disparo>{{"primero", 1100}, {"segundo", 1150}, {"tercero", 1600}}));
    EXPECT_EQ(primero, nullptr);
}

TEST_F(ManualClockTest, StoppedOrDestroyedTimersNeverFire) {
    auto t = std::make_unique<fx::Timer>();
    t->onTimeout(anotar("destroyed"));
    t->start(10);
    fx::Timer s;
    s.onTimeout(anotar("stopped"));
    s.start(10);
    s.stop();
    t.reset();
    EXPECT_EQ(reloj.armed(), 0u);
    reloj.advance(1000);
    EXPECT_TRUE(disparos.empty());
}

TEST_F(ManualClockTest, SingleShotFunctionScaleAndOverrideRunOnTheManualClock) {
    fx::Timer::singleShot(30, anotar("once"));
    fx::Timer grande;
    grande.setSingleShot(true);
    grande.onTimeout(anotar("scaled"));
    // The scale is applied when a timer starts: 3600000 * 0.0001 = 360, so it stays due at 1360
    // although the scale is back at 1 before it fires.
    fx::Timer::setScale(0.0001);
    grande.start(3600000); // an hour, as the logic asks
    fx::Timer::setScale(1);
    EXPECT_EQ(grande.interval(), 3600000);
    fx::Timer fijo;
    fijo.setSingleShot(true);
    fijo.onTimeout(anotar("override"));
    fijo.setInterval(5000);
    fijo.setIntervalOverride(5);
    EXPECT_EQ(fijo.effectiveInterval(), 5);
    fijo.start();
    // Removing the override does not move a timer already started: it stays due at 1005.
    fijo.setIntervalOverride(-1);
    EXPECT_EQ(fijo.effectiveInterval(), 5000);
    while (reloj.fireNext()) {
    }
    EXPECT_EQ(disparos, (std::vector<Disparo>{{"override", 1005}, {"once", 1030}, {"scaled", 1360}}));
}

TEST(ManualClock, RemovalStopsWhatIsArmedAndBringsRealTimeBack) {
    fx::Timer t;
    bool fired = false;
    t.onTimeout([&] { fired = true; });
    {
        fx::clock::Manual reloj(-5);
        EXPECT_EQ(fx::clock::now_ms(), -5);
        t.start(10);
        fx::Timer::singleShot(10, [&] { fired = true; });
    }
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(fired);
    // Real time is back: the suite's reading lies between two readings of the steady clock.
    auto real = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // The declarators are evaluated left to right, so the suite's reading is taken between the
    // other two. Equal values are allowed, since several readings can share a millisecond.
    const int64_t antes = real(), ahora = fx::clock::now_ms(), despues = real();
    EXPECT_TRUE(antes <= ahora && ahora <= despues) << antes << " " << ahora << " " << despues;
}

// The one test on real time: every timer fires, in due order. When each fires is the manual clock's tests'
// business, where the times are exact.
TEST(RealClock, TimersFireInDueOrder) {
    std::vector<std::string> vistos;
    fx::Timer largo;
    fx::Timer corto;
    fx::Timer periodico;
    auto anotar = [&](const std::string& nombre) { return [&vistos, nombre] { vistos.push_back(nombre); }; };
    largo.setSingleShot(true);
    corto.setSingleShot(true);
    largo.onTimeout(anotar("largo"));
    corto.onTimeout(anotar("corto"));
    int n = 0;
    periodico.onTimeout([&] {
        if (++n == 2) periodico.stop();
    });
    // The longer one is armed after the shorter: however late that happens, it is due later.
    corto.start(15);
    largo.start(40);
    periodico.start(7);
    bool suelto = false;
    fx::Timer::singleShot(19, [&] { suelto = true; });

    // The limit only keeps a lost timer from hanging the suite; the loop ends once the awaited
    // firings have been seen.
    QDeadlineTimer limite(60000);
    while ((vistos.size() < 2 || n < 2 || !suelto) && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(suelto);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(vistos, (std::vector<std::string>{"corto", "largo"}));
    EXPECT_FALSE(periodico.isActive());
    EXPECT_FALSE(largo.isActive());
}

} // namespace

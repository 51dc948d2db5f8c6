/*
 * Checks the timer wrapper in real event-loop time, kept short either by a static scale that
 * multiplies periods or by a per-timer override in milliseconds. The tests start timers whose
 * callbacks change a local counter or flag, then turn the event loop until that local shows the
 * result. The scale belongs to the class, not to one timer, so it carries over between tests until
 * it is set again.
 */
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace {
// Runs the event loop until `done` or the deadline; true when `done`.
bool waitFor(const std::function<bool()>& done, int deadline_ms = 10000) {
    QDeadlineTimer deadline(deadline_ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}
} // namespace

TEST(Timer, ScaleShortensEveryPeriod) {
    fx::Timer::setScale(0.0001);
    fx::Timer t;
    int fired = 0;
    t.onTimeout([&] { ++fired; });
    t.setSingleShot(true);
    t.start(3600000); // an hour, as the logic asks
    EXPECT_EQ(t.interval(), 3600000);
    // 3600000 ms times 0.0001 is 360 ms; interval() still answers what was asked for.
    EXPECT_EQ(t.effectiveInterval(), 360);
    EXPECT_TRUE(waitFor([&] { return fired == 1; }));
    EXPECT_FALSE(t.isActive());

    bool once = false;
    fx::Timer::singleShot(5000, [&] { once = true; });
    EXPECT_TRUE(waitFor([&] { return once; }));
    // The next test expects 5000 ms once its override is gone, which holds only at scale 1.
    fx::Timer::setScale(1);
}

TEST(Timer, PeriodicTimerWithAnOverrideRunsUntilStopped) {
    fx::Timer t;
    int fired = 0;
    t.onTimeout([&] {
        if (++fired == 3)
            t.stop();
    });
    t.setInterval(5000);
    t.setIntervalOverride(5);
    EXPECT_EQ(t.effectiveInterval(), 5);
    t.start();
    EXPECT_TRUE(t.isActive());
    EXPECT_TRUE(waitFor([&] { return fired >= 3; }));
    EXPECT_FALSE(t.isActive());
    // Stopped means stopped: another loop turn well past the period adds nothing.
    bool later = false;
    fx::Timer::singleShot(50, [&] { later = true; });
    EXPECT_TRUE(waitFor([&] { return later; }));
    EXPECT_EQ(fired, 3);
    t.setIntervalOverride(-1);
    EXPECT_EQ(t.effectiveInterval(), 5000);
}

TEST(Timer, DestroyedTimerNeverFires) {
    fx::Timer::setScale(0.001);
    bool fired = false;
    {
        fx::Timer t;
        t.onTimeout([&] { fired = true; });
        t.start(1000);
    }
    bool after = false;
    // At scale 0.001 this waits 3 ms, past the 1 ms at which the destroyed timer was due.
    fx::Timer::singleShot(3000, [&] { after = true; });
    EXPECT_TRUE(waitFor([&] { return after; }));
    EXPECT_FALSE(fired);
}

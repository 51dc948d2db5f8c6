#pragma once
// The suite's clock: a steady "now" in milliseconds and the timers that run on it (fx::Timer). Every wait,
// time-out, poll, period and deferral takes its time from here, so that a test can replace real time.
//
// Real back end (the default): now_ms() is the monotonic clock; a timer fires from the event loop of the thread
// that started it, never before its due time (a timer woken early is re-armed for the remainder).
//
// Manual back end, for tests:
//
//     fx::clock::Manual clock;             // from here on, now_ms() is 0 and only advance() moves it
//     fx::Timer t;
//     t.onTimeout([] { ... });
//     t.start(5000);                       // due at 5000
//     clock.advance(4999);                 // nothing fires
//     clock.advance(1);                    // fires, with now_ms() == 5000 inside the callback
//     EXPECT_EQ(clock.nextDue_ms(), -1);   // nothing more is armed
//
// advance() fires every timer that falls due up to the new time, one by one in due-time order (ties in the
// order they were armed), with now_ms() set to that timer's exact due time; a callback may start or stop
// timers, and one that falls due within the same advance fires in its turn. Nothing fires outside advance():
// a 0 ms timer waits for the next advance (advance(0) fires it). Callbacks run on the thread that advances.
// Destroying the Manual clock puts the real clock back; timers still armed on it are stopped.
// One Manual clock at a time; install it before starting the timers it is to drive.

#include "platform/export.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace fx {

namespace clock {

// A steady time [ms] from an arbitrary origin; never goes back.
FX_EXPORT int64_t now_ms();

// For tests, on the real clock: now_ms() moves `ms` (>= 0) ahead at once, for a wait that nothing can end early
// (a silent line). Timers keep their real due times. Only where nothing else on the clock runs meanwhile; false
// (nothing moves) under a Manual clock, whose time only advance() moves.
FX_EXPORT bool skipAhead(int64_t ms);

class FX_EXPORT Manual {
public:
    explicit Manual(int64_t start_ms = 0);
    ~Manual();
    Manual(const Manual&) = delete;
    Manual& operator=(const Manual&) = delete;

    int64_t now_ms() const;
    // Moves time forward by `delta_ms` (>= 0), firing what falls due on the way.
    void advance(int64_t delta_ms);
    // Moves time forward to `time_ms` (no-op if it is already past).
    void advanceTo(int64_t time_ms);
    // Advances to the earliest due time and fires what is due then; false when nothing is armed.
    bool fireNext();
    // The earliest due time of the armed timers [ms]; -1 when none is armed.
    int64_t nextDue_ms() const;
    // How many timers are armed.
    size_t armed() const;
};

} // namespace clock

// A single-shot or periodic timer on the suite's clock (in place of the platform's window-less timers), usable
// from logic without widgets.
class FX_EXPORT Timer {
public:
    Timer();
    ~Timer(); // stops it; safe inside its own callback
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void onTimeout(std::function<void()> callback);
    void setInterval(int interval_ms);
    int interval() const; // [ms] as set
    void setSingleShot(bool singleShot);
    bool isSingleShot() const;

    // Due one effective interval from now; restarts when active. A periodic timer's next due time is its
    // previous due time plus the interval (on the real clock, periods already missed are skipped, not burst).
    void start();
    void start(int interval_ms);
    void stop();
    bool isActive() const;
    // When it is due [ms on now_ms()]; -1 when inactive.
    int64_t due_ms() const;

    // The period actually used [ms]: the override when set, else interval x scale (at least 0).
    int effectiveInterval() const;
    // For tests: this timer's period regardless of the scale; < 0 removes the override. Applies at the next start.
    void setIntervalOverride(int interval_ms);

    // For tests: every timer's period is multiplied by `factor` (default 1) at its next start. Prefer the
    // Manual clock, which needs no shortening.
    static void setScale(double factor);
    static double scale();

    // Calls `callback` once after interval_ms x scale (on the current thread's event loop on the real clock).
    static void singleShot(int interval_ms, std::function<void()> callback);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace fx

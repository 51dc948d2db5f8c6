/*
 * Tells the time in milliseconds and runs timers on one of two back ends: the real steady clock
 * through QTimer, or a manual clock that moves only when told to. A Timer is a thin handle on a
 * shared Core, which picks its back end at each start and keeps it for that run. On the manual
 * clock, armed Cores wait in a shared list, and advancing takes them out in due order and runs
 * their callbacks in the caller's thread. One mutex guards that list and the manual time;
 * callbacks run with it released, so they may start, stop or destroy timers and read the clock.
 */
#include "platform/clock.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <mutex>
#include <vector>

namespace fx {

namespace {

using Steady = std::chrono::steady_clock;

// Read when a period is worked out, so a new scale leaves timers already running as they are.
std::atomic<double> g_scale{1.0};
std::atomic<int64_t> g_skipped_ms{0}; // what skipAhead() added to the real clock

int scaled(int interval_ms) {
    // Rounds to the nearest millisecond: 5 ms at scale 0.5 is 2.5 and becomes 3, while 1 ms at
    // 0.25 becomes 0.
    double v = std::llround(static_cast<double>(interval_ms) * g_scale.load());
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(INT_MAX)));
}

int64_t steadyMs(Steady::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Whole milliseconds still to wait, rounded up so that a wake-up is never early by the rounding.
int remainingMs(Steady::time_point due, Steady::time_point now) {
    if (due <= now) return 0;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(due - now).count();
    // For example 2,000,000 ns gives 2 ms and 2,000,001 ns gives 3. A wait too long for an int is
    // cut to INT_MAX, and the early wake-up then waits for the rest.
    return static_cast<int>(std::min<int64_t>((ns + 999999) / 1000000, INT_MAX));
}

// The manual clock while one is installed. Armed timers are kept alive by it until they fire or stop.
struct ManualState {
    // Guards now_ms, sequence and armed. It is not recursive, so it must be free before a callback
    // runs or a method that locks it is called.
    std::mutex lock;
    std::atomic<bool> installed{false}; // read without the lock by now_ms()
    int64_t now_ms = 0;
    uint64_t sequence = 0;
    std::vector<std::shared_ptr<Timer::Core>> armed;
};

ManualState& manual() {
    static ManualState m;
    return m;
}

// Arms a callback on the real clock, re-arming for the remainder if Qt wakes it early.
void realSingleShot(Steady::time_point due, std::function<void()> callback) {
    QTimer::singleShot(remainingMs(due, Steady::now()), Qt::PreciseTimer, [due, callback] {
        if (Steady::now() < due)
            realSingleShot(due, callback);
        else if (callback)
            callback();
    });
}

} // namespace

// Must be owned by a shared_ptr, since arming and firing call shared_from_this(). The Timer holds
// one reference, the manual list another while armed, and a firing a third, so a callback may
// destroy its own Timer.
struct Timer::Core : std::enable_shared_from_this<Timer::Core> {
    std::function<void()> callback;
    int interval_ms = 0;
    int override_ms = -1;
    bool singleShot = false;
    bool active = false;
    int64_t due_ms = -1;
    int period_ms = 0; // the period of the current run

    // Real back end.
    std::unique_ptr<QTimer> qt;
    // The real due time without the skipped milliseconds; due_ms includes them and is only what
    // gets reported.
    Steady::time_point dueReal;

    // Manual back end.
    bool onManual = false;
    uint64_t sequence = 0;

    int effective() const { return override_ms >= 0 ? override_ms : scaled(interval_ms); }

    void start() {
        // Stopping first takes an armed timer out of the manual list, so a restart cannot leave it
        // there twice.
        stop();
        period_ms = effective();
        ManualState& m = manual();
        std::unique_lock<std::mutex> guard(m.lock);
        if (m.installed) {
            armManual(m, m.now_ms);
            return;
        }
        guard.unlock();
        armReal(Steady::now() + std::chrono::milliseconds(period_ms));
    }

    void stop() {
        if (onManual) {
            ManualState& m = manual();
            std::lock_guard<std::mutex> guard(m.lock);
            auto it = std::find_if(m.armed.begin(), m.armed.end(), [this](const auto& c) { return c.get() == this; });
            if (it != m.armed.end()) m.armed.erase(it);
            onManual = false;
        }
        if (qt) qt->stop();
        active = false;
        due_ms = -1;
    }

    // Under the manual clock's lock. A periodic timer of 0 ms would fire forever within one advance: it takes
    // 1 ms steps instead.
    void armManual(ManualState& m, int64_t from_ms) {
        // The next due time counts from from_ms. The fresh sequence number puts a re-armed timer
        // behind those already waiting for the same millisecond.
        const int step = singleShot ? period_ms : std::max(1, period_ms);
        due_ms = from_ms + step;
        sequence = ++m.sequence;
        onManual = true;
        active = true;
        m.armed.push_back(shared_from_this());
    }

    void armReal(Steady::time_point due) {
        if (!qt) {
            qt = std::make_unique<QTimer>();
            // The QTimer is single-shot even for a periodic timer: realTimeout works out each next
            // due time itself, so lateness does not add up.
            qt->setSingleShot(true);
            qt->setTimerType(Qt::PreciseTimer);
            QObject::connect(qt.get(), &QTimer::timeout, [this] { realTimeout(); });
        }
        dueReal = due;
        due_ms = steadyMs(due) + g_skipped_ms.load();
        active = true;
        qt->start(remainingMs(due, Steady::now()));
    }

    void realTimeout() {
        if (!active || onManual) return;
        const auto now = Steady::now();
        if (now < dueReal) {
            qt->start(remainingMs(dueReal, now));
            return;
        }
        // Keeps the Core alive through run(), whose callback may destroy the Timer that owns it.
        auto keep = shared_from_this();
        if (singleShot) {
            active = false;
            due_ms = -1;
        } else {
            const auto period = std::chrono::milliseconds(period_ms);
            auto next = dueReal + period;
            // After a delay the missed ticks are dropped but the rhythm stays. Due at 1000 with
            // period 100 and now 1350: next is 1100, (1350 - 1100) / 100 + 1 is 3, so it becomes
            // 1400. A period of 0 is due again at once, and must not reach the division.
            if (next <= now)
                next = period.count() > 0 ? next + period * ((now - next) / period + 1) : now;
            // Armed before the callback runs, so that a stop() or start() inside it has the last
            // word.
            armReal(next);
        }
        run();
    }

    // The manual clock has taken this timer out of its list and set the time to its due time.
    void manualTimeout(ManualState& m) {
        auto keep = shared_from_this();
        {
            std::lock_guard<std::mutex> guard(m.lock);
            onManual = false;
            if (singleShot) {
                active = false;
                due_ms = -1;
            } else {
                armManual(m, due_ms);
            }
        }
        run();
    }

    void run() {
        // A copy: the callback may destroy its Timer or replace the callback.
        auto cb = callback;
        if (cb) cb();
    }
};

namespace clock {

int64_t now_ms() {
    ManualState& m = manual();
    if (m.installed.load()) {
        std::lock_guard<std::mutex> guard(m.lock);
        // Checked again under the lock, because the manual clock may have been removed since the
        // first look.
        if (m.installed) return m.now_ms;
    }
    return steadyMs(Steady::now()) + g_skipped_ms.load();
}

bool skipAhead(int64_t ms) {
    if (manual().installed.load()) return false;
    // Running timers are not brought forward, as they wait on the unskipped clock. A negative
    // amount counts as 0, so the clock is not set back.
    g_skipped_ms += std::max<int64_t>(0, ms);
    return true;
}

// Timers already running on the real clock stay there until they are started again.
Manual::Manual(int64_t start_ms) {
    ManualState& m = manual();
    std::lock_guard<std::mutex> guard(m.lock);
    m.installed = true;
    m.now_ms = start_ms;
    m.armed.clear();
}

Manual::~Manual() {
    ManualState& m = manual();
    std::vector<std::shared_ptr<Timer::Core>> left;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        m.installed = false;
        left.swap(m.armed);
        // Timers still armed become inactive and do not move to the real clock; they need a new
        // start().
        for (auto& c : left) {
            c->onManual = false;
            c->active = false;
            c->due_ms = -1;
        }
    }
    // `left` goes out of the lock: a callback-owned Core may hold objects whose destruction takes it.
}

int64_t Manual::now_ms() const {
    ManualState& m = manual();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.now_ms;
}

void Manual::advance(int64_t delta_ms) {
    int64_t target = 0;
    {
        ManualState& m = manual();
        std::lock_guard<std::mutex> guard(m.lock);
        target = m.now_ms + std::max<int64_t>(0, delta_ms);
    }
    advanceTo(target);
}

// Fires one timer per turn and searches again, so timers started by a callback also run if due by
// time_ms. From 0 to 300, a periodic 100 and a one-shot 250 fire at 100, 200, 250 and 300, each
// callback reading its own due time.
void Manual::advanceTo(int64_t time_ms) {
    ManualState& m = manual();
    for (;;) {
        std::shared_ptr<Timer::Core> next;
        {
            std::lock_guard<std::mutex> guard(m.lock);
            auto it = std::min_element(m.armed.begin(), m.armed.end(), [](const auto& a, const auto& b) {
                return a->due_ms != b->due_ms ? a->due_ms < b->due_ms : a->sequence < b->sequence;
            });
            if (it == m.armed.end() || (*it)->due_ms > time_ms) {
                // A target in the past does not turn the clock back, nor does a callback that has
                // itself advanced further.
                m.now_ms = std::max(m.now_ms, time_ms);
                return;
            }
            next = *it;
            m.armed.erase(it);
            m.now_ms = std::max(m.now_ms, next->due_ms);
        }
        next->manualTimeout(m);
    }
}

bool Manual::fireNext() {
    const int64_t due = nextDue_ms();
    if (due < 0) return false;
    // Runs everything due at that instant, not just one timer.
    advanceTo(due);
    return true;
}

int64_t Manual::nextDue_ms() const {
    ManualState& m = manual();
    std::lock_guard<std::mutex> guard(m.lock);
    int64_t due = -1;
    for (const auto& c : m.armed)
        if (due < 0 || c->due_ms < due) due = c->due_ms;
    return due;
}

size_t Manual::armed() const {
    ManualState& m = manual();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.armed.size();
}

} // namespace clock

Timer::Timer() : core_(std::make_shared<Core>()) {}

// The Core may outlive the Timer during a callback, so the callback is cleared here to stop
// further calls and let go of what it captured.
Timer::~Timer() {
    core_->stop();
    core_->callback = nullptr;
}

void Timer::onTimeout(std::function<void()> callback) { core_->callback = std::move(callback); }

void Timer::setInterval(int interval_ms) { core_->interval_ms = std::max(0, interval_ms); }

int Timer::interval() const { return core_->interval_ms; }

// Read when the timer fires, so a change during a run decides whether that run repeats.
void Timer::setSingleShot(bool singleShot) { core_->singleShot = singleShot; }

bool Timer::isSingleShot() const { return core_->singleShot; }

void Timer::start() { core_->start(); }

void Timer::start(int interval_ms) {
    setInterval(interval_ms);
    start();
}

void Timer::stop() { core_->stop(); }

bool Timer::isActive() const { return core_->active; }

int64_t Timer::due_ms() const { return core_->due_ms; }

int Timer::effectiveInterval() const { return core_->effective(); }

// The override is used unscaled and 0 is a valid one; a negative value removes it.
void Timer::setIntervalOverride(int interval_ms) { core_->override_ms = interval_ms < 0 ? -1 : interval_ms; }

void Timer::setScale(double factor) { g_scale = factor > 0 && std::isfinite(factor) ? factor : 1.0; }

double Timer::scale() { return g_scale.load(); }

// Hands back nothing to cancel it with. On the manual clock the list holds the only reference, so
// the callback is dropped if that clock goes first.
void Timer::singleShot(int interval_ms, std::function<void()> callback) {
    const int period_ms = scaled(std::max(0, interval_ms));
    ManualState& m = manual();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        if (m.installed) {
            auto core = std::make_shared<Core>();
            core->singleShot = true;
            core->period_ms = period_ms;
            core->callback = std::move(callback);
            // Armed directly rather than through start(), which would take the lock already held
            // here.
            core->armManual(m, m.now_ms);
            return;
        }
    }
    realSingleShot(Steady::now() + std::chrono::milliseconds(period_ms), std::move(callback));
}

} // namespace fx

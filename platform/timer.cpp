/*
 * Wraps a QTimer whose real delay is worked out at each start: the override if one is set, else
 * the stored interval times a process-wide scale. Setters for interval, override and scale only
 * store values, so a timer already running keeps its delay until start is called again.
 */
#include "platform/timer.h"

#include <QTimer>

#include <atomic>
#include <climits>
#include <cmath>

namespace fx {

namespace {
std::atomic<double> g_scale{1.0};

int scaled(int interval_ms) {
    // 100 ms at a scale of 0.25 gives 25; results beyond INT_MAX are held there, since QTimer
    // takes an int.
    double v = std::llround(static_cast<double>(interval_ms) * g_scale.load());
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(INT_MAX)));
}
} // namespace

struct Timer::Impl {
    QTimer timer;
    std::function<void()> callback;
    int interval_ms = 0;
    int override_ms = -1;
};

Timer::Timer() : impl_(std::make_unique<Impl>()) {
    // Looks the callback up at each timeout, so onTimeout may replace it, or leave it empty, after
    // construction.
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] {
        if (impl_->callback)
            impl_->callback();
    });
}

Timer::~Timer() { impl_->timer.stop(); }

void Timer::onTimeout(std::function<void()> callback) { impl_->callback = std::move(callback); }

void Timer::setInterval(int interval_ms) { impl_->interval_ms = std::max(0, interval_ms); }

int Timer::interval() const { return impl_->interval_ms; }

void Timer::setSingleShot(bool singleShot) { impl_->timer.setSingleShot(singleShot); }

bool Timer::isSingleShot() const { return impl_->timer.isSingleShot(); }

void Timer::start() { impl_->timer.start(effectiveInterval()); }

void Timer::start(int interval_ms) {
    setInterval(interval_ms);
    start();
}

void Timer::stop() { impl_->timer.stop(); }

bool Timer::isActive() const { return impl_->timer.isActive(); }

int Timer::effectiveInterval() const {
    return impl_->override_ms >= 0 ? impl_->override_ms : scaled(impl_->interval_ms);
}

// Zero is a real override (fire at once); a negative value returns to the scaled interval.
void Timer::setIntervalOverride(int interval_ms) { impl_->override_ms = interval_ms < 0 ? -1 : interval_ms; }

void Timer::setScale(double factor) { g_scale = factor > 0 && std::isfinite(factor) ? factor : 1.0; }

double Timer::scale() { return g_scale.load(); }

// Has no Timer object, so the scale applies but no override does.
void Timer::singleShot(int interval_ms, std::function<void()> callback) {
    QTimer::singleShot(scaled(std::max(0, interval_ms)), [cb = std::move(callback)] {
        if (cb)
            cb();
    });
}

} // namespace fx

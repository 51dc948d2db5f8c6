#pragma once
// Single-shot and periodic timers of the thread's event loop (in place of the platform's window-less timers),
// usable from logic without widgets. Tests shorten every period with a global scale, or one timer's period
// with an override.

#include "platform/export.h"

#include <functional>
#include <memory>

namespace fx {

class FX_EXPORT Timer {
public:
    Timer();
    ~Timer(); // stops it
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void onTimeout(std::function<void()> callback);
    void setInterval(int interval_ms);
    int interval() const; // [ms] as set
    void setSingleShot(bool singleShot);
    bool isSingleShot() const;

    void start(); // restarts when active
    void start(int interval_ms);
    void stop();
    bool isActive() const;

    // The period the event loop actually uses [ms]: the override when set, else interval x scale (at least 0).
    int effectiveInterval() const;
    // For tests: this timer's period regardless of the scale; < 0 removes the override. Applies at the next start.
    void setIntervalOverride(int interval_ms);

    // For tests: every timer's period is multiplied by `factor` (default 1) at its next start.
    static void setScale(double factor);
    static double scale();

    // Calls `callback` once after interval_ms x scale on the current thread's event loop.
    static void singleShot(int interval_ms, std::function<void()> callback);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace fx

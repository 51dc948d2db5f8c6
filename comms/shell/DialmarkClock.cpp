/*
 * Works out the current calendar time from a pinned starting time and the milliseconds the
 * platform clock has advanced since. SetDialmarkCalendar stores both values as one pin, and
 * DialmarkNow copies that pin under the mutex and calculates after releasing it. Without a pin the
 * system's local time is returned.
 */
#include "comms/shell/DialmarkClock.h"

#include "platform/clock.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace {

struct Pin {
    fx::datetime::OleDate at; // local
    int64_t clock_ms = 0;     // the platform clock when pinned
};

std::mutex g_mutex;
std::optional<Pin> g_pin;

fx::datetime::Civil systemNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

} // namespace

fx::datetime::Civil DialmarkNow() {
    std::optional<Pin> pin;
    {
        std::lock_guard lock(g_mutex);
        pin = g_pin;
    }
    if (!pin)
        return systemNow();
    // Whole seconds since the pin, added in seconds so that no day fraction rounds.
    const int64_t elapsed_s = (fx::clock::now_ms() - pin->clock_ms) / 1000;
    fx::datetime::Civil c;
    pin->at.toCivil(c);
    const int64_t daySeconds = c.hour * 3600 + c.minute * 60 + c.second + elapsed_s;
    // Rounds down for negative values too, as when the platform clock was set back. For -1 this
    // gives day -1 and a rest of 86399, which is 23:59:59 of the day before; plain division would
    // give day 0 and a negative time.
    const int64_t days = daySeconds >= 0 ? daySeconds / 86400 : -((-daySeconds + 86399) / 86400);
    const int64_t rest = daySeconds - days * 86400;
    const auto midnight = fx::datetime::OleDate::fromCivil({c.year, c.month, c.day, 0, 0, 0});
    fx::datetime::Civil out;
    fx::datetime::OleDate{std::floor(midnight.days) + static_cast<double>(days), true}.toCivil(out);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest / 60 % 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}

void SetDialmarkCalendar(std::optional<fx::datetime::Civil> now) {
    std::lock_guard lock(g_mutex);
    if (!now) {
        g_pin.reset();
        return;
    }
    g_pin = Pin{fx::datetime::OleDate::fromCivil(*now), fx::clock::now_ms()};
}

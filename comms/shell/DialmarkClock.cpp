#include "comms/shell/DialmarkClock.h"

#include <ctime>
#include <mutex>

namespace {

std::mutex g_mutex;
std::function<fx::datetime::Civil()> g_clock;

fx::datetime::Civil systemNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

} // namespace

fx::datetime::Civil DialmarkNow() {
    std::function<fx::datetime::Civil()> clock;
    {
        std::lock_guard lock(g_mutex);
        clock = g_clock;
    }
    return clock ? clock() : systemNow();
}

void SetDialmarkClock(std::function<fx::datetime::Civil()> clock) {
    std::lock_guard lock(g_mutex);
    g_clock = std::move(clock);
}

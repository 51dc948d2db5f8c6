#pragma once
// How late the event loop runs while a window is busy: a 5 ms precise timer measures the lateness of each of its
// ticks over a run (or while a piece of work runs), and the percentiles go into the benchmark's counters.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace fxbench {

inline constexpr int kProbe_ms = 5;

// Runs the event loop with the probe; `started` is called once it runs; the loop ends at the first tick for which
// `over` (the time since the start [ns]) is true, after `finished`. Appends the lateness of each tick [ms] to `late`.
inline void probeUntil(const std::function<void()>& started, const std::function<bool(qint64)>& over,
                       const std::function<void()>& finished, std::vector<double>& late) {
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    qint64 last = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        late.push_back(std::max(0.0, (now - last) / 1e6 - kProbe_ms));
        last = now;
        if (over(now)) {
            probe.stop();
            finished();
            loop.quit();
        }
    });
    clock.start();
    probe.start(kProbe_ms);
    QTimer::singleShot(0, [&] { started(); });
    loop.exec();
}

// Runs the event loop for run_ms with `started` called once it runs and `finished` at the end; appends the
// lateness of each probe tick [ms] to `late`.
inline void probeLateness(int run_ms, const std::function<void()>& started, const std::function<void()>& finished,
                          std::vector<double>& late) {
    probeUntil(started, [run_ms](qint64 now) { return now >= run_ms * 1000000LL; }, finished, late);
}

// The probe while `work` runs inside the loop (it may pump events itself): until the first tick after it returned.
inline void probeDuring(const std::function<void()>& work, std::vector<double>& late) {
    bool done = false;
    probeUntil([&] { work(), done = true; }, [&](qint64) { return done; }, [] {}, late);
}

inline void reportLateness(benchmark::State& state, std::vector<double>& late) {
    std::sort(late.begin(), late.end());
    if (late.empty()) return;
    state.counters["late_p50_ms"] = late[late.size() / 2];
    state.counters["late_p99_ms"] = late[late.size() * 99 / 100];
    state.counters["late_max_ms"] = late.back();
    state.counters["probes"] = static_cast<double>(late.size());
}

} // namespace fxbench

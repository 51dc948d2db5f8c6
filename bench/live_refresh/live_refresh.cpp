// Report-to-screen latency of a live window: a worker thread reports a cycle, the window's refresh writes its
// values and starts its relay read beside the worker. While one relay read waits out its time-out (held open
// here), the next refreshes must come as fast as when every relay read is answered at once (the floor).
#include "comms/monitor/CMonitoringDlg.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class Window : public CMonitoringDlg {
public:
    Window(LiveConnection& c, bool answered) : CMonitoringDlg(281, c, nullptr), answered_(answered) {}
    ~Window() override { release(); }
    std::atomic<bool> shown{false};
    void release() {
        std::lock_guard<std::mutex> g(m_);
        open_ = false;
        cv_.notify_all();
    }

protected:
    void ShowValues() override {
        SetField(1088, Format(Values()[4], 8, 8), true);
        shown = true;
        Connection().SideRead(
            [this](uint8_t*) {
                if (answered_) return true;
                std::unique_lock<std::mutex> g(m_);
                cv_.wait(g, [&] { return !open_; }); // the relay never answers while the refreshes are timed
                return false;
            },
            [](bool, const uint8_t*) {});
    }

private:
    bool answered_;
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = true;
};

void refreshes(benchmark::State& state, bool answered) {
    std::atomic<bool> polling{true};
    LiveConnection connection(polling, {});
    Window window(connection, answered);
    std::mutex m;
    std::condition_variable cv;
    int given = 0, done = 0;
    connection.Adopt(std::thread([&] {
        for (;;) {
            std::unique_lock<std::mutex> g(m);
            cv.wait(g, [&] { return given > done || !polling; });
            if (!polling) break;
            g.unlock();
            {
                std::lock_guard<std::mutex> r(connection.polled.lock);
                connection.polled.values[4] = 230 + done % 10;
                connection.polled.values[LiveRecord::kLinkState] = 1.0;
            }
            connection.polled.cycleDone(0);
            g.lock();
            ++done;
        }
        polling = true;
    }));
    for (auto _ : state) {
        window.shown = false;
        const auto start = Clock::now();
        {
            std::lock_guard<std::mutex> g(m);
            ++given;
        }
        cv.notify_all();
        while (!window.shown) QApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    window.release();
    connection.Stop();
    { std::lock_guard<std::mutex> g(m); }
    cv.notify_all();
    connection.Wait();
}

void BM_RefreshWhileARelayReadWaits(benchmark::State& state) { refreshes(state, false); }
void BM_RefreshWithTheRelayAnswered(benchmark::State& state) { refreshes(state, true); }

BENCHMARK(BM_RefreshWhileARelayReadWaits)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshWithTheRelayAnswered)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

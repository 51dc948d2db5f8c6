// The phasor window beside a KVR-Rudo live window: one frame of a resize sweep (re-layout of frames, table and
// the eight diagrams, then their painting) and one refresh (arrows and texts of a record, then the painting),
// against rendering the eight diagrams' images at the same sizes alone (the floor).
#include "bench/support/qtmain.h"
#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/monitor/CMonitoringKVRRudoPhaseDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/XCArrowsCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace {

struct Phasors {
    CCfgDevice device{0};
    CDeviceKVR driver;
    LiveValues values{};
    QWidget owner;
    std::unique_ptr<CMonitoringKVRRudoPhaseDlg> window;
    Phasors() {
        const double fields[14] = {23, 23, 23, 1, 150, 150, 150, -2, 120, 240, 30, 30, 30, 0};
        for (int i = 0; i < 14; ++i) values[size_t(150 + i)] = fields[i];
        owner.resize(640, 600);
        owner.show();
        window = std::make_unique<CMonitoringKVRRudoPhaseDlg>(device, &driver, values, &owner);
        window->OnInitDialog();
        window->OnValuesReady(0);
    }
    // What the eight diagrams show now, painted without the window.
    void renderAlone() {
        for (int n = 0; n < 8; ++n) {
            XCArrowsCtrl& d = window->Diagram(n);
            benchmark::DoNotOptimize(d.Render(d.size()));
        }
    }
    void paint() { benchmark::DoNotOptimize(window->grab()); }
};

int sweep(int step) { return step % 40; }

void BM_ResizeSweepFrame(benchmark::State& state) {
    Phasors p;
    int step = 0;
    for (auto _ : state) {
        const int s = sweep(step++);
        p.window->resize(300 + 10 * s, 500 + 10 * s);
        p.paint();
    }
}

void BM_Refresh(benchmark::State& state) {
    Phasors p;
    for (auto _ : state) {
        p.values[158] = 110 + state.iterations() % 20;
        p.window->OnValuesReady(0);
        p.paint();
    }
}

void BM_DiagramImagesAlone(benchmark::State& state) {
    Phasors p;
    int step = 0;
    for (auto _ : state) {
        const int s = sweep(step++);
        // The diagrams at the sweep's sizes; only their images are timed.
        state.PauseTiming();
        p.window->resize(300 + 10 * s, 500 + 10 * s);
        state.ResumeTiming();
        p.renderAlone();
    }
}

BENCHMARK(BM_ResizeSweepFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiagramImagesAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return fxbench::ejecutarConQt(argc, argv);
}

// How late the event loop runs while the Tervana recorder's live-values window is open: a 5 ms probe timer
// measures the lateness of each of its ticks over one second, while a pass waits on a silent recorder (every wait
// is sliced, with events pumped between slices), and beside it the same window with a recorder that answers at
// once (its pass is over in no time: the window idles until the next one).
#include "memory_ports.h"
#include "support/loop_latency.h"

#include "portables/link/telegram.h"
#include "portables/link/tervana.h"
#include "portables/plugin/TTervanaMonitor.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

constexpr int kRun_ms = 1000;

enum class Recorder { Silent, Answering };

void Latency(benchmark::State& state) {
    const auto kind = static_cast<Recorder>(state.range(0));
    fxtest::MemoryPorts ports(nullptr);
    auto line = ports.add();
    bool silent = false;
    {
        line->respond([&silent](fx::comm::MemoryLine& l, const fx::comm::Bytes& w) {
            if (silent) return;
            const std::string text(w.begin(), w.end());
            const bool wide = text.find("RII") != std::string::npos || text.find("W") == 3 ||
                              text.find("RU") == 3;
            l.feed(fieldkit::Telegram(wide ? "00000010" : "0898"));
        });
    }
    fieldkit::TDevTervana device;
    device.Connect(fieldkit::TCommPar{});
    std::vector<double> late;
    for (auto _ : state) {
        silent = false;
        fieldkit::TTervanaMonitor monitor(nullptr, &device); // its first pass answered
        silent = kind == Recorder::Silent;
        fxbench::probeLateness(
            kRun_ms,
            [&] {
                monitor.show();
                monitor.Timer1Timer(); // a pass at once, inside the measured loop
            },
            [&] { monitor.done(0); }, late);
    }
    fxbench::reportLateness(state, late);
}

BENCHMARK(Latency)->Arg(static_cast<int>(Recorder::Silent))->Arg(static_cast<int>(Recorder::Answering))
    ->ArgName("recorder_silent0_answering1")->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

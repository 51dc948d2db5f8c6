// How late the event loop runs while the clamp's live window is open: a 5 ms probe timer measures the lateness of
// each of its ticks over one second, with the window idle (no device), polling a silent device (every wait is
// sliced, with events pumped between slices) and polling a device that answers at once.
#include "memory_ports.h"
#include "support/loop_latency.h"

#include "portables/link/clamp.h"
#include "portables/link/telegram.h"
#include "portables/plugin/TTMonitorPLKForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

constexpr int kRun_ms = 1000;

enum class Device { None, Silent, Answering };

void Latency(benchmark::State& state) {
    const auto kind = static_cast<Device>(state.range(0));
    fxtest::MemoryPorts ports(nullptr);
    auto line = ports.add();
    if (kind == Device::Answering) {
        const std::string data = "04864146" "002A" "00000000" "03E8" + std::string(44, '0') + "01";
        line->respond([data](fx::comm::MemoryLine& l, const fx::comm::Bytes&) { l.feed(fieldkit::Telegram(data)); });
    }
    fieldkit::TDevPLK device;
    device.Connect(fieldkit::TCommPar{});
    std::vector<double> late;
    for (auto _ : state) {
        fieldkit::TTMonitorPLKForm form(nullptr, kind == Device::None ? nullptr : &device);
        fxbench::probeLateness(kRun_ms, [&] { form.show(); }, [&] { form.hide(); }, late);
    }
    fxbench::reportLateness(state, late);
}

BENCHMARK(Latency)->Arg(static_cast<int>(Device::None))->Arg(static_cast<int>(Device::Silent))
    ->Arg(static_cast<int>(Device::Answering))->ArgName("device_none0_silent1_answering2")->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

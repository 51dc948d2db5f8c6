// How long the event loop stalls while the General page searches the line settings of a device that does not
// answer: the tries run beside the event loop, so the loop should stay as free as the idle one (goal: at most
// 100 ms at the longest). A 5 ms probe timer measures the lateness of its ticks over the whole search (KVR: 12 tries, MRXD: 9,
// Kolvane: 15, on a pseudo-terminal nobody answers), next to the same loop for one second with nothing running
// (the floor).
#include "support/loop_latency.h"
#include "support/silent_line.h"

#include "comms/setup/SetupGeneral.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/CWSetupGeneralPages.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CSetupDevice.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/comm/port.h"
#include "platform/files.h"
#include "platform/messages.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

int familyIndex(int family) { return family == 6002 ? 2 : family == 6001 ? 3 : 0; }

// The search on the page of a record of `family`, started once the loop runs; the lateness of every probe tick
// until it ends.
void searchOnce(int family, std::vector<double>& late) {
    fxbench::SilentLine line;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    RegisterSetupFamilies();
    CCfgDevice device(familyIndex(family));
    device.SetSpecific(CreateSetupDevice(device.GetType()));
    device.SetGroup("Plant");
    device.SetName("Meter");
    QWidget host;
    auto* page = dynamic_cast<CWSetupGeneralFamily*>(CreateGeneralPage(family));
    page->CreateGeneralPage(&host, &device, nullptr);
    fxbench::probeDuring([page] { page->DetectDevice(); }, late);
}

void Stall(benchmark::State& state) {
    const int family = static_cast<int>(state.range(0));
    fx::files::setProgramFolder(FXBENCH_BIN_DIR);
    std::vector<double> late;
    for (auto _ : state) {
        if (family == 0)
            fxbench::probeLateness(1000, [] {}, [] {}, late);
        else
            searchOnce(family, late);
    }
    fxbench::reportLateness(state, late);
}

BENCHMARK(Stall)->Arg(0)->Arg(6000)->Arg(6002)->Arg(6001)->ArgName("floor0_kvr6000_mrxd6002_kolvane6001")
    ->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

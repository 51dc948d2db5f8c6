// How long the event loop stalls while the main dialog's Connect starts a live connection to a KVR analyser that
// does not answer (a pseudo-terminal nobody answers on COM1): the password-state request three times, "SET"
// twice, then the message. The connection's requests run beside the event loop, so the loop should stay as free
// as the idle one (goal: at most 100 ms at the longest). A 5 ms probe timer measures the lateness of its ticks
// over the whole start, next to the same loop for one second with nothing running (the floor). Arg 143: the live
// window's own identification ("IDF", "VEX", "VER", 7 s each) on a connected line that falls silent, the window
// closed as soon as it would show.
#include "support/loop_latency.h"
#include "support/silent_line.h"

#include "comms/devices/CDeviceKVR.h"
#include "comms/monitor/CMonitoringDlg.h"
#include "comms/monitor/LiveMonitoring.h"
#include "comms/monitor/LiveWindows.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "platform/comm/port.h"
#include "platform/files.h"
#include "platform/messages.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// A KVR analyser at address 7 on COM1.
void analyser(CCfgDevice& device) {
    device.SetName("Analyser");
    device.SetType(GetResourceSource()->LoadText(6000));
    device.SetAddress(7);
}

void connectOnce(std::vector<double>& late) {
    fxbench::SilentLine line;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    CCfgDevice device(0);
    analyser(device);
    fxbench::probeDuring([&device] { RunLiveConnection(device, nullptr, {}); }, late);
}

void identifyOnce(std::vector<double>& late) {
    fxbench::SilentLine line;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    CCfgDevice device(0);
    analyser(device);
    CCfgDeviceCommPar par = device.CommPar();
    par.Comm = 1;
    par.PhoneActive = false;
    par.EnableHalfDuplex = true; // a pseudo-terminal has no CTS
    device.SetCommPar(par);
    CCommunication link;
    if (link.Connect(device.CommPar(), false) != 1) return;
    CDeviceKVR driver(device, link);
    const auto modal = CMonitoringDlg::runModal;
    CMonitoringDlg::runModal = [](QDialog&) {};
    fxbench::probeDuring([&] { RunLiveWindow(kKvrWindow, driver, device, nullptr, {}); }, late);
    CMonitoringDlg::runModal = modal;
    driver.Disconnect(false);
}

void Stall(benchmark::State& state) {
    fx::files::setProgramFolder(FXBENCH_BIN_DIR);
    std::vector<double> late;
    for (auto _ : state) {
        if (state.range(0) == 0)
            fxbench::probeLateness(1000, [] {}, [] {}, late);
        else if (state.range(0) == kKvrWindow)
            identifyOnce(late);
        else
            connectOnce(late);
    }
    fxbench::reportLateness(state, late);
}

BENCHMARK(Stall)->Arg(0)->Arg(6000)->Arg(kKvrWindow)->ArgName("floor0_kvr6000_window143")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

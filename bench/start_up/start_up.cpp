// What the start-up costs, the whole process: the real program from its program folder, every plug-in beside it,
// started with an automation list of CLOSE alone (no file, no splash, no wizard), so that it ends as soon as its
// main window has been shown; next to a bare Qt program that shows a main window with an MDI area of the same size,
// the same menus and tool bar, and closes it once shown (bench_start_up_peer). The settings are a second
// start's (one start first). Medians of fifteen interleaved rounds; the peak resident size of each process is a
// counter.
//
// Run in a Release build: build-release/bench/bench_start_up (offscreen).
#include "bench/support/pares.h"
#include "bench/support/proceso.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kCarpeta = FXBENCH_BUILD_DIR "/bench-data/start_up";
constexpr int kVueltas = 15;

using fxbench::Corrida;
using fxbench::correrProceso;

Corrida proyecto() { return correrProceso({FXBENCH_BIN_DIR "/fluxara", kCarpeta + "/CLOSE.ACTIONS.LIS"}); }
Corrida peer() { return correrProceso({FXBENCH_BUILD_DIR "/bench/bench_start_up_peer"}); }

// 0 the program, 1 the peer.
const fxbench::Medianas& medianas() {
    static const fxbench::Medianas r = fxbench::medianasIntercaladas(
        kVueltas, {proyecto, peer}, [](size_t k, const Corrida& c) -> std::string {
            return c.estado == 0 ? "" : k == 0 ? "the program failed" : "the peer failed";
        });
    return r;
}

void BM_Arranque(benchmark::State& state, int k) { fxbench::informarCorrida(state, medianas(), size_t(k)); }

BENCHMARK_CAPTURE(BM_Arranque, project, 0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Arranque, peer, 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fxbench::prepararCarpetas(kCarpeta);
    std::ofstream(kCarpeta + "/CLOSE.ACTIONS.LIS", std::ios::binary) << "CLOSE\r\n";
    proyecto(); // the settings as a second start finds them
    const char* n = "/iterations:1/manual_time";
    auto nombre = [n](const char* caso) { return std::string("BM_Arranque/") + caso + n; };
    return fxbench::ejecutarConPares(argc, argv,
                                     {{"start-up to a shown main window with every plug-in, whole process",
                                       nombre("project"), nombre("peer")}});
}

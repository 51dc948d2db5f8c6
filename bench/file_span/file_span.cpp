// What the variable viewer pays to show a file's first and last date: the driver's time stamps of a loaded year
// (command 10002), asked once for both ends, next to once per end.
#include "bench/support/anyo.h"
#include "framework/values/TTiempo.h"
#include "views/shared/CFichero.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kCarpeta = FXBENCH_DATA_DIR;
std::string rutaAnyo; // the sample, made or found by main()

fx::rekord::TDFicheroSTD& driver() { return fxbench::driverCargado(rutaAnyo); }

void BM_SpanOneQuery(benchmark::State& state) {
    const CFichero f(&driver(), nullptr, true, 1, 0, 0);
    TTiempo inicio, fin;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.DameTiempos(inicio, fin));
}

void BM_SpanQueryPerEnd(benchmark::State& state) {
    const CFichero f(&driver(), nullptr, true, 1, 0, 0);
    TTiempo inicio, fin;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.DameInicio(inicio));
        benchmark::DoNotOptimize(f.DameFin(fin));
    }
}

BENCHMARK(BM_SpanOneQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpanQueryPerEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return fxbench::correrConMuestra(argc, argv, kCarpeta, rutaAnyo); }

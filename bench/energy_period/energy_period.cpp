// What the energy window pays for 12 counters of 525,600 one-minute readings: building the model (readings in
// base units, stamps in seconds), the first view of each grouping level and one step of the hourly view, next to
// one plain pass over the same readings. The peak resident size is reported as a counter.
#include "views/energy/ModeloEnergia.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <vector>

namespace {

constexpr int kSeries = 12;
constexpr int kMuestras = 525600;

const std::vector<fx::energia::SerieEnergia>& series() {
    static const std::vector<fx::energia::SerieEnergia> s = [] {
        std::vector<fx::energia::SerieEnergia> v(kSeries);
        for (int k = 0; k < kSeries; ++k) {
            v[k].unidad = "kWh";
            TTiempo t(2023, 1, 1, 0, 0, 0, -1);
            for (int j = 0; j < kMuestras; ++j) {
                v[k].tiempos.push_back(t);
                v[k].lecturas.push_back(j * (k + 1) / 60.0);
                t.SumarMinutos(1);
            }
        }
        return v;
    }();
    return s;
}

void picoMemoria(benchmark::State& state) {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    state.counters["peak_MB"] = static_cast<double>(uso.ru_maxrss) / 1024.0;
}

void Construccion(benchmark::State& state) {
    for (auto _ : state) {
        fx::energia::ModeloEnergia m(series(), 0, 0);
        benchmark::DoNotOptimize(m.MaxMuestras());
    }
    picoMemoria(state);
}

void PrimeraVista(benchmark::State& state) {
    fx::energia::ModeloEnergia m(series(), 0, 0);
    const int nivel = static_cast<int>(state.range(0));
    for (auto _ : state) {
        m.CalcularPeriodo(nivel, 0);
        benchmark::DoNotOptimize(m.Totales().data());
    }
    picoMemoria(state);
}

void PasoHoras(benchmark::State& state) {
    fx::energia::ModeloEnergia m(series(), 0, 0);
    int dia = 0;
    for (auto _ : state) {
        m.CalcularPeriodo(fx::energia::kNivelHoras, dia);
        dia = (dia + 1) % 365;
        benchmark::DoNotOptimize(m.Totales().data());
    }
}

void PasadaSimple(benchmark::State& state) {
    for (auto _ : state) {
        double suma = 0;
        for (const fx::energia::SerieEnergia& s : series())
            for (size_t j = 1; j < s.lecturas.size(); ++j) suma += s.lecturas[j] - s.lecturas[j - 1];
        benchmark::DoNotOptimize(suma);
    }
}

} // namespace

BENCHMARK(Construccion)->Unit(benchmark::kMillisecond);
BENCHMARK(PrimeraVista)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(PasoHoras)->Unit(benchmark::kMicrosecond);
BENCHMARK(PasadaSimple)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// What the event windows do with a large recording: 100k events of three phases added to the list, then
// compacted and combined into three-phase events. A plain std::sort of the same events is the floor for the
// random order.
#include "views/shared/CListaEventos.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kEventos = 100'000;

struct Entrada {
    TTiempo inicio;
    double duracion_ms;
    uint8_t fase;
    uint8_t tipo;
};

// One event every 700 ms on average, a third of them on all three phases at once.
std::vector<Entrada> eventos(bool desordenados) {
    std::mt19937 azar(7);
    std::vector<Entrada> v;
    v.reserve(kEventos);
    TTiempo t(2024, 1, 1, 0, 0, 0, 0);
    while (int(v.size()) < kEventos) {
        t.SumarMilesimas(int(azar() % 1400));
        const uint8_t tipo = "SHHI"[azar() % 4];
        const double d = 20 + azar() % 2000;
        if (azar() % 3 == 0)
            for (uint8_t f = 1; f <= 3 && int(v.size()) < kEventos; ++f)
                v.push_back({t, d + f * 10, f, tipo});
        else
            v.push_back({t, d, uint8_t(1 + azar() % 3), tipo});
    }
    if (desordenados)
        std::shuffle(v.begin(), v.end(), azar);
    return v;
}

void llenar(CListaEventos& l, const std::vector<Entrada>& v) {
    for (const Entrada& e : v)
        l.AnadirEvento(e.inicio, e.duracion_ms, e.fase, e.tipo, 100, 80, 70, 1);
}

void BM_Anadir(benchmark::State& state, bool desordenados) {
    const auto v = eventos(desordenados);
    for (auto _ : state) {
        CListaEventos l;
        llenar(l, v);
        benchmark::DoNotOptimize(l.DameEvento(kEventos / 2, true));
    }
    state.SetItemsProcessed(state.iterations() * kEventos);
}
BENCHMARK_CAPTURE(BM_Anadir, EnOrden, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Anadir, Desordenados, true)->Unit(benchmark::kMillisecond);

// The floor: the same events sorted by start and phase.
void BM_OrdenarComoSuelo(benchmark::State& state) {
    const auto v = eventos(true);
    for (auto _ : state) {
        auto w = v;
        std::sort(w.begin(), w.end(), [](const Entrada& a, const Entrada& b) {
            return a.inicio < b.inicio || (a.inicio == b.inicio && a.fase < b.fase);
        });
        benchmark::DoNotOptimize(w.data());
    }
    state.SetItemsProcessed(state.iterations() * kEventos);
}
BENCHMARK(BM_OrdenarComoSuelo)->Unit(benchmark::kMillisecond);

void BM_RelacionarEventos(benchmark::State& state) {
    const auto v = eventos(false);
    CListaEventos l;
    llenar(l, v);
    for (auto _ : state)
        l.RelacionarEventos();
    state.SetItemsProcessed(state.iterations() * kEventos);
}
BENCHMARK(BM_RelacionarEventos)->Unit(benchmark::kMillisecond);

void BM_CompactarYTrifasicos(benchmark::State& state) {
    const auto v = eventos(false);
    CListaEventos l;
    llenar(l, v);
    for (auto _ : state) {
        l.SetHisteresis(1000);
        l.Compactar();
        l.CalcularTrifasicos();
        l.Trifasico = true;
        benchmark::DoNotOptimize(l.DameNumeroEventos());
        l.Trifasico = false;
        l.SetHisteresis(0);
    }
    state.SetItemsProcessed(state.iterations() * kEventos);
}
BENCHMARK(BM_CompactarYTrifasicos)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

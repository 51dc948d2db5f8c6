// What the TES windows' tables cost: events a minute apart, phases in turn, 500 samples each (one every 10 ms),
// the first event lasting through all the others, so that its table merges every record. The graph builds every
// event's rows; the table only the shown event's.
#include "views/shared/TablasTES.h"

#include "bench/support/pares.h"
#include "bench/support/peer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace ev = fx::graphs::eventos;

constexpr int kMuestras = 500;

ev::SerieTES serie(int eventos) {
    ev::SerieTES s;
    s.tiempos.reserve(size_t(eventos) * kMuestras);
    TTiempo x(2024, 1, 1, 0, 0, 0, 0);
    for (int e = 0; e < eventos; ++e) {
        s.tiemposRegistro.push_back(x);
        s.intervalos.push_back(double(s.tiempos.size()));
        TTiempo m = x;
        for (int i = 0; i < kMuestras; ++i) {
            s.tiempos.push_back(m);
            s.valores.push_back(80.0 + i % 7);
            m.SumarMilesimas(10);
        }
        s.intervalos.push_back(double(s.tiempos.size()) - 1);
        const double duracion = e == 0 ? 60'000.0 * eventos : 5'000.0;
        const double p[6] = {e % 5 == 0 ? 5.0 : 80.0, duracion, double(1 + e % 3), 85.0, 100.0, 0};
        for (int k = 0; k < 6; ++k)
            s.propiedades[k].push_back(p[k]);
        x.SumarMinutos(1);
    }
    return s;
}

void BM_PlainCopyOfSamples(benchmark::State& st) {
    const ev::SerieTES s = serie(int(st.range(0)));
    fxbench::PicoResidente pico;
    for (auto _ : st) {
        std::vector<TTiempo> t(s.tiempos);
        std::vector<double> v(s.valores);
        benchmark::DoNotOptimize(t.data());
        benchmark::DoNotOptimize(v.data());
    }
    st.counters["peak_MB"] = pico.mb();
}

// The store and the typed list of every iteration, then `tablas` over them; the peak resident size.
template <class F>
void medirApertura(benchmark::State& st, F&& tablas) {
    const std::vector<ev::SerieTES> series{serie(int(st.range(0)))};
    fxbench::PicoResidente pico;
    for (auto _ : st) {
        const ev::DatosTES d = ev::ConcatenarSeries(series);
        CListaEventos lista;
        ev::CrearEventos(d, 110, 90, 10, lista);
        tablas(d, lista);
    }
    st.counters["peak_MB"] = pico.mb();
}

// The graph's way: every event's rows.
void BM_TesConstruction(benchmark::State& st) {
    medirApertura(st, [](const ev::DatosTES& d, const CListaEventos& lista) {
        const ev::TablasTES t = ev::PrepararEventos(d, lista);
        benchmark::DoNotOptimize(t.valores.data());
    });
}

// The table window's way: the rows of the shown event only (the long first one, and one of the others as
// paging would show it).
void BM_TesTablePages(benchmark::State& st) {
    const int otro = int(st.range(0)) / 2;
    medirApertura(st, [otro](const ev::DatosTES& d, const CListaEventos& lista) {
        for (int i : {0, otro}) {
            const ev::TablasTES t = ev::PrepararEvento(d, lista, i);
            benchmark::DoNotOptimize(t.valores.data());
        }
    });
}

// Compaction and the three-phase view switched on, then the tables again.
void BM_TesSettingsChange(benchmark::State& st) {
    const ev::DatosTES d = ev::ConcatenarSeries({serie(int(st.range(0)))});
    CListaEventos lista;
    ev::CrearEventos(d, 110, 90, 10, lista);
    for (auto _ : st) {
        lista.SetHisteresis(20);
        lista.Compactar();
        lista.Trifasico = true;
        lista.CalcularTrifasicos();
        const ev::TablasTES t = ev::PrepararEventos(d, lista);
        benchmark::DoNotOptimize(t.valores.data());
        lista.Trifasico = false;
        lista.Descompactar();
    }
}

} // namespace

BENCHMARK(BM_PlainCopyOfSamples)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TesConstruction)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TesTablePages)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TesSettingsChange)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    return fxbench::ejecutarConPares(argc, argv,
                                     {{"TES tables (10^3 events of 500 samples)", "BM_TesConstruction/1000",
                                       "BM_PlainCopyOfSamples/1000"},
                                      {"TES tables (10^4 events of 500 samples)", "BM_TesConstruction/10000",
                                       "BM_PlainCopyOfSamples/10000"},
                                      {"TES table pages (10^3 events of 500 samples)", "BM_TesTablePages/1000",
                                       "BM_PlainCopyOfSamples/1000"},
                                      {"TES table pages (10^4 events of 500 samples)", "BM_TesTablePages/10000",
                                       "BM_PlainCopyOfSamples/10000"}});
}

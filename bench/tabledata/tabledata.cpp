// What a series table pays over a year of one-second rows (31.5M) grouped by hour: counting the rows of the last
// hour page and reading every row of it to the end, next to one plain loop over the same time vector that counts
// the stamps of that hour (the floor); and the regrouping by hour itself.
//
// Run in a Release build: build-release/bench/bench_tabledata. FXBENCH_TABLE_ROWS sets the rows (default
// 31536000).
#include "framework/values/TTiempo.h"
#include "views/tables/DatosTabla.h"
#include "views/tables/TextosGridmill.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using fx::tables::DatosTabla;

namespace {

int filas() {
    const char* e = std::getenv("FXBENCH_TABLE_ROWS");
    return e ? std::atoi(e) : 31536000;
}

std::vector<TTiempo> sellos(int n) {
    std::vector<TTiempo> t;
    t.reserve(n);
    TTiempo x(2024, 1, 1, 0, 0, 0, -1);
    for (int i = 0; i < n; ++i) {
        t.push_back(x);
        x.SumarSegundos(1);
    }
    return t;
}

struct Datos {
    std::vector<TTiempo> t;
    std::unique_ptr<DatosTabla> d;
    Datos() : t(sellos(filas())) {
        std::vector<double> v(t.size(), 230.0);
        d = std::make_unique<DatosTabla>(fx::tables::ReglaColumnas::Medida, t,
                                         std::vector<fx::tables::SerieTabla>{{"Voltage (L1)", "V", 2, v}},
                                         std::vector<TTiempo>{});
        d->Agrupar(3, 0);
    }
};

Datos& datos() {
    static Datos d;
    return d;
}

void BM_SueloBucle(benchmark::State& state) {
    const std::vector<TTiempo>& t = datos().t;
    const TTiempo desde = t[t.size() - 3600 < t.size() ? t.size() - 3600 : 0], hasta = t.back();
    for (auto _ : state) {
        int n = 0;
        for (const TTiempo& s : t)
            n += !(s < desde) && !(hasta < s);
        benchmark::DoNotOptimize(n);
    }
}

void BM_ContarYRecorrerHora(benchmark::State& state) {
    DatosTabla& d = *datos().d;
    const int ultima = d.NumPaginas() - 1;
    std::string texto;
    std::vector<std::string> celdas;
    for (auto _ : state) {
        const int n = d.ContarFilas(ultima);
        for (int r = 0; r < n; ++r)
            d.Fila(r, texto, celdas, fx::tables::textosGridmill());
        benchmark::DoNotOptimize(celdas);
    }
}

void BM_AgruparPorHora(benchmark::State& state) {
    DatosTabla& d = *datos().d;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.Agrupar(3, 0));
}

} // namespace

BENCHMARK(BM_SueloBucle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContarYRecorrerHora)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgruparPorHora)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();

// What the data table pays for an event list of 100,000 records: loading the table from its driver and
// building the event grid's texts, next to asking the driver for every cell's answers alone.
#include "tests/views/flat/FicheroTablas.h"
#include "tests/views/flat/FicheroTexto.h"
#include "views/flat/ComandosDriver.h"
#include "views/flat/ModeloTabGrafica.h"
#include "views/flat/TextosChartsheet.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the table model's load and its event grid against bare requests to the driver. Both
// benchmarks build the same in-memory driver with eventos, outside the timed loop. The first
// passes it to a model, the second sends it the requests directly, so the difference between them
// is largely the model's own work.
constexpr int kEventos = 100000;

std::unique_ptr<fxtest::FicheroTablas> eventos() {
    auto d = std::make_unique<fxtest::FicheroTablas>("EVENTS.EVE");
    d->tipo = 8;
    d->tiempos = fxtest::cadaMinutos(TTiempo(2023, 1, 1, 0, 0, 0, -1), 5, kEventos);
    fxtest::GrupoFalso g;
    g.filas = {1};
    g.anchos = {20, 20, 20, 20, 20};
    // Column 0 is given characteristics but no numbers; the loop below fills the other four
    // columns.
    g.celdas[{0, 0}].caracteristicas = {0, 0, 1};
    for (int c = 1; c < 5; ++c) {
        fxtest::CeldaFalsa x;
        x.caracteristicas = {0, 0, c == 2 ? 2 : 0};
        x.decimales = 1;
        // Column 2 cycles through the whole numbers 20 to 5019, the others from 50.0 to 149.6 in
        // steps of 0.1.
        for (int i = 0; i < kEventos; ++i) x.numeros.push_back(c == 2 ? 20 + i % 5000 : 50.0 + (i % 997) * 0.1);
        g.celdas[{c, 0}] = x;
    }
    d->tablas = {{"Events", {g}}};
    return d;
}

void CargarYRejilla(benchmark::State& state) {
    auto d = eventos();
    for (auto _ : state) {
        // A new model per iteration, so nothing loaded earlier is reused.
        fx::flat::ModeloTabGrafica m;
        m.Cargar(d.get(), 0, fx::flat::textosChartsheet());
        const auto r = m.RejillaEventos();
        benchmark::DoNotOptimize(r.data());
    }
}

void RespuestasDelDriver(benchmark::State& state) {
    auto d = eventos();
    for (auto _ : state)
        for (int c = 0; c < 5; ++c)
            for (int codigo : {206, 207, 210, 208}) {
                // Five columns by four codes make 20 requests per iteration, each with its own
                // result object.
                TValorMultiple r;
                fx::flat::enviar(d.get(), codigo, {0, 0, c, 0}, r);
                benchmark::DoNotOptimize(r.ObtNumArrays());
            }
}

} // namespace

BENCHMARK(CargarYRejilla)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(RespuestasDelDriver)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();

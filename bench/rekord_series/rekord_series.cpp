// What a view pays for one series of a loaded year: command 10001 through the driver object, per call and per
// record, next to the load (reader and catalogue) of the same file.
//
// The recording: a year of one-minute records from stdgen (harmonics up to order 40), generated once into the
// build folder and shared with the load benchmark.
#include "bench/support/anyo.h"
#include "bench/support/benchhome.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/plugin/TDFicheroSTD.h"
#include "drivers/std/series/stdseries.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tools/stdgen/stdgen.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const std::string kCarpeta = FXBENCH_DATA_DIR;
std::string rutaAnyo; // the sample, made or found by main()

// One driver object with the year loaded, kept for every series benchmark.
fx::rekord::TDFicheroSTD& driver() { return fxbench::driverCargado(rutaAnyo); }

void porRegistro(benchmark::State& state, int registros) {
    state.counters["records"] = registros;
    state.counters["ns_per_record"] =
        benchmark::Counter(double(registros) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Load(benchmark::State& state) {
    int registros = 0;
    for (auto _ : state) {
        TFileGenSTD g(rutaAnyo);
        registros = g.Fichero().DameNumeroRegistros();
        benchmark::DoNotOptimize(registros);
    }
    porRegistro(state, registros);
}

// 10001 for the variable of a catalogue cell, as a view sends it.
void serie(benchmark::State& state, int categoria, int posicion) {
    auto& d = driver();
    const TFileGenSTD* g = d.DameGenerador();
    const int32_t pagina = g->DamePagina(categoria), variable = g->DameVariable(categoria, posicion);
    if (pagina < 0 || variable < 0) {
        state.SkipWithError("the recording has no such variable");
        return;
    }
    const TValor p(&pagina, 4, 1, TIPO_ENTERO), v(&variable, 4, 1, TIPO_ENTERO);
    for (auto _ : state) {
        Comando c(10001);
        c.EntrarParam(&p);
        c.EntrarParam(&v);
        TValorMultiple r;
        d.ProgCom(&c, &r, 0, nullptr);
        benchmark::DoNotOptimize(r.ObtNumArrays());
    }
    porRegistro(state, g->Fichero().DameNumeroRegistros());
}

void BM_SeriesRecorded(benchmark::State& state) { serie(state, 0, 4); }     // phase 1 voltage
void BM_SeriesScaledCurrent(benchmark::State& state) { serie(state, 3, 0); } // current L1, exponent -2
void BM_SeriesTriphasicMean(benchmark::State& state) { serie(state, 0, 7); } // calculated from three codes
void BM_SeriesApparentPower(benchmark::State& state) { serie(state, 19, 0); } // calculated V x I, >= P
void BM_SeriesPowerFactor(benchmark::State& state) { serie(state, 15, 0); }

// The calculated K factor of phase 1 (25 codes a record).
void BM_SeriesKFactor(benchmark::State& state) {
    const TFileGenSTD* g = driver().DameGenerador();
    for (auto _ : state) {
        const fx::stdfile::SeriesSTD s(*g, fx::stdfile::LeerUnidadesDecimales());
        benchmark::DoNotOptimize(s.SerieCodigo(1029).data());
    }
    porRegistro(state, g->Fichero().DameNumeroRegistros());
}

// What every series read spends on the unit and decimals choices.
void BM_ReadUnitChoices(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(fx::stdfile::LeerUnidadesDecimales().UNIDADV);
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SeriesRecorded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesScaledCurrent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesTriphasicMean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesApparentPower)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesPowerFactor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesKFactor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadUnitChoices)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return fxbench::correrConMuestra(argc, argv, kCarpeta, rutaAnyo); }

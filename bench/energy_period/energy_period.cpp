// What the energy window pays for 12 counters of 525,600 one-minute readings: building the model as the window
// does (the readings and stamps read where they lie) with its first view, the first view of each grouping
// level and one step of the hourly view, next to a bare conversion of the same readings into per-hour and per-day
// sums. The peak resident size is reported as a counter.
#include "bench/support/pares.h"
#include "platform/datetime.h"
#include "views/energy/ModeloEnergia.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <span>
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

// As the window builds it: the readings and the stamps read where they lie in the lists it was handed.
void Construccion(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<fx::energia::SerieEnergia> copia(series().size());
        std::vector<std::span<const TTiempo>> tiempos;
        for (size_t k = 0; k < series().size(); ++k) {
            copia[k].vista = series()[k].lecturas;
            copia[k].unidad = series()[k].unidad;
            tiempos.emplace_back(series()[k].tiempos);
        }
        fx::energia::ModeloEnergia m(std::move(copia), tiempos, 0, 0);
        m.CalcularPeriodo(m.DameAgrupacionInicial(), m.DamePeriodoInicial());
        benchmark::DoNotOptimize(m.Totales().data());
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

// The floor: each reading in base units, its stamp turned into an hour index by arithmetic, each increase from
// the reading with data before it (no-data readings skipped, a falling counter counting nothing) added to its
// hour and to its day, into one vector of hours and one of days a counter.
void SumasPorHora(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::vector<double>> horas(series().size()), dias(series().size());
        for (size_t k = 0; k < series().size(); ++k) {
            const fx::energia::SerieEnergia& s = series()[k];
            auto hora = [](const TTiempo& t) { return fx::datetime::daysFromCivil(t.Anyo, t.Mes, t.Dia) * 24 + t.Hora; };
            const int64_t h0 = hora(s.tiempos.front());
            horas[k].assign(static_cast<size_t>(hora(s.tiempos.back()) - h0 + 1), 0.0);
            dias[k].assign(horas[k].size() / 24 + 2, 0.0);
            const int64_t d0 = h0 / 24;
            double anterior = fx::energia::kSinDatoEnergia;
            for (size_t j = 0; j < s.lecturas.size(); ++j) {
                if (s.lecturas[j] == fx::energia::kSinDatoEnergia)
                    continue;
                const double v = s.lecturas[j] * 1000.0;
                if (anterior != fx::energia::kSinDatoEnergia && v >= anterior) {
                    const int64_t h = hora(s.tiempos[j]);
                    horas[k][static_cast<size_t>(h - h0)] += v - anterior;
                    dias[k][static_cast<size_t>(h / 24 - d0)] += v - anterior;
                }
                anterior = v;
            }
        }
        benchmark::DoNotOptimize(horas.data());
        benchmark::DoNotOptimize(dias.data());
    }
}

} // namespace

// Once each first, as a window opened once in a fresh process pays them (no memory of an earlier run to reuse).
BENCHMARK(Construccion)->Name("PrimeraConstruccion")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SumasPorHora)->Name("PrimerasSumas")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Construccion)->Unit(benchmark::kMillisecond);
BENCHMARK(PrimeraVista)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(PasoHoras)->Unit(benchmark::kMicrosecond);
BENCHMARK(SumasPorHora)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    series(); // generated before any timing
    return fxbench::ejecutarConPares(
        argc, argv,
        {{"model of 12 counters x 525,600 readings with its first view", "Construccion", "SumasPorHora"},
         {"the same, once in a fresh process", "PrimeraConstruccion/iterations:1", "PrimerasSumas/iterations:1"}});
}

// What the TES and VEF windows cost. TES: events a minute apart, phases in turn, 500 samples each 10 ms
// apart, the first event lasting through all the others (its table merges every record): construction, and
// the three-phase view switched on and off, next to one plain copy of the samples. VEF: 12 series of 10^5
// points, values and serial dates computed once at construction, next to the generic multi-graph window over
// the same series.
//
// Run in a Release build: build-release/bench/bench_sample_windows (offscreen).
#include "bench/support/benchhome.h"
#include "framework/driver/DrivFlex.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "views/graphs/TWMiGrafica.h"
#include "views/graphs/events/TWMiGraficaEventos.h"
#include "views/graphs/events/TWMiGraficaTES.h"
#include "views/graphs/events/TWMiGraficaVEF.h"
#include "views/graphs/harmonics/TWMarcoGrafica.h"
#include "views/shared/ColumnasSeries.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// Fills the lists that the graph windows read with generated events and series, then times how
// long the windows take to build or to switch view. Listas owns ten lists and passes out their
// addresses, so it has to outlive the window built on it. DatosTES and Series are made once per
// size and cached by tes() and series(), outside the timed work. The VEF and generic benchmarks
// refill their lists on each pass with the clock paused, so that both are timed on construction
// over the same points.
const fx::strings::Table& textosBanco() {
    static const std::vector<fx::strings::Entry> todas = [] {
        std::vector<fx::strings::Entry> v = fx::graphs::textosVentanas();
        // An event text is added only if its id is not in v yet, so for a shared id the entry of
        // the general windows wins. The search runs over the growing list, which also drops
        // repeats within the event texts.
        for (const fx::strings::Entry& e : fx::graphs::textosVentanasEventos())
            if (std::none_of(v.begin(), v.end(), [&](const fx::strings::Entry& x) { return x.id == e.id; }))
                v.push_back(e);
        return v;
    }();
    static const fx::strings::Table t("Plotmill.qlx", todas.data(), todas.size());
    return t;
}

// At 10 ms a sample this makes 5 seconds per event, the 5,000 ms entered as the duration of the
// events after the first.
constexpr int kMuestras = 500;

struct Listas {
    TValorMultiple l[10]; // in the order of ListasEventos
    // These are addresses of the members, so the object must not be moved or destroyed while a
    // window uses them.
    fx::graphs::ListasEventos listas() {
        return {&l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6], &l[7], &l[8], &l[9]};
    }
    // Adds one entry to each of four lists, so it is called once per series to keep them in step.
    // Text lengths include the closing zero: "%Vn" is entered with 4 characters, "V" with 2.
    void comunes(const char* unidad) {
        l[2].EntrarValor(unidad, 1, static_cast<int>(std::char_traits<char>::length(unidad)) + 1, TIPO_TEXTO);
        l[3].EntrarValor("Series (file.std)", 1, 18, TIPO_TEXTO);
        std::vector<int32_t> def(13, 0);
        def[6] = 100;
        def[7] = 900;
        def[8] = 1100;
        l[4].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        const int32_t dos = 2;
        l[9].EntrarValor(&dos, 4, 1, TIPO_ENTERO);
    }
};

struct DatosTES : Listas {
    std::vector<TTiempo> tiempos;
    explicit DatosTES(int eventos) {
        std::vector<double> valores, pares, p[6];
        std::vector<TTiempo> registros;
        TTiempo x(2024, 1, 1, 0, 0, 0, 0);
        for (int e = 0; e < eventos; ++e) {
            registros.push_back(x);
            // Each event adds the index of its first sample here and of its last one after the
            // inner loop, both inclusive: 0 and 499, then 500 and 999.
            pares.push_back(double(tiempos.size()));
            // The samples advance a copy, so x stays at the start of the event and the next one
            // begins exactly a minute later.
            TTiempo m = x;
            for (int i = 0; i < kMuestras; ++i) {
                tiempos.push_back(m);
                valores.push_back(80.0 + i % 7);
                m.SumarMilesimas(10);
            }
            pares.push_back(double(tiempos.size()) - 1);
            // With 10,000 events the first lasts 600,000,000 ms, which is 10,000 minutes, while
            // the last starts at minute 9,999 and ends 5 seconds later, still inside it. The third
            // value cycles through phases 1, 2 and 3.
            const double q[6] = {80.0, e == 0 ? 60'000.0 * eventos : 5'000.0, double(1 + e % 3), 85, 100, 0};
            for (int k = 0; k < 6; ++k)
                p[k].push_back(q[k]);
            x.SumarMinutos(1);
        }
        l[0].EntrarValor(valores.data(), 8, static_cast<int>(valores.size()), TIPO_DOBLE);
        l[1].EntrarValor(tiempos.data(), 14, static_cast<int>(tiempos.size()), TIPO_TIEMPO);
        l[5].EntrarValor(pares.data(), 8, static_cast<int>(pares.size()), TIPO_DOBLE);
        l[8].EntrarValor(registros.data(), 14, static_cast<int>(registros.size()), TIPO_TIEMPO);
        // The list receives six arrays, one per field, each with one value per event, rather than
        // one array per event.
        for (auto& v : p)
            l[6].EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
        // A caller's record: the raw view, no compaction.
        fx::enterWords(&l[7], {37, 2, 0, 0, 0, 1100, 900, 100, 0, 20, 0});
        comunes("%Vn");
    }
};

DatosTES& tes(int eventos) {
    static std::map<int, std::unique_ptr<DatosTES>> d;
    // The first request for a size inserts an empty pointer, which the next line fills. The
    // reference handed out stays valid when other sizes are added, since the map owns only the
    // pointer.
    auto& p = d[eventos];
    if (!p) p = std::make_unique<DatosTES>(eventos);
    return *p;
}

class VentanaTES : public TWMiGraficaTES {
public:
    explicit VentanaTES(DatosTES& d)
        : TWMiGraficaTES(nullptr, nullptr, nullptr, d.listas(), nullptr, textosBanco()) {}
    // The setting is written first and then applied; AplicarPropiedades is what makes the window
    // take it up.
    void trifasico(int32_t v) {
        Ajustes()[24] = v;
        AplicarPropiedades(true);
    }
};

void BM_TesPlainCopyOfSamples(benchmark::State& state) {
    DatosTES& d = tes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TValorMultiple t, v;
        t = d.l[1];
        v = d.l[0];
        benchmark::DoNotOptimize(t.ObtNumArrays() + v.ObtNumArrays());
    }
}

void BM_TesConstruction(benchmark::State& state) {
    DatosTES& d = tes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The window is also destroyed within the pass, so its teardown counts in the time.
        VentanaTES v(d);
        benchmark::DoNotOptimize(&v);
    }
}

void BM_TesThreePhaseOnAndOff(benchmark::State& state) {
    VentanaTES v(tes(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        v.trifasico(1);
        // Switching back to 0 lets the next pass start with a real change again; one iteration is
        // therefore two applications of the settings.
        v.trifasico(0);
    }
}

constexpr int kSeries = 12;

// One set of stamps serves all twelve series. Values differ by k and repeat every 100 points:
// series 2 has 232.5 at point 150.
struct Series {
    std::vector<TTiempo> t;
    std::vector<std::vector<double>> v;
    explicit Series(int n) {
        TTiempo x(2024, 1, 1, 0, 0, 0, -1);
        for (int j = 0; j < n; ++j) {
            t.push_back(x);
            x.SumarSegundos(60);
        }
        for (int k = 0; k < kSeries; ++k) {
            v.emplace_back(static_cast<size_t>(n));
            for (int j = 0; j < n; ++j)
                v.back()[static_cast<size_t>(j)] = 230.0 + k + (j % 100) * 0.01;
        }
    }
};

Series& series(int n) {
    static std::map<int, std::unique_ptr<Series>> d;
    auto& p = d[n];
    if (!p) p = std::make_unique<Series>(n);
    return *p;
}

void BM_VefConstruction(benchmark::State& state) {
    Series& s = series(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Made before the window and so destroyed after it, since the window is given pointers
        // into it.
        auto l = std::make_unique<Listas>();
        for (int k = 0; k < kSeries; ++k) {
            const auto& v = s.v[static_cast<size_t>(k)];
            l->l[0].EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
            l->l[1].EntrarValor(s.t.data(), 14, static_cast<int>(s.t.size()), TIPO_TIEMPO);
            // The whole series is one interval given by indexes, 0 and 99,999 for 100,000 points.
            const double par[2] = {0, double(s.t.size()) - 1};
            l->l[5].EntrarValor(par, 8, 2, TIPO_DOBLE);
            fx::enterWords(&l->l[7], {0, k, 0});
            l->comunes("V");
        }
        state.ResumeTiming();
        TWMiGraficaVEF w(nullptr, nullptr, nullptr, l->listas(), nullptr, textosBanco());
        benchmark::DoNotOptimize(&w);
    }
}

void BM_GenericWindowConstruction(benchmark::State& state) {
    using namespace fx::views;
    Series& s = series(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ColumnasSeries c;
        for (int k = 0; k < kSeries; ++k) {
            const auto& v = s.v[static_cast<size_t>(k)];
            c[kValores].EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
            c[kTiempos].EntrarValor(s.t.data(), 14, static_cast<int>(s.t.size()), TIPO_TIEMPO);
            c[kUnidades].EntrarValor("V", 1, 2, TIPO_TEXTO);
            c[kNombres].EntrarValor("Series (file.std)", 1, 18, TIPO_TEXTO);
            std::vector<int32_t> def(13, 0);
            // The step of 60 seconds matches the spacing of the stamps in Series.
            def[2] = 60;
            c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
            // Here the interval is given by its first and last stamp, not by indexes as in the VEF
            // lists; the series must hold at least one point.
            const TTiempo par[2] = {s.t.front(), s.t.back()};
            c[kIntervalos].EntrarValor(par, 14, 2, TIPO_TIEMPO);
            fx::enterWords(&c[kFuentes], {0, k, 0, 4});
            const int32_t dos = 2;
            c[kDecimales].EntrarValor(&dos, 4, 1, TIPO_ENTERO);
        }
        state.ResumeTiming();
        TWMiGrafica w(nullptr, nullptr, nullptr, c, nullptr);
        benchmark::DoNotOptimize(&w);
    }
}

} // namespace

// The argument is the number of events: 10,000 x 500 makes 5,000,000 samples. For the two
// benchmarks over series it is the number of points in each.
BENCHMARK(BM_TesPlainCopyOfSamples)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TesConstruction)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TesThreePhaseOnAndOff)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VefConstruction)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenericWindowConstruction)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fxbench::usarCasaPropia(std::string(FXBENCH_BUILD_DIR) + "/bench/sample_windows");
    QApplication app(argc, argv);
    // Set before the benchmarks run, so that it is in place when the first window is built.
    fx::files::setProgramFolder(FXBENCH_BIN_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// What the event windows cost over n events (one a minute, phases in turn, sags, swells and interruptions):
// building each window, against building the same events' CListaEventos alone, which every window does and no
// window can go below; then the compaction and three-phase toggles and a regrouping of the events history.
#include "bench/support/benchhome.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "views/graphs/events/TWMiGraficaEventos.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/FicherosFXR.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <map>
#include <memory>
#include <vector>

namespace {

// Generates one set of events per size and feeds it both to the event windows and to a bare list,
// so their times can be compared. datos keeps each set for the whole run, and the windows receive
// pointers into it. One group of benchmarks constructs windows; the other keeps a single window
// and changes its settings or grouping. main must prepare the platform, the folders and the
// intervals file before the first window is built.
const fx::strings::Table& textosBanco() {
    static const fx::strings::Table t("Plotmill.qlx", fx::graphs::textosVentanasEventos().data(),
                                      fx::graphs::textosVentanasEventos().size());
    return t;
}

// The plain vectors stay beside the lists filled from them because the bare-list benchmark reads
// them directly.
struct Datos {
    TValorMultiple l[8];
    std::vector<TTiempo> t;
    std::vector<double> v, d, f;
    // The pointers lead into this object, so it must outlive, and not move under, whatever window
    // uses them.
    fx::graphs::ListasEventos listas() { return {&l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6], &l[7]}; }
    explicit Datos(int n) {
        TTiempo x(2024, 1, 1, 0, 0, 0, 0);
        for (int i = 0; i < n; ++i) {
            t.push_back(x);
            x.SumarMinutos(1);
            // The test for 5 comes first, so event 15 gets 5 and not 115. Event 9 gets 115 and
            // event 7 gets 77.
            v.push_back(i % 5 == 0 ? 5.0 : i % 3 == 0 ? 115.0 : 70.0 + i % 17);
            d.push_back(20.0 + i % 900);
            f.push_back(1 + i % 3);
        }
        // Arguments are data, element size, count and type. Here 0x7000 goes with 8-byte doubles,
        // 1 with 14-byte stamps, 0x2000 with text counted with its terminating zero and 0 with
        // 4-byte integers.
        l[0].EntrarValor(v.data(), 8, n, 0x7000);
        l[1].EntrarValor(t.data(), 14, n, 1);
        l[2].EntrarValor("%Vn", 1, 4, 0x2000);
        l[3].EntrarValor("Events", 1, 7, 0x2000);
        std::vector<int32_t> def(13, 0);
        def[6] = 100;
        def[7] = 900;
        def[8] = 1100;
        l[4].EntrarValor(def.data(), 4, 13, 0);
        // First and last stamp, so n must be at least 1.
        const TTiempo par[2] = {t.front(), t.back()};
        l[5].EntrarValor(par, 14, 2, 1);
        const std::vector<double> medio(n, 80.0), previo(n, 100.0);
        // Four label columns in a fixed order: duration, phase, then the constant 80 and 100.
        l[6].EntrarValor(d.data(), 8, n, 0x7000);
        l[6].EntrarValor(f.data(), 8, n, 0x7000);
        l[6].EntrarValor(medio.data(), 8, n, 0x7000);
        l[6].EntrarValor(previo.data(), 8, n, 0x7000);
        const int32_t sel[3] = {40, 2, 0};
        l[7].EntrarValor(sel, 4, 3, 0);
    }
};

// Builds a set on the first request for its size, which happens before the timed loop. The
// unique_ptr keeps its address fixed as other sizes are added.
Datos& datos(int n) {
    static std::map<int, std::unique_ptr<Datos>> d;
    auto& p = d[n];
    if (!p) p = std::make_unique<Datos>(n);
    return *p;
}

class Ventana : public TWMiGraficaEH {
public:
    explicit Ventana(Datos& d) : TWMiGraficaEH(nullptr, nullptr, nullptr, d.listas(), nullptr, textosBanco()) {}
    // The setting is written first, then applied, then the graph is reloaded. The old value is not
    // compared, so writing the same value again costs a full reload too.
    void poner(int i, int32_t v) {
        Ajustes()[i] = v;
        AplicarPropiedades(true);
        CargarGrafica(nullptr);
    }
};

void BM_EventListAlone(benchmark::State& state) {
    Datos& d = datos(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CListaEventos lista;
        for (size_t i = 0; i < d.t.size(); ++i)
            lista.AnadirEvento(d.t[i], d.d[i], static_cast<uint8_t>(d.f[i]), 'H', 100, 80, d.v[i], 1);
        lista.Compactar();
        benchmark::DoNotOptimize(lista.DameNumeroEventos());
    }
}

// The window is local to the loop body, so its destruction is timed along with its construction.
template <typename W> void BM_Construction(benchmark::State& state) {
    Datos& d = datos(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        W v(nullptr, nullptr, nullptr, d.listas(), nullptr, textosBanco());
        benchmark::DoNotOptimize(&v);
    }
}

void BM_CompactionAndThreePhaseToggles(benchmark::State& state) {
    Ventana v(datos(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // Four calls to poner, so four reloads per iteration. Setting 24 goes on and off again,
        // which leaves the window as the next iteration expects it.
        v.poner(21, 0);
        v.poner(22, 1);
        v.poner(24, 1);
        v.poner(24, 0);
    }
}

void BM_RegroupMonthsDaysNone(benchmark::State& state) {
    Ventana v(datos(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        v.Agrupar(0);
        v.Agrupar(2);
        v.Agrupar(4);
    }
}

// Sizes of 10000, 100000 and 1000000. The fixed two iterations stop the library from choosing a
// longer run.
BENCHMARK(BM_EventListAlone)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_TEMPLATE(BM_Construction, TWMiGraficaEH)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_TEMPLATE(BM_Construction, TWMiGraficaED)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_TEMPLATE(BM_Construction, TWMiGraficaCBEMA)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CompactionAndThreePhaseToggles)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RegroupMonthsDaysNone)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already set in the environment, so the windows can be shown on
    // a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fxbench::usarCasaPropia(std::string(FXBENCH_BUILD_DIR) + "/bench/event_windows");
    QApplication app(argc, argv);
    fx::files::setProgramFolder(FXBENCH_BIN_DIR);
    // Stored after the private home is chosen and before any window exists. The text holds a count
    // of 3 and three groups of five numbers.
    fx::views::fxr::GuardarTexto(fx::views::fxr::kIntervalos, "3,0,0,10,0,10,10,0,1,1,40,1,1,60,1,50\r\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

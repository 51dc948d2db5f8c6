// What the trend windows pay at a year of one-minute data (6 × 525 600 points): the RMS window's whole
// construction to its first picture and a cursor move (one cell read, not the y array), next to bare QCustomPlot
// drawing the same points at the same size; a THD redraw with its point colours and limits next to the same
// redraw without a norm; the Plt of a day of one-second Pst with a two-hour window per sample (CalcularPlt)
// against the running sums, which must agree to 1e-12 relative; and finding the file position of 5 000 shown
// records by a map against a linear scan.
#include "bench/support/benchhome.h"
#include "bench/support/pares.h"
#include "framework/values/TValorMultiple.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "views/graphs/trend/ReglasPerturbaciones.h"
#include "views/graphs/trend/ReglasTendencia.h"
#include "views/graphs/trend/TWMiGraficaRMS.h"
#include "views/graphs/trend/TWMiGraficaTHD.h"
#include "views/graphs/trend/TextosTendencia.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/forms/TextosFiltros.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Times window construction, cursor moves, redraws, Plt sums and record lookups with Google
// Benchmark. The window benchmarks share one set of columns, built on first use and handed by
// pointer through ventana() to whichever window class is measured. The Plt and record benchmarks
// build their own input before the timed loop and come in twos, one per method, over identical
// data. main prepares the environment, then creates the QApplication that the widgets need, and
// last runs the benchmarks with two pairs matched by name.
const fx::strings::Table& fx::views::textosLibreria() {
    static const fx::strings::Table t("Plotmill.qlx", textosFiltros().data(), textosFiltros().size());
    return t;
}

namespace {

constexpr int kSeries = 6;
constexpr int kAnyo = 525600;

// Loaded on the first call, which comes from inside a benchmark and so after main has set the
// program folder.
const fx::strings::Table& textos() {
    static const fx::strings::Table t("Plotmill.qlx", fx::trend::kTextos, fx::trend::kNumeroTextos);
    return t;
}

// The columns a trend window is built from, one entry per series, plus plain copies in t and v for
// the bare plot. Nothing is entered in etiquetas, so the windows receive it empty.
struct Columnas {
    TValorMultiple valores, tiempos, unidades, nombres, definiciones, intervalos, etiquetas, fuentes, decimales;
    std::vector<TTiempo> t;
    std::vector<std::vector<double>> v;
    Columnas() {
        TTiempo f(2024, 1, 1, 0, 0, 0, -1);
        for (int j = 0; j < kAnyo; ++j) {
            t.push_back(f);
            f.SumarSegundos(60);
        }
        // All series share the times in t. The first three swing between 2 and 4, the other three
        // between 7 and 9, so they form two separate bands.
        for (int s = 0; s < kSeries; ++s) {
            std::vector<double> y(kAnyo);
            for (int j = 0; j < kAnyo; ++j)
                y[j] = (s < 3 ? 3.0 : 8.0) + std::sin(j * 0.001 + s);
            v.push_back(y);
            valores.EntrarValor(y.data(), 8, kAnyo, 0x7000);
            tiempos.EntrarValor(t.data(), 14, kAnyo, 1);
            // The counts include the closing zero: 2 for "%" and 8 for the seven characters of
            // "THD (%)".
            unidades.EntrarValor("%", 1, 2, 0x2000);
            nombres.EntrarValor("THD (%)", 1, 8, 0x2000);
            int32_t def[13] = {};
            def[2] = 60;
            definiciones.EntrarValor(def, 4, 13, 0);
            const int32_t d = 2, fuente[3] = {1, 2, 0};
            decimales.EntrarValor(&d, 4, 1, 0);
            fuentes.EntrarValor(fuente, 4, 3, 0);
        }
        // A single interval covers all series: 525 600 minutes are 365 days, so in the leap year
        // 2024 it runs from 1 January 00:00 to 30 December 23:59.
        const TTiempo par[2] = {t.front(), t.back()};
        intervalos.EntrarValor(par, 14, 2, 1);
    }
};

// Static because the windows are given pointers to its members, which must outlive every window.
const Columnas& datos() {
    static const Columnas c;
    return c;
}

// W must have a constructor with exactly this parameter list, as both trend windows here do.
template <class W>
std::unique_ptr<W> ventana() {
    const Columnas& c = datos();
    return std::make_unique<W>(nullptr, nullptr, nullptr, &c.valores, &c.tiempos, &c.unidades, &c.nombres,
                               &c.definiciones, &c.intervalos, &c.etiquetas, &c.fuentes, &c.decimales, nullptr,
                               textos());
}

// Both sides up to a picture of the window: the chart draws when it is painted.
void BM_RmsFirstDraw(benchmark::State& state) {
    // The window lives inside the loop, so its destruction is timed too, as is that of the plot in
    // BM_BareQCustomPlot.
    for (auto _ : state) {
        auto w = ventana<TWMiGraficaRMS>();
        w->resize(1280, 800);
        benchmark::DoNotOptimize(w->grab());
    }
}

void BM_RmsCursorMove(benchmark::State& state) {
    auto w = ventana<TWMiGraficaRMS>();
    int p = 0;
    for (auto _ : state) {
        // The new point is set first, because the notification that follows carries no position of
        // its own.
        w->PEnset(w->DameHandleGrafica(), fx::chart::kPuntoCursor, (p += 7919) % kAnyo);
        w->GestionarMensaje(fx::chart::kNotificaCursor);
    }
}

// With the window's own pens (its line types make some series 2 or 3 pixels wide).
void BM_BareQCustomPlot(benchmark::State& state) {
    const Columnas& c = datos();
    std::vector<QPen> plumas;
    {
        // The pens are copied by value, so they outlast this window, which is gone before timing
        // starts. Without a chart child the list stays empty and the graphs keep their default
        // pens.
        auto w = ventana<TWMiGraficaRMS>();
        if (auto* p = w->findChild<QCustomPlot*>())
            for (int s = 0; s < p->graphCount(); ++s)
                plumas.push_back(p->graph(s)->pen());
    }
    for (auto _ : state) {
        QCustomPlot plot;
        plot.resize(1280, 800);
        for (int s = 0; s < kSeries; ++s) {
            QVector<QCPGraphData> d(kAnyo);
            for (int j = 0; j < kAnyo; ++j)
                d[j] = QCPGraphData(c.t[j].ObtenerFechaHora(), c.v[s][j]);
            QCPGraph* g = plot.addGraph();
            // The true tells QCustomPlot that the points are already sorted by key, which holds
            // because the times rise by 60 s each.
            g->data()->set(d, true);
            if (size_t(s) < plumas.size()) g->setPen(plumas[size_t(s)]);
        }
        // Must follow the loop, since the axes are fitted to the data the graphs hold at this
        // moment.
        plot.rescaleAxes();
        benchmark::DoNotOptimize(plot.grab());
    }
}

void BM_ThdRedraw(benchmark::State& state) {
    auto w = ventana<TWMiGraficaTHD>();
    // 3.5 lies inside the 2 to 4 band and 8.5 inside the 7 to 9 band, so each value has samples on
    // both sides.
    if (state.range(0) != 0) w->GuardarNorma({0, 1, 255, 0, 3.5}, {1, 1, 255, 0, 8.5});
    w->resize(1280, 800);
    for (auto _ : state) {
        w->Redibujar();
        benchmark::DoNotOptimize(w->grab()); // the redraw is drawn at the paint
    }
}

// The values stay between 0.4 and 0.7, which keeps the Plt, a cubic mean, away from zero where it
// later serves as a divisor.
fx::trend::SerieTemporal pstDia() {
    fx::trend::SerieTemporal s;
    TTiempo f(2024, 3, 1, 0, 0, 0, -1);
    for (int j = 0; j < 86400; ++j) {
        s.valores.push_back(0.4 + 0.3 * std::fabs(std::sin(j * 0.0007)));
        s.tiempos.push_back(f);
        f.SumarSegundos(1);
    }
    return s;
}

void BM_PltPerSample(benchmark::State& state) {
    const auto s = pstDia();
    std::vector<double> plt(s.valores.size());
    for (auto _ : state)
        for (size_t i = 0; i < s.valores.size(); ++i)
            CalcularPlt(static_cast<int>(i), s.valores.data(), s.tiempos.data(), 7200, nullptr, 0, 7200, 0, &plt[i]);
}

void BM_PltRunningSums(benchmark::State& state) {
    const auto s = pstDia();
    std::vector<double> r;
    for (auto _ : state)
        r = fx::trend::CalcularValoresPlt(s, 7200, 1, 0, 0);
    // Both ways agree.
    double peor = 0;
    // Index 7199 is the first with a full window of 7200 samples behind it. Steps of 997 then
    // check 80 positions up to 85 962, outside the timed loop.
    for (size_t i = 7199; i < s.valores.size(); i += 997) {
        double p = 0;
        CalcularPlt(static_cast<int>(i), s.valores.data(), s.tiempos.data(), 7200, nullptr, 0, 7200, 0, &p);
        peor = std::max(peor, std::fabs(r[i] - p) / p);
    }
    state.counters["max_rel_diff"] = peor;
    if (peor > 1e-12) state.SkipWithError("running sums differ from CalcularPlt");
}

// The ranges (0, 63), (64, 127) and so on are all distinct, so a pair matches only its own index.
std::vector<std::pair<int, int>> registros() {
    std::vector<std::pair<int, int>> t;
    for (int r = 0; r < 5000; ++r)
        t.emplace_back(r * 64, r * 64 + 63);
    return t;
}

void BM_RecordPositionMap(benchmark::State& state) {
    const auto t = registros();
    for (auto _ : state) {
        // Building the map is timed along with the lookups, since a linear scan needs no
        // preparation.
        const fx::trend::PosicionesRegistro p(t);
        long suma = 0;
        for (const auto& par : t)
            suma += p.Posicion(par);
        benchmark::DoNotOptimize(suma);
    }
}

void BM_RecordPositionLinear(benchmark::State& state) {
    const auto t = registros();
    for (auto _ : state) {
        // Record k is found after k + 1 comparisons, 12 502 500 in all per iteration, and the sum
        // ends at 12 497 500.
        long suma = 0;
        for (const auto& par : t)
            for (size_t k = 0; k < t.size(); ++k)
                if (t[k] == par) {
                    suma += static_cast<long>(k);
                    break;
                }
        benchmark::DoNotOptimize(suma);
    }
}

// The fixed iteration counts and the Arg values become part of the benchmark names, so changing
// them here means changing the pair names in main.
BENCHMARK(BM_RmsFirstDraw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RmsCursorMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareQCustomPlot)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ThdRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PltPerSample)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PltRunningSums)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordPositionMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordPositionLinear)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Qt reads this variable when QApplication is constructed, so it is set before. The final 0
    // keeps a platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fxbench::usarCasaPropia(FXBENCH_BUILD_DIR "/bench/trend_windows");
    fx::files::setProgramFolder(FXBENCH_BIN_DIR);
    QApplication app(argc, argv);
    return fxbench::ejecutarConPares(
        argc, argv,
        {{"RMS window to its first picture", "BM_RmsFirstDraw/iterations:3", "BM_BareQCustomPlot/iterations:3"},
         {"THD redraw with its norm", "BM_ThdRedraw/1/iterations:3", "BM_ThdRedraw/0/iterations:3"}});
}

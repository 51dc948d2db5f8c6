// What a chart window pays to show twelve series of a million points in all: the arrays set through the entry
// points, the chart rebuilt (PEreinitialize) and drawn (PEresetimage), against QCustomPlot given the same
// points directly. Offscreen, at 1280 x 800.
#include "bench/support/qtmain.h"
#include "platform/chart/pegrp.h"
#include "platform/chart/propiedades.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Compares the chart layer with plain QCustomPlot on two data sets, and times reading values back
// from a chart. The data sets are function statics, built on first use and shared by the
// benchmarks, and their arrays hold one series after another. On the chart side PEcreate gives a
// handle, the series and point counts are set before the arrays, and PEreinitialize comes before
// PEresetimage. PEdestroy ends the handle while the parent widget still exists.
constexpr int kSeries = 12;
// The division rounds down to 83333, so the twelve series hold 999,996 points in all.
constexpr int kPuntos = 1000000 / kSeries;

struct Datos {
    std::vector<double> x, y;
    // x is declared before y and so is built first, which lets y take its size from it.
    Datos() : x(size_t{kSeries} * kPuntos), y(x.size()) {
        for (int s = 0; s < kSeries; ++s)
            for (int j = 0; j < kPuntos; ++j) {
                // Series s starts at s * kPuntos: point 0 of series 1 is element 83333.
                const size_t i = size_t(s) * kPuntos + j;
                x[i] = 45000.0 + j / 144.0; // ten-minute records
                y[i] = 230 + s + 5 * std::sin(j * 0.01);
            }
        // One no-data value in series 0 makes both sides deal with a gap in a line.
        y[5000] = -9999.9;
    }
};

const Datos& datos() {
    static const Datos d;
    return d;
}

void BM_ChartLayer(benchmark::State& state) {
    QWidget padre;
    padre.resize(1280, 800);
    const PERect r{0, 0, 1280, 800};
    const int32_t h = PEcreate(fx::chart::kTipoGrafico, 0, &r, &padre, 1);
    padre.show();
    const double sinDato = -9999.9;
    for (auto _ : state) {
        PEnset(h, fx::chart::kSeries, kSeries);
        PEnset(h, fx::chart::kPuntos, kPuntos);
        PEvset(h, fx::chart::kDatosX, datos().x.data(), int32_t(datos().x.size()));
        PEvset(h, fx::chart::kDatosY, datos().y.data(), int32_t(datos().y.size()));
        PEvset(h, fx::chart::kSinDatoY, &sinDato, 1);
        PEreinitialize(h);
        PEresetimage(h, 0, 0);
    }
    PEdestroy(h);
}

void BM_BareQCustomPlot(benchmark::State& state) {
    QCustomPlot plot;
    plot.resize(1280, 800);
    plot.show();
    for (auto _ : state) {
        plot.clearGraphs();
        for (int s = 0; s < kSeries; ++s) {
            QCPGraph* g = plot.addGraph();
            QVector<QCPGraphData> d(kPuntos);
            for (int j = 0; j < kPuntos; ++j) {
                const size_t i = size_t(s) * kPuntos + j;
                // The exact comparison works because the same literal was stored unchanged.
                // QCustomPlot breaks the line at a NaN, which matches the gap that the chart layer
                // is told about through kSinDatoY.
                d[j] = QCPGraphData(datos().x[i], datos().y[i] == -9999.9 ? std::nan("") : datos().y[i]);
            }
            // true states that the points are already sorted by x, which holds because x rises
            // with j, and saves a sort.
            g->data()->set(d, true);
        }
        plot.rescaleAxes();
        // An immediate refresh repaints before returning, so the drawing falls inside the
        // iteration instead of waiting for the event loop.
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }
}

BENCHMARK(BM_ChartLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareQCustomPlot)->Unit(benchmark::kMillisecond)->Iterations(5);


// Three series of a million points each, two thirds of them no-data (the event windows' layout), drawn as
// points through the chart layer, next to QCustomPlot given only the valid points.
struct Escasos {
    std::vector<double> x, y;
    int validos = 0;
    // y starts as all no-data, and the loop overwrites the valid third.
    Escasos() : x(3000000), y(x.size(), -9999.9) {
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = 45000.0 + static_cast<double>(i % 1000000) / 1440.0;
            // i / 1000000 is the series number. Series s starts at s * 1000000, whose remainder by
            // 3 is s, so points 0, 3, 6 and so on are valid in each series: 333,334 per series,
            // 1,000,002 in all.
            if (i % 3 == i / 1000000) {
                y[i] = 80 + static_cast<double>(i % 17);
                ++validos;
            }
        }
    }
};

const Escasos& escasos() {
    static const Escasos e;
    return e;
}

void BM_ChartLayerMostlyNoData(benchmark::State& state) {
    QWidget padre;
    padre.resize(1280, 800);
    const PERect r{0, 0, 1280, 800};
    const int32_t h = PEcreate(fx::chart::kTipoGrafico, 0, &r, &padre, 1);
    padre.show();
    const double sinDato = -9999.9;
    // Unlike BM_ChartLayer, the arrays are set before the loop, so the timing covers rebuilding
    // and drawing alone.
    PEnset(h, fx::chart::kSeries, 3);
    PEnset(h, fx::chart::kPuntos, 1000000);
    PEnset(h, fx::chart::kModoPuntos, 4);
    PEvset(h, fx::chart::kDatosX, escasos().x.data(), int32_t(escasos().x.size()));
    PEvset(h, fx::chart::kDatosY, escasos().y.data(), int32_t(escasos().y.size()));
    PEvset(h, fx::chart::kSinDatoY, &sinDato, 1);
    for (auto _ : state) {
        PEreinitialize(h);
        PEresetimage(h, 0, 0);
    }
    PEdestroy(h);
}

void BM_BareQCustomPlotValidPointsOnly(benchmark::State& state) {
    QCustomPlot plot;
    plot.resize(1280, 800);
    plot.show();
    for (auto _ : state) {
        plot.clearGraphs();
        for (int s = 0; s < 3; ++s) {
            QCPGraph* g = plot.addGraph();
            g->setLineStyle(QCPGraph::lsNone);
            g->setScatterStyle(QCPScatterStyle::ssDisc);
            QVector<QCPGraphData> d;
            for (size_t j = 0; j < 1000000; ++j) {
                const size_t i = size_t(s) * 1000000 + j;
                // Dropping points keeps the rest in rising x, so the sorted flag given to set
                // below still holds.
                if (escasos().y[i] != -9999.9) d.push_back(QCPGraphData(escasos().x[i], escasos().y[i]));
            }
            g->data()->set(d, true);
        }
        plot.rescaleAxes();
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }
}

// A readout per cursor move at a million points: two single cells, against the whole x and y arrays that a
// readout reading properties 3013 and 3014 copies.
void BM_ReadoutCells(benchmark::State& state) {
    QWidget padre;
    const PERect r{0, 0, 400, 300};
    const int32_t h = PEcreate(fx::chart::kTipoGrafico, 0, &r, &padre, 1);
    PEnset(h, fx::chart::kSeries, 1);
    PEnset(h, fx::chart::kPuntos, 1000000);
    // Passes the first million elements, which are series 0 of the three.
    PEvset(h, fx::chart::kDatosX, escasos().x.data(), 1000000);
    PEvset(h, fx::chart::kDatosY, escasos().y.data(), 1000000);
    int p = 0;
    for (auto _ : state) {
        double x = 0, y = 0;
        PEvgetcellEx(h, fx::chart::kDatosX, 0, p, &x);
        PEvgetcellEx(h, fx::chart::kDatosY, 0, p, &y);
        benchmark::DoNotOptimize(x + y);
        // 7919 shares no factor with 1000000, so the walk visits all the points before repeating,
        // in jumps and not neighbour by neighbour. After 127 steps it wraps to 5713.
        p = (p + 7919) % 1000000;
    }
    PEdestroy(h);
}

void BM_ReadoutWholeArrays(benchmark::State& state) {
    QWidget padre;
    const PERect r{0, 0, 400, 300};
    const int32_t h = PEcreate(fx::chart::kTipoGrafico, 0, &r, &padre, 1);
    PEnset(h, fx::chart::kSeries, 1);
    PEnset(h, fx::chart::kPuntos, 1000000);
    PEvset(h, fx::chart::kDatosX, escasos().x.data(), 1000000);
    PEvset(h, fx::chart::kDatosY, escasos().y.data(), 1000000);
    // Allocated once, so the loop times the copying and not the allocation.
    std::vector<double> x(1000000), y(1000000);
    for (auto _ : state) {
        PEvget(h, fx::chart::kDatosX, x.data(), 1000000);
        PEvget(h, fx::chart::kDatosY, y.data(), 1000000);
        benchmark::DoNotOptimize(x.data());
    }
    PEdestroy(h);
}

BENCHMARK(BM_ChartLayerMostlyNoData)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareQCustomPlotValidPointsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
// With no fixed count the library chooses enough iterations for such a short operation; the
// whole-array copy below is held to 20.
BENCHMARK(BM_ReadoutCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadoutWholeArrays)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return fxbench::ejecutarConQt(argc, argv);
}

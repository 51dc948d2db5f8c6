// What a chart window pays to show twelve series of a million points in all: the arrays set through the entry
// points, the chart rebuilt (PEreinitialize) and drawn (PEresetimage), against QCustomPlot given the same
// points directly. Offscreen, at 1280 x 800.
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

constexpr int kSeries = 12;
constexpr int kPuntos = 1000000 / kSeries;

struct Datos {
    std::vector<double> x, y;
    Datos() : x(size_t{kSeries} * kPuntos), y(x.size()) {
        for (int s = 0; s < kSeries; ++s)
            for (int j = 0; j < kPuntos; ++j) {
                const size_t i = size_t(s) * kPuntos + j;
                x[i] = 45000.0 + j / 144.0; // ten-minute records
                y[i] = 230 + s + 5 * std::sin(j * 0.01);
            }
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
                d[j] = QCPGraphData(datos().x[i], datos().y[i] == -9999.9 ? std::nan("") : datos().y[i]);
            }
            g->data()->set(d, true);
        }
        plot.rescaleAxes();
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }
}

BENCHMARK(BM_ChartLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareQCustomPlot)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

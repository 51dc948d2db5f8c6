// What the harmonics bar window costs over 8760 hourly records of 49 orders on six phases (2.6 million
// values): building it, one step to the next record, the "only bad records" filter and one readout, against
// one plain copy of the same lists, which every window makes and no window can go below. Then 100 records
// printed to a PDF, against QCustomPlot::savePdf of the same 100 charts.
#include "bench/support/benchhome.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "views/graphs/harmonics/TWMiGraficaArmonicos.h"
#include "views/shared/forms/TextosFiltros.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QPrinter>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

// Times a harmonics bar window on one large synthetic data set, with a plain list copy and a bare
// QCustomPlot export as floors. datos() builds the ten lists on first use and keeps them for the
// whole run; each Ventana is handed pointers into them. Ventana also answers the filter choice in
// code, so that no user is needed. The text tables are function statics, one of them the
// definition of textosLibreria() itself. main() sets up platform, home and program folder before a
// window is built.
const fx::strings::Table& fx::views::textosLibreria() {
    static const fx::strings::Table t("bench", textosFiltros().data(), textosFiltros().size());
    return t;
}

namespace {

constexpr int kRegistros = 8760;
constexpr int kOrdenes = 49;

const fx::strings::Table& tabla() {
    static const fx::strings::Table t("Plotmill.qlx", fx::graphs::textosVentanas().data(),
                                      fx::graphs::textosVentanas().size());
    return t;
}

struct Datos {
    TValorMultiple l[10];
    // Filled by position, so the index in l has to follow the field order of ListasGrafica. The
    // pointers aim into this object, which must outlive their use.
    fx::graphs::ListasGrafica listas() {
        return {&l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6], &l[7], &l[8], &l[9]};
    }
    Datos() {
        std::vector<double> v, x, pares, ref(kRegistros);
        for (int r = 0; r < kRegistros; ++r) {
            for (int j = 0; j < kOrdenes; ++j) {
                // Falls with the order and rises with the hour: 3.0 for the first order at hour 0,
                // 3.23 at hour 23.
                v.push_back(3.0 / (j + 1) + (r % 24) * 0.01);
                x.push_back(j + 2);
            }
            // Inclusive first and last position of the record's values: 0 and 48 for r = 0, 49 and
            // 97 for r = 1.
            pares.push_back(r * kOrdenes);
            pares.push_back(r * kOrdenes + kOrdenes - 1);
        }
        std::vector<TTiempo> t(kRegistros);
        for (int r = 0; r < kRegistros; ++r) {
            t[r].Anyo = 2024;
            // 8760 / 12 = 730 records a month, so r = 8759 gives month 12. The day wraps at 28 to
            // be valid in any month; this is no running calendar.
            t[r].Mes = 1 + r / 730;
            t[r].Dia = 1 + (r / 24) % 28;
            t[r].Hora = static_cast<int16_t>(r % 24);
        }
        // The six phases share values, orders and limits; only the unit and the selection change
        // with e.
        for (int e = 0; e < 6; ++e) {
            l[0].EntrarValor(v.data(), 8, int(v.size()), 0x7000);
            l[1].EntrarValor(x.data(), 8, int(x.size()), 0x7000);
            l[2].EntrarValor(e < 3 ? "V" : "A", 1, 1, 0x2000);
            // 13 is the length of the text without its terminating null and has to change with it.
            l[3].EntrarValor("V1 (year.std)", 1, 13, 0x2000);
            std::vector<int32_t> def(13, 0);
            def[0] = 1;
            def[1] = 3;
            l[4].EntrarValor(def.data(), 4, 13, 0);
            l[5].EntrarValor(pares.data(), 8, int(pares.size()), 0x7000);
            l[7].EntrarValor(ref.data(), 8, int(ref.size()), 0x7000);
            const int32_t sel[3] = {e, e, 0};
            l[8].EntrarValor(sel, 4, 3, 0);
            const int32_t dec = 2;
            l[9].EntrarValor(&dec, 4, 1, 0);
        }
        // Entered once, outside the phase loop: one list of stamps for the six phases. 14 is the
        // element size in bytes and must match TTiempo.
        l[6].EntrarValor(t.data(), 14, kRegistros, 1);
    }
};

Datos& datos() {
    static Datos d;
    return d;
}

class Ventana : public TWMiGraficaARM {
public:
    explicit Ventana(Datos& d) : TWMiGraficaARM(nullptr, nullptr, nullptr, d.listas(), nullptr, tabla()) {}
    bool ElegirFiltro(fx::graphs::FiltroElegido& f) override {
        f.verSoloMalos = true;
        // The limits have one entry per order. The first two voltage orders start at 3.0 and 1.5,
        // above 1.2, while no current value passes 3.23, far below 100.
        f.tension = {true, 0xFF, 8, std::vector<double>(kOrdenes, 1.2)};
        f.corriente = {true, 0xFF, 20, std::vector<double>(kOrdenes, 100)};
        return true;
    }
    void leer() { GestionarMensaje(3953); }
};

void BM_PlainCopyOfTheLists(benchmark::State& state) {
    for (auto _ : state) {
        TValorMultiple copia[10];
        for (int i = 0; i < 10; ++i)
            copia[i] = datos().l[i];
        benchmark::DoNotOptimize(copia);
    }
}

// The window's destruction falls inside the timed body too.
void BM_Construction(benchmark::State& state) {
    for (auto _ : state) {
        Ventana v(datos());
        benchmark::DoNotOptimize(&v);
    }
}

// One window serves the whole run, so each pass steps on from where the last one stopped.
void BM_Next(benchmark::State& state) {
    Ventana v(datos());
    for (auto _ : state)
        v.NextClick();
}

void BM_Readout(benchmark::State& state) {
    Ventana v(datos());
    for (auto _ : state)
        v.leer();
}

void BM_BadRecordsFilter(benchmark::State& state) {
    Ventana v(datos());
    for (auto _ : state)
        v.Propiedades();
}

void BM_Print100Records(benchmark::State& state) {
    Ventana v(datos());
    v.resize(1000, 700);
    const std::string pdf = std::string(FXBENCH_BUILD_DIR) + "/bench/harmonics.pdf";
    for (auto _ : state) {
        QPrinter p(QPrinter::ScreenResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        v.ImprimirEn(p, 0, 99);
    }
}

void BM_BareSavePdf100(benchmark::State& state) {
    const std::string pdf = std::string(FXBENCH_BUILD_DIR) + "/bench/bare.pdf";
    for (auto _ : state)
        for (int r = 0; r < 100; ++r) {
            QCustomPlot plot;
            plot.resize(1000, 700);
            // The plot owns the bars through its axes, so there is no delete here.
            auto* b = new QCPBars(plot.xAxis, plot.yAxis);
            for (int j = 0; j < kOrdenes; ++j)
                b->addData(j + 2, 3.0 / (j + 1));
            // A new plot's axes span 0 to 5, while the bars stand at 2 to 50.
            plot.rescaleAxes();
            plot.savePdf(QString::fromStdString(pdf));
        }
}

BENCHMARK(BM_PlainCopyOfTheLists)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Construction)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Next)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Readout)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_BadRecordsFilter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Print100Records)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareSavePdf100)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fxbench::usarCasaPropia(std::string(FXBENCH_BUILD_DIR) + "/bench/harmonics_window");
    QApplication app(argc, argv);
    fx::files::setProgramFolder(FXBENCH_BIN_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// What the generic table window pays for 500,000 rows of three series: the PDF printout next to a bare QPainter
// loop drawing the same texts on as many pages (the floor); one row fetched in sequence and one after a jump of
// 400,000 rows next to reading the same values from a vector.
//
// Run in a Release build: build-release/bench/bench_gridmill (offscreen). FXBENCH_GRIDMILL_ROWS sets the rows
// (default 500000).
#include "framework/driver/DrivFlex.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/forms/TextosFiltros.h"
#include "views/tables/TWMiTabla.h"
#include "views/tables/TextosGridmill.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The plug-in gives its forms its own string table; the bench links the windows without it.
const fx::strings::Table& fx::views::textosLibreria() { return fx::tables::textosGridmill(); }

using namespace fx::views;

namespace {

int filas() {
    const char* e = std::getenv("FXBENCH_GRIDMILL_ROWS");
    return e ? std::atoi(e) : 500000;
}

std::vector<TTiempo> sellos(int n) {
    std::vector<TTiempo> t;
    t.reserve(n);
    TTiempo x(2020, 1, 1, 0, 0, 0, -1);
    for (int i = 0; i < n; ++i) {
        t.push_back(x);
        x.SumarMinutos(1);
    }
    return t;
}

struct Ventana {
    std::unique_ptr<TWMiTabla> w;
    std::vector<double> v;
    explicit Ventana(int n) {
        ColumnasSeries c;
        const std::vector<TTiempo> t = sellos(n);
        v.resize(n);
        for (int i = 0; i < n; ++i)
            v[i] = 230 + (i % 100) * 0.01;
        for (int s = 0; s < 3; ++s) {
            c[kValores].EntrarValor(v.data(), 8, n, TIPO_DOBLE);
            c[kTiempos].EntrarValor(t.data(), sizeof(TTiempo), n, TIPO_TIEMPO);
            const std::string nombre = "Voltage (L" + std::to_string(s + 1) + ")";
            c[kNombres].EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size() + 1), TIPO_TEXTO);
            c[kUnidades].EntrarValor("V", 1, 2, TIPO_TEXTO);
            std::vector<int32_t> def(13, 0);
            def[2] = 60;
            c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
            const TTiempo par[2] = {t.front(), t.back()};
            c[kIntervalos].EntrarValor(par, sizeof(TTiempo), 2, TIPO_TIEMPO);
            fx::enterWords(&c[kFuentes], {0, 0, 0, 4});
            const int32_t dec = 2;
            c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
        }
        w = std::make_unique<TWMiTabla>(nullptr, nullptr, nullptr, c, nullptr);
    }
};

QString pdf() { return QDir::tempPath() + QStringLiteral("/bench_gridmill.pdf"); }

void BM_ImprimirTabla(benchmark::State& state) {
    Ventana v(filas());
    int paginas = 0;
    for (auto _ : state) {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf());
        QPainter p(&impresora);
        const QRect r = impresora.pageLayout().paintRectPixels(impresora.resolution());
        paginas = v.w->ImprimirEn(p, QRect(0, 0, r.width(), r.height()), impresora.resolution(),
                                  [&] { impresora.newPage(); });
    }
    state.counters["pages"] = paginas;
    QFile::remove(pdf());
}

// The floor: the same texts, one line a row, on as many pages, with no cells, frames or row walk.
void BM_PintorDesnudo(benchmark::State& state) {
    Ventana v(filas());
    const int n = v.w->NumFilas();
    std::vector<QString> lineas;
    lineas.reserve(n);
    for (int r = 0; r < n; ++r) {
        const std::vector<std::string> t = v.w->TextosFila(r);
        QString l;
        for (const std::string& s : t)
            l += QString::fromStdString(s) + QLatin1Char(' ');
        lineas.push_back(l);
    }
    for (auto _ : state) {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf());
        QPainter p(&impresora);
        QFont f(QStringLiteral("Sans"));
        f.setPixelSize(8 * impresora.resolution() / 72);
        p.setFont(f);
        const int h = QFontMetrics(f, &impresora).height() * 18 / 10;
        const int alto = impresora.pageLayout().paintRectPixels(impresora.resolution()).height() * 84 / 100;
        int y = h;
        for (const QString& l : lineas) {
            if (y + h > alto) {
                impresora.newPage();
                y = h;
            }
            p.drawText(0, y, l);
            y += h;
        }
    }
    QFile::remove(pdf());
}

void BM_FilaEnSecuencia(benchmark::State& state) {
    Ventana v(filas());
    TWTablaGenerica::Fila f;
    int r = 0;
    for (auto _ : state) {
        v.w->DameElemento(r, f);
        r = (r + 1) % v.w->NumFilas();
        benchmark::DoNotOptimize(f);
    }
}

void BM_FilaTrasSalto(benchmark::State& state) {
    Ventana v(filas());
    TWTablaGenerica::Fila f;
    const int salto = std::min(400000, v.w->NumFilas() - 1);
    bool arriba = false;
    for (auto _ : state) {
        v.w->DameElemento((arriba = !arriba) ? salto : 0, f);
        benchmark::DoNotOptimize(f);
    }
}

// The floor of a row: the same three values read from a vector and written as text.
void BM_FilaDeVector(benchmark::State& state) {
    Ventana v(filas());
    int r = 0;
    std::string t;
    for (auto _ : state) {
        t.clear();
        for (int s = 0; s < 3; ++s)
            t += FormatearValor(v.v[r], 2);
        r = (r + 1) % static_cast<int>(v.v.size());
        benchmark::DoNotOptimize(t);
    }
}

} // namespace

BENCHMARK(BM_ImprimirTabla)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PintorDesnudo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FilaEnSecuencia)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilaTrasSalto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilaDeVector)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

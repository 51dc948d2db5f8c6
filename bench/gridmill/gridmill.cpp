// What the generic table window pays for 500,000 rows of three series: the PDF printout next to a bare QPainter
// loop drawing what it draws (framed cells, headings, texts cut at their frames) on as many pages (the floor); one row fetched in sequence and one after a jump of
// 400,000 rows next to reading the same values from a vector.
//
// Run in a Release build: build-release/bench/bench_gridmill (offscreen). FXBENCH_GRIDMILL_ROWS sets the rows
// (default 500000).
#include "bench/support/pares.h"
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
#include <QLabel>
#include <QPrinter>
#include <QTableView>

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

// The floor: what the printout draws, by a bare painter: the same page margins and font, the title in a framed
// line and the subtitle under it, the heading row (bold) at the top of every page, and each row's cells framed side by side with their
// texts cut at their frames, a new page when a row does not fit. The texts are made beforehand, as a program
// that holds them would; the cell height is measured once.
void BM_PintorDesnudo(benchmark::State& state) {
    Ventana v(filas());
    const int n = v.w->NumFilas();
    std::vector<std::vector<QString>> celdas(n);
    for (int r = 0; r < n; ++r)
        for (const std::string& s : v.w->TextosFila(r))
            celdas[r].push_back(QString::fromStdString(s));
    const QAbstractItemModel* m = v.w->findChild<QTableView*>()->model();
    const int columnas = std::max(1, m->columnCount());
    std::vector<QString> cabecera;
    for (int c = 0; c < columnas; ++c)
        cabecera.push_back(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    const QString titulo = v.w->windowTitle();
    const QString subtitulo = v.w->findChild<QLabel*>(QStringLiteral("Subtitulo"))->text();
    int paginas = 0;
    for (auto _ : state) {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf());
        QPainter p(&impresora);
        const int ppp = impresora.resolution();
        const QRect pagina = impresora.pageLayout().paintRectPixels(ppp);
        const int ancho = pagina.width() - pagina.width() * 16 / 100;
        const int alto = pagina.height() - pagina.height() * 16 / 100;
        QFont normal;
        normal.setFamilies({QStringLiteral("Arial"), QStringLiteral("Sans")});
        normal.setPixelSize(std::max(1, 8 * ppp / 72));
        QFont negrita = normal;
        negrita.setBold(true);
        const QFontMetrics mn(normal, &impresora), mb(negrita, &impresora);
        const int h = mn.height() + 40 * mn.height() / 50, hb = mb.height() + 40 * mb.height() / 50;
        const int sangria = 20;
        const int anchoColumna = ancho / columnas;
        p.translate(pagina.width() * 8 / 100, pagina.height() * 8 / 100);
        p.setPen(Qt::black);
        auto celda = [&](const QRect& r, const QString& t, const QFontMetrics& fm, bool centrado) {
            p.setClipping(false);
            p.drawRect(r);
            if (t.isEmpty()) return;
            p.setClipRect(r);
            const int x = centrado ? r.x() + (r.width() - fm.horizontalAdvance(t)) / 2 : r.x() + sangria;
            p.drawText(x, r.y() + (r.height() - fm.height()) / 2 + fm.ascent(), t);
        };
        auto fila = [&](int x0, int y, const std::vector<QString>& t, const QFontMetrics& fm, int alto_) {
            for (int c = 0; c < columnas; ++c)
                celda(QRect(x0 + c * anchoColumna, y, anchoColumna, alto_), c < int(t.size()) ? t[c] : QString(),
                      fm, false);
        };
        p.setFont(negrita);
        celda(QRect(0, 0, ancho, hb), titulo, mb, true);
        int y = hb;
        if (!subtitulo.isEmpty()) {
            p.setFont(normal);
            celda(QRect(0, y, ancho, h), subtitulo, mn, true);
            y += h;
        }
        y += h;
        p.setFont(negrita);
        fila(0, y, cabecera, mb, hb);
        y += hb;
        int x0 = 0;
        paginas = 1;
        for (const std::vector<QString>& t : celdas) {
            if (y + h > alto) {
                impresora.newPage();
                ++paginas;
                x0 = 20;
                y = 40;
                p.setClipping(false);
                p.setFont(negrita);
                fila(x0, y, cabecera, mb, hb);
                y += hb;
            }
            p.setFont(normal);
            fila(x0, y, t, mn, h);
            y += h;
        }
    }
    state.counters["pages"] = paginas;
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
    return fxbench::ejecutarConPares(argc, argv,
                                     {{"table printout", "BM_ImprimirTabla/iterations:1", "BM_PintorDesnudo/iterations:1"}});
}

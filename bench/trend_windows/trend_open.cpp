// Opening the three phase voltages of an STD recording in the trend window, from the file on disk to the first
// paint of the drawn chart, next to a bare program doing the same work: the same file read in pieces and checked
// (check byte, time word, calendar, order), the three values decoded and scaled, and drawn with QCustomPlot in an MDI
// window of the same size. A year and 91 days of one-minute records (no harmonic orders); the full redraws of
// each side are counted.
//
// Run in a Release build: build-release/bench/bench_trend_open (offscreen).
#include "bench/support/anyo.h"
#include "bench/support/benchhome.h"
#include "bench/support/pares.h"
#include "bench/support/peer.h"
#include "drivers/std/plugin/TDFicheroSTD.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/stdlayout.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "tools/stdgen/stdgen.h"
#include "views/graphs/TGrafica.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kCarpeta = FXBENCH_BUILD_DIR "/bench-data/trend_open";
constexpr int kFases = 3;
constexpr int kPrimeraFase = 4; // voltage category position of phase 1

std::string muestra(int dias) {
    const std::string ruta = kCarpeta + "/" + std::to_string(dias) + "d-60s-h0.std";
    fs::create_directories(kCarpeta);
    fxbench::generarSiFalta(ruta, int64_t(dias) * 1440, 0);
    return ruta;
}

QMainWindow* principal() {
    static QMainWindow* w = [] {
        auto* m = new QMainWindow;
        m->setCentralWidget(new QMdiArea);
        m->resize(1280, 800);
        m->show();
        return m;
    }();
    return w;
}
QMdiArea* area() { return static_cast<QMdiArea*>(principal()->centralWidget()); }

// The first paint of a plot that holds data, wherever in the process it is drawn.
class Testigo : public QObject {
public:
    Testigo() { qApp->installEventFilter(this); }
    ~Testigo() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            if (auto* p = qobject_cast<QCustomPlot*>(o); p && p->graphCount() > 0 && p->graph(0)->dataCount() > 0)
                pintado = true;
        return false;
    }
    bool pintado = false;
};

void hastaPintar(const bool& pintado) {
    while (!pintado)
        QApplication::processEvents(QEventLoop::AllEvents);
    // Whatever the opening left queued is part of it.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

// The project: the driver loads the file (as File > Open does), the graph core gathers the three voltages (as
// the picker's choice does) and the window opens in the workspace.
struct Apertura {
    QSize tamanyo;
    int redibujados = 0;
    std::vector<std::vector<double>> primeros; // first values of each drawn series
    double fases[3] = {}; // [ms]: the load, the gathering and window up to its show, the rest to the first paint
    double replot = 0;    // the last full redraw [ms]
    std::vector<QPen> plumas; // of each drawn series
    QCPRange x, y;            // the axes' ranges
};

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

Apertura abrirProyecto(const std::string& ruta) {
    Apertura a;
    auto* d = new fx::rekord::TDFicheroSTD(nullptr);
    Comando carga(10000);
    const TValor texto(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
    carga.EntrarParam(&texto);
    TValorMultiple nada;
    const auto t0 = std::chrono::steady_clock::now();
    d->ProgCom(&carga, &nada, 0, nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    const TFileGenSTD* g = d->DameGenerador();
    if (!g) return a;
    TValorMultiple seleccion;
    for (int f = 0; f < kFases; ++f)
        fx::enterWords(&seleccion, {g->DamePagina(0), g->DameVariable(0, kPrimeraFase + f), d->handle()});
    Testigo testigo;
    TGrafica::CrearSeleccion(nullptr, nullptr, &seleccion); // released by its window's closing
    const auto t2 = std::chrono::steady_clock::now();
    hastaPintar(testigo.pintado);
    const auto t3 = std::chrono::steady_clock::now();
    a.fases[0] = ms(t1 - t0);
    a.fases[1] = ms(t2 - t1);
    a.fases[2] = ms(t3 - t2);
    if (QMdiSubWindow* sub = area()->subWindowList().value(0)) {
        a.tamanyo = sub->widget()->size();
        // The chart library's count of its full redraws.
        if (auto* g = sub->findChild<QWidget*>(QStringLiteral("PEgrafico")))
            a.redibujados = g->property("redibujados").toInt();
        if (auto* p = sub->findChild<QCustomPlot*>()) {
            a.replot = p->replotTime();
            if (p->axisRectCount() > 0) {
                a.x = p->axisRect(0)->axis(QCPAxis::atBottom)->range();
                a.y = p->axisRect(0)->axis(QCPAxis::atLeft)->range();
            }
            for (int s = 0; s < p->graphCount(); ++s) {
                std::vector<double> v;
                for (auto it = p->graph(s)->data()->constBegin(); it != p->graph(s)->data()->constEnd() && v.size() < 5; ++it)
                    v.push_back(it->value);
                a.primeros.push_back(v);
                a.plumas.push_back(p->graph(s)->pen());
            }
        }
        sub->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    if (d->DecRef()) delete d;
    return a;
}

// What the bare program needs to know of the file's layout, found once outside the timing (as the numpy peer of
// the STD load gets it).
struct Disposicion {
    int cabecera = 0, registro = 0, anyoBase = 0;
    uint32_t tiempo = 0;
    struct Valor {
        uint32_t offset = 0;
        fx::stdfile::Clase clase{};
        double escala = 1;
    } valores[kFases];
};

double crudo(const Disposicion::Valor& v, const uint8_t* r) {
    const uint8_t* p = r + v.offset;
    switch (v.clase) {
    case fx::stdfile::Clase::Corto: return int16_t(p[0] << 8 | p[1]);
    case fx::stdfile::Clase::CortoSinSigno: return uint16_t(p[0] << 8 | p[1]);
    case fx::stdfile::Clase::Entero:
        return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    default: return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
}

Disposicion disposicion(const std::string& ruta, const Apertura& a) {
    Disposicion d;
    TFileSTD f(0, ruta);
    if (f.Cargar(ruta) != 0) std::exit(1);
    d.cabecera = f.DameSizeCabecera();
    d.registro = f.DameSizeRegistro(0);
    d.anyoBase = fx::stdfile::anyoBaseCompleto(f.DameAnyoBase());
    const TRegSTD& r0 = *f.DameRegistros().begin();
    const fx::stdfile::Disposicion& dis = *r0.DameDisposicion();
    d.tiempo = dis.campos[size_t(dis.tiempo)].offset;
    for (int k = 0; k < kFases; ++k) {
        const int i = f.BuscarDescriptor(kPrimeraFase + k, -1, true);
        d.valores[k].offset = dis.campos[size_t(i)].offset;
        d.valores[k].clase = dis.campos[size_t(i)].clase;
        const double c = crudo(d.valores[k], r0.DameBytes());
        d.valores[k].escala = size_t(k) < a.primeros.size() && !a.primeros[k].empty() && c != 0
                                  ? a.primeros[k][0] / c
                                  : 1;
    }
    return d;
}

// The bare program: read, check, decode, draw.
struct Peer {
    int redibujados = 0;
    double replot = 0;
    std::vector<std::vector<double>> primeros;
};

// The window's pens and ranges come along: its default line types draw the second and third series 3 and 2
// pixels wide, and its axes leave a share of the range beyond the points.
Peer abrirPeer(const std::string& ruta, const Disposicion& d, QSize tamanyo, const Apertura& ventana) {
    const std::vector<QPen>& plumas = ventana.plumas;
    Peer salida;
    // Read in pieces of whole records into one small buffer that is never zero-filled: the file itself is not
    // kept, only the decoded points.
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::exit(1);
    const size_t R = size_t(d.registro);
    const size_t n = (size_t(fs::file_size(ruta)) - size_t(d.cabecera)) / R;
    const size_t porPieza = std::max<size_t>(1, (size_t(1) << 20) / R);
    std::unique_ptr<uint8_t[]> pieza(new uint8_t[porPieza * R]);
    QVector<QCPGraphData> series[kFases];
    for (auto& s : series) s.reserve(int(n));
    uint32_t anterior = 0;
    size_t enPieza = 0, usados = 0;
    off_t pos = d.cabecera;
    for (size_t k = 0; k < n; ++k, ++usados) {
        if (usados == enPieza) {
            const size_t quiero = std::min(porPieza, n - k) * R;
            size_t hecho = 0;
            while (hecho < quiero) {
                const ssize_t leidos = ::pread(fd, pieza.get() + hecho, quiero - hecho, pos + off_t(hecho));
                if (leidos <= 0) break;
                hecho += size_t(leidos);
            }
            pos += off_t(hecho);
            enPieza = hecho / R;
            usados = 0;
            if (enPieza == 0) break;
        }
        const uint8_t* r = pieza.get() + usados * R;
        uint8_t suma = 0;
        for (size_t j = 0; j + 1 < R; ++j) suma = uint8_t(suma + r[j]);
        const uint32_t t = fx::stdfile::be32(r + d.tiempo);
        if (uint8_t(~suma) != r[R - 1] || t < fx::stdfile::kTiempoMinimo || t <= anterior) continue;
        const int mes = (t >> 22) & 0xF, dia = (t >> 17) & 0x1F, hora = (t >> 12) & 0x1F, minuto = (t >> 6) & 0x3F,
                  segundo = t & 0x3F;
        if (mes < 1 || mes > 12 || dia == 0 || hora > 23 || minuto > 59 || segundo > 59) continue;
        anterior = t;
        const int64_t dias = fx::datetime::daysFromCivil(d.anyoBase + int(t >> 26), mes, dia) + 25569;
        const double x = double(dias) + (hora * 3600 + minuto * 60 + segundo) / 86400.0;
        for (int f = 0; f < kFases; ++f)
            series[f].push_back(QCPGraphData(x, crudo(d.valores[f], r) * d.valores[f].escala));
    }
    ::close(fd);
    // As a careful program does it: the window placed and shown first, then the chart filled and drawn once.
    Testigo testigo;
    auto* plot = new QCustomPlot;
    QMdiSubWindow* sub = area()->addSubWindow(plot);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(tamanyo + (sub->size() - sub->contentsRect().size()));
    sub->show();
    QApplication::processEvents();
    int redibujados = 0;
    QObject::connect(plot, &QCustomPlot::afterReplot, [&redibujados] { ++redibujados; });
    plot->plotLayout()->insertRow(0);
    plot->plotLayout()->addElement(0, 0, new QCPTextElement(plot, QStringLiteral("MULTIGRAPHIC")));
    for (int f = 0; f < kFases; ++f) {
        QCPGraph* g = plot->addGraph();
        g->data()->set(series[f], true);
        if (size_t(f) < plumas.size()) g->setPen(plumas[size_t(f)]);
        g->setName(QStringLiteral("V L%1").arg(f + 1));
        salida.primeros.emplace_back();
        for (int j = 0; j < 5 && j < series[f].size(); ++j) salida.primeros.back().push_back(series[f][j].value);
    }
    plot->legend->setVisible(true);
    plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerDateTime>::create());
    plot->xAxis->setRange(ventana.x);
    plot->yAxis->setRange(ventana.y);
    plot->replot();
    hastaPintar(testigo.pintado);
    salida.redibujados = redibujados;
    salida.replot = plot->replotTime();
    QObject::disconnect(plot, &QCustomPlot::afterReplot, nullptr, nullptr);
    sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return salida;
}

struct Caso {
    std::string ruta;
    Apertura apertura; // the first opening: the window size, the values the peer checks against
    Disposicion dis;
};

Caso& caso(int dias) {
    static std::map<int, Caso> casos;
    auto it = casos.find(dias);
    if (it != casos.end()) return it->second;
    Caso c;
    c.ruta = muestra(dias);
    c.apertura = abrirProyecto(c.ruta);
    c.dis = disposicion(c.ruta, c.apertura);
    return casos[dias] = c;
}

// The peak resident size of the runs above what the process held before [MB], beside the file's size.
void contarMemoria(benchmark::State& state, const fxbench::PicoResidente& pico, const Caso& c) {
    state.counters["peak_MB"] = pico.mb();
    state.counters["file_MB"] = double(fs::file_size(c.ruta)) / (1 << 20);
}

void BM_TrendOpen(benchmark::State& state) {
    Caso& c = caso(int(state.range(0)));
    Apertura a;
    fxbench::PicoResidente pico;
    for (auto _ : state) a = abrirProyecto(c.ruta);
    contarMemoria(state, pico, c);
    state.counters["full_redraws"] = a.redibujados;
    state.counters["load_ms"] = a.fases[0];
    state.counters["window_ms"] = a.fases[1];
    state.counters["to_paint_ms"] = a.fases[2];
    state.counters["replot_ms"] = a.replot;
    state.counters["width"] = c.apertura.tamanyo.width();
    state.counters["height"] = c.apertura.tamanyo.height();
}

void BM_TrendOpenPeer(benchmark::State& state) {
    Caso& c = caso(int(state.range(0)));
    Peer p;
    fxbench::PicoResidente pico;
    for (auto _ : state) p = abrirPeer(c.ruta, c.dis, c.apertura.tamanyo, c.apertura);
    contarMemoria(state, pico, c);
    state.counters["full_redraws"] = p.redibujados;
    state.counters["replot_ms"] = p.replot;
    for (int f = 0; f < kFases; ++f)
        for (size_t j = 0; j < p.primeros[size_t(f)].size(); ++j)
            if (size_t(f) >= c.apertura.primeros.size() || j >= c.apertura.primeros[size_t(f)].size() ||
                std::fabs(p.primeros[size_t(f)][j] - c.apertura.primeros[size_t(f)][j]) > 1e-9) {
                state.SkipWithError("the peer's values differ from the window's");
                return;
            }
}

BENCHMARK(BM_TrendOpen)->Arg(365)->Arg(91)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TrendOpenPeer)->Arg(365)->Arg(91)->Unit(benchmark::kMillisecond)->Iterations(3);
// Ten years (about 1 GB): once each, for the time and the peak memory.
BENCHMARK(BM_TrendOpen)->Arg(3650)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrendOpenPeer)->Arg(3650)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fxbench::usarCasaPropia(kCarpeta);
    fx::files::setProgramFolder(FXBENCH_BIN_DIR);
    QApplication app(argc, argv);
    principal();
    return fxbench::ejecutarConPares(argc, argv,
                                     {{"trend window, a year of one-minute records", "BM_TrendOpen/365/iterations:3",
                                       "BM_TrendOpenPeer/365/iterations:3"},
                                      {"trend window, 91 days", "BM_TrendOpen/91/iterations:3",
                                       "BM_TrendOpenPeer/91/iterations:3"},
                                      {"trend window, ten years", "BM_TrendOpen/3650/iterations:1",
                                       "BM_TrendOpenPeer/3650/iterations:1"}});
}

// The pages of a recording beyond its trends, each window opened from its menu in the real main window on a
// recording written byte by byte: the current and neutral wave forms, the current harmonics and interharmonics
// that the wave forms give, the maximum harmonics and the distribution curves of the day, the leakages; and the
// disturbance captures of an analyser with their filter. What each window draws is held against what the
// recording stores.
#include "tools/recordings/analyserfile.h"
#include "tools/recordings/stdfile.h"
#include "tests/shipped/sesion.h"
#include "tests/support/fxtest.h"
#include "tools/pilot/Piloto.h"
#include "tools/stdgen/stdgen.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fxshipped::Sesion;

namespace {

using namespace fxfix;

constexpr int kRegistros = 3;
constexpr int kPuntos = 64;     // of a one-cycle wave form
constexpr int kFugas = 32;      // samples of a leakage cycle
constexpr int kOrdenes = 10;    // maximum harmonics of the day, orders 2 to 11
constexpr int kClases = 32;     // of the distribution curve
constexpr double kAmperios = 0.2 / 1000; // a current word through the default ratio 1 / 5, from mA [A]

// `ciclos` cycles of `puntos` points: a sine of amplitude a, with a component of `parte` times it at
// `veces` times its frequency.
Words onda(int puntos, int ciclos, double a, double veces, double parte) {
    Words w(static_cast<size_t>(puntos));
    for (int i = 0; i < puntos; ++i) {
        const double t = 2 * M_PI * ciclos * i / puntos;
        w[static_cast<size_t>(i)] = int16_t(std::lround(a * (std::sin(t) + parte * std::sin(veces * t))));
    }
    return w;
}

// Series k (0-2 the voltages, 3-5 the currents) carries harmonic 3 + k % 3 at 10 (k + 1) %; its two-cycle
// capture an interharmonic 3.5 at 2 (k + 1) %; the neutral current harmonic 3 at 50 %.
double orden(int k) { return 3 + k % 3; }
double parte(int k) { return 0.1 * (k + 1); }
Words unCiclo(int k) { return onda(kPuntos, 1, 8000 + 500 * k, orden(k), parte(k)); }
Words dosCiclos(int k) { return onda(2 * kPuntos, 2, 8000, 3.5, 0.02 * (k + 1)); }
Words neutro() { return onda(kPuntos, 1, 300, 3, 0.5); }
// Leakage current (slot 0) and voltage (slot 1) of record r.
Words fuga(int s, int r) { return onda(kFugas, 1, s == 0 ? 1000 + 100 * r : 3000, 2, 0.1); }
// Maximum of order 2 + o over record r [0.1 V].
int maximo(int o, int r) { return 10 * o + r; }
// The distribution histogram of record r: one count in every class, 50 in class 10 + r.
Words histograma(int r) {
    Words h(kClases, 1);
    h[static_cast<size_t>(10 + r)] = 50;
    return h;
}

Bytes grabacion() {
    StdFile f;
    f.header = {{desc(U16, 300), 2000}, {desc(U16, 301), 230}, {desc(U16, 302), 500}, {desc(U32, 310), 600},
                {desc(S8, 494), -1}};
    f.variables = {desc(U32, 313), desc(U16, 4)};
    for (int k = 0; k < 6; ++k)
        f.variables.push_back(arrayDesc(WORDS, 7, k));
    f.variables.push_back(arrayDesc(WORDS, 7, 143));
    f.variables.push_back(arrayDesc(WORDS, 6, 154));
    f.variables.push_back(arrayDesc(WORDS, 6, 155));
    for (int o = 0; o < kOrdenes; ++o)
        f.variables.push_back(desc(U16, 1300 + o));
    f.variables.push_back(arrayDesc(WORDS, 6, 6)); // the histogram of order 2 of L1
    f.variables.push_back(desc(U16, 1600));        // its class width [0.1 V]
    for (int r = 0; r < kRegistros; ++r) {
        std::vector<Value> v = {timeWord(2024, 3, 1, 0, 10 * r, 0), 2300 + r};
        for (int k = 0; k < 6; ++k)
            v.push_back(unCiclo(k));
        v.push_back(neutro());
        v.push_back(fuga(0, r));
        v.push_back(fuga(1, r));
        for (int o = 0; o < kOrdenes; ++o)
            v.push_back(maximo(o, r));
        v.push_back(histograma(r));
        v.push_back(5);
        f.records.push_back(Record(v));
    }
    return build(f);
}

// A meter that samples two cycles, whose odd bins are the interharmonics.
Bytes deDosCiclos() {
    StdFile f;
    f.header = {{desc(U16, 300), 2000}, {desc(U16, 301), 230}, {desc(U16, 302), 500}, {desc(U32, 310), 600},
                {desc(S8, 494), -1}};
    f.variables = {desc(U32, 313), desc(U16, 4)};
    for (int k = 0; k < 6; ++k)
        f.variables.push_back(arrayDesc(WORDS, 8, 156 + k));
    for (int r = 0; r < kRegistros; ++r) {
        std::vector<Value> v = {timeWord(2024, 3, 1, 0, 10 * r, 0), 2300 + r};
        for (int k = 0; k < 6; ++k)
            v.push_back(dosCiclos(k));
        f.records.push_back(Record(v));
    }
    return build(f);
}

class Paginas : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string falta = fxshipped::prepararPrograma(); !falta.empty())
            GTEST_SKIP() << falta << " is not built";
        fichero = (carpeta / "pages.std").string();
        fxtest::writeFile(fichero, grabacion());
        dosCiclos = (carpeta / "two-cycles.std").string();
        fxtest::writeFile(dosCiclos, deDosCiclos());
    }
    void TearDown() override {
        fxshipped::clave().deleteValue("NOVERWIZZARD");
        fxshipped::clave().deleteSubKey("PERTURBACIONES"); // the disturbance filter's
    }

    fxtest::TempDir carpeta;
    std::string fichero;
    std::string dosCiclos;
};

// The `cuantas` windows (one per chart) that the entry of the Graphics menu `menu` opens on the picker's page
// `pagina` (its variables `variables`, all when none), each checked as a person sees it: its texts whole, every
// point and bar inside the axes, its tool bar in the style's colours with pictures, its columns uncut. The last.
QWidget* abrir(Sesion& s, const char* menu, const char* pagina, const char* forma,
               std::vector<std::string> variables = {}, size_t cuantas = 1) {
    const size_t antes = fx::pilot::ventanas(s.principal).size();
    s.conductor.esperar(fx::pilot::elegirVariables("", pagina, std::move(variables)));
    EXPECT_TRUE(fx::pilot::elegirMenu(s.principal, "Graficas2", QString::fromLatin1(menu))) << menu;
    fx::pilot::procesar();
    const std::vector<QWidget*> v = fx::pilot::ventanas(s.principal);
    EXPECT_EQ(v.size(), antes + cuantas) << menu << " > " << pagina;
    if (v.size() != antes + cuantas) return nullptr;
    for (size_t i = antes; i < v.size(); ++i) {
        QWidget* w = v[i];
        EXPECT_EQ(w->objectName(), QLatin1String(forma));
        QWidget* marco = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
        for (const auto& faltas : {fx::pilot::revisarTextos(marco), fx::pilot::revisarGraficos(marco),
                                   fx::pilot::revisarBarras(marco), fx::pilot::revisarIconos(marco),
                                   fx::pilot::revisarColumnas(marco)})
            for (const std::string& f : faltas)
                ADD_FAILURE() << f;
    }
    for (const std::string& f : s.conductor.faltas())
        ADD_FAILURE() << f;
    s.conductor.faltas().clear();
    EXPECT_TRUE(s.conductor.pendientes().empty()) << ::testing::PrintToString(s.conductor.pendientes());
    return v.back();
}

void cerrar(Sesion& s) {
    s.principal.CerrarVistas();
    fx::pilot::procesar();
}

QCustomPlot* grafico(QWidget* w) {
    auto* p = w ? w->findChild<QCustomPlot*>() : nullptr;
    EXPECT_NE(p, nullptr);
    return p;
}

// The bars of a chart by the series' legend name: bar value by the order (or band) it stands on.
std::map<QString, std::map<double, double>> barras(QCustomPlot* p, double (*posicion)(double)) {
    std::map<QString, std::map<double, double>> v;
    for (int i = 0; i < p->plottableCount(); ++i)
        if (auto* b = qobject_cast<QCPBars*>(p->plottable(i)))
            for (const QCPBarsData& d : *b->data())
                v[b->name().trimmed()][posicion(d.key)] = d.value;
    return v;
}
// Side-by-side bars stand within half an order of it.
double deOrden(double x) { return std::round(x); }
double deInterarmonico(double x) { return std::floor(x) + 0.5; }
double tal(double x) { return x; }

// The finite points of graph g, by their x.
std::map<double, double> puntos(QCustomPlot* p, int g) {
    std::map<double, double> v;
    if (g >= p->graphCount()) return v;
    for (const QCPGraphData& d : *p->graph(g)->data())
        if (std::isfinite(d.value)) v[d.key] = d.value;
    return v;
}

QString celda(QWidget* w, int fila, int columna) {
    auto* t = w ? w->findChild<QTableView*>() : nullptr;
    EXPECT_NE(t, nullptr);
    return t ? t->model()->index(fila, columna).data().toString() : QString();
}
int filas(QWidget* w) {
    auto* t = w ? w->findChild<QTableView*>() : nullptr;
    return t ? t->model()->rowCount() : -1;
}

// A cell's number, to its decimals, within the rounding of the recorded words.
void esperarCifra(const QString& texto, double valor, int decimales) {
    const int coma = static_cast<int>(texto.indexOf(QLatin1Char('.')));
    EXPECT_EQ(coma < 0 ? 0 : texto.size() - coma - 1, decimales) << texto.toStdString();
    bool ok = false;
    EXPECT_NEAR(texto.toDouble(&ok), valor, 0.005) << texto.toStdString();
    EXPECT_TRUE(ok) << texto.toStdString();
}

// A click on the tool bar's button of action `accion`.
void pulsar(QWidget* w, const char* accion) {
    auto* barra = w->findChild<QToolBar*>(QStringLiteral("Botones"));
    ASSERT_NE(barra, nullptr);
    QAction* a = w->findChild<QAction*>(QString::fromLatin1(accion));
    ASSERT_NE(a, nullptr) << accion;
    QWidget* boton = barra->widgetForAction(a);
    ASSERT_TRUE(boton && boton->isEnabled()) << accion;
    QTest::mouseClick(boton, Qt::LeftButton);
    fx::pilot::procesar();
}

// For each record of window w, from the first on as the tool bar's Next steps to it: `comprobar` (r), and every
// point of the chart inside its axes.
template <typename F>
void porRegistro(QWidget* w, F comprobar) {
    for (int r = 0; r < kRegistros; ++r) {
        SCOPED_TRACE(testing::Message() << "record " << r);
        comprobar(r);
        for (const std::string& f : fx::pilot::revisarGraficos(w))
            ADD_FAILURE() << f;
        if (r + 1 < kRegistros) pulsar(w, "Next");
    }
}

QString sugerencia(QWidget* w, const char* accion) {
    QAction* a = w->findChild<QAction*>(QString::fromLatin1(accion));
    return a ? a->toolTip() : QString();
}

// A window whose records are never grouped: its Group and Ungroup buttons greyed, each saying so in its hint.
void sinAgrupacion(QWidget* w) {
    for (const char* boton : {"Group", "Ungroup"}) {
        QAction* a = w->findChild<QAction*>(QLatin1String(boton));
        ASSERT_NE(a, nullptr) << boton;
        EXPECT_TRUE(a->isVisible()) << boton;
        EXPECT_FALSE(a->isEnabled()) << boton;
        EXPECT_EQ(a->toolTip(), QStringLiteral("No group")) << boton;
    }
}

// The amplitude of a phase as the wave-form windows scale by it: its maximum, and the size of its minimum.
double amplitud(const Words& w) {
    const auto [mn, mx] = std::minmax_element(w.begin(), w.end());
    return std::max<double>(0, *mx) + (*mn < 0 ? -double(*mn) : 0);
}

// The samples a wave-form window leaves out to part its phases: the first and the last two of each phase but
// the capture's own ends.
bool borde(int p, int n) {
    const int r = n / 3;
    return p != 0 && p != n - 1 && p != n - 2 && (p % r == 0 || p % r == r - 1 || p % r == r - 2);
}

TEST_F(Paginas, CurrentWaveFormsShowTheThreePhasesAndTheNeutralAsRecorded) {
    Sesion s({fichero}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = abrir(s, "Graphics", "Harmonics", "WMiGraficaFOAN", {"Current wave form"});
    ASSERT_NE(w, nullptr);
    sinAgrupacion(w);
    QCustomPlot* p = grafico(w);
    ASSERT_NE(p, nullptr);
    // The phases one after the other, each scaled up to the largest of the three.
    double mayor = 0;
    for (int k = 3; k < 6; ++k)
        mayor = std::max(mayor, amplitud(unCiclo(k)));
    const std::map<double, double> fases = puntos(p, 0);
    for (int q = 0; q < 3 * kPuntos; ++q) {
        const int k = 3 + q / kPuntos, i = q % kPuntos;
        const Words o = unCiclo(k);
        if (borde(q, 3 * kPuntos)) {
            EXPECT_EQ(fases.count(q), 0u) << "a gap at " << q;
            continue;
        }
        ASSERT_EQ(fases.count(q), 1u) << q;
        EXPECT_NEAR(fases.at(q), o[static_cast<size_t>(i)] * kAmperios * mayor / amplitud(o), 1e-9)
            << "L" << k - 2 << " " << i;
    }
    EXPECT_EQ(fases.size(), size_t(3 * kPuntos - 6));
    // The neutral, unscaled, in the middle third of its axis, which holds it without dwarfing it.
    const Words n = neutro();
    const std::map<double, double> neutral = puntos(p, 1);
    EXPECT_EQ(neutral.size(), size_t(kPuntos - 3));
    for (int i = 0; i < kPuntos; ++i)
        if (!borde(kPuntos + i, 3 * kPuntos)) {
            ASSERT_EQ(neutral.count(kPuntos + i), 1u) << i;
            EXPECT_NEAR(neutral.at(kPuntos + i), n[static_cast<size_t>(i)] * kAmperios, 1e-9) << i;
        }
    const QCPRange eje = p->axisRect(1)->axis(QCPAxis::atLeft)->range();
    EXPECT_LT(eje.size(), 4 * amplitud(n) * kAmperios);
    cerrar(s);

    // Its table: a row per sample, a column per phase and the neutral, in amperes to three decimals.
    QWidget* t = abrir(s, "Tables", "Harmonics", "WMiTablaFOAN", {"Current wave form"});
    ASSERT_EQ(filas(t), kPuntos);
    for (int i = 0; i < kPuntos; ++i) {
        for (int k = 3; k < 6; ++k)
            EXPECT_EQ(celda(t, i, k - 3), QString::number(unCiclo(k)[static_cast<size_t>(i)] * kAmperios, 'f', 3))
                << "L" << k - 2 << " " << i;
        EXPECT_EQ(celda(t, i, 3), QString::number(n[static_cast<size_t>(i)] * kAmperios, 'f', 3)) << i;
    }
    cerrar(s);
}

TEST_F(Paginas, CurrentHarmonicsAreThoseOfTheRecordedWaveForms) {
    Sesion s({fichero}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = abrir(s, "Graphics", "Harmonics", "WMiGraficaARMAN", {"Current harmonics"});
    ASSERT_NE(w, nullptr);
    sinAgrupacion(w);
    // Each phase's orders referred to its fundamental [%]; the neutral's in amperes, on an axis of its own.
    auto b = barras(grafico(w), deOrden);
    for (int k = 3; k < 6; ++k) {
        const auto& serie = b[QStringLiteral("%In L%1").arg(k - 2)];
        ASSERT_EQ(serie.size(), size_t(kPuntos / 2 - 3)) << k; // orders 2 to 30
        for (const auto& [h, y] : serie)
            EXPECT_NEAR(y, h == orden(k) ? 100 * parte(k) : 0, 0.01) << "L" << k - 2 << " order " << h;
    }
    for (const auto& [h, y] : b[QStringLiteral("An")])
        EXPECT_NEAR(y, h == 3 ? 0.5 * 300 * kAmperios : 0, 1e-4) << "order " << h;
    QCPAxisRect* fases = grafico(w)->axisRect(0);
    EXPECT_EQ(fases->axis(QCPAxis::atLeft)->label(), QStringLiteral("%In"));
    EXPECT_EQ(grafico(w)->axisRect(1)->axis(QCPAxis::atLeft)->label(), QStringLiteral("A"));
    cerrar(s);

    QWidget* t = abrir(s, "Tables", "Harmonics", "WMiTablaARMAN", {"Current harmonics"});
    EXPECT_EQ(celda(t, 2, 0), QStringLiteral("Harmonic 3"));
    for (int k = 3; k < 6; ++k)
        esperarCifra(celda(t, static_cast<int>(orden(k)) - 1, k - 2), 100 * parte(k), 3);
    esperarCifra(celda(t, 2, 4), 0.5 * 300 * kAmperios, 3);
    cerrar(s);
}

TEST_F(Paginas, InterharmonicsAreThoseOfTheRecordedTwoCycleWaveForms) {
    Sesion s({dosCiclos}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());

    // The interharmonics of the two-cycle captures: 3.5 at 2 (k + 1) % of each series' fundamental.
    QWidget* w = abrir(s, "Graphics", "Harmonics", "WMiGraficaIARM", {"Interharmonics"});
    ASSERT_NE(w, nullptr);
    const auto b = barras(grafico(w), deInterarmonico);
    for (int k = 0; k < 6; ++k) {
        const auto& serie = b.at(QStringLiteral("%1 L%2").arg(k < 3 ? "%Vn" : "%In").arg(k % 3 + 1));
        ASSERT_FALSE(serie.empty()) << k;
        for (const auto& [h, y] : serie)
            EXPECT_NEAR(y, h == 3.5 ? 2.0 * (k + 1) : 0, 0.01) << k << " at " << h;
    }
    cerrar(s);
    QWidget* t = abrir(s, "Tables", "Harmonics", "WMiTablaIARM", {"Interharmonics"});
    EXPECT_EQ(celda(t, 3, 0), QStringLiteral("Harmonic 3.5"));
    for (int k = 0; k < 6; ++k)
        esperarCifra(celda(t, 3, k + 1), 2.0 * (k + 1), 3);
    cerrar(s);
}

TEST_F(Paginas, TheDaysMaximumHarmonicsAndDistributionCurveStepThroughTheRecords) {
    Sesion s({fichero}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = abrir(s, "Graphics", "cvsmax (3 seg)", "WMiGraficaARMH24");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(sugerencia(w, "Next"), QStringLiteral("Next interval (2/%1)").arg(kRegistros));
    porRegistro(w, [w](int r) {
        const auto b = barras(grafico(w), tal);
        ASSERT_EQ(b.size(), 1u);
        const auto& serie = b.begin()->second;
        ASSERT_EQ(serie.size(), size_t(kOrdenes));
        for (int o = 0; o < kOrdenes; ++o)
            EXPECT_NEAR(serie.at(o + 2), maximo(o, r) / 10.0, 1e-9) << "order " << o + 2;
    });
    cerrar(s);
    QWidget* t = abrir(s, "Tables", "cvsmax (3 seg)", "WMiTablaARMH24");
    ASSERT_EQ(filas(t), kOrdenes);
    for (int o = 0; o < kOrdenes; ++o) {
        EXPECT_EQ(celda(t, o, 0), QStringLiteral("Harmonic %1").arg(o + 2));
        EXPECT_EQ(celda(t, o, 1), QString::number(maximo(o, 0) / 10.0, 'f', 1));
    }
    cerrar(s);

    // The distribution curve: each class's share of the record's counts [%], on bands of 0.5 V.
    w = abrir(s, "Graphics", "Statistical distribution curve L1", "WMiGraficaARMH24");
    ASSERT_NE(w, nullptr);
    // Its 32 band labels keep apart at any size of the window, small to the whole workspace.
    if (auto* marco = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        for (const QSize tamano : {QSize(420, 320), QSize(640, 480), QSize(1100, 650), QSize(1180, 700)}) {
            SCOPED_TRACE(testing::Message() << tamano.width() << " x " << tamano.height());
            marco->resize(tamano);
            fx::pilot::procesar();
            for (QCustomPlot* p : w->findChildren<QCustomPlot*>())
                p->replot(QCustomPlot::rpImmediateRefresh);
            for (const std::string& f : fx::pilot::revisarGraficos(w))
                ADD_FAILURE() << f;
        }
    porRegistro(w, [w](int r) {
        const auto b = barras(grafico(w), tal);
        ASSERT_EQ(b.size(), 1u);
        const auto& serie = b.begin()->second;
        ASSERT_EQ(serie.size(), size_t(kClases));
        const Words h = histograma(r);
        double total = 0;
        for (int16_t c : h)
            total += c;
        for (int i = 0; i < kClases; ++i)
            EXPECT_NEAR(serie.at(0.5 * (i + 1)), 100 * h[static_cast<size_t>(i)] / total, 1e-9) << "class " << i;
    });
    cerrar(s);
    t = abrir(s, "Tables", "Statistical distribution curve L1", "WMiTablaARMH24");
    ASSERT_EQ(filas(t), kClases);
    EXPECT_EQ(celda(t, 0, 0), QStringLiteral("0.0 - 0.5 V"));
    EXPECT_EQ(celda(t, 10, 0), QStringLiteral("5.0 - 5.5 V"));
    EXPECT_EQ(celda(t, 10, 1), QStringLiteral("61.73"));
    EXPECT_EQ(celda(t, 0, 1), QStringLiteral("1.23"));
    cerrar(s);
}

TEST_F(Paginas, LeakagesShowEachRecordsCycle) {
    Sesion s({fichero}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = abrir(s, "Graphics", "Leakages", "WMiGraficaVEF");
    ASSERT_NE(w, nullptr);
    sinAgrupacion(w);
    EXPECT_EQ(sugerencia(w, "Next"), QStringLiteral("Next interval (2/%1)").arg(kRegistros));
    porRegistro(w, [w](int r) {
        QCustomPlot* p = grafico(w);
        ASSERT_GE(p->graphCount(), 2);
        // Each series as its legend names it: the leakage current and voltage of the record, as recorded.
        for (int g = 0; g < 2; ++g) {
            const QString nombre = p->graph(g)->name();
            const int slot = nombre.contains(QLatin1String("Leakage current")) ? 0 : 1;
            EXPECT_TRUE(slot == 0 || nombre.contains(QLatin1String("Leakage voltage"))) << nombre.toStdString();
            std::vector<double> v;
            for (const QCPGraphData& d : *p->graph(g)->data())
                if (std::isfinite(d.value)) v.push_back(d.value);
            const Words o = fuga(slot, r);
            ASSERT_EQ(v.size(), o.size()) << nombre.toStdString();
            for (size_t i = 0; i < v.size(); ++i)
                EXPECT_EQ(v[i], o[i]) << nombre.toStdString() << " " << i;
        }
    });
    cerrar(s);
    QWidget* t = abrir(s, "Tables", "Leakages", "WMiTablaVEF");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(filas(t), kFugas);
    for (int i = 0; i < kFugas; ++i) {
        EXPECT_EQ(celda(t, i, 1), QString::number(fuga(1, 0)[static_cast<size_t>(i)])) << i;
        EXPECT_EQ(celda(t, i, 2), QString::number(fuga(0, 0)[static_cast<size_t>(i)])) << i;
    }
    cerrar(s);
}

// A disturbance capture of 100 samples 0.5 ms apart; record 1 of 4 sags to 40 % for 50 of them and steps up by
// 160 V for one sample at its 90th [raw words, 512 the zero].
int16_t perturbacion(int r, int i) {
    const double a = r == 1 && i >= 20 && i < 70 ? 120 : 300;
    return int16_t(std::lround(512 + a * std::sin(2 * M_PI * i / 20) + (r == 1 && i == 90 ? 200 : 0)));
}
// Its value on the scale word 1000 for a reference of 230 V [V].
double voltios(int r, int i) { return (perturbacion(r, i) - 512) * 1000 * 8 * 1e-4; }

// The pixels of window w's chart of the colour `es` tells.
int pixeles(QWidget* w, bool (*es)(const QColor&)) {
    const QImage img = grafico(w)->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += es(img.pixelColor(x, y));
    return n;
}
// In the pure green that the filter gives a low run by default.
int pixelesVerdes(QWidget* w) {
    return pixeles(w, [](const QColor& c) { return c.green() > 90 && c.red() < 60 && c.blue() < 60; });
}
// In the magenta that the filter gives the point after a step by default.
int pixelesMagenta(QWidget* w) {
    return pixeles(w, [](const QColor& c) { return c.red() > 200 && c.blue() > 200 && c.green() < 60; });
}

TEST_F(Paginas, ADisturbanceFilterFromTheToolBarShowsTheOneBadRecord) {
    if (!fs::exists(fs::path(FXTEST_BIN_DIR) / "Dipfile.qlx")) GTEST_SKIP() << "Dipfile.qlx is not built";
    fxshipped::clave().deleteSubKey("PERTURBACIONES");
    std::vector<J4dRecord> registros;
    for (int r = 0; r < 4; ++r) {
        J4dRecord x;
        x.time = timeWordZ(2024, 7, 1, 10, r, 0);
        for (int i = 0; i < 100; ++i)
            x.samples.push_back(perturbacion(r, i));
        registros.push_back(x);
    }
    const std::string f = (carpeta / "DIPS.J4D").string();
    fxtest::writeFile(f, j4dFile(registros));
    Sesion s({f}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = abrir(s, "Graphics", "Disturbances", "WMiGraficaPER");
    ASSERT_NE(w, nullptr);
    auto muestras = [w](int r) {
        const std::map<double, double> p = puntos(grafico(w), 0);
        ASSERT_EQ(p.size(), 100u);
        int i = 0;
        for (const auto& [x, y] : p) {
            EXPECT_DOUBLE_EQ(x, 0.5 * i);
            EXPECT_NEAR(y, voltios(r, i), 1e-9) << i;
            ++i;
        }
    };
    auto lineaRegistro = [w]() {
        QCustomPlot* p = grafico(w);
        for (int i = 0; i < p->itemCount(); ++i)
            if (auto* t = qobject_cast<QCPItemText*>(p->item(i)); t && t->text().contains(QLatin1String("Reg: ")))
                return t->text().mid(t->text().indexOf(QLatin1String("Reg: "))).simplified();
        return QString();
    };
    sinAgrupacion(w);
    muestras(0);
    EXPECT_EQ(lineaRegistro(), QStringLiteral("Reg: 1/4 Vn: 230.0 (V) Trigger: 0.0"));
    EXPECT_EQ(pixelesVerdes(w), 0);
    EXPECT_EQ(pixelesMagenta(w), 0);

    // Properties: the low-voltage test shown at 50 %, the step test at twice a sine's steepest step, only the bad
    // records.
    s.conductor.esperar(fx::pilot::pulsar("WPerturbaciones", "BAceptar", [](QWidget* d) {
        d->findChild<QCheckBox*>(QStringLiteral("CBVerPorcentaje"))->setChecked(true);
        d->findChild<QLineEdit*>(QStringLiteral("EPorcentaje"))->setText(QStringLiteral("50"));
        d->findChild<QCheckBox*>(QStringLiteral("CBVerTrigger"))->setChecked(true);
        d->findChild<QLineEdit*>(QStringLiteral("ETrigger"))->setText(QStringLiteral("2"));
        d->findChild<QCheckBox*>(QStringLiteral("CBVerMalos"))->setChecked(true);
    }));
    pulsar(w, "MegaConfig");
    EXPECT_TRUE(s.conductor.pendientes().empty()) << ::testing::PrintToString(s.conductor.pendientes());
    for (const std::string& falta : s.conductor.faltas())
        ADD_FAILURE() << falta;
    muestras(1);
    EXPECT_EQ(lineaRegistro(), QStringLiteral("Reg: 2/1 Vn: 230.0 (V) Trigger: 2.0"));
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("Next"))->isEnabled());
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("Previous"))->isEnabled());
    EXPECT_GT(pixelesVerdes(w), 100);
    EXPECT_GT(pixelesMagenta(w), 10);
    for (const std::string& falta : fx::pilot::revisarGraficos(w))
        ADD_FAILURE() << falta;
    cerrar(s);
}

// The sample generator's recordings of these pages open from the menu as the fixtures do, every chart holding
// its points: a day with the neutral and the leakages, its statistics file, its events' semicycles, and a day of
// two-cycle captures with their interharmonic.
TEST_F(Paginas, TheGeneratorsRecordingsOfThesePagesOpenFromTheMenu) {
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 144;
    o.ondas = true;
    o.neutro = true;
    o.fugas = true;
    o.estadisticas = (carpeta / "statistics.std").string();
    const std::string eventos = (carpeta / "events.std").string();
    o.eventos = eventos;
    for (int fase = 0; fase < 2; ++fase) // a sag on two phases
        o.fijos.push_back({7 * 3600 + 20 * 60, 120, fase, 0, 200, 0.6});
    fx::stdgen::Resumen r;
    std::string error;
    const std::string dia = (carpeta / "day.std").string(), dos = (carpeta / "day-two-cycles.std").string();
    ASSERT_TRUE(fx::stdgen::generar(o, dia, r, error)) << error;
    o.neutro = o.fugas = false;
    o.estadisticas.clear();
    o.eventos.clear();
    o.dosCiclos = true;
    ASSERT_TRUE(fx::stdgen::generar(o, dos, r, error)) << error;
    {
        Sesion s({dia}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        EXPECT_NE(abrir(s, "Graphics", "Harmonics", "WMiGraficaFOAN", {"Current wave form"}), nullptr);
        EXPECT_NE(abrir(s, "Graphics", "Harmonics", "WMiGraficaARMAN", {"Current harmonics"}), nullptr);
        EXPECT_NE(abrir(s, "Graphics", "Leakages", "WMiGraficaVEF"), nullptr);
        cerrar(s);
    }
    {
        Sesion s({(carpeta / "statistics.std").string()}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        EXPECT_NE(abrir(s, "Graphics", "cvsmax (3 seg)", "WMiGraficaARMH24", {}, 3), nullptr); // a chart a phase
        EXPECT_NE(abrir(s, "Graphics", "Statistical distribution curve L2", "WMiGraficaARMH24", {"Harmonic 5"}),
                  nullptr);
        EXPECT_NE(abrir(s, "Tables", "95% value L3", "WMiTabla", {"Harmonic 5"}), nullptr);
        cerrar(s);
    }
    {
        Sesion s({eventos}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        QWidget* w = abrir(s, "Graphics", "Events", "WMiGraficaTES", {"Semicycles"});
        ASSERT_NE(w, nullptr);
        sinAgrupacion(w);
        EXPECT_EQ(sugerencia(w, "Next"), QStringLiteral("Next interval (2/2)"));
        cerrar(s);
    }
    Sesion s({dos}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = abrir(s, "Graphics", "Harmonics", "WMiGraficaIARM", {"Interharmonics"});
    ASSERT_NE(w, nullptr);
    const auto b = barras(grafico(w), deInterarmonico);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(b.at(QStringLiteral("%Vn L%1").arg(k + 1)).at(3.5), 0.5, 0.05) << "L" << k + 1;
    cerrar(s);
}

// The lines of an exported text file, cut at ';', each ending in CR LF.
std::vector<QStringList> lineasExportadas(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    const QString t = QString::fromStdString(std::string((std::istreambuf_iterator<char>(in)), {}));
    std::vector<QStringList> v;
    for (const QString& l : t.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        EXPECT_FALSE(l.contains(QLatin1Char('\n'))) << "a line without its CR";
        v.push_back(l.split(QLatin1Char(';')));
    }
    return v;
}

// The numbers of a line from field `desde` on, as written with the decimal comma.
std::vector<double> cifras(const QStringList& l, int desde) {
    std::vector<double> v;
    for (int i = desde; i < l.size(); ++i)
        v.push_back(QString(l[i]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    return v;
}

// The window's Export to TXT, from its chart's menu, into `fichero`: one file name asked for.
void exportarVentana(Sesion& s, QWidget* w, const fs::path& fichero) {
    s.conductor.esperar(fx::pilot::pulsar("ExpMenu", "Button1"));
    s.conductor.esperar(fx::pilot::guardarEn(fichero));
    QCustomPlot* p = grafico(w);
    QTest::mouseClick(p, Qt::RightButton, {}, p->axisRect(0)->rect().center());
    fx::pilot::procesar();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* exportar = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Export to TXT")) exportar = a;
    ASSERT_NE(exportar, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(exportar).center());
    fx::pilot::procesar();
    EXPECT_TRUE(s.conductor.pendientes().empty()) << ::testing::PrintToString(s.conductor.pendientes());
    s.conductor.olvidar();
    for (const std::string& f : s.conductor.faltas())
        ADD_FAILURE() << f;
    s.conductor.faltas().clear();
}

// The lines that the Export to TXT of the window of Graphics on page `pagina` writes into `nombre`; the window is
// closed again.
std::vector<QStringList> exportada(Sesion& s, const fs::path& carpeta, const char* pagina, const char* forma,
                                   std::vector<std::string> variables, const char* nombre) {
    QWidget* w = abrir(s, "Graphics", pagina, forma, std::move(variables));
    if (w == nullptr) return {};
    exportarVentana(s, w, carpeta / nombre);
    cerrar(s);
    return lineasExportadas(carpeta / nombre);
}

// The exports of these windows (the current wave form, the bursts of the leakages, one series of harmonics or
// of voltage bands) write what the window shows of the recording.
TEST_F(Paginas, TheExportsOfTheseWindowsWriteTheRecordedValues) {
    Sesion s({fichero}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    // The current wave form: a line per phase, in amperes to three decimals, and the neutral's.
    auto l = exportada(s, carpeta.path(), "Harmonics", "WMiGraficaFOAN", {"Current wave form"}, "current.txt");
    ASSERT_GE(l.size(), 4u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(l[size_t(k)].mid(0, 3),
                  (QStringList{"01.03.2024", "00:00:00", QStringLiteral("Current Phase %1 (A)").arg(k + 1)}));
        const std::vector<double> v = cifras(l[size_t(k)], 3);
        ASSERT_EQ(v.size(), size_t(kPuntos));
        for (int i = 0; i < kPuntos; ++i)
            EXPECT_NEAR(v[size_t(i)], unCiclo(k + 3)[size_t(i)] * kAmperios, 0.0005 + 1e-9) << k << " " << i;
    }
    const std::vector<double> neutral = cifras(l[3], 3);
    ASSERT_EQ(neutral.size(), size_t(kPuntos));
    for (int i = 0; i < kPuntos; ++i)
        EXPECT_NEAR(neutral[size_t(i)], neutro()[size_t(i)] * kAmperios, 0.0005 + 1e-9) << i;

    // The leakages: the shown record's current and voltage cycle, as recorded.
    l = exportada(s, carpeta.path(), "Leakages", "WMiGraficaVEF", {}, "leakages.txt");
    ASSERT_EQ(l.size(), 2u);
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_TRUE(l[size_t(slot)][2].contains(slot == 0 ? QLatin1String("Leakage current")
                                                          : QLatin1String("Leakage voltage")));
        const std::vector<double> v = cifras(l[size_t(slot)], 4);
        const Words o = fuga(slot, 0);
        ASSERT_EQ(v.size(), o.size());
        for (size_t i = 0; i < o.size(); ++i)
            EXPECT_EQ(v[i], o[i]) << slot << " " << i;
    }

    // The day's maxima of the record shown, and its distribution curve.
    l = exportada(s, carpeta.path(), "cvsmax (3 seg)", "WMiGraficaARMH24", {}, "maxima.txt");
    ASSERT_EQ(l.size(), 2u);
    ASSERT_EQ(l[0].size(), 2 + kOrdenes);
    for (int o = 0; o < kOrdenes; ++o) {
        EXPECT_EQ(l[0][2 + o], QStringLiteral("Harmonics 3 sec. L1 Harmonic %1 (V)").arg(o + 2));
        EXPECT_NEAR(cifras(l[1], 2).at(size_t(o)), maximo(o, 0) / 10.0, 0.0005) << o;
    }
    l = exportada(s, carpeta.path(), "Statistical distribution curve L1", "WMiGraficaARMH24", {}, "distribution.txt");
    ASSERT_EQ(l.size(), 2u);
    ASSERT_EQ(l[0].size(), 2 + kClases);
    EXPECT_EQ(l[0][2 + 10], QStringLiteral("Statistical distribution curve L1: Harmonic 2 [5.0 V - 5.5 V] (%)"));
    const Words h = histograma(0);
    const std::vector<double> v = cifras(l[1], 2);
    ASSERT_EQ(v.size(), size_t(kClases));
    for (int i = 0; i < kClases; ++i) {
        const int coma = static_cast<int>(l[1][2 + i].indexOf(QLatin1Char(',')));
        const double media = coma < 0 ? 0.5 : 0.5 * std::pow(10.0, -(l[1][2 + i].size() - coma - 1));
        EXPECT_NEAR(v[size_t(i)], 100.0 * h[size_t(i)] / (kClases - 1 + 50), media + 1e-9) << i;
    }
    cerrar(s);
}

// A trend grouped by days from the tool bar and stepped to the second day exports that day's rows alone.
TEST_F(Paginas, ATrendGroupedByDaysExportsTheDayShown) {
    fx::stdgen::Options o;
    o.periodo = 3600;
    o.registros = 72; // three days of hourly records
    fx::stdgen::Resumen r;
    std::string error;
    const std::string dias = (carpeta / "days.std").string();
    ASSERT_TRUE(fx::stdgen::generar(o, dias, r, error)) << error;
    Sesion s({dias}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = abrir(s, "Graphics", "Voltage", "WMiGrafica");
    ASSERT_NE(w, nullptr);
    for (const char* siguiente : {"Divide by Weeks", "Divide by Days", "Divide by Hours"}) {
        pulsar(w, "Group"); // months, weeks, then days
        EXPECT_EQ(sugerencia(w, "Group"), QLatin1String(siguiente));
    }
    pulsar(w, "Next");
    exportarVentana(s, w, carpeta / "day2.txt");
    const auto l = lineasExportadas(carpeta / "day2.txt");
    ASSERT_EQ(l.size(), 1u + 24u);
    EXPECT_EQ(l[0].mid(0, 2), (QStringList{"Date", "Time"}));
    for (int h = 0; h < 24; ++h) {
        ASSERT_GE(l[size_t(h) + 1].size(), 3);
        EXPECT_EQ(l[size_t(h) + 1].mid(0, 2),
                  (QStringList{"02.01.2023", QStringLiteral("%1:00:00").arg(h, 2, 10, QLatin1Char('0'))}));
    }
    cerrar(s);
}

} // namespace

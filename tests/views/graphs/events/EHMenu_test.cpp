// The events-history graph from the main window's menu over the event file of the sample generator, grouped by
// weeks with the window's Group button: every page's highest event is drawn in its phase's colour, inside the
// plot area and clear of the legend, offscreen and on a real X server.
#include "tests/shipped/sesion.h"
#include "tests/support/fxtest.h"
#include "tools/pilot/Piloto.h"
#include "tools/stdgen/stdgen.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QToolBar>
#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fxshipped::Sesion;

namespace {

QString titulo(QCustomPlot* p) {
    // The first text element of the layout is taken as the title; cells holding something else
    // fail the cast and are passed over.
    for (int i = 0; i < p->plotLayout()->elementCount(); ++i)
        if (auto* t = qobject_cast<QCPTextElement*>(p->plotLayout()->elementAt(i))) return t->text();
    return {};
}

// Clicks the toolbar button with the mouse instead of triggering the action, so a hidden or
// disabled button fails. A failed ASSERT leaves this helper but not the test that called it.
void pulsarBoton(QWidget* ventana, const char* accion) {
    auto* barra = ventana->findChild<QToolBar*>(QStringLiteral("Botones"));
    ASSERT_NE(barra, nullptr);
    QAction* a = ventana->findChild<QAction*>(QString::fromLatin1(accion));
    ASSERT_NE(a, nullptr) << accion;
    QWidget* boton = barra->widgetForAction(a);
    ASSERT_TRUE(boton && boton->isVisible() && boton->isEnabled()) << accion;
    QTest::mouseClick(boton, Qt::LeftButton);
    fx::pilot::procesar();
}

// The page's highest point of the event series, as drawn: its pixel, its colour and its marker's size.
struct Punto {
    QPointF en;
    QColor color;
    double tamano = 0;
    // Below any real value, so the first point in range is taken.
    double valor = -1e300;
    bool hay = false;
};

// Looks through the points within the axis ranges shown, so the result belongs to the current
// page; among equal values the first one found stays.
Punto maximo(QCustomPlot* p) {
    Punto m;
    for (int g = 0; g < p->graphCount(); ++g) {
        QCPGraph* grafo = p->graph(g);
        // Graphs without markers or without a name are not event series and would give a false
        // highest point.
        if (grafo->scatterStyle().isNone() || grafo->name().isEmpty()) continue;
        const QCPRange x = grafo->keyAxis()->range();
        const QCPRange y = grafo->valueAxis()->range();
        for (const QCPGraphData& d : *grafo->data())
            if (x.contains(d.key) && y.contains(d.value) && d.value > m.valor) {
                m.valor = d.value;
                m.en = QPointF(grafo->keyAxis()->coordToPixel(d.key), grafo->valueAxis()->coordToPixel(d.value));
                const QCPScatterStyle& e = grafo->scatterStyle();
                // A filled marker shows its brush colour and an open one its pen colour; with
                // neither set, the graph's own pen is taken.
                m.color = e.brush().style() != Qt::NoBrush ? e.brush().color() : e.pen().color();
                if (e.pen().style() == Qt::NoPen && e.brush().style() == Qt::NoBrush) m.color = grafo->pen().color();
                m.tamano = e.size();
                m.hay = true;
            }
    }
    return m;
}

class EHMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing program skips the test body, but TearDown still runs.
        if (const std::string falta = fxshipped::prepararPrograma(); !falta.empty())
            GTEST_SKIP() << falta << " is not built";
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = 21 * 144; // three weeks from Sunday 1 January 2023
        o.armonicos = 0;
        o.muestrario = true; // a swell every afternoon: each page's highest point
        o.eventos = (carpeta / "events.std").string();
        fx::stdgen::Resumen r;
        std::string error;
        ASSERT_TRUE(fx::stdgen::generar(o, (carpeta / "weeks.std").string(), r, error)) << error;
        // Without a swell in the sample the highest point would prove nothing.
        ASSERT_GT(r.sobretensiones, 0);
        eventos = o.eventos;
    }
    void TearDown() override { fxshipped::clave().deleteValue("NOVERWIZZARD"); }
    fxtest::TempDir carpeta;
    std::string eventos;
};

} // namespace

TEST_F(EHMenu, EachWeeksHighestEventIsDrawnUncovered) {
    // Must match the test's own name: it is the filter with which the second run picks this test.
    const char* const caso = "EHMenu.EachWeeksHighestEventIsDrawnUncovered";
    // Tells the two runs apart: the first starts the second under a virtual X server, and the
    // second, already on xcb, returns before starting another.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    {
        Sesion s({eventos}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        // The answer to the variable choice is prepared before the menu is used, because the
        // choice comes up while the menu command is being handled.
        s.conductor.esperar(fx::pilot::elegirVariables("", "Events", {"Events history"}));
        ASSERT_TRUE(fx::pilot::elegirMenu(s.principal, "Graficas2", QStringLiteral("Graphics")));
        fx::pilot::procesar();
        const std::vector<QWidget*> v = fx::pilot::ventanas(s.principal);
        ASSERT_EQ(v.size(), 1u);
        QWidget* w = v[0];
        ASSERT_EQ(w->objectName(), QStringLiteral("WMiGraficaEH"));
        auto* p = w->findChild<QCustomPlot*>();
        ASSERT_NE(p, nullptr);
        // Each press moves to another grouping, so six presses bound the search. The chart is
        // looked up again after each one in case the window has replaced it.
        for (int k = 0; k < 6 && !titulo(p).contains(QStringLiteral("Weeks")); ++k) {
            pulsarBoton(w, "Group");
            p = w->findChild<QCustomPlot*>();
        }
        ASSERT_TRUE(titulo(p).contains(QStringLiteral("Weeks"))) << titulo(p).toStdString();
        const fs::path fotos = fs::path(FXTEST_BUILD_DIR) / "screenshots";
        fs::create_directories(fotos);
        int paginas = 0;
        // The break skips the increment, so paginas ends as the index of the last page seen: 2
        // means three pages.
        for (;; ++paginas) {
            SCOPED_TRACE(titulo(p).toStdString());
            fx::pilot::procesar();
            const QImage foto = p->grab().toImage();
            foto.save(QString::fromStdString(
                (fotos / ("events-history-week" + std::to_string(paginas) + (x11 ? "-x11" : "") + ".png")).string()));
            const Punto m = maximo(p);
            ASSERT_TRUE(m.hay);
            const double dpr = foto.devicePixelRatio();
            // The point is in logical pixels and the picture in device pixels: at a ratio of 2,
            // (100, 50) is read at (200, 100).
            const QPoint px((m.en * dpr).toPoint());
            ASSERT_TRUE(foto.rect().contains(px));
            EXPECT_EQ(foto.pixelColor(px).rgb(), m.color.rgb())
                << "the highest point (" << m.valor << ") at " << px.x() << "," << px.y() << " shows "
                << foto.pixelColor(px).name().toStdString() << " for " << m.color.name().toStdString();
            // Its whole marker within the plot area, and no legend over it.
            const QRect area = p->axisRect(0)->rect();
            // Pixel rows grow downwards, so the marker's top is its centre minus half its size.
            EXPECT_GE(m.en.y() - m.tamano / 2, area.top()) << "the marker's top above the plot area";
            // A QRect's right() is its last column, one less than the true edge, hence the 1.
            EXPECT_LE(m.en.x() + m.tamano / 2, area.right() + 1) << "the marker's end beyond the plot area";
            for (QCPLegend* l : p->findChildren<QCPLegend*>()) {
                if (!l->visible()) continue;
                EXPECT_FALSE(l->outerRect().contains(m.en.toPoint())) << "under the legend";
            }
            auto* siguiente = w->findChild<QAction*>(QStringLiteral("Next"));
            if (siguiente == nullptr || !siguiente->isEnabled() || paginas >= 4) break;
            pulsarBoton(w, "Next");
            p = w->findChild<QCustomPlot*>();
        }
        EXPECT_GE(paginas, 2) << "three weeks, several pages";
        for (const std::string& f : s.conductor.faltas()) ADD_FAILURE() << f;
        s.principal.CerrarVistas();
        fx::pilot::procesar();
    }
    if (x11) return;
    if (!fxtest::havePeer("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (xvfb)";
    // From a display number of its own upwards, so that binaries run side by side do not race for one.
    std::string salida;
    // The number lies between 100 and 899: process 12345 gives 345 and starts at 445. With -a the
    // next free display is tried if that one is taken.
    const int rc = fxtest::run("xvfb-run -a -n " + std::to_string(100 + getpid() % 800) +
                                   " -s '-screen 0 1280x1024x24' env QT_QPA_PLATFORM=xcb '" +
                                   fs::read_symlink("/proc/self/exe").string() + "' --gtest_filter=" + caso + " 2>&1",
                               &salida);
    EXPECT_EQ(rc, 0) << salida;
    // The exit code is also 0 when the test was skipped or the filter matched nothing, so the
    // count of passed tests is checked too.
    EXPECT_NE(salida.find("[  PASSED  ] 1 test"), std::string::npos) << salida;
}

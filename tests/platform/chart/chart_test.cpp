#include "platform/chart/Grafico.h"
#include "platform/chart/Modelo.h"
#include "platform/chart/pegrp.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "tests/support/fxtest.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QRubberBand>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using fx::chart::Grafico;
using fx::chart::Modelo;

// ---- model ----

TEST(ChartModel, EveryArrayPropertyOfTheWindowsRoundTrips) {
    struct Caso {
        int propiedad;
        fx::chart::Elemento elemento;
    };
    // The array properties that the graph, harmonics and event windows set or read.
    const Caso casos[] = {
        {2125, fx::chart::Elemento::Texto},    {2130, fx::chart::Elemento::Texto},
        {3003, fx::chart::Elemento::Entero},   {3403, fx::chart::Elemento::Entero},
        {2190, fx::chart::Elemento::Entero},
        {2612, fx::chart::Elemento::Entero},   {2624, fx::chart::Elemento::Entero},
        {2630, fx::chart::Elemento::Texto},    {2631, fx::chart::Elemento::Texto},
        {2634, fx::chart::Elemento::Flotante}, {3001, fx::chart::Elemento::Entero},
        {3002, fx::chart::Elemento::Entero},   {3007, fx::chart::Elemento::Flotante},
        {3013, fx::chart::Elemento::Doble},    {3014, fx::chart::Elemento::Doble},
        {3055, fx::chart::Elemento::Doble},    {3060, fx::chart::Elemento::Doble},
        {3080, fx::chart::Elemento::Entero},   {3212, fx::chart::Elemento::Doble},
        {3218, fx::chart::Elemento::Doble},    {3219, fx::chart::Elemento::Texto},
        {3221, fx::chart::Elemento::Entero},   {3222, fx::chart::Elemento::Entero},
        {3236, fx::chart::Elemento::Entero},   {3246, fx::chart::Elemento::Entero},
        {3248, fx::chart::Elemento::Doble},    {3249, fx::chart::Elemento::Doble},
        {3258, fx::chart::Elemento::Entero},   {3268, fx::chart::Elemento::Doble},
        {3270, fx::chart::Elemento::Entero},   {3271, fx::chart::Elemento::Entero},
        {3284, fx::chart::Elemento::Doble},    {3285, fx::chart::Elemento::Doble},
        {3291, fx::chart::Elemento::Doble},    {3292, fx::chart::Elemento::Doble},
        {3620, fx::chart::Elemento::Doble},    {3625, fx::chart::Elemento::Doble},
        {3656, fx::chart::Elemento::Doble},
    };
    for (const Caso& c : casos) {
        Modelo m;
        ASSERT_EQ(fx::chart::elementoDe(c.propiedad), c.elemento) << c.propiedad;
        switch (c.elemento) {
        case fx::chart::Elemento::Doble: {
            const double v[3] = {-9999.9, 0.5, 45351.25};
            ASSERT_TRUE(m.setArray(c.propiedad, v, 3));
            double w[3] = {};
            EXPECT_EQ(m.getArray(c.propiedad, w, 3), 3);
            EXPECT_EQ(std::memcmp(v, w, sizeof v), 0) << c.propiedad;
            const double x = 7.25;
            EXPECT_TRUE(m.setCell(c.propiedad, 4, &x)); // grows with zeros
            double y = 0;
            EXPECT_TRUE(m.getCell(c.propiedad, 4, &y));
            EXPECT_EQ(y, 7.25);
            EXPECT_TRUE(m.getCell(c.propiedad, 3, &y));
            EXPECT_EQ(y, 0.0);
            EXPECT_FALSE(m.getCell(c.propiedad, 5, &y));
            break;
        }
        case fx::chart::Elemento::Flotante: {
            const float v[2] = {0.95f, 0.6f};
            ASSERT_TRUE(m.setArray(c.propiedad, v, 2));
            float w[2] = {};
            EXPECT_EQ(m.getArray(c.propiedad, w, 2), 2);
            EXPECT_EQ(w[1], 0.6f) << c.propiedad;
            break;
        }
        case fx::chart::Elemento::Entero: {
            const int32_t v[4] = {-1, 0x00FF8000, 3, 12};
            ASSERT_TRUE(m.setArray(c.propiedad, v, 4));
            int32_t w[2] = {};
            EXPECT_EQ(m.getArray(c.propiedad, w, 2), 4); // two copied, four held
            EXPECT_EQ(w[0], -1);
            EXPECT_EQ(w[1], v[1]) << c.propiedad;
            int32_t celda = 0;
            EXPECT_TRUE(m.getCell(c.propiedad, 3, &celda));
            EXPECT_EQ(celda, 12);
            break;
        }
        case fx::chart::Elemento::Texto: {
            ASSERT_TRUE(m.setArray(c.propiedad, "V1\tI1\t", 2));
            EXPECT_EQ(m.texts(c.propiedad), (std::vector<std::string>{"V1", "I1"})) << c.propiedad;
            char b[16] = {};
            EXPECT_EQ(m.getArray(c.propiedad, b, sizeof b), 7);
            EXPECT_STREQ(b, "V1\tI1\t");
            EXPECT_EQ(m.getArray(c.propiedad, b, 4), 7); // cut, still terminated
            EXPECT_STREQ(b, "V1\t");
            EXPECT_TRUE(m.setCell(c.propiedad, 3, "|h5"));
            char celda[8] = {};
            EXPECT_TRUE(m.getCell(c.propiedad, 3, celda, sizeof celda));
            EXPECT_STREQ(celda, "|h5");
            EXPECT_TRUE(m.getCell(c.propiedad, 2, celda, sizeof celda));
            EXPECT_STREQ(celda, "");
            break;
        }
        }
    }
}

TEST(ChartModel, ASeriesSetAgainHoldsOnlyItsLastValues) {
    // Larger, smaller, far smaller, empty, larger again, from bytes that do not line up, over a number.
    const std::vector<int> tamanyos = {6, 4, 1, 0, 9, 3, 5};
    Modelo m;
    m.setInt(3013, 5);
    for (size_t k = 0; k < tamanyos.size(); ++k) {
        const int n = tamanyos[k];
        std::vector<double> v;
        for (int j = 0; j < n; ++j) v.push_back(k * 100.0 + j + 0.5);
        const bool desalineado = k == 5;
        std::vector<unsigned char> bytes(sizeof(double) * v.size() + 1);
        if (!v.empty()) std::memcpy(bytes.data() + 1, v.data(), sizeof(double) * v.size());
        ASSERT_TRUE(m.setArray(3013, desalineado ? static_cast<const void*>(bytes.data() + 1) : v.data(), n));
        EXPECT_EQ(m.doubles(3013), v) << "set " << k;
        std::vector<double> w(12, -1.0);
        EXPECT_EQ(m.getArray(3013, w.data(), 12), n);
        EXPECT_TRUE(std::equal(v.begin(), v.end(), w.begin()));
        double celda = 0;
        EXPECT_FALSE(m.getCell(3013, n, &celda)) << "set " << k; // nothing of a longer set before
    }
    // A cell past the end grows the array with zeros, never with values of an earlier set.
    const double x = 1.5;
    ASSERT_TRUE(m.setCell(3013, 7, &x));
    EXPECT_EQ(m.doubles(3013), (std::vector<double>{600.5, 601.5, 602.5, 603.5, 604.5, 0, 0, 1.5}));
}

TEST(ChartModel, IntegersTextsAndAxesAndBadInput) {
    Modelo m;
    // Integer properties of the windows' set-up, any number.
    const int enteros[] = {2115, 2120, 2155, 2165, 2170, 2180, 2240, 2320, 2325, 2335, 2340, 2435, 2600, 2605,
                           2617, 2618, 2619, 2620, 2622, 2623, 2632, 3016, 3017, 3018, 3029, 3032, 3046, 3057,
                           3064, 3069, 3100, 3111, 3205, 3208, 3210, 3223, 3226, 3227, 3228, 3231, 3232, 3233,
                           3234, 3242, 3243, 3244, 3269, 3282, 3283, 3290, 3416, 3610, 3615, 3642, 3652};
    for (int p : enteros) {
        EXPECT_EQ(m.getInt(p), 0) << p;
        m.setInt(p, p * 7 - 20000);
    }
    for (int p : enteros)
        EXPECT_EQ(m.getInt(p), p * 7 - 20000) << p;
    for (int p : {2105, 2110, 3000, 3056}) {
        m.setText(p, "Tensi\xC3\xB3n " + std::to_string(p));
        EXPECT_EQ(m.text(p), "Tensi\xC3\xB3n " + std::to_string(p));
    }

    // Per-axis properties follow 3006.
    Modelo e;
    const double bajo[2] = {-0.0001, 0.0};
    for (int eje = 0; eje < 3; ++eje) {
        e.setInt(3006, eje);
        e.setText(3005, "U" + std::to_string(eje));
        e.setInt(3090, eje + 1);
        e.setInt(3045, 1);
        e.setInt(3050, eje);
        e.setArray(3055, &bajo[eje % 2], 1);
    }
    for (int eje = 0; eje < 3; ++eje) {
        EXPECT_EQ(e.text(3005, eje), "U" + std::to_string(eje));
        EXPECT_EQ(e.getInt(3090, eje), eje + 1);
        EXPECT_EQ(e.getInt(3050, eje), eje);
        EXPECT_EQ(e.doubles(3055, eje), std::vector<double>{bajo[eje % 2]});
    }
    e.setInt(3006, 1);
    EXPECT_EQ(e.text(3005), "U1");
    EXPECT_EQ(e.getInt(3090), 2);

    // Refused: unknown array property, negative or absurd counts, null data with a count.
    const double d = 1;
    EXPECT_FALSE(m.setArray(2105, &d, 1));
    EXPECT_FALSE(m.setArray(9999, &d, 1));
    EXPECT_EQ(m.getArray(9999, nullptr, 0), -1);
    EXPECT_FALSE(m.setArray(3013, &d, -1));
    EXPECT_FALSE(m.setArray(3013, &d, Modelo::kMaxElementos + 1));
    EXPECT_FALSE(m.setArray(3013, nullptr, 3));
    EXPECT_FALSE(m.setCell(3013, -1, &d));
    EXPECT_TRUE(m.setArray(3013, nullptr, 0));
    EXPECT_TRUE(m.doubles(3013).empty());
    EXPECT_EQ(m.getArray(3013, nullptr, 0), 0);
}

// ---- entry points ----

// The library as a window finds it: in the program folder.
fx::loader::Library cargar() {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    return fx::loader::Library::load(fx::chart::kLibreria);
}

struct Api {
    fx::loader::Library lib = cargar();
    template <typename F> F* f(const char* nombre) {
        auto* p = lib.entry<F>(nombre);
        EXPECT_NE(p, nullptr) << nombre;
        return p;
    }
};

TEST(ChartLibrary, ExportsEveryEntryPointByName) {
    Api api;
    ASSERT_TRUE(api.lib.isLoaded()) << api.lib.status().message;
    for (const char* n : {"PEcreate",
                          "PEdestroy",
                          "PEnset",
                          "PEnget",
                          "PEvset",
                          "PEvget",
                          "PEvsetcell",
                          "PEvgetcell",
                          "PEvgetcellEx",
                          "PEszset",
                          "PEszget",
                          "PEreinitialize",
                          "PEresetimage",
                          "PEresetimageEx",
                          "PEgetmeta",
                          "PEcreateserialdate",
                          "PEdecipherserialdate",
                          "PEprintgraph",
                          "PElaunchprintdialog",
                          "PEsavetofile",
                          "PEstorepartial"})
        EXPECT_NE(api.lib.find(n), nullptr) << n;
}

TEST(ChartLibrary, HandlesCellsTextsAndSerialDates) {
    QWidget padre;
    const PERect r{0, 0, 300, 200};
    EXPECT_EQ(PEcreate(303, 0, &r, &padre, 1), 0);
    const int32_t h = PEcreate(304, 0, &r, &padre, 1);
    ASSERT_NE(h, 0);
    auto* g = padre.findChild<Grafico*>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->property("PEhandle").toInt(), h);
    EXPECT_EQ(g->geometry(), QRect(0, 0, 300, 200));

    EXPECT_EQ(PEnset(h, 2115, 2), 1);
    EXPECT_EQ(PEnset(h, 2120, 3), 1);
    const double y[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(PEvset(h, 3014, y, 6), 1);
    double celda = 0;
    EXPECT_EQ(PEvgetcellEx(h, 3014, 1, 2, &celda), 1);
    EXPECT_EQ(celda, 6.0);
    EXPECT_EQ(PEvgetcellEx(h, 3014, 2, 0, &celda), 0); // past the data
    double buffer[6] = {};
    EXPECT_EQ(PEvget(h, 3014, buffer, 6), 6);
    EXPECT_EQ(buffer[3], 4.0);
    EXPECT_EQ(PEszset(h, 3005, "%Vn"), 1);
    char texto[3] = {'x', 'x', 'x'};
    EXPECT_EQ(PEszget(h, 3005, texto, sizeof texto), 3); // the length it has, cut to the buffer
    EXPECT_STREQ(texto, "%V");
    EXPECT_EQ(PEreinitialize(h), 1);
    EXPECT_EQ(PEresetimage(h, 0, 0), 1);
    EXPECT_EQ(PEresetimageEx(h, 640, 480, 0, 0), 1);
    auto* meta = static_cast<QPicture*>(PEgetmeta(h));
    ASSERT_NE(meta, nullptr);
    EXPECT_FALSE(meta->isNull());
    EXPECT_LE(meta->boundingRect().width(), 640);
    EXPECT_GT(meta->boundingRect().width(), 300);

    EXPECT_EQ(PEdestroy(h), 1);
    EXPECT_EQ(padre.findChild<Grafico*>(), nullptr);
    // A handle of a chart that is gone does nothing.
    EXPECT_EQ(PEnset(h, 2115, 1), 0);
    EXPECT_EQ(PEnget(h, 2115), 0);
    EXPECT_EQ(PEgetmeta(h), nullptr);
    EXPECT_EQ(PEdestroy(h), 0);
    // A chart its parent took along is gone too.
    const int32_t h2 = [] {
        QWidget otro;
        return PEcreate(304, 0, nullptr, &otro, 1);
    }();
    EXPECT_EQ(PEnset(h2, 2115, 1), 0);

    struct Fecha {
        int32_t campos[6];
        double serial;
    };
    const Fecha fechas[] = {
        {{12, 30, -1, 0, 0, 0}, 0.0},
        {{3, 1, 0, 0, 0, 0}, 61.0},
        {{2, 29, 124, 12, 0, 0}, 45351.5},
        {{1, 1, 99, 0, 10, 0}, 36161.0 + 600.0 / 86400},
        {{12, 31, 199, 23, 59, 59}, 73050.0 + 86399.0 / 86400},
    };
    for (const Fecha& f : fechas) {
        double s = -1;
        EXPECT_EQ(PEcreateserialdate(&s, f.campos, 2), 1);
        EXPECT_NEAR(s, f.serial, 1e-9);
        int32_t vuelta[6] = {};
        const double casi = f.serial + 0.4 / 86400; // rounds to the second
        EXPECT_EQ(PEdecipherserialdate(&casi, vuelta, 2), 1);
        EXPECT_EQ(std::vector<int32_t>(vuelta, vuelta + 6), std::vector<int32_t>(f.campos, f.campos + 6));
    }
    double s = 0;
    const int32_t malos[6] = {13, 1, 100, 0, 0, 0};
    EXPECT_EQ(PEcreateserialdate(&s, malos, 2), 0);
    EXPECT_EQ(PEcreateserialdate(&s, fechas[0].campos, 1), 0);
}

// ---- drawing ----

QColor color(int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void mostrar(Grafico& g) {
    g.reinicializar();
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.redibujar();
}

// Whether a column of the image holds a pixel near the colour, within rows [y0, y1].
bool columnaTiene(const QImage& img, int x, int y0, int y1, const QColor& c) {
    for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y) {
        const QColor p = img.pixelColor(x, y);
        if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) <
            60)
            return true;
    }
    return false;
}

// Two series of 6 points on one axis; series 0 lacks point 2, series 1 jumps from x 2 to x 8 (wider than the gap
// span of 1.5).
void dosSeriesConHueco(Modelo& m) {
    m.setInt(2115, 2);
    m.setInt(2120, 6);
    m.setDoubles(3013, {0, 1, 2, 3, 4, 5, 0, 1, 2, 8, 9, 10});
    m.setDoubles(3014, {1, 1, -9999.9, 1, 1, 1, 2, 2, 2, 2, 2, 2});
    m.setDoubles(3268, {-9999.9});
    m.setDoubles(3656, {-9999.9});
    m.setDoubles(3212, {1.5});
}

TEST(ChartDrawing, NoDataPointsAndWideStepsAreNotJoined) {
    Grafico g;
    g.resize(640, 400);
    Modelo& m = g.modelo();
    dosSeriesConHueco(m);
    m.setInts(2190, {0x0000FF, 0xFF0000}); // red, blue
    m.setInt(3006, 0);
    m.setInt(3050, 3);
    m.setDoubles(3055, {0.0});
    m.setDoubles(3060, {3.0});
    m.setInt(2340, 0xFFFFFF);
    mostrar(g);
    const QImage img = g.grab().toImage();
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    img.save(QString::fromStdString((dir / "chart-gaps.png").string()));

    QCPAxis* x = g.plot()->axisRect(0)->axis(QCPAxis::atBottom);
    QCPAxis* y = g.plot()->axisRect(0)->axis(QCPAxis::atLeft);
    const auto px = [&](double v) { return static_cast<int>(std::lround(x->coordToPixel(v))); };
    const int fila0 = static_cast<int>(std::lround(y->coordToPixel(1)));
    const int fila1 = static_cast<int>(std::lround(y->coordToPixel(2)));
    const QColor rojo = color(0x0000FF), azul = color(0xFF0000);
    // Drawn where it should be...
    EXPECT_TRUE(columnaTiene(img, px(0.5), fila0 - 2, fila0 + 2, rojo));
    EXPECT_TRUE(columnaTiene(img, px(3.5), fila0 - 2, fila0 + 2, rojo));
    EXPECT_TRUE(columnaTiene(img, px(1.5), fila1 - 2, fila1 + 2, azul));
    EXPECT_TRUE(columnaTiene(img, px(9.5), fila1 - 2, fila1 + 2, azul));
    // ...and not over the missing point nor across the wide step.
    EXPECT_FALSE(columnaTiene(img, px(1.6), fila0 - 2, fila0 + 2, rojo));
    EXPECT_FALSE(columnaTiene(img, px(2.4), fila0 - 2, fila0 + 2, rojo));
    EXPECT_FALSE(columnaTiene(img, px(5.0), fila1 - 2, fila1 + 2, azul));
    EXPECT_FALSE(columnaTiene(img, px(7.0), fila1 - 2, fila1 + 2, azul));
    // The manual y range of the axis holds.
    EXPECT_EQ(y->range().lower, 0.0);
    EXPECT_EQ(y->range().upper, 3.0);
}

// Points of a line series with a colour of their own (a disturbance's tests) are drawn in it: the strokes that
// reach them, while the rest of the line and the cursor keep the series.
TEST(ChartDrawing, PointColoursOnALineSeries) {
    Grafico g;
    g.resize(640, 400);
    Modelo& m = g.modelo();
    m.setInt(2115, 1);
    m.setInt(2120, 12);
    m.setDoubles(3013, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    m.setDoubles(3014, {1, 1, 1, 0.4, 0.4, 0.4, 1, 1, -9999.9, 2, 1, 1});
    m.setDoubles(3268, {-9999.9});
    m.setDoubles(3656, {-9999.9});
    m.setInts(2190, {0xFF0000}); // blue
    m.setInts(3271, {5});        // 2 pixels wide, whole pixels however the line falls
    // Points 4 and 5 of the low run in green, point 9 after the missing one and point 11 in magenta.
    m.setInts(3258, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0x008000, 0x008000, 0xFF0000, 0xFF0000, 0xFF0000,
                     0xFF00FF, 0xFF0000, 0xFF00FF});
    m.setInt(3006, 0);
    m.setInt(3050, 3);
    m.setDoubles(3055, {0.0});
    m.setDoubles(3060, {2.5});
    m.setInt(2340, 0xFFFFFF);
    mostrar(g);
    const QImage img = g.grab().toImage();
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    img.save(QString::fromStdString((dir / "chart-point-colours.png").string()));

    QCPAxis* x = g.plot()->axisRect(0)->axis(QCPAxis::atBottom);
    QCPAxis* y = g.plot()->axisRect(0)->axis(QCPAxis::atLeft);
    const auto px = [&](double v) { return static_cast<int>(std::lround(x->coordToPixel(v))); };
    const auto fila = [&](double v) { return static_cast<int>(std::lround(y->coordToPixel(v))); };
    const QColor azul = color(0xFF0000), verde = color(0x008000), magenta = color(0xFF00FF);
    const int bajo = fila(0.4), uno = fila(1), dos = fila(2);
    EXPECT_TRUE(columnaTiene(img, px(4.5), bajo - 2, bajo + 2, verde));
    EXPECT_FALSE(columnaTiene(img, px(4.5), bajo - 2, bajo + 2, azul));
    EXPECT_TRUE(columnaTiene(img, px(3.5), bajo - 2, bajo + 2, verde)); // the stroke that reaches point 4
    for (double en : {2.5, 5.5}) {                                         // down to point 3, up to point 6
        EXPECT_TRUE(columnaTiene(img, px(en), uno - 2, bajo + 2, azul)) << en;
        EXPECT_FALSE(columnaTiene(img, px(en), uno - 2, bajo + 2, verde)) << en;
    }
    // Point 9 follows a gap: no stroke reaches it, and the one from it is point 10's.
    EXPECT_TRUE(columnaTiene(img, px(9.5), dos - 2, uno + 2, azul));
    EXPECT_FALSE(columnaTiene(img, px(9.5), dos - 2, uno + 2, magenta));
    EXPECT_TRUE(columnaTiene(img, px(10.5), uno - 2, uno + 2, magenta));
    EXPECT_TRUE(columnaTiene(img, px(1.5), uno - 2, uno + 2, azul));
    EXPECT_FALSE(columnaTiene(img, px(1.5), 0, img.height() - 1, magenta));
    EXPECT_FALSE(columnaTiene(img, px(8.0), 0, img.height() - 1, magenta)); // nothing across the missing value
    // The series stays graph 0, the cursor's, with every point.
    EXPECT_EQ(g.plot()->graph(0)->pen().color(), azul);
    int puntos = 0;
    for (const QCPGraphData& d : *g.plot()->graph(0)->data()) puntos += !std::isnan(d.value);
    EXPECT_EQ(puntos, 11);
}

// Points keep half their mark off the frame at whatever size the chart is shown: one drawn at 640 x 400 and
// then shown at 640 x 120 takes its margin again, and a point at an end of an x range the window fixes (an axis
// of 0 to 1000 with its longest event a hair before 1000) is kept off the frame too.
TEST(ChartDrawing, PointsKeepOffTheFrameAfterAResizeAndAtAFixedXEnd) {
    Grafico g;
    g.resize(640, 400);
    Modelo& m = g.modelo();
    m.setInt(2115, 1);
    m.setInt(2120, 3);
    m.setInt(fx::chart::kEstiloEje, fx::chart::kEstiloPuntos);
    m.setDoubles(3013, {0, 500, 999.99875});
    m.setDoubles(3014, {0, 50, 100});
    m.setInt(fx::chart::kEscalaManualX, 3);
    m.setDoubles(fx::chart::kMinimoX, {0.0});
    m.setDoubles(fx::chart::kMaximoX, {1000.0});
    mostrar(g);
    auto fuera = [&g] {
        int n = 0;
        QCPGraph* grafo = g.plot()->graph(0);
        const QRectF r = grafo->keyAxis()->axisRect()->rect();
        const double medio = grafo->scatterStyle().size() / 2;
        for (const QCPGraphData& d : *grafo->data()) {
            const double px = grafo->keyAxis()->coordToPixel(d.key), py = grafo->valueAxis()->coordToPixel(d.value);
            n += !(px >= r.left() + medio && px <= r.right() - medio && py >= r.top() + medio &&
                   py <= r.bottom() - medio);
        }
        return n;
    };
    ASSERT_FALSE(g.plot()->graph(0)->scatterStyle().isNone());
    EXPECT_EQ(fuera(), 0);
    g.resize(640, 120);
    QApplication::processEvents();
    g.plot()->replot(QCustomPlot::rpImmediateRefresh);
    EXPECT_EQ(fuera(), 0);
}

TEST(ChartDrawing, AxesSplitByTheirSeriesCounts) {
    Grafico g;
    g.resize(600, 600);
    Modelo& m = g.modelo();
    m.setInt(2115, 3);
    m.setInt(2120, 2);
    m.setDoubles(3013, {45000, 45001, 45000, 45001, 45000, 45001});
    m.setDoubles(3014, {230, 231, 229, 232, 5, 6});
    m.setInts(3001, {2, 1});
    const float p[2] = {2.0f / 3, 1.0f / 3};
    m.setArray(3007, p, 2);
    mostrar(g);
    ASSERT_EQ(g.plot()->axisRectCount(), 2);
    EXPECT_EQ(g.plot()->axisRect(0)->graphs().size(), 2);
    EXPECT_EQ(g.plot()->axisRect(1)->graphs().size(), 1);
    EXPECT_GT(g.plot()->axisRect(0)->height(), g.plot()->axisRect(1)->height());
    // A time axis labels its ticks as dates.
    QCPAxis* x = g.plot()->axisRect(1)->axis(QCPAxis::atBottom);
    // The first point off the frame, by a share of the range.
    EXPECT_LT(x->range().lower, 45000.0);
    EXPECT_GT(x->range().lower, 44999.9);
    EXPECT_TRUE(x->tickVectorLabels().join(QString()).contains(QStringLiteral("/2023")));
}

// The samples of an event 30 ms long: the time axis ticks at milliseconds, and the event's start and end
// lines are named at their top and bottom without taking the axis labels away.
TEST(ChartDrawing, ATimeAxisOfMillisecondsKeepsItsLabelsBesideNamedLines) {
    Grafico g;
    g.resize(640, 400);
    Modelo& m = g.modelo();
    m.setInt(2115, 1);
    m.setInt(2120, 4);
    const double dia = 45445, ms = 1.0 / 86400000.0; // 2 June 2024
    m.setDoubles(3013, {dia + 10 * 3600000 * ms, dia + (10 * 3600000 + 10) * ms,
                        dia + (10 * 3600000 + 20) * ms, dia + (10 * 3600000 + 30) * ms});
    m.setDoubles(3014, {230, 20, 20, 230});
    m.setDoubles(3218, {dia + (10 * 3600000 + 5) * ms, dia + (10 * 3600000 + 25) * ms});
    m.setArray(3219, "|t02.05.24 10:00:00.005\t|b02.05.24 10:00:00.025\t", 2);
    m.setInts(3221, {2, 2});
    mostrar(g);
    QCPAxis* x = g.plot()->axisRect(0)->axis(QCPAxis::atBottom);
    QStringList etiquetas;
    for (const QString& t : x->tickVectorLabels())
        if (!t.isEmpty()) etiquetas << t;
    ASSERT_GE(etiquetas.size(), 3);
    EXPECT_EQ(etiquetas.removeDuplicates(), 0) << etiquetas.join(QStringLiteral(", ")).toStdString();
    for (const QString& t : etiquetas)
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^02/06/2024\n10:00:00\\.0\\d\\d$")).match(t).hasMatch())
            << t.toStdString();
    QStringList rotulos;
    for (int i = 0; i < g.plot()->itemCount(); ++i)
        if (auto* t = qobject_cast<QCPItemText*>(g.plot()->item(i));
            t && t->objectName() == QStringLiteral("rotuloLineaV"))
            rotulos << t->text();
    EXPECT_EQ(rotulos, (QStringList{QStringLiteral("02.05.24 10:00:00.005"),
                                    QStringLiteral("02.05.24 10:00:00.025")}));
}

// The cursor's readout keeps clear of the plot area, where the curves are, and of the legend beside it, and it
// stays on the widget; without a readout the plot area takes the room back.
TEST(ChartDrawing, TheReadoutKeepsClearOfThePlotAreaAndTheLegend) {
    Grafico g;
    g.resize(640, 400);
    Modelo& m = g.modelo();
    m.setInt(2115, 3);
    m.setInt(2120, 3);
    m.setDoubles(3014, {230, 231, 229, 232, 228, 233, 231, 230, 229});
    m.setArray(2125, "VL1\tVL2\tVL3\t", 3);
    mostrar(g);
    const int sinLectura = g.plot()->axisRect(0)->rect().top();
    m.setArray(2631, "VL1|230.0 V\tVL2|232.0 V\tVL3|233.0 V\t", 3);
    mostrar(g);
    QCPItemText* lectura = nullptr;
    for (int i = 0; i < g.plot()->itemCount(); ++i)
        if (auto* t = qobject_cast<QCPItemText*>(g.plot()->item(i)); t && t->objectName() == QLatin1String("lectura"))
            lectura = t;
    ASSERT_NE(lectura, nullptr);
    g.plot()->replot();
    const QRectF texto(lectura->topLeft->pixelPosition(), lectura->bottomRight->pixelPosition());
    const QRect area = g.plot()->axisRect(0)->rect();
    EXPECT_FALSE(texto.intersects(area)) << "the readout covers the plot area";
    auto* lista = g.plot()->findChild<QCPLegend*>();
    ASSERT_NE(lista, nullptr);
    const QRect leyenda = lista->outerRect();
    EXPECT_FALSE(texto.intersects(leyenda)) << "the readout covers the legend";
    EXPECT_FALSE(leyenda.intersects(area)) << "the legend covers the plot area";
    EXPECT_GE(texto.top(), 0);
    EXPECT_GT(area.top(), sinLectura);
    ASSERT_TRUE(m.setArray(2631, nullptr, 0));
    mostrar(g);
    EXPECT_EQ(g.plot()->axisRect(0)->rect().top(), sinLectura);
}

TEST(ChartDrawing, PrintsOnAPdfPrinter) {
    if (!fxtest::havePeer("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed (poppler-utils)";
    QWidget padre;
    const PERect r{0, 0, 400, 300};
    const int32_t h = PEcreate(304, 0, &r, &padre, 1);
    PEnset(h, 2115, 1);
    PEnset(h, 2120, 3);
    const double y[3] = {1, 3, 2};
    PEvset(h, 3014, y, 3);
    PEszset(h, 2105, "Printed");
    PEreinitialize(h);
    fxtest::TempDir dir;
    const std::string pdf = (dir / "chart.pdf").string();
    {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf));
        EXPECT_EQ(PEprintgraph(h, &impresora), 1);
    }
    ASSERT_EQ(fxtest::run("pdftoppm -r 30 -png -singlefile " + pdf + " " + (dir / "page").string()), 0);
    const QImage pagina(QString::fromStdString((dir / "page.png").string()));
    ASSERT_FALSE(pagina.isNull());
    int oscuros = 0;
    for (int yy = 0; yy < pagina.height(); ++yy)
        for (int xx = 0; xx < pagina.width(); ++xx)
            if (qGray(pagina.pixel(xx, yy)) < 128) ++oscuros;
    EXPECT_GT(oscuros, 100); // axes, ticks and the line are on the page
    PEdestroy(h);
}


// A title and a subtitle line far wider than the chart, on the screen and on paper: each gives way in its middle,
// so that its first and last words are drawn whole and nothing runs past the chart's edges.
TEST(ChartDrawing, ALongTitleKeepsItsStartAndItsEnd) {
    if (!fxtest::havePeer("pdftotext")) GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    QString largo = QStringLiteral("Beginning");
    for (int i = 0; i < 40; ++i)
        largo += QStringLiteral(" recording-%1").arg(i);
    largo += QStringLiteral(" Ending");
    Grafico g;
    g.resize(400, 300);
    Modelo& m = g.modelo();
    m.setInt(2115, 1);
    m.setInt(2120, 3);
    m.setDoubles(3014, {1, 3, 2});
    m.setText(2105, largo.toStdString());
    m.setArray(2630, ("|First " + largo.toStdString() + " Last|\t").c_str(), 1);
    mostrar(g);
    auto* titulo = qobject_cast<QCPTextElement*>(g.plot()->plotLayout()->element(0, 0));
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->text(), largo); // what the window set, whole
    // On the screen: the title's rows keep clear of both edges.
    const QImage img = g.grab().toImage();
    const QRect r = titulo->outerRect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x : {0, 1, img.width() - 2, img.width() - 1})
            EXPECT_GE(qGray(img.pixel(x, y)), 128) << "the title runs off the chart at " << x << "," << y;
    fxtest::TempDir dir;
    const std::string pdf = (dir / "titulo.pdf").string();
    {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf));
        g.imprimir(&impresora);
    }
    const fxtest::PdfInfo info = fxtest::pdfInfo(pdf);
    const std::vector<fxtest::PdfWord> palabras = fxtest::pdfWords(pdf);
    for (const char* p : {"Beginning", "Ending", "First", "Last"})
        EXPECT_TRUE(std::any_of(palabras.begin(), palabras.end(), [&](const fxtest::PdfWord& w) {
            return w.text == p && w.x0 >= 0 && w.x1 <= info.width_pt;
        })) << p;
}

TEST(ChartDrawing, BarsOfTwoAxesWithLimitStrokesAndHighlightedBars) {
    Grafico g;
    g.resize(640, 480);
    Modelo& m = g.modelo();
    // Voltage on axis 0, current on axis 1, three orders each; the current's middle bar has no value.
    m.setInt(2115, 2);
    m.setInt(2120, 3);
    m.setDoubles(3013, {2, 3, 4, 2, 3, 4});
    m.setDoubles(3014, {1.0, 3.0, 0.5, 4.0, -9999.9, 2.0});
    m.setDoubles(3268, {-9999.9});
    m.setInts(3001, {1, 1});
    const float p[2] = {0.5f, 0.5f};
    m.setArray(3007, p, 2);
    for (int eje = 0; eje < 2; ++eje) {
        m.setInt(3006, eje);
        m.setInt(3090, fx::chart::kEstiloBarras);
        m.setInt(3050, 1);
        m.setDoubles(3055, {0.0});
        m.setText(3005, eje == 0 ? "%Vn" : "%In");
    }
    m.setInt(2340, 0xFFFFFF);
    m.setInts(2190, {0xFF0000, 0x00FF00});                                  // blue, green
    m.setInts(3258, {0xFF0000, 0x0000FF, 0xFF0000, 0x00FF00, 0, 0x00FF00}); // bar 1 of voltage in red
    // One limit stroke over the voltage bar at order 3, black at 2.0, and a mark on the current axis.
    m.setDoubles(3291, {2.75, 3.25, 4.0});
    m.setDoubles(3292, {2.0, 2.0, 1.0});
    m.setInts(3236, {0, 0, 0});
    m.setInts(3002, {0, 0, 1});
    m.setInts(3246, {38, 45, 25});
    m.setDoubles(3218, {2, 3, 4});
    m.setArray(3219, "|h2\t|h3\t|h4\t", 3);
    m.setInts(3221, {7, 7, 7});
    mostrar(g);
    const QImage img = g.grab().toImage();
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    img.save(QString::fromStdString((dir / "chart-bars.png").string()));

    // Only the valid points reach QCustomPlot, as bars grouped by their colour.
    int barras = 0, puntosEje1 = 0;
    for (int i = 0; i < g.plot()->plottableCount(); ++i) {
        auto* b = qobject_cast<QCPBars*>(g.plot()->plottable(i));
        ASSERT_NE(b, nullptr);
        barras += b->data()->size();
        if (b->keyAxis()->axisRect() == g.plot()->axisRect(1)) puntosEje1 += b->data()->size();
    }
    EXPECT_EQ(barras, 5);
    EXPECT_EQ(puntosEje1, 2);
    ASSERT_EQ(g.plot()->axisRectCount(), 2);
    EXPECT_EQ(g.plot()->axisRect(0)->axis(QCPAxis::atLeft)->label(), QStringLiteral("%Vn"));
    EXPECT_EQ(g.plot()->axisRect(1)->axis(QCPAxis::atLeft)->label(), QStringLiteral("%In"));
    EXPECT_EQ(g.plot()->axisRect(0)->axis(QCPAxis::atLeft)->range().lower, 0.0);

    QCPAxis* x = g.plot()->axisRect(0)->axis(QCPAxis::atBottom);
    QCPAxis* y = g.plot()->axisRect(0)->axis(QCPAxis::atLeft);
    const auto px = [&](double v) { return static_cast<int>(std::lround(x->coordToPixel(v))); };
    const auto py = [&](double v) { return static_cast<int>(std::lround(y->coordToPixel(v))); };
    EXPECT_TRUE(columnaTiene(img, px(3), py(1.5) - 1, py(1.5) + 1, color(0x0000FF))); // highlighted
    EXPECT_TRUE(columnaTiene(img, px(2), py(0.5) - 1, py(0.5) + 1, color(0xFF0000))); // its own colour
    // The stroke is drawn across its bar and nowhere past its end.
    EXPECT_TRUE(columnaTiene(img, px(3.1), py(2.0) - 2, py(2.0) + 2, QColor(Qt::black)));
    EXPECT_FALSE(columnaTiene(img, px(3.6), py(2.0) - 2, py(2.0) + 2, QColor(Qt::black)));
    int lineas = 0, marcas = 0;
    for (int i = 0; i < g.plot()->itemCount(); ++i) {
        lineas += g.plot()->item(i)->objectName() == QStringLiteral("anotacion");
        marcas += g.plot()->item(i)->objectName() == QStringLiteral("marca");
    }
    EXPECT_EQ(lineas, 1);
    EXPECT_EQ(marcas, 1);
    // The x labels are the texts after their place letter; type 7 draws no line.
    QCPAxis* abajo = g.plot()->axisRect(1)->axis(QCPAxis::atBottom);
    EXPECT_EQ(abajo->tickVectorLabels(), (QVector<QString>{QStringLiteral("2"), QStringLiteral("3"),
                                                           QStringLiteral("4")}));
}

TEST(ChartDrawing, LevelLinesSubtitleLineAndLogarithmicAxis) {
    Grafico g;
    g.resize(640, 400);
    Modelo& m = g.modelo();
    m.setInt(2115, 1);
    m.setInt(2120, 4);
    m.setDoubles(3013, {0.001, 0.1, 10, 1000});
    m.setDoubles(3014, {50, 80, 90, 110});
    m.setInt(3610, 2);
    m.setDoubles(3213, {90, 110});
    m.setArray(3214, "|lSag\t|lSwell\t", 2);
    m.setInts(3216, {1, 0});
    m.setInts(3217, {0x0000FF, 0xFF0000});
    m.setArray(2630, "|01/02/2024 10:00:00|\t", 1);
    mostrar(g);
    QCPAxis* x = g.plot()->axisRect(0)->axis(QCPAxis::atBottom);
    EXPECT_EQ(x->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_GT(x->range().lower, 0.0);
    int horizontales = 0;
    for (int i = 0; i < g.plot()->itemCount(); ++i)
        horizontales += g.plot()->item(i)->objectName() == QStringLiteral("lineaH");
    EXPECT_EQ(horizontales, 2);
    auto* sub = g.plot()->findChild<QCPTextElement*>(QStringLiteral("lineaSubtitulo"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->text(), QStringLiteral("01/02/2024 10:00:00"));
    const QImage img = g.grab().toImage();
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    img.save(QString::fromStdString((dir / "chart-levels-log.png").string()));
    QCPAxis* y = g.plot()->axisRect(0)->axis(QCPAxis::atLeft);
    const int fila = static_cast<int>(std::lround(y->coordToPixel(110)));
    // The 1-pixel level line lies between two pixel rows when the range leaves room beyond the points: a
    // blue of any lightness.
    bool azul = false;
    for (int f = fila - 1; f <= fila + 1; ++f) {
        const QColor p = img.pixelColor(static_cast<int>(x->coordToPixel(0.01)), f);
        azul = azul || (p.blue() > 200 && p.blue() - p.red() > 60 && p.blue() - p.green() > 60);
    }
    EXPECT_TRUE(azul);
}

TEST(ChartDrawing, ThreeSeriesWithGapsAndLevelLinesOnTheirOwnAxes) {
    Grafico g;
    g.resize(640, 480);
    Modelo& m = g.modelo();
    // Two voltages on axis 0 and a current on axis 1, ten points each, as points; every series misses values.
    m.setInt(2115, 3);
    m.setInt(2120, 10);
    std::vector<double> xs, ys;
    int validos = 0;
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 10; ++i) {
            xs.push_back(i);
            const bool falta = (i + s) % 4 == 0;
            ys.push_back(falta ? -9999.9 : (s < 2 ? 220.0 + 10 * s : 5.0));
            validos += !falta;
        }
    m.setDoubles(3013, xs);
    m.setDoubles(3014, ys);
    m.setDoubles(3268, {-9999.9});
    m.setDoubles(3656, {-9999.9});
    m.setInts(3001, {2, 1});
    const float p[2] = {0.6f, 0.4f};
    m.setArray(3007, p, 2);
    const double minimos[2] = {200, 0}, maximos[2] = {250, 10};
    for (int eje = 0; eje < 2; ++eje) {
        m.setInt(3006, eje);
        m.setInt(3090, fx::chart::kEstiloPuntos);
        m.setInt(3050, 3);
        m.setDoubles(3055, {minimos[eje]});
        m.setDoubles(3060, {maximos[eje]});
    }
    m.setInt(2340, 0xFFFFFF);
    m.setInts(2190, {0xFF0000, 0x00AA00, 0x0000FF});
    // Two limits on the voltage axis and one on the current axis.
    m.setDoubles(3213, {207, 243, 8});
    m.setInts(3003, {0, 0, 1});
    m.setInts(3216, {1, 1, 6});
    m.setInts(3217, {0x000000, 0x000000, 0xFF00FF});
    mostrar(g);
    const QImage img = g.grab().toImage();
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    img.save(QString::fromStdString((dir / "chart-three-series-levels.png").string()));

    int puntos = 0;
    for (int i = 0; i < g.plot()->plottableCount(); ++i)
        if (auto* gr = qobject_cast<QCPGraph*>(g.plot()->plottable(i)))
            for (const QCPGraphData& d : *gr->data()) puntos += !std::isnan(d.value); // NaN only breaks a line
    EXPECT_EQ(puntos, validos);
    std::vector<QCPAxisRect*> ejesDeLineas;
    for (int i = 0; i < g.plot()->itemCount(); ++i)
        if (g.plot()->item(i)->objectName() == QStringLiteral("lineaH"))
            ejesDeLineas.push_back(g.plot()->item(i)->clipAxisRect());
    ASSERT_EQ(ejesDeLineas.size(), 3u);
    EXPECT_EQ(ejesDeLineas[0], g.plot()->axisRect(0));
    EXPECT_EQ(ejesDeLineas[1], g.plot()->axisRect(0));
    EXPECT_EQ(ejesDeLineas[2], g.plot()->axisRect(1));
    // The current's limit is drawn at 8 A on the lower axis, not at 8 V off the upper one.
    QCPAxis* x = g.plot()->axisRect(1)->axis(QCPAxis::atBottom);
    QCPAxis* y = g.plot()->axisRect(1)->axis(QCPAxis::atLeft);
    const int fila = static_cast<int>(std::lround(y->coordToPixel(8)));
    const int columna = static_cast<int>(x->coordToPixel(4.5));
    EXPECT_TRUE(columnaTiene(img, columna, fila - 1, fila + 1, color(0xFF00FF)))
        << fila << " " << columna << " " << img.pixelColor(columna, fila).name().toStdString();
}

// Every tick label of every axis of the chart.
QStringList rotulos(Grafico& g) {
    QStringList t;
    g.plot()->replot(QCustomPlot::rpImmediateRefresh);
    for (QCPAxisRect* r : g.plot()->axisRects())
        for (QCPAxis* a : r->axes())
            t << a->tickVectorLabels().toList();
    return t;
}

TEST(ChartDrawing, PointsWithoutXDataAreNumberedUnderTheirLabelsAndNeverDated) {
    // The energy study by hours: 24 bars, no x data, a label per point.
    Grafico g;
    g.resize(800, 400);
    Modelo& m = g.modelo();
    m.setInt(2115, 1);
    m.setInt(2120, 24);
    std::vector<double> ys;
    std::string etiquetas;
    for (int h = 1; h <= 24; ++h) {
        ys.push_back(1000.0 + 10 * h);
        etiquetas += std::to_string(h) + '\t';
    }
    m.setDoubles(3014, ys);
    m.setArray(fx::chart::kEtiquetasPuntos, etiquetas.c_str(), 24);
    m.setInt(3090, fx::chart::kEstiloBarras);
    mostrar(g);
    QCPAxis* x = g.plot()->axisRect(0)->axis(QCPAxis::atBottom);
    EXPECT_LE(x->range().lower, 0.0);
    EXPECT_GE(x->range().upper, 23.0);
    const QStringList t = rotulos(g);
    EXPECT_TRUE(t.contains(QStringLiteral("1")) && t.contains(QStringLiteral("24"))) << t.join(' ').toStdString();
    EXPECT_FALSE(t.join(' ').contains(QStringLiteral("1899"))) << t.join(' ').toStdString();

    // A chart with no point at all has no date axis either.
    Grafico vacio;
    vacio.resize(400, 300);
    vacio.modelo().setInt(2115, 1);
    vacio.modelo().setInt(2120, 0);
    mostrar(vacio);
    EXPECT_FALSE(rotulos(vacio).join(' ').contains(QStringLiteral("1899")));
}

// The narrowest room between two neighbouring text labels of the x axis, less the extent of a label along the
// axis as it is drawn (its width, or its height when upright) [px]; negative where labels print over each other.
double holguraRotulos(Grafico& g) {
    g.plot()->replot(QCustomPlot::rpImmediateRefresh);
    QCPAxis* x = g.plot()->axisRect(0)->axis(QCPAxis::atBottom);
    const auto ticker = x->ticker().dynamicCast<QCPAxisTickerText>();
    if (!ticker) return -1e9;
    const QFontMetrics fm(x->tickLabelFont());
    const bool derecho = std::fabs(x->tickLabelRotation()) == 90;
    double holgura = 1e9, anterior = 0, extension = 0;
    bool primero = true;
    for (auto t = ticker->ticks().cbegin(); t != ticker->ticks().cend(); ++t) {
        const double e = derecho ? fm.height() : fm.horizontalAdvance(t.value());
        const double p = x->coordToPixel(t.key());
        if (!primero) holgura = std::min(holgura, std::fabs(p - anterior) - (e + extension) / 2);
        anterior = p;
        extension = e;
        primero = false;
    }
    return holgura;
}

TEST(ChartDrawing, BandLabelsThatWouldOverprintStandUpright) {
    // The distribution curve of 32 voltage bands, in the window's first size; then ten harmonic orders.
    struct Caso {
        int barras;
        const char* formato;
        bool derechos;
    } casos[] = {{32, "|B%.1f - %.1f V", true}, {10, "|h%.0f", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formato);
        Grafico g;
        g.resize(538, 371);
        Modelo& m = g.modelo();
        m.setInt(2115, 1);
        m.setInt(2120, c.barras);
        std::vector<double> xs, ys;
        std::string rotulos;
        for (int i = 0; i < c.barras; ++i) {
            xs.push_back(0.5 * (i + 1));
            ys.push_back(i % 7);
            char t[64];
            if (c.barras == 32)
                std::snprintf(t, sizeof t, c.formato, 0.5 * i, 0.5 * (i + 1));
            else
                std::snprintf(t, sizeof t, c.formato, double(i + 2));
            rotulos += std::string(t) + '\t';
        }
        m.setDoubles(3013, xs);
        m.setDoubles(3014, ys);
        m.setInt(3090, fx::chart::kEstiloBarras);
        m.setDoubles(3218, xs);
        m.setArray(3219, rotulos.c_str(), c.barras);
        m.setInts(3221, std::vector<int32_t>(static_cast<size_t>(c.barras), 7));
        mostrar(g);
        EXPECT_GE(holguraRotulos(g), 0.0);
        QCPAxis* x = g.plot()->axisRect(0)->axis(QCPAxis::atBottom);
        EXPECT_EQ(x->tickLabelRotation() == 90, c.derechos);
        // Wide enough, the bands lie down again.
        g.resize(3000, 371);
        g.redibujar();
        EXPECT_GE(holguraRotulos(g), 0.0);
        EXPECT_EQ(x->tickLabelRotation(), 0);
    }
}

TEST(ChartDrawing, AnAnnotatedCurveAndALevelLineWidenTheAutomaticYRange) {
    // Events up to 90 % under a tolerance curve that reaches 120 %, and a level line at -5.
    Grafico g;
    g.resize(640, 400);
    Modelo& m = g.modelo();
    m.setInt(2115, 1);
    m.setInt(2120, 3);
    m.setDoubles(3013, {0.01, 0.1, 1});
    m.setDoubles(3014, {50, 70, 90});
    m.setInt(3090, fx::chart::kEstiloPuntos);
    m.setDoubles(fx::chart::kAnotacionX, {0.001, 0.5, 10});
    m.setDoubles(fx::chart::kAnotacionY, {120, 120, 110});
    m.setInts(fx::chart::kAnotacionTipo, {fx::chart::kAnotacionInicio, fx::chart::kAnotacionSigue,
                                          fx::chart::kAnotacionSigue});
    m.setDoubles(fx::chart::kLineasHValor, {-5});
    mostrar(g);
    const QCPRange y = g.plot()->axisRect(0)->axis(QCPAxis::atLeft)->range();
    EXPECT_GE(y.upper, 120.0);
    EXPECT_LE(y.lower, -5.0);
    const QCPRange x = g.plot()->axisRect(0)->axis(QCPAxis::atBottom)->range();
    EXPECT_LE(x.lower, 0.001);
    EXPECT_GE(x.upper, 10.0);
}

TEST(ChartDrawing, DurationsOnALogAxisWithAFourteenPointPolyline) {
    Grafico g;
    g.resize(640, 400);
    Modelo& m = g.modelo();
    // Event durations from 1 ms to 1000 s and a tolerance curve of fourteen corners over them.
    m.setInt(2115, 1);
    m.setInt(2120, 4);
    m.setDoubles(3013, {0.001, 0.02, 3, 1000});
    m.setDoubles(3014, {40, 70, 85, 95});
    m.setInt(3090, fx::chart::kEstiloPuntos);
    m.setInt(3610, 2);
    m.setInt(3050, 3);
    m.setDoubles(3055, {0.0});
    m.setDoubles(3060, {150.0});
    m.setInt(2340, 0xFFFFFF);
    const std::vector<double> cx = {0.001, 0.003, 0.003, 0.02, 0.02, 0.5, 0.5, 10, 10, 100, 100, 300, 300, 1000};
    const std::vector<double> cy = {0, 0, 50, 50, 70, 70, 80, 80, 87, 87, 90, 90, 92, 92};
    m.setDoubles(3291, cx);
    m.setDoubles(3292, cy);
    std::vector<int32_t> tipos(14, 45), colores(14, 0x0000FF), ejes(14, 0);
    tipos[0] = 38;
    m.setInts(3246, tipos);
    m.setInts(3236, colores);
    m.setInts(3002, ejes);
    mostrar(g);
    const QImage img = g.grab().toImage();
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    img.save(QString::fromStdString((dir / "chart-log-polyline.png").string()));

    int tramos = 0;
    for (int i = 0; i < g.plot()->itemCount(); ++i)
        tramos += g.plot()->item(i)->objectName() == QStringLiteral("anotacion");
    EXPECT_EQ(tramos, 13);
    QCPAxis* x = g.plot()->axisRect(0)->axis(QCPAxis::atBottom);
    QCPAxis* y = g.plot()->axisRect(0)->axis(QCPAxis::atLeft);
    EXPECT_EQ(x->scaleType(), QCPAxis::stLogarithmic);
    const auto px = [&](double v) { return static_cast<int>(std::lround(x->coordToPixel(v))); };
    const auto py = [&](double v) { return static_cast<int>(std::lround(y->coordToPixel(v))); };
    // Each flat step sits midway between its corners on the log scale: 0.5-10 s at 80 %, 100-300 s at 90 %.
    EXPECT_TRUE(columnaTiene(img, px(std::sqrt(0.5 * 10)), py(80) - 1, py(80) + 1, color(0x0000FF)));
    EXPECT_TRUE(columnaTiene(img, px(std::sqrt(100 * 300.0)), py(90) - 1, py(90) + 1, color(0x0000FF)));
    // The rise at 10 s joins 80 % to 87 %.
    EXPECT_TRUE(columnaTiene(img, px(10), py(84) - 1, py(84) + 1, color(0x0000FF)));
    EXPECT_FALSE(columnaTiene(img, px(std::sqrt(0.5 * 10)), py(87) - 1, py(87) + 1, color(0x0000FF)));
}

// ---- notifications ----

struct Oyente {
    std::vector<int> codigos;
    explicit Oyente(Grafico& g) {
        QObject::connect(&g, &Grafico::notificacion, [this](int c) { codigos.push_back(c); });
    }
};

TEST(ChartNotifications, EachUserActionSendsItsCode) {
    Grafico g;
    g.resize(500, 300);
    Modelo& m = g.modelo();
    m.setInt(2115, 1);
    m.setInt(2120, 5);
    m.setDoubles(3013, {0, 1, 2, 3, 4});
    m.setDoubles(3014, {0, 1, 2, 3, 4});
    m.setInt(2617, 2);
    mostrar(g);
    Oyente o(g);
    QCustomPlot* plot = g.plot();
    QCPAxisRect* r = plot->axisRect(0);
    const QPoint punto3(static_cast<int>(r->axis(QCPAxis::atBottom)->coordToPixel(3)),
                        static_cast<int>(r->axis(QCPAxis::atLeft)->coordToPixel(3)));

    QTest::mousePress(plot, Qt::LeftButton, {}, punto3);
    EXPECT_EQ(o.codigos, (std::vector<int>{3956, 3953}));
    EXPECT_EQ(m.getInt(2618), 0);
    EXPECT_EQ(m.getInt(2619), 3);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, punto3);
    EXPECT_EQ(o.codigos.back(), 3957);

    o.codigos.clear();
    QTest::mousePress(plot, Qt::RightButton, {}, punto3);
    EXPECT_EQ(o.codigos, std::vector<int>{3968});

    o.codigos.clear();
    EXPECT_EQ(m.getInt(3283), 0);
    QWheelEvent rueda(QPointF(punto3), QPointF(plot->mapToGlobal(punto3)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &rueda);
    EXPECT_EQ(o.codigos, std::vector<int>{3966});
    EXPECT_EQ(m.getInt(3283), 1);
    ASSERT_EQ(m.doubles(3248).size(), 1u);
    EXPECT_GT(m.doubles(3248)[0], 0.0); // narrowed around x 3
    EXPECT_LT(m.doubles(3249)[0], 4.0);
    EXPECT_LT(m.doubles(3284)[0], m.doubles(3285)[0]);

    struct Tecla {
        Qt::Key tecla;
        int codigo;
    };
    for (const Tecla& t : {Tecla{Qt::Key_F1, 112}, Tecla{Qt::Key_Z, 90}, Tecla{Qt::Key_5, 53}}) {
        o.codigos.clear();
        QTest::keyClick(&g, t.tecla);
        EXPECT_EQ(o.codigos, std::vector<int>{3976});
        EXPECT_EQ(m.ints(2612), std::vector<int32_t>{t.codigo});
    }
    // The arrows also move the cursor.
    o.codigos.clear();
    QTest::keyClick(&g, Qt::Key_Left);
    EXPECT_EQ(o.codigos, (std::vector<int>{3976, 3953}));
    EXPECT_EQ(m.getInt(2619), 2);
}


TEST(ChartNotifications, ARectangleDraggedWithTheLeftButtonZoomsToIt) {
    Grafico g;
    g.resize(500, 300);
    Modelo& m = g.modelo();
    m.setInt(2115, 1);
    m.setInt(2120, 5);
    m.setDoubles(3013, {0, 1, 2, 3, 4});
    m.setDoubles(3014, {0, 1, 2, 3, 4});
    mostrar(g);
    Oyente o(g);
    QCustomPlot* plot = g.plot();
    QCPAxis* x = plot->axisRect(0)->axis(QCPAxis::atBottom);
    QCPAxis* y = plot->axisRect(0)->axis(QCPAxis::atLeft);
    auto en = [&](double vx, double vy) {
        return QPoint(static_cast<int>(std::lround(x->coordToPixel(vx))),
                      static_cast<int>(std::lround(y->coordToPixel(vy))));
    };
    const QPoint desde = en(1, 1), hasta = en(3, 3);
    const double pixelX = 1 / std::fabs(x->coordToPixel(1) - x->coordToPixel(0)),
                 pixelY = 1 / std::fabs(y->coordToPixel(1) - y->coordToPixel(0));
    QTest::mousePress(plot, Qt::LeftButton, {}, desde);
    for (const QPoint& p : {QPoint((desde + hasta) / 2), hasta}) {
        QMouseEvent mover(QEvent::MouseMove, QPointF(p), QPointF(plot->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(plot, &mover);
    }
    auto* banda = plot->findChild<QRubberBand*>();
    ASSERT_NE(banda, nullptr);
    EXPECT_TRUE(banda->isVisible());
    QTest::mouseRelease(plot, Qt::LeftButton, {}, hasta);
    EXPECT_FALSE(banda->isVisible());
    EXPECT_NE(std::find(o.codigos.begin(), o.codigos.end(), 3966), o.codigos.end());
    EXPECT_EQ(m.getInt(3283), 1);
    EXPECT_NEAR(m.doubles(3248).at(0), 1, 2 * pixelX);
    EXPECT_NEAR(m.doubles(3249).at(0), 3, 2 * pixelX);
    EXPECT_NEAR(m.doubles(3284).at(0), 1, 2 * pixelY);
    EXPECT_NEAR(m.doubles(3285).at(0), 3, 2 * pixelY);
    EXPECT_NEAR(x->range().lower, 1, 2 * pixelX);
    EXPECT_NEAR(y->range().upper, 3, 2 * pixelY);

    // A click that hardly moves selects, and zooms nothing more.
    o.codigos.clear();
    QTest::mousePress(plot, Qt::LeftButton, {}, en(2, 2));
    QMouseEvent temblor(QEvent::MouseMove, QPointF(en(2, 2) + QPoint(1, 0)), QPointF(plot->mapToGlobal(en(2, 2))),
                        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &temblor);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, en(2, 2) + QPoint(1, 0));
    EXPECT_EQ(std::find(o.codigos.begin(), o.codigos.end(), 3966), o.codigos.end());

    // A chart rebuilt while the button is down (a window answering the click) forgets the drag.
    o.codigos.clear();
    QTest::mousePress(plot, Qt::LeftButton, {}, desde);
    m.setDoubles(3014, {0, 1, 2, 3, 5});
    g.reinicializar();
    QMouseEvent tarde(QEvent::MouseMove, QPointF(hasta), QPointF(plot->mapToGlobal(hasta)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &tarde);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, hasta);
    EXPECT_EQ(std::find(o.codigos.begin(), o.codigos.end(), 3966), o.codigos.end());
}

TEST(ChartNotifications, AClickInsideABarSelectsThatBar) {
    // Days of a month as energy bars, tall ones beside short ones: a click low inside a tall bar is nearer a
    // short neighbour's top than its own, and still selects the bar it falls in. Then two series side by side.
    struct Caso {
        int series;
        std::vector<double> ys;
    };
    const std::vector<double> dias = {900, 50, 880, 40, 870, 30, 860, 20, 850, 10};
    std::vector<double> dos = dias;
    dos.insert(dos.end(), dias.rbegin(), dias.rend());
    for (const Caso& c : {Caso{1, dias}, Caso{2, dos}}) {
        SCOPED_TRACE(c.series);
        Grafico g;
        g.resize(700, 400);
        Modelo& m = g.modelo();
        const int puntos = static_cast<int>(dias.size());
        m.setInt(2115, c.series);
        m.setInt(2120, puntos);
        std::vector<double> xs;
        for (int s = 0; s < c.series; ++s)
            for (int j = 0; j < puntos; ++j)
                xs.push_back(j + 1);
        m.setDoubles(3013, xs);
        m.setDoubles(3014, c.ys);
        m.setInt(3090, fx::chart::kEstiloBarras);
        m.setInt(2617, 2);
        mostrar(g);
        QCPAxisRect* r = g.plot()->axisRect(0);
        QCPAxis* ex = r->axis(QCPAxis::atBottom);
        QCPAxis* ey = r->axis(QCPAxis::atLeft);
        // Where the bars are drawn, read back from the plot.
        int vistas = 0;
        for (int i = 0; i < g.plot()->plottableCount(); ++i) {
            auto* b = qobject_cast<QCPBars*>(g.plot()->plottable(i));
            ASSERT_NE(b, nullptr);
            for (const QCPBarsData& d : *b->data()) {
                const double ancho = b->width();
                // The serie and point of a drawn bar: its x and height in the model.
                int serie = -1, punto = -1;
                for (int s = 0; s < c.series; ++s)
                    for (int j = 0; j < puntos; ++j)
                        if (c.ys[static_cast<size_t>(s * puntos + j)] == d.value &&
                            std::abs(xs[static_cast<size_t>(s * puntos + j)] - d.key) < ancho)
                            serie = s, punto = j;
                ASSERT_GE(serie, 0);
                for (const double dentro : {-0.4, 0.0, 0.4})
                    for (const double alto : {0.05, 0.5, 0.95}) {
                        const QPoint clic(static_cast<int>(std::lround(ex->coordToPixel(d.key + dentro * ancho))),
                                          static_cast<int>(std::lround(ey->coordToPixel(alto * d.value))));
                        m.setInt(2618, -1);
                        m.setInt(2619, -1);
                        QTest::mouseClick(g.plot(), Qt::LeftButton, {}, clic);
                        EXPECT_EQ(m.getInt(2618), serie) << d.key << " " << dentro << " " << alto;
                        EXPECT_EQ(m.getInt(2619), punto) << d.key << " " << dentro << " " << alto;
                    }
                ++vistas;
            }
        }
        EXPECT_EQ(vistas, c.series * puntos);
    }
}

TEST(ChartNotifications, DoubleClickOnAPointAndAResize) {
    Grafico g;
    g.resize(500, 300);
    Modelo& m = g.modelo();
    m.setInt(2115, 1);
    m.setInt(2120, 5);
    m.setDoubles(3013, {0, 1, 2, 3, 4});
    m.setDoubles(3014, {0, 1, 2, 3, 4});
    mostrar(g);
    Oyente o(g);
    QCPAxisRect* r = g.plot()->axisRect(0);
    const QPoint punto1(static_cast<int>(r->axis(QCPAxis::atBottom)->coordToPixel(1)),
                        static_cast<int>(r->axis(QCPAxis::atLeft)->coordToPixel(1)));
    QTest::mouseDClick(g.plot(), Qt::LeftButton, {}, punto1);
    ASSERT_FALSE(o.codigos.empty());
    EXPECT_EQ(o.codigos.back(), 3955);
    EXPECT_EQ(m.getInt(2619), 1);
    o.codigos.clear();
    g.resize(520, 320);
    EXPECT_EQ(o.codigos, std::vector<int>{3961});
}

} // namespace

// A curve that starts left of the x axis's fixed end (a tolerance curve's 500 % at 0.1 ms on an axis from 1 ms):
// the y axis holds the points and the part of the curve drawn, where the curve enters at 200 %, not the 500 %
// left of the axis.
TEST(ChartDrawing, ACurvesPartLeftOfAFixedXEndDoesNotStretchTheYAxis) {
    Grafico g;
    g.resize(640, 400);
    Modelo& m = g.modelo();
    m.setInt(2115, 1);
    m.setInt(2120, 3);
    m.setDoubles(3013, {0.02, 0.1, 20});
    m.setDoubles(3014, {0, 70, 115});
    m.setInt(3610, 2);
    m.setInt(3615, 1);
    m.setDoubles(3620, {0.001});
    m.setDoubles(3291, {0.0001, 0.001, 0.003, 0.003, 10000});
    m.setDoubles(3292, {500, 200, 140, 120, 120});
    m.setInts(3236, {0, 0, 0, 0, 0});
    m.setInts(3002, {0, 0, 0, 0, 0});
    m.setInts(3246, {38, 45, 45, 45, 45});
    mostrar(g);
    const QCPRange y = g.plot()->axisRect(0)->axis(QCPAxis::atLeft)->range();
    const QCPRange x = g.plot()->axisRect(0)->axis(QCPAxis::atBottom)->range();
    EXPECT_DOUBLE_EQ(x.lower, 0.001);
    EXPECT_TRUE(y.contains(200) && y.contains(0) && y.contains(115)) << y.lower << " to " << y.upper;
    EXPECT_LT(y.upper, 230) << "the axis runs to the curve's part left of it";
    // Without the fixed end the whole curve is drawn, and the axis holds it.
    m.setInt(3615, 0);
    mostrar(g);
    EXPECT_TRUE(g.plot()->axisRect(0)->axis(QCPAxis::atLeft)->range().contains(500));
}

// What a chart draws: each graph's pen, line and points (NaN breaks included, bit for bit).
std::vector<std::string> dibujo(Grafico& g) {
    std::vector<std::string> d;
    for (int i = 0; i < g.plot()->graphCount(); ++i) {
        QCPGraph* grafo = g.plot()->graph(i);
        std::string t = std::to_string(grafo->pen().color().rgb()) + " " + std::to_string(grafo->lineStyle()) + ":";
        for (const QCPGraphData& p : *grafo->data()) {
            uint64_t k = 0, v = 0;
            std::memcpy(&k, &p.key, sizeof k);
            std::memcpy(&v, &p.value, sizeof v);
            t += " " + std::to_string(k) + "/" + std::to_string(v);
        }
        d.push_back(t);
    }
    return d;
}

// The same two series with highlighted points.
void dosSeries(Modelo& m) {
    dosSeriesConHueco(m);
    m.setInts(2190, {0x0000FF, 0xFF0000});
    m.setInts(3258, {0x0000FF, 0x00FF00, 0x0000FF, 0x0000FF, 0x00FF00, 0x0000FF, 0xFF0000, 0xFF0000, 0xFF0000,
                     0xFF0000, 0xFF00FF, 0xFF0000});
    m.setInt(2340, 0xFFFFFF);
}

// A chart built again after a change draws what a chart built once from the same properties draws: the
// points it kept from the last build when the change was not theirs, the new ones when it was.
TEST(ChartDrawing, ARebuildDrawsWhatAFirstBuildDraws) {
    struct Caso {
        const char* que;
        std::function<void(Modelo&)> cambio;
    } casos[] = {
        {"a title", [](Modelo& m) { m.setText(2105, "Title"); }},
        {"a font the chart does not draw with", [](Modelo& m) { m.setText(2445, "Sans"); }},
        {"new values", [](Modelo& m) { m.setDoubles(3014, {3, 3, 3, -9999.9, 3, 3, 4, 4, 4, 4, 4, 4}); }},
        {"one value by its cell", [](Modelo& m) {
             const double v = 7;
             m.setCell(3014, 1, &v);
         }},
        {"new point colours", [](Modelo& m) { m.setInts(3258, std::vector<int32_t>(12, 0x00FF00)); }},
        {"a series colour", [](Modelo& m) { m.setInts(2190, {0x00FF00, 0xFF0000}); }},
        {"the gap span", [](Modelo& m) { m.setDoubles(3212, {10.0}); }},
        {"points alone", [](Modelo& m) { m.setInt(3029, 4); }},
        {"fewer points a series", [](Modelo& m) { m.setInt(2120, 4); }},
    };
    for (const Caso& c : casos) {
        Grafico reconstruida;
        dosSeries(reconstruida.modelo());
        reconstruida.reinicializar();
        c.cambio(reconstruida.modelo());
        reconstruida.reinicializar();
        Grafico primera;
        dosSeries(primera.modelo());
        c.cambio(primera.modelo());
        primera.reinicializar();
        EXPECT_EQ(dibujo(reconstruida), dibujo(primera)) << c.que;
        EXPECT_GE(reconstruida.plot()->graphCount(), 2) << c.que;
    }
}

// The generic multi-graph window over the real chart library.
#include "views/graphs/TWMiGrafica.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TSYExcepcion.h"
#include "platform/chart/pegrp.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "tests/support/fxtest.h"
#include "tests/views/graphs/LensdockFalso.h"
#include "tests/views/graphs/VistaFalsa.h"
#include "views/graphs/TextosPlotmill.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPointer>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace fx::views;

namespace {

// The owning graph object: answers its grouping and hands a level chosen with the buttons back to the window.
class GraficaFalsa : public DrivFlexBasico {
public:
    // The code 1234 given here is the one the window hands back to GestionarEncuesta when it
    // closes, so the close tests compare avisos with it.
    GraficaFalsa() { EntrarServicio(1234, "Aviso", "", 4, 1); }
    // Page 0, property 3 is the grouping level. A plain value such as 2 is stored; a value from
    // 100 up is a button's request for level value minus 100, so 100 asks for level 0.
    int SetProperty(int pagina, int propiedad, int valor) override {
        enviados.push_back({pagina, propiedad, valor});
        if (pagina == 0 && propiedad == 3 && valor >= 100 && ventana && valor - 100 != nivel) {
            // The level is stored before Agrupar runs, so a GetProperty made from inside it reads
            // the new level, and a plain SetProperty made from inside it takes the other branch
            // and does not group again.
            nivel = valor - 100;
            ventana->Agrupar(nivel);
        } else if (pagina == 0 && propiedad == 3) {
            nivel = valor;
        }
        return 1;
    }
    // Answers the grouping level alone; for other properties it returns 0 and leaves *valor as it
    // was.
    int GetProperty(int pagina, int propiedad, int* valor) override {
        if (pagina == 0 && propiedad == 3) {
            *valor = nivel;
            return 1;
        }
        return 0;
    }
    using DrivFlexBasico::GetProperty;
    using DrivFlexBasico::SetProperty;
    int GestionarEncuesta(int codigo, Comando*, TValorMultiple*) override {
        avisos.push_back(codigo);
        return 0;
    }
    int GenerarListaComandos() override { return 0; }

    // Calls in the order they came, so back() is the last thing the window told its graph object.
    std::vector<std::array<int, 3>> enviados;
    std::vector<int> avisos;
    int nivel = 4;
    // Not owned. abrir sets it after the window's constructor has returned, so calls made while
    // the first window is being built find it null and regroup nothing.
    TWMiGrafica* ventana = nullptr;
};

// One series as a test writes it. columnas reads the first and last stamp unless it is given
// pairs, so tiempos must not be empty then.
struct Serie {
    std::string nombre;
    std::string unidad = "V";
    std::vector<double> valores;
    std::vector<TTiempo> tiempos;
    int segundos = 600;
    int cierre = 0; // definition element 10
};

// Hours counted from midnight of 4 March 2024, rolling into later days: hora(25) is 5 March 01:00.
// The month does not roll, so h has to stay below 672, which would be day 32.
TTiempo hora(int h, int m = 0) { return TTiempo(2024, 3, 4 + h / 24, h % 24, m, 0, -1); }

std::vector<TTiempo> horas(int n, int desde = 0) {
    std::vector<TTiempo> t;
    for (int i = 0; i < n; ++i)
        t.push_back(hora(desde + i));
    return t;
}

// The length counts the closing zero byte, so the stored text can be read back as a C string.
void texto(TValorMultiple& l, const std::string& t) {
    l.EntrarValor(t.c_str(), 1, static_cast<int>(t.size() + 1), TIPO_TEXTO);
}

// Builds the window's input. Each series adds one array to each column filled here, so array i of
// those columns describes series i; fuente and pares are repeated unchanged for all the series.
ColumnasSeries columnas(const std::vector<Serie>& series, std::vector<int32_t> fuente = {},
                        std::vector<TTiempo> pares = {}) {
    ColumnasSeries c;
    for (const Serie& s : series) {
        c[kValores].EntrarValor(s.valores.data(), 8, static_cast<int>(s.valores.size()), TIPO_DOBLE);
        c[kTiempos].EntrarValor(s.tiempos.data(), sizeof(TTiempo), static_cast<int>(s.tiempos.size()), TIPO_TIEMPO);
        texto(c[kUnidades], s.unidad);
        texto(c[kNombres], s.nombre);
        // Thirteen definition words, zero but for element 2, the record interval in seconds, and
        // element 10, the closing mark.
        std::vector<int32_t> def(13, 0);
        def[2] = s.segundos;
        def[10] = s.cierre;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        // Stamps are read in pairs, from and to. By default there is one pair spanning the series,
        // hence one interval; four stamps in pares make two.
        std::vector<TTiempo> p = pares.empty() ? std::vector<TTiempo>{s.tiempos.front(), s.tiempos.back()} : pares;
        c[kIntervalos].EntrarValor(p.data(), sizeof(TTiempo), static_cast<int>(p.size()), TIPO_TIEMPO);
        // Three zero words by default. Tests that open at a place pass five, where the fourth is
        // the level and the fifth the interval.
        fx::enterWords(&c[kFuentes], fuente.empty() ? std::vector<int32_t>{0, 0, 0} : fuente);
        const int32_t dec = 2;
        c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
    }
    return c;
}

// Opens one window at a time and reads the result back from the chart itself through the library's
// own functions and the window's chart handle, so the checks see what the chart holds rather than
// what the window meant to send.
class Generica : public ::testing::Test {
protected:
    void SetUp() override {
        // Set again for each test, before the library is loaded, because some tests leave the
        // program folder pointing elsewhere.
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        lib = fx::loader::Library::load(fx::chart::kLibreria);
        // A fatal failure here keeps the test body from running, so the function pointers below
        // are not called while null.
        ASSERT_TRUE(lib);
        // entry takes a function type, so the pointer is stripped from the type that decltype
        // gives for the declared function.
        nget = lib.entry<std::remove_pointer_t<decltype(&::PEnget)>>("PEnget");
        vget = lib.entry<std::remove_pointer_t<decltype(&::PEvget)>>("PEvget");
        vset = lib.entry<std::remove_pointer_t<decltype(&::PEvset)>>("PEvset");
        nset = lib.entry<std::remove_pointer_t<decltype(&::PEnset)>>("PEnset");
        szget = lib.entry<std::remove_pointer_t<decltype(&::PEszget)>>("PEszget");
    }
    void TearDown() override {
        // The QPointer is null when the test has already deleted the window, so this catches what
        // is left, also after a failed ASSERT has ended the body early.
        if (ventana) {
            ventana->close();
            delete ventana.data();
        }
    }

    // Replaces the pointer without deleting the former window, so a test that opens several must
    // close and delete each before the next call.
    TWMiGrafica* abrir(ColumnasSeries c) {
        auto* v = new TWMiGrafica(nullptr, &grafica, nullptr, c, nullptr);
        ventana = v;
        grafica.ventana = v;
        return v;
    }
    // The chart writes raw elements into the buffer, so T must be the property's own element type:
    // float for the shares, int32_t for the counts per axis, double for the data.
    template <class T> std::vector<T> arreglo(int propiedad, int n) {
        std::vector<T> v(n);
        vget(ventana->DameHandleGrafica(), propiedad, v.data(), n);
        return v;
    }
    std::string textoDe(int propiedad) {
        // Zeroed and offered one byte short, so the text ends in a zero byte even when it fills
        // the buffer.
        char b[600] = {};
        szget(ventana->DameHandleGrafica(), propiedad, b, sizeof b - 1);
        return b;
    }
    std::string anotacion() {
        char b[2000] = {};
        vget(ventana->DameHandleGrafica(), fx::chart::kAnotacionCursor, b, sizeof b - 1);
        return b;
    }
    int n(int p) { return nget(ventana->DameHandleGrafica(), p); }

    fx::loader::Library lib;
    decltype(&::PEnget) nget = nullptr;
    decltype(&::PEvget) vget = nullptr;
    decltype(&::PEvset) vset = nullptr;
    decltype(&::PEnset) nset = nullptr;
    decltype(&::PEszget) szget = nullptr;
    // Declared before the reference that is bound to it, since members are initialised in order.
    // TearDown deletes the window before the members go, so the graph object outlives it.
    std::unique_ptr<GraficaFalsa> propia = std::make_unique<GraficaFalsa>();
    GraficaFalsa& grafica = *propia;
    QPointer<TWMiGrafica> ventana;
};

} // namespace

// Units V, V, A give two axes, sized by the number of series on them: 2/3 and 1/3. With several
// series the caption is the fixed word; the labels come back in one text with a tab after each,
// the last included.
TEST_F(Generica, AxesByUnitCaptionAndSeriesLabels) {
    abrir(columnas({{"Vn L1", "V", {230, 231}, horas(2)},
                    {"Vn L2", "V", {229, 232}, horas(2)},
                    {"I L1", "A", {5, 6}, horas(2)}}));
    EXPECT_EQ(ventana->DameNumeroEjes(), 2);
    const std::vector<float> p = arreglo<float>(fx::chart::kProporcionEjes, 2);
    EXPECT_FLOAT_EQ(p[0], 2.0f / 3);
    EXPECT_FLOAT_EQ(p[1], 1.0f / 3);
    EXPECT_EQ(arreglo<int32_t>(fx::chart::kSeriesPorEje, 2), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(ventana->windowTitle().toStdString(), "MULTIGRAPHIC");
    EXPECT_EQ(textoDe(fx::chart::kTitulo), "MULTIGRAPHIC");
    char b[200] = {};
    vget(ventana->DameHandleGrafica(), fx::chart::kEtiquetasSeries, b, sizeof b - 1);
    EXPECT_EQ(std::string(b), "Vn L1\tVn L2\tI L1\t");
}

TEST_F(Generica, LegendShareBySeriesCount) {
    // The share shrinks as series are added, 0.95 for one and 0.91 for two, and stays at 0.6 from
    // ten to twelve.
    const std::pair<int, float> casos[] = {{1, 0.95f}, {2, 0.91f}, {10, 0.6f}, {12, 0.6f}};
    for (const auto& [series, tamanyo] : casos) {
        std::vector<Serie> s;
        for (int i = 0; i < series; ++i)
            s.push_back({"S" + std::to_string(i), "V", {1, 2}, horas(2)});
        abrir(columnas(s));
        EXPECT_NEAR(arreglo<float>(fx::chart::kTamanyoLeyenda, 1)[0], tamanyo, 1e-6) << series;
        // A single series lends its own name to the caption in place of the fixed word.
        if (series == 1) {
            EXPECT_EQ(ventana->windowTitle().toStdString(), "S0");
        }
        ventana->close();
        delete ventana.data();
    }
}

// With one stamp in the whole graph the X label carries the date, here 4 March 2024 at 05:00.
TEST_F(Generica, OnePointPerSeriesIsDrawnAsMarksWithItsTime) {
    abrir(columnas({{"A", "V", {230}, {hora(5)}}, {"B", "V", {231}, {hora(5)}}}));
    EXPECT_EQ(n(fx::chart::kModoPuntos), 4);
    EXPECT_EQ(textoDe(fx::chart::kEtiquetaX), "Date of sample (" + hora(5).ObtTexto(' ', '.', 0, 0, -1) + ")");
}

TEST_F(Generica, SeriesOfDifferentStampsShareOneAxis) {
    abrir(columnas({{"A", "V", {1, 2}, {hora(0), hora(2)}}, {"B", "V", {3}, {hora(1)}}}));
    EXPECT_EQ(n(fx::chart::kPuntos), 3);
    // The stamps 0, 1 and 2 h are merged into three points. The values come back series after
    // series, with -9999.9 where a series has no record: A is 1, none, 2 and B is none, 3, none.
    EXPECT_EQ(arreglo<double>(fx::chart::kDatosY, 6), (std::vector<double>{1, -9999.9, 2, -9999.9, 3, -9999.9}));
}

TEST_F(Generica, SmallValuesThroughAnIntervalAreZero) {
    grafica.nivel = 5;
    std::vector<TTiempo> t = horas(4);
    // The four stamps form the pairs 0-1 h and 2-3 h, so the first interval shows the first two
    // values; 0.000004 is drawn as 0 while 1 is kept.
    abrir(columnas({{"A", "V", {0.000004, 1, 2, 0.5}, t}}, {}, {t[0], t[1], t[2], t[3]}));
    ASSERT_EQ(ventana->DameNumIntervalos(), 2);
    EXPECT_EQ(ventana->DameNivel(), 5);
    EXPECT_EQ(arreglo<double>(fx::chart::kDatosY, 2), (std::vector<double>{0, 1}));
}

// The button does not regroup the window directly: it sends 100 plus the level to the graph
// object, whose SetProperty calls Agrupar. One date in each of January, February and March makes
// three months.
TEST_F(Generica, GroupButtonAtTheDataIntervalsGoesToMonthsThroughTheGraphObject) {
    grafica.nivel = 5;
    std::vector<TTiempo> t = {TTiempo(2024, 1, 30, 0, 0, 0, -1), TTiempo(2024, 2, 2, 0, 0, 0, -1),
                              TTiempo(2024, 3, 2, 0, 0, 0, -1)};
    abrir(columnas({{"A", "V", {1, 2, 3}, t}}));
    EXPECT_EQ(ventana->DameNivel(), 5);
    ventana->findChild<QAction*>(QStringLiteral("Group"))->trigger();
    // Stops here if nothing was sent, because back() on an empty vector is undefined.
    ASSERT_FALSE(grafica.enviados.empty());
    EXPECT_EQ(grafica.enviados.back(), (std::array<int, 3>{0, 3, 100}));
    EXPECT_EQ(ventana->DameNivel(), 0);
    EXPECT_EQ(ventana->DameNumIntervalos(), 3);
    EXPECT_EQ(textoDe(fx::chart::kSubtitulo), "Months (1/3)");
}

// Shown whole, the points are the chart's alone; grouped afterwards, each month shows its own values and dates.
TEST_F(Generica, GroupedAfterOpeningWholeEachMonthShowsItsOwnValuesAndDates) {
    grafica.nivel = 5;
    std::vector<TTiempo> t = {TTiempo(2024, 1, 30, 0, 0, 0, -1), TTiempo(2024, 2, 2, 0, 0, 0, -1),
                              TTiempo(2024, 3, 2, 12, 0, 0, -1)};
    abrir(columnas({{"A", "V", {1, 2, 3}, t}, {"B", "V", {4, 5, 6}, t}}));
    ASSERT_EQ(ventana->DameNumIntervalos(), 1);
    // Two series of three points, A's values first and then B's.
    EXPECT_EQ(arreglo<double>(fx::chart::kDatosY, 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    ventana->findChild<QAction*>(QStringLiteral("Group"))->trigger();
    ASSERT_EQ(ventana->DameNumIntervalos(), 3);
    EXPECT_EQ(textoDe(fx::chart::kSubtitulo), "Months (1/3)");
    // January holds one stamp, so the first page has one point per series: 1 for A and 4 for B,
    // both at the same date.
    EXPECT_EQ(n(fx::chart::kPuntos), 1);
    EXPECT_EQ(arreglo<double>(fx::chart::kDatosY, 2), (std::vector<double>{1, 4}));
    // Dates are day numbers with the time as a fraction, so a midnight stamp is a whole number.
    EXPECT_EQ(arreglo<double>(fx::chart::kDatosX, 2), (std::vector<double>{45321, 45321})); // 2024-01-30
}

TEST_F(Generica, SourcesWithLevelAndIntervalOpenThere) {
    struct Caso {
        int dias;
        int esperado;
    } casos[] = {{10, 7}, {4, 3}};
    // Both cases ask for level 2, one interval per day, and interval 7 counted from 0. Ten days
    // have it; four days end at index 3, so the window opens at the last one.
    for (const Caso& c : casos) {
        std::vector<TTiempo> t = horas(24 * c.dias);
        std::vector<double> v(t.size(), 1.0);
        abrir(columnas({{"A", "V", v, t}}, {0, 0, 0, 2, 7}));
        EXPECT_EQ(ventana->DameNivel(), 2);
        EXPECT_EQ(ventana->DameNumIntervalos(), c.dias);
        EXPECT_EQ(ventana->DameIntervalo(), c.esperado) << c.dias;
        // Opening at a level tells the graph object the plain 2, without the 100 that marks a
        // button.
        EXPECT_EQ(grafica.enviados.back(), (std::array<int, 3>{0, 3, 2}));
        ventana->close();
        delete ventana.data();
    }
}

TEST_F(Generica, AnnotationRowsAndDateForms) {
    // Daily records whose stamps close their day: the date shown is the day before.
    Serie diaria{"A", "V", {1.5, 2.5}, {TTiempo(2024, 1, 1, 0, 0, 0, -1), TTiempo(2024, 1, 2, 0, 0, 0, -1)}, 86400, 1};
    abrir(columnas({diaria}));
    int filas = 0;
    std::string t = ventana->TextoCursor(0, 1, &filas);
    EXPECT_EQ(filas, 3);
    // Tabs part the columns and bars the rows. The stamp of 2 January is shown as 01/01/2024 and
    // the one of 1 January as 31/12/2023; the values carry two decimals, as kDecimales asks.
    EXPECT_EQ(t, "Act : 2.50 (V)|Maximum : 2.50 (V)|Minimum : 1.50 (V)\tAct : 01/01/2024|From : 31/12/2023|To : "
                 "01/01/2024\t | | \t");
    // A point past the last moves to the last.
    t = ventana->TextoCursor(0, 9, &filas);
    // Point 9 was asked for, but the series has two points, so the cursor stands on index 1.
    EXPECT_EQ(n(fx::chart::kPuntoCursor), 1);
    ventana->close();
    delete ventana.data();

    // Weekly, two series: the selected-variable row and the week of the Monday.
    Serie semanal{"W", "kWh", {3, 4}, {TTiempo(2024, 1, 1, 0, 0, 0, -1), TTiempo(2024, 1, 8, 0, 0, 0, -1)}, 604800, 1};
    Serie otra = semanal;
    otra.nombre = "X";
    abrir(columnas({semanal, otra}));
    t = ventana->TextoCursor(1, 0, &filas);
    EXPECT_EQ(filas, 4);
    // The stamp is Monday 1 January 2024; the day before is a Sunday, which still belongs to week
    // 52 of 2023.
    EXPECT_NE(t.find("Act : (52) 31/12/2023|"), std::string::npos) << t;
    EXPECT_NE(t.find(" | Selected Variable: X | \t | | \t"), std::string::npos) << t;
    // With the cursor mode at 0 the selected-variable row goes, and the count drops from four to
    // three.
    nset(ventana->DameHandleGrafica(), fx::chart::kModoCursor, 0);
    ventana->TextoCursor(1, 0, &filas);
    EXPECT_EQ(filas, 3);
}

TEST_F(Generica, LastZoomStepsBack) {
    abrir(columnas({{"A", "V", {1, 2, 3}, horas(3)}}));
    const int h = ventana->DameHandleGrafica();
    // Imitates a zoom made with the mouse: the limits are written into the chart first, then the
    // notice makes the window take them. Adding the property number gives each limit its own
    // value, so two swapped limits would show.
    auto zoom = [&](double x) {
        nset(h, fx::chart::kHayZoom, 1);
        for (int p : {fx::chart::kZoomMinX, fx::chart::kZoomMaxX, fx::chart::kZoomMinY, fx::chart::kZoomMaxY}) {
            const double v = x + p;
            vset(h, p, &v, 1);
        }
        ventana->GestionarMensaje(fx::chart::kNotificaZoom);
    };
    // One entry: zoom off.
    zoom(0);
    ventana->UltimoZoom();
    EXPECT_EQ(n(fx::chart::kHayZoom), 0);
    // Three: back to the second.
    ventana->DeshacerZoom();
    zoom(10);
    zoom(20);
    zoom(30);
    ventana->UltimoZoom();
    // After the zooms 10, 20 and 30 one step back restores the limits of 20, with the chart still
    // zoomed.
    EXPECT_EQ(arreglo<double>(fx::chart::kZoomMinX, 1)[0], 20 + fx::chart::kZoomMinX);
    EXPECT_EQ(arreglo<double>(fx::chart::kZoomMaxY, 1)[0], 20 + fx::chart::kZoomMaxY);
    EXPECT_EQ(n(fx::chart::kHayZoom), 1);
}

TEST_F(Generica, CloseNoticeAndMissingChartLibrary) {
    abrir(columnas({{"A", "V", {1, 2}, horas(2)}}));
    ventana->close();
    EXPECT_EQ(grafica.avisos, std::vector<int>{1234});
    delete ventana.data();

    // The two folders reach two different failures of the constructor: in this one the graphic
    // cannot be created, code 1000; in the next the chart library itself fails, code 11 with the
    // library named.
    fx::files::setProgramFolder(std::string(FXTEST_BUILD_DIR) + "/tests/chartlib");
    ColumnasSeries c = columnas({{"A", "V", {1, 2}, horas(2)}});
    try {
        // When the constructor throws, no window exists and its destructor does not run; reaching
        // FAIL means that it did not throw.
        TWMiGrafica w(nullptr, &grafica, nullptr, c, nullptr);
        FAIL();
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 1000);
        EXPECT_EQ(e.DescripcionError, "I can not create a graphic");
        EXPECT_EQ(e.NombreFuncion, "TWMiGraphic (constructer)");
    }
    fx::files::setProgramFolder(std::string(FXTEST_BUILD_DIR) + "/tests");
    try {
        TWMiGrafica w(nullptr, &grafica, nullptr, c, nullptr);
        FAIL();
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 11);
        EXPECT_EQ(e.NombreDll, "Plotmill");
        EXPECT_EQ(e.DescripcionError, "Imposible making a graphic: It fails Pegrap32.dll");
    }
}

TEST_F(Generica, PrintsOneLandscapePage) {
    fxtest::TempDir carpeta;
    const std::string pdf = (carpeta / "grafica.pdf").string();
    // Stands in for the print dialog and answers as if accepted. It is static and holds references
    // to locals of this test, so it is emptied again after printing.
    TWMiGrafica::dialogoImpresion = [&](QPrinter& p, QWidget*) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    abrir(columnas({{"A", "V", {1, 5, 2, 4}, horas(4), 3600}, {"B", "A", {3, 1, 4, 1}, horas(4), 3600}}));
    ventana->resize(800, 500);
    ventana->Imprimir();
    TWMiGrafica::dialogoImpresion = nullptr;
    std::string info;
    ASSERT_EQ(fxtest::run("pdfinfo " + pdf, &info), 0);
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    const auto p = info.find("Page size:");
    ASSERT_NE(p, std::string::npos);
    double ancho = 0, alto = 0;
    // The size is in points; a width above the height proves the landscape page.
    std::sscanf(info.c_str() + p, "Page size: %lf x %lf", &ancho, &alto);
    EXPECT_GT(ancho, alto);
    // At 40 dots per inch a page 842 points wide becomes about 468 pixels, enough to tell ink from
    // paper.
    ASSERT_EQ(fxtest::run("pdftoppm -r 40 -png -singlefile " + pdf + " " + (carpeta / "pagina").string()), 0);
    QImage img(QString::fromStdString((carpeta / "pagina.png").string()));
    ASSERT_FALSE(img.isNull());
    // Something drawn inside the margins, nothing outside them but the page number centred in the bottom one.
    int dentro = 0, fuera = 0, numero = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Slightly grey pixels left by smoothing still count as paper.
            const bool blanco = img.pixelColor(x, y).lightness() > 250;
            // The box of the page number: the bottom 8 % of the height and the middle fifth of the
            // width. It is tested before the margin, which it overlaps, so its ink is not counted
            // as outside.
            const bool pie = y >= img.height() * 92 / 100 && x > img.width() * 40 / 100 && x < img.width() * 60 / 100;
            const bool margen = x < img.width() * 7 / 100 || x > img.width() * 93 / 100 ||
                                y < img.height() * 7 / 100 || y > img.height() * 93 / 100;
            if (!blanco)
                ++(pie ? numero : margen ? fuera : dentro);
        }
    EXPECT_GT(dentro, 100);
    EXPECT_EQ(fuera, 0);
    EXPECT_GT(numero, 0) << "no page number";
}

namespace {

// A program folder with the chart library, the fake viewers shell and the fake view plug-ins.
struct CarpetaFalsa {
    // Removed after the destructor's body has run, so the program folder no longer points at it by
    // then.
    fxtest::TempDir dir;
    // Without conVistas the view plug-ins are left out, which is how a test makes their loading
    // fail.
    CarpetaFalsa(bool conVistas) {
        std::filesystem::create_symlink(std::string(FXTEST_BIN_DIR) + "/Fluxchart.so", dir / "Fluxchart.so");
        std::filesystem::create_symlink(std::string(FXTEST_BUILD_DIR) + "/tests/fake-lensdock/Lensdock.qlx",
                                        dir / "Lensdock.qlx");
        if (conVistas)
            for (const char* n : {"Gridmill.qlx", "Outmill.qlx"})
                std::filesystem::create_symlink(std::string(FXTEST_BUILD_DIR) + "/tests/fake-views/" + n, dir / n);
        fx::files::setProgramFolder(dir.path().string());
    }
    ~CarpetaFalsa() { fx::files::setProgramFolder(FXTEST_BIN_DIR); }
};

} // namespace

TEST_F(Generica, ListAndExportHandTheSourcesWithLevelAndInterval) {
    CarpetaFalsa carpeta(true);
    std::vector<TTiempo> t = horas(24 * 10);
    std::vector<double> v(t.size(), 1.0);
    DrivFlexBasico* driver = new DrivFlexBasico();
    // The third source word is a driver's handle, so the window has a real object to hold while it
    // is open.
    abrir(columnas({{"A", "V", v, t}, {"B", "V", v, t}}, {0, 4, driver->handle(), 2, 7}));
    for (const char* n : {"Gridmill.qlx", "Outmill.qlx"}) {
        // Loaded here as well so that the test reads the same counters the window's call changes,
        // and so that they stay in memory after the window has finished with the plug-in.
        fx::loader::Library vista = fx::loader::Library::load(n);
        ASSERT_TRUE(vista) << vista.status().message;
        EstadoVistaFalsa* e = vista.entry<EstadoVistaFalsa*()>("estadoVistaFalsa")();
        *e = EstadoVistaFalsa{};
        if (std::string(n) == "Gridmill.qlx")
            ventana->MostrarLista();
        else
            ventana->ExportarTexto();
        EXPECT_EQ(e->llamadas, 1) << n;
        EXPECT_EQ(e->liberados, 1) << n;
        // One array of words per series, each with level and interval still at its end.
        EXPECT_EQ(e->fuentes, (std::vector<std::vector<int32_t>>(2, {0, 4, driver->handle(), 2, 7}))) << n;
    }
    // The window held the driver; the close releases it.
    ventana->close();
    delete ventana.data();
    // True means the test's reference was the last one, so the test itself deletes the driver.
    EXPECT_TRUE(driver->DecRef());
    delete driver;
}

TEST_F(Generica, MissingViewLibraryDoesNothingAndConfigureOpensTheConfigurator) {
    CarpetaFalsa carpeta(false);
    abrir(columnas({{"A", "V", {1, 2}, horas(2)}}));
    // Neither call may throw when its plug-in cannot be loaded; the test would fail on the
    // exception.
    ventana->MostrarLista();
    ventana->ExportarTexto();
    fx::loader::Library shell = fx::loader::Library::load("Lensdock.qlx");
    ASSERT_TRUE(shell);
    auto* estado = shell.entry<EstadoLensdockFalso*()>("estadoLensdockFalso")();
    *estado = EstadoLensdockFalso{};
    ventana->Configurar();
    EXPECT_EQ(estado->numero, 5);
    EXPECT_EQ(estado->datos, &grafica);
    EXPECT_EQ(estado->titulo, "Graph Configurator");
    ventana->close();
    // What Configurar created is destroyed by the time the window has closed.
    EXPECT_EQ(estado->destruidos, estado->creados);
}

TEST_F(Generica, ExportToBMPAddsTheExtensionToTheFileNameOnly) {
    fxtest::TempDir carpeta;
    std::filesystem::create_directory(carpeta / "a.b");
    // The dot is in the folder's name and not in the file's, so an extension sought in the whole
    // path would be found wrongly and .BMP would not be added.
    const std::string sinPunto = (carpeta / "a.b" / "grafica").string();
    TWMiGrafica::dialogoGuardar = [&](QWidget*) { return sinPunto; };
    abrir(columnas({{"A", "V", {1, 2, 3}, horas(3)}, {"B", "A", {3, 1, 2}, horas(3)}, {"C", "V", {2, 2, 1}, horas(3)}}));
    ventana->resize(640, 400);
    ventana->ExportarBMP();
    TWMiGrafica::dialogoGuardar = nullptr;
    QImage img(QString::fromStdString(sinPunto + ".BMP"));
    ASSERT_FALSE(img.isNull());
    // A chart with its annotation: not one plain colour.
    int distintos = 0;
    // One pixel in nine is compared with the corner, which is enough to tell a drawing from a
    // plain background.
    const QRgb primero = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            distintos += img.pixel(x, y) != primero;
    EXPECT_GT(distintos, 100);
    EXPECT_NE(anotacion().find("Selected Variable: "), std::string::npos);
}

TEST_F(Generica, ConfigureWithoutTheViewersShellRaisesItsError) {
    fxtest::TempDir dir;
    // The chart library is present, so the window opens, but the viewers shell is not. Unlike a
    // missing view plug-in, this raises an error.
    std::filesystem::create_symlink(std::string(FXTEST_BIN_DIR) + "/Fluxchart.so", dir / "Fluxchart.so");
    fx::files::setProgramFolder(dir.path().string());
    abrir(columnas({{"A", "V", {1, 2}, horas(2)}}));
    try {
        ventana->Configurar();
        // Does not leave the test, so the program folder is still restored below.
        ADD_FAILURE() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 11);
        EXPECT_EQ(e.DescripcionError, "Imposible configure: It fails Lensdock.dll");
        EXPECT_EQ(e.NombreFuncion, "configurar1Click(TObject*)");
    }
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
}

TEST_F(Generica, GapSpanFollowsTheRecordInterval) {
    // The span is the record interval plus half a second, in days: 600 s gives 600.5 s. An
    // interval of 0 counts as 1 s and gives 1.5 s; -5 counts as 86399 s and gives 86399.5 s.
    const std::pair<int, double> casos[] = {
        {600, 600 / 86400.0 * (1 + 1 / 1200.0)}, {0, 1 / 86400.0 * 1.5}, {-5, 86399 / 86400.0 * (1 + 1 / 172798.0)}};
    for (const auto& [segundos, ancho] : casos) {
        abrir(columnas({{"A", "V", {1, 2}, horas(2), segundos}}));
        EXPECT_NEAR(arreglo<double>(fx::chart::kAnchoHueco, 1)[0], ancho, 1e-12) << segundos;
        ventana->close();
        delete ventana.data();
    }
}

TEST_F(Generica, OpensAsAChildOfTheMainFormsArea) {
    QMainWindow principal;
    auto* area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    principal.show();
    ColumnasSeries c = columnas({{"A", "V", {1, 2}, horas(2)}});
    // Built without abrir, which passes no main form. Given one, the constructor places the window
    // in its MDI area.
    ventana = new TWMiGrafica(&principal, &grafica, nullptr, c, nullptr);
    ASSERT_EQ(area->subWindowList().size(), 1);
    QMdiSubWindow* sub = area->subWindowList().front();
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(sub->property("Tag").toInt(), 2);
    sub->close();
    // No event loop runs in the test, so the deletions that closing has posted must be carried out
    // by hand before the area and the pointer are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grafica.avisos, std::vector<int>{1234});
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_TRUE(ventana.isNull());
}

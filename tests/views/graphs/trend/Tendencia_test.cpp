/*
 * Exercises the RMS and power factor trend windows from construction to closing: axes, cursor
 * text, grouping into pages, zoom history, driver references, missing libraries, list and export,
 * printing and saving. The tests construct the windows directly from a Columnas, set chart
 * properties through a Grafica and call GestionarMensaje themselves in place of the chart's
 * notification, so a property has to be set before the call that reads it. Where grouping or
 * closing involves the owning graph, a GraficaFalsa stands in for it and records what it is sent.
 */
#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TSYExcepcion.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "ventanas.h"
#include "views/graphs/trend/TWMiGraficaFP.h"
#include "views/graphs/trend/TWMiGraficaRMS.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <type_traits>

namespace {

using namespace trendtest;
namespace ch = fx::chart;

const char* const kProducto = "Software\\Tessaly\\Fluxara";

// Both builders call the constructors directly, so an exception thrown while a window is being
// built reaches the test.
class Tendencia : public ::testing::Test {
protected:
    void SetUp() override { carpetaPrograma(FXTEST_TREND_DIR); }
    // The program folder outlives a test, so it is put back for whatever runs next.
    void TearDown() override { fx::files::setProgramFolder(FXTEST_BIN_DIR); }

    // The window gets the addresses of the vectors in c, and of the graph when there is one; tests
    // declare both before the window so that they are destroyed after it.
    std::unique_ptr<TWMiGraficaRMS> rms(Columnas& c, DrivFlex* g = nullptr) {
        auto w = std::make_unique<TWMiGraficaRMS>(nullptr, g, nullptr, &c.valores, &c.tiempos, &c.unidades, &c.nombres,
                                                  &c.definiciones, &c.intervalos, &c.etiquetas, &c.fuentes,
                                                  &c.decimales, nullptr, textos());
        return w;
    }
    // Unlike the RMS window, this one takes neither a unit column nor a label column.
    std::unique_ptr<TWMiGraficaFP> fp(Columnas& c, DrivFlex* g = nullptr) {
        return std::make_unique<TWMiGraficaFP>(nullptr, g, nullptr, &c.valores, &c.tiempos, &c.nombres,
                                               &c.definiciones, &c.intervalos, &c.fuentes, &c.decimales, nullptr,
                                               textos());
    }
};

// Formats a time with the same arguments the cursor text is expected to use, so expected strings
// are built instead of spelled out.
std::string fecha(const TTiempo& t) {
    return t.ObtTexto(' ', '.', 0, 0, -1);
}

TEST_F(Tendencia, RmsAxesByUnitSlotsAndSetUp) {
    Columnas c;
    const auto t = serieTiempos(T(2024, 5, 1), 4, 600);
    // After the name come the record period in seconds, the number of decimals and the driver
    // handle, 0 for none.
    c.serie({230, 231, 229, 230}, t, "V", "U1 (V)", 600, 1, 0);
    c.serie({5, 6, 5, 6}, t, "A", "I1 (A)", 600, 2, 0);
    c.serie({kSinDato, kSinDato, kSinDato, kSinDato}, t, "A", "I2 (A)", 600, 2, 0);
    c.serie({231, 232, 230, 231}, t, "V", "U2 (V)", 600, 1, 0);
    c.intervalo({t.front(), t.back()});
    auto w = rms(c);
    const Grafica g(w->DameHandleGrafica());
    // The all-missing series takes no slot; V, A, V are three axes of a third each.
    EXPECT_EQ(g.n(ch::kSeries), 3);
    EXPECT_EQ(g.n(ch::kPuntos), 4);
    EXPECT_EQ(w->DameNumeroEjes(), 3);
    // U2 does not return to the axis of U1 although both are in V, because I1 lies between them.
    EXPECT_EQ(g.i(ch::kSeriesPorEje), (std::vector<int32_t>{1, 1, 1}));
    for (float p : g.f(ch::kProporcionEjes))
        EXPECT_FLOAT_EQ(p, 1.0f / 3.0f);
    EXPECT_EQ(g.texto(ch::kEtiquetasSeries), "U1 (V)\tI1 (A)\tU2 (V)\t");
    EXPECT_FLOAT_EQ(g.f(ch::kTamanyoLeyenda).at(0), 0.87f);
    EXPECT_EQ(g.d(ch::kSinDatoY).at(0), kSinDato);
    EXPECT_EQ(g.d(ch::kSinDatoX).at(0), kSinDato);
    // A 600 s record period: points more than 603 s apart are not joined.
    EXPECT_NEAR(g.d(ch::kAnchoHueco).at(0) * 86400.0, 603.0, 1e-6);
    EXPECT_EQ(g.s(ch::kTitulo), "GRAPHIC RMS");
    EXPECT_EQ(w->windowTitle().toStdString(), "GRAPHIC RMS");
    EXPECT_EQ(g.s(ch::kSubtitulo), "");
    EXPECT_EQ(w->Paginas(), 1);
    EXPECT_FALSE(w->findChild<QAction*>("MegaConfig")->isVisible());
    // Four values per series, in slot order, with nothing left in place of I2.
    EXPECT_EQ(g.d(ch::kDatosY), (std::vector<double>{230, 231, 229, 230, 5, 6, 5, 6, 231, 232, 230, 231}));
}

TEST_F(Tendencia, NoUsableSeriesStillMakesAWindow) {
    Columnas c;
    const auto t = serieTiempos(T(2024, 5, 1), 3, 600);
    c.serie({kSinDato, kSinDato, kSinDato}, t, "V", "U1", 600, 1, 0);
    auto w = rms(c);
    const Grafica g(w->DameHandleGrafica());
    EXPECT_EQ(g.n(ch::kSeries), 0);
    // With no series there is no sample under the cursor and nothing to group; these calls pass if
    // they return without failing.
    w->GestionarMensaje(ch::kNotificaCursor);
    w->Agrupar(2);
    w->close();
}

TEST_F(Tendencia, RmsInformationTextFollowsTheCursor) {
    Columnas c;
    const auto t = serieTiempos(T(2024, 5, 1, 10), 3, 600);
    // With no decimals 230.25 is shown as 230, and the tie 228.5 as 228. The missing middle sample
    // takes no part in the maximum and minimum.
    c.serie({230.25, kSinDato, 228.5}, t, "V", "U1", 600, -2, 0);
    c.intervalo({t.front(), t.back()});
    auto w = rms(c);
    const Grafica g(w->DameHandleGrafica());
    g.set(ch::kModoCursor, 0);
    g.set(ch::kSerieCursor, 0);
    g.set(ch::kPuntoCursor, 1);
    w->GestionarMensaje(ch::kNotificaCursor);
    // Decimals -2 are written as 0; the missing sample is "?".
    const std::string rango = "|From : " + fecha(t[0]) + "|To : " + fecha(t[2]) + "\t";
    EXPECT_EQ(g.texto(ch::kAnotacionCursor),
              "Act : ? (V)|Maximum : 230 (V)|Minimum : 228 (V)\tAct : " + fecha(t[1]) + rango + " | | \t");
    // A cursor past the points moves to the last one, and the chart is told.
    g.set(ch::kPuntoCursor, 7);
    w->GestionarMensaje(ch::kNotificaCursor);
    // Index 7 is past the three points, so it becomes 2, and the value is written back to the
    // chart property.
    EXPECT_EQ(g.n(ch::kPuntoCursor), 2);
    EXPECT_EQ(g.texto(ch::kAnotacionCursor),
              "Act : 228 (V)|Maximum : 230 (V)|Minimum : 228 (V)\tAct : " + fecha(t[2]) + rango + " | | \t");
}

TEST_F(Tendencia, RmsSelectedVariableLineWithTwoSeries) {
    Columnas c;
    const auto t = serieTiempos(T(2024, 5, 1, 10), 2, 600);
    c.serie({1.5, 2.5}, t, "V", "U1", 600, 1, 0);
    c.serie({3.5, 4.5}, t, "A", "I1", 600, 1, 0);
    c.intervalo({t.front(), t.back()});
    auto w = rms(c);
    const Grafica g(w->DameHandleGrafica());
    g.set(ch::kModoCursor, 2);
    // Series 1 is I1, so the unit, current value and extremes below come from it: 3.5 and 4.5, not
    // the 1.5 of U1.
    g.set(ch::kSerieCursor, 1);
    g.set(ch::kPuntoCursor, 0);
    w->GestionarMensaje(ch::kNotificaCursor);
    // A tab closes each block of the text and | separates the lines inside it. With two series
    // there is one block more than with one, naming the selected variable.
    EXPECT_EQ(g.texto(ch::kAnotacionCursor), "Act : 3.5 (A)|Maximum : 4.5 (A)|Minimum : 3.5 (A)\tAct : " + fecha(t[0]) +
                                                 "|From : " + fecha(t[0]) + "|To : " + fecha(t[1]) +
                                                 "\t | Selected Variable: I1 | \t | | \t");
}

// Three days of hourly samples in three recording intervals.
Columnas tresDias() {
    Columnas c;
    const auto t = serieTiempos(T(2024, 5, 6), 72, 3600);
    // The value is 200 plus the hour index, so a Y value identifies its sample: 224 is the first
    // hour of the second day and 248 the first of the third.
    std::vector<double> v;
    for (int k = 0; k < 72; ++k)
        v.push_back(200 + k);
    c.serie(v, t, "V", "U1", 3600, 1, 0);
    // Intervals are pairs of first and last time, one pair for each day here.
    c.intervalo({t[0], t[23], t[24], t[47], t[48], t[71]});
    return c;
}

TEST_F(Tendencia, RmsGroupingPagesAndTheCursorSample) {
    Columnas c = tresDias();
    GraficaFalsa graf;
    graf.nivel = 5;
    auto w = rms(c, &graf);
    // Set only once the window exists. The Ungroup button goes through the graph, which needs this
    // pointer to pass the new level back to the window.
    graf.ventana = w.get();
    const Grafica g(w->DameHandleGrafica());
    // The level comes from the graph. Level 5 makes a page of each recording interval, hence three
    // pages of 24 points.
    EXPECT_EQ(w->Nivel(), 5);
    EXPECT_EQ(w->Paginas(), 3);
    EXPECT_EQ(g.s(ch::kSubtitulo), "Default (1/3)");
    EXPECT_EQ(g.n(ch::kPuntos), 24);

    // Page 2, cursor on hour 5 of that day; hours keep that sample under the cursor.
    w->findChild<QAction*>("Next")->trigger();
    EXPECT_EQ(w->Pagina(), 1);
    EXPECT_EQ(g.d(ch::kDatosY).at(0), 224);
    // Point 5 of the second page is sample 24 + 5 = 29. Grouped by hour, each sample is a page of
    // its own, so it is found on page index 29, shown as 30/72, with value 229.
    g.set(ch::kPuntoCursor, 5);
    w->Agrupar(3);
    EXPECT_EQ(w->Paginas(), 72);
    EXPECT_EQ(w->Pagina(), 29);
    EXPECT_EQ(g.s(ch::kSubtitulo), "Hours (30/72)");
    EXPECT_EQ(g.n(ch::kPuntoCursor), 0);
    EXPECT_EQ(g.d(ch::kDatosY).at(0), 229);
    // Hours are the finest grouping, so there is nothing further to group into.
    EXPECT_FALSE(w->findChild<QAction*>("Group")->isEnabled());
    // One point on screen: marks, and the X label carries its date.
    EXPECT_EQ(g.n(ch::kModoPuntos), 4);
    EXPECT_EQ(g.s(ch::kEtiquetaX), "Date of sample (" + fecha(T(2024, 5, 7, 5)) + ")");

    w->Agrupar(2);
    EXPECT_EQ(w->Paginas(), 3);
    // Sample 29 is split again into page 29 / 24 = 1 and point 29 % 24 = 5.
    EXPECT_EQ(w->Pagina(), 1);
    EXPECT_EQ(g.n(ch::kPuntoCursor), 5);
    EXPECT_EQ(g.n(ch::kModoPuntos), 0);
    EXPECT_EQ(g.s(ch::kEtiquetaX), "Date of sample");

    // The buttons go through the graph object's "Group by" (level + 100).
    w->Agrupar(0);
    w->findChild<QAction*>("Ungroup")->trigger();
    // Level 4 puts everything on one page, so the message is 4 + 100. With all 72 points on
    // screen, the cursor index equals the sample index, 29.
    EXPECT_EQ(graf.enviados.back(), 104);
    EXPECT_EQ(w->Nivel(), 4);
    EXPECT_EQ(w->Paginas(), 1);
    EXPECT_EQ(g.n(ch::kPuntos), 72);
    EXPECT_EQ(g.n(ch::kPuntoCursor), 29);
    w->close();
}

TEST_F(Tendencia, RmsViewIsRestoredFromTheSourceRecord) {
    {
        // First the case without a saved view: the record has no level or page of its own, so the
        // window takes the graph's level.
        Columnas c = tresDias();
        GraficaFalsa graf; // the graph menu: three elements, the graph's level 4
        auto w = rms(c, &graf);
        EXPECT_EQ(w->Nivel(), 4);
        EXPECT_EQ(w->Paginas(), 1);
        w->close();
    }
    Columnas c = tresDias();
    // Element 3 is the saved level and element 4 the saved page.
    c.fuente({1, 2, 0, 2, 9});
    GraficaFalsa graf;
    auto w = rms(c, &graf);
    EXPECT_EQ(w->Nivel(), 2);
    EXPECT_EQ(w->Pagina(), 2); // page 9 limited to the last one
    // The restored level is also written to the graph, replacing its 4, so that both agree.
    EXPECT_EQ(graf.nivel, 2);
    const Grafica g(w->DameHandleGrafica());
    // The last page starts at sample 48, hence 200 + 48.
    EXPECT_EQ(g.d(ch::kDatosY).at(0), 248);
    w->close();
}

TEST_F(Tendencia, ZoomHistoryAndTheZKey) {
    Columnas c = tresDias();
    auto w = rms(c);
    const Grafica g(w->DameHandleGrafica());
    // The four limits have to be in place before the notification, which stores the chart's
    // current zoom window in the history.
    for (int p : {ch::kZoomMinX, ch::kZoomMaxX, ch::kZoomMinY, ch::kZoomMaxY})
        g.setD(p, 1);
    g.set(ch::kHayZoom, 1);
    w->GestionarMensaje(ch::kNotificaZoom);
    EXPECT_TRUE(w->findChild<QAction*>("ZoomOut")->isEnabled());
    // One window in the history: the last zoom switches the zoom off.
    w->UltimoZoom();
    EXPECT_EQ(g.n(ch::kHayZoom), 0);
    EXPECT_FALSE(w->findChild<QAction*>("ZoomOut")->isEnabled());

    // Two windows are stored, starting at 10 and at 20. Going back drops the second and restores
    // the first, so the zoom stays on.
    g.set(ch::kHayZoom, 1);
    g.setD(ch::kZoomMinX, 10);
    w->GestionarMensaje(ch::kNotificaZoom);
    g.setD(ch::kZoomMinX, 20);
    w->GestionarMensaje(ch::kNotificaZoom);
    w->UltimoZoom();
    EXPECT_EQ(g.d(ch::kZoomMinX).at(0), 10);
    EXPECT_EQ(g.n(ch::kHayZoom), 1);
    // 90 is the key code of Z, which takes the zoom off.
    g.set(ch::kTecla, 90);
    w->GestionarMensaje(ch::kNotificaTecla);
    EXPECT_EQ(g.n(ch::kHayZoom), 0);
}

TEST_F(Tendencia, ClosingReleasesEachDriverOnceAndTellsTheGraph) {
    auto* driver = new DrivFlexBasico(); // our reference
    {
        // Keys that closing the window is expected to remove.
        const auto k = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
        k.create("THD").writeDword("X", 1);
        k.create("ARMONICOS").writeDword("Y", 1);
    }
    Columnas c;
    const auto t = serieTiempos(T(2024, 5, 1), 3, 600);
    // Three series share one driver, which is the case where releasing once per series would drop
    // too many references.
    for (int s = 0; s < 3; ++s)
        c.serie({1, 2, 3}, t, "V", "U", 600, 1, driver->handle());
    GraficaFalsa graf;
    auto w = rms(c, &graf);
    // The series hold one reference on the driver between them: dropping ours twice deletes it.
    EXPECT_FALSE(driver->DecRef());
    driver->IncRef();
    w->close();
    EXPECT_EQ(graf.cierres, 1);
    const auto k = fx::settings::Key::open(fx::settings::Scope::User, kProducto);
    EXPECT_FALSE(k.open("THD").isOpen());
    EXPECT_FALSE(k.open("ARMONICOS").isOpen());
    // A second close must not notify the graph or release anything again, so the counter stays at
    // 1.
    w->close();
    EXPECT_EQ(graf.cierres, 1);
    // With the window gone only our reference is left. DecRef then returns true for zero and
    // leaves the deletion to the caller.
    w.reset();
    EXPECT_TRUE(driver->DecRef());
    delete driver;
}

TEST_F(Tendencia, MissingLibrariesAndEntryPoints) {
    Columnas c;
    const auto t = serieTiempos(T(2024, 5, 1), 3, 600);
    c.serie({1, 2, 3}, t, "V", "U", 600, 1, 0);
    // A program folder with the error expected from it: code 11 when the chart library is not
    // found, 1000 when it is there but the chart cannot be created.
    struct Caso {
        std::string carpeta;
        int categoria;
        std::string texto;
    } casos[] = {
        {(fxtest::root() / "sin-grafica").string(), 11, "Imposible making a graphic: It fails Pegrap32.dll"},
        {std::string(FXTEST_BUILD_DIR) + "/tests/chartlib", 1000, "I can not create a graphic"},
    };
    for (const Caso& caso : casos) {
        // The folder has to exist, so that the failure comes from its contents and not from a bad
        // path; for a folder already there this does nothing.
        std::filesystem::create_directories(caso.carpeta);
        fx::files::setProgramFolder(caso.carpeta);
        try {
            rms(c);
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << caso.carpeta;
        } catch (const TSYExcepcion& e) {
            EXPECT_EQ(e.Codigo, caso.categoria);
            EXPECT_EQ(e.DescripcionError, caso.texto);
            EXPECT_EQ(e.NombreFuncion, "TWMiGraphic (constructer)");
            EXPECT_EQ(e.NombreDll, "Plotmill");
        }
    }
    // No viewers shell beside the plug-in: the configurator cannot open.
    carpetaPrograma(FXTEST_TREND_DIR);
    // The configurator's library is looked for when it is opened, not when the window is built, so
    // construction succeeds and only Configurar throws.
    auto w = rms(c);
    try {
        w->Configurar();
        ADD_FAILURE();
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 11);
        EXPECT_EQ(e.DescripcionError, "Imposible configure: It fails Lensdock.dll");
        EXPECT_EQ(e.NombreFuncion, "configurar1Click(TObject*)");
    }
}

using Recibidos = const std::vector<std::vector<int32_t>>* (*)();

// Returns a copy, made while the library is still held, because the list belongs to the plug-in.
// If the entry point is absent the result is empty.
std::vector<std::vector<int32_t>> recibidos(const char* libreria) {
    const fx::loader::Library l = fx::loader::Library::load(libreria);
    auto* f = l.entry<std::remove_pointer_t<Recibidos>>("registrosRecibidos");
    return f == nullptr ? std::vector<std::vector<int32_t>>{} : *f();
}

TEST_F(Tendencia, ListAndExportGetEverySourceRecord) {
    Columnas c = tresDias();
    c.serie({1, 2}, serieTiempos(T(2024, 5, 6), 2, 3600), "A", "I", 3600, 1, 0);
    // The default records are replaced by two distinguishable ones of only three elements, without
    // a level or page.
    c.fuentes.DeleteAll();
    const int32_t a[3] = {7, 8, 0}, b[3] = {9, 10, 0};
    c.fuentes.EntrarValor(a, 4, 3, 0);
    c.fuentes.EntrarValor(b, 4, 3, 0);
    GraficaFalsa graf;
    graf.nivel = 2;
    auto w = rms(c, &graf);
    graf.ventana = w.get();
    w->findChild<QAction*>("Next")->trigger();
    w->MostrarLista();
    // Each record gains the current level 2 and page 1, the page reached with Next, even though
    // the records came in without those elements.
    EXPECT_EQ(recibidos("Gridmill.qlx"), (std::vector<std::vector<int32_t>>{{7, 8, 0, 2, 1}, {9, 10, 0, 2, 1}}));
    w->ExportarTexto();
    EXPECT_EQ(recibidos("Outmill.qlx").size(), 2u);
    // Without the plug-ins the buttons do nothing.
    const auto vacia = fxtest::root() / "solo-grafica";
    carpetaPrograma(vacia.string());
    // A new window is built because the program folder has just changed; reaching the end without
    // an exception is the check.
    auto otra = rms(c);
    otra->MostrarLista();
    otra->ExportarTexto();
}

TEST_F(Tendencia, PrintsOneLandscapePageInsideMargins) {
    // The checks need the poppler command line tools, so without them the test is skipped, not
    // failed.
    if (!fxtest::havePeer("pdfinfo") || !fxtest::havePeer("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
    Columnas c = tresDias();
    auto w = rms(c);
    w->resize(538, 371);
    fxtest::TempDir dir;
    QPrinter p(QPrinter::HighResolution);
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString((dir / "rms.pdf").string()));
    p.setPageOrientation(QPageLayout::Landscape); // as the print dialog opens
    w->ImprimirEn(p);
    std::string info;
    ASSERT_EQ(fxtest::run("pdfinfo " + (dir / "rms.pdf").string(), &info), 0);
    const size_t paginas = info.find("Pages:");
    ASSERT_NE(paginas, std::string::npos) << info;
    // Skips the six characters of "Pages:"; stoi ignores the blanks before the number.
    EXPECT_EQ(std::stoi(info.substr(paginas + 6)), 1);
    EXPECT_NE(info.find("842 x 595"), std::string::npos) << info; // A4 landscape
    // At 20 dots per inch the page is only about 234 by 165 pixels, which is enough to measure
    // margins. With -singlefile the name is rms.png, without a page suffix.
    ASSERT_EQ(fxtest::run("pdftoppm -r 20 -png -singlefile " + (dir / "rms.pdf").string() + " " +
                          (dir / "rms").string()),
              0);
    const QImage img(QString::fromStdString((dir / "rms.png").string()));
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(img.width(), img.height());
    // Nothing is drawn in the outer margins but the page number, centred in the bottom one; the chart spans the
    // page inside them.
    const int mx = img.width() * 7 / 100, my = img.height() * 7 / 100;
    // The box starts inside out, with left and top at the far edge and right and bottom at 0, so
    // the first drawn pixel sets all four.
    int fuera = 0, numero = 0, izquierda = img.width(), derecha = 0, arriba = img.height(), abajo = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) == qRgb(255, 255, 255)) continue;
            // The page number's area, the bottom 8 % and the middle fifth of the width, is counted
            // apart. Otherwise the number would count as ink in the margin and stretch the box.
            if (y >= img.height() * 92 / 100 && x > img.width() * 40 / 100 && x < img.width() * 60 / 100) {
                ++numero;
                continue;
            }
            if (x < mx || x >= img.width() - mx || y < my || y >= img.height() - my) ++fuera;
            izquierda = std::min(izquierda, x);
            derecha = std::max(derecha, x);
            arriba = std::min(arriba, y);
            abajo = std::max(abajo, y);
        }
    EXPECT_EQ(fuera, 0);
    EXPECT_GT(numero, 0) << "no page number";
    // Together with the 7 % margins this brackets the chart: its left edge has to fall between 7 %
    // and 12 % of the width, and the other sides are bounded alike.
    EXPECT_LT(izquierda, img.width() * 12 / 100);
    EXPECT_GT(derecha, img.width() * 88 / 100);
    EXPECT_LT(arriba, img.height() * 14 / 100);
    EXPECT_GT(abajo, img.height() * 86 / 100);
}

TEST_F(Tendencia, BmpNamesAndAnExistingFile) {
    Columnas c = tresDias();
    auto w = rms(c);
    w->resize(538, 371);
    fxtest::TempDir dir;
    // The callback would refuse a replacement, yet saving succeeds, because no file is there yet.
    // The name has no extension, so .BMP is added.
    EXPECT_TRUE(w->GuardarBMP((dir / "grafica").string(), [](QWidget*, const std::string&) { return false; }));
    const auto bmp = dir / "grafica.BMP";
    ASSERT_TRUE(std::filesystem::exists(bmp));
    const auto antes = fxtest::readFile(bmp);
    EXPECT_EQ(antes.at(0), 'B');
    EXPECT_EQ(antes.at(28), 24); // bits per pixel
    // A known text replaces the image, so the next checks can tell whether the file was left alone
    // or written again.
    fxtest::writeText(bmp, "kept");
    EXPECT_FALSE(w->GuardarBMP(bmp.string(), [](QWidget*, const std::string&) { return false; }));
    EXPECT_EQ(fxtest::readText(bmp), "kept");
    EXPECT_TRUE(w->GuardarBMP(bmp.string(), [](QWidget*, const std::string&) { return true; }));
    EXPECT_NE(fxtest::readText(bmp), "kept");
    // Asked in the family's words.
    fx::messages::Recorder preguntas(fx::messages::Answer::No);
    // Without a callback the window asks through the message layer, where the recorder answers No
    // and keeps the question.
    EXPECT_FALSE(w->GuardarBMP(bmp.string(), nullptr));
    ASSERT_EQ(preguntas.messages.size(), 1u);
    EXPECT_EQ(preguntas.messages[0].caption, "Warning");
    EXPECT_EQ(preguntas.messages[0].text, "File already exists\nDo tou want to replace it?");
}

TEST_F(Tendencia, PowerFactorCoordinatesCaptionAndMerge) {
    Columnas c;
    const auto t = serieTiempos(T(2024, 5, 1), 5, 600);
    c.serie({1, 0.9, -0.9, 0, 1.5}, t, "", "PF1", 600, 2, 0);
    c.intervalo({t.front(), t.back()});
    auto uno = fp(c);
    const Grafica g1(uno->DameHandleGrafica());
    EXPECT_EQ(uno->windowTitle().toStdString(), "PF1");
    EXPECT_EQ(g1.texto(ch::kEtiquetasSeries), "");
    const auto y = g1.d(ch::kDatosY);
    // The axis has power factor 1 at its centre: positive values become 1 - pf (0.9 gives 0.1),
    // negative ones -1 - pf (-0.9 gives -0.1), and 0 goes to 1. The 1.5 is outside the range and
    // stays as it is.
    const double esperado[] = {0, 0.1, -0.1, 1, 1.5};
    ASSERT_EQ(y.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(y[k], esperado[k], 1e-12);
    EXPECT_EQ(uno->DameNumeroEjes(), 1);
    EXPECT_NEAR(g1.d(ch::kAnchoHueco).at(0) * 86400.0, 601.0, 1e-6);
    EXPECT_FLOAT_EQ(g1.f(ch::kTamanyoLeyenda).at(0), 0.95f);
    // The cursor shows the power factor, not the chart coordinate.
    g1.set(ch::kSerieCursor, 0);
    g1.set(ch::kPuntoCursor, 1);
    uno->GestionarMensaje(ch::kNotificaCursor);
    // The first 42 characters are the value block with its tab. The maximum is 1.50, so a value
    // outside the range still counts.
    EXPECT_EQ(g1.texto(ch::kAnotacionCursor).substr(0, 42), "Act : 0.90|Maximum : 1.50|Minimum : -0.90\t");

    // Two series recorded at different times share one axis; each is missing at the other's times.
    Columnas d;
    d.serie({0.9, 0.8}, {T(2024, 5, 1, 0), T(2024, 5, 1, 2)}, "", "PF1", 3600, 2, 0);
    d.serie({0.7}, {T(2024, 5, 1, 1)}, "", "PF2", 3600, 2, 0);
    auto dos = fp(d);
    const Grafica g2(dos->DameHandleGrafica());
    EXPECT_EQ(dos->windowTitle().toStdString(), "MULTIGRAPHIC");
    EXPECT_EQ(g2.texto(ch::kEtiquetasSeries), "PF1\tPF2\t");
    EXPECT_EQ(g2.n(ch::kPuntos), 3);
    // The merged times are 0, 1 and 2 h, so the layout is 0.1, missing, 0.2 for PF1 and missing,
    // 0.3, missing for PF2.
    const auto y2 = g2.d(ch::kDatosY);
    ASSERT_EQ(y2.size(), 6u);
    EXPECT_EQ(y2[1], kSinDato);
    EXPECT_EQ(y2[3], kSinDato);
    EXPECT_EQ(y2[5], kSinDato);
    EXPECT_NEAR(y2[4], 0.3, 1e-12);
    // Every point in its series' colour.
    const auto serie = g2.i(ch::kColoresSeries);
    EXPECT_EQ(g2.i(ch::kColoresPunto), (std::vector<int32_t>{serie[0], serie[0], serie[0], serie[1], serie[1], serie[1]}));
}

TEST_F(Tendencia, PowerFactorGridLinesFollowTheZoom) {
    Columnas c;
    const auto t = serieTiempos(T(2024, 5, 1), 3, 600);
    // On the chart these are 0.05, -0.2 and 0.5, so the axis spans both signs.
    c.serie({0.95, -0.8, 0.5}, t, "", "PF1", 600, 2, 0);
    auto w = fp(c);
    const Grafica g(w->DameHandleGrafica());
    // Across 0 (-0.2 .. 0.5): the zero line has its own colour.
    const auto valores = g.d(3213);
    const auto colores = g.i(3217);
    ASSERT_EQ(valores.size(), colores.size());
    // Guards the loop: without a line at exactly 0 the colour check would never run and the test
    // would pass empty.
    bool cero = false;
    for (size_t k = 0; k < valores.size(); ++k)
        if (valores[k] == 0.0) {
            cero = true;
            EXPECT_EQ(colores[k], 100 | (50 << 8) | (50 << 16));
        }
    EXPECT_TRUE(cero);
    g.set(ch::kHayZoom, 1);
    g.setD(ch::kZoomMinX, 0);
    g.setD(ch::kZoomMaxX, 1);
    g.setD(ch::kZoomMinY, 0.1);
    g.setD(ch::kZoomMaxY, 0.5);
    w->GestionarMensaje(ch::kNotificaZoom);
    // Labels show the power factor, not the coordinate: the zoom limits 0.1 and 0.5 are written
    // 0.9000 and 0.5000. Each label is nine characters with its prefix and tab.
    const std::string etiquetas = g.texto(3214);
    EXPECT_EQ(etiquetas.substr(0, 9), "|L0.9000\t");
    EXPECT_EQ(etiquetas.substr(etiquetas.size() - 9), "|L0.5000\t");
    EXPECT_EQ(g.d(3213).size(), 11u);
}

TEST_F(Tendencia, PowerFactorCursorFoundToTheMillisecondAfterRegrouping) {
    Columnas c;
    std::vector<TTiempo> t;
    // Three samples on each of two days, one second and one millisecond further on each time, so
    // none falls on a whole second. Sample 4 is the second of day two: page 1, point 1.
    for (int k = 0; k < 6; ++k)
        t.push_back(T(2024, 5, 1 + k / 3, 10, 0, k, 500 + k));
    c.serie({0.9, 0.91, 0.92, 0.93, 0.94, 0.95}, t, "", "PF1", 1, 2, 0);
    GraficaFalsa graf;
    graf.nivel = 4;
    auto w = fp(c, &graf);
    const Grafica g(w->DameHandleGrafica());
    g.set(ch::kPuntoCursor, 4);
    w->Agrupar(2);
    EXPECT_EQ(w->Pagina(), 1);
    EXPECT_EQ(g.n(ch::kPuntoCursor), 1);
}

TEST_F(Tendencia, Screenshots) {
    Columnas c = tresDias();
    auto w = rms(c);
    Columnas d;
    const auto t = serieTiempos(T(2024, 5, 1), 48, 1800);
    std::vector<double> a, b;
    for (int k = 0; k < 48; ++k) {
        // One sample in seven is negative, so the curve jumps across the centre line, for example
        // from 0.03 to -0.07.
        a.push_back(k % 7 == 3 ? -0.93 : 0.97 - 0.002 * k);
        b.push_back(0.85 + 0.002 * k);
    }
    d.serie(a, t, "", "PF L1", 1800, 3, 0);
    d.serie(b, t, "", "PF L2", 1800, 3, 0);
    auto f = fp(d);
    for (auto [ventana, nombre] : {std::pair<QWidget*, const char*>{w.get(), "trend-rms.png"}, {f.get(), "trend-fp.png"}}) {
        ventana->resize(538, 371);
        EXPECT_TRUE(captura(ventana, nombre));
    }
}

} // namespace

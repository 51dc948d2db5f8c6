/*
 * Exercises the base class of the chart windows through VentanaPrueba, a minimal window that draws
 * two series with the real chart library and opens the base's inner state to the tests. Its
 * constructor loads the library from the program folder and reads colours, line types and the
 * large step from the user's settings, so a test must arrange folder and settings before it
 * creates a window. Whatever the window sends to its owning graph is collected by GraficaFalsa,
 * while calls from the base into the window are noted in lists. The tests then compare these
 * notes, the toolbar's actions, the settings and the values read back from the chart.
 */
#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TTiempo.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "tests/support/fxtest.h"
#include "views/shared/ReglasGrafica.h"
#include "views/graphs/TWGraficaGenerica.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Settings key under which the windows keep their values; the tests write to it beforehand and
// read it afterwards.
const char* const kProducto = "Software\\Tessaly\\Fluxara";

// The texts these tests need, by number. Hints are put together from two of them: 50068 and 50058
// give "Divide by Months".
const fx::strings::Entry kTextos[] = {
    {50058, "Months"},          {50059, "Weeks"},         {50060, "Days"},     {50061, "Hours"},
    {50062, "No group"},        {50068, "Divide by"},     {62020, "Group by"}, {62025, "Fast go back"},
    {62026, "Fast go forward"}, {62015, "Export to BMP"}, {62021, "Zoom out"}, {30000, "&Zoom out"},
    {30010, "&See Toolbar"},    {62028, "Last zoom"},
};

// Built on first use and kept until the program ends, so a window can hold on to the reference for
// as long as it lives.
const fx::strings::Table& tablaTextos() {
    static const fx::strings::Table t("Plotmill.qlx", kTextos);
    return t;
}

// The owning graph object: records what the window sends it.
class GraficaFalsa : public DrivFlexBasico {
public:
    // Notes the call and reports success without changing anything, so a test can compare exactly
    // what was sent, in order.
    int SetProperty(int pagina, int propiedad, int valor) override {
        enviados.push_back({pagina, propiedad, valor});
        return 1;
    }
    using DrivFlexBasico::SetProperty;
    std::vector<std::array<int, 3>> enviados;
};

// The smallest window of a kind: a chart of two series, and a note of what the base asked of it.
class VentanaPrueba : public TWGraficaGenerica {
public:
    // Follows the steps of a real window: create the chart, connect it, set the counts, give it
    // data, apply the settings, then have it drawn.
    explicit VentanaPrueba(QWidget* owner = nullptr, DrivFlex* g = nullptr)
        : TWGraficaGenerica(owner, g, tablaTextos()) {
        auto* crear = libGrafica.entry<std::remove_pointer_t<decltype(&::PEcreate)>>("PEcreate");
        // Without these two functions no chart is made and the handle stays 0, but the window
        // itself is still usable; the entry point tests rely on that.
        if (crear == nullptr || PEnset == nullptr) return;
        const PERect r{0, 0, width(), height()};
        hGrafica = crear(fx::chart::kTipoGrafico, 0, &r, this, 1);
        conectarGrafica();
        // The counts come before the data and the styles: 2 series of 4 points make the 8 values
        // passed below, and the Aplicar calls write one value per series.
        numSeries = 2;
        numPuntos = 4;
        PEnset(hGrafica, fx::chart::kSeries, numSeries);
        PEnset(hGrafica, fx::chart::kPuntos, numPuntos);
        // One array for both series, the first four values for the first and the next four for the
        // second. The x values are day numbers, so steps of 0.25 are six hours.
        const double x[8] = {45000, 45000.25, 45000.5, 45000.75, 45000, 45000.25, 45000.5, 45000.75};
        const double y[8] = {230, 231, 229, 230.5, 228, 229, 232, 231};
        PEvset(hGrafica, fx::chart::kDatosX, x, 8);
        PEvset(hGrafica, fx::chart::kDatosY, y, 8);
        AplicarColores();
        AplicarTiposLinea();
        AplicarColoresFondo();
        AplicarTiposPunto();
        HabilitarIntervalos();
        // Left to the end, so the chart takes in all the properties set above before its image is
        // built.
        PEreinitialize(hGrafica);
        PEresetimage(hGrafica, 0, 0);
        AjustarGrafica();
    }

    void CargarGrafica(int32_t*) override {}
    void Agrupar(int nivel) override { agrupados.push_back(nivel); }
    void Imprimir() override {}
    void ExportarBMP() override {}
    void CopiarPortapapeles() override {}
    void Configurar() override {}
    void DeshacerZoom() override {}
    void UltimoZoom() override {}
    int32_t DameHandleGrafica() override { return hGrafica; }
    const fx::loader::Library* DameLibreriaGrafica() override { return &libGrafica; }
    int DameNumeroEjes() override { return 1; }
    // Notes the interval current at the time of the call, which shows both that a redraw was asked
    // for and that the move came before it.
    void Redibujar() override { redibujados.push_back(intervalo); }
    void Propiedades() override {}
    void GestionarMensaje(int codigo) override { mensajes.push_back(codigo); }
    void MostrarLista() override {}
    void ExportarTexto() override {}

    // Looks an action up by its object name and gives null for an unknown one, so the names in the
    // tests must match the window's exactly, case included.
    QAction* accion(const char* n) { return findChild<QAction*>(QLatin1String(n)); }
    QWidget* grafico() { return ventanaGrafica(); }
    // Sets the position by hand, with intervals numbered from 0 to `numero` - 1. The buttons don't
    // follow until `HabilitarIntervalos` is called.
    void intervalos(int numero, int actual) {
        numIntervalos = numero;
        intervalo = actual;
        primerIntervalo = 0;
        ultimoIntervalo = numero - 1;
    }
    int pasoActual() const { return paso; }
    int intervaloActual() const { return intervalo; }
    CListaZooms& historia() { return zooms; }
    QFileDialog* dialogoGuardar() { return Salvar; }
    int32_t fondo() const { return colorFondo; }
    // Changes the count and nothing in the chart; the Aplicar calls must follow for it to have an
    // effect.
    void series(int n) { numSeries = n; }

    std::vector<int> agrupados, redibujados, mensajes;
};

class Graficas : public ::testing::Test {
protected:
    // Must come before the first window, which looks for the chart library in this folder while it
    // is constructed.
    void SetUp() override { fx::files::setProgramFolder(FXTEST_BIN_DIR); }
    // Opens and doesn't create, so an absent key shows as not open; each call opens it anew and
    // sees the values stored by then.
    fx::settings::Key producto() { return fx::settings::Key::open(fx::settings::Scope::User, kProducto); }
};

TEST(ReglasGrafica, MinimumHeightUnitsAndTables) {
    struct Alto {
        int ancho, alto;
    };
    // The height is 150 up to a width of 200 and 320 from 1000 on, with a straight line between:
    // 600 is halfway, and so is 235.
    for (const Alto& c : {Alto{600, 235}, Alto{150, 150}, Alto{1200, 320}, Alto{199, 150}, Alto{200, 150},
                          Alto{1000, 320}, Alto{1001, 320}})
        EXPECT_EQ(TWGraficaGenerica::FormCanResize(c.ancho), c.alto) << c.ancho;

    struct Unidad {
        const char *a, *b;
        bool misma;
    };
    // With a percent sign the letter after it counts and the last character may differ: %Vn and
    // %V1 match, %Vn and %In don't. A lone % is not the same as %V, and two empty units are equal.
    for (const Unidad& c :
         {Unidad{"%Vn", "%V1", true}, Unidad{"%Vn", "%In", false}, Unidad{"V", "A", false},
          Unidad{"V", "V", true}, Unidad{"%", "%", true}, Unidad{"%", "%V", false}, Unidad{"", "", true}})
        EXPECT_EQ(TWGraficaGenerica::MismaUnidad(c.a, c.b), c.misma) << c.a << " " << c.b;

    EXPECT_EQ(fx::graphs::ColorSerie(4), 0x808080);
    EXPECT_EQ(fx::graphs::ColorSerie(1), 0x0000FF); // red in the low byte
    EXPECT_EQ(fx::graphs::ColorSerie(15), 0x800000);
    // Sixteen colours, 0 to 15; beyond them there is no value and not a substitute, so callers
    // have to check before using the result.
    EXPECT_EQ(fx::graphs::ColorSerie(16), std::nullopt);
    // The desk table is a different one: index 4 is a darker grey than for series, and 0x800000
    // sits at 16 where the series table has it at 15.
    EXPECT_EQ(fx::graphs::ColorEscritorio(4), 0x505050);
    EXPECT_EQ(fx::graphs::ColorEscritorio(16), 0x800000);
    EXPECT_EQ(fx::graphs::ColorEscritorio(17), 17); // a colour value itself
    EXPECT_EQ(fx::graphs::ColorEscritorio(0x00BBCCDD), 0x00BBCCDD);
    // The position is the index kept in the settings, the value the line type the chart is given;
    // index 1, for example, becomes 5.
    const int lineas[7] = {0, 5, 6, 1, 2, 3, 4};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fx::graphs::TipoLinea(i), lineas[i]);
    EXPECT_EQ(fx::graphs::TipoLinea(7), std::nullopt);
}

// From coarse to fine the levels run 4 (no group), 0 (months), 1 (weeks), 2 (days) and 3 (hours).
// The Group button moves one step along this row and Ungroup one step back; a button without a
// further step is disabled and has no hint.
TEST_F(Graficas, GroupingButtonsSendTheLevelAndSetTheirHints) {
    struct Caso {
        // An action of -2 is the Group button and -1 is Ungroup. Any other value is the level
        // itself, as in the row that takes 3 while at 4.
        int accion, nivel;
        int nuevo;
        // The new level plus 100, which marks it as coming from a button: -2 at level 1 gives
        // level 2 and sends 102. A level set directly is not sent back to the graph.
        int enviado; // -1: nothing
        bool group, ungroup;
        const char *hintGroup, *hintUngroup;
    };
    const Caso casos[] = {
        {-1, 0, 4, 104, true, false, "Divide by Months", ""},
        {-2, 4, 0, 100, true, true, "Divide by Weeks", "No group"},
        {-1, 5, 4, 104, true, false, "Divide by Months", ""}, // Ungroup is disabled at 5 anyway
        {-2, 5, 0, 100, true, true, "Divide by Weeks", "No group"},
        {5, 5, 5, -1, true, false, "Divide by Months", ""},
        {-2, 0, 1, 101, true, true, "Divide by Days", "Group by Months"},
        {-2, 1, 2, 102, true, true, "Divide by Hours", "Group by Weeks"},
        {-2, 2, 3, 103, false, true, "", "Group by Days"},
        {-1, 3, 2, 102, true, true, "Divide by Hours", "Group by Weeks"},
        {3, 4, 3, -1, false, true, "", "Group by Days"},
        {0, -10, -10, -1, false, false, "", ""},
    };
    for (const Caso& c : casos) {
        GraficaFalsa g;
        // A new window for each row, so button states and hints can't be left over from the row
        // before.
        VentanaPrueba w(nullptr, &g);
        const std::string que = std::to_string(c.accion) + " at " + std::to_string(c.nivel);
        EXPECT_EQ(w.CambiarAgrupacion(c.accion, c.nivel), c.nuevo) << que;
        // A button press is exactly one call, to page 0, property 3, where the graph keeps its
        // grouping.
        if (c.enviado < 0)
            EXPECT_TRUE(g.enviados.empty()) << que;
        else
            EXPECT_EQ(g.enviados, (std::vector<std::array<int, 3>>{{0, 3, c.enviado}})) << que;
        EXPECT_EQ(w.accion("Group")->isEnabled(), c.group) << que;
        EXPECT_EQ(w.accion("Ungroup")->isEnabled(), c.ungroup) << que;
        EXPECT_EQ(w.accion("Group")->toolTip().toStdString(), c.hintGroup) << que;
        EXPECT_EQ(w.accion("Ungroup")->toolTip().toStdString(), c.hintUngroup) << que;
    }
    // The buttons themselves run Agrupar with -2 and -1.
    VentanaPrueba w;
    // Triggering a disabled action does nothing, so the list below also shows that a new window
    // has both buttons enabled.
    w.accion("Group")->trigger();
    w.accion("Ungroup")->trigger();
    EXPECT_EQ(w.agrupados, (std::vector<int>{-2, -1}));
}

TEST_F(Graficas, NavigationButtonsAndTheLargeStep) {
    VentanaPrueba w;
    // With a single interval there is nowhere to go in either direction.
    w.intervalos(1, 0);
    w.HabilitarIntervalos();
    for (const char* n : {"Previous", "Next", "PreviousRudo", "NextRudo"})
        EXPECT_FALSE(w.accion(n)->isEnabled()) << n;

    // Five intervals, standing on the last, so just the two backward buttons may be used.
    w.intervalos(5, 4);
    w.HabilitarIntervalos();
    EXPECT_TRUE(w.accion("Previous")->isEnabled());
    EXPECT_TRUE(w.accion("PreviousRudo")->isEnabled());
    EXPECT_FALSE(w.accion("Next")->isEnabled());
    EXPECT_FALSE(w.accion("NextRudo")->isEnabled());
    ASSERT_EQ(w.pasoActual(), 10);
    // The step of 10 is larger than the distance: 4 - 10 is -6, which is raised to 0.
    w.accion("PreviousRudo")->trigger();
    EXPECT_EQ(w.intervaloActual(), 0); // raised to the first interval
    EXPECT_FALSE(w.accion("Previous")->isEnabled());
    w.accion("Next")->trigger();
    // The same at the other end: 1 + 10 is 11, which is lowered to the last interval, 4.
    w.accion("NextRudo")->trigger();
    // One redraw per press, each after the position has changed.
    EXPECT_EQ(w.redibujados, (std::vector<int>{0, 1, 4}));
}

TEST_F(Graficas, LargeStepTextHintsAndSetting) {
    struct Caso {
        const char* texto;
        int paso;
    };
    VentanaPrueba w;
    EXPECT_EQ(w.accion("PreviousRudo")->toolTip(), "Fast go back (-10)");
    for (const Caso& c :
         {Caso{"25", 25}, Caso{"1000", 25}, Caso{"12a", 25}, Caso{"-3", 25}, Caso{"999", 999}, Caso{"", 0}}) {
        // Accepts whole numbers up to 999. For "1000", "12a" and "-3" the previous step stays, in
        // the window, in the settings and in the hints; an empty text counts as 0.
        w.SetPaso(c.texto);
        EXPECT_EQ(w.pasoActual(), c.paso) << c.texto;
        EXPECT_EQ(producto().readDword("PASOS"), c.paso) << c.texto;
        EXPECT_EQ(w.accion("NextRudo")->toolTip().toStdString(),
                  "Fast go forward (+" + std::to_string(c.paso) + ")");
    }
    // A step of 0 stays on the same interval.
    w.intervalos(5, 2);
    w.accion("NextRudo")->trigger();
    EXPECT_EQ(w.intervaloActual(), 2);
}

TEST_F(Graficas, ANewProductKeyGetsEveryDefault) {
    // The starting point of the test: if the key existed already, the values read below might not
    // come from the window.
    ASSERT_FALSE(producto().isOpen());
    { VentanaPrueba w; }
    const auto k = producto();
    ASSERT_TRUE(k.isOpen());
    EXPECT_EQ(k.readDword("PASOS"), 10);
    // The defaults are stored as table indexes, and the names count from 1: Color1 is 3. These
    // twelve are also the row that longer charts repeat.
    const int colores[12] = {3, 1, 12, 15, 14, 13, 11, 10, 5, 2, 4, 7};
    const int tipos[12] = {0, 2, 1, 3, 4, 0, 2, 1, 3, 4, 0, 2};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(k.readDword("Color" + std::to_string(i + 1)), colores[i]);
        EXPECT_EQ(k.readDword("Tipo" + std::to_string(i + 1)), tipos[i]);
    }
    EXPECT_EQ(k.readDword("Desk Color"), 7);
    EXPECT_EQ(k.readDword("Back Color"), 7);
    EXPECT_EQ(k.readDword("Text Color"), 0);
}

// Everything is written before the window exists, because it reads its settings while it is
// constructed.
TEST_F(Graficas, StoredColoursAndTypesReachTheChart) {
    {
        const auto k = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
        // Index 4 of the series table, read back from the chart as the grey 0x808080.
        k.writeDword("Color1", 4);
        k.writeDword("Color2", 17); // out of range: the default
        // A single stored index decides two chart properties: 6 gives line type 4 and point type
        // 3.
        k.writeDword("Tipo1", 6);
        k.writeString("Tipo2", "x"); // wrong type: the default
        k.writeDword("Back Color", 4);
        // Above 16, so it is no index but the colour itself and reaches the chart unchanged.
        k.writeDword("Desk Color", 0x00123456);
    }
    VentanaPrueba w;
    ASSERT_NE(w.DameHandleGrafica(), 0);
    const int32_t h = w.DameHandleGrafica();
    int32_t colores[2] = {}, lineas[2] = {}, puntos[2] = {};
    // The call returns how many values it copied, so 2 confirms that both series were set.
    EXPECT_EQ(w.PEvget(h, 2190, colores, 2), 2);
    EXPECT_EQ(colores[0], 0x808080);
    EXPECT_EQ(colores[1], *fx::graphs::ColorSerie(1)); // series 2's default, red
    EXPECT_EQ(w.PEvget(h, 3271, lineas, 2), 2);
    EXPECT_EQ(lineas[0], 4);
    // The text stored under "Tipo2" is not a number, so the default index 2 applies, and index 2
    // is line type 6.
    EXPECT_EQ(lineas[1], 6); // default index 2
    EXPECT_EQ(w.PEvget(h, 3270, puntos, 2), 2);
    EXPECT_EQ(puntos[0], 3);
    EXPECT_EQ(puntos[1], 5);
    EXPECT_EQ(w.PEnget(h, 2340), 0x505050);
    // The window's own copy of the background must agree with what the chart was given.
    EXPECT_EQ(w.fondo(), 0x505050);
    EXPECT_EQ(w.PEnget(h, 2320), 0x00123456);
    EXPECT_EQ(w.PEnget(h, 2325), 0);
    // Reading fills the gaps: a value that was absent is stored with its default, next to the ones
    // the test wrote.
    EXPECT_EQ(producto().readDword("Tipo3"), 1); // a missing value got its default
}

TEST_F(Graficas, MoreSeriesThanTheTablesTakeThemAgain) {
    VentanaPrueba w;
    const int32_t h = w.DameHandleGrafica();
    ASSERT_NE(h, 0);
    w.series(14);
    w.AplicarColores();
    w.AplicarTiposLinea();
    w.AplicarTiposPunto();
    for (int p : {2190, 3271, 3270}) {
        std::vector<int32_t> v(14);
        ASSERT_EQ(w.PEvget(h, p, v.data(), 14), 14) << p;
        // The tables have twelve entries and start over: series 13 looks like the first and series
        // 14 like the second.
        EXPECT_EQ(v[12], v[0]) << p;
        EXPECT_EQ(v[13], v[1]) << p;
    }
}

TEST_F(Graficas, AKeyThatCannotBeOpenedLeavesTheDefaultsAndWritesNothing) {
    const std::filesystem::path ini = fx::settings::scopeFile(fx::settings::Scope::User);
    // Whatever tries to open or create a key now fails, which makes this stand for an unreadable
    // settings store.
    std::filesystem::create_directories(ini); // a folder where the file should be: no key opens
    {
        VentanaPrueba w;
        EXPECT_EQ(w.pasoActual(), 10);
        w.SetPaso("25");
        // The new step applies to this window even though it could not be stored.
        EXPECT_EQ(w.pasoActual(), 25);
        EXPECT_EQ(w.GuardarPaso(), 0);
        // Reading fails with 0 and also puts the step back to its default, so the 25 set above is
        // lost.
        EXPECT_EQ(w.LeerPaso(), 0);
        EXPECT_EQ(w.pasoActual(), 10);
        EXPECT_FALSE(TWGraficaGenerica::BorrarRegistroArmonicos());
        int32_t colores[12];
        w.LeerColores(colores);
        EXPECT_EQ(colores[0], 3);
    }
    // The folder has stayed empty, so none of the failed writes left a file behind in it.
    EXPECT_TRUE(std::filesystem::is_empty(ini));
}

TEST_F(Graficas, EntryPointsAreBoundByNameOrNull) {
    {
        VentanaPrueba w;
        EXPECT_TRUE(w.DameLibreriaGrafica()->isLoaded());
        // Every entry point the chart windows and objects call, by the name the shipped library exports.
        for (void* p : {(void*)w.PEcreate, (void*)w.PEdestroy, (void*)w.PEnget, (void*)w.PEnset,
                        (void*)w.PEvget, (void*)w.PEvset, (void*)w.PEvsetcell, (void*)w.PEvgetcell,
                        (void*)w.PEvgetcellEx, (void*)w.PEszset, (void*)w.PEszget, (void*)w.PEreinitialize,
                        (void*)w.PEresetimage, (void*)w.PEresetimageEx, (void*)w.PEgetmeta,
                        (void*)w.PEcreateserialdate, (void*)w.PEdecipherserialdate, (void*)w.PEprintgraph})
            EXPECT_NE(p, nullptr);
    }
    {
        // A library that loads but exports just some of the functions: the ones it has are bound
        // and the others are null, without the window failing.
        fx::files::setProgramFolder(std::string(FXTEST_BUILD_DIR) + "/tests/chartlib");
        VentanaPrueba w;
        EXPECT_TRUE(w.DameLibreriaGrafica()->isLoaded());
        EXPECT_NE(w.PEnset, nullptr);
        EXPECT_NE(w.PEnget, nullptr);
        for (void* p : {(void*)w.PEdestroy, (void*)w.PEvget, (void*)w.PEvset, (void*)w.PEreinitialize,
                        (void*)w.PEresetimage, (void*)w.PEresetimageEx, (void*)w.PEcreateserialdate,
                        (void*)w.PEdecipherserialdate})
            EXPECT_EQ(p, nullptr);
        // The window's constructor gave up before creating a chart, so there is no handle.
        EXPECT_EQ(w.DameHandleGrafica(), 0);
    }
    {
        // An empty folder has no library at all. The window must still be constructed, with its
        // function pointers null.
        fxtest::TempDir vacia;
        fx::files::setProgramFolder(vacia.path().string());
        VentanaPrueba w;
        EXPECT_FALSE(w.DameLibreriaGrafica()->isLoaded());
        EXPECT_EQ(w.PEnset, nullptr);
    }
}

TEST_F(Graficas, ZoomsAreRecordedOnlyWhileTheChartSaysSo) {
    VentanaPrueba w;
    const int32_t h = w.DameHandleGrafica();
    ASSERT_NE(h, 0);
    // Property 3283 is the chart's sign that it is zoomed. While it is clear nothing goes into the
    // history, yet the button for zooming out is enabled.
    w.ActualizarZoom(true, true);
    EXPECT_EQ(w.historia().Numero(), 0); // 3283 clear
    EXPECT_TRUE(w.accion("ZoomOut")->isEnabled());
    w.PEnset(h, 3283, 1);
    const double limites[4] = {45000.1, 45000.6, 228.5, 231.5};
    // In the order of `limites`: lowest and highest x, then lowest and highest y.
    const int props[4] = {3248, 3249, 3284, 3285};
    for (int i = 0; i < 4; ++i)
        w.PEvset(h, props[i], &limites[i], 1);
    w.ActualizarZoom(true, true);
    EXPECT_EQ(w.historia().Numero(), 1);
    // Changes the lowest x alone, enough to tell the second zoom from the first.
    const double otra = 1.0;
    w.PEvset(h, 3248, &otra, 1);
    w.ActualizarZoom(true, true);
    ASSERT_EQ(w.historia().Numero(), 2);
    CZoom z;
    // Drops the newest entry and returns the one before it, so the lowest x is 45000.1 again and
    // not 1.0.
    EXPECT_TRUE(w.historia().SacarZoom(&z)); // the second goes, the first comes back
    EXPECT_EQ(z.MinX, 45000.1);
    EXPECT_EQ(z.MaxX, 45000.6);
    EXPECT_EQ(z.MinY, 228.5);
    EXPECT_EQ(z.MaxY, 231.5);
    // With false as second argument the history is emptied, and both actions for going back one
    // zoom are disabled.
    w.ActualizarZoom(true, false);
    EXPECT_EQ(w.historia().Numero(), 0);
    EXPECT_FALSE(w.accion("ZoomOutParcial")->isEnabled());
    EXPECT_FALSE(w.accion("zoomoutparcial1")->isEnabled());
}

TEST_F(Graficas, ImageGoesToA24BitBmpAndTheClipboard) {
    VentanaPrueba w;
    w.resize(640, 400);
    // The window has to be on screen before its picture is taken, so the test waits until it is
    // exposed.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QWidget* g = w.grafico();
    ASSERT_NE(g, nullptr);
    fxtest::TempDir dir;
    const std::string fichero = (dir / "chart.bmp").string();
    // The first argument picks the target: 0 writes the file, 1 fills the clipboard and ignores
    // the name, and 2 is refused.
    ASSERT_TRUE(w.GuardarImagen(0, fichero));
    const fxtest::Bytes b = fxtest::readFile(fichero);
    // 54 bytes are the file header of 14 and the info header of 40; the fields read below all lie
    // within them.
    ASSERT_GE(b.size(), 54u);
    // Puts four bytes together, lowest first, as the format stores them. The top byte is shifted
    // as unsigned, because a value of 128 or more would overflow a signed int.
    const auto le32 = [&](size_t o) {
        return int32_t(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | uint32_t(b[o + 3]) << 24);
    };
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(18), g->width());
    // The height may be stored as a negative number, which in this format means that the rows run
    // from top to bottom.
    EXPECT_EQ(std::abs(le32(22)), g->height());
    // Bits per pixel, a two-byte field.
    EXPECT_EQ(b[28] | b[29] << 8, 24);
    EXPECT_EQ(le32(46), 0); // no palette

    ASSERT_TRUE(w.GuardarImagen(1, ""));
    const QImage copia = QApplication::clipboard()->image();
    EXPECT_EQ(copia.size(), g->size());
    EXPECT_FALSE(w.GuardarImagen(2, ""));
}

TEST_F(Graficas, SaveDialogStartsInTheDocumentsFolder) {
    // The user's XDG documents folder...
    fxtest::TempDir docs;
    // The file is written under this folder, so the test can't run where the variable is unset.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    // Qt looks up the documents folder in this file. It is written before the window, whose save
    // dialog takes its starting folder at construction.
    fxtest::writeText(std::filesystem::path(config) / "user-dirs.dirs",
                      "XDG_DOCUMENTS_DIR=\"" + docs.path().string() + "\"\n");
    {
        VentanaPrueba w;
        EXPECT_EQ(w.dialogoGuardar()->directory().absolutePath().toStdString(), docs.path().string());
        EXPECT_EQ(w.dialogoGuardar()->defaultSuffix(), "BMP");
        EXPECT_EQ(w.dialogoGuardar()->acceptMode(), QFileDialog::AcceptSave);
    }
    // ...or home when it does not exist.
    fxtest::writeText(std::filesystem::path(config) / "user-dirs.dirs",
                      "XDG_DOCUMENTS_DIR=\"" + (docs.path() / "missing").string() + "\"\n");
    // A new window is needed here, since the dialog of the first one was set up before the file
    // changed.
    VentanaPrueba w;
    EXPECT_EQ(w.dialogoGuardar()->directory().absolutePath(), QDir::homePath());
}

TEST_F(Graficas, TagGraphObjectAndNotifications) {
    QMainWindow principal;
    auto* area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    GraficaFalsa g;
    // Given a main window with an MDI area, the base puts itself into a subwindow, which becomes
    // its parent. Qt then deletes both along with the main window.
    auto* w = new VentanaPrueba(&principal, &g);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    // Both the subwindow and the window inside it carry the tag, so it can be read from either.
    EXPECT_EQ(sub->property("Tag").toInt(), 2);
    EXPECT_EQ(w->property("Tag").toInt(), 2);

    void* p = nullptr;
    // Called by name, as code that knows the window just as a QWidget would do it; the assertion
    // fails if the method can't be invoked that way.
    ASSERT_TRUE(QMetaObject::invokeMethod(w, "DameGrafica", Q_RETURN_ARG(void*, p)));
    EXPECT_EQ(p, &g);
    // `DameGrafica` adds a reference for its caller, who must give it back. False means that
    // others remain, so the object is not to be deleted.
    EXPECT_FALSE(g.DecRef()); // the added one

    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
    // The key is pressed in the chart's own widget, which has the focus in use, and still arrives
    // at the window as message 3976.
    QTest::keyClick(w->grafico(), Qt::Key_F1);
    EXPECT_EQ(w->mensajes, std::vector<int>{3976});
}

TEST_F(Graficas, HarmonicsStateIsWipedAtEveryClose) {
    const auto k = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
    // Each subkey gets a value, so the function has to remove keys with contents and not just
    // empty ones.
    k.create("THD").writeDword("X", 1);
    k.create("ARMONICOS").writeDword("Y", 1);
    k.create("GRAFICAS").writeDword("Z", 1);
    // Called directly, without a window. The two harmonics keys go, while GRAFICAS beside them
    // must survive.
    EXPECT_TRUE(TWGraficaGenerica::BorrarRegistroArmonicos());
    EXPECT_FALSE(k.open("THD").isOpen());
    EXPECT_FALSE(k.open("ARMONICOS").isOpen());
    EXPECT_TRUE(k.open("GRAFICAS").isOpen());
}

TEST_F(Graficas, Screenshot) {
    VentanaPrueba w;
    w.resize(650, 380);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Lets pending paint and layout events run first, so the picture shows the finished window.
    QApplication::processEvents();
    const QImage img = w.grab().toImage();
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(img.save(QString::fromStdString((dir / "graph-window-base.png").string())));
    QSet<QRgb> colores;
    // Every second pixel in both directions is enough. A window with a plain or empty chart area
    // would hardly pass five colours, so this is a rough check that something was drawn.
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            colores.insert(img.pixel(x, y));
    EXPECT_GT(colores.size(), 5);
    // The chart lies below the tool bar.
    EXPECT_EQ(w.grafico()->y(), w.findChild<QToolBar*>("Botones")->height());
    // Without this, a tool bar of height 0 with the chart at the very top would satisfy the
    // comparison above.
    EXPECT_GT(w.grafico()->y(), 0);
}

} // namespace

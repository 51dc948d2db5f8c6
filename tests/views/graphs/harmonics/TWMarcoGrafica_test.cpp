/*
 * Tests the frame shared by the harmonics windows: building the chart, counting driver references,
 * closing, handing records to plug-ins, cursor and zoom notifications, help keys and bitmaps.
 * VentanaMarco overrides the virtual methods with empty bodies or recorders and runs the building
 * steps in its own constructor, so the base class can be driven alone. The plug-in libraries note
 * what they receive in a RegistroFalso that the tests read back. Driver, owning graph and window
 * all append to one list, orden(), which lets a test check the closing sequence across objects.
 * The program folder decides which libraries are found, so it must be set before a window is
 * built.
 */
#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/graphs/harmonics/falsos.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/graphs/harmonics/TWMarcoGrafica.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kProducto = "Software\\Tessaly\\Fluxara";
// Two program folders. The first holds the chart library and the recording plug-ins; the second
// has the chart library without Lensdock, so a window opens there but Configurar throws.
const std::string kFalsos = std::string(FXTEST_BUILD_DIR) + "/tests/harmonicsbin";
const std::string kSolo = std::string(FXTEST_BUILD_DIR) + "/tests/harmonicsbare";

// Plotmill's own table, with what the harmonics family registers in it.
const fx::strings::Table& tabla() { return fx::graphs::textosPlotmill(); }

// One list for the whole process, so that entries pushed by different objects keep their relative
// order. The fixture's SetUp empties it; a test outside that fixture would see what earlier tests
// left.
std::vector<std::string>& orden() {
    static std::vector<std::string> o;
    return o;
}

RegistroFalso* falso(const char* fichero) {
    // The handles stay in a static vector because the returned pointer is used long after this
    // call, and must not depend on a handle that ends with it.
    static std::vector<fx::loader::Library> libs;
    libs.push_back(fx::loader::Library::load(fichero));
    auto* f = libs.back().entry<DameRegistroFalso>("registroFalso");
    // Null when the library has no such entry, so callers assert on the pointer before they touch
    // the record.
    return f ? f() : nullptr;
}

// A source driver that counts the references the window takes and drops.
class DriverContando : public DrivFlexBasico {
public:
    void IncRef() override {
        ++tomadas;
        DrivFlexBasico::IncRef();
    }
    // Notes the release before passing it on. The returned flag is true when the last reference
    // went; the object does not delete itself, so whoever gets true has to delete it.
    bool DecRef() override {
        ++soltadas;
        orden().push_back("driver");
        return DrivFlexBasico::DecRef();
    }
    int tomadas = 0, soltadas = 0;
};

// The owning graph object: notes the closing command and what was already gone at that moment.
class GraficaFalsa : public DrivFlexBasico {
public:
    int ProgCom(Comando* c, TValorMultiple*, int, ObjGen*) override {
        orden().push_back(std::to_string(c->Codigo));
        // Looks for the ARMONICOS key while the command is being handled, not after the close, so
        // the flag shows whether the window had already removed the key by then.
        armonicosAlCerrar = fx::settings::Key::open(fx::settings::Scope::User, std::string(kProducto) + "\\ARMONICOS")
                                .isOpen();
        return 0;
    }
    // Starts true so that a close which never sends the command fails the EXPECT_FALSE in the
    // closing test.
    bool armonicosAlCerrar = true;
};

class VentanaMarco : public TWMarcoGrafica {
public:
    // The order matters: the selection must be filled before TomarDrivers takes its references,
    // and CrearGrafica must run before the first PEnset, which needs the handle. The chart gets
    // one series of four bars at orders 2 to 5.
    VentanaMarco(DrivFlex* g, const std::vector<std::vector<int32_t>>& seleccion, fx::graphs::PoliticaMarco p = {})
        : TWMarcoGrafica(nullptr, g, nullptr, nullptr, tabla(), p) {
        // Each selection record is a row of words whose third one is the driver's handle, as in
        // {0, 1, handle}.
        for (const auto& s : seleccion)
            fx::enterWords(&Seleccion, s);
        const char n[] = "V1 (file.std)";
        // sizeof n counts the closing NUL, so one is taken off: 13 characters are entered, not 14.
        Nombres.EntrarValor(n, 1, sizeof n - 1, 0x2000);
        const char u[] = "%";
        Unidades.EntrarValor(u, 1, 1, 0x2000);
        TomarDrivers();
        CrearGrafica();
        numSeries = 1;
        numPuntos = 4;
        PEnset(hGrafica, fx::chart::kSeries, 1);
        PEnset(hGrafica, fx::chart::kPuntos, 4);
        PEnset(hGrafica, fx::chart::kModoCursor, 2);
        const double x[4] = {2, 3, 4, 5}, y[4] = {1, 3, 2, 0.5};
        PEvset(hGrafica, fx::chart::kDatosX, x, 4);
        PEvset(hGrafica, fx::chart::kDatosY, y, 4);
        PEnset(hGrafica, fx::chart::kEjeActual, 0);
        PEnset(hGrafica, fx::chart::kEstiloEje, fx::chart::kEstiloBarras);
        AplicarColores();
        AplicarColoresFondo();
        TerminarConstruccion();
    }
    // Returns a text built from its arguments, so that the annotation read back proves which
    // series and point the base asked for, and keeps the interval it was given.
    int DameTextoPunto(std::string& texto, int serie, int punto, int intervalo_) override {
        ++textos;
        ultimoIntervalo_ = intervalo_;
        texto = "Act : " + std::to_string(serie) + "/" + std::to_string(punto) + "\t";
        return 1;
    }
    void LiberarTrabajo() override { orden().push_back("trabajo"); }
    void CargarGrafica(int32_t*) override {}
    void Agrupar(int) override {}
    void Imprimir() override {}
    void Redibujar() override {}
    void Propiedades() override {}
    void MostrarLista() override {}
    void ExportarTexto() override {}
    void ponerRedibujando(bool b) { redibujando = b; }
    void intervalos(int n, int actual) {
        numIntervalos = n;
        intervalo = actual;
    }
    QAction* accion(const char* n) { return findChild<QAction*>(QLatin1String(n)); }
    int numZooms() const { return zooms.Numero(); }
    void entregar(const char* fichero, const std::vector<std::vector<int32_t>>& r) {
        // The first letter picks the member that holds the library: "Gridmill.qlx" goes with
        // libTablas, any other name with libExportar.
        Entregar(fichero[0] == 'G' ? libTablas : libExportar, fichero, r);
    }
    std::string lectura() {
        char b[256] = {};
        PEvget(hGrafica, fx::chart::kAnotacionCursor, b, sizeof b);
        return b;
    }
    // Puts the chart in the state a zoom by hand would leave, then delivers the notification
    // directly. The window learns of the zoom only through that message, so the properties must be
    // set first.
    void zoom(double x0, double x1) {
        PEnset(hGrafica, fx::chart::kHayZoom, 1);
        const double y0 = 0, y1 = 4;
        PEvset(hGrafica, fx::chart::kZoomMinX, &x0, 1);
        PEvset(hGrafica, fx::chart::kZoomMaxX, &x1, 1);
        PEvset(hGrafica, fx::chart::kZoomMinY, &y0, 1);
        PEvset(hGrafica, fx::chart::kZoomMaxY, &y1, 1);
        GestionarMensaje(fx::chart::kNotificaZoom);
    }
    double zoomX0() {
        // Starts at -1, which no zoom in these tests uses, so a read that fills nothing in does
        // not pass for a real limit.
        double d = -1;
        PEvget(hGrafica, fx::chart::kZoomMinX, &d, 1);
        return d;
    }
    int textos = 0, ultimoIntervalo_ = -1;
};

// A chart's integer property through the library itself, once the window let it go; 0 for a chart that is gone.
int32_t PEnget_de(int32_t h) {
    static const fx::loader::Library lib = fx::loader::Library::load(fx::chart::kLibreria);
    auto* f = lib.entry<decltype(::PEnget)>("PEnget");
    // -1 means that the entry was not found, which keeps that failure apart from the 0 of a chart
    // already destroyed.
    return f != nullptr ? f(h, fx::chart::kSeries) : -1;
}

void PEnset_(VentanaMarco& v, int propiedad, int valor) {
    v.PEnset(v.DameHandleGrafica(), propiedad, valor);
}

class Marco : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(kFalsos);
        orden().clear();
    }
};

TEST(MarcoReglas, GroupOfAnItemAndBmpNames) {
    // With groups of 3 and 4 items, items 0 to 2 fall in group 0 and items 3 to 6 in group 1. A
    // negative item gives -1.
    const int32_t tamanyos[2] = {3, 4};
    const std::pair<int, int> grupos[] = {{0, 0}, {2, 0}, {3, 1}, {6, 1}, {-1, -1}};
    for (const auto& [n, g] : grupos)
        EXPECT_EQ(TWMarcoGrafica::DameGrupo(n, tamanyos, 2), g) << n;
    // The extension is added only where there is none, and the comparison ignores case. The dot in
    // "my.folder" belongs to the folder, so that name still gets its ".BMP".
    const std::pair<const char*, const char*> nombres[] = {
        {"/tmp/out/report", "/tmp/out/report.BMP"},
        {"/tmp/out/report.bmp", "/tmp/out/report.bmp"},
        {"/tmp/my.folder/report", "/tmp/my.folder/report.BMP"},
    };
    for (const auto& [entra, sale] : nombres)
        EXPECT_EQ(TWMarcoGrafica::NombreBMP(entra), sale);
}

TEST_F(Marco, MissingChartLibraryOrEntryPointThrows) {
    struct Caso {
        std::string carpeta;
        int codigo;
        const char* mensaje;
    };
    fxtest::TempDir vacia;
    // An empty folder fails at loading and gives code 11; the chartlib folder gets past that point
    // but yields no chart, and gives 1000.
    const Caso casos[] = {
        {vacia.path().string(), 11, "Imposible making a graphic: It fails Pegrap32.dll"},
        {std::string(FXTEST_BUILD_DIR) + "/tests/chartlib", 1000, "I can not create a graphic"},
    };
    for (const Caso& c : casos) {
        fx::files::setProgramFolder(c.carpeta);
        try {
            // The exception comes out of the constructor, so the next line is reached only if the
            // window was built after all.
            VentanaMarco v(nullptr, {});
            ADD_FAILURE() << c.carpeta;
        } catch (const TSYExcepcion& e) {
            EXPECT_EQ(e.Codigo, c.codigo);
            EXPECT_EQ(e.NombreDll, "Plotmill");
            EXPECT_EQ(e.DescripcionError, c.mensaje);
            EXPECT_EQ(e.NombreFuncion, "TWMiGraphic (constructer)");
        }
    }
}

TEST_F(Marco, OneReferencePerDistinctDriverAndTheCloseOrder) {
    auto* d = new DriverContando;
    auto* g = new GraficaFalsa;
    // Creates the key beforehand, since otherwise its absence at closing time would prove nothing.
    fx::settings::Key::create(fx::settings::Scope::User, std::string(kProducto) + "\\ARMONICOS").writeDword("MALOS", 1);
    RegistroFalso* visor = falso("Lensdock.qlx");
    ASSERT_NE(visor, nullptr);
    // The record belongs to the loaded library and is shared between tests, so events left by an
    // earlier one are dropped first.
    visor->sucesos.clear();
    {
        // Three selected records name the same driver, yet the window must take a single reference
        // and later release exactly that one.
        VentanaMarco v(g, {{0, 1, d->handle()}, {0, 2, d->handle()}, {0, 3, d->handle()}});
        EXPECT_EQ(d->tomadas, 1);
        v.Configurar();
        v.Configurar();
        EXPECT_EQ(visor->numeroVisor, 5);
        EXPECT_EQ(visor->sucesos, (std::vector<std::string>{"402 Graph Configurator", "402 Graph Configurator"}));
        // Saved before the close, which sets the window's own handle to 0; the old value is needed
        // to ask the library whether the chart is really gone.
        const int32_t h = v.DameHandleGrafica();
        v.close();
        EXPECT_EQ(d->soltadas, 1);
        EXPECT_FALSE(g->armonicosAlCerrar);
        EXPECT_EQ(orden(), (std::vector<std::string>{"1234", "trabajo", "driver"}));
        EXPECT_EQ(visor->sucesos.size(), 4u); // both configurators deleted, after the drivers
        EXPECT_EQ(visor->sucesos.back(), "borrado");
        EXPECT_EQ(v.DameHandleGrafica(), 0);
        EXPECT_EQ(PEnget_de(h), 0);
    }
    EXPECT_EQ(d->soltadas, 1); // the destructor does not close twice
    // What remains is the test's own reference, so this release is the last and returns true, and
    // the test does the deleting.
    EXPECT_TRUE(d->DecRef());
    delete d;
    EXPECT_TRUE(g->DecRef());
    delete g;
}

TEST_F(Marco, MissingLensdockThrowsAndLeavesTheWindow) {
    fx::files::setProgramFolder(kSolo);
    VentanaMarco v(nullptr, {});
    try {
        v.Configurar();
        ADD_FAILURE();
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 11);
        EXPECT_EQ(e.DescripcionError, "Imposible configure: It fails Lensdock.dll");
        EXPECT_EQ(e.NombreFuncion, "configurar1Click(TObject*)");
    }
    EXPECT_NE(v.DameHandleGrafica(), 0);
    // Without the tables or export plug-in a hand-off does nothing.
    v.entregar("Gridmill.qlx", {{0, 1, 0, 4, 0}});
    v.entregar("Outmill.qlx", {{0, 1, 0, 4, 0}});
}

TEST_F(Marco, APlugInWithoutItsSelectionFactoryTakesNothing) {
    // Libraries of the plug-ins' names that lack _DameObjeto2, beside the real chart library.
    fxtest::TempDir carpeta;
    // A library that does load, linked under the plug-ins' names, so the hand-off gets past
    // loading and stops at the missing entry point.
    const std::filesystem::path sin = std::filesystem::path(FXTEST_BUILD_DIR) / "tests/chartlib/Fluxchart.so";
    std::filesystem::create_symlink(std::filesystem::path(kSolo) / "Fluxchart.so", carpeta / "Fluxchart.so");
    for (const char* n : {"Gridmill.qlx", "Outmill.qlx"})
        std::filesystem::create_symlink(sin, carpeta / n);
    fx::files::setProgramFolder(carpeta.path().string());
    VentanaMarco v(nullptr, {});
    v.entregar("Gridmill.qlx", {{0, 1, 0, 4, 0}});
    v.entregar("Outmill.qlx", {{0, 1, 0, 4, 0}});
    EXPECT_NE(v.DameHandleGrafica(), 0);
}

TEST_F(Marco, HandOffGivesTheRecordsAndReleasesTheBuilderAtOnce) {
    for (const char* fichero : {"Gridmill.qlx", "Outmill.qlx"}) {
        RegistroFalso* f = falso(fichero);
        ASSERT_NE(f, nullptr);
        *f = RegistroFalso{};
        VentanaMarco v(nullptr, {});
        v.entregar(fichero, {{3, 1, 77, 4, 2}, {3, 2, 77, 4, 2}});
        EXPECT_EQ(f->llamadas, 1);
        EXPECT_EQ(f->registros, (std::vector<std::vector<int32_t>>{{3, 1, 77, 4, 2}, {3, 2, 77, 4, 2}}));
        // Checked while the window is still alive: the builder must go within the hand-off itself,
        // not when the window is destroyed.
        EXPECT_EQ(f->sucesos, std::vector<std::string>{"borrado"});
    }
}

TEST_F(Marco, NotificationsZoomsAndHelp) {
    fx::help::Recorder ayuda;
    // The 55 in the policy is the help topic that F1 asks for further down.
    VentanaMarco v(nullptr, {}, {55, false, false, true});
    PEnset_(v, fx::chart::kSerieCursor, 0);
    PEnset_(v, fx::chart::kPuntoCursor, 2);
    v.GestionarMensaje(fx::chart::kNotificaCursor);
    EXPECT_EQ(v.lectura(), "Act : 0/2\t");
    EXPECT_EQ(v.ultimoIntervalo_, 0); // one interval: 0
    v.intervalos(3, 2);
    PEnset_(v, fx::chart::kPuntoCursor, 1);
    // While this flag is set the chart's data are being replaced, so a cursor message must leave
    // the old readout in place.
    v.ponerRedibujando(true);
    v.GestionarMensaje(fx::chart::kNotificaCursor);
    EXPECT_EQ(v.lectura(), "Act : 0/2\t"); // unchanged while reloading
    v.ponerRedibujando(false);
    v.GestionarMensaje(fx::chart::kNotificaCursor);
    EXPECT_EQ(v.lectura(), "Act : 0/1\t");
    EXPECT_EQ(v.ultimoIntervalo_, 2);

    // Pressing the button turns the chart's notification flag off and releasing it turns the flag
    // on again.
    v.GestionarMensaje(fx::chart::kNotificaPulsado);
    EXPECT_EQ(v.PEnget(v.DameHandleGrafica(), fx::chart::kNotificacionFlag), 0);
    v.GestionarMensaje(fx::chart::kNotificaSoltado);
    EXPECT_EQ(v.PEnget(v.DameHandleGrafica(), fx::chart::kNotificacionFlag), 1);

    // Zooms: back to the second of three, then to the whole chart.
    v.zoom(2, 5);
    v.zoom(2.5, 4.5);
    v.zoom(3, 4);
    EXPECT_EQ(v.numZooms(), 3);
    EXPECT_TRUE(v.accion("ZoomOutParcial")->isEnabled());
    // Undoing drops the newest zoom and applies the one below it: from 2, 2.5 and 3 the left edge
    // goes back to 2.5. Two more steps empty the list and show the whole chart.
    v.UltimoZoom();
    EXPECT_EQ(v.zoomX0(), 2.5);
    EXPECT_EQ(v.PEnget(v.DameHandleGrafica(), fx::chart::kHayZoom), 1);
    v.UltimoZoom();
    v.UltimoZoom();
    EXPECT_EQ(v.PEnget(v.DameHandleGrafica(), fx::chart::kHayZoom), 0);
    EXPECT_FALSE(v.accion("ZoomOut")->isEnabled());
    EXPECT_FALSE(v.accion("ZoomOutParcial")->isEnabled());
    v.UltimoZoom(); // nothing to undo

    // Keys: F1 asks for the window's topic, 'Z' undoes the zoom.
    v.zoom(2, 3);
    QWidget* grafico = v.findChild<QWidget*>(QStringLiteral("PEgrafico"));
    ASSERT_NE(grafico, nullptr);
    QTest::keyClick(grafico, Qt::Key_F1);
    EXPECT_EQ(ayuda.topics, std::vector<int>{55});
    QTest::keyClick(grafico, Qt::Key_Z);
    EXPECT_EQ(v.PEnget(v.DameHandleGrafica(), fx::chart::kHayZoom), 0);
    EXPECT_EQ(v.numZooms(), 0);
}

TEST_F(Marco, BitmapFileAndClipboard) {
    fxtest::TempDir dir;
    VentanaMarco v(nullptr, {});
    v.resize(500, 320);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    const std::string base = (dir / "report").string();
    ASSERT_TRUE(v.GuardarBMP(base));
    const fxtest::Bytes b = fxtest::readFile(base + ".BMP");
    // A bitmap starts with a 14-byte file header and a 40-byte info header, so anything longer
    // than 54 bytes also holds pixels.
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[28], 24); // bits per pixel
    QWidget* grafico = v.findChild<QWidget*>(QStringLiteral("PEgrafico"));
    // The width is stored low byte first at offset 18. Two of its four bytes are enough for a
    // window this narrow.
    const int ancho = b[18] | (b[19] << 8);
    EXPECT_EQ(ancho, grafico->width());
    {
        // Answers No to the question about overwriting, so saving must return false and leave the
        // old contents alone.
        fx::messages::Recorder no(fx::messages::Answer::No);
        fxtest::writeText(dir / "keep.bmp", "old");
        EXPECT_FALSE(v.GuardarBMP((dir / "keep.bmp").string()));
        ASSERT_EQ(no.messages.size(), 1u);
        EXPECT_EQ(no.messages[0].caption, "Warning");
        EXPECT_EQ(fxtest::readText(dir / "keep.bmp"), "old");
    }
    v.CopiarPortapapeles();
    const QImage copia = QApplication::clipboard()->image();
    EXPECT_EQ(copia.size(), grafico->size());
    const auto shots = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    v.grab().save(QString::fromStdString((shots / "harmonics-frame.png").string()));
}

} // namespace

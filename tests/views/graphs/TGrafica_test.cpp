// The graphs plug-in object over fake chart windows registered by data kind.
#include "views/graphs/TGrafica.h"

#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "platform/chart/propiedades.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "views/shared/ReglasGrafica.h"
#include "views/shared/forms/ListaFuentes.h"
#include "tests/support/fxtest.h"
#include "tests/views/graphs/LensdockFalso.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "views/graphs/RegistroVentanas.h"
#include "views/graphs/TWGraficaGenerica.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/shared/ReunionSeries.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace fx::views;
using fxtest::DriverSeries;
using fxtest::ListaAbierta;
using fxtest::tiempo;

namespace {

// Passed as the second constructor argument of each DriverSeries that `fichero` makes.
constexpr int kSTD = 13;

// What a fake window was given.
struct Hecha {
    // Stays -1 when the definitions column is empty; with several definitions the last one read
    // wins.
    int tipo = -1;
    // Counted before the values are swapped out, so the first number is what the graph object
    // handed over and not what is left afterwards.
    std::vector<int> columnas; // entries per column
    std::vector<std::string> nombres;
    // Kept for comparing addresses only; the record doesn't own the list.
    DrivFlex* lista = nullptr;
    // A handle and not a pointer, because records can outlive their graph: `fromHandle` gives null
    // for a deleted object, where a stored pointer would dangle.
    int32_t grafica = 0; // the per-graph object's handle
};
// Static, so the windows built through the registry and the test bodies share one list, in order
// of window creation. It survives from test to test, which is why `SetUp` empties it.
std::vector<Hecha>& hechas() {
    static std::vector<Hecha> h;
    return h;
}
// VentanaFalsa writes it into the chart while it is being constructed, so a test must set it
// before building the selection.
int g_metodo = 0; // the plotting method the fake chart reads back
// Raised by VentanaFalsa::Imprimir, which is how a test sees that command 800 reached the window.
int g_impresiones = 0;

// Moves the list's current position to `i` before reading, and doesn't put it back. An entry with
// a null pointer reads as an empty string, since building a std::string from null is undefined.
std::string textoEn(TValorMultiple& l, int i) {
    l.Posicionar(i);
    const char* p = static_cast<const char*>(l.DamePuntero());
    return p ? std::string(p) : std::string();
}

// Records what it was given, then creates a real chart, so the graph object's own reads and writes
// of chart properties can be tested. The drawing and export overrides do nothing; `Imprimir`
// counts its calls.
class VentanaFalsa : public TWGraficaGenerica {
public:
    VentanaFalsa(QWidget* owner, DrivFlex* g, ColumnasSeries& c, DrivFlex* lista)
        : TWGraficaGenerica(owner, g, fx::graphs::textosPlotmill()) {
        Hecha h;
        for (int k = 0; k < kColumnas; ++k)
            h.columnas.push_back(c[k].ObtNumArrays());
        // `tipo` is overwritten on each turn. That loses nothing while the definitions of one
        // chart share a kind, as they do in these tests.
        for (int i = 0; i < c[kDefiniciones].ObtNumArrays(); ++i)
            h.tipo = TipoDato(c[kDefiniciones], i);
        for (int i = 0; i < c[kNombres].ObtNumArrays(); ++i)
            h.nombres.push_back(textoEn(c[kNombres], i));
        h.lista = lista;
        // A window without a graph records handle 0.
        h.grafica = g ? g->handle() : 0;
        // Recorded before the chart library is tried, so a window whose chart can't be created
        // still leaves its record; the test of the library without entry points counts on finding
        // exactly one.
        hechas().push_back(h);
        // Taken by move, as the windows do.
        valores.Intercambiar(c[kValores]);
        // Looked up by name in the library the base class loaded. When either function is null the
        // constructor returns early and no chart is created.
        auto* crear = libGrafica.entry<std::remove_pointer_t<decltype(&::PEcreate)>>("PEcreate");
        if (!crear || !PEnset)
            return;
        const PERect r{0, 0, 200, 100};
        hGrafica = crear(fx::chart::kTipoGrafico, 0, &r, this, 1);
        // This is the property from which the graph object works out its type, so the value of
        // `g_metodo` at this moment decides what `DameTipoGrafica` gives.
        PEnset(hGrafica, fx::chart::kEstiloEje, g_metodo);
        // One series per entry of the values column. It must be set before `AplicarColores`, which
        // writes one colour for each series.
        numSeries = h.columnas[kValores];
        AplicarColores();
    }

    // Tells the graph that its window is going, by command 1234, which makes it drop one
    // reference. The base class handles the event afterwards.
    void closeEvent(QCloseEvent* e) override {
        if (grafica) {
            Comando c(1234);
            TValorMultiple r;
            DrivFlex* g = grafica;
            // Cleared before the call, so a second close event finds null and doesn't send 1234
            // again, which would drop a reference the window no longer holds.
            grafica = nullptr;
            g->ProgCom(&c, &r, 0, nullptr);
        }
        TWGraficaGenerica::closeEvent(e);
    }

    void CargarGrafica(int32_t*) override {}
    void Agrupar(int) override {}
    void Imprimir() override { ++g_impresiones; }
    void ExportarBMP() override {}
    void CopiarPortapapeles() override {}
    void Configurar() override {}
    void DeshacerZoom() override {}
    void UltimoZoom() override {}
    int32_t DameHandleGrafica() override { return hGrafica; }
    const fx::loader::Library* DameLibreriaGrafica() override { return &libGrafica; }
    int DameNumeroEjes() override { return 1; }
    void Redibujar() override {}
    void Propiedades() override {}
    void GestionarMensaje(int) override {}
    void MostrarLista() override {}
    void ExportarTexto() override {}

    // Holds the values swapped out of the caller's column, so they last as long as the window.
    TValorMultiple valores;
};

// Has the signature the window registry expects, so it can be registered for any data kind. The
// monitor server and the text table are not used; VentanaFalsa takes its texts from
// `textosPlotmill`.
TWGraficaGenerica* crearFalsa(QWidget* owner, DrivFlex* g, ServidorMonitores*, ColumnasSeries& c, DrivFlex* lista,
                              const fx::strings::Table&) {
    return new VentanaFalsa(owner, g, c, lista);
}

// The element count includes the closing zero: "V" goes in as 2 elements of 1 byte.
TValor texto(const std::string& s) { return TValor(s.c_str(), 1, static_cast<int>(s.size() + 1), TIPO_TEXTO); }

// A file of one variable (page 0, property 0) of data kind `tipo`, named after the file.
DriverSeries* fichero(const std::string& nombre, int tipo, const std::string& unidad = "V") {
    auto* d = new DriverSeries(nombre, kSTD);
    const TTiempo t0 = tiempo(2024, 1, 1);
    const double v = 230;
    // Thirteen words, the same count that the answer to 10013 declares below; the two must change
    // together.
    std::vector<int32_t> def(13, 0);
    // The data kind, which VentanaFalsa reads back with `TipoDato` and records as `tipo`.
    def[1] = tipo;
    def[2] = 600;
    def[12] = 37289;
    const int32_t dec = 2;
    // Answers are filed under a pair of numbers, the query code and a second key, and each holds a
    // list of values.
    d->respuestas[{10001, 0}] = {TValor(&v, 8, 1, TIPO_DOBLE)};
    d->respuestas[{10002, 0}] = {TValor(&t0, sizeof(TTiempo), 1, TIPO_TIEMPO)};
    // The same time is filed under -1 as well as 0, so a query of 10002 with either key finds it.
    d->respuestas[{10002, -1}] = {TValor(&t0, sizeof(TTiempo), 1, TIPO_TIEMPO)};
    d->respuestas[{10003, 0}] = {texto(unidad)};
    d->respuestas[{10004, 0}] = {texto(nombre)};
    d->respuestas[{10013, 0}] = {TValor(def.data(), 4, 13, TIPO_ENTERO)};
    d->respuestas[{10014, 0}] = {TValor(&t0, sizeof(TTiempo), 1, TIPO_TIEMPO)};
    d->respuestas[{10021, 0}] = {TValor(&dec, 4, 1, TIPO_ENTERO)};
    // The kinds with labels answer one.
    if (tipo != 0 && tipo != 1 && tipo != 4 && tipo != 5 && tipo != 13 && tipo != 20)
        d->respuestas[{10015, 0}] = {texto("L")};
    return d;
}

// Runs the graph object against VentanaFalsa in place of the windows of each kind. The registry is
// global, so what `SetUp` registers `TearDown` has to take away again.
class Plotmill : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        servidor = std::make_unique<ServidorMonitores>(nullptr);
        hechas().clear();
        g_metodo = 0;
        g_impresiones = 0;
        // Both ends are included: 22 kinds, 0 to 21.
        for (int k = 0; k <= 21; ++k)
            fx::graphs::registrarVentana(k, &crearFalsa);
    }
    void TearDown() override {
        // Some tests point the program folder elsewhere; putting it back keeps that from reaching
        // the next test.
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        // Windows go before the server: closing one sends 1234 to its graph, and a graph that
        // loses its last reference is queued for deletion, which needs a live server.
        cerrarVentanas();
        servidor.reset();
        for (int k = 0; k <= 21; ++k)
            fx::graphs::registrarVentana(k, nullptr);
    }

    // Goes through the records by handle. A graph already deleted gives null, fails the cast and
    // is skipped, and so is one whose window has gone, so tests may close windows themselves.
    void cerrarVentanas() {
        for (const Hecha& h : hechas())
            if (auto* g = dynamic_cast<TGrafica*>(DrivFlex::fromHandle(h.grafica)))
                if (QPointer<TWGraficaGenerica> v = g->Ventana()) {
                    // The close event makes the graph drop its reference. The QPointer turns null
                    // if the window is destroyed meanwhile, and deleting null does nothing.
                    v->close();
                    delete v.data();
                }
    }

    // The selection builder over files of the list, one entry per file (page 0, property 0, level 2, 7).
    TGrafica* seleccion(ListaAbierta& lista, const std::vector<DriverSeries*>& ficheros) {
        // Five words per file are appended to one value; the third is the file's handle and the
        // fourth ends up as the grouping of the chart.
        TValorMultiple s;
        for (DriverSeries* d : ficheros)
            fx::enterWords(&s, {0, 0, d->handle(), 2, 7});
        // Returns the builder, not a chart. The charts are in its `Creadas()`, and the caller must
        // release the builder with `soltar`.
        return TGrafica::CrearSeleccion(servidor.get(), lista.get(), &s);
    }
    // Deletes the object when `DecRef` reports that the last reference went; otherwise someone
    // else still holds it. Null is accepted.
    static void soltar(DrivFlex* d) {
        if (d && d->DecRef())
            delete d;
    }

    // Time moves only when a test calls `advance`. Declared before `servidor`, so it exists before
    // the server is made and is destroyed after it.
    fx::clock::Manual reloj;
    std::unique_ptr<ServidorMonitores> servidor;
};

// Sends a bare command with no arguments and gives back the result of `ProgCom`: for 800 that is 1
// from a chart with a window and 0 from a builder.
int enviar(DrivFlex* d, int codigo) {
    Comando c(codigo);
    TValorMultiple r;
    return d->ProgCom(&c, &r, 0, nullptr);
}

} // namespace

// One chart holds at most 12 series here, so 13 files of one kind split into a chart of 12 and a
// chart of 1.
TEST_F(Plotmill, SelectionBuilderOpensOneWindowPerChart) {
    ListaAbierta lista;
    std::vector<DriverSeries*> f;
    // The names run from S1000001.STD for 0 to S1120001.STD for 12, so the last name shows which
    // file spilled over into the second chart.
    for (int i = 0; i < 13; ++i)
        f.push_back(lista.abrir(fichero("S" + std::to_string(100 + i) + "0001.STD", 0)));
    TGrafica* b = seleccion(lista, f);
    // Asserted and not just expected, because the lines below index both entries.
    ASSERT_EQ(b->Creadas().size(), 2u);
    ASSERT_EQ(hechas().size(), 2u);
    EXPECT_EQ(hechas()[0].nombres.size(), 12u);
    EXPECT_EQ(hechas()[1].nombres, std::vector<std::string>{"S1120001.STD"});
    // The generic window takes values, times, units, names, definitions, intervals, sources and decimals.
    EXPECT_EQ(hechas()[1].columnas, (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(hechas()[0].lista, lista.get());
    TGrafica* g = b->Creadas()[0];
    EXPECT_EQ(g->Ajustes().agrupacion, 2); // the fourth source word
    EXPECT_EQ(g->TipoObjeto, 5);
    EXPECT_EQ(enviar(b, 800), 0); // a builder has no window
    soltar(b);
    // The builder's release leaves the charts alive.
    EXPECT_NE(DrivFlex::fromHandle(g->handle()), nullptr);
}

TEST_F(Plotmill, CloseNoticeDropsOneReferenceAndTheLastQueuesTheObject) {
    ListaAbierta lista;
    DriverSeries* d = lista.abrir(fichero("S1000001.STD", 0));
    TGrafica* b = seleccion(lista, {d});
    ASSERT_EQ(b->Creadas().size(), 1u);
    TGrafica* g = b->Creadas()[0];
    // Kept because `g` may not be touched once the object is deleted; the handle can still be
    // looked up.
    const int32_t h = g->handle();
    soltar(b);

    // Command 800 travels from the graph to its window and ends in `Imprimir`, which the counter
    // confirms ran once.
    EXPECT_EQ(enviar(g, 800), 1);
    EXPECT_EQ(g_impresiones, 1);

    // A second reference besides the window's, so that closing the window is not yet the last
    // release.
    g->IncRef();
    QPointer<TWGraficaGenerica> v = g->Ventana();
    v->close(); // 1234: one of two references
    delete v.data();
    EXPECT_NE(DrivFlex::fromHandle(h), nullptr);
    // The window is gone by now, so the test sends the notice itself to drop the reference it
    // added.
    enviar(g, 1234); // the last: queued, not deleted
    EXPECT_NE(DrivFlex::fromHandle(h), nullptr);
    // One server period on the manual clock is enough for the queue to be worked off, and the
    // handle stops resolving.
    reloj.advance(ServidorMonitores::kPeriodo_ms);
    EXPECT_EQ(DrivFlex::fromHandle(h), nullptr);
}

TEST_F(Plotmill, PlottingMethodGivesTheType) {
    // Each pair is the chart's plotting method and the type expected from it. The last one, method
    // 5, has no type of its own in this table and gives 0, the same as method 0.
    const std::pair<int, int> casos[] = {{0, 0}, {17, 1}, {2, 2}, {1, 3}, {3, 4}, {5, 0}};
    ListaAbierta lista;
    DriverSeries* d = lista.abrir(fichero("S1000001.STD", 0));
    for (const auto& [metodo, tipo] : casos) {
        // Set before the selection, since the window copies it into the chart as it is
        // constructed. Each turn therefore builds a new chart from the same file.
        g_metodo = metodo;
        TGrafica* b = seleccion(lista, {d});
        ASSERT_EQ(b->Creadas().size(), 1u);
        EXPECT_EQ(b->Creadas()[0]->DameTipoGrafica(), tipo) << metodo;
        soltar(b);
    }
}

TEST_F(Plotmill, ChartLibraryWithoutItsEntryPointsLeavesNoWindow) {
    ListaAbierta lista;
    DriverSeries* d = lista.abrir(fichero("S1000001.STD", 0));
    // This folder holds a chart library that loads but lacks some entry points, so the failure
    // comes from the lookup by name and not from loading.
    fx::files::setProgramFolder(std::string(FXTEST_BUILD_DIR) + "/tests/chartlib");
    try {
        // The result is not kept: the call is expected to throw, so there is no builder to
        // release.
        seleccion(lista, {d});
        FAIL() << "no exception";
    } catch (const TSYExcepcion& e) {
        // The whole exception is compared, down to the wording of its texts, so a change to any of
        // them shows up here.
        EXPECT_EQ(e.Codigo, 11);
        EXPECT_EQ(e.NombreDll, "Plotmill");
        EXPECT_EQ(e.DescripcionError, "Imposible configure: It fails Lensdock.dll");
        EXPECT_EQ(e.NombreFuncion, "TGrafica(ServidorMonitores*,DrivFlex*)");
    }
    // The window recorded itself before it looked for its chart functions, hence one record
    // although the build failed.
    ASSERT_EQ(hechas().size(), 1u);
    // The object and its window are gone (the live-object check sees the object).
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<VentanaFalsa*>(w), nullptr);
    // The recorded handle belongs to a graph that no longer exists, so the record is dropped
    // before `TearDown` walks the list.
    hechas().clear();
}

TEST_F(Plotmill, KindsWithoutAWindowGetNoChart) {
    // Takes the factory of kind 0 away again after `SetUp` registered it; the other kinds keep
    // theirs.
    fx::graphs::registrarVentana(0, nullptr);
    ListaAbierta lista;
    DriverSeries* a = lista.abrir(fichero("S1000001.STD", 0));
    DriverSeries* b1 = lista.abrir(fichero("S2000001.STD", 1));
    TGrafica* b = seleccion(lista, {a, b1});
    ASSERT_EQ(b->Creadas().size(), 1u);
    // Kind 1 belongs to the second file, so the kind without a window was passed over without
    // stopping the one after it.
    EXPECT_EQ(hechas().at(0).tipo, 1);
    // The FP window's columns: values, times, names, definitions, intervals, sources, decimals.
    EXPECT_EQ(hechas().at(0).columnas, (std::vector<int>{1, 1, 0, 1, 1, 1, 0, 0, 1, 1}));
    soltar(b);
}

TEST_F(Plotmill, ListBuilderGivesItsChartsNoDriverList) {
    ListaAbierta lista;
    DriverSeries* d = lista.abrir(fichero("S1000001.STD", 0));
    const int32_t rel[2] = {0, 0};
    // The second key, 40, is the first word of the series entry below; the answer is two separate
    // integers, not one value of two.
    d->respuestas[{10022, 40}] = {TValor(&rel[0], 4, 1, TIPO_ENTERO), TValor(&rel[1], 4, 1, TIPO_ENTERO)};
    TValorMultiple series;
    // Three words per series here, against five in `seleccion`, so there is no fourth word to take
    // a grouping from.
    fx::enterWords(&series, {40, 3, d->handle()});
    TGrafica* b = TGrafica::CrearLista(servidor.get(), &series);
    ASSERT_EQ(b->Creadas().size(), 1u);
    EXPECT_EQ(b->Creadas()[0]->Lista(), nullptr);
    EXPECT_EQ(hechas().at(0).lista, nullptr);
    EXPECT_EQ(b->Creadas()[0]->Ajustes().agrupacion, 4); // three source words: no grouping
    soltar(b);
}

TEST_F(Plotmill, NoOpenElementIsAWarningAndNoChart) {
    // Catches the message and answers Ok, so no dialog waits for a user and its text, caption and
    // kind can be compared.
    fx::messages::Recorder avisos(fx::messages::Answer::Ok);
    ListaAbierta lista;
    TGrafica* b = TGrafica::CrearSelector(servidor.get(), lista.get());
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "There are not open elements to show");
    EXPECT_EQ(avisos.messages[0].caption, "Warning");
    EXPECT_EQ(avisos.messages[0].kind, fx::messages::Kind::Warning);
    // A builder comes back even when there is nothing to show, so the caller still has to release
    // it.
    EXPECT_TRUE(b->Creadas().empty());
    soltar(b);
}

TEST_F(Plotmill, PickerSelectionIsGatheredByTriples) {
    ListaAbierta lista;
    lista.abrir(fichero("S1000001.STD", 0));
    // Its unit is A where the first file has V, yet both end up in one chart.
    lista.abrir(fichero("S2000001.STD", 0, "A"));
    // The fake shell in a program folder of its own, with the chart library beside it.
    fxtest::TempDir carpeta;
    std::filesystem::create_symlink(std::string(FXTEST_BUILD_DIR) + "/tests/fake-lensdock/Lensdock.qlx",
                                    carpeta / "Lensdock.qlx");
    std::filesystem::create_symlink(std::string(FXTEST_BIN_DIR) + "/Fluxchart.so", carpeta / "Fluxchart.so");
    fx::files::setProgramFolder(carpeta.path().string());
    // Loaded by the test as well, to reach the exported function that gives the fake's state.
    fx::loader::Library shell = fx::loader::Library::load("Lensdock.qlx");
    ASSERT_TRUE(shell) << shell.status().message;
    auto* estado = shell.entry<EstadoLensdockFalso*()>("estadoLensdockFalso")();
    *estado = EstadoLensdockFalso{};
    // Read in threes: 1,0,0 picks the second file and 0,0,0 the first, while the lone 5 is not a
    // full triple and adds nothing. The chart's names below come in the order of the picks, not of
    // the list.
    estado->seleccion = {1, 0, 0, 0, 0, 0, 5};

    TGrafica* b = TGrafica::CrearSelector(servidor.get(), lista.get());
    EXPECT_EQ(estado->titulo, "Graph Selector");
    EXPECT_EQ(estado->orden, (std::vector<int>{402, 1, 400}));
    EXPECT_EQ(estado->numero, -3);
    EXPECT_EQ(estado->datos, lista.get());
    // Each object the fake shell created was destroyed again by the time the builder returned.
    EXPECT_EQ(estado->creados, estado->destruidos);
    ASSERT_EQ(hechas().size(), 1u);
    EXPECT_EQ(hechas()[0].nombres, (std::vector<std::string>{"S2000001.STD", "S1000001.STD"}));
    soltar(b);
}

namespace {

// Opens the key without creating it, and afresh on each call, so a test sees what is stored at
// that moment.
fx::settings::Key producto() {
    return fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
}

} // namespace

// Tests the property pages of a single graph and compares them with what the chart itself holds,
// read through a library handle of the fixture's own.
class Paginas : public Plotmill {
protected:
    // Gives the first chart over `series` files of one kind, or null if none was made. The builder
    // is released here; the chart lives on through its window's reference until `TearDown` closes
    // that window.
    TGrafica* grafica(int series, int tipo = 0) {
        std::vector<DriverSeries*> f;
        for (int i = 0; i < series; ++i)
            f.push_back(lista.abrir(fichero("S" + std::to_string(100 + i) + "0001.STD", tipo)));
        TGrafica* b = seleccion(lista, f);
        EXPECT_FALSE(b->Creadas().empty());
        TGrafica* g = b->Creadas().empty() ? nullptr : b->Creadas()[0];
        soltar(b);
        return g;
    }
    int32_t h(TGrafica* g) { return g->Ventana()->DameHandleGrafica(); }
    // The caller supplies the function type, usually by `decltype` of the header's declaration,
    // and the cast trusts it: a name paired with the wrong type would compile and fail at the
    // call.
    template <class F> F* pe(const char* n) {
        return reinterpret_cast<F*>(g_chart.find(n));
    }
    std::string textoGrafica(TGrafica* g, int p) {
        // Zero-filled, and the library is told one byte less than the size, so the text is
        // terminated whatever length comes back.
        char b[600] = {};
        pe<std::remove_pointer_t<decltype(&::PEszget)>>("PEszget")(h(g), p, b, sizeof b - 1);
        return b;
    }

    // A member, so the files stay open through `TearDown`, which runs before the fixture's members
    // are destroyed.
    ListaAbierta lista;
    fx::loader::Library g_chart = fx::loader::Library::load(fx::chart::kLibreria);
};

TEST_F(Paginas, DispatchTableAndWhatIsNotThere) {
    TGrafica* g = grafica(3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetPagesNumber(), 4);
    EXPECT_EQ(g->GetPageName(0), "General");
    // Entries count from 0 but the names from 1: entry 2 is "Line color 3".
    EXPECT_EQ(g->GetPropertyName(2, 2), "Line color 3");
    EXPECT_EQ(g->GetPropertyName(3, 1), "Type line 2");
    // Page -1 is the pair of buttons, where entry 0 is OK and entry 1 is Cancel.
    EXPECT_EQ(g->GetPropertyName(-1, 1), "&Cancel");
    std::string t;
    g->GetProperty(0, 0, &t);
    EXPECT_EQ(t, "Description");
    g->SetProperty(0, 4, "25");
    g->GetProperty(0, 4, &t);
    EXPECT_EQ(t, "25");
    struct Caso {
        int pagina, entrada;
    } fuera[] = {{0, 3}, {0, 5}, {1, 0}, {4, 0}, {7, 1}};
    for (const Caso& c : fuera) {
        // Refilled each time, so an empty result proves that the call wrote to it and didn't just
        // leave it alone.
        t = "x";
        g->GetProperty(c.pagina, c.entrada, &t);
        EXPECT_EQ(t, "") << c.pagina << "/" << c.entrada;
        EXPECT_EQ(g->SetProperty(c.pagina, c.entrada, "y"), 0);
    }
    int v = 0;
    // For integers the refusal is -1. With three series, entry 3 of page 2 is the first one past
    // the end; 0/0 exists but holds text, so it has no integer to give.
    for (const Caso& c : std::vector<Caso>{{1, 9}, {2, 3}, {3, -1}, {5, 0}, {0, 0}}) {
        v = 7;
        g->GetProperty(c.pagina, c.entrada, &v);
        EXPECT_EQ(v, -1) << c.pagina << "/" << c.entrada;
        EXPECT_EQ(g->SetProperty(c.pagina, c.entrada, 1), 0);
    }
    // Outputs rows by the entry index the viewer passes.
    g->SetProperty(1, 1, 3);
    EXPECT_EQ(g->DameTipoCursor(), 3);
    // The graph keeps the cursor type as given, 3, while the chart's own mode reads 0: the two
    // numberings differ.
    EXPECT_EQ(pe<std::remove_pointer_t<decltype(&::PEnget)>>("PEnget")(h(g), fx::chart::kModoCursor), 0);
}

TEST_F(Paginas, SeriesColourWritesItsValueAndRecoloursThatSeriesAlone) {
    TGrafica* g = grafica(4);
    ASSERT_NE(g, nullptr);
    auto vget = pe<std::remove_pointer_t<decltype(&::PEvget)>>("PEvget");
    std::vector<int32_t> antes(4), despues(4);
    // Taken before the change, as the reference for the three series that must not move.
    vget(h(g), fx::chart::kColoresSeries, antes.data(), 4);
    // Entry 2 is the third series, stored as "Color3". The setting keeps the table index 5, while
    // the chart receives the colour that index stands for.
    g->SetProperty(2, 2, 5);
    vget(h(g), fx::chart::kColoresSeries, despues.data(), 4);
    EXPECT_EQ(producto().readDword("Color3"), 5);
    for (int i : {0, 1, 3})
        EXPECT_EQ(despues[i], antes[i]) << i;
    EXPECT_EQ(despues[2], *fx::graphs::ColorSerie(5));
    EXPECT_EQ(g->DameColorSerie(2), 5);
}

TEST_F(Paginas, EventChartsHaveNoColoursLineTypesOrType) {
    // These kinds have two pages in place of four. Of them, 18 is the one that is refused
    // grouping.
    for (int tipo : {10, 11, 18, 19}) {
        TGrafica* g = grafica(1, tipo);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetPagesNumber(), 2) << tipo;
        EXPECT_EQ(g->GetPropertyAcces(1, 0), 0) << tipo;
        EXPECT_EQ(g->GetPropertyOptionsNumber(1, 0), 0) << tipo;
        // Grouping is offered to the groupable kinds only.
        EXPECT_EQ(g->GetPropertyAcces(0, 3), tipo == 18 ? 0 : 1) << tipo;
    }
}

TEST_F(Paginas, GroupingFromTheButtonsIsSavedAndCancelKeepsIt) {
    TGrafica* g = grafica(1);
    ASSERT_NE(g, nullptr);
    // Levels arrive from the window's buttons with 100 added, so 102 is stored, and read back, as
    // 2.
    g->SetProperty(0, 3, 102);
    int v = 0;
    g->GetProperty(0, 3, &v);
    EXPECT_EQ(v, 2);
    int r = 0;
    g->GetProperty(-1, 1, &r); // Cancel
    EXPECT_EQ(r, 1);
    g->GetProperty(0, 3, &v);
    EXPECT_EQ(v, 2);
}

TEST_F(Paginas, TextsAreCutAndCancelRestoresTheChartsSubtitle) {
    TGrafica* g = grafica(1);
    ASSERT_NE(g, nullptr);
    // 60 characters come back as 46, both from the graph and from the chart.
    g->SetProperty(0, 2, std::string(60, 'T').c_str());
    EXPECT_EQ(g->DameTitulo(), std::string(46, 'T'));
    EXPECT_EQ(textoGrafica(g, fx::chart::kTitulo), std::string(46, 'T'));
    int r = 0;
    // OK accepts the title, so the Cancel further down has just the subtitle to undo.
    g->GetProperty(-1, 0, &r); // OK
    // 150 characters are cut to 99, a longer limit than the title's.
    g->SetProperty(0, 1, std::string(150, 's').c_str());
    EXPECT_EQ(g->DameSubtitulo(), std::string(99, 's'));
    g->GetProperty(-1, 1, &r); // Cancel
    EXPECT_EQ(textoGrafica(g, fx::chart::kSubtitulo), "");
    EXPECT_EQ(g->Alias(), "");
}

TEST_F(Paginas, MissingMainFontGivesAllThreeTheDefaultFont) {
    {
        // Stores the other two fonts and leaves "Main Font" out. Without it the stored 1 and 2 are
        // ignored too, and all three fonts take the default.
        fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
        k.writeDword("Subtitle Font", 1);
        k.writeDword("Label Font", 2);
    }
    TGrafica* g = grafica(1);
    ASSERT_NE(g, nullptr);
    const int defecto = fx::views::FuenteDefecto(fx::views::ListaFuentes());
    EXPECT_EQ(g->DameFuentePrincipal(), defecto);
    EXPECT_EQ(g->DameFuenteSubtitulo(), defecto);
    EXPECT_EQ(g->DameFuenteEtiquetas(), defecto);
    // -1 is what reading an absent value gives, so falling back to the default did not write it to
    // the settings.
    EXPECT_EQ(producto().readDword("Main Font"), -1);
    const auto& lista = fx::views::ListaFuentes();
    // If Arial is installed, in whatever case its name is written, the default must be its index.
    // Without it the loop checks nothing, so the test also runs on machines that lack the font.
    for (size_t i = 0; i < lista.size(); ++i)
        if (QString::fromStdString(lista[i]).toUpper() == "ARIAL") {
            EXPECT_EQ(defecto, static_cast<int>(i));
        }
    // The chart holds the font's name, not its index. An empty font list has no name to compare,
    // and indexing it would be invalid.
    if (!lista.empty()) {
        EXPECT_EQ(textoGrafica(g, 2445), lista[defecto]);
    }
}

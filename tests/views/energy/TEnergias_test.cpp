/*
 * Tests the energy view's plug-in object from two sides. The EnergyObject tests hand finished
 * value lists to a TEnergias and, after each change, compare its getters, the stored user settings
 * and the chart's own properties. The EnergyBuilder tests begin with open file drivers instead: a
 * builder lets the user pick counters in modal dialogs and makes child objects, each with its
 * window. Both fixtures wipe the settings and replace the font list first, and both move a manual
 * clock by hand, since the objects of closed windows are released as that clock advances.
 */
#include "views/energy/TEnergias.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/chart/propiedades.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "tools/stdgen/stdgen.h"
#include "views/energy/ModeloEnergia.h"
#include "views/energy/UnidadesEnergia.h"
#include "views/energy/TWEnergias.h"
#include "views/energy/TWMiEnergia.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Both fixtures delete Fluxara under Software\Tessaly in SetUp, which is this same key, so what a
// test reads here was written during that test.
const char* const kProducto = "Software\\Tessaly\\Fluxara";

// A file driver with one page of energy counters (or other variables): definitions by property, hourly
// readings of one day.
class DriverEnergia : public fxtest::DriverContado {
public:
    // Each pair holds a variable's name and the definition code that service 10013 reports for it.
    // The position in the list is the property number, and the services registered below take a
    // page and that number as their two parameters.
    DriverEnergia(const std::string& alias, std::vector<std::pair<std::string, int>> variables)
        : DriverContado(0, alias), variables_(std::move(variables)) {
        Tabla t;
        t.EntrarPagina("Energy", 0, 3);
        for (size_t i = 0; i < variables_.size(); ++i)
            t.EntrarPropiedad(static_cast<int>(i), 1, 1, 0, variables_[i].first.c_str(), 0, 0, 0, 0, nullptr);
        AddTabla(&t);
        for (int codigo : {10001, 10002, 10003, 10004, 10013, 10021}) {
            EntrarServicio(codigo, "", "", 1, 1);
            EntrarParametro(codigo, "Pagina", "", 0, 1);
            EntrarParametro(codigo, "Propiedad", "", 0, 1);
        }
    }
    // Parameter 1 is the property, because Pagina is registered before Propiedad. Each code then
    // adds one value to r: 10013 the definition, 10001 the readings, 10002 their times, 10003 the
    // unit, 10004 the name and 10021 the decimals.
    int GestionarEncuesta(int codigo, Comando* c, TValorMultiple* r) override {
        const int p = static_cast<int>((*c)[1]->DameDouble(0));
        ++enviados[codigo];
        if (codigo == 10013) {
            // The variable's code goes into the last of 13 integers, index 12, and the others stay
            // 0, so that element alone tells an energy counter from any other variable.
            std::vector<int32_t> def(13, 0);
            def[12] = variables_[static_cast<size_t>(p)].second;
            r->EntrarValor(def.data(), 4, 13, 0);
        } else if (codigo == 10001) {
            std::vector<double> v;
            // Readings grow with both the hour and the property, which keeps the series
            // distinguishable: property 1 at hour 5 gives 5 * 2 = 10.
            for (int h = 0; h < 24; ++h) v.push_back(h * (p + 1.0));
            r->EntrarValor(v.data(), 8, 24, 0x7000);
        } else if (codigo == 10002) {
            std::vector<TTiempo> t;
            for (int h = 0; h < 24; ++h) t.emplace_back(2024, 3, 1, h, 0, 0, -1);
            r->EntrarValor(t.data(), 14, 24, 1);
        } else if (codigo == 10003) {
            // Text is handed over with its closing null, so the three letters of kWh count as 4
            // and a name counts as its size plus 1.
            r->EntrarValor("kWh", 1, 4, 0x2000);
        } else if (codigo == 10004) {
            const std::string& n = variables_[static_cast<size_t>(p)].first;
            r->EntrarValor(n.c_str(), 1, static_cast<int>(n.size()) + 1, 0x2000);
        } else if (codigo == 10021) {
            const int32_t d = 2;
            r->EntrarValor(&d, 4, 1, 0);
        }
        return 0;
    }
    std::map<int, int> enviados;

private:
    std::vector<std::pair<std::string, int>> variables_;
};

// Makes n variables named from E1 up, all with one code, so contadores(13, 37193) ends with E13.
// The default code is one that the selection dialogs offer as a counter.
std::vector<std::pair<std::string, int>> contadores(int n, int codigo = 37176) {
    std::vector<std::pair<std::string, int>> v;
    for (int i = 0; i < n; ++i) v.emplace_back("E" + std::to_string(i + 1), codigo);
    return v;
}

struct Listas {
    TValorMultiple valores, tiempos, unidades, nombres, decimales;
    // The five lists run in parallel: array s of each belongs to series s. The series at index 1
    // reads 5 * 2 = 10 at hour 5 and is named S2, because the names count from 1.
    explicit Listas(int series) {
        for (int s = 0; s < series; ++s) {
            std::vector<double> v;
            std::vector<TTiempo> t;
            for (int h = 0; h < 24; ++h) {
                v.push_back(h * (s + 1.0));
                t.emplace_back(2024, 3, 1, h, 0, 0, -1);
            }
            const std::string nombre = "S" + std::to_string(s + 1);
            const int32_t d = 2;
            valores.EntrarValor(v.data(), 8, 24, 0x7000);
            tiempos.EntrarValor(t.data(), 14, 24, 1);
            unidades.EntrarValor("kWh", 1, 4, 0x2000);
            nombres.EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size()) + 1, 0x2000);
            decimales.EntrarValor(&d, 4, 1, 0);
        }
    }
};

// The chart's entry points of a window.
struct Grafico {
    // The functions come from the library the window itself uses, so the handle h is meaningful to
    // them. The header serves just for the signatures, through decltype. The handle is the
    // window's, so a Grafico must not be used once its window is gone.
    explicit Grafico(const TWMiEnergia* w) : h(w->DameHandleGrafica()) {
        const fx::loader::Library& lib = w->DameLibreriaGrafica();
        nget = lib.entry<std::remove_pointer_t<decltype(&::PEnget)>>("PEnget");
        nset = lib.entry<std::remove_pointer_t<decltype(&::PEnset)>>("PEnset");
        vget = lib.entry<std::remove_pointer_t<decltype(&::PEvget)>>("PEvget");
        szget = lib.entry<std::remove_pointer_t<decltype(&::PEszget)>>("PEszget");
        szset = lib.entry<std::remove_pointer_t<decltype(&::PEszset)>>("PEszset");
    }
    std::vector<int32_t> ints(int p) const {
        // The first call passes no buffer and gets the number of elements; the second fills a
        // vector of that size. The max keeps a negative answer from turning into a huge unsigned
        // size.
        std::vector<int32_t> v(static_cast<size_t>(std::max(0, vget(h, p, nullptr, 0))));
        if (!v.empty()) vget(h, p, v.data(), static_cast<int32_t>(v.size()));
        return v;
    }
    std::string sz(int p) const {
        // Zeroing the buffer makes the result an empty string if the call writes nothing.
        char b[900] = {};
        szget(h, p, b, sizeof b);
        return b;
    }
    int32_t h;
    decltype(&::PEnget) nget;
    decltype(&::PEnset) nset;
    decltype(&::PEvget) vget;
    decltype(&::PEszget) szget;
    decltype(&::PEszset) szset;
};

// Arial stands at index 2 here, and that is the number the font tests expect. The list of
// sinArial() has no Arial, which forces the other fallback.
std::vector<std::string> familias() { return {"DejaVu Sans", "Liberation Serif", "Arial", "Courier"}; }
std::vector<std::string> sinArial() { return {"Zeta", "Omega"}; }

// Fixture for objects made straight from lists. It remembers each one that nuevo() makes and
// closes its window in TearDown, so a test need not clean up. Because SetUp wipes the settings, a
// test that wants stored values must write them before it calls nuevo().
class EnergyObject : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly").deleteSubKey("Fluxara");
        FijarListaFuentesEnergia(familias);
    }
    void TearDown() override {
        FijarListaFuentesEnergia(nullptr);
        cerrarTodo();
    }
    // A per-window object without monitor server; its window closed and everything released at the end.
    TEnergias* nuevo(int series) {
        // The lists live only until this function returns, so the object has to be done with them
        // when its constructor ends.
        Listas l(series);
        auto* o = new TEnergias(nullptr, &l.valores, &l.tiempos, &l.unidades, &l.nombres, &l.decimales);
        objetos_.push_back(o);
        return o;
    }
    void cerrarTodo() {
        for (TEnergias* o : objetos_) {
            // The handle is read before the close, as the object may not exist afterwards. At the
            // end of the round it serves to check that the object is really gone.
            const int32_t h = o->handle();
            if (TWMiEnergia* w = o->Ventana()) w->close();
            // The tests run no event loop of their own here, so a deferred deletion of the window
            // has to be delivered by hand. Then the clock is moved by 1 for the work that waits on
            // it.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            clock_.advance(1);
            ASSERT_EQ(ObjGen::fromHandle(h), nullptr);
        }
        objetos_.clear();
    }
    fx::settings::Key clave() const { return fx::settings::Key::open(fx::settings::Scope::User, kProducto); }
    fx::clock::Manual clock_;
    std::vector<TEnergias*> objetos_;
};

} // namespace

// One series is enough to get all twelve colours and line types stored, so the loop checks 1 to 12
// although the window draws a single line.
TEST_F(EnergyObject, FirstStartWritesEveryChartValue) {
    TEnergias* o = nuevo(1);
    const fx::settings::Key k = clave();
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(k.type("Color" + std::to_string(i)), fx::settings::Type::Dword) << i;
        EXPECT_EQ(k.type("Tipo" + std::to_string(i)), fx::settings::Type::Dword) << i;
    }
    for (const char* n : {"Desk Color", "Back Color", "Text Color", "Main Font", "Subtitle Font", "Label Font",
                          "UNIDADWH", "UNIDADVARH"})
        EXPECT_EQ(k.type(n), fx::settings::Type::Dword) << n;
    EXPECT_EQ(k.readDword("Tipo2"), 4);
    // The stored index stays at -1 while the object works with 2, the place of Arial in
    // familias(). The font it settled on is not written back.
    EXPECT_EQ(k.readDword("Main Font"), -1);
    // Arial in the list: all three fonts on it.
    EXPECT_EQ(o->DameFuentePrincipal(), 2);
    EXPECT_EQ(o->DameFuenteSubtitulo(), 2);
    EXPECT_EQ(o->DameFuenteEtiquetas(), 2);
    EXPECT_EQ(o->DameModoCursor(), 0);
    EXPECT_EQ(o->DameUnidad(), 1); // kWh
    EXPECT_EQ(o->Descripcion(), "Description");
}

TEST_F(EnergyObject, PagesAndPerSeriesProperties) {
    TEnergias* o = nuevo(5);
    ASSERT_EQ(o->GetPagesNumber(), 4);
    EXPECT_EQ(o->GetPageName(0), "General");
    EXPECT_EQ(o->GetPageName(1), "Outputs");
    EXPECT_EQ(o->GetPageName(2), "Colors");
    EXPECT_EQ(o->GetPageName(3), "Line Types");
    EXPECT_EQ(o->GetPropertyNumber(0), 4);
    EXPECT_EQ(o->GetPropertyNumber(1), 10);
    // Pages 2 and 3 hold one property per series. Five series therefore give the indexes 0 to 4,
    // while the names count from 1, so index 4 is called Line color 5.
    ASSERT_EQ(o->GetPropertyNumber(2), 5);
    ASSERT_EQ(o->GetPropertyNumber(3), 5);
    EXPECT_EQ(o->GetPropertyName(2, 0), "Line color 1");
    EXPECT_EQ(o->GetPropertyName(2, 4), "Line color 5");
    EXPECT_EQ(o->GetPropertyName(3, 4), "Type line 5");
    // Sixteen colours mean valid indexes 0 to 15; the tests that set colour 17 or 40 rely on those
    // being outside.
    EXPECT_EQ(o->GetPropertyOptionsNumber(2, 3), 16);
    EXPECT_EQ(o->GetPropertyOptionsNumber(3, 3), 7);
    EXPECT_EQ(o->GetPropertyOption(2, 0, 4), "Gray");
    EXPECT_EQ(o->GetPropertyOptionsNumber(1, 4), 17);
    EXPECT_EQ(o->GetPropertyOptionsNumber(1, 7), 4);
    EXPECT_EQ(o->GetPropertyName(-1, 0), "&OK");
    EXPECT_EQ(o->GetPropertyName(-1, 1), "&Cancel");

    TEnergias* doce = nuevo(12);
    EXPECT_EQ(doce->GetPropertyNumber(2), 12);
}

TEST_F(EnergyObject, PropertyDispatch) {
    TEnergias* o = nuevo(2);
    std::string s = "x";
    int v = 0;
    EXPECT_EQ(o->GetProperty(0, 0, &s), 1);
    EXPECT_EQ(s, "Description");
    o->GetProperty(0, 3, &s);
    EXPECT_EQ(s, "10");
    // The General page has four properties, 0 to 3, so index 4 is past its end. The string still
    // held 10 from the call before, hence the empty text shows that the call overwrote it.
    o->GetProperty(0, 4, &s);
    EXPECT_EQ(s, "");
    o->GetProperty(7, 0, &s);
    EXPECT_EQ(s, "");
    // Outputs has ten properties, so 10 is the first index past the end. A number read outside the
    // page comes back as -1, as does series index 2 of two series below.
    o->GetProperty(1, 10, &v);
    EXPECT_EQ(v, -1);
    o->GetProperty(2, 2, &v);
    EXPECT_EQ(v, -1);
    o->GetProperty(2, 1, &v);
    EXPECT_EQ(v, 1); // Red, the default of series 2
    o->SetProperty(1, 0, 3);
    o->GetProperty(1, 0, &v);
    EXPECT_EQ(v, 3);
    o->SetProperty(0, 0, "My study");
    EXPECT_EQ(o->DameDescripcion(), "My study");
    // Page -1 runs the commands: Cancel brings back what OK saved.
    o->GetProperty(-1, 0, &v);
    // Reading property 0 of page -1 performs the OK and leaves -1 in the number, since a command
    // has no value to return.
    EXPECT_EQ(v, -1);
    // Type 3 was in force at the OK. This change to 1 comes after it, so the Cancel on the next
    // line has to give 3 again.
    o->SetProperty(1, 0, 1);
    o->GetProperty(-1, 1, &s);
    EXPECT_EQ(o->DameTipo(), 3);
}

TEST_F(EnergyObject, ChartValuesOfTheOptions) {
    TEnergias* o = nuevo(3);
    Grafico g(o->Ventana());
    EXPECT_EQ(o->DameTipo(), 3); // the window writes 1 (bars) to 3090
    // Indexed by the type option, each entry is the plot method the chart must hold afterwards:
    // option 1 gives 17, option 3 gives 1. The loop takes 3 last, so each step changes the value
    // and the opening type is back at the end.
    const int metodos[] = {0, 17, 2, 1, 3};
    for (int t : {0, 1, 2, 4, 3}) {
        o->ModTipo(t);
        EXPECT_EQ(g.nget(g.h, fx::chart::kEstiloEje), metodos[t]) << t;
    }
    // Indexed by the cursor option: 0 gives chart mode 2, and 3 gives 0. The object opens with
    // option 0, so the loop starts at 1 to make each call a real change.
    const int cursores[] = {2, 1, 3, 0};
    for (int c : {1, 2, 3, 0}) {
        o->ModModoCursor(c);
        EXPECT_EQ(g.nget(g.h, fx::chart::kModoCursor), cursores[c]) << c;
    }
    // The option numbers and the chart's line types differ in order: option 1 becomes 5, option 3
    // becomes 1 and option 4 becomes 2. Only the second series is set and read.
    const int lineas[] = {0, 5, 6, 1, 2, 3, 4};
    for (int t = 0; t < 7; ++t) {
        o->ModTipoLinea(1, t);
        EXPECT_EQ(g.ints(fx::chart::kTiposLinea)[1], lineas[t]) << t;
    }
    o->ModLeyenda(1);
    // With the legend on, property 2624 holds one -1 for each of the three series; with it off the
    // property has no elements.
    EXPECT_EQ(g.ints(2624), (std::vector<int32_t>{-1, -1, -1}));
    o->ModLeyenda(0);
    EXPECT_TRUE(g.ints(2624).empty());
    // Outside the lists: the default.
    o->ModColor(0, 17);
    // Index 17 is not clamped to the last colour: the first series goes back to its default, 3.
    // The desk colour does the same below, where 40 becomes 7.
    EXPECT_EQ(o->DameColor(0), 3);
    o->ModColorEscritorio(40);
    EXPECT_EQ(o->DameColorEscritorio(), 7);
    // A chart that reports the plot method 17 reads as "Line with points".
    g.nset(g.h, fx::chart::kEstiloEje, 17);
}

TEST_F(EnergyObject, CancelPutsTheSavedSettingsBack) {
    TEnergias* o = nuevo(2);
    Grafico g(o->Ventana());
    const fx::settings::Key k = clave();
    // Each change shows at once in two places, the chart and the stored settings. Colour 1 is red
    // and reaches the chart as 0x0000FF, so red is the lowest byte.
    o->ModColorEscritorio(1);
    EXPECT_EQ(g.nget(g.h, fx::chart::kColorEscritorio), 0x0000FF);
    EXPECT_EQ(k.readDword("Desk Color"), 1);
    o->ModColor(0, 2);
    EXPECT_EQ(g.ints(fx::chart::kColoresSeries)[0], 0x00FF00);
    EXPECT_EQ(k.readDword("Color1"), 2);
    int hecho = 0;
    // No OK came before this Cancel, so it returns to the values the window opened with: desk
    // colour 7, white, and colour 3, blue, for the first series.
    o->SetComandos(1, &hecho);
    EXPECT_EQ(hecho, 1);
    EXPECT_EQ(g.nget(g.h, fx::chart::kColorEscritorio), 0xFFFFFF);
    // The two settings differ after a Cancel. The desk colour is restored on the chart while its
    // stored value remains 1; the series colour is restored on the chart and also written back as
    // 3.
    EXPECT_EQ(k.readDword("Desk Color"), 1);
    EXPECT_EQ(g.ints(fx::chart::kColoresSeries)[0], 0xFF0000);
    EXPECT_EQ(k.readDword("Color1"), 3);
    // There is no command 7. The flag still held 1 from the Cancel, so the 0 shows that the call
    // cleared it.
    o->SetComandos(7, &hecho);
    EXPECT_EQ(hecho, 0);
}

TEST_F(EnergyObject, TextSettings) {
    TEnergias* o = nuevo(1);
    Grafico g(o->Ventana());
    // The alias is cut to 99 characters before it becomes the subtitle, and the object and the
    // chart must agree on the shortened text.
    const std::string largo(300, 'x');
    o->SetAlias(largo.c_str());
    EXPECT_EQ(g.sz(fx::chart::kSubtitulo), std::string(99, 'x'));
    EXPECT_EQ(o->DameSubtitulo(), std::string(99, 'x'));
    o->ModTitulo("Energy of March");
    EXPECT_EQ(g.sz(fx::chart::kTitulo), "Energy of March");
    // A null title empties the object's own title but is not passed on, so the chart keeps the
    // previous text.
    o->ModTitulo(nullptr);
    EXPECT_EQ(o->DameTitulo(), "");
    EXPECT_EQ(g.sz(fx::chart::kTitulo), "Energy of March");
    o->ModPasoGrande("25");
    EXPECT_EQ(o->Ventana()->DamePaso(), 25);
    EXPECT_EQ(clave().readDword("PASOSENERGIAS"), 25);
}

TEST_F(EnergyObject, FontsFallBack) {
    FijarListaFuentesEnergia(sinArial);
    clave().writeDword("Main Font", 1); // set: but another one is -1
    // Label Font is absent here, as SetUp removed the key. With no Arial in the list either, the
    // object must still find a valid index and use it for the main font and the subtitle alike.
    clave().writeDword("Subtitle Font", -1);
    TEnergias* o = nuevo(1);
    const int sans = o->DameFuentePrincipal();
    EXPECT_EQ(sans, o->DameFuenteSubtitulo());
    EXPECT_GE(sans, 0);
    FijarListaFuentesEnergia(familias);
    clave().writeDword("Main Font", 3);
    clave().writeDword("Subtitle Font", 3);
    // Index 3 is valid in a list of four names, but 9 is not. One bad index is enough to drop all
    // three choices, which is why the main font is expected at 2, Arial, and not at 3.
    clave().writeDword("Label Font", 9); // beyond the list
    TEnergias* p = nuevo(1);
    EXPECT_EQ(p->DameFuentePrincipal(), 2);
    EXPECT_EQ(p->DameFuenteEtiquetas(), 2);
    Grafico g(p->Ventana());
    EXPECT_EQ(g.sz(2445), "Arial");
}

// The builder over the real driver list, with the dialogs driven as a user would.
class EnergyBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly").deleteSubKey("Fluxara");
        FijarListaFuentesEnergia(familias);
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        servidor_ = std::make_unique<ServidorMonitores>(nullptr);
    }
    void TearDown() override {
        FijarListaFuentesEnergia(nullptr);
        // Closes the windows a test left open. The order matters: the windows go first, then their
        // deferred deletions, then the clock runs so that the server can delete the queued
        // objects, and the server itself is released last.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<TWMiEnergia*>(w)) v->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock_.advance(100 * ServidorMonitores::kPeriodo_ms);
        servidor_.reset();
    }
    // Runs `paso` on the next modal dialog, once it is open.
    static void alAbrir(std::function<void(QWidget*)> paso) {
        // A dialog blocks its caller, so the step must be queued before the call that opens it.
        // The timer fires inside the dialog's own event loop, and if no modal widget is up yet the
        // step queues itself again. For a nested dialog, queue the inner step first and then press
        // the button that opens it. The step has to close its dialog, or the caller never goes on.
        QTimer::singleShot(0, [paso] {
            if (QWidget* m = QApplication::activeModalWidget())
                paso(m);
            else
                alAbrir(paso);
        });
    }
    // Finds the button by its object name, not its caption. The name must exist, since findChild
    // gives null for an unknown one.
    static void pulsar(QWidget* w, const char* boton) { w->findChild<QPushButton*>(QLatin1String(boton))->click(); }

    TEnergias* construir(DrivFlex* lista) { return new TEnergias(servidor_.get(), lista); }
    fx::clock::Manual clock_;
    std::unique_ptr<ServidorMonitores> servidor_;
};

TEST_F(EnergyBuilder, NoCounterGivesTheWarningAndNoWindow) {
    fxtest::ListaAbierta lista;
    fx::messages::Recorder avisos;
    {
        TEnergias* b = construir(lista.get());
        EXPECT_TRUE(b->Hijos().empty());
        // When DecRef returns true the caller has to delete the object itself.
        ASSERT_TRUE(b->DecRef());
        delete b;
    }
    // Both codes lie just outside the counters: 37176 and 37193 are accepted in other tests, 37175
    // and 37194 are not. An open file without counters must therefore give the same warning as no
    // file at all.
    lista.abrir(new DriverEnergia("A.STD", {{"E", 37175}, {"F", 37194}}));
    TEnergias* b = construir(lista.get());
    EXPECT_TRUE(b->Hijos().empty());
    ASSERT_TRUE(b->DecRef());
    delete b;
    ASSERT_EQ(avisos.messages.size(), 2u);
    EXPECT_EQ(avisos.messages[0].text, "There are not open elements to show");
    EXPECT_EQ(avisos.messages[0].caption, "Warning");
}

TEST_F(EnergyBuilder, ThirteenCountersGiveTwoWindowsInGridOrder) {
    fxtest::ListaAbierta lista;
    lista.abrir(new DriverEnergia("A.STD", contadores(13, 37193)));
    // The outer step works on the selection dialog and the inner one on the Add dialog. By the
    // time pulsar returns from Agregar the inner dialog is closed, so the 13 rows can be counted.
    alAbrir([](QWidget* w) {
                 alAbrir([](QWidget* in) {
                     in->findChild<QListWidget*>(QStringLiteral("ListaVariables"))->selectAll();
                     pulsar(in, "Aceptar");
                 });
                 pulsar(w, "Agregar");
                 EXPECT_EQ(w->findChild<QTableWidget*>(QStringLiteral("Lista"))->rowCount(), 13);
                 pulsar(w, "Aceptar");
             });
    TEnergias* b = construir(lista.get());
    ASSERT_EQ(b->Hijos().size(), 2u);
    TEnergias* primero = b->Hijos()[0];
    TEnergias* segundo = b->Hijos()[1];
    // A window takes at most twelve series, so 13 counters are split into 12 and 1. The second
    // window has a single series and bears its name, E13, which also shows that the order of the
    // grid was kept.
    EXPECT_EQ(primero->NumSeries(), 12);
    EXPECT_EQ(segundo->NumSeries(), 1);
    EXPECT_EQ(segundo->Ventana()->windowTitle(), QStringLiteral("E13"));
    const int32_t h1 = primero->handle();
    // The main program drops the builder at once: the windows stay.
    ASSERT_TRUE(b->DecRef());
    delete b;
    ASSERT_NE(ObjGen::fromHandle(h1), nullptr);
    ASSERT_NE(primero->Ventana(), nullptr);
    // Closing a window queues its object; the server deletes it on a later tick.
    primero->Ventana()->close();
    EXPECT_NE(ObjGen::fromHandle(h1), nullptr);
    clock_.advance(ServidorMonitores::kPeriodo_ms);
    EXPECT_EQ(ObjGen::fromHandle(h1), nullptr);
}

TEST_F(EnergyBuilder, DialogsMoveVariablesBetweenTheLists) {
    fxtest::ListaAbierta lista;
    // V has code 1 and is not offered, so the two files give 2 + 2 = 4 available variables.
    lista.abrir(new DriverEnergia("A.STD", {{"Ea", 37176}, {"Er", 37178}, {"V", 1}}));
    lista.abrir(new DriverEnergia("B.STD", {{"Ea", 37176}, {"Ea", 37176}}));
    fx::messages::Recorder avisos;
    TValorMultiple resultado;
    TWEnergias d(nullptr, &resultado, lista.get());
    ASSERT_EQ(d.Disponibles().count(), 4);
    // All of A (its first line selected, then both).
    alAbrir([](QWidget* in) {
        auto* ficheros = in->findChild<QListWidget*>(QStringLiteral("ListaFicheros"));
        EXPECT_EQ(ficheros->count(), 2);
        in->findChild<QListWidget*>(QStringLiteral("ListaVariables"))->selectAll();
        pulsar(in, "Aceptar");
    });
    d.AgregarClick();
    EXPECT_EQ(d.Elegidas().count(), 2);
    // B's two variables of one name both move.
    alAbrir([](QWidget* in) {
        auto* ficheros = in->findChild<QListWidget*>(QStringLiteral("ListaFicheros"));
        // A has nothing left to offer, so its line is gone from the list of files.
        ASSERT_EQ(ficheros->count(), 1);
        EXPECT_EQ(ficheros->item(0)->text(), QStringLiteral("B.STD"));
        in->findChild<QListWidget*>(QStringLiteral("ListaVariables"))->selectAll();
        pulsar(in, "Aceptar");
    });
    d.AgregarClick();
    EXPECT_EQ(d.Elegidas().count(), 4);
    // Nothing is available any more, so this click gives a message and opens no dialog; that is
    // why no step is queued for it.
    d.AgregarClick();
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "All variables are selected");
    // Erase A's second variable: A comes back in the available list.
    auto* grid = d.findChild<QTableWidget*>(QStringLiteral("Lista"));
    grid->setCurrentCell(1, 0);
    d.QuitarClick();
    EXPECT_EQ(d.Elegidas().count(), 3);
    ASSERT_EQ(d.Disponibles().count(), 1);
    EXPECT_EQ(d.Disponibles().DameVariable(0)->NombreVariable, "Er");
    d.AceptarClick();
    resultado.Posicionar(0);
    int tam = 0;
    int num = 0;
    const auto* t = static_cast<const int32_t*>(resultado.DamePuntero(&tam, &num));
    ASSERT_EQ(num, 9);
    // Each variable takes three numbers, the file first and its place in that file last; the
    // middle one is 0 throughout. What remains is A's first variable (0, 0, 0) and B's two, (1, 0,
    // 0) and (1, 0, 1).
    EXPECT_EQ((std::vector<int32_t>(t, t + 9)), (std::vector<int32_t>{0, 0, 0, 1, 0, 0, 1, 0, 1}));
}

TEST_F(EnergyBuilder, EmptyGridHandsAnEmptyValue) {
    fxtest::ListaAbierta lista;
    lista.abrir(new DriverEnergia("A.STD", contadores(2)));
    TValorMultiple resultado;
    TWEnergias d(nullptr, &resultado, lista.get());
    auto* grid = d.findChild<QTableWidget*>(QStringLiteral("Lista"));
    grid->setCurrentCell(0, 0);
    d.QuitarClick(); // the empty row: nothing
    d.AceptarClick();
    // Accepting an empty grid still hands over one value, and that value has no elements. A reader
    // must check the number of elements as well as the number of arrays.
    ASSERT_EQ(resultado.ObtNumArrays(), 1);
    resultado.Posicionar(0);
    EXPECT_EQ(resultado.DameNumero(), 0);
}

// End to end over the STD driver: a recording of the sample generator opened through Rekord.qlx; the window's
// total over the recording is what the counter counted.
TEST_F(EnergyBuilder, RecordingOfTheGeneratorThroughRekord) {
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 288;
    o.armonicos = 0;
    o.anyo = 2024;
    o.mes = 5;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "S0010005.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
    // The library is declared before the list, so it is destroyed after it; the driver's code
    // comes from this library.
    fx::loader::Library rekord = fx::loader::Library::load("Rekord.qlx");
    ASSERT_TRUE(rekord) << rekord.status().message;
    DrivFlex* d = rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica)(nullptr, nullptr, nullptr);
    // The path is passed with its closing null, hence size plus 1. The driver receives it through
    // command 10000 before it joins the list.
    const TValor t(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
    Comando cargar(10000);
    cargar.EntrarParam(&t);
    TValorMultiple r;
    d->ProgCom(&cargar, &r, 0, nullptr);
    d->SetAlias("S0010005.STD");
    fxtest::ListaAbierta lista;
    lista.abrir(d);

    alAbrir([](QWidget* w) {
        alAbrir([](QWidget* in) { pulsar(in, "Aceptar"); }); // the first counter
        pulsar(w, "Agregar");
        pulsar(w, "Aceptar");
    });
    TEnergias* b = construir(lista.get());
    ASSERT_EQ(b->Hijos().size(), 1u);
    // The window is fetched while the builder still exists. It stays valid after the builder is
    // deleted, as the child and its window live on.
    TWMiEnergia* w = b->Hijos()[0]->Ventana();
    ASSERT_TRUE(b->DecRef());
    delete b;
    ASSERT_NE(w, nullptr);
    const fx::energia::ModeloEnergia& m = w->Modelo();
    ASSERT_EQ(m.NumSeries(), 1);
    EXPECT_EQ(m.Nivel(), fx::energia::kNivelDias);
    EXPECT_EQ(w->Periodo(), 4); // May
    const fx::energia::SerieEnergia& s = m.Serie(0);
    ASSERT_EQ(m.Lecturas(0).size(), 288u);
    // The readings are a running count, so the energy of the whole recording is the last reading
    // minus the first.
    const double contado = (m.Lecturas(0).back() - m.Lecturas(0).front());
    ASSERT_GT(contado, 0);
    // The model's total is already scaled, so the multiplier and the power of ten of the unit are
    // divided out to compare it in the unit of the readings.
    EXPECT_NEAR(m.Totales()[0] / (m.Multiplicador() * fx::energia::Potencia10(fx::energia::DameEscalaUnidad(s.unidad).exponente)),
                contado, 1e-6 * contado);
}

TEST_F(EnergyBuilder, KeysDoubleClicksAndCancel) {
    fxtest::ListaAbierta lista;
    lista.abrir(new DriverEnergia("A.STD", {{"Ea", 37176}, {"Er", 37178}}));
    lista.abrir(new DriverEnergia("B.STD", {{"Eb", 37182}}));
    TValorMultiple resultado;
    TWEnergias d(nullptr, &resultado, lista.get());
    // Cancel in the Add dialog changes nothing.
    alAbrir([](QWidget* in) { pulsar(in, "Cancelar"); });
    d.AgregarClick();
    EXPECT_EQ(d.Elegidas().count(), 0);
    EXPECT_EQ(d.Disponibles().count(), 3);
    // A double click on a file line adds that file's first variable.
    alAbrir([](QWidget* in) {
        auto* ficheros = in->findChild<QListWidget*>(QStringLiteral("ListaFicheros"));
        ficheros->setCurrentRow(1);
        // Calls the double-click slot by name, with row 1, B.STD, as the current file.
        QMetaObject::invokeMethod(in, "ListaFicherosDblClick");
    });
    d.AgregarClick();
    ASSERT_EQ(d.Elegidas().count(), 1);
    EXPECT_EQ(d.Elegidas().DameVariable(0)->NombreVariable, "Eb");
    // Enter in the variables list takes the selected lines.
    alAbrir([](QWidget* in) {
        auto* variables = in->findChild<QListWidget*>(QStringLiteral("ListaVariables"));
        variables->setCurrentRow(1);
        QTest::keyClick(variables, Qt::Key_Return);
    });
    d.AgregarClick();
    ASSERT_EQ(d.Elegidas().count(), 2);
    // Added variables go to the end and are not sorted by file: Eb from the second file keeps
    // place 0 and Er from the first file gets place 1.
    EXPECT_EQ(d.Elegidas().DameVariable(1)->NombreVariable, "Er");
    // Delete on the grid erases the current row; Enter accepts.
    auto* grid = d.findChild<QTableWidget*>(QStringLiteral("Lista"));
    grid->setCurrentCell(0, 0);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(d.Elegidas().count(), 1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    resultado.Posicionar(0);
    // After Eb is erased one variable is left, and one variable makes three numbers.
    EXPECT_EQ(resultado.DameNumero(), 3);
    const auto carpeta = fs::path(FXTEST_BUILD_DIR) / "screenshots";
    fs::create_directories(carpeta);
    d.show();
    EXPECT_TRUE(d.grab().save(QString::fromStdString((carpeta / "energy_selection.png").string())));
}

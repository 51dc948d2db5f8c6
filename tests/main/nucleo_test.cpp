/*
 * Drives NucleoPrincipal through its start and its close against a fake window and fake
 * components, and checks the exact order of the steps. Those steps end up in one shared record,
 * fxtest::registro(), so a single comparison covers both what was called and when. A test builds
 * the core and runs construir; where the close matters it then clears the record and runs cerrar,
 * so that the closing steps are compared alone. Other tests make one component fail and check
 * which later steps are skipped, which message appears and what is still released.
 */
#include "main/nucleo.h"

#include "framework/driver/DrivFlex.h"
#include "main/catalogo.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/main/falsos.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

using namespace fx::fluxara;
using V = std::vector<std::string>;
using fxtest::ComponentesFalsos;
using fxtest::VentanaFalsa;

namespace {
class Nucleo : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is shared by the tests, so entries of an earlier one would break the exact
        // comparisons here.
        fxtest::registro().clear();
        fxtest::prepararCarpetaPrograma(programa.path());
        fxtest::writeText(programa / "Graf.feg", "63037,1,Fabrica1.qlx\r\n63036,0,Fabrica2.qlx\r\n");
    }
    static fx::settings::Key clave() {
        return fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    }
    fxtest::TempDir programa;
    ComponentesFalsos componentes;
    // Must stay declared after componentes: members are built in declaration order, and the window
    // is given the components when it is built.
    VentanaFalsa ventana{componentes};
    fx::messages::Recorder mensajes{fx::messages::Answer::Ok};
};
} // namespace

TEST_F(Nucleo, StartWithoutArgumentsInOrder) {
    // The clock starts away from zero so that the wait has to be measured from the splash's start.
    // Two catalogues at 150 ms each bring it to 1300 and the splash is due until 1000 + 2000 =
    // 3000, which leaves the 1700 expected below.
    componentes.reloj = 1000;
    componentes.pasoCatalogo_ms = 150;
    NucleoPrincipal nucleo(ventana, componentes, {});
    ASSERT_TRUE(nucleo.construir(nullptr));
    EXPECT_EQ(fxtest::registro(),
              (V{"splash", "traducir menus", "ultimos ficheros", "menus reducidos", "monitores",
                 "cargar Folderscan.qlx _DameObjeto", "lista creada con servidor", "cargar Lensdock.qlx _DameObjeto",
                 "lista 305 23", "catalogo Files.feg", "catalogo Graf.feg", "menus de vistas 2", "soltar",
                 // the splash stays 2000 ms from its start: 300 went on the catalogues
                 "esperar 1700", "sin splash", "menus completos", "maximizada", "descartar si",
                 "carpeta exportacion"}));
    EXPECT_TRUE(mensajes.messages.empty());
    EXPECT_NE(nucleo.FabricaViewers(), nullptr);
    ASSERT_NE(nucleo.TablaGraficas(), nullptr);
    // The names are a list of null-terminated strings closed by an extra null. The length must be
    // given, since a plain literal would stop after "Graphics": 8 + 1 + 6 + 1 + 1 = 17.
    EXPECT_EQ(nucleo.TablaGraficas()->DameNombres(), std::string("Graphics\0Tables\0\0", 17));
    EXPECT_TRUE(nucleo.PrimerRedimensionado);
    EXPECT_FALSE(nucleo.CerrarAlMostrar || nucleo.ReiniciarAlCerrar || nucleo.AsistentePendiente);

    auto k = clave();
    EXPECT_EQ(k.readString("PATH"), fx::files::programFolder());
    EXPECT_EQ(k.readDword("ARMPRIORITY"), 1);
    EXPECT_EQ(k.readDword("DESCARTARINCOMPLETOS"), 1);
    // Four zeros are the stored form of a maximised window, which is why the record above says
    // "maximizada" and not a position.
    for (const char* nombre : {"X1", "Y1", "X2", "Y2"})
        EXPECT_EQ(k.readDword(nombre), 0) << nombre;
}

TEST_F(Nucleo, NoWaitOnceTheSplashPeriodIsOver) {
    // Two catalogues at 1500 ms take 3000 ms, past the splash's 2000, so no time is left to wait.
    // The splash must still be taken down.
    componentes.pasoCatalogo_ms = 1500;
    NucleoPrincipal nucleo(ventana, componentes, {});
    ASSERT_TRUE(nucleo.construir(nullptr));
    const auto& r = fxtest::registro();
    // rfind with position 0 tests for a prefix, so a wait of whatever length would be counted.
    EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const std::string& s) { return s.rfind("esperar", 0) == 0; }), 0);
    EXPECT_NE(std::find(r.begin(), r.end(), "sin splash"), r.end());
}

// Arguments change the start in three ways: there is no splash and so no wait, "menus completos"
// never follows "menus reducidos", and the stored placement is used because its coordinates are
// not all zero.
TEST_F(Nucleo, StartWithArgumentsHasNoSplashAndKeepsTheMenusReduced) {
    clave().writeDword("X1", 10);
    clave().writeDword("Y1", 20);
    clave().writeDword("X2", 410);
    clave().writeDword("Y2", 320);
    // Stored before the start, so the 0 must be kept and reach the window as "descartar no"
    // instead of the first-start value 1.
    clave().writeDword("DESCARTARINCOMPLETOS", 0);
    NucleoPrincipal nucleo(ventana, componentes, {"/d/a.STD", "4"});
    ASSERT_TRUE(nucleo.construir(nullptr));
    EXPECT_FALSE(nucleo.ArgumentosSinCodigo());
    EXPECT_EQ(fxtest::registro(),
              (V{"traducir menus", "ultimos ficheros", "menus reducidos", "monitores",
                 "cargar Folderscan.qlx _DameObjeto", "lista creada con servidor", "cargar Lensdock.qlx _DameObjeto",
                 "lista 305 23", "catalogo Files.feg", "catalogo Graf.feg", "menus de vistas 2", "soltar",
                 "colocada 10 320", "descartar no", "carpeta exportacion"}));
}

// The order matters: the placement is taken while the window is still there, the views close
// before the driver list is destroyed, and the plug-ins are released only after the objects that
// came from them.
TEST_F(Nucleo, CloseInOrder) {
    // Any argument will do here; it only keeps the splash out of the start.
    NucleoPrincipal nucleo(ventana, componentes, {"x"});
    ASSERT_TRUE(nucleo.construir(nullptr));
    nucleo.FicherosAbiertos = {"/d/a.STD"};
    nucleo.TamanosFicheros = {"10"};
    nucleo.DriversFicheros = {"3"};
    nucleo.IncompletosFicheros = {"1"};
    // What the fake window reports as its placement at the close; it must come back unchanged from
    // the settings below.
    ventana.guardar = {5, 6, 700, 500};
    fxtest::registro().clear();
    nucleo.cerrar();
    EXPECT_EQ(fxtest::registro(),
              (V{"posicion", "Parar lista", "cerrar vistas", "~lista", "liberar Folderscan.qlx",
                 "liberar Lensdock.qlx", "liberar Xbasepump.qlx", "~monitores"}));
    EXPECT_EQ(LeerPosicionVentana(), (Posicion{5, 6, 700, 500}));
    EXPECT_TRUE(nucleo.FicherosAbiertos.empty() && nucleo.TamanosFicheros.empty() &&
                nucleo.DriversFicheros.empty() && nucleo.IncompletosFicheros.empty());
    EXPECT_EQ(nucleo.ListaDrivers(), nullptr);
    EXPECT_EQ(nucleo.Monitores(), nullptr);
    // With the record emptied again, a second close that repeated even one step would leave an
    // entry.
    fxtest::registro().clear();
    nucleo.cerrar(); // once only
    EXPECT_TRUE(fxtest::registro().empty());
}

// The core gives up its own reference at the close and does not delete the list outright. With the
// extra reference taken here the list outlives cerrar, so "~lista" must not be in the record.
TEST_F(Nucleo, DriverListStillHeldSurvivesTheClose) {
    NucleoPrincipal nucleo(ventana, componentes, {"x"});
    ASSERT_TRUE(nucleo.construir(nullptr));
    DrivFlex* lista = nucleo.ListaDrivers();
    lista->IncRef(); // as a viewer would
    nucleo.cerrar();
    const auto& r = fxtest::registro();
    EXPECT_EQ(std::find(r.begin(), r.end(), "~lista"), r.end());
    // True means that this was the last reference. DecRef does not delete the object itself, so
    // the holder does it on the next line.
    ASSERT_TRUE(lista->DecRef());
    delete lista;
}

// The viewers shell is checked before the driver list is loaded: the record has no "cargar" entry
// at all. The splash is taken down at once, without the usual wait, and construir returns false.
TEST_F(Nucleo, WithoutTheViewersShellTheReasonIsShownAndTheStartStops) {
    componentes.sinLensdock = true;
    NucleoPrincipal nucleo(ventana, componentes, {});
    EXPECT_FALSE(nucleo.construir(nullptr));
    EXPECT_EQ(fxtest::registro(), (V{"splash", "traducir menus", "ultimos ficheros", "menus reducidos",
                                     "monitores", "sin splash"}));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].caption, "Unknown error");
    EXPECT_NE(mensajes.messages[0].text.find("Lensdock.qlx"), std::string::npos);
    fxtest::registro().clear();
    nucleo.cerrar();
    // The close after a failed start still releases the three plug-ins by name, but there is no
    // "posicion" entry and no "Parar lista", as there is neither a shown window nor a list.
    EXPECT_EQ(fxtest::registro(), (V{"cerrar vistas", "liberar Folderscan.qlx", "liberar Lensdock.qlx",
                                     "liberar Xbasepump.qlx"}));
}

// This failure comes one step later than a missing viewers shell: loading Folderscan.qlx is tried
// and recorded, and Lensdock.qlx is never loaded.
TEST_F(Nucleo, WithoutFolderscanTheReasonIsShownAndTheStartStops) {
    componentes.sinFolderscan = true;
    NucleoPrincipal nucleo(ventana, componentes, {});
    EXPECT_FALSE(nucleo.construir(nullptr));
    EXPECT_EQ(fxtest::registro(),
              (V{"splash", "traducir menus", "ultimos ficheros", "menus reducidos", "monitores",
                 "cargar Folderscan.qlx _DameObjeto", "sin splash"}));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    const std::string& texto = mensajes.messages[0].text;
    EXPECT_EQ(mensajes.messages[0].caption, "Unknown error");
    EXPECT_NE(texto.find("Name DLL= Folderscan.qlx"), std::string::npos) << texto;
    EXPECT_NE(texto.find("not found in the program folder"), std::string::npos) << texto;
    EXPECT_NE(texto.find("There is no possible continue execution"), std::string::npos) << texto;
    EXPECT_EQ(nucleo.ListaDrivers(), nullptr);
    fxtest::registro().clear();
    nucleo.cerrar();
    EXPECT_EQ(fxtest::registro().back(), "~monitores");
    // The window never showed: its placement is not stored.
    EXPECT_EQ(clave().type("X1"), fx::settings::Type::Missing);
}

// A failure after the driver list exists is not fatal. The step "lista 305 23" fails, so the
// catalogues, the view menus and the placement are skipped, but the result is still true.
TEST_F(Nucleo, AFailedStepSkipsTheRestAndTakesTheSplashDown) {
    componentes.fallar305 = true;
    NucleoPrincipal nucleo(ventana, componentes, {});
    EXPECT_TRUE(nucleo.construir(nullptr)); // the driver list exists: the window runs
    EXPECT_EQ(fxtest::registro(),
              (V{"splash", "traducir menus", "ultimos ficheros", "menus reducidos", "monitores",
                 "cargar Folderscan.qlx _DameObjeto", "lista creada con servidor", "cargar Lensdock.qlx _DameObjeto",
                 "lista 305 23", "sin splash"}));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].caption, "Error of commands");
    // The catalogues come after the failed step, so callers must expect a null table even when
    // construir returned true.
    EXPECT_EQ(nucleo.TablaFicheros(), nullptr);
}

// The open road against the real driver list and a test file driver.
#include "main/nucleo.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tools/recordings/analyserfile.h"
#include "tests/fixtures/stdsamples.h"
#include "tests/main/falsos.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

using namespace fx::fluxara;
using V = std::vector<std::string>;

namespace {

// Runs the core over two temporary folders, one for the program with its driver list and one for
// recordings, with fake components and window. STD and DAT files go to DriverPrueba.qlx and NUL
// files to DriverNulo.qlx. The test plug-in exports counters, and tests read them as differences
// from the values taken once the core is built.
class Abrir : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fxtest::prepararAperturas(programa.path(),
                                       "STD,1,DriverPrueba.qlx\r\nDAT,2,DriverPrueba.qlx\r\nNUL,3,DriverNulo.qlx\r\n",
                                       componentes))
            GTEST_SKIP() << "the driver list is not built";
        fxtest::writeText(programa / "Graf.feg", "");
        biblioteca = fx::loader::Library::load("DriverPrueba.qlx");
        // Must stop here on failure: crear() calls the two function pointers read from this
        // library without checking them.
        ASSERT_TRUE(biblioteca.isLoaded());
        vivos = biblioteca.entry<int()>("fxprueba_vivos");
        cargas = biblioteca.entry<int()>("fxprueba_cargas");
        crear();
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when there may be no core yet.
        if (nucleo)
            nucleo->cerrar();
    }
    // Puts a new core in place of the current one. Tests call it again when they need the core to
    // start over with other settings or with empty lists.
    void crear() {
        // The new core is constructed before the assignment destroys the old one; construir() runs
        // only after that, with a single core left.
        nucleo = std::make_unique<NucleoPrincipal>(ventana, componentes, V{"x"});
        ASSERT_TRUE(nucleo->construir(nullptr));
        // The baselines are taken after construir(), so whatever the plug-in counted before the
        // test's own opens does not matter. The log is cleared for the same reason.
        vivosAlEmpezar = vivos();
        cargasAlEmpezar = cargas();
        fxtest::registro().clear();
    }
    // Writes the file in the data folder and returns its full path. The default content is four
    // bytes long, hence the size "4" that the tests expect; a second call with the same name
    // overwrites the file, which is how a test makes it grow.
    std::string fichero(const std::string& nombre, const std::string& contenido = "data") {
        const auto ruta = datos / nombre;
        fxtest::writeText(ruta, contenido);
        return ruta.string();
    }
    // Elements of the driver list (308).
    int enLista() {
        Comando c(308);
        TValorMultiple r;
        nucleo->ListaDrivers()->ProgCom(&c, &r, 0, nullptr);
        r.Posicionar(0);
        return static_cast<int>(r.DameDouble(0));
    }
    // Removes a driver from the driver list alone, by command 301, leaving the core's four lists
    // as they were. They are out of step until SincronizarFicheros() runs. Later drivers move down
    // one position.
    void borrarDeLaLista(int posicion) {
        Comando c(301);
        // The value is built from an address and a size of 4, so it needs a variable of exactly
        // four bytes.
        int32_t p = posicion;
        TValor v(&p, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&v);
        TValorMultiple r;
        nucleo->ListaDrivers()->ProgCom(&c, &r, 0, nullptr);
    }
    // The four lists keep one entry per driver of the driver list.
    void enPaso() {
        const size_t n = nucleo->FicherosAbiertos.size();
        EXPECT_EQ(nucleo->TamanosFicheros.size(), n);
        EXPECT_EQ(nucleo->DriversFicheros.size(), n);
        EXPECT_EQ(nucleo->IncompletosFicheros.size(), n);
        EXPECT_EQ(enLista(), static_cast<int>(n));
        // Counted by the plug-in itself, so a driver that was created but never reached the list
        // shows up too. It holds only while the open files belong to DriverPrueba.qlx.
        EXPECT_EQ(vivos() - vivosAlEmpezar, static_cast<int>(n));
    }
    std::vector<std::string> textosMostrados() const {
        std::vector<std::string> t;
        for (const auto& m : mensajes.messages)
            t.push_back(m.text);
        return t;
    }

    // Members are destroyed in reverse order, so the core goes first, while the library, the
    // message recorder, the window and the folders still exist. Keep the core last.
    fxtest::TempDir programa, datos;
    fxtest::ComponentesFalsos componentes;
    fxtest::VentanaFalsa ventana{componentes};
    fx::messages::Recorder mensajes{fx::messages::Answer::Ok};
    fx::loader::Library biblioteca;
    // Both point into the library above and are valid only while it stays loaded.
    int (*vivos)() = nullptr;
    int (*cargas)() = nullptr;
    int vivosAlEmpezar = 0, cargasAlEmpezar = 0;
    std::unique_ptr<NucleoPrincipal> nucleo;
};

} // namespace

TEST_F(Abrir, AnUnchangedFileIsLeftAlone) {
    const std::string a = fichero("a.std");
    EXPECT_EQ(nucleo->AbrirORecargar(a, true), Apertura::Nueva);
    const V drivers = nucleo->DriversFicheros;
    EXPECT_EQ(nucleo->AbrirORecargar(a, true), Apertura::SinCambio);
    EXPECT_EQ(nucleo->FicherosAbiertos, V{a});
    // Sizes are kept as text. The mark below is "1" because the file was opened with the discard
    // argument true.
    EXPECT_EQ(nucleo->TamanosFicheros, V{"4"});
    EXPECT_EQ(nucleo->IncompletosFicheros, V{"1"});
    EXPECT_EQ(nucleo->DriversFicheros, drivers);
    // One load for two calls: the second open did not read the file again.
    EXPECT_EQ(cargas() - cargasAlEmpezar, 1);
    EXPECT_TRUE(mensajes.messages.empty());
    enPaso();
    // The driver is named after the file and its identity is its handle.
    auto* driver = DrivFlex::fromHandle(std::stoi(drivers[0]));
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Alias(), "a.std");
}

// Either difference is enough for a reload. In the first case the size goes from 4 to 10 with the
// same mark; in the second the size stays 4 and the mark goes from "1" to "0". The list {a, b}
// becomes {b, a} in both.
TEST_F(Abrir, AGrownFileOrAnotherDiscardSettingIsReadAgainAndMovesLast) {
    struct Caso {
        const char* nombre;
        bool crece;
        bool descartar;
        const char* tamano;
        const char* marca;
    };
    for (const Caso& c : {Caso{"crece", true, true, "10", "1"}, Caso{"descarte", false, false, "4", "0"}}) {
        SCOPED_TRACE(c.nombre);
        // Each case needs empty lists, since the checks below use positions 0 and 1.
        crear();
        const std::string a = fichero(std::string(c.nombre) + "-a.std"), b = fichero(std::string(c.nombre) + "-b.dat");
        ASSERT_EQ(nucleo->AbrirORecargar(a, true), Apertura::Nueva);
        ASSERT_EQ(nucleo->AbrirORecargar(b, true), Apertura::Nueva);
        // Kept before the reload, which puts another driver in its place.
        const std::string driverDeA = nucleo->DriversFicheros[0];
        if (c.crece)
            fichero(std::string(c.nombre) + "-a.std", "data grown");
        EXPECT_EQ(nucleo->AbrirORecargar(a, c.descartar), Apertura::Recargada);
        EXPECT_EQ(nucleo->FicherosAbiertos, (V{b, a}));
        EXPECT_EQ(nucleo->TamanosFicheros, (V{"4", c.tamano}));
        EXPECT_EQ(nucleo->IncompletosFicheros, (V{"1", c.marca}));
        EXPECT_NE(nucleo->DriversFicheros[1], driverDeA);
        EXPECT_EQ(DrivFlex::fromHandle(std::stoi(driverDeA)), nullptr); // the old driver is gone
        enPaso();
        // After the last case TearDown closes the same core again, so cerrar() has to bear a
        // second call.
        nucleo->cerrar();
    }
}

TEST_F(Abrir, TheExtensionIsWhatFollowsTheLastDotOfTheName) {
    struct Caso {
        std::string nombre;
        bool abre;
    };
    const std::string carpetaConPunto = (datos / "x.y").string();
    std::filesystem::create_directories(carpetaConPunto);
    fxtest::writeText(carpetaConPunto + "/data", "data");
    // In "a.b.std" only "std" counts, and "C.Std" shows that case is ignored. The two paths
    // through "x.y" have their only dot in a folder name, so they have no extension; "e." has an
    // empty one, and "xyz" is not in the driver list.
    for (const Caso& c : {Caso{fichero("a.b.std"), true}, Caso{fichero("C.Std"), true}, Caso{fichero("d.dat"), true},
                          Caso{carpetaConPunto + "/data", false}, Caso{"C:\\x.y\\data", false},
                          Caso{fichero("sinpunto"), false}, Caso{fichero("e."), false}, Caso{fichero("f.xyz"), false}}) {
        SCOPED_TRACE(c.nombre);
        mensajes.messages.clear();
        // Files of earlier cases stay open, so the growth is compared and not the total.
        const size_t antes = nucleo->FicherosAbiertos.size();
        EXPECT_EQ(nucleo->AbrirORecargar(c.nombre, true), c.abre ? Apertura::Nueva : Apertura::Fallida);
        EXPECT_EQ(nucleo->FicherosAbiertos.size(), antes + (c.abre ? 1 : 0));
        if (!c.abre) {
            ASSERT_EQ(mensajes.messages.size(), 1u);
            // The system's text as it stands, and the file it is about on a line under it.
            EXPECT_EQ(mensajes.messages[0].text, "Invalid extension\n" + c.nombre);
            EXPECT_EQ(mensajes.messages[0].caption, "Error");
            EXPECT_EQ(mensajes.messages[0].kind, fx::messages::Kind::Error);
        }
    }
    enPaso();
}

TEST_F(Abrir, WithOneFileBelowTheLimitOneMoreOpensThenTheLimitStops) {
    // One recent file kept, so that filing each path writes one value.
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\LASTFILES")
        .writeDword("MAXFILES", 1);
    // The core is built again so that it starts with the setting just written.
    nucleo->cerrar();
    crear();
    for (int i = 0; i < 167; ++i)
        ASSERT_EQ(nucleo->AbrirORecargar(fichero("f" + std::to_string(i) + ".std"), true), Apertura::Nueva);
    const int cargasAntes = cargas();
    // With 167 files open, n1 becomes the 168th and n2 meets the limit. The run stops there with
    // one message and n3 is not tried, hence a single load. The answer is still true because one
    // file opened.
    EXPECT_TRUE(nucleo->AbrirFicheros({fichero("n1.std"), fichero("n2.std"), fichero("n3.std")}, true));
    EXPECT_EQ(cargas() - cargasAntes, 1);
    EXPECT_EQ(textosMostrados(), V{"Maximum number of opened files exceeded"});
    EXPECT_EQ(nucleo->FicherosAbiertos.size(), 168u);
    EXPECT_EQ(nucleo->FicherosAbiertos.back(), (datos / "n1.std").string());
    enPaso();

    // A reload keeps the number of open files, so the limit does not stand in its way.
    mensajes.messages.clear();
    // Ten bytes in place of four; with the same size the open would answer SinCambio and prove
    // nothing about the limit.
    const std::string f0 = fichero("f0.std", "grown data");
    EXPECT_EQ(nucleo->AbrirORecargar(f0, true), Apertura::Recargada);
    EXPECT_TRUE(mensajes.messages.empty());
    // f0 was the first in the list and moves to the end, as with any reload.
    EXPECT_EQ(nucleo->FicherosAbiertos.back(), f0);
    enPaso();
}

// The content "FALLA 9" makes the test driver throw. The failure costs only that file: the batch
// goes on, b opens, and the call answers true.
TEST_F(Abrir, ADriverExceptionIsShownAndLeavesNothingBehind) {
    const std::string a = fichero("a.std"), malo = fichero("malo.std", "FALLA 9"), b = fichero("b.std");
    EXPECT_TRUE(nucleo->AbrirFicheros({a, malo, b}, true));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].caption, "Error of files");
    // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
    // next check takes the tail, a line break followed by the path.
    EXPECT_EQ(mensajes.messages[0].text.rfind("ERROR OF FILES: bad test file", 0), 0u) << mensajes.messages[0].text;
    EXPECT_EQ(mensajes.messages[0].text.substr(mensajes.messages[0].text.size() - malo.size() - 1), "\n" + malo);
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{a, b}));
    // The failed attempt counts as a load as well: a, malo and b make three.
    EXPECT_EQ(cargas() - cargasAlEmpezar, 3);
    enPaso(); // the failing driver was destroyed
}

// A value of an impossible shape built inside a plug-in is shown as a command error under the open's guard; it
// neither ends the program nor leaves the driver behind.
TEST_F(Abrir, APluginsBadValueShapeIsShownAsACommandError) {
    const std::string malo = fichero("malo.std", "FORMA MALA"), b = fichero("b.std");
    // An exception that escaped the open would be reported here as a failure of this test. The
    // answer is true because b opens after the bad file.
    EXPECT_NO_THROW(EXPECT_TRUE(nucleo->AbrirFicheros({malo, b}, true)));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_NE(mensajes.messages[0].text.find("INVALID PARAMETERS: Incorrect parameters"), std::string::npos)
        << mensajes.messages[0].text;
    EXPECT_EQ(nucleo->FicherosAbiertos, V{b});
    enPaso();
}

// The file must keep its position, its recorded size and its very driver when the new reading
// fails, so the old driver may not be given up before the new one has succeeded.
TEST_F(Abrir, AFailedReloadKeepsTheFileOpenAsItWas) {
    const std::string a = fichero("a.std"), b = fichero("b.std");
    ASSERT_EQ(nucleo->AbrirORecargar(a, true), Apertura::Nueva);
    ASSERT_EQ(nucleo->AbrirORecargar(b, true), Apertura::Nueva);
    const V antes = nucleo->DriversFicheros;
    // Eight bytes instead of four, so the size differs and a reload is tried.
    fichero("a.std", "FALLA 13");
    // False because no file of the call opened, unlike a batch in which at least one does.
    EXPECT_FALSE(nucleo->AbrirFicheros({a}, true));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].caption, "Error of files");
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{a, b}));
    // The size stays that of the content that was loaded, not the 8 bytes now on disk.
    EXPECT_EQ(nucleo->TamanosFicheros, (V{"4", "4"}));
    EXPECT_EQ(nucleo->DriversFicheros, antes);
    EXPECT_NE(DrivFlex::fromHandle(std::stoi(antes[0])), nullptr);
    enPaso();
}

// Case is ignored in the extension but not in the path.
TEST_F(Abrir, PathsThatDifferInCaseAreTwoFiles) {
    const std::string mayus = fichero("A.std"), minus = fichero("a.std");
    EXPECT_EQ(nucleo->AbrirORecargar(mayus, true), Apertura::Nueva);
    EXPECT_EQ(nucleo->AbrirORecargar(minus, true), Apertura::Nueva);
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{mayus, minus}));
    enPaso();
}

// One recording named twice, relative and absolute or with "." and ".." steps, is one open file.
TEST_F(Abrir, TheSameFileNamedOtherwiseIsOpenAlready) {
    // The folder has to exist for the step "x/.." to resolve on disk.
    std::filesystem::create_directories(datos / "x");
    const std::string a = fichero("a.std");
    ASSERT_EQ(nucleo->AbrirORecargar(a, true), Apertura::Nueva);
    // A path relative to the current folder, one with "." and ".." steps, and one with a doubled
    // slash.
    for (const std::string& otra : {std::filesystem::relative(a).string(), (datos / "." / "x" / ".." / "a.std").string(),
                                    datos.path().string() + "//a.std"}) {
        EXPECT_EQ(nucleo->AbrirORecargar(otra, true), Apertura::SinCambio) << otra;
        EXPECT_EQ(nucleo->PosicionAbierto(otra), 0) << otra;
    }
    // The list keeps the name the file was first opened with.
    EXPECT_EQ(nucleo->FicherosAbiertos, V{a});
    EXPECT_EQ(nucleo->PosicionAbierto((datos / "b.std").string()), -1);
    enPaso();
}

TEST_F(Abrir, AnUnreadableFileHasTheSizeMinusOne) {
    // The file is never written. Both opens find the size -1, so the second sees no change and
    // leaves the file alone.
    const std::string ruta = (datos / "falta.std").string();
    EXPECT_EQ(nucleo->AbrirORecargar(ruta, true), Apertura::Nueva); // whether it opens is the driver's choice
    EXPECT_EQ(nucleo->TamanosFicheros, V{"-1"});
    EXPECT_EQ(nucleo->AbrirORecargar(ruta, true), Apertura::SinCambio);
}

// The plug-in loads but its factory gives no driver, which is told apart from a driver that throws
// by the caption of the message.
TEST_F(Abrir, AFactoryWithoutObjectIsAMemoryError) {
    EXPECT_FALSE(nucleo->AbrirFicheros({fichero("a.nul")}, true));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].caption, "Memory error");
    EXPECT_TRUE(nucleo->FicherosAbiertos.empty());
    enPaso();
}

// The core has to find out by itself which entries lost their driver, first at the front of the
// list and then at its end.
TEST_F(Abrir, SynchronisingDropsTheEntriesOfDriversClosedElsewhere) {
    const std::string a = fichero("a.std"), b = fichero("b.std"), c = fichero("c.std");
    for (const auto& r : {a, b, c})
        ASSERT_EQ(nucleo->AbrirORecargar(r, true), Apertura::Nueva);
    const V drivers = nucleo->DriversFicheros;
    borrarDeLaLista(0); // as the list viewer's Close button does
    nucleo->SincronizarFicheros();
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{b, c}));
    // The remaining files keep their drivers: the handles are the same as before, only moved down.
    EXPECT_EQ(nucleo->DriversFicheros, (V{drivers[1], drivers[2]}));
    // The list now holds b and c, so position 1 is c.
    borrarDeLaLista(1);
    nucleo->SincronizarFicheros(); // the trailing entry goes: 306 answers no driver
    EXPECT_EQ(nucleo->FicherosAbiertos, V{b});
    enPaso();
}

// Only files that opened are filed, so x.xyz leaves no entry. Entry 1 is the oldest: after the
// first call the order is a, b, and the reload of a makes it b, a.
TEST_F(Abrir, OpenedFilesAreFiledAsRecentAndTheSubmenuIsRebuilt) {
    const std::string a = fichero("a.std"), b = fichero("b.std");
    nucleo->AbrirFicheros({a, b, fichero("x.xyz")}, true);
    EXPECT_EQ(fxtest::registro(), V{"ultimos ficheros"}); // once for the one action
    fichero("b.std", "grown");
    fichero("a.std", "grown");
    nucleo->AbrirFicheros({a}, true);
    const TLastOpenFiles& u = nucleo->UltimosFicheros();
    // Still two: filing a path that is already there moves it and adds no second entry.
    ASSERT_EQ(u.entradas(), 2);
    std::string primero, segundo;
    ASSERT_TRUE(u.Leer(1, primero) && u.Leer(2, segundo));
    EXPECT_EQ(primero, b);
    EXPECT_EQ(segundo, a); // the reload filed it again as the newest
}

// Once the list is full every open shifts all ten entries: still one write of the settings per open.
TEST_F(Abrir, TwentyOpensWriteTheSettingsOncePerOpen) {
    std::vector<std::string> rutas;
    for (int i = 0; i < 20; ++i)
        rutas.push_back(fichero("f" + std::to_string(i) + ".std"));
    // The write counter keeps running, so only the difference belongs to these opens.
    const uint64_t antes = fx::settings::stats().writes;
    for (const auto& r : rutas)
        ASSERT_TRUE(nucleo->AbrirFicheros({r}, true));
    EXPECT_LE(fx::settings::stats().writes - antes, 20u);
    const TLastOpenFiles& u = nucleo->UltimosFicheros();
    ASSERT_EQ(u.entradas(), 10);
    for (int n = 1; n <= 10; ++n) {
        std::string ruta;
        ASSERT_TRUE(u.Leer(n, ruta));
        // Of twenty files the last ten remain, oldest first: entry 1 is rutas[10] and entry 10 is
        // rutas[19].
        EXPECT_EQ(ruta, rutas[static_cast<size_t>(n + 9)]) << n;
    }
    EXPECT_EQ(TLastOpenFiles().entradas(), 10); // as a new start reads it
}

TEST_F(Abrir, TheOpenDialogsFilterIndexIsRemembered) {
    // With nothing stored, -1 asks for the remembered index and gets 1, which is also written to
    // the settings. Another value, such as 3 below, is stored and returned.
    EXPECT_EQ(nucleo->UltimoFiltro(-1), 1);
    auto k = fx::settings::Key::open(fx::settings::Scope::User, kClaveFluxara);
    EXPECT_EQ(k.readDword("LastItemIndex"), 1);
    EXPECT_EQ(nucleo->UltimoFiltro(3), 3);
    EXPECT_EQ(nucleo->UltimoFiltro(-1), 3);
}

// The road with the STD driver itself.
class AbrirStd : public Abrir {
protected:
    void SetUp() override {
        if (!fxtest::copiarDelPrograma(programa.path(), "Rekord.qlx"))
            GTEST_SKIP() << "the STD driver is not built";
        Abrir::SetUp();
        fxtest::writeText(programa / "Files.feg", "STD,1,Rekord.qlx\r\n");
        // The core made by the base SetUp started with the test driver's list, so it is closed and
        // built again over the list just written.
        nucleo->cerrar();
        crear();
    }
    // A member function with this name does not hide the namespace, because functions are ignored
    // when a name before "::" is looked up.
    std::string std(const std::string& nombre, const fxfix::Bytes& bytes) {
        fxtest::writeFile(datos / nombre, bytes);
        return (datos / nombre).string();
    }
    // A position past the end throws from at() and fails the test; a handle whose driver is gone
    // gives null.
    DrivFlex* driver(size_t i) { return DrivFlex::fromHandle(std::stoi(nucleo->DriversFicheros.at(i))); }
};

TEST_F(AbrirStd, RecordingsOpenThroughTheirDriverAndABrokenOneLeavesNothing) {
    const std::string llano = std("plain.b.std", fxfix::build(fxfix::samplePlain()));
    const std::string eventos = std("EVENTS.STD", fxfix::build(fxfix::sampleEvents()));
    fxfix::Bytes corto = fxfix::build(fxfix::samplePlain());
    // Cuts the recording to its first 20 bytes so that the driver cannot read it. It stands
    // between two good files to show that the one after it still opens.
    corto.resize(20);
    const std::string roto = std("broken.std", corto);

    EXPECT_TRUE(nucleo->AbrirFicheros({llano, roto, eventos}, true));
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{llano, eventos}));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].caption.rfind("Error of files", 0), 0u) << mensajes.messages[0].caption;
    ASSERT_NE(driver(0), nullptr);
    EXPECT_EQ(driver(0)->TipoObjeto, 13);
    EXPECT_EQ(driver(0)->Alias(), "plain.b.std");
    // The same plug-in reports 13 for the plain recording and 14 for the one with events. The
    // events file is at position 1 because the broken one took no place.
    EXPECT_EQ(driver(1)->TipoObjeto, 14);
    EXPECT_GT(driver(0)->GetPagesNumber(), 0);
    // enPaso() would not do here, since it counts the live drivers of the test plug-in and these
    // come from Rekord.qlx.
    EXPECT_EQ(enLista(), 2);
}

// The road with the analyser drivers: J4I and J4M recordings open through Harmonix.qlx and Meanfile.qlx.
class AbrirAnalizador : public AbrirStd {
protected:
    void SetUp() override {
        for (const char* f : {"Harmonix.qlx", "Meanfile.qlx"})
            if (!fxtest::copiarDelPrograma(programa.path(), f))
                GTEST_SKIP() << "the analyser drivers are not built";
        AbrirStd::SetUp();
        // Replaces the list written by the base SetUp, so the STD line is gone for these tests,
        // and the core is built once more to start with it.
        fxtest::writeText(programa / "Files.feg", "J4I,2,Harmonix.qlx\r\nJ4M,4,Meanfile.qlx\r\n");
        nucleo->cerrar();
        crear();
    }
};

TEST_F(AbrirAnalizador, J4iAndJ4mRecordingsOpenThroughTheirDrivers) {
    fxfix::J4mRecord m;
    m.time = fxfix::timeWordZ(2024, 1, 2, 3, 0, 0);
    fxfix::J4iRecord h;
    // Copied after the time is set, so both recordings carry the same one.
    h.base = m;
    for (int f = 0; f < 3; ++f) {
        h.voltage[f].assign(64, 100);
        h.current[f].assign(64, 100);
    }
    const std::string j4m = std("MEAN.J4M", fxfix::j4mFile({m, m}));
    const std::string j4i = std("harm.j4i", fxfix::j4iFile({h}));
    EXPECT_TRUE(nucleo->AbrirFicheros({j4m, j4i}, true));
    // Files stand in the order of the call, not of the driver list, where J4I comes first; that is
    // why driver(0) is the J4M one.
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{j4m, j4i}));
    EXPECT_TRUE(mensajes.messages.empty());
    ASSERT_NE(driver(0), nullptr);
    EXPECT_EQ(driver(0)->TipoObjeto, 6);
    EXPECT_EQ(driver(0)->Alias(), "MEAN.J4M");
    EXPECT_EQ(driver(0)->GetPagesNumber(), 12);
    ASSERT_NE(driver(1), nullptr);
    EXPECT_EQ(driver(1)->TipoObjeto, 7);
    EXPECT_EQ(driver(1)->Alias(), "harm.j4i");
    EXPECT_EQ(driver(1)->GetPagesNumber(), 13);
}

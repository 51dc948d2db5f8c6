// Automation lists and the command line against the real driver list, a test file driver and recording view
// plug-ins loaded from the program folder.
#include "main/automatizacion.h"

#include "framework/driver/DrivFlex.h"
#include "main/nucleo.h"
#include "main/textos.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "tests/main/falsos.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace fx::fluxara;
using V = std::vector<std::string>;

namespace {

// Each case pairs a line with the fields interpretarLinea must cut from it: a path, a code kept as
// text and four numbers. A blank or a comma ends a field, and quotes let a path hold blanks. In
// the -3 case x12 does not start with a digit and reads 0, +5 reads 5 and 9z reads 9.
TEST(LineaAccion, FieldsOfALine) {
    struct Caso {
        std::string linea;
        LineaAccion esperada;
    };
    const Caso casos[] = {
        {"\"/m/con blanco/a.STD\" 4 1 2 0 0", {"/m/con blanco/a.STD", "4", 1, 2, 0, 0}},
        {"a.STD, 4", {"a.STD", "", 4, 0, 0, 0}},          // the comma and the blank enclose an empty field 2
        {"a.STD 2 7", {"a.STD", "2", 7, 0, 0, 0}},         // missing fields read 0
        {"a.STD 2 -3 x12 +5 9z", {"a.STD", "2", -3, 0, 5, 9}}, // digits up to the first other character
        {" a.STD 4", {"", "a.STD", 4, 0, 0, 0}},           // a leading blank empties field 1
        {"CLOSE", {"CLOSE", "", 0, 0, 0, 0}},
    };
    for (const Caso& c : casos) {
        const LineaAccion l = interpretarLinea(c.linea);
        EXPECT_EQ(l.ruta, c.esperada.ruta) << c.linea;
        EXPECT_EQ(l.codigo, c.esperada.codigo) << c.linea;
        // The four numbers are compared as one vector, so a failure prints them all side by side.
        EXPECT_EQ(V({std::to_string(l.pagina), std::to_string(l.propiedad), std::to_string(l.agrupacion),
                     std::to_string(l.registro)}),
                  V({std::to_string(c.esperada.pagina), std::to_string(c.esperada.propiedad),
                     std::to_string(c.esperada.agrupacion), std::to_string(c.esperada.registro)}))
            << c.linea;
    }
    EXPECT_EQ(leerEntero("  42"), 42);
    // A number too large for an int stops at the largest one and does not wrap; a sign with no
    // digit after it reads 0.
    EXPECT_EQ(leerEntero("99999999999"), 2147483647);
    EXPECT_EQ(leerEntero("-"), 0);
}

// Each case has two folders: programa holds the driver list and the view plug-ins, datos holds the
// measurement files, the list and vistas.log. The plug-ins write their calls to that log, while
// the callbacks write to fxtest::registro(), so a case can check both traces. A case calls crear
// before it runs a list or the command line, and builds its expected view texts afterwards,
// because the aliases exist once the files are open.
class Automatizar : public ::testing::Test {
protected:
    // The failing view a case asks for must not fail the next case's views.
    ~Automatizar() override { unsetenv("FXTEST_VISTA_FALLA"); }
    // GTEST_SKIP returns from here and the case's body does not run, so no case has to check for
    // the driver list itself.
    void SetUp() override {
        if (!fxtest::prepararAperturas(programa.path(), "STD,1,DriverPrueba.qlx\r\n", componentes))
            GTEST_SKIP() << "the driver list is not built";
        fxtest::writeText(programa / "Graf.feg", "");
        for (const char* v : {"Gridmill.qlx", "Plotmill.qlx", "Chartsheet.qlx", "Linepump.qlx"})
            std::filesystem::copy_file(std::filesystem::path(FXTEST_MAIN_PLUGINS) / v, programa / v);
        // The log lies in this case's own folder, and the overwrite flag replaces the path that an
        // earlier case left in the environment.
        setenv("FXTEST_VISTAS", (datos / "vistas.log").c_str(), 1);
    }
    // This runs after a skip too, when nucleo is still null. A case that ends with its own cerrar
    // gets a second call here, so cerrar must stand being repeated.
    void TearDown() override {
        if (nucleo)
            nucleo->cerrar();
    }
    // The register is cleared last, so that whatever construir put there does not show up in a
    // case's expected calls. Cases that go through lista keep the default argument, since they
    // hand their list to EjecutarAcciones directly.
    void crear(V argumentos = {"x"}) {
        nucleo = std::make_unique<NucleoPrincipal>(ventana, componentes, std::move(argumentos));
        ASSERT_TRUE(nucleo->construir(nullptr));
        nucleo->PrimerRedimensionado = false;
        fxtest::registro().clear();
    }
    // The third callback reads descartar when it is called, through the captured this, so a case
    // can change the setting between two runs.
    VentanaAcciones acciones() {
        return {[this] { fxtest::registro().push_back("menus completos"); },
                [this] { fxtest::registro().push_back("asistente"); }, [this] { return descartar; }};
    }
    // The default content makes the test driver load the file; a content that begins with "FALLA "
    // makes it throw instead. Writing the same name again with another content stands for a file
    // changed on disk.
    std::string fichero(const std::string& nombre, const std::string& contenido = "data") {
        const auto ruta = datos / nombre;
        fxtest::writeText(ruta, contenido);
        return ruta.string();
    }
    // The result is that of EjecutarAcciones: false when a CLOSE line ended the list, true when it
    // ran out or stopped for another reason.
    bool lista(const std::string& texto) {
        fxtest::writeText(datos / "ACTIONS.LIS", texto);
        return EjecutarAcciones(*nucleo, acciones(), (datos / "ACTIONS.LIS").string());
    }
    // The calls of the view plug-ins, in order.
    V vistas() const {
        // A log that was not written reads as no calls. The log grows over all the runs of a case,
        // so after a second run the new calls are at its end.
        V v;
        std::ifstream f(datos / "vistas.log");
        for (std::string l; std::getline(f, l);)
            v.push_back(l);
        return v;
    }
    // The alias and handle of an open file, as the view plug-ins see it.
    std::string driver(size_t i) const { return "#" + nucleo->DriversFicheros.at(i); }
    std::string vista(const char* biblioteca, const std::string& nombre, size_t i, const char* antes = "",
                      const char* despues = ",0,0") const {
        return std::string(biblioteca) + " " + antes + nombre + driver(i) + despues;
    }

    fxtest::TempDir programa, datos;
    fxtest::ComponentesFalsos componentes;
    fxtest::VentanaFalsa ventana{componentes};
    fx::messages::Recorder mensajes{fx::messages::Answer::Ok};
    // Declared after ventana and componentes, so it is destroyed before the objects it was built
    // with.
    std::unique_ptr<NucleoPrincipal> nucleo;
    bool descartar = true;
};

// The views are made after the list is read, grouped by code and not in the order of the lines:
// code 1 goes to Chartsheet with one call for each line, code 4 to Gridmill, and code 2 to
// Plotmill with its entries joined by a semicolon. Here Plotmill's first line opens the list, yet
// its call comes last.
TEST_F(Automatizar, ViewsAreMadeInTheOrderOfTheRun) {
    crear();
    const std::string a = fichero("a.STD"), b = fichero("b.STD"), c = fichero("c.STD");
    EXPECT_TRUE(lista("\"" + a + "\" 2 10 11 1 5\r\n" + b + " 4 20 21 2 6\r\n" + c + " 1 30\r\n" + b +
                      " 2 12 13 0 0\r\n" + c + " 1 31\r\n"));
    // b and c stand on two lines each but are opened once; their later lines use the copy that is
    // already open.
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{a, b, c}));
    EXPECT_EQ(vistas(), (V{"Chartsheet 30,0,c.STD" + driver(2) + ",0,0", "Chartsheet 31,0,c.STD" + driver(2) + ",0,0",
                           "Gridmill 20,21,b.STD" + driver(1) + ",2,6",
                           "Plotmill 10,11,a.STD" + driver(0) + ",1,5;12,13,b.STD" + driver(1) + ",0,0"}));
    EXPECT_TRUE(mensajes.messages.empty());
}

TEST_F(Automatizar, AnEmptySecondLineEndsTheList) {
    crear();
    const std::string a = fichero("a.STD"), b = fichero("b.STD");
    // b stands after the empty line, so it is neither opened nor viewed. The result is still true,
    // because the list was not ended by CLOSE.
    EXPECT_TRUE(lista(a + " 4 1 2 0 0\n\n" + b + " 4 1 2 0 0\n"));
    EXPECT_EQ(nucleo->FicherosAbiertos, V{a});
    EXPECT_EQ(vistas(), V{"Gridmill 1,2,a.STD" + driver(0) + ",0,0"}); // only fetched factories are called
}

TEST_F(Automatizar, PlainOpenAndAnEmptyActionField) {
    crear();
    const std::string a = fichero("a.STD"), b = fichero("b.STD");
    // In the first line the comma and the blank enclose an empty code and the 4 falls into pagina,
    // so the file is opened without a grid. The second line has nothing after its quoted path.
    EXPECT_TRUE(lista(a + ", 4\r\n\"" + b + "\" \r\n"));
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{a, b}));
    // The order counts: the menus are completed first, the recent files are filed once for both
    // lines, and the wizard comes last.
    EXPECT_EQ(fxtest::registro(), (V{"menus completos", "ultimos ficheros", "asistente"}));
    EXPECT_TRUE(vistas().empty()); // no view library was needed
}

// Code 5 loads the file again for the export although it is open, and drops that copy afterwards.
// The copy in use must keep its driver and its place.
TEST_F(Automatizar, ExportOfAnOpenFileUsesASecondCopy) {
    crear();
    const std::string a = fichero("a.STD");
    ASSERT_EQ(nucleo->AbrirORecargar(a, true), Apertura::Nueva);
    const V abiertos = nucleo->DriversFicheros;
    EXPECT_TRUE(lista(a + " 5 7 7 7 7\r\n"));
    const V v = vistas();
    ASSERT_EQ(v.size(), 1u);
    // The alias of the second copy is not known beforehand, so the text is checked up to the # and
    // then shown to differ from that of the open copy. The four 7s of the line do not reach the
    // call, which gets zeros.
    EXPECT_EQ(v[0].rfind("Linepump 0,0,a.STD#", 0), 0u) << v[0];
    EXPECT_NE(v[0], "Linepump 0,0,a.STD#" + abiertos[0] + ",0,0");
    EXPECT_EQ(nucleo->FicherosAbiertos, V{a});
    EXPECT_EQ(nucleo->DriversFicheros, abiertos);
    // These lists run parallel to FicherosAbiertos; an entry left behind by the export copy would
    // shift them against each other.
    EXPECT_EQ(nucleo->TamanosFicheros.size(), 1u);
    EXPECT_EQ(nucleo->IncompletosFicheros.size(), 1u);
}

TEST_F(Automatizar, CloseDropsTheCollectedEntries) {
    crear();
    const std::string a = fichero("a.STD"), b = fichero("b.STD");
    // CLOSE throws away the two grid entries collected so far and leaves the last line unread, but
    // the files opened before it stay open.
    EXPECT_FALSE(lista(a + " 4\r\n" + b + " 4\r\nCLOSE\r\n" + a + " 1\r\n"));
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{a, b}));
    EXPECT_TRUE(vistas().empty());
    // "close" in lower case is a file name; CLOSE with a view code is a view line of a file that fails to open.
    EXPECT_TRUE(lista("close\r\nCLOSE 4\r\n"));
    EXPECT_EQ(nucleo->FicherosAbiertos.size(), 2u);
    EXPECT_EQ(mensajes.messages.size(), 2u);
}

TEST_F(Automatizar, ALineWhoseFileFailedMakesNoEntry) {
    crear();
    const std::string a = fichero("a.STD");
    // The test driver throws an exception of category 13 for this content, so the extension is
    // known and it is the load that fails.
    const std::string roto = fichero("roto.STD", "FALLA 13");
    EXPECT_TRUE(lista("nada.XYZ 4 1 1\r\n" + a + " 4 2 2\r\nnada.XYZ 5\r\n" + roto + " 2 3 3\r\n" + roto +
                      " 5\r\n"));
    EXPECT_EQ(vistas(), V{"Gridmill 2,2,a.STD" + driver(0) + ",0,0"});
    EXPECT_EQ(nucleo->FicherosAbiertos, V{a});
    // A refused load must leave no driver behind, or the indexes of the lists would no longer
    // match.
    EXPECT_EQ(nucleo->DriversFicheros.size(), 1u);
    EXPECT_EQ(mensajes.messages.size(), 4u); // two unknown extensions, two refused loads
}

TEST_F(Automatizar, TheFileLimitStopsTheList) {
    crear();
    // These 167 files leave room for one more: a becomes number 168, b is refused with the
    // message, and the list stops there.
    for (int i = 0; i < 167; ++i)
        ASSERT_EQ(nucleo->AbrirORecargar(fichero("f" + std::to_string(i) + ".STD"), true), Apertura::Nueva);
    const std::string a = fichero("a.STD"), b = fichero("b.STD"), c = fichero("c.STD");
    EXPECT_TRUE(lista(a + " 4 1\r\n" + b + " 4 2\r\n" + c + " 4 3\r\n"));
    EXPECT_EQ(nucleo->FicherosAbiertos.size(), 168u);
    EXPECT_EQ(nucleo->FicherosAbiertos.back(), a);
    // The view collected before the stop is still made; index 167 is the last of the 168 files.
    EXPECT_EQ(vistas(), V{"Gridmill 1,0,a.STD" + driver(167) + ",0,0"});
    ASSERT_EQ(mensajes.messages.size(), 1u); // c was not tried
    EXPECT_EQ(mensajes.messages[0].text, textos().text(txt::kMaximoFicheros));
}

// Each write of the settings syncs the disk twice: a list of many files writes its recent entries once, at its
// end, and makes the submenu once, also when a CLOSE line ends it.
TEST_F(Automatizar, AListOfManyFilesFilesThemAsRecentInOneWrite) {
    // Both ways of ending a list are tried, since the CLOSE line leaves by another path and must
    // file the recent entries too.
    for (const bool cerrar : {false, true}) {
        SCOPED_TRACE(cerrar);
        crear();
        std::string texto;
        V rutas;
        for (int i = 0; i < 14; ++i) {
            rutas.push_back(fichero("d" + std::to_string(i) + ".STD"));
            texto += rutas.back() + "\r\n";
        }
        if (cerrar)
            texto += "CLOSE\r\n";
        const auto antes = fx::settings::stats().writes;
        EXPECT_EQ(lista(texto), !cerrar);
        EXPECT_EQ(fx::settings::stats().writes - antes, 1u);
        EXPECT_EQ(std::count(fxtest::registro().begin(), fxtest::registro().end(), "ultimos ficheros"), 1);
        V recientes;
        const auto clave =
            fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\LASTFILES");
        // The values are numbered from 1 without gaps, so the first missing one ends the loop.
        for (int n = 1; auto v = clave.readString("FILENAME" + std::to_string(n)); ++n)
            recientes.push_back(*v);
        // Ten entries are kept of the 14 files, oldest first: d0 to d3 have dropped out, FILENAME1
        // is d4 and FILENAME10 is d13.
        EXPECT_EQ(recientes, V(rutas.begin() + 4, rutas.end()));
        const TLastOpenFiles& u = nucleo->UltimosFicheros();
        std::string ultima;
        EXPECT_EQ(u.entradas(), 10);
        EXPECT_TRUE(u.Leer(10, ultima));
        EXPECT_EQ(ultima, rutas.back());
        // The object is closed before its key is deleted, and the second round then starts with no
        // recent files; otherwise its counts would rest on the first round.
        nucleo->cerrar();
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
            .deleteSubKey("LASTFILES");
    }
}

TEST_F(Automatizar, AnUnreadableListIsReportedAndEndsTheRun) {
    // The folder sub is not created, so the list cannot be read, while the name's ending still
    // selects the list form.
    crear({(datos / "sub" / "ACTIONS.LIS").string()});
    ::testing::internal::CaptureStderr();
    ProcesarParametros(*nucleo, acciones());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ACTIONS.LIS"), std::string::npos) << err;
    EXPECT_TRUE(nucleo->CerrarAlMostrar);
}

TEST_F(Automatizar, AFailingViewIsShownAndTheRunGoesOn) {
    crear();
    const std::string a = fichero("a.STD");
    // The variable names the library whose calls fail. It is set before the list runs, and the
    // fixture's destructor clears it.
    setenv("FXTEST_VISTA_FALLA", "Chartsheet", 1);
    const std::string b = fichero("b.STD");
    EXPECT_TRUE(lista(a + " 1 1\r\n" + a + " 4 2\r\n" + b + " 1 3\r\n"));
    // The failed call's entry is not handed on to the next data table.
    EXPECT_EQ(vistas(), (V{"Chartsheet 1,0,a.STD" + driver(0) + ",0,0", "Chartsheet 3,0,b.STD" + driver(1) + ",0,0",
                           "Gridmill 2,0,a.STD" + driver(0) + ",0,0"}));
    // Each of the two Chartsheet calls fails and gives one message; the Gridmill call that follows
    // succeeds and gives none.
    EXPECT_EQ(mensajes.messages.size(), 2u);
}

// The command line.
TEST_F(Automatizar, GroupsOfSix) {
    const std::string a = fichero("a.STD"), b = fichero("b.STD");
    // A group is a path, a code and four numbers. The second group stops after four arguments, and
    // its last two numbers read 0. Both groups carry code 2, so they share one Plotmill call.
    crear({a, "2", "1", "2", "0", "0", b, "2", "3", "4"});
    ProcesarParametros(*nucleo, acciones());
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{a, b}));
    EXPECT_EQ(vistas(), (V{"Plotmill 1,2,a.STD" + driver(0) + ",0,0;3,4,b.STD" + driver(1) + ",0,0"}));
    EXPECT_FALSE(nucleo->CerrarAlMostrar);
    EXPECT_FALSE(nucleo->AsistentePendiente);
    EXPECT_EQ(fxtest::registro(), V{"ultimos ficheros"}); // no menus, no wizard
}

TEST_F(Automatizar, AGroupOfAnotherCodeDoesNothing) {
    const std::string a = fichero("a.STD");
    // The whole group is passed over for its code 3: the file is not even opened.
    crear({a, "3", "1", "2", "3", "4"});
    ProcesarParametros(*nucleo, acciones());
    EXPECT_TRUE(nucleo->FicherosAbiertos.empty());
    EXPECT_TRUE(vistas().empty());
}

TEST_F(Automatizar, ExportThenClose) {
    const std::string a = fichero("a.STD");
    // The first six arguments export a, and the run ends at CLOSE, so the later a with code 4
    // opens nothing. The export copy is not left open either.
    crear({a, "5", "0", "0", "0", "0", "CLOSE", "", a, "4"});
    ProcesarParametros(*nucleo, acciones());
    const V v = vistas();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].rfind("Linepump 0,0,a.STD#", 0), 0u) << v[0];
    EXPECT_TRUE(nucleo->FicherosAbiertos.empty());
    EXPECT_TRUE(nucleo->CerrarAlMostrar);
}

TEST_F(Automatizar, FileForm) {
    const std::string a = fichero("a.STD"), b = fichero("b.STD");
    // These three arguments are read as three file names. The 7 has no known extension and gives a
    // message, and b after it is still opened.
    crear({a, "7", b});
    ProcesarParametros(*nucleo, acciones());
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{a, b}));
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, textos().text(txt::kExtensionInvalida) + "\n7"); // and the file
    EXPECT_EQ(fxtest::registro().front(), "menus completos");
    EXPECT_EQ(fxtest::registro().back(), "asistente");
    EXPECT_FALSE(nucleo->CerrarAlMostrar);
}

TEST_F(Automatizar, NoArguments) {
    crear({});
    ProcesarParametros(*nucleo, acciones());
    // With nothing to open there is no wizard and no recent entry, and the window stays.
    EXPECT_EQ(fxtest::registro(), V{"menus completos"});
    EXPECT_FALSE(nucleo->CerrarAlMostrar);
}

TEST_F(Automatizar, ListForm) {
    const std::string a = fichero("a.STD");
    std::filesystem::create_directory(datos / "jobs");
    fxtest::writeText(datos / "jobs" / "ACTIONS.LIS", a + " 4 1 2\r\n");
    // A name that merely ends in ACTIONS.LIS is taken as a list too.
    fxtest::writeText(datos / "jobs" / "CERRAR.ACTIONS.LIS", a + " 4 1 2\r\nCLOSE\r\n");
    struct Caso {
        std::string lista;
        bool cerrar;
        size_t vistas;
    };
    for (const Caso& c : {Caso{"ACTIONS.LIS", false, 1}, Caso{"CERRAR.ACTIONS.LIS", true, 0}}) {
        crear({(datos / "jobs" / c.lista).string(), "more.STD"}); // further arguments are ignored
        // Without this the second round would count the view logged by the first. A log that does
        // not exist is no error for remove.
        std::filesystem::remove(datos / "vistas.log");
        ProcesarParametros(*nucleo, acciones());
        EXPECT_EQ(nucleo->CerrarAlMostrar, c.cerrar) << c.lista;
        EXPECT_EQ(vistas().size(), c.vistas) << c.lista;
        // The file is opened in both rounds: CLOSE cancels the view but does not undo the opening.
        EXPECT_EQ(nucleo->FicherosAbiertos, V{a});
        nucleo->cerrar();
    }
    // In lower case the name is a measurement file of an unknown extension.
    fxtest::writeText(datos / "jobs" / "actions.lis", a + " 4\r\n");
    crear({(datos / "jobs" / "actions.lis").string()});
    ProcesarParametros(*nucleo, acciones());
    EXPECT_TRUE(nucleo->FicherosAbiertos.empty());
    EXPECT_EQ(mensajes.messages.back().text,
              textos().text(txt::kExtensionInvalida) + "\n" + (datos / "jobs" / "actions.lis").string());
}

} // namespace

namespace {
TEST_F(Automatizar, AnOpenFileIsUsedAsItIsOrReloadedWhenItChanged) {
    crear();
    const std::string a = fichero("a.STD"), b = fichero("b.STD");
    ASSERT_EQ(nucleo->AbrirORecargar(a, true), Apertura::Nueva);
    ASSERT_EQ(nucleo->AbrirORecargar(b, true), Apertura::Nueva);
    const V antes = nucleo->DriversFicheros;
    // The new content has 11 characters in place of 4, so the size on disk changes along with the
    // content.
    fichero("b.STD", "longer data");
    EXPECT_TRUE(lista(a + " 4 1\r\n" + b + " 4 2\r\n"));
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{a, b}));
    // a is unchanged and keeps its driver; b is loaded anew and gets another alias.
    EXPECT_EQ(nucleo->DriversFicheros[0], antes[0]);
    EXPECT_NE(nucleo->DriversFicheros[1], antes[1]);
    EXPECT_EQ(vistas(), V{"Gridmill 1,0,a.STD" + driver(0) + ",0,0;2,0,b.STD" + driver(1) + ",0,0"});
    // The discard setting toggled between two runs reloads what the later run names; a reload moves it last.
    descartar = false;
    EXPECT_TRUE(lista(a + " 1 5\r\n"));
    EXPECT_EQ(nucleo->FicherosAbiertos, (V{b, a}));
    // The marks move with their files: b, first now, was loaded with the discard setting on and
    // has 1, while a was reloaded with it off and has 0.
    EXPECT_EQ(nucleo->IncompletosFicheros, (V{"1", "0"}));
    // The log still holds the Gridmill call of the first run, so the last line is taken, and a is
    // now found at index 1.
    EXPECT_EQ(vistas().back(), "Chartsheet 5,0,a.STD" + driver(1) + ",0,0");
}
} // namespace

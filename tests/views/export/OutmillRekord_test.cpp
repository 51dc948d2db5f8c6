// The export's builder over two recordings of one device from the sample generator, opened by the real STD
// driver in the real driver list: every selected variable reaches the exporter of its kind, each merged
// column with the sources of both months, and every driver reference is given back.
#include "views/export/TExportar.h"

#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/TSYExcepcion.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "tests/support/fxtest.h"
#include "tests/views/export/Kit.h"
#include "tools/stdgen/stdgen.h"
#include "tests/views/shared/Ranuras.h"
#include "views/export/TWMiExportarEH.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Asks the factory in the Rekord library for a driver, sends it command 10000 with the path as its
// one text parameter, and gives it the alias it is known by. The command's answer is not looked
// at. The raw pointer goes straight to ListaAbierta::abrir in these tests.
DrivFlex* rekord(const std::string& ruta, const std::string& nombre) {
    // Static, so the library is loaded at the first call and shared by later ones; the drivers'
    // code lives in it, so it has to stay loaded while a driver exists.
    static fx::loader::Library lib = fx::loader::Library::load("Rekord.qlx");
    auto fabrica = lib.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica);
    DrivFlex* d = fabrica(nullptr, nullptr, nullptr);
    // The length counts the terminating null, as in the kit's texto().
    const TValor t(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
    Comando c(10000);
    c.EntrarParam(&t);
    TValorMultiple r;
    d->ProgCom(&c, &r, 0, nullptr);
    d->SetAlias(nombre.c_str());
    return d;
}

} // namespace

TEST(OutmillRekord, EveryVariableOfTwoMonthsReachesTheExporterOfItsKind) {
    // Has to come before the first rekord(), which loads its library by bare file name.
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    fx::messages::Recorder mensajes;
    fxtest::exportar::Grabador grabador;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    std::vector<DrivFlex*> drivers;
    for (int mes : {1, 2}) {
        fx::stdgen::Options o;
        // Thirty records 600 seconds apart cover five hours, so the recordings of January and
        // February cannot overlap.
        o.periodo = 600;
        o.registros = 30;
        o.armonicos = 0;
        o.anyo = 2024;
        o.mes = mes;
        // The month doubles as the seed, so the two files differ in their values as well as their
        // dates.
        o.semilla = static_cast<uint32_t>(mes);
        fx::stdgen::Resumen resumen;
        std::string error;
        const std::string nombre = "S001000" + std::to_string(mes) + ".STD";
        ASSERT_TRUE(fx::stdgen::generar(o, (dir / nombre).string(), resumen, error)) << error;
        drivers.push_back(lista.abrir(rekord((dir / nombre).string(), nombre)));
    }
    // At most 13 properties of page 0 are taken; fewer than 3 would make the check on merged
    // columns too thin.
    const int propiedades = std::min(drivers[0]->GetPropertyNumber(0), 13);
    ASSERT_GE(propiedades, 3);
    TValorMultiple seleccion;
    // Properties run outside and drivers inside, so the two months of a property are neighbours:
    // property 0 of January, property 0 of February, property 1 of January, and so on.
    for (int p = 0; p < propiedades; ++p)
        for (DrivFlex* d : drivers)
            fx::enterWords(&seleccion, {0, p, d->handle()});
    DrivFlex* builder = nullptr;
    try {
        // The whole export runs inside this call, so the recorded columns can be read as soon as
        // it returns.
        builder = TExportar::CrearSeleccion(servidor.get(), lista.get(), &seleccion);
    } catch (const TSYExcepcion& e) {
        FAIL() << e.NombreDll << ": " << e.DescripcionError << " " << e.NombreFuncion;
    }
    ASSERT_NE(builder, nullptr);
    // DecRef answers true when the last reference went; deleting the object is then up to the
    // caller.
    if (builder->DecRef()) delete builder;

    ASSERT_FALSE(fxtest::exportar::exportados().empty());
    std::set<int> propiedadesExportadas;
    for (const auto& e : fxtest::exportar::exportados()) {
        // Word 1 of a definition is the kind. A definition too short to hold it counts as -1,
        // which matches none of the kinds 0 to 21 that the recorder is registered for.
        for (const auto& d : e.definiciones)
            EXPECT_EQ(d.size() > 1 ? d[1] : -1, e.tipo);
        // Both months of every merged column, column by column.
        ASSERT_EQ(e.fuentes.size() % 2, 0u);
        // Sources come in pairs, one pair for each merged column: with four sources, 0 and 1
        // belong to the first column, 2 and 3 to the second. Both of a pair must name the same
        // property, January's driver first.
        for (size_t i = 0; i + 1 < e.fuentes.size(); i += 2) {
            EXPECT_EQ(e.fuentes[i][1], e.fuentes[i + 1][1]);
            EXPECT_EQ(e.fuentes[i][2], drivers[0]->handle());
            EXPECT_EQ(e.fuentes[i + 1][2], drivers[1]->handle());
            propiedadesExportadas.insert(e.fuentes[i][1]);
        }
    }
    // The set drops a property seen in several files, so equal sizes mean that no selected
    // property was lost on the way to the exporters.
    EXPECT_EQ(static_cast<int>(propiedadesExportadas.size()), propiedades);
    EXPECT_FALSE(fx::messages::isBusy());
    // Destroys the server while the list and its drivers still exist; left to the end of the scope
    // it would outlive them, being declared first.
    servidor.reset();
}

// The events history of a generated event file, exported with ',' between fields: Python's csv reads every row
// with the header's fields and each event's value text whole, as the generator placed it.
TEST(OutmillRekord, TheEventsHistoryOfAnEventFileReadsBackWithCsv) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    fx::messages::Recorder mensajes;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 12;
    o.armonicos = 0;
    // Naming an event file makes the generator write it beside V.STD; only the event file is
    // opened below.
    o.eventos = (dir / "EV.STD").string();
    // The third, fourth and last numbers of each event are what the Python checker is given below:
    // 0,0,0.5 then 2,2,1.15 then 1,0,0.6. Change both places together.
    o.fijos = {{600, 0, 0, 0, 200, 0.5}, {1800, 0, 2, 2, 100, 1.15}, {3000, 0, 1, 0, 300, 0.6}};
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(o, (dir / "V.STD").string(), resumen, error)) << error;
    fxtest::ListaAbierta lista;
    DrivFlex* d = lista.abrir(rekord(o.eventos, "EV.STD"));
    // The event table's first column of a page and property, as the views find it.
    int p = -1, q = -1;
    TValorMultiple tablas;
    // Command 601 answers the number of tables, and command 600 answers one table as a row of page
    // and property pairs.
    fxtest::enviar(d, 601, {}, tablas);
    tablas.Posicionar(0);
    // Both loops also test p, so the search ends at the first pair found.
    for (int t = 0; p < 0 && t < int(tablas.DameDouble(0)); ++t) {
        TValorMultiple tabla;
        fxtest::enviar(d, 600, {t}, tabla);
        tabla.Posicionar(0);
        // Steps by pairs; testing j + 1 keeps an odd last value from being read as half a pair. A
        // pair with a negative page or property is passed over.
        for (int j = 0; p < 0 && j + 1 < tabla.DameNumero(); j += 2)
            if (tabla.DameDouble(j) >= 0 && tabla.DameDouble(j + 1) >= 0)
                p = int(tabla.DameDouble(j)), q = int(tabla.DameDouble(j + 1));
    }
    ASSERT_GE(p, 0);
    fxtest::exportar::ElectorGuion elector;
    elector.ruta = (dir / "out.txt").string();
    fx::exportar::Formato formato;
    formato.separador = ',';
    // A point, so that a decimal number does not contain the field separator.
    formato.separadorDecimal = '.';
    elector.formatoElegido = formato;
    // The settings dialog is a static hook shared by the whole process. It is replaced by one that
    // accepts at once, and the old one is kept to be put back.
    const auto original = fx::exportar::TWMiExportarEH::dialogoAjustes;
    fx::exportar::TWMiExportarEH::dialogoAjustes = [](TValorMultiple*, int32_t, int32_t, int32_t) { return true; };
    TValorMultiple seleccion;
    fx::enterWords(&seleccion, {p, q, d->handle()});
    DrivFlex* builder = nullptr;
    try {
        builder = TExportar::CrearSeleccion(servidor.get(), lista.get(), &seleccion);
    } catch (const TSYExcepcion& e) {
        // ADD_FAILURE lets the test go on; FAIL would return here and leave the replaced hook in
        // place for later tests.
        ADD_FAILURE() << e.NombreDll << ": " << e.DescripcionError << " " << e.NombreFuncion;
    }
    fx::exportar::TWMiExportarEH::dialogoAjustes = original;
    if (builder && builder->DecRef()) delete builder;
    ASSERT_TRUE(std::filesystem::exists(dir / "out.txt")) << (mensajes.messages.empty() ? "" : mensajes.messages[0].text);
    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/export/eventos_celdas.py " +
                              (dir / "out.txt").string() + " , 0,0,0.5 2,2,1.15 1,0,0.6",
                          &salida),
              0);
    EXPECT_EQ(salida, "ok\n") << fxtest::readText(dir / "out.txt");
    servidor.reset();
}

// The harmonics of a recording with recorded harmonics (orders 2-25) and wave forms: the export writes the page
// the window shows, every record with the orders the driver answers, as Python counts them.
TEST(OutmillRekord, RecordedHarmonicsBesideWaveFormsAreExported) {
    constexpr int R = 4;
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    fx::messages::Recorder mensajes;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = R;
    o.armonicos = 25;
    o.ondas = true;
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(o, (dir / "A.STD").string(), resumen, error)) << error;
    fxtest::ListaAbierta lista;
    DrivFlex* d = lista.abrir(rekord((dir / "A.STD").string(), "A.STD"));
    int pagina = -1;
    // The page is looked up by its name, not by a fixed number; -1 left over means the recording
    // has no such page.
    for (int p = 0; p < d->GetPagesNumber(); ++p)
        if (d->GetPageName(p) == "Harmonics") pagina = p;
    ASSERT_GE(pagina, 0);
    fxtest::exportar::ElectorGuion elector;
    elector.ruta = (dir / "out.txt").string();
    fx::exportar::Formato formato;
    formato.separador = ';';
    elector.formatoElegido = formato;
    TValorMultiple seleccion;
    fx::enterWords(&seleccion, {pagina, 0, d->handle()});
    DrivFlex* builder = nullptr;
    try {
        builder = TExportar::CrearSeleccion(servidor.get(), lista.get(), &seleccion);
    } catch (const TSYExcepcion& e) {
        ADD_FAILURE() << e.NombreDll << ": " << e.DescripcionError << " " << e.NombreFuncion;
    }
    if (builder && builder->DecRef()) delete builder;
    // Turns each message of the export into a failure with its text, ahead of the file check, so
    // the reason shows even when no file was written.
    for (const auto& m : mensajes.messages) ADD_FAILURE() << m.text;
    ASSERT_TRUE(std::filesystem::exists(dir / "out.txt"));
    std::string salida;
    // The quotes around ';' keep a shell from ending the command there. The 25 and R repeat the
    // generator's options.
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/export/armonicos_campos.py " +
                              (dir / "out.txt").string() + " ';' 25 " + std::to_string(R) + " 6",
                          &salida),
              0);
    EXPECT_EQ(salida, "ok\n") << fxtest::readText(dir / "out.txt").substr(0, 600);
    servidor.reset();
}

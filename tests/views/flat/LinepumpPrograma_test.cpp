// fluxara started offscreen with an automation list whose line "5" exports a recording of the generator: the
// real Linepump.qlx writes its text file into "EXPORTPATH".
#include "platform/settings.h"
#include "tools/recordings/analyserfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder for one run: its runtime folder and the export folder "salida", which "EXPORTPATH" names.
void prepararCarpeta(const fs::path& datos) {
    fs::create_directory(datos / "runtime");
    fs::permissions(datos / "runtime", fs::perms::owner_all);
    fs::create_directory(datos / "salida");
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
        .writeString("EXPORTPATH", (datos / "salida").string());
}

// fluxara run offscreen over the automation list `lista`, written into the folder; its exit status.
int ejecutarLista(const fs::path& datos, const std::string& lista, std::string& salida) {
    fxtest::writeText(datos / "ACTIONS.LIS", lista);
    return fxtest::run("timeout 60 env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + (datos / "runtime").string() +
                           " FLUXARA_SCREENSHOT=" + (datos / "shot.png").string() + " FLUXARA_QUIT_AFTER_MS=50 " +
                           (fs::path(FXTEST_BIN_DIR) / "fluxara").string() + " " + (datos / "ACTIONS.LIS").string() +
                           " 2>&1",
                       &salida);
}

} // namespace

TEST(LinepumpPrograma, AnActionsLineFiveWritesTheFileIntoTheExportFolder) {
    const fs::path bin = FXTEST_BIN_DIR;
    for (const char* necesario : {"fluxara", "stdgen", "Rekord.qlx", "Lensdock.qlx", "Folderscan.qlx", "Linepump.qlx", "Chartsheet.qlx"})
        if (!fs::exists(bin / necesario))
            GTEST_SKIP() << necesario << " is not built";
    fxtest::TempDir datos;
    prepararCarpeta(datos.path());
    const std::string grabacion = (datos / "LINEA1.STD").string();
    std::string salida;
    ASSERT_EQ(fxtest::run((bin / "stdgen").string() + " " + grabacion + " --records 6 2>&1", &salida), 0) << salida;
    // Line "1" opens a data table of the same recording first; line "5" exports it.
    ASSERT_EQ(ejecutarLista(datos.path(), grabacion + " 1 0\r\n" + grabacion + " 5\r\n", salida), 0) << salida;
    EXPECT_EQ(salida.find("[error]"), std::string::npos) << salida;
    EXPECT_EQ(salida.find("is not installed"), std::string::npos) << salida;
    const fs::path escrito = datos / "salida" / "LINEA1_STD.TXT";
    ASSERT_TRUE(fs::exists(escrito)) << salida;
    const std::string texto = fxtest::readText(escrito);
    EXPECT_EQ(texto.rfind("Date", 0), 0u) << texto.substr(0, 200);
    EXPECT_NE(texto.find("\r\nProperty"), std::string::npos);
}

namespace {

constexpr double kPi = 3.141592653589793;

// A harmonics record of kind `clase` (0: 64 samples, 1: 128) whose voltages carry a 5th and a 37th harmonic.
fxfix::J4iRecord registro(uint8_t clase, int minuto) {
    fxfix::J4iRecord r;
    r.kind = clase;
    r.base.time = fxfix::timeWordZ(2024, 1, 5, 8, minuto, 0);
    r.base.period = 600;
    r.base.currentScale = 1;
    r.base.setField(10, 230);
    r.base.setField(20, 5);
    const int n = r.samples();
    for (int f = 0; f < 3; ++f)
        for (int j = 0; j < n; ++j) {
            const double x = 2 * kPi * j / n - f * 2.0944;
            r.voltage[f].push_back(int16_t(std::lround(1000 * std::sin(x) + 50 * std::sin(5 * x) + 20 * std::sin(37 * x))));
            r.current[f].push_back(int16_t(std::lround(500 * std::sin(x - 0.3))));
        }
    return r;
}

// The rows of a text export as Python's csv module reads them, with ',' between fields.
std::vector<std::vector<std::string>> filasCsv(const fs::path& fichero) {
    std::string salida;
    EXPECT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/export/csv_lector.py '" +
                              fichero.string() + "' , 2>&1",
                          &salida),
              0)
        << salida;
    std::vector<std::vector<std::string>> filas;
    std::istringstream in(salida);
    for (std::string l; std::getline(in, l);) {
        std::vector<std::string> campos;
        std::istringstream c(l);
        for (std::string x; std::getline(c, x, '|');) campos.push_back(x);
        if (!l.empty() && l.back() == '|') campos.emplace_back();
        filas.push_back(std::move(campos));
    }
    return filas;
}

} // namespace

// J4I recordings exported by fluxara's automation list through the real Harmonix.qlx and Linepump.qlx, with ','
// between fields, read back by a CSV reader: in a file that mixes 64- and 128-sample records, and in a recording of
// one record, every table's rows have a heading over every field, and the properties block two fields a row.
TEST(LinepumpPrograma, J4iExportsHeadEveryValueWhateverItsRecords) {
    const fs::path bin = FXTEST_BIN_DIR;
    for (const char* necesario : {"fluxara", "Harmonix.qlx", "Lensdock.qlx", "Folderscan.qlx", "Linepump.qlx"})
        if (!fs::exists(bin / necesario))
            GTEST_SKIP() << necesario << " is not built";
    fxtest::TempDir datos;
    prepararCarpeta(datos.path());
    const auto producto = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    const auto exportar = producto.create("EXPORTAR");
    exportar.writeDword("SEPARACION", 0); // ','
    exportar.writeDword("DECIMAL", 1);    // '.'
    fxtest::writeFile(datos / "MIXED.J4I", fxfix::j4iFile({registro(0, 0), registro(1, 10), registro(0, 20)}));
    fxtest::writeFile(datos / "ONE.J4I", fxfix::j4iFile({registro(1, 0)}));
    fxtest::writeFile(datos / "TWO.J4I", fxfix::j4iFile({registro(1, 0), registro(1, 10)}));
    std::string lista;
    for (const char* f : {"MIXED.J4I", "ONE.J4I", "TWO.J4I"}) lista += (datos / f).string() + " 5\r\n";
    std::string salida;
    ASSERT_EQ(ejecutarLista(datos.path(), lista, salida), 0) << salida;
    EXPECT_EQ(salida.find("[error]"), std::string::npos) << salida;

    // Per file: the fields of each table's header, in order.
    auto revisar = [](const fs::path& fichero) {
        std::vector<size_t> cabeceras;
        const std::vector<std::vector<std::string>> filas = filasCsv(fichero);
        EXPECT_FALSE(filas.empty()) << fichero;
        bool propiedades = false;
        size_t ancho = 0;
        int datos = 0;
        for (size_t i = 0; i < filas.size(); ++i) {
            const std::vector<std::string>& f = filas[i];
            if (f.size() == 2 && f[0] == "Property" && f[1] == "Value") {
                propiedades = true;
                continue;
            }
            if (propiedades) {
                EXPECT_EQ(f.size(), 2u) << fichero << " line " << i + 1;
                continue;
            }
            if (!f.empty() && f[0] == "Date") {
                ancho = f.size();
                cabeceras.push_back(ancho);
                continue;
            }
            ++datos;
            EXPECT_EQ(f.size(), ancho) << fichero << " line " << i + 1;
        }
        EXPECT_TRUE(propiedades) << fichero;
        EXPECT_GT(datos, 0) << fichero;
        return cabeceras;
    };
    const std::vector<size_t> mezclado = revisar(datos / "salida" / "MIXED_J4I.TXT");
    const std::vector<size_t> uno = revisar(datos / "salida" / "ONE_J4I.TXT");
    const std::vector<size_t> dos = revisar(datos / "salida" / "TWO_J4I.TXT");
    // One record of a kind heads as many values as two of it, and so does a file that mixes it with the other kind.
    EXPECT_EQ(uno, dos);
    EXPECT_EQ(mezclado, dos);
    producto.deleteValue("EXPORTPATH");
    exportar.deleteValue("SEPARACION");
    exportar.deleteValue("DECIMAL");
}

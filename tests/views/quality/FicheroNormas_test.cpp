#include "views/quality/FicheroNormas.h"
#include "views/quality/SeleccionCalidad.h"

#include "platform/files.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/Datos.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The norms file of the data folder, with an empty program folder.
class Normas : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(programa_.path().string());
        borrar();
    }
    void TearDown() override {
        fx::files::testing::setBeforeRenameHook(nullptr);
        borrar();
    }
    static void borrar() { fxtest::borrarDatos(kFicheroNormas); }
    static void escribir(const std::string& b) { fxtest::escribirDatos(kFicheroNormas, b); }
    static std::string leer() { return fxtest::leerDatos(kFicheroNormas); }
    fxtest::TempDir programa_;
};

// Record i of a file: its name "N<i>", lock "1" unless given.
std::string registro(int i, const std::string& bloqueo = "1") {
    const std::string n = std::to_string(i);
    return bloqueo + "\r\nN" + n + "\r\nd" + n + "\r\n95,7,7,0,2200,0,50,50,0\r\n95,1000,7200,0\r\n95,1,F,0\r\n95,20," + n +
           "\r\n";
}

std::string fichero(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += registro(i);
    return s;
}

Norma verano() {
    Norma n;
    n.nombre = "Summer study";
    n.descripcion = "Supply contract limits";
    n.tension = {"95", "7", "7", "0", "2200", "0", "50", "50", "0"};
    n.flicker = {"95", "1000", "7200", "0"};
    n.armonicos = {"95", "1", "Filter A", "0"};
    n.desequilibrio = {"95", "20", "0"};
    return n;
}

TEST_F(Normas, ANormSavedIntoAMissingFile) {
    std::string error;
    ASSERT_TRUE(GuardarNorma("Summer study", RegistroNorma(verano()), error)) << error;
    EXPECT_EQ(leer(), "1\r\nSummer study\r\nSupply contract limits\r\n95,7,7,0,2200,0,50,50,0\r\n95,1000,7200,0\r\n"
                      "95,1,Filter A,0\r\n95,20,0\r\n");
    Norma n;
    ASSERT_TRUE(LeerNorma(0, n));
    EXPECT_EQ(RegistroNorma(n), RegistroNorma(verano()));
    EXPECT_TRUE(ExisteNorma("Summer study"));
    EXPECT_FALSE(ExisteNorma("summer study"));
}

TEST_F(Normas, ModifyKeepsThePlaceAndTheOtherRecords) {
    // Record 1's lock line carries text after a comma, record 3 ends in LF alone.
    std::string antes = registro(0) + "1,old text\r\nN1\r\nd1\r\n95,7,7,0,2200,0,50,50,0\r\n95,1000,7200,0\r\n"
                                      "95,1,F,0\r\n95,20,1\r\n" +
                        registro(2) + "1\nN3\nd3\n95,7,7,0,2200,0,,,0\n95,1000,7200,0\n95,1,,0\n95,20,0\n" + registro(4);
    escribir(antes);
    Norma n = verano();
    n.nombre = "N2";
    std::string error;
    ASSERT_TRUE(GuardarNorma("N2", RegistroNorma(n), error)) << error;
    const std::string esperado = registro(0) + "1\r\nN1\r\nd1\r\n95,7,7,0,2200,0,50,50,0\r\n95,1000,7200,0\r\n"
                                               "95,1,F,0\r\n95,20,1\r\n" +
                                 RegistroNorma(n) +
                                 "1\r\nN3\r\nd3\r\n95,7,7,0,2200,0,,,0\r\n95,1000,7200,0\r\n95,1,,0\r\n95,20,0\r\n" +
                                 registro(4);
    EXPECT_EQ(leer(), esperado);
    Norma tres;
    ASSERT_TRUE(LeerNorma(3, tres));
    EXPECT_EQ(tres.tension[6], "");
    EXPECT_EQ(tres.armonicos[2], "");
    // A new name goes to the end, as index 5.
    n.nombre = "New";
    ASSERT_TRUE(GuardarNorma("New", RegistroNorma(n), error));
    Norma cinco;
    ASSERT_TRUE(LeerNorma(5, cinco));
    EXPECT_EQ(cinco.nombre, "New");
    EXPECT_FALSE(LeerNorma(6, cinco));
    // Names differing in case are two norms.
    n.nombre = "new";
    ASSERT_TRUE(GuardarNorma("new", RegistroNorma(n), error));
    EXPECT_TRUE(LeerNorma(6, cinco));
}

TEST_F(Normas, Delete) {
    escribir(fichero(3));
    std::string error;
    EXPECT_EQ(BorrarNorma(0, error), Borrado::Borrada);
    EXPECT_EQ(leer(), registro(1) + registro(2));
    EXPECT_EQ(BorrarNorma(2, error), Borrado::NoExiste);
    EXPECT_EQ(leer(), registro(1) + registro(2));
    escribir(registro(0));
    EXPECT_EQ(BorrarNorma(0, error), Borrado::Borrada);
    EXPECT_EQ(leer(), "");
    // A locked norm stays.
    const std::string bloqueada = registro(0) + registro(1, "0");
    escribir(bloqueada);
    EXPECT_EQ(BorrarNorma(1, error), Borrado::Bloqueada);
    EXPECT_EQ(leer(), bloqueada);
    // Also behind a byte-order mark, which stands before the first record's lock flag.
    const std::string marcada = "\xEF\xBB\xBF" + registro(0, "0") + registro(1);
    escribir(marcada);
    EXPECT_EQ(BorrarNorma(0, error), Borrado::Bloqueada);
    EXPECT_EQ(leer(), marcada);
    borrar();
    EXPECT_EQ(BorrarNorma(0, error), Borrado::NoExiste);
    EXPECT_EQ(leer(), "<missing>");
}

void perderTemporal(const std::string& t) {
    ::unlink(t.c_str());
}

TEST_F(Normas, FailuresLeaveTheFileAsItWas) {
    const std::string antes = fichero(2);
    escribir(antes);
    std::string error;
    fx::files::testing::setBeforeRenameHook(perderTemporal);
    EXPECT_FALSE(GuardarNorma("X", RegistroNorma(verano()), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(BorrarNorma(0, error), Borrado::Fallo);
    fx::files::testing::setBeforeRenameHook(nullptr);
    EXPECT_EQ(leer(), antes);
    // A name over its limit in the old file stops the save.
    const std::string largo = "1\r\n" + std::string(45, 'n') + "\r\nd\r\n1\r\n1\r\n1\r\n1\r\n";
    escribir(largo);
    error.clear();
    EXPECT_FALSE(GuardarNorma("X", RegistroNorma(verano()), error));
    EXPECT_EQ(error, kNormasDanyadas);
    EXPECT_EQ(leer(), largo);
    EXPECT_FALSE(ExisteNorma("X"));
    Norma n;
    EXPECT_FALSE(LeerNorma(0, n));
}

TEST_F(Normas, TheShippedNormsAreLockedAndRead) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    Norma n;
    ASSERT_TRUE(LeerNorma(0, n));
    EXPECT_TRUE(n.Bloqueada());
    EXPECT_EQ(n.tension.size(), 9u);
    EXPECT_EQ(n.flicker.size(), 4u);
    EXPECT_EQ(n.armonicos.size(), 4u);
    EXPECT_EQ(n.desequilibrio.size(), 3u);
    std::string error;
    EXPECT_EQ(BorrarNorma(0, error), Borrado::Bloqueada);
}

} // namespace

// NORMAS.NRM in each state a user may leave it, read and saved by another user than root (root reads a file of
// mode 000): the norms the Setup page lists, what the user is told, and what saving a new norm writes. No norm
// the file held is lost.
TEST_F(Normas, AFileInAnyStateLosesNoNorm) {
    const std::string dos = fichero(2);
    std::string lf;
    for (char c : dos)
        if (c != '\r') lf += c;
    const std::string ruta = (fs::path(fx::files::dataFolder()) / kFicheroNormas).string();
    struct Caso {
        const char* que;
        fxtest::Left dejado; // the file as found
        size_t listadas;
        bool completo;
        std::string error; // what the list and the save say ("" for nothing)
        std::string despues; // the file after saving "NEW1" ("" for unchanged)
    };
    const std::string nuevo = RegistroNorma(verano());
    const std::string ilegible = "The file " + ruta + " cannot be read (";
    const Caso casos[] = {
        {"missing", {}, 0, true, "", nuevo},
        {"whole", {dos}, 2, true, "", dos + nuevo},
        {"LF line ends", {lf}, 2, true, "", dos + nuevo},
        {"a byte-order mark", {"\xEF\xBB\xBF" + dos}, 2, true, "", dos + nuevo},
        {"unreadable", {dos, 0}, 0, false, ilegible + std::strerror(EACCES) + "); it is left as it is.", ""},
        {"a folder in its place", {std::nullopt, 0, true}, 0, true, ilegible + "it is a folder); it is left as it is.", ""},
        {"cut in a record", {dos.substr(0, dos.size() - 10)}, 1, false, kNormasDanyadas, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        fxtest::leave(ruta, c.dejado);
        const std::string resultado = fxtest::asAnotherUser(
            [&]() -> std::string {
                std::string mal, dicho;
                bool completo = !c.completo;
                const size_t listadas = ListarNormas(completo, &dicho).size();
                if (listadas != c.listadas) mal += std::to_string(listadas) + " listed; ";
                if (completo != c.completo) mal += completo ? "complete; " : "incomplete; ";
                // The list names a file it cannot read; a record cut short is said by the page itself.
                if (dicho != (c.dejado.mode == 0 && !c.dejado.folder ? c.error : "")) mal += "listing said \"" + dicho + "\"; ";
                std::string error;
                const bool guardada = GuardarNorma(verano().nombre, nuevo, error);
                if (guardada == c.despues.empty()) mal += guardada ? "saved; " : "not saved; ";
                if (!guardada && error != c.error) mal += "save said \"" + error + "\"";
                return mal;
            },
            {fx::files::dataFolder()});
        EXPECT_EQ(resultado, "");
        if (c.dejado.folder) {
            EXPECT_TRUE(fs::exists(ruta + "/inner"));
        } else {
            EXPECT_EQ(fxtest::readText(ruta), c.despues.empty() ? *c.dejado.bytes : c.despues);
        }
    }
    fs::remove_all(ruta);
}

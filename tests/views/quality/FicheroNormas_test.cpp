#include "views/quality/FicheroNormas.h"

#include "platform/files.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/Datos.h"

#include <gtest/gtest.h>

#include <unistd.h>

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

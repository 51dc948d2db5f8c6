#include "views/shared/FicherosFXR.h"

#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fxr = fx::views::fxr;

namespace {

struct CasoCampo {
    const char* bytes;
    double valor;
    bool finLinea; // when valid
};

TEST(FicherosFXR, LeerNumeroFields) {
    const CasoCampo casos[] = {
        {"12,", 12, false},
        {"12\n", 12, true},
        {"12\r\n", 12, true},
        {",", 0, false},                       // empty before ","
        {"\n", -2, true},                      // empty before the line feed
        {"0000000000000000012,", 12, false},   // 19 characters
        {"00000000000000000012,", -1, false},  // 20 characters
        {"2147483647,", 2147483647, false},
        {"2147483648,", -1, false},            // beyond int32
        {"1.2.3,", 1.2, false},
        {"12.5\n", 12.5, true},
        {".,", 0, false},
        {"-1,", -1, false},
        {" 1,", -1, false},
        {"1e3,", -1, false},
        {"1\t,", -1, false},
        {"12", -1, false},                     // the file ends inside the field
        {"12\r,", -1, false},                  // a CR not before a line feed
        {"", -1, false},
    };
    for (const CasoCampo& c : casos) {
        fxr::LectorFXR l(c.bytes);
        bool fin = false;
        const double v = l.LeerNumero(fin);
        EXPECT_DOUBLE_EQ(v, c.valor) << c.bytes;
        if (v >= 0 || v == -2) {
            EXPECT_EQ(fin, c.finLinea) << c.bytes;
        }
    }
}

TEST(FicherosFXR, IntervalsFromBytesAndBack) {
    const std::string linea = "3,10,1,20,1,40,20,1,2,2,30,2,2,5,2,30\r\n";
    std::vector<fxr::Intervalo> filas;
    ASSERT_TRUE(fxr::LeerIntervalos(linea, filas));
    ASSERT_EQ(filas.size(), 3u);
    const int32_t esperadas[3][5] = {{10, 1, 20, 1, 40}, {20, 1, 2, 2, 30}, {2, 2, 5, 2, 30}};
    for (size_t i = 0; i < 3; ++i) {
        const fxr::Intervalo& x = filas[i];
        EXPECT_EQ((std::vector<int32_t>{x.desde, x.unidadDesde, x.hasta, x.unidadHasta, x.porcentaje}),
                  std::vector<int32_t>(esperadas[i], esperadas[i] + 5))
            << i;
    }
    EXPECT_EQ(fxr::TextoIntervalos(filas), linea);
    EXPECT_EQ(fxr::TextoIntervalos({}), "0,");

    // LF alone, a "," after the last field, fractions truncated; anything after row N is never read.
    ASSERT_TRUE(fxr::LeerIntervalos("1,0,0,10.9,0,100,\nxyz", filas));
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].hasta, 10);
}

struct CasoFichero {
    const char* bytes;
    size_t filas; // read before the failure
};

TEST(FicherosFXR, BadIntervalFilesFail) {
    const CasoFichero casos[] = {
        {"0,", 0},
        {"3\r\n", 0},                           // the count ends the line
        {"10001,", 0},                          // above the cap
        {"2,0,0,10,0,100,", 1},                 // a row announced and missing
        {"1,0,0,10,0,100", 0},                  // no line end after the last field
        {"1,0,5,10,0,100\n", 0},                // unit 5
        {"1,0,0,10\n0,100\n", 0},               // a to value that ends the line
        {"1,0,0,10,0,\n", 0},                   // an empty last field
        {"2,0,0,10,0,50,10,0,-1,0,50\n", 1},    // a sign
        {"", 0},
    };
    for (const CasoFichero& c : casos) {
        std::vector<fxr::Intervalo> filas(7);
        EXPECT_FALSE(fxr::LeerIntervalos(c.bytes, filas)) << c.bytes;
        EXPECT_EQ(filas.size(), c.filas) << c.bytes;
    }
}

// What Windows Notepad writes first: the mark is passed over, and the rows read as without it.
TEST(FicherosFXR, AByteOrderMarkIsPassedOver) {
    std::vector<fxr::Intervalo> filas;
    ASSERT_TRUE(fxr::LeerIntervalos("\xEF\xBB\xBF" "1,0,0,10,0,100\r\n", filas));
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].hasta, 10);
    std::vector<fxr::Banda> bandas;
    ASSERT_TRUE(fxr::LeerUmbrales("\xEF\xBB\xBF" "1,9000,11000\r\n", bandas));
    ASSERT_EQ(bandas.size(), 1u);
    EXPECT_DOUBLE_EQ(bandas[0].inferior, 90.0);
    EXPECT_FALSE(fxr::LeerIntervalos("\xEF\xBB" "1,0,0,10,0,100\r\n", filas)); // part of a mark is no mark
}

TEST(FicherosFXR, BandsInHundredths) {
    std::vector<fxr::Banda> b;
    ASSERT_TRUE(fxr::LeerUmbrales("3,9000,11000,1000,9000,0,1000\r\n", b));
    ASSERT_EQ(b.size(), 3u);
    EXPECT_DOUBLE_EQ(b[0].inferior, 90);
    EXPECT_DOUBLE_EQ(b[0].superior, 110);
    EXPECT_DOUBLE_EQ(b[2].superior, 10);
    ASSERT_TRUE(fxr::LeerUmbrales("1,9050,12.5\n", b));
    EXPECT_DOUBLE_EQ(b[0].inferior, 90.5);
    EXPECT_DOUBLE_EQ(b[0].superior, 0.125);
    EXPECT_FALSE(fxr::LeerUmbrales("2,9000,11000,1000\n9000\n", b)); // a lower bound that ends the line
    EXPECT_EQ(b.size(), 1u);

    EXPECT_EQ(fxr::TextoUmbrales({{9000, 11000}, {1000, 9000}}), "2,9000,11000,1000,9000\r\n");
    EXPECT_EQ(fxr::TextoUmbrales({}), "0,");

    // The graph's file has a "," after its last value and reads in full.
    const std::string grafica = fxr::TextoUmbralesGrafica(1100, 900, 100, true, true, true);
    EXPECT_EQ(grafica, "4,11000,99990,9000,11000,1000,9000,0,1000,\r\n");
    ASSERT_TRUE(fxr::LeerUmbrales(grafica, b));
    EXPECT_EQ(b.size(), 4u);
    EXPECT_EQ(fxr::TextoUmbralesGrafica(1100, 900, 100, false, true, true), "3,9000,99990,1000,9000,0,1000,\r\n");
    EXPECT_EQ(fxr::TextoUmbralesGrafica(1100, 900, 100, false, false, false), "1,0,99990,\r\n");
}

TEST(FicherosFXR, Classification) {
    std::vector<fxr::Intervalo> filas;
    ASSERT_TRUE(fxr::LeerIntervalos("3,0,0,100,0,25,100,0,1,1,25,1,1,1,2,50\n", filas));
    EXPECT_EQ(fxr::ClasificarDuracion(filas, 0), 0);
    EXPECT_EQ(fxr::ClasificarDuracion(filas, 100), 1); // a to bound belongs to the next interval
    EXPECT_EQ(fxr::ClasificarDuracion(filas, 59999.5), 2);
    // The last interval holds its upper bound and every longer event; below the first, none holds it.
    EXPECT_EQ(fxr::ClasificarDuracion(filas, 60000), 2);
    EXPECT_EQ(fxr::ClasificarDuracion(filas, 3.6e6), 2);
    EXPECT_EQ(fxr::ClasificarDuracion(filas, -1), -1);
    ASSERT_TRUE(fxr::LeerIntervalos("2,10,0,100,0,50,200,0,300,0,50\n", filas));
    EXPECT_EQ(fxr::ClasificarDuracion(filas, 150), -1); // between two intervals
    EXPECT_EQ(fxr::ClasificarDuracion(filas, 5), -1);
    EXPECT_DOUBLE_EQ(fxr::ConvertirDuracion(2, 4, true), 172800);
    EXPECT_DOUBLE_EQ(fxr::ConvertirDuracion(2, 5, false), 0);
    std::vector<fxr::Banda> b;
    ASSERT_TRUE(fxr::LeerUmbrales("3,9000,11000,1000,9000,9000,9000\n", b));
    EXPECT_EQ(fxr::ClasificarValor(b, 90), 0);
    EXPECT_EQ(fxr::ClasificarValor(b, 89.99), 1);
    EXPECT_EQ(fxr::ClasificarValor(b, 110), -1);
    EXPECT_EQ(fxr::ClasificarValor(b, 5), -1); // an empty band never counts
}

std::string rutaDatos(const char* nombre) { return fx::files::dataFile(nombre); }

void matarAntesDeRenombrar(const std::string&) { ::raise(SIGKILL); }

TEST(FicherosFXR, FilesInTheDataFolder) {
    // A program folder without the shipped copies, whatever an earlier case pointed it at.
    fxtest::TempDir programa;
    fx::files::setProgramFolder(programa.path().string());
    struct Restaurar {
        ~Restaurar() { fx::files::setProgramFolder(""); }
    } restaurar;
    std::vector<fxr::Intervalo> filas;
    EXPECT_FALSE(fxr::LeerIntervalos(filas)); // none yet
    const std::vector<fxr::Intervalo> tres = {{10, 1, 20, 1, 40}, {20, 1, 2, 2, 30}, {2, 2, 5, 2, 30}};
    ASSERT_TRUE(fxr::GuardarIntervalos(tres));
    EXPECT_EQ(fxtest::readText(rutaDatos(fxr::kIntervalos)), "3,10,1,20,1,40,20,1,2,2,30,2,2,5,2,30\r\n");
    ASSERT_TRUE(fxr::LeerIntervalos(filas));
    EXPECT_EQ(filas.size(), 3u);
    ASSERT_TRUE(fxr::GuardarUmbrales({{9000, 11000}}));
    std::vector<fxr::Banda> b;
    ASSERT_TRUE(fxr::LeerUmbrales(b));
    EXPECT_DOUBLE_EQ(b[0].inferior, 90);

    // A writer killed before its rename leaves the old file.
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        fx::files::testing::setBeforeRenameHook(matarAntesDeRenombrar);
        fxr::GuardarIntervalos({});
        ::_exit(0); // not reached
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFSIGNALED(estado));
    EXPECT_EQ(fxtest::readText(rutaDatos(fxr::kIntervalos)), "3,10,1,20,1,40,20,1,2,2,30,2,2,5,2,30\r\n");
}

} // namespace

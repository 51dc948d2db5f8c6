/*
 * Checks the study helpers: counting calendar weeks, walking mark bytes, cutting a path to its
 * folder and reading comma-separated text files. Most tests run a table of small cases, and the
 * week count is also compared with a Python script's answers. The text routines share one
 * LectorTexto whose position moves with every read or skip, so those tests also look at what the
 * next read returns, above all after a failed one.
 */
#include "views/shared/RutinasEstudio.h"

#include "views/shared/LectorTexto.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The end date comes first in the call, then the start. The count is of weeks touched, not of
// seven-day spans: Sunday 10 March to Monday 11 March 2024 is one day but two weeks. An end before
// the start, or a date that doesn't exist such as 30 February, answers 1.
TEST(SemanasEntreFechas, CountsMondayToSundayWeeks) {
    struct Caso {
        const char* que;
        int fin[3];
        int inicio[3];
        int semanas;
    };
    const Caso casos[] = {
        {"Wednesday to the Sunday of its week", {2024, 3, 10}, {2024, 3, 6}, 1},
        {"Wednesday to the next Monday", {2024, 3, 11}, {2024, 3, 6}, 2},
        {"Sunday to the next day", {2024, 3, 11}, {2024, 3, 10}, 2},
        {"one day", {2024, 3, 6}, {2024, 3, 6}, 1},
        {"end before the start's week", {2024, 2, 1}, {2024, 3, 6}, 1},
        {"end earlier in the start's week", {2024, 3, 4}, {2024, 3, 6}, 1},
        {"over a year end", {2025, 1, 6}, {2024, 12, 31}, 2},
        {"not a date", {2024, 2, 30}, {2024, 3, 6}, 1},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(SemanasEntreFechas(c.fin[0], c.fin[1], c.fin[2], c.inicio[0], c.inicio[1], c.inicio[2]), c.semanas)
            << c.que;
}

TEST(SemanasEntreFechas, AgreesWithPythonsCalendar) {
    std::string salida;
    const std::string cmd =
        std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/shared/semanas_oracle.py 35";
    // The test needs a working Python; without it this stops before any comparison.
    ASSERT_EQ(fxtest::run(cmd, &salida), 0) << cmd;
    std::istringstream in(salida);
    std::string linea;
    int casos = 0;
    while (std::getline(in, linea)) {
        int a[6], esperado = 0;
        char igual = 0;
        std::istringstream l(linea);
        // A line holds the six date numbers in call order, an equals sign and the expected weeks.
        // Checking the sign catches a line that was cut or laid out differently before its numbers
        // are used.
        l >> a[0] >> a[1] >> a[2] >> a[3] >> a[4] >> a[5] >> igual >> esperado;
        ASSERT_EQ(igual, '=') << linea;
        EXPECT_EQ(SemanasEntreFechas(a[0], a[1], a[2], a[3], a[4], a[5]), esperado) << linea;
        ++casos;
    }
    // Without the fixed count, a script that printed nothing would pass.
    EXPECT_EQ(casos, 600);
}

// The search begins after inicio, not at it: from 3, itself a mark, the next 1 isn't found and the
// answer is the length 5. So -1 starts at the first byte, and anything lower, like -7, does the
// same.
TEST(Marcas, NextAndCount) {
    const uint8_t m[] = {1, 0, 0, 1, 0};
    struct Caso {
        int inicio;
        uint8_t valor;
        int esperado;
    };
    const Caso casos[] = {{2, 1, 3}, {3, 1, 5}, {-1, 1, 0}, {0, 0, 1}, {4, 0, 5}, {-7, 0, 1}};
    for (const Caso& c : casos)
        EXPECT_EQ(SiguienteMarca(c.inicio, m, 5, c.valor), c.esperado) << c.inicio << " " << int(c.valor);
    // Without mark bytes the answer is also the length, the same as not found.
    EXPECT_EQ(SiguienteMarca(0, nullptr, 5, 1), 5);
    const uint8_t n[] = {0, 2, 0, 255, 1};
    // Any byte other than 0 counts, so 2, 255 and 1 make three.
    EXPECT_EQ(ContarMarcas(n, 5), 3);
    EXPECT_EQ(ContarMarcas(n, 0), 0);
    EXPECT_EQ(ContarMarcas(m, 2), 1);
}

// The path is cut behind its last separator, whichever of the two kinds that is. The answer tells
// whether there was a separator, not whether the text changed: "C:\DATA/x\" stays as it is and
// still answers true.
TEST(QuitarNombreFichero, KeepsTheFolder) {
    struct Caso {
        std::string ruta;
        bool cortada;
        std::string queda;
    };
    const Caso casos[] = {
        {"C:\\DATA\\NORMAS.NRM", true, "C:\\DATA\\"},
        {"NORMAS.NRM", false, "NORMAS.NRM"},
        {"/home/u/NORMAS.NRM", true, "/home/u/"},
        {"C:\\DATA/x\\", true, "C:\\DATA/x\\"},
        {"", false, ""},
    };
    for (const Caso& c : casos) {
        std::string r = c.ruta;
        EXPECT_EQ(QuitarNombreFichero(r), c.cortada) << c.ruta;
        EXPECT_EQ(r, c.queda) << c.ruta;
    }
}

// The fields read from a file's bytes, one call each: each a text, or "<false>" for a false answer.
std::vector<std::string> campos(const std::string& bytes, int n, int veces) {
    LectorTexto f(bytes);
    std::vector<std::string> r;
    for (int i = 0; i < veces; ++i) {
        // One byte more than n, for the terminating zero. After a false answer the buffer is not
        // read, since it may have no zero.
        std::vector<char> b(n + 1, '#');
        r.push_back(LeerCampoTexto(f, b.data(), n) ? std::string(b.data()) : "<false>");
    }
    return r;
}

TEST(LeerCampoTexto, FieldsOfTextFiles) {
    const std::string largo(45, 'x');
    struct Caso {
        const char* que;
        std::string bytes;
        int veces;
        std::vector<std::string> esperado;
    };
    // A field counts only once its comma or line end has been read, so "abc" at the end of the
    // data is false. With 45 characters and room for 40, the first read uses up 41 and fails, the
    // second returns the four left over, and the third goes on with "z".
    const Caso casos[] = {
        {"two fields of a line", "0,NORMA A\n", 2, {"0", "NORMA A"}},
        {"CR LF reads like LF", "0,NORMA A\r\nB\r\n", 3, {"0", "NORMA A", "B"}},
        {"a CR not before LF stays", "a\rb\n", 1, {"a\rb"}},
        {"empty fields", ",\n\n", 3, {"", "", ""}},
        {"end without a line end", "abc", 1, {"<false>"}},
        {"nothing left", "", 1, {"<false>"}},
        {"Ctrl-Z ends the data", "a,b\x1a" "c\n", 2, {"a", "<false>"}},
        {"exactly 40", std::string(40, 'y') + ",z\n", 2, {std::string(40, 'y'), "z"}},
        // The 41st character is read and dropped; the rest of the field is the next read.
        {"45 characters", largo + ",z\n", 3, {"<false>", "xxxx", "z"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(campos(c.bytes, 40, c.veces), c.esperado) << c.que;
}

TEST(LeerCampoTexto, ACutFieldLeavesTheBufferUnterminated) {
    LectorTexto f(std::string(45, 'x') + "\n");
    char b[42];
    // The fill shows how far the routine wrote: 40 characters are stored and byte 40 is still '#',
    // so a caller must not use the buffer as a string after a false answer.
    std::memset(b, '#', sizeof b);
    EXPECT_FALSE(LeerCampoTexto(f, b, 40));
    EXPECT_EQ(std::string(b, 41), std::string(40, 'x') + "#");
}

TEST(SaltarLineasTexto, SkipsLineEnds) {
    struct Caso {
        std::string bytes;
        int n;
        bool esperado;
        std::string luego; // the next field
    };
    // Success means that n line ends were passed, so skipping all 3 of 3 is true though nothing is
    // left to read. Skipping 0 leaves the position alone, and line ends behind a Ctrl-Z don't
    // count.
    const Caso casos[] = {
        {"a\nb\nc\n", 7, false, "<false>"},
        {"a\nb\nc\n", 2, true, "c"},
        {"a\r\nb\r\nc\r\n", 2, true, "c"},
        {"a\nb\nc\n", 3, true, "<false>"},
        {"a\nb", 0, true, "a"},
        {"a\n\x1a" "b\nc\n", 2, false, "<false>"},
    };
    for (const Caso& c : casos) {
        LectorTexto f(c.bytes);
        EXPECT_EQ(SaltarLineasTexto(f, c.n), c.esperado) << c.bytes << " " << c.n;
        char b[41];
        EXPECT_EQ(LeerCampoTexto(f, b, 40) ? std::string(b) : "<false>", c.luego) << c.bytes;
        // A skip that answers false must have used up the data; after a true one the reader may be
        // anywhere.
        EXPECT_TRUE(f.AlFinal() || c.esperado);
    }
}

TEST(LectorTexto, OpensAWholeFile) {
    fxtest::TempDir d;
    fxtest::writeText(d / "N.NRM", "0,A\r\n");
    auto f = LectorTexto::Abrir((d / "N.NRM").string());
    ASSERT_TRUE(f);
    char b[41];
    EXPECT_TRUE(LeerCampoTexto(*f, b, 40));
    EXPECT_STREQ(b, "0");
    // A file that can't be opened gives an empty result, not an exception, so callers have to test
    // it before use.
    EXPECT_FALSE(LectorTexto::Abrir((d / "missing").string()));
}

} // namespace

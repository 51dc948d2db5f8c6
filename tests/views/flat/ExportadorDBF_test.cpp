/*
 * Exports in-memory drivers to monthly DBF tables and checks the files left in a temporary folder
 * together with the returned result. Tables are read back in two ways: through python3-dbf for
 * field names and decoded records, and straight from the bytes for the exact text of a field. The
 * callback given to the export decides whether an existing table may be replaced, and the tests
 * pass either one that agrees or one that declines. Maximum demand is checked first on
 * SerieMaximaDemanda alone, with hand-built record slots, and then as fields of an exported table.
 */
#include "views/flat/ExportadorDBF.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tests/support/fxtest.h"
#include "tests/views/flat/FicheroDBF.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fxtest::Fichero;
using fxtest::Variable;

using fxtest::diarios;

// The first value is 0, not paso: rampa(4, 1) gives 0, 1, 2, 3.
std::vector<double> rampa(size_t n, double paso) {
    std::vector<double> v;
    for (size_t i = 0; i < n; ++i) v.push_back(static_cast<double>(i) * paso);
    return v;
}

// What python3-dbf reads of a table: "fields ..." then "record ..." lines.
std::vector<std::string> leer(const fs::path& tabla) {
    std::string out;
    const std::string cmd = std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/flat/dbf_lector.py " +
                            tabla.string();
    EXPECT_EQ(fxtest::run(cmd, &out), 0) << cmd;
    std::vector<std::string> l;
    std::istringstream in(out);
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

// The bytes of field `campo` (0-based) of record `registro`, from the table's header.
std::string campo(const fs::path& tabla, int registro, int campo) {
    const fxtest::Bytes b = fxtest::readFile(tabla);
    // The header keeps its own length in bytes 8 and 9 and the record length in bytes 10 and 11,
    // low byte first.
    const int cabecera = b[8] | (b[9] << 8);
    const int largo = b[10] | (b[11] << 8);
    // The 1 skips the deletion flag that opens a DBF record.
    size_t pos = static_cast<size_t>(cabecera) + static_cast<size_t>(registro) * largo + 1;
    // Field descriptors take 32 bytes each, starting at byte 32, with the field width at byte 16
    // of the descriptor. For field 2 the widths of the date (8) and the time (8) are added, so it
    // starts 16 bytes after the flag.
    for (int f = 0; f < campo; ++f) pos += b[32 + 32 * f + 16];
    const int ancho = b[32 + 32 * campo + 16];
    return std::string(reinterpret_cast<const char*>(b.data() + pos), static_cast<size_t>(ancho));
}

// Agrees to every overwrite, for tests where the question does not matter.
bool siempre(const std::string&) { return true; }

} // namespace

TEST(MonthlyDbfTables, OneTablePerMonthAsPythonDbfReadsThem) {
    fxtest::TempDir dir;
    // 2004 is a leap year, so the 31 days fall as 1 in January, 29 in February and 1 in March.
    // With the line of field names, the reader gives 2, 30 and 2 lines.
    const std::vector<TTiempo> t = diarios(TTiempo(2004, 1, 31, 12, 30, 0, -1), 31); // to 1 March
    Fichero f({{"Active", 37176, "kWh", rampa(31, 12.5)}, {"Inductive", 37178, "Wh", rampa(31, 1500)}}, t);
    const fx::flat::ResultadoDBF r = fx::flat::ExportarDBF(&f, dir.path().string(), "AB", siempre);
    ASSERT_TRUE(r.completo) << r.error;
    ASSERT_EQ(r.escritas.size(), 3u);
    // The name is two digits of year, two of month and the identifier filled with X up to four
    // characters.
    for (const char* n : {"0401ABXX.DBF", "0402ABXX.DBF", "0403ABXX.DBF"}) ASSERT_TRUE(fs::exists(dir / n)) << n;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
    const std::vector<std::string> enero = leer(dir / "0401ABXX.DBF");
    ASSERT_EQ(enero.size(), 2u);
    // Field names follow the definition codes, not the variables' own names: 37176 becomes ckwh_1
    // and 37178 becomes ckvarlh_1.
    EXPECT_EQ(enero[0], "fields data D;time C(8);ckwh_1 N(12,3);ckvarlh_1 N(12,3)");
    EXPECT_EQ(enero[1], "record 2004-01-31;12:30:00;0.0;0.0");
    const std::vector<std::string> febrero = leer(dir / "0402ABXX.DBF");
    ASSERT_EQ(febrero.size(), 30u);
    // The second value of each ramp: 12.5 kWh stays as it is, and 1500 Wh is written as 1.5.
    EXPECT_EQ(febrero[1], "record 2004-02-01;12:30:00;12.5;1.5");
    EXPECT_EQ(leer(dir / "0403ABXX.DBF").size(), 2u);

    // Months without a stamp get no table.
    fxtest::TempDir hueco;
    Fichero g({{"Active", 37176, "kWh", {1, 2}}}, {TTiempo(2004, 1, 15, 0, 0, 0, -1), TTiempo(2004, 3, 10, 0, 0, 0, -1)});
    ASSERT_TRUE(fx::flat::ExportarDBF(&g, hueco.path().string(), "AB", siempre).completo);
    std::vector<std::string> tablas;
    for (const auto& e : fs::directory_iterator(hueco.path())) tablas.push_back(e.path().filename().string());
    std::sort(tablas.begin(), tablas.end());
    EXPECT_EQ(tablas, (std::vector<std::string>{"0401ABXX.DBF", "0403ABXX.DBF"}));
}

TEST(MonthlyDbfTables, FieldBytesWhateverTheLocale) {
    fxtest::TempDir dir;
    const std::vector<TTiempo> t = diarios(TTiempo(2004, 5, 1, 0, 0, 0, -1), 2);
    Fichero f({{"A", 37176, "kWh", {12.5, 123456.789}}, {"B", 37178, "Wh", {1500, 0}}, {"C", 37180, "MWh", {2, 0}}}, t);
    ASSERT_TRUE(fx::flat::ExportarDBF(&f, dir.path().string(), "Z", siempre).completo);
    const fs::path tabla = dir / "0405ZXXX.DBF";
    EXPECT_EQ(campo(tabla, 0, 0), "20040501");
    EXPECT_EQ(campo(tabla, 0, 1), "00:00:00");
    // Numbers are written with six decimals and fitted to 12 characters. 12.500000 has 9 and gets
    // three blanks, while 123456.789000 has 13 and loses its last zero.
    EXPECT_EQ(campo(tabla, 0, 2), "12.500000   ");
    EXPECT_EQ(campo(tabla, 1, 2), "123456.78900");
    EXPECT_EQ(campo(tabla, 0, 3), "1.500000    ");
    // Values are brought to thousands of the base unit, so 2 MWh becomes 2000, as 1500 Wh became
    // 1.5 above.
    EXPECT_EQ(campo(tabla, 0, 4), "2000.000000 ");
}

TEST(MonthlyDbfTables, RateTwoCountersAlone) {
    fxtest::TempDir dir;
    const std::vector<TTiempo> t = diarios(TTiempo(2004, 5, 1, 0, 0, 0, -1), 2);
    // The variable with code 1 gets no field and does not stop the export; the three energy
    // counters beside it are still written.
    Fichero f({{"V", 1, "V", {1, 2}}, {"A2", 37182, "kWh", {1, 2}}, {"L2", 37184, "kvarh", {1, 2}},
               {"C2", 37186, "kvarh", {1, 2}}},
              t);
    ASSERT_TRUE(fx::flat::ExportarDBF(&f, dir.path().string(), "R2", siempre).completo);
    EXPECT_EQ(leer(dir / "0405R2XX.DBF")[0], "fields data D;time C(8);ckwh_2 N(12,3);ckvarlh_2 N(12,3);ckvarch_2 N(12,3)");
}

namespace {

// A 51-byte slot: for each rate either a block (time word, rate digit, kind, value, exponent) and '|', or '|'.
struct Bloque {
    bool hay = false;
    uint32_t palabra = 0;
    char tipo = '0';
    int32_t valor = 0;
};

// Three full blocks with their bars take 36 bytes and three empty ones take 3, so the text always
// fits in 51 bytes and the rest is filled with zeros.
std::string ranura(const Bloque (&b)[3]) {
    std::string s;
    for (int i = 0; i < 3; ++i) {
        if (b[i].hay) {
            char x[11];
            // The time word and the value are copied as raw bytes because the value starts at
            // offset 6, where an int32_t would not be aligned.
            std::memcpy(x, &b[i].palabra, 4);
            x[4] = static_cast<char>('1' + i);
            x[5] = b[i].tipo;
            std::memcpy(x + 6, &b[i].valor, 4);
            // With exponent 3 the expected series show valor unchanged: a stored 109 is read as
            // 109.
            x[10] = 3;
            // The length is given because the block may contain zero bytes, which would end a
            // plain C string.
            s.append(x, 11);
        }
        s += '|';
    }
    s.resize(51, '\0');
    return s;
}

uint32_t palabra(int anyo, int mes, int dia, int hora, int minuto) {
    return TTiempo(anyo, mes, dia, hora, minuto, 0, -1).ComprimirFormatoZ(1992);
}

} // namespace

TEST(MonthlyDbfTables, MaximumDemandFromTheRecordSlots) {
    std::vector<fx::flat::TiempoDBF> t;
    // Ten hourly stamps, 00:00 to 09:00, so a position in the expected series equals the hour.
    for (int h = 0; h < 10; ++h) t.push_back({2004, 5, 1, h, 0, 0});
    std::string texto;
    for (int r = 0; r < 10; ++r) {
        Bloque b[3];
        // Records 5 to 9 carry 105 to 109, all for 02:30. The series shows a single value, 109, at
        // 02:00, the stamp that opens the interval holding that time.
        if (r >= 5) b[0] = {true, palabra(2004, 5, 1, 2, 30), '0', 100 + r}; // one maximum repeated
        // A maximum exactly on a stamp belongs to that stamp, so the 7 appears at position 4.
        if (r == 1) b[1] = {true, palabra(2004, 5, 1, 4, 0), '0', 7};          // equal to a stamp
        if (r == 2) b[1] = {true, palabra(2004, 4, 30, 23, 0), '0', 8};        // before the first
        // The last stamp opens no interval, so this 9 must not appear, just like the 8 before the
        // first stamp.
        if (r == 3) b[1] = {true, palabra(2004, 5, 1, 9, 0), '0', 9};          // at the last
        // Only kind '0' counts here: this block lies well inside the axis, yet the series of the
        // third rate stays at zero.
        if (r == 4) b[2] = {true, palabra(2004, 5, 1, 6, 0), '1', 5};          // another kind
        texto += ranura(b);
    }
    EXPECT_EQ(fx::flat::SerieMaximaDemanda(texto, t, 0), (std::vector<double>{0, 0, 109, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fx::flat::SerieMaximaDemanda(texto, t, 1), (std::vector<double>{0, 0, 0, 0, 7, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fx::flat::SerieMaximaDemanda(texto, t, 2), std::vector<double>(10, 0.0));
    // A short text: slots past its end hold nothing.
    EXPECT_EQ(fx::flat::SerieMaximaDemanda(texto.substr(0, 51 * 3), t, 0), std::vector<double>(10, 0.0));
}

TEST(MonthlyDbfTables, MaximumDemandFieldsAfterTheCounters) {
    fxtest::TempDir dir;
    std::vector<TTiempo> t;
    for (int h = 0; h < 3; ++h) t.emplace_back(2004, 5, 1, h, 0, 0, -1);
    Bloque b[3];
    // 01:15 lies between the second and third stamps, so the 42 is expected in the record of
    // 01:00, although it also comes from the slot of that record.
    b[0] = {true, palabra(2004, 5, 1, 1, 15), '0', 42};
    const Bloque nada[3];
    Fichero f({{"A", 37176, "kWh", {1, 2, 3}}}, t, ranura(nada) + ranura(b) + ranura(nada));
    ASSERT_TRUE(fx::flat::ExportarDBF(&f, dir.path().string(), "MD", siempre).completo);
    const std::vector<std::string> l = leer(dir / "0405MDXX.DBF");
    ASSERT_EQ(l.size(), 4u);
    // All three demand fields are present although only the first rate has a block; the other two
    // are filled with zeros.
    EXPECT_EQ(l[0], "fields data D;time C(8);ckwh_1 N(12,3);cmax_dem_1 N(12,3);cmax_dem_2 N(12,3);cmax_dem_3 N(12,3)");
    EXPECT_EQ(l[2], "record 2004-05-01;01:00:00;2.0;42.0;0.0;0.0");
}

TEST(MonthlyDbfTables, DecliningAnOverwriteStopsAndAnotherIdentifierWritesAll) {
    fxtest::TempDir dir;
    // Two days in January and two in February, so the table that already exists is the second to
    // be written.
    const std::vector<TTiempo> t = diarios(TTiempo(2004, 1, 30, 0, 0, 0, -1), 4);
    Fichero f({{"A", 37176, "kWh", rampa(4, 1)}}, t);
    fxtest::writeText(dir / "0402ABXX.DBF", "keep");
    std::vector<std::string> preguntas;
    const fx::flat::ResultadoDBF r = fx::flat::ExportarDBF(&f, dir.path().string(), "AB", [&](const std::string& n) {
        preguntas.push_back(n);
        return false;
    });
    // Declining is not an error: the result is incomplete but carries no message. January, written
    // before the question, stays on disk.
    EXPECT_FALSE(r.completo);
    EXPECT_TRUE(r.error.empty());
    ASSERT_EQ(preguntas.size(), 1u);
    EXPECT_EQ(preguntas[0], (dir / "0402ABXX.DBF").string());
    EXPECT_TRUE(fs::exists(dir / "0401ABXX.DBF"));
    EXPECT_EQ(fxtest::readText(dir / "0402ABXX.DBF"), "keep");
    ASSERT_TRUE(fx::flat::ExportarDBF(&f, dir.path().string(), "CD", siempre).completo);
    // The January table of the stopped export must be a whole, readable table, with the same
    // fields as the one from the complete export.
    EXPECT_EQ(leer(dir / "0401CDXX.DBF")[0], leer(dir / "0401ABXX.DBF")[0]);
    EXPECT_EQ(leer(dir / "0402CDXX.DBF").size(), 3u);
}

TEST(MonthlyDbfTables, RefusalsWriteNothing) {
    const std::vector<TTiempo> t = diarios(TTiempo(2004, 1, 30, 0, 0, 0, -1), 3);
    // One input that must be refused, with a fragment that the error message has to contain.
    struct Caso {
        const char* nombre;
        std::vector<Variable> variables;
        std::vector<TTiempo> tiempos;
        std::string identificador;
        const char* mensaje; // part of the message
    };
    std::vector<TTiempo> desordenados = t;
    // Swapping the first and last of three stamps leaves the axis descending.
    std::swap(desordenados[0], desordenados[2]);
    const Caso casos[] = {
        {"unsorted stamps", {{"A", 37176, "kWh", {1, 2, 3}}}, desordenados, "AB", "ascending"},
        {"fewer values", {{"A", 37176, "kWh", {1, 2}}}, t, "AB", "fewer values"},
        {"a code twice", {{"A", 37176, "kWh", {1, 2, 3}}, {"B", 37176, "kWh", {1, 2, 3}}}, t, "AB", "second time"},
        {"not an energy unit", {{"A", 37176, "kVAh", {1, 2, 3}}}, t, "AB", "kVAh"},
        {"maximum demand in kVA", {{"M", 37287, "kVA", {1, 2, 3}}}, t, "AB", "power unit"},
        {"too large", {{"A", 37176, "kWh", {1, 2e12, 3}}}, t, "AB", "12 characters"},
        {"no counter", {{"V", 1, "V", {1, 2, 3}}}, t, "AB", "no energy counter"},
        {"empty axis", {{"A", 37176, "kWh", {}}}, {}, "AB", "no time stamps"},
        {"identifier with a folder", {{"A", 37176, "kWh", {1, 2, 3}}}, t, "../x", "identifier"},
    };
    for (const Caso& c : casos) {
        fxtest::TempDir dir;
        Fichero f(c.variables, c.tiempos);
        const fx::flat::ResultadoDBF r = fx::flat::ExportarDBF(&f, dir.path().string(), c.identificador, siempre);
        EXPECT_FALSE(r.completo) << c.nombre;
        EXPECT_NE(r.error.find(c.mensaje), std::string::npos) << c.nombre << ": " << r.error;
        EXPECT_TRUE(fs::is_empty(dir.path())) << c.nombre;
    }
    // A maximum in kW passes.
    fxtest::TempDir dir;
    // The code refused above in kVA, so it is the unit that decides.
    Fichero f({{"M", 37287, "kW", {1, 2, 3}}}, t);
    EXPECT_TRUE(fx::flat::ExportarDBF(&f, dir.path().string(), "AB", siempre).completo);
}

TEST(MonthlyDbfTables, UnwritableFolderNamesTheTable) {
    fxtest::TempDir dir;
    {
        Fichero f({{"A", 37176, "kWh", {1}}}, {TTiempo(2004, 1, 30, 0, 0, 0, -1)});
        const fx::flat::ResultadoDBF r = fx::flat::ExportarDBF(&f, (dir / "missing").string(), "AB", siempre);
        EXPECT_FALSE(r.completo);
        EXPECT_NE(r.error.find("missing/0401ABXX.DBF"), std::string::npos) << r.error;
    }
    // A read-only folder, written by another user than root (who writes everywhere).
    fs::create_directories(dir / "ro");
    // Read and execute let the folder be listed and entered, but no file can be created in it.
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    Fichero f({{"A", 37176, "kWh", {1}}}, {TTiempo(2004, 1, 30, 0, 0, 0, -1)});
    // The outcome comes back as text: empty for the expected refusal naming the table, otherwise a
    // description of what happened instead, which the comparison below then prints.
    const std::string resultado = fxtest::asAnotherUser(
        [&]() -> std::string {
            const fx::flat::ResultadoDBF r = fx::flat::ExportarDBF(&f, (dir / "ro").string(), "AB", siempre);
            if (r.completo) return "written";
            return r.error.find("0401ABXX.DBF") == std::string::npos ? "said \"" + r.error + "\"" : "";
        },
        {dir.path()});
    // Full access returns before the checks, so the folder can be cleaned up whatever they find.
    fs::permissions(dir / "ro", fs::perms::owner_all);
    EXPECT_EQ(resultado, "");
    EXPECT_TRUE(fs::is_empty(dir / "ro"));
}

// The J4T driver object (Tallyfile): services, commands before and after a load, the export list and the report
// pages, in-process and through the test host.
#include "drivers/analyser/j4t/TDFicheroJ4t.h"
#include "framework/driver/Servicios.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "tests/drivers/analyser/analysertest.h"
#include "tests/drivers/analyser/j4tfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <numeric>

using analysertest::dobles;
using analysertest::enteros;
using analysertest::Param;
using analysertest::texto;
using fx::tallyfile::TDFicheroJ4t;
using j4ttest::cabecera;
using j4ttest::Fichero;
using j4ttest::registro;
using Objeto = analysertest::Objeto<TDFicheroJ4t>;

namespace {

// A record with each word set to its position + 1 (two-word energies: whole, 0 thousandths).
fxfix::J4tRecord numerado(int minuto, const fxfix::J4tHeader& h) {
    // The word count comes from the header, so a record has as many words as the codes of its
    // header ask for.
    std::vector<uint32_t> v(h.words);
    // Since a word holds its own position, a value in an answer tells which word of the record was
    // read.
    std::iota(v.begin(), v.end(), 1u);
    return registro(minuto, 0, v);
}

// Record i gets minute i, and the word values depend on the header alone. The records therefore
// differ only in their time, and the tests expect the same value once per record, as in {6, 6}.
Fichero fichero(std::vector<uint8_t> codigos, int registros = 2) {
    const auto h = cabecera(std::move(codigos));
    std::vector<fxfix::J4tRecord> r;
    for (int i = 0; i < registros; ++i)
        r.push_back(numerado(i, h));
    return Fichero(h, r);
}

// Both ends are included: rango(4, 7) gives 4, 5, 6, 7. The counter is an int because a byte
// counter would wrap at 255 and never pass an upper end of 255.
std::vector<uint8_t> rango(int primero, int ultimo) {
    std::vector<uint8_t> c;
    for (int i = primero; i <= ultimo; ++i)
        c.push_back(uint8_t(i));
    return c;
}

// Codes stay in the order given and repeated ones are kept; the order matters because it goes into
// the header as it is.
std::vector<uint8_t> juntar(std::initializer_list<std::vector<uint8_t>> partes) {
    std::vector<uint8_t> c;
    for (const auto& p : partes)
        c.insert(c.end(), p.begin(), p.end());
    return c;
}

// Going through c_str() cuts the answer at its first NUL, so this compares the label alone. Tests
// that care about the closing NUL compare texto(r) directly.
std::string etiqueta(Objeto& o, int g, int grupo, int columna, int fila) {
    auto r = o.enviar(206, {g, grupo, columna, fila});
    return std::string(texto(r).c_str());
}

// In the cases below a group's widths add up to 100, or the list is empty when the group has no
// columns.
std::vector<int32_t> anchos(Objeto& o, int g, int grupo) {
    auto r = o.enviar(204, {g, grupo});
    return enteros(r);
}

// at(0) throws on an empty answer, so a command that returns no integers fails the test instead of
// reading past the end.
int entero(TValorMultiple r) { return enteros(r).at(0); }

} // namespace

TEST(Tallyfile, ServicesAndANewObject) {
    Objeto o;
    EXPECT_EQ(o.d->TipoObjeto, 0);
    const int orden[] = {10000, 10001, 10002, 10003, 10004, 10013, 10020, 10014, 10015, 10021, 10022,
                         10023, 10017, 10018, 10019, 201,   202,   203,   204,   205,   206,   207,
                         208,   600,   601,   602,   603,   604,   605,   606,   209,   210};
    // BuscarServicio must find each code; the failing code is printed, since the loop would
    // otherwise not tell which one is missing.
    for (int codigo : orden)
        EXPECT_TRUE(o.d->BuscarServicio(codigo)) << codigo;
    EXPECT_EQ(o.d->BuscarServicio(10000)->Descripcion(), "Carga un fichero J4T en memoria a partir del nombre");
    const Servicios* s = o.d->BuscarServicio(603);
    // These three names give the argument order used later: {0, -4, 2} asks for page 0, table -4,
    // property 2.
    EXPECT_EQ(s->DameParametro(0)->Nombre(), "Pagina");
    EXPECT_EQ(s->DameParametro(1)->Nombre(), "Tabla");
    EXPECT_EQ(s->DameParametro(2)->Nombre(), "Prop");
    EXPECT_EQ(entero(o.enviar(601)), 1);
    EXPECT_EQ(entero(o.enviar(201)), 0);
    // Without a file the commands differ in how they say "nothing": 600 answers one array with no
    // elements, 10017 two arrays holding 0, and the value commands further down no arrays at all.
    auto r = o.enviar(600, {0});
    ASSERT_EQ(r.ObtNumArrays(), 1);
    EXPECT_TRUE(enteros(r).empty());
    r = o.enviar(10017, {Param(std::string("x.j4t"))});
    EXPECT_EQ(enteros(r, 0), std::vector<int32_t>{0});
    EXPECT_EQ(enteros(r, 1), std::vector<int32_t>{0});
    EXPECT_EQ(o.enviar(10001, {0, 0}).ObtNumArrays(), 0);
    EXPECT_EQ(o.enviar(10002).ObtNumArrays(), 0);
    EXPECT_EQ(o.enviar(10019).ObtNumArrays(), 0);
    EXPECT_EQ(o.enviar(10023, {0}).ObtNumArrays(), 0);
    EXPECT_EQ(o.enviar(208, {0, 0, 0, 0}).ObtNumArrays(), 0);
}

TEST(Tallyfile, KindWordFollowsTheFlickerSet) {
    const auto todo = fichero(rango(60, 81));
    // Only code 81 is left out, so the difference between kinds 10 and 9 rests on that one code.
    const auto sin81 = fichero(rango(60, 80));
    Objeto a, b;
    a.enviar(10000, {todo.ruta});
    b.enviar(10000, {sin81.ruta});
    EXPECT_EQ(a.d->TipoObjeto, 10);
    EXPECT_EQ(b.d->TipoObjeto, 9);
    // A failed load leaves the object without a file, then a good one loads.
    Objeto c;
    c.enviar(10000, {todo.ruta});
    // Object c already holds a good file here. The checks after the throw show that the failed
    // load dropped it: no values and no pages, as on a new object.
    EXPECT_THROW(c.enviar(10000, {todo.ruta + ".none"}), TSYExcepcion);
    EXPECT_EQ(c.enviar(10001, {0, 0}).ObtNumArrays(), 0);
    EXPECT_EQ(c.d->GetPagesNumber(), 0);
}

TEST(Tallyfile, CommandsAndTheExportList) {
    // Mean voltages and currents and the energies: six variables on three pages.
    const auto f = fichero({4, 5, 8, 46, 47, 48});
    Objeto o;
    o.enviar(10000, {f.ruta});
    auto r = o.enviar(600, {0});
    const auto lista = enteros(r);
    // Twenty integers are ten pairs of table and property: four fixed pairs with negative tables,
    // then one pair for each of the six variables. The last, {2, 2}, is the third energy on the
    // third page.
    ASSERT_EQ(lista.size(), 20u);
    EXPECT_EQ(std::vector<int32_t>(lista.begin(), lista.begin() + 8),
              (std::vector<int32_t>{-2, 3, -4, 1, -4, 2, -4, 3}));
    EXPECT_EQ(std::vector<int32_t>(lista.end() - 2, lista.end()), (std::vector<int32_t>{2, 2}));
    r = o.enviar(603, {0, -4, 2});
    EXPECT_EQ(texto(r), std::string("Unit A") + '\0');
    r = o.enviar(603, {0, -2, 0});
    EXPECT_EQ(texto(r), std::string("Period") + '\0');
    r = o.enviar(603, {0, 1, 0});
    EXPECT_EQ(texto(r), std::string("Current/L1") + '\0');
    // An unknown table still gets a text answer here, a lone NUL, whereas 10001 answers an unknown
    // table with no arrays.
    r = o.enviar(603, {0, -7, 0});
    EXPECT_EQ(texto(r), std::string(1, '\0'));
    EXPECT_EQ(entero(o.enviar(606, {0, -4, 0})), 7);
    EXPECT_EQ(entero(o.enviar(606, {0, 1, 0})), 0);
    // The answers 0, 1 and 2 match the positions of the three pages; a number with no page in this
    // file gives -1.
    for (const auto& [t, esperado] : std::vector<std::pair<int, int>>{{1000, 2}, {0, 0}, {3, 1}, {1, -1}, {7, -1}})
        EXPECT_EQ(entero(o.enviar(10023, {t})), esperado) << t;
    // One value comes back per record, so two records give two periods of 600 seconds.
    r = o.enviar(10001, {-2, 3});
    EXPECT_EQ(dobles(r), (std::vector<double>{600, 600}));
    r = o.enviar(10001, {-4, 2});
    EXPECT_EQ(texto(r), std::string("mA") + std::string(3, '\0'));
    r = o.enviar(10001, {-5, 2});
    EXPECT_EQ(r.ObtNumArrays(), 0);
    r = o.enviar(10022, {6, 0});
    EXPECT_EQ(enteros(r), (std::vector<int32_t>{1, 0}));
    r = o.enviar(10019);
    EXPECT_EQ(r.ObtNumArrays(), 18);
    // The nine words are one for each of codes 4, 5 and 8 and two for each of the three energies:
    // 3 + 6 = 9, and 4 x 9 + 10 = 46. This text has no closing NUL.
    EXPECT_EQ(texto(r, 9), "46"); // 4 x 9 words + 10
}

TEST(TallyfileInformes, MeanPageOfVoltagesAndCurrents) {
    const auto f = fichero(rango(4, 11));
    Objeto o;
    o.enviar(10000, {f.ruta});
    EXPECT_EQ(entero(o.enviar(201)), 1);
    auto r = o.enviar(202, {0});
    EXPECT_EQ(texto(r), std::string("Average") + '\0');
    EXPECT_EQ(entero(o.enviar(203, {0})), 3);
    EXPECT_EQ(anchos(o, 0, 0), (std::vector<int32_t>{50, 50}));
    // Group 1 exists but has no columns on this page, so its cells have nothing to answer either,
    // as the 207 check on it shows.
    EXPECT_EQ(anchos(o, 0, 1), std::vector<int32_t>{});
    EXPECT_EQ(anchos(o, 0, 2), (std::vector<int32_t>{32, 17, 17, 17, 17}));
    r = o.enviar(205, {0, 2});
    EXPECT_EQ(enteros(r), (std::vector<int32_t>{3, 3, 3}));
    EXPECT_EQ(etiqueta(o, 0, 2, 0, 1), "Voltage");
    EXPECT_EQ(etiqueta(o, 0, 2, 0, 2), "Current");
    EXPECT_EQ(etiqueta(o, 0, 2, 4, 0), "Phase III");
    EXPECT_EQ(etiqueta(o, 0, 0, 1, 0), "Period");
    // A group, column or row outside the page gives an empty label and no exception; the next
    // check does the same with a page past the only one.
    EXPECT_EQ(etiqueta(o, 0, 7, 7, 7), "");
    EXPECT_EQ(etiqueta(o, 3, 0, 0, 0), "");
    // In the 207 answers checked here the second number is 0 for a label cell and 1 for a cell
    // that shows values.
    r = o.enviar(207, {0, 2, 0, 1});
    EXPECT_EQ(enteros(r), (std::vector<int32_t>{0, 0, 0, 1101}));
    r = o.enviar(207, {0, 2, 2, 2});
    EXPECT_EQ(enteros(r), (std::vector<int32_t>{0, 1, 0, 100}));
    r = o.enviar(207, {0, 1, 0, 0});
    EXPECT_TRUE(enteros(r).empty());
    // Values: the L2 current (word 6), the period in seconds.
    r = o.enviar(208, {0, 2, 2, 2});
    // Codes 4 to 11 take one word each, so code 9 is the sixth code and its word holds 6.
    EXPECT_EQ(dobles(r), (std::vector<double>{6, 6}));
    r = o.enviar(208, {0, 0, 1, 0});
    EXPECT_EQ(dobles(r), (std::vector<double>{600, 600}));
    // A label cell has no values, but the answer still carries an array, an empty one.
    r = o.enviar(208, {0, 2, 0, 1});
    EXPECT_TRUE(dobles(r).empty());
    // The label's unit is its row's first value's.
    r = o.enviar(209, {0, 2, 0, 2});
    EXPECT_EQ(texto(r), std::string("mA") + '\0');
    r = o.enviar(210, {0, 2, 0, 1});
    EXPECT_EQ(enteros(r), std::vector<int32_t>{0});
}

TEST(TallyfileInformes, ItemsOfGroupFour) {
    struct Caso {
        std::vector<uint8_t> codigos;
        int paginas;
        std::vector<int32_t> anchos;
    };
    // The same four codes three times, 100 apart, give the three pages of the first case; 44, 144
    // and 244 then put one item in group 4 of each page.
    const auto tensiones = juntar({rango(4, 7), rango(104, 107), rango(204, 207)});
    // Each item takes a label and a value column: one item gives 50 and 50, two give four times
    // 25. Three give six columns of 16, and the last takes what is left, 100 - 5 x 16 = 20.
    const Caso casos[] = {
        {juntar({tensiones, {44, 144, 244}}), 3, {50, 50}},
        {{4, 44, 45}, 1, {25, 25, 25, 25}},
        {{4, 44, 45, 52}, 1, {16, 16, 16, 16, 16, 20}},
    };
    for (const auto& c : casos) {
        const auto f = fichero(c.codigos);
        Objeto o;
        o.enviar(10000, {f.ruta});
        // ASSERT stops here on a wrong page count, so the loop does not ask about pages that do
        // not exist.
        ASSERT_EQ(entero(o.enviar(201)), c.paginas);
        for (int g = 0; g < c.paginas; ++g) {
            EXPECT_EQ(entero(o.enviar(203, {g})), 5);
            EXPECT_EQ(anchos(o, g, 4), c.anchos);
            EXPECT_EQ(etiqueta(o, g, 4, 0, 0), "Frequency (Hz)");
            auto r = o.enviar(207, {g, 4, 1, 0});
            EXPECT_EQ(enteros(r), (std::vector<int32_t>{0, 1, 201}));
        }
    }
}

TEST(TallyfileInformes, EnergyAndFlickerPages) {
    const auto f = fichero(rango(46, 51));
    Objeto o;
    o.enviar(10000, {f.ruta});
    ASSERT_EQ(entero(o.enviar(201)), 1);
    auto r = o.enviar(202, {0});
    EXPECT_EQ(texto(r), std::string("Energy") + '\0');
    EXPECT_EQ(etiqueta(o, 0, 2, 1, 0), "Active");
    EXPECT_EQ(etiqueta(o, 0, 2, 0, 2), "Energy-");
    // On this page the unit belongs to the column heading: the active column is in Wh and the next
    // one in varh. On the mean page it went by row.
    r = o.enviar(209, {0, 2, 1, 0});
    EXPECT_EQ(texto(r), std::string("Wh") + '\0');
    r = o.enviar(209, {0, 2, 2, 0});
    EXPECT_EQ(texto(r), std::string("varh") + '\0');
    r = o.enviar(207, {0, 2, 3, 2});
    EXPECT_EQ(enteros(r), (std::vector<int32_t>{0, 1, 7, 300}));
    r = o.enviar(210, {0, 2, 1, 0});
    EXPECT_EQ(enteros(r), std::vector<int32_t>{3});

    // The flicker page keeps its row labels; only the values follow the file.
    const auto g = fichero({60, 61, 62, 63, 81});
    Objeto p;
    p.enviar(10000, {g.ruta});
    ASSERT_EQ(entero(p.enviar(201)), 1); // the flicker voltages (60-62) make no mean page
    r = p.enviar(202, {0});
    EXPECT_EQ(texto(r), std::string("Flicker") + '\0');
    EXPECT_EQ(entero(p.enviar(203, {0})), 7);
    EXPECT_EQ(etiqueta(p, 0, 4, 0, 5), "Flicker (P50)");
    // The file has no code for this row, so its label stays and its values are an empty array.
    r = p.enviar(208, {0, 4, 1, 5});
    EXPECT_TRUE(dobles(r).empty());
    r = p.enviar(208, {0, 2, 1, 2});
    // Code 63 is the fourth code of the file, so its word holds 4, which is published as 0.4.
    EXPECT_EQ(dobles(r), (std::vector<double>{0.4, 0.4}));
    r = p.enviar(207, {0, 6, 1, 0});
    EXPECT_EQ(enteros(r), (std::vector<int32_t>{0, 1, 7, 300}));
}

TEST(Tallyfile, ThroughTheTestHost) {
    std::string salida;
    const std::string host = std::string(FXTEST_BIN_DIR) + "/drvhost ";
    // The two commands run on an object without a file, so the printed values match those of the
    // first test: 201 gives 0 and 601 gives 1.
    EXPECT_EQ(fxtest::run(host + TALLYFILE_QLX + " 201 601 2>/dev/null", &salida), 0);
    EXPECT_EQ(salida, "object kind 0 handle 1\n"
                      "command 201 params 0\n"
                      "answer 0 values 1\n"
                      "value 0 type 0x0000 size 4 count 1: 0\n"
                      "command 601 params 0\n"
                      "answer 0 values 1\n"
                      "value 0 type 0x0000 size 4 count 1: 1\n");
    // Emptied so that text from the first run cannot satisfy the searches below.
    salida.clear();
    const auto f = fichero(rango(46, 51));
    // Adding .none names a file that does not exist. The host then exits with 2 and prints the
    // exception's fields on standard output, since standard error is discarded.
    EXPECT_EQ(fxtest::run(host + TALLYFILE_QLX + " 10000 s:" + f.ruta + ".none 2>/dev/null", &salida), 2);
    EXPECT_NE(salida.find("NombreDll \"Tallyfile\""), std::string::npos) << salida;
    EXPECT_NE(salida.find("DescripcionError \"File not found\""), std::string::npos);
}

/*
 * Checks the numeric helpers of the views: the Plt of a window of Pst records, day counts between
 * dates, and turning values into text and text into scaled integers. A Python script supplies
 * reference results for Plt and the day counts, and hand-written tables cover the edges. The Plt
 * tests go through Serie, which keeps values, times and marks at the same length. They check the
 * answer code together with the output, because some codes leave the output unwritten.
 */
#include "views/shared/RutinasVista.h"

#include "framework/values/TTiempo.h"
#include "platform/numbers.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The script runs once, at the first call, and its text is kept for later calls; each call then
// picks the lines of its kind and drops the kind's name. The space added to the kind stops it from
// matching a longer word that begins the same way.
std::vector<std::string> oracle(const std::string& kind) {
    static const std::string text = [] {
        std::string out;
        const std::string cmd =
            std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/shared/rutinas_oracle.py 7";
        // Throwing makes the calling test fail instead of letting it run over an empty list of
        // cases.
        if (fxtest::run(cmd, &out) != 0) throw std::runtime_error("the reference script failed: " + cmd);
        return out;
    }();
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(kind + " ", 0) == 0) lines.push_back(line.substr(kind.size() + 1));
    return lines;
}

// The numbers of one "plt" line of the reference, the expected Plt last.
std::vector<double> numeros(const std::string& linea) {
    // The equals sign is dropped, so the expected result is simply the last number; callers take
    // it off before using the rest as Pst values.
    std::istringstream in(linea);
    std::vector<double> v;
    std::string w;
    while (in >> w)
        if (w != "=") v.push_back(fx::numbers::parseDouble(w).value());
    return v;
}

// A Pst series: one record every `paso` [s] from 1 March 2024 00:00:00.
struct Serie {
    // pst has to be declared before marcas: members are initialised in this order, and marcas
    // takes its length from pst after valores has been moved from.
    std::vector<double> pst;
    std::vector<TTiempo> tiempos;
    std::vector<unsigned char> marcas;

    Serie(std::vector<double> valores, int paso) : pst(std::move(valores)), marcas(pst.size(), 0) {
        TTiempo t(2024, 3, 1, 0, 0, 0, -1);
        for (size_t k = 0; k < pst.size(); ++k) {
            tiempos.push_back(t);
            t.SumarSegundos(paso);
        }
    }
    // The window is fixed at 7200 s, which is 12 records at 600 s and 2 at 3600 s. n is the number
    // of records a full window should hold.
    int plt(int i, int n, int descartar, int fase, double* out) const {
        return CalcularPlt(i, pst.data(), tiempos.data(), n, marcas.data(), descartar, 7200, fase, out);
    }
};

TEST(CalcularPlt, FullWindowsAgainstNumpy) {
    int probados = 0;
    for (const std::string& linea : oracle("plt")) {
        std::vector<double> v = numeros(linea);
        const double esperado = v.back();
        v.pop_back();
        // Only reference lines with exactly twelve values fill a window at 600 s; the shorter case
        // is used in the next test.
        if (v.size() != 12) continue;
        const Serie s(v, 600);
        double plt = -1;
        EXPECT_EQ(s.plt(11, 12, 0, 0, &plt), 1);
        EXPECT_NEAR(plt, esperado, 1e-12 * esperado);
        double intacto = -1;
        // Record 10 has only eleven records up to and including itself, one short of n. The answer
        // is 0 and the output keeps its -1.
        EXPECT_EQ(s.plt(10, 12, 0, 0, &intacto), 0);
        EXPECT_EQ(intacto, -1);
        ++probados;
    }
    EXPECT_EQ(probados, 3);
}

TEST(CalcularPlt, GapsEqualValuesAndShortWindows) {
    const std::vector<std::string> casos = oracle("plt");
    ASSERT_EQ(casos.size(), 5u);
    // The seven-record case of the reference: records at 0-6 h, a window of 2 h holds three of them.
    {
        std::vector<double> v = numeros(casos[3]);
        v.pop_back();
        ASSERT_EQ(v.size(), 7u);
        const Serie s(v, 3600);
        double plt = -1;
        // Seven records can't supply the twelve asked for, so this is answer 0, not a window with
        // gaps.
        EXPECT_EQ(s.plt(6, 12, 0, 0, &plt), 0);
        EXPECT_EQ(s.plt(6, 3, 0, 0, &plt), 3); // 04:00 is the window start itself, outside: two records
        EXPECT_NEAR(plt, std::cbrt((std::pow(v[5], 3) + std::pow(v[6], 3)) / 2), 1e-12);
        // The same two records as before, but now two are expected, so the window is full and the
        // answer is 1 instead of 3.
        EXPECT_EQ(s.plt(6, 2, 0, 0, &plt), 1);
    }
    // Twelve equal values.
    {
        // The cube root of the mean cube of equal values is that value, which leaves only rounding
        // to check.
        const Serie s(std::vector<double>(12, 0.8), 600);
        double plt = -1;
        EXPECT_EQ(s.plt(11, 12, 0, 0, &plt), 1);
        EXPECT_NEAR(plt, 0.8, 1e-15);
    }
    // A gap: records 3 and 4 missing from a 10-minute series.
    {
        Serie s(std::vector<double>(14, 1.0), 600);
        // Moving records 3 to 13 on by 20 minutes puts record 3 at 00:50 and record 13 at 02:30.
        // The window then starts at 00:30 and holds eleven records instead of twelve, hence answer
        // 3. The mean is taken over those eleven, not over n.
        for (int k = 3; k < 14; ++k)
            s.tiempos[k].SumarSegundos(1200);
        s.pst[13] = 2.0;
        double plt = -1;
        EXPECT_EQ(s.plt(13, 12, 0, 0, &plt), 3);
        EXPECT_NEAR(plt, std::cbrt((10 * 1.0 + 8.0) / 11), 1e-12); // records 3-13 lie inside the window
    }
    // One record per window and n of 1; n below 1.
    {
        const Serie s({0.5, 0.7}, 600);
        double plt = -1;
        // With a window of 0 s, the record itself is the only one inside, which is a full window
        // for n of 1.
        EXPECT_EQ(CalcularPlt(1, s.pst.data(), s.tiempos.data(), 1, s.marcas.data(), 0, 0, 0, &plt), 1);
        EXPECT_DOUBLE_EQ(plt, 0.7);
        plt = -1;
        EXPECT_EQ(s.plt(1, 0, 0, 0, &plt), 0);
        EXPECT_EQ(s.plt(1, -3, 0, 0, &plt), 0);
        EXPECT_EQ(plt, -1);
    }
}

// Answer 2 means that a mark voided the window and nothing was written. Bit 0 applies to all three
// phases; bits 1, 2 and 3 apply to phases 0, 1 and 2, so 0x04 voids phase 1 and leaves 0 and 2
// alone.
TEST(CalcularPlt, MarkedRecordsVoidTheWindowOnlyWhenDiscarding) {
    struct Caso {
        unsigned char marca;
        int descartar;
        int fase;
        int respuesta;
    };
    const Caso casos[] = {
        {0x01, 1, 0, 2}, {0x01, 1, 1, 2}, {0x01, 1, 2, 2}, // bit 0: every phase
        {0x02, 1, 0, 2}, {0x02, 1, 1, 1}, {0x02, 1, 2, 1}, //
        {0x04, 1, 1, 2}, {0x04, 1, 0, 1}, {0x04, 1, 2, 1}, //
        {0x08, 1, 2, 2}, {0x08, 1, 0, 1}, {0x08, 1, 1, 1}, //
        {0x0F, 0, 0, 1}, {0x01, 0, 2, 1},                  // not discarding
        {0xF0, 1, 0, 1},                                   // bits the routine does not read
    };
    for (const Caso& c : casos) {
        Serie s(std::vector<double>(12, 1.5), 600);
        s.marcas[5] = c.marca;
        double plt = -1;
        EXPECT_EQ(s.plt(11, 12, c.descartar, c.fase, &plt), c.respuesta)
            << int(c.marca) << " " << c.descartar << " " << c.fase;
        EXPECT_NEAR(plt, c.respuesta == 2 ? -1 : 1.5, 1e-12);
    }
    // A mark outside the window counts for nothing.
    Serie s(std::vector<double>(13, 1.5), 600);
    // Record 0 lies exactly two hours before record 12. The window excludes its own start, so
    // records 1 to 12 fill it and the mark isn't seen.
    s.marcas[0] = 0x01;
    double plt = -1;
    EXPECT_EQ(s.plt(12, 12, 1, 0, &plt), 1);
    // No mark bytes at all: nothing is marked.
    EXPECT_EQ(CalcularPlt(12, s.pst.data(), s.tiempos.data(), 12, nullptr, 1, 7200, 0, &plt), 1);
}

TEST(CalcularPlt, NoDataRecordsAreLeftOutAndAnswerThree) {
    // One missing measurement leaves eleven values, so the window counts as incomplete, just as
    // with a gap in the times. The mean stays 1.0 only if the missing one is left out of both the
    // sum and the count.
    Serie s(std::vector<double>(12, 1.0), 600);
    s.pst[4] = kSinDato;
    double plt = -1;
    EXPECT_EQ(s.plt(11, 12, 0, 0, &plt), 3);
    EXPECT_DOUBLE_EQ(plt, 1.0);

    // A window of nothing but missing measurements writes nothing.
    Serie vacia(std::vector<double>(12, kSinDato), 600);
    // Answer 3 alone therefore doesn't promise a result; a caller has to set the output beforehand
    // to tell the two cases apart.
    plt = -1;
    EXPECT_EQ(vacia.plt(11, 12, 0, 0, &plt), 3);
    EXPECT_EQ(plt, -1);
}

TEST(DiasEntreFechas, AgreesWithPythonDatetime) {
    const std::vector<std::string> lineas = oracle("dias");
    ASSERT_GE(lineas.size(), 4000u);
    int fallos = 0;
    for (const std::string& l : lineas) {
        std::istringstream in(l);
        int a[6];
        std::string igual;
        int esperado = 0;
        in >> a[0] >> a[1] >> a[2] >> a[3] >> a[4] >> a[5] >> igual >> esperado;
        const int r = DiasEntreFechas(a[0], a[1], a[2], a[3], a[4], a[5]);
        // Just the first five differences are printed; the rest are counted, so one broken rule
        // doesn't flood the log with thousands of lines.
        if (r != esperado && ++fallos <= 5) ADD_FAILURE() << l << " gave " << r;
    }
    EXPECT_EQ(fallos, 0);
}

// The end date comes first in the call. 1900 has no 29 February while 2000 has one, so the same
// two dates are 1 and 2 days apart. The answer -1 is ambiguous: it is the true difference for an
// end one day early and also the answer for a date that doesn't exist.
TEST(DiasEntreFechas, CalendarEdges) {
    struct Caso {
        int fin[3];
        int inicio[3];
        int dias;
    };
    const Caso casos[] = {
        {{2024, 3, 1}, {2024, 2, 28}, 2},   {{2023, 3, 1}, {2023, 2, 28}, 1},
        {{2023, 3, 1}, {2023, 1, 31}, 29},  {{2000, 3, 1}, {2000, 2, 28}, 2},
        {{1900, 3, 1}, {1900, 2, 28}, 1},   {{2001, 3, 1}, {2000, 3, 1}, 365},
        {{2000, 3, 1}, {1999, 3, 1}, 366},  {{2024, 2, 1}, {2024, 1, 31}, 1},
        {{2024, 5, 5}, {2024, 5, 5}, 0},    {{2024, 5, 5}, {2024, 5, 6}, -1},
        {{2023, 12, 31}, {2024, 1, 1}, -1}, {{2100, 12, 31}, {1900, 1, 1}, 73413},
        {{2023, 2, 29}, {2023, 1, 1}, -1},  {{2024, 13, 1}, {2024, 1, 1}, -1}, // dates that do not exist
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DiasEntreFechas(c.fin[0], c.fin[1], c.fin[2], c.inicio[0], c.inicio[1], c.inicio[2]),
                  c.dias)
            << c.inicio[0] << "-" << c.inicio[1] << "-" << c.inicio[2] << " to " << c.fin[0] << "-"
            << c.fin[1] << "-" << c.fin[2];
}

TEST(FormatearValor, Cases) {
    struct Caso {
        double valor;
        int decimales;
        std::string texto;
    };
    // Nine decimals are the most that are written: 15 is cut to 9, but from 16 on, and below 0,
    // the value is written without decimals. Missing, infinite and not-a-number values give "?",
    // and so does a magnitude too large: 1.2345678e13 is still written, 1.23456789e13 is not.
    const Caso casos[] = {
        {3.14159, 2, "3.14"},
        {3.14159, 0, "3"},
        {-2.5, 1, "-2.5"},
        {1.0 / 3, 8, "0.33333333"},
        {1.0 / 3, 9, "0.333333333"},
        {1.0 / 3, 15, "0.333333333"},
        {1.0 / 3, 16, "0"},
        {3.14159, 20, "3"},
        {3.14159, -1, "3"}, // a driver's negative count
        {kSinDato, 2, "?"},
        {-9999.90001, 1, "-9999.9"},
        {std::nan(""), 2, "?"},
        {1.23456789e13, 0, "?"},
        {-1.23456789e13, 0, "?"},
        {1.2345678e13, 0, "12345678000000"},
        {std::numeric_limits<double>::infinity(), 1, "?"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormatearValor(c.valor, c.decimales), c.texto) << c.valor << " " << c.decimales;
}

TEST(ValorEscalado, ExactDecimalScaling) {
    struct Caso {
        std::string texto;
        int potencia;
        int32_t valor;
    };
    // potencia is the number of places the decimal point moves, and both point and comma are
    // accepted. Digits beyond those places are dropped, not rounded: "4.35" with 1 gives 43.
    // Reading stops at a foreign character, so "12a5" is 12 and gives 120. A result beyond 32 bits
    // stays at INT32_MAX, and a text without digits gives 0.
    const Caso casos[] = {
        {"1.25", 3, 1250},
        {"1,25", 3, 1250},
        {"1.005", 3, 1005}, // 1.005 * 1000 is 1004.99... in binary
        {"4.35", 1, 43},
        {"115.0", 1, 1150},
        {"12,5", 1, 125},
        {"0.0019", 3, 1}, // truncated
        {"7", 3, 7000},
        {".5", 1, 5},
        {"5.", 1, 50},
        {"", 3, 0},
        {".", 3, 0},
        {"99999", 3, 99999000},
        {"9999999999", 3, INT32_MAX},
        {"12a5", 1, 120},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fx::views::valorEscalado(c.texto, c.potencia), c.valor) << c.texto << " " << c.potencia;
}

} // namespace

/*
 * Checks the merging of several time series into one common time axis, first on hand-written cases
 * and then on random ones worked out by a Python script. Series are written as plain minute
 * numbers, and cargar turns them into three parallel lists of stamps, values and interval
 * boundaries. The merge rewrites those lists in place and returns the number of rows. tiemposDe
 * and valoresDe then read a single series back for comparison. Index i has to mean the same series
 * in all three lists.
 */
#include "views/shared/FusionSeries.h"

#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What a merged row holds for a series that has no record at that stamp. The tests compare it for
// exact equality, so it must be the same double that the merge writes.
constexpr double kNada = -9999.9;

// Whole minutes from 2024-01-01 00:00 (within January).
TTiempo minuto(int m) { return TTiempo(2024, 1, 1 + m / 1440, m % 1440 / 60, m % 60, 0, -1); }

// Each call adds one array to the list, so the order of the calls sets the series index. An empty
// vector still adds its array with a count of zero, which keeps the lists parallel.
void entrarTiempos(TValorMultiple& l, const std::vector<int>& minutos) {
    std::vector<TTiempo> t;
    for (int m : minutos)
        t.push_back(minuto(m));
    l.EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
}

void entrarValores(TValorMultiple& l, const std::vector<double>& v) {
    l.EntrarValor(v.data(), sizeof(double), static_cast<int>(v.size()), TIPO_DOBLE);
}

// Reads the stamps of series i. It moves the list's current position, on which DamePuntero
// depends, so a pointer or position taken earlier should not be relied on afterwards.
std::vector<TTiempo> tiemposDe(TValorMultiple& l, int i) {
    l.Posicionar(i);
    int tam = 0, num = 0;
    const void* p = l.DamePuntero(&tam, &num);
    std::vector<TTiempo> t(num > 0 ? num : 0);
    // An empty series may give no pointer, and memcpy must not get a null one even for zero bytes.
    if (p && num > 0)
        std::memcpy(t.data(), p, t.size() * sizeof(TTiempo));
    return t;
}

// Reads the values of series i and also checks that they are stored as doubles. Type, count and
// elements all refer to the array selected by Posicionar, so that call comes first.
std::vector<double> valoresDe(TValorMultiple& l, int i) {
    l.Posicionar(i);
    EXPECT_EQ(l.DameTipo(), TIPO_DOBLE);
    std::vector<double> v;
    for (int k = 0; k < l.DameNumero(); ++k)
        v.push_back(l.DameDouble(k));
    return v;
}

std::vector<TTiempo> aTiempos(const std::vector<int>& m) {
    std::vector<TTiempo> t;
    for (int x : m)
        t.push_back(minuto(x));
    return t;
}

// One input series in short form: stamps in minutes, values, and interval boundaries in minutes.
// The member order matters because the cases fill it by position. v may be shorter or longer than
// t, which some cases use on purpose.
struct Serie {
    std::vector<int> t;
    std::vector<double> v;
    std::vector<int> b;
};

// Enters one array per series into each of the three lists, empty ones included, so that a series
// without records still keeps its index.
void cargar(TValorMultiple& tiempos, TValorMultiple& valores, TValorMultiple& intervalos,
            const std::vector<Serie>& series) {
    for (const Serie& s : series) {
        entrarTiempos(tiempos, s.t);
        entrarValores(valores, s.v);
        entrarTiempos(intervalos, s.b);
    }
}

} // namespace

// The repeated-stamp case shows how records pair up. Stamps 10, 10, 20 against 10, 20 give three
// rows: the second series' only record at 10 goes to the first row, the next row gets kNada, and 8
// lands at 20.
TEST(FusionarSeries, EdgeCases) {
    struct Caso {
        const char* que;
        std::vector<Serie> series;
        int filas;
        // The common axis, expected in the stamps of each series after the merge.
        std::vector<int> tiempos;
        // One inner vector per series, each as long as filas, with kNada where the series has no
        // value.
        std::vector<std::vector<double>> valores;
    } casos[] = {
        {"identical stamps: no value becomes no data",
         {{{10, 20, 30}, {1, 2, 3}, {10, 30}}, {{10, 20, 30}, {4, 5, 6}, {10, 30}}},
         3,
         {10, 20, 30},
         {{1, 2, 3}, {4, 5, 6}}},
        {"identical stamps, a values array short of them: the rest is no data",
         {{{10, 20, 30}, {1, 2}, {}}, {{10, 20, 30}, {4, 5, 6}, {}}},
         3,
         {10, 20, 30},
         {{1, 2, kNada}, {4, 5, 6}}},
        {"identical stamps, more values than stamps: those beyond are left out",
         {{{10, 20}, {1, 2, 3}, {}}, {{10, 20}, {4, 5}, {}}},
         2,
         {10, 20},
         {{1, 2}, {4, 5}}},
        {"disjoint stamps: rows are the sum, one real value each",
         {{{10, 30}, {1, 3}, {10, 30}}, {{20, 40}, {2, 4}, {20, 40}}},
         4,
         {10, 20, 30, 40},
         {{1, kNada, 3, kNada}, {kNada, 2, kNada, 4}}},
        {"a repeated stamp gives two rows",
         {{{10, 10, 20}, {1, 2, 3}, {}}, {{10, 20}, {7, 8}, {}}},
         3,
         {10, 10, 20},
         {{1, 2, 3}, {7, kNada, 8}}},
        {"one series without records",
         {{{}, {}, {}}, {{5, 6}, {1, 2}, {}}},
         2,
         {5, 6},
         {{kNada, kNada}, {1, 2}}},
        {"three series, shared and distinct stamps",
         {{{1, 3}, {1, 3}, {}}, {{2, 3}, {20, 30}, {}}, {{3, 4}, {300, 400}, {}}},
         4,
         {1, 2, 3, 4},
         {{1, kNada, 3, kNada}, {kNada, 20, 30, kNada}, {kNada, kNada, 300, 400}}},
    };
    for (const Caso& c : casos) {
        TValorMultiple tiempos, valores, intervalos;
        cargar(tiempos, valores, intervalos, c.series);
        EXPECT_EQ(FusionarSeries(&tiempos, &valores, &intervalos), c.filas) << c.que;
        const int n = static_cast<int>(c.series.size());
        // These stop the test on a mismatch, because the loop below positions each list at every
        // index up to n.
        ASSERT_EQ(tiempos.ObtNumArrays(), n) << c.que;
        ASSERT_EQ(valores.ObtNumArrays(), n) << c.que;
        ASSERT_EQ(intervalos.ObtNumArrays(), n) << c.que;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(tiemposDe(tiempos, i), aTiempos(c.tiempos)) << c.que << " series " << i;
            EXPECT_EQ(valoresDe(valores, i), c.valores[i]) << c.que << " series " << i;
            // The boundaries are only compared between series here. Their contents are checked in
            // the random test below.
            EXPECT_EQ(tiemposDe(intervalos, i), tiemposDe(intervalos, 0)) << c.que << " series " << i;
        }
    }
}

TEST(FusionarSeries, OneSeriesStaysAsItIs) {
    TValorMultiple tiempos, valores, intervalos;
    entrarTiempos(tiempos, {1, 2, 3});
    // Floats show whether a lone series is left alone: a merge that rewrote the values as doubles
    // would change the type checked below.
    const float v[] = {1.5f, 2.5f, 3.5f};
    valores.EntrarValor(v, sizeof(float), 3, TIPO_FLOTANTE);
    entrarTiempos(intervalos, {1, 3});
    EXPECT_EQ(FusionarSeries(&tiempos, &valores, &intervalos), 3);
    valores.Posicionar(0);
    EXPECT_EQ(valores.DameTipo(), TIPO_FLOTANTE);
    EXPECT_EQ(tiemposDe(intervalos, 0), aTiempos({1, 3}));

    // Lists without arrays give zero rows. The same list serves as stamps and values, and the
    // intervals pointer may be null.
    TValorMultiple vacios;
    EXPECT_EQ(FusionarSeries(&vacios, &vacios, nullptr), 0);
    // Both calls reuse the lists of the first merge and expect its 3 rows again, which holds
    // because a single series is left as it was.
    EXPECT_EQ(FusionarVariables(&tiempos, &valores, &intervalos), 3);
    EXPECT_EQ(FusionarTiempos(&tiempos, &valores, &intervalos), 3);
}

// Integer and float arrays in one list come back as doubles. Stamps {1, 2} and {2} give two rows,
// so the second series reads kNada at 1 and 0.5 at 2. The interval list is left without arrays.
TEST(FusionarSeries, OtherValueTypesAreReadAsDoubles) {
    TValorMultiple tiempos, valores, intervalos;
    entrarTiempos(tiempos, {1, 2});
    entrarTiempos(tiempos, {2});
    const int32_t e[] = {7, 8};
    valores.EntrarValor(e, sizeof(int32_t), 2, TIPO_ENTERO);
    const float f[] = {0.5f};
    valores.EntrarValor(f, sizeof(float), 1, TIPO_FLOTANTE);
    EXPECT_EQ(FusionarSeries(&tiempos, &valores, &intervalos), 2);
    EXPECT_EQ(valoresDe(valores, 0), (std::vector<double>{7, 8}));
    EXPECT_EQ(valoresDe(valores, 1), (std::vector<double>{kNada, 0.5}));

    // The same with one time axis.
    TValorMultiple mismos, enteros;
    entrarTiempos(mismos, {1, 2});
    entrarTiempos(mismos, {1, 2});
    enteros.EntrarValor(e, sizeof(int32_t), 2, TIPO_ENTERO);
    entrarValores(enteros, {3.5, 4.5});
    // Identical stamps need no new rows, yet the integers must still become doubles, since
    // valoresDe checks the type.
    EXPECT_EQ(FusionarSeries(&mismos, &enteros, nullptr), 2);
    EXPECT_EQ(valoresDe(enteros, 0), (std::vector<double>{7, 8}));
    EXPECT_EQ(valoresDe(enteros, 1), (std::vector<double>{3.5, 4.5}));
    EXPECT_EQ(tiemposDe(mismos, 1), aTiempos({1, 2}));
}

// Against a transcription of the routine's steps, boundaries included, on random series; the last 100 share one
// time axis, as the series of one file do.
TEST(FusionarSeries, AgreesWithTheStepByStepTranscription) {
    std::string salida;
    const std::string cmd =
        std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/shared/fusion_oracle.py 106 400 100";
    // Without the script's output there is nothing to compare, so a non-zero exit code ends the
    // test.
    ASSERT_EQ(fxtest::run(cmd, &salida), 0) << cmd;
    std::istringstream in(salida);
    std::string linea;
    int casos = 0;
    // Reads the remaining words of a line as integers. The caller takes the leading key off first;
    // a line with nothing more gives an empty vector.
    auto enteros = [](std::istringstream& l) {
        std::vector<int> v;
        for (std::string w; l >> w;)
            v.push_back(std::stoi(w));
        return v;
    };
    // Each case is a fixed run of lines: the header with the series count, the t, v and b lines of
    // all series, the row count, the merged stamps, one value line per series and the merged
    // boundaries. The reads below must keep to that order.
    while (std::getline(in, linea)) {
        std::istringstream cab(linea);
        std::string palabra;
        int n = 0;
        cab >> palabra >> n;
        ASSERT_EQ(palabra, "case") << linea;
        std::vector<Serie> series(n);
        for (char clave : {'t', 'v', 'b'})
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(std::getline(in, linea));
                std::istringstream l(linea);
                char k = 0;
                int j = -1;
                l >> k >> j;
                // Stops at the first line that is out of step, before its numbers are taken for
                // another field.
                ASSERT_EQ(k, clave) << linea;
                const std::vector<int> v = enteros(l);
                if (clave == 't')
                    series[j].t = v;
                else if (clave == 'v')
                    series[j].v.assign(v.begin(), v.end());
                else
                    series[j].b = v;
            }
        ASSERT_TRUE(std::getline(in, linea));
        int filas = -1;
        {
            std::istringstream l(linea);
            l >> palabra >> filas;
        }
        ASSERT_TRUE(std::getline(in, linea));
        std::istringstream lt(linea);
        lt >> palabra;
        const std::vector<int> filasT = enteros(lt);
        std::vector<std::vector<double>> esperados(n);
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(std::getline(in, linea));
            std::istringstream l(linea);
            int j = -1;
            l >> palabra >> j;
            // "N" marks a row where the series has no value; other words are integers.
            for (std::string w; l >> w;)
                esperados[i].push_back(w == "N" ? kNada : std::stoi(w));
        }
        ASSERT_TRUE(std::getline(in, linea));
        std::istringstream lb(linea);
        lb >> palabra;
        const std::vector<int> fronteras = enteros(lb);

        TValorMultiple tiempos, valores, intervalos;
        cargar(tiempos, valores, intervalos, series);
        const std::string caso = "case " + std::to_string(casos);
        EXPECT_EQ(FusionarSeries(&tiempos, &valores, &intervalos), filas) << caso;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(tiemposDe(tiempos, i), aTiempos(filasT)) << caso;
            EXPECT_EQ(valoresDe(valores, i), esperados[i]) << caso << " series " << i;
            // The merged boundaries are expected in every series, not just the first.
            EXPECT_EQ(tiemposDe(intervalos, i), aTiempos(fronteras)) << caso << " series " << i;
        }
        ++casos;
    }
    // 400 plus 100 cases, as asked for in the command. Without this count, empty or cut-off output
    // would pass with nothing compared.
    EXPECT_EQ(casos, 500);
}

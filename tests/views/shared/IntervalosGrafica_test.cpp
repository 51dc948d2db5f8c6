/*
 * Checks how rows of time stamps are split into pages, each given by its first and last row index,
 * both included. Pages come from start and end pairs, from interval boundaries, or from calendar
 * periods chosen by a level number. Most expected pages are written by hand, weeks are compared
 * with a Python script, and a random test passes merged series on to the paging. The last test
 * goes the other way and looks up the page that belongs to an anchor time.
 */
#include "views/shared/IntervalosGrafica.h"

#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "views/shared/FusionSeries.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using fx::views::CalcularLimites;
using fx::views::Limite;
using fx::views::LimitesPorNivel;

namespace {

// Counts hours from midnight on 1 March 2024, so h(30) is 06:00 on 2 March. The day is not carried
// into the next month, so hora has to stay below 744.
TTiempo h(int hora) { return TTiempo(2024, 3, 1 + hora / 24, hora % 24, 0, 0, -1); }

std::vector<TTiempo> horas(std::vector<int> v) {
    std::vector<TTiempo> t;
    for (int x : v)
        t.push_back(h(x));
    return t;
}

} // namespace

// Here a pair opens at a point with its start stamp and closes at the last of the points with its
// end stamp: points 0, 1, 1, 1, 2 with the pair 0, 1 give rows 0 to 3. When start and end are
// equal it closes on the first match, so of points 0, 0 only row 0 is taken. An end that is not
// reached closes at the last point.
TEST(CalcularLimites, PairsOverThePoints) {
    struct Caso {
        const char* que;
        std::vector<int> puntos;
        std::vector<int> pares;
        std::vector<Limite> limites;
    } casos[] = {
        {"two intervals, points between them skipped", {0, 1, 2, 3, 4, 5, 6}, {0, 2, 4, 6}, {{0, 2}, {4, 6}}},
        {"the end closes at the last of its run", {0, 1, 1, 1, 2}, {0, 1}, {{0, 3}}},
        {"equal start and end close at once", {0, 0, 1}, {0, 0, 1, 1}, {{0, 0}, {2, 2}}},
        {"points run out while open", {0, 1, 2}, {1, 9}, {{1, 2}}},
        {"a pair matching no point is left out", {0, 1, 2, 3}, {0, 1, 7, 8, 2, 3}, {{0, 1}, {2, 3}}},
        {"no pairs", {0, 1}, {}, {}},
    };
    for (const Caso& c : casos) {
        const std::vector<TTiempo> t = horas(c.puntos), p = horas(c.pares);
        // The last argument counts pairs, not stamps, hence the division by two.
        EXPECT_EQ(CalcularLimites(t.data(), static_cast<int>(t.size()), p.data(), static_cast<int>(p.size() / 2)),
                  c.limites)
            << c.que;
    }
}

// Levels 0, 2, 3 and 4 split by month, day, hour and not at all. The last row has the month, day
// and hour of the one before it but lies a year later, so a split that ignored the year would join
// them.
TEST(LimitesPorNivel, MonthsDaysHoursAndNone) {
    const std::vector<TTiempo> t = {TTiempo(2024, 1, 31, 23, 0, 0, -1), TTiempo(2024, 2, 1, 0, 0, 0, -1),
                                    TTiempo(2024, 2, 1, 0, 30, 0, -1), TTiempo(2024, 2, 1, 5, 0, 0, -1),
                                    TTiempo(2025, 2, 1, 5, 0, 0, -1)};
    const int n = static_cast<int>(t.size());
    EXPECT_EQ(LimitesPorNivel(t.data(), n, 0), (std::vector<Limite>{{0, 0}, {1, 3}, {4, 4}}));
    EXPECT_EQ(LimitesPorNivel(t.data(), n, 2), (std::vector<Limite>{{0, 0}, {1, 3}, {4, 4}}));
    // 00:00 and 00:30 share an hour and stay on one page, while 05:00 starts another.
    EXPECT_EQ(LimitesPorNivel(t.data(), n, 3), (std::vector<Limite>{{0, 0}, {1, 2}, {3, 3}, {4, 4}}));
    EXPECT_EQ(LimitesPorNivel(t.data(), n, 4), (std::vector<Limite>{{0, 4}}));
    EXPECT_TRUE(LimitesPorNivel(t.data(), 0, 2).empty());
}

TEST(LimitesPorNivel, WeeksAgreeWithPythonsMondayWeeks) {
    std::string salida;
    const std::string cmd =
        std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/shared/semanas_horas_oracle.py 7";
    ASSERT_EQ(fxtest::run(cmd, &salida), 0) << cmd;
    std::istringstream in(salida);
    std::vector<TTiempo> t;
    std::vector<int> inicios;
    for (std::string linea; std::getline(in, linea);) {
        std::istringstream l(linea);
        // The script prints one stamp per line as year, month, day and hour, and a "starts" line
        // with the row index at which each week begins.
        if (linea.rfind("starts", 0) == 0) {
            std::string w;
            l >> w;
            for (int i; l >> i;)
                inicios.push_back(i);
            continue;
        }
        int y, m, d, hh;
        l >> y >> m >> d >> hh;
        t.emplace_back(y, m, d, hh, 0, 0, -1);
    }
    // Makes sure the script delivered a long run of stamps, so that two nearly empty lists cannot
    // agree by accident.
    ASSERT_GT(t.size(), 2000u);
    std::vector<int> obtenidos;
    // Only the first rows are compared.
    for (const Limite& x : LimitesPorNivel(t.data(), static_cast<int>(t.size()), 1))
        obtenidos.push_back(x.primero);
    EXPECT_EQ(obtenidos, inicios);
}

// Unlike the pairs above, these boundaries need not match any stamp. Points 5, 7 and 12 fall
// within 0 to 20 and give rows 0 to 2; 31 and 44 fall within 30 to 50 and give rows 3 and 4. Both
// bounds are included: two points at 3 belong to the interval 0 to 3, and a lone begin at 2 takes
// the point at 2.
TEST(CalcularLimites, PairsTakeThePointsInsideTheirRange) {
    // Stamps in minutes after a fixed hour, so that event starts fall strictly between the bounds.
    auto m = [](std::vector<int> v) {
        std::vector<TTiempo> t;
        for (int x : v)
            t.emplace_back(2024, 3, 1, 10 + x / 60, x % 60, 0, -1);
        return t;
    };
    struct Caso {
        const char* que;
        std::vector<int> puntos;
        std::vector<int> fronteras; // begins and ends alternating; an odd count leaves the last one open
        std::vector<Limite> limites;
    } casos[] = {
        {"event starts strictly inside the bounds", {5, 7, 12, 31, 44}, {0, 20, 30, 50}, {{0, 2}, {3, 4}}},
        {"points between two intervals are in neither", {1, 25, 26, 35}, {0, 20, 30, 50}, {{0, 0}, {3, 3}}},
        {"an interval without points makes no page", {1, 2, 40}, {0, 5, 10, 20, 30, 50}, {{0, 1}, {2, 2}}},
        {"an odd last begin runs to the last point", {1, 2, 40, 90, 91}, {0, 5, 30}, {{0, 1}, {2, 4}}},
        {"a lone begin holds every later point", {1, 2, 3}, {2}, {{1, 2}}},
        {"two points of one stamp both belong", {3, 3, 8}, {0, 3, 5, 9}, {{0, 1}, {2, 2}}},
        {"no boundaries", {1, 2}, {}, {}},
    };
    for (const Caso& c : casos) {
        const std::vector<TTiempo> t = m(c.puntos), f = m(c.fronteras);
        // The count passed is that of single boundaries, not of pairs, because an odd count is
        // what marks a last interval without an end.
        EXPECT_EQ(fx::views::LimitesDeFronteras(t.data(), static_cast<int>(t.size()), f.data(),
                                                static_cast<int>(f.size())),
                  c.limites)
            << c.que;
    }
}

TEST(CalcularLimites, MergedOverlappingFilesGiveOrderedDisjointPages) {
    // Random files of one series whose recording intervals overlap, merged the way the windows merge them.
    std::mt19937 azar(71);
    // The generator starts from a fixed seed, so each run goes through the same 40 rounds and the
    // round number in a failure message can be reproduced.
    for (int vuelta = 0; vuelta < 40; ++vuelta) {
        TValorMultiple tiempos, valores, intervalos;
        const int ficheros = 2 + static_cast<int>(azar() % 3);
        for (int f = 0; f < ficheros; ++f) {
            std::vector<TTiempo> t, b;
            std::vector<double> v;
            int x = static_cast<int>(azar() % 50);
            // Each file gets three intervals of 1 to 20 hourly points, with boundaries at the
            // first and last of them. A length of 1 makes both boundaries equal.
            for (int k = 0; k < 3; ++k) {
                const int largo = 1 + static_cast<int>(azar() % 20);
                b.push_back(h(x));
                for (int i = 0; i < largo; ++i) {
                    t.push_back(h(x + i));
                    v.push_back(i);
                }
                b.push_back(h(x + largo - 1));
                // Moves past the interval plus a gap of 0 to 9 hours. Stamps therefore rise
                // strictly within a file, and overlaps arise only between files.
                x += largo + static_cast<int>(azar() % 10);
            }
            tiempos.EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
            valores.EntrarValor(v.data(), sizeof(double), static_cast<int>(v.size()), TIPO_DOBLE);
            intervalos.EntrarValor(b.data(), sizeof(TTiempo), static_cast<int>(b.size()), TIPO_TIEMPO);
        }
        const int filas = FusionarSeries(&tiempos, &valores, &intervalos);
        // After the merge all series share one axis and one set of boundaries, so series 0 stands
        // for the rest. The list must be positioned before its pointer is taken.
        tiempos.Posicionar(0);
        const auto* t = static_cast<const TTiempo*>(tiempos.DamePuntero());
        intervalos.Posicionar(0);
        const auto* b = static_cast<const TTiempo*>(intervalos.DamePuntero());
        // DameNumero counts the boundaries of the array positioned just above.
        const std::vector<Limite> l = fx::views::LimitesDeFronteras(t, filas, b, intervalos.DameNumero());
        // The lowest row at which the next page may start. Rows between pages are allowed, but a
        // page that overlaps or goes back fails the first check below.
        int siguiente = 0;
        for (const Limite& x : l) {
            EXPECT_LE(siguiente, x.primero) << vuelta;
            EXPECT_LE(x.primero, x.ultimo) << vuelta;
            EXPECT_LT(x.ultimo, filas) << vuelta;
            siguiente = x.ultimo + 1;
        }
    }
}

// An anchor need not match a row exactly, only its period at the given level: 9 February finds the
// February page although no row has that day. If no row matches, as with 07:00 at hour level, the
// result is page 0.
TEST(PaginaDeAncla, FindsThePageOfTheAnchorsPeriod) {
    const std::vector<TTiempo> t = {TTiempo(2024, 1, 31, 23, 0, 0, -1), TTiempo(2024, 2, 1, 0, 0, 0, -1),
                                    TTiempo(2024, 2, 1, 0, 30, 0, -1), TTiempo(2024, 2, 1, 5, 0, 0, -1),
                                    TTiempo(2025, 2, 1, 5, 0, 0, -1)};
    const int n = static_cast<int>(t.size());
    struct Caso {
        int nivel;
        TTiempo ancla;
        int pagina;
    } casos[] = {
        {0, TTiempo(2024, 2, 9, 0, 0, 0, -1), 1},  // the month is enough
        {2, TTiempo(2024, 2, 1, 5, 0, 0, -1), 1},  // the day
        {3, TTiempo(2024, 2, 1, 5, 0, 0, -1), 2},  // the hour
        {3, TTiempo(2024, 2, 1, 7, 0, 0, -1), 0},  // no row of that hour
        {1, TTiempo(2025, 2, 1, 0, 0, 0, -1), 1},  // weeks: the same date
        {5, TTiempo(2024, 2, 1, 0, 30, 0, -1), 1}, // intervals: the whole stamp
    };
    for (const Caso& c : casos) {
        // Level 5 stands for recording intervals, which do not follow from the calendar, so its
        // pages are written out here. The anchor 00:30 is row 2, inside rows 1 to 3, hence page 1.
        const std::vector<Limite> p = c.nivel == 5 ? std::vector<Limite>{{0, 0}, {1, 3}, {4, 4}}
                                                   : LimitesPorNivel(t.data(), n, c.nivel);
        EXPECT_EQ(fx::views::PaginaDeAncla(t.data(), n, p, c.nivel, c.ancla), c.pagina) << c.nivel;
    }
    // With no rows and no pages the result is still 0, so a caller cannot take 0 as proof that a
    // page exists.
    EXPECT_EQ(fx::views::PaginaDeAncla(nullptr, 0, {}, 2, t[0]), 0);
}

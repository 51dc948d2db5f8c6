#include "views/shared/IntervalosGrafica.h"

#include "framework/values/TTiempo.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using fx::views::CalcularLimites;
using fx::views::Limite;
using fx::views::LimitesPorNivel;

namespace {

TTiempo h(int hora) { return TTiempo(2024, 3, 1 + hora / 24, hora % 24, 0, 0, -1); }

std::vector<TTiempo> horas(std::vector<int> v) {
    std::vector<TTiempo> t;
    for (int x : v)
        t.push_back(h(x));
    return t;
}

} // namespace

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
        EXPECT_EQ(CalcularLimites(t.data(), static_cast<int>(t.size()), p.data(), static_cast<int>(p.size() / 2)),
                  c.limites)
            << c.que;
    }
}

TEST(LimitesPorNivel, MonthsDaysHoursAndNone) {
    const std::vector<TTiempo> t = {TTiempo(2024, 1, 31, 23, 0, 0, -1), TTiempo(2024, 2, 1, 0, 0, 0, -1),
                                    TTiempo(2024, 2, 1, 0, 30, 0, -1), TTiempo(2024, 2, 1, 5, 0, 0, -1),
                                    TTiempo(2025, 2, 1, 5, 0, 0, -1)};
    const int n = static_cast<int>(t.size());
    EXPECT_EQ(LimitesPorNivel(t.data(), n, 0), (std::vector<Limite>{{0, 0}, {1, 3}, {4, 4}}));
    EXPECT_EQ(LimitesPorNivel(t.data(), n, 2), (std::vector<Limite>{{0, 0}, {1, 3}, {4, 4}}));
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
    ASSERT_GT(t.size(), 2000u);
    std::vector<int> obtenidos;
    for (const Limite& x : LimitesPorNivel(t.data(), static_cast<int>(t.size()), 1))
        obtenidos.push_back(x.primero);
    EXPECT_EQ(obtenidos, inicios);
}

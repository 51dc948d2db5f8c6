/*
 * Checks how energy values become text, how unit names map to powers of ten, and how ModeloEnergia
 * scales readings for display. Readings are first brought to the base unit, and one multiplier for
 * the whole model then takes them to the shown unit. Two numberings of units meet here: the
 * constructor takes a setting, where 0 keeps the unit's own prefix, 1 is u and 5 is M, while
 * CambiarUnidad takes an option that runs the other way, from 0 for M.
 */
#include "views/energy/UnidadesEnergia.h"

#include "views/energy/ModeloEnergia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace fx::energia;

namespace {

// The readings are 1.0 and 2.0 in whatever unit is given, one hour apart, so that hour holds 1 of
// that unit. `decimales` counts in this stored unit, not in the one shown.
SerieEnergia serie(const std::string& unidad, int32_t decimales) {
    SerieEnergia s;
    s.unidad = unidad;
    s.decimales = decimales;
    s.lecturas = {1.0, 2.0};
    s.tiempos = {TTiempo(2024, 3, 1, 10, 0, 0, -1), TTiempo(2024, 3, 1, 11, 0, 0, -1)};
    return s;
}

} // namespace

TEST(EnergyValueText, Cases) {
    struct Caso {
        double valor;
        uint32_t decimales;
        const char* texto;
    };
    const double limite = 1.23456789e13;
    // -9999.9 marks a missing value, yet -9999.89 is an ordinary number. Doubles near 1.23e13 lie
    // about 0.002 apart, hence the .998 one step inside the limit. Asking for 12 or 15 decimals
    // yields nine, but 16 drops to none, so 1.5 becomes "2".
    const Caso casos[] = {
        {-9999.9, 0, "?"},
        {-9999.9, 5, "?"},
        {-9999.89, 2, "-9999.89"},
        {limite, 2, "?"},
        {-limite, 2, "?"},
        {std::nextafter(limite, 0.0), 3, "12345678899999.998"},
        {std::nextafter(-limite, 0.0), 3, "-12345678899999.998"},
        {1.23456, 3, "1.235"},
        {0.25, 0, "0"},
        {1.0, 12, "1.000000000"},
        {1.0, 15, "1.000000000"},
        {1.5, 16, "2"},
        {1.25, 4000000000u, "1"},
        {std::numeric_limits<double>::quiet_NaN(), 3, "?"},
    };
    for (const Caso& c : casos) EXPECT_EQ(DameTextoValor(c.valor, c.decimales), c.texto) << c.valor << " " << c.decimales;
}

TEST(EnergyUnits, TableIsExactAndCaseSensitive) {
    struct Caso {
        const char* texto;
        bool conocida;
        bool activa;
        int exponente;
    };
    // An unknown unit gives the same `activa` and `exponente` as varh, so only `conocida` tells
    // the two apart.
    const Caso casos[] = {
        {"uWh", true, true, -6},    {"mWh", true, true, -3},     {"Wh", true, true, 0},
        {"kWh", true, true, 3},     {"MWh", true, true, 6},      {"uvarh", true, false, -6},
        {"mvarh", true, false, -3}, {"varh", true, false, 0},    {"kvarh", true, false, 3},
        {"Mvarh", true, false, 6},  {"KWH", false, false, 0},    {"kVAh", false, false, 0},
        {"", false, false, 0},
    };
    for (const Caso& c : casos) {
        const UnidadEnergia u = DameEscalaUnidad(c.texto);
        EXPECT_EQ(u.conocida, c.conocida) << c.texto;
        EXPECT_EQ(u.activa, c.activa) << c.texto;
        EXPECT_EQ(u.exponente, c.exponente) << c.texto;
    }
}

TEST(EnergyUnits, ShownUnitFollowsTheMultiplier) {
    // The second argument is the multiplier's power of ten and the prefix shown is its opposite:
    // base values times 10^-3 are thousands, so k. The unit passed in gives only its family, which
    // is why MWh with 0 turns into Wh.
    EXPECT_EQ(DameUnidadMostrada("Wh", -3), "kWh");
    EXPECT_EQ(DameUnidadMostrada("kWh", -6), "MWh");
    EXPECT_EQ(DameUnidadMostrada("MWh", 0), "Wh");
    EXPECT_EQ(DameUnidadMostrada("kvarh", 3), "mvarh");
    EXPECT_EQ(DameUnidadMostrada("varh", 6), "uvarh");
    // A unit outside the table keeps its own text, whatever the multiplier.
    EXPECT_EQ(DameUnidadMostrada("kVAh", 0), "kVAh");
    EXPECT_EQ(DameUnidadMostrada("KWH", -3), "KWH");
}

TEST(EnergyUnits, OptionOfANewWindow) {
    // The results are options: 0 is M, 1 is k, 2 no prefix, 4 is u. Wh units follow the first
    // setting and varh units the second, so kvarh with 5 and 0 keeps its own k.
    EXPECT_EQ(DameUnidadEnergia("kWh", 0, 0), 1);
    EXPECT_EQ(DameUnidadEnergia("kWh", 5, 0), 0);
    EXPECT_EQ(DameUnidadEnergia("uWh", 0, 3), 4);
    EXPECT_EQ(DameUnidadEnergia("kvarh", 5, 0), 1);
    EXPECT_EQ(DameUnidadEnergia("kvarh", 0, 1), 4);
    EXPECT_EQ(DameUnidadEnergia("kVAh", 0, 0), 2);
    EXPECT_EQ(DameUnidadEnergia("Mvarh", 9, 0), 0);
}

TEST(EnergyUnits, ScalingAndShownDecimals) {
    struct Caso {
        std::vector<std::string> unidades;
        int32_t unidadWh;
        int32_t unidadVarh;
        double multiplicador;
        const char* mostrada; // of series 0
        int decimales;        // shown, series 0
    };
    // Two decimals in kWh are 2 - 3 = -1 in the base unit; MWh adds 6 and shows 5, while Wh and
    // uWh would fall below zero and show 0. With kvarh and kWh together the Wh setting decides for
    // both.
    const Caso casos[] = {
        {{"kWh"}, 0, 0, 0.001, "kWh", 2},
        {{"kWh"}, 5, 0, 0.000001, "MWh", 5},
        {{"kWh"}, 1, 0, 1000000, "uWh", 0},
        {{"kWh"}, 3, 5, 1, "Wh", 0},
        {{"kvarh"}, 5, 3, 1, "varh", 0},
        {{"kvarh"}, 3, 5, 0.000001, "Mvarh", 5},
        {{"kvarh", "kWh"}, 5, 3, 0.000001, "Mvarh", 5},
        {{"MWh"}, 0, 0, 0.000001, "MWh", 2},
        {{"kWh"}, 7, 0, 0.001, "kWh", 2},   // an index outside 0-5 counts as 0
        {{"kWh"}, -1, 0, 0.001, "kWh", 2},
        {{"KWH"}, 0, 0, 1, "KWH", 2},
    };
    for (const Caso& c : casos) {
        std::vector<SerieEnergia> series;
        for (const std::string& u : c.unidades) series.push_back(serie(u, 2));
        const ModeloEnergia m(series, c.unidadWh, c.unidadVarh);
        EXPECT_DOUBLE_EQ(m.Multiplicador(), c.multiplicador) << c.unidades[0] << " " << c.unidadWh;
        EXPECT_EQ(m.UnidadMostrada(0), c.mostrada) << c.unidades[0] << " " << c.unidadWh;
        EXPECT_EQ(m.DecimalesMostrados(0), c.decimales) << c.unidades[0] << " " << c.unidadWh;
    }
    const ModeloEnergia m({serie("kWh", 2)}, 0, 0);
    EXPECT_DOUBLE_EQ(m.Valor(0, 0), 1000.0);
    EXPECT_DOUBLE_EQ(m.Valor(0, 1), 2000.0);
    // The count stays negative: raised to 0 here, a kWh series shown in kWh would get 3 decimals
    // instead of its 2.
    EXPECT_EQ(m.DecimalesCorregidos(0), -1);
}

TEST(EnergyUnits, ChangeAtRunTime) {
    ModeloEnergia m({serie("kWh", 2)}, 0, 0);
    m.CalcularPeriodo(kNivelHoras, m.DamePeriodoInicial());
    EXPECT_DOUBLE_EQ(m.Resultados()[10], 1.0); // kWh between 10:00 and 11:00
    EXPECT_FALSE(m.CambiarUnidad(-1, 0).hayEnergia);
    EXPECT_FALSE(m.CambiarUnidad(5, 0).hayEnergia);
    const ModeloEnergia::CambioUnidad c = m.CambiarUnidad(2, 0);
    EXPECT_TRUE(c.hayEnergia);
    EXPECT_EQ(c.tituloY, "Wh");
    // The results follow the new unit without another call to CalcularPeriodo.
    EXPECT_DOUBLE_EQ(m.Resultados()[10], 1000.0);
    EXPECT_EQ(m.DecimalesMostrados(0), 0);

    ModeloEnergia otra({serie("kVAh", 2)}, 0, 0);
    EXPECT_FALSE(otra.CambiarUnidad(0, 0).hayEnergia);
    EXPECT_DOUBLE_EQ(otra.Multiplicador(), 1.0);
}

TEST(EnergyUnits, AxisTitleMarksOverGroups) {
    struct Caso {
        std::vector<std::string> unidades;
        int seleccionada;
        const char* titulo; // nullptr: none written
    };
    // One k series before the selected one still leaves a title, two in a row do not, and a series
    // of another group after those two brings it back.
    const Caso casos[] = {
        {{"kWh", "kWh", "Wh"}, 1, "MWh"},
        {{"kWh", "kWh", "kWh"}, 2, nullptr},         // both marks of group k set before it
        {{"kWh", "kWh", "kVAh", "kWh"}, 3, "MWh"},   // the unit outside the table cleared the first marks
        {{"kWh", "Wh", "kvarh"}, 2, "Mvarh"},
        {{"kWh", "kWh", "Wh", "kWh"}, 3, "MWh"},     // group none cleared the first mark of k
        {{"kVAh"}, 0, nullptr},
    };
    for (const Caso& c : casos) {
        std::vector<SerieEnergia> series;
        for (const std::string& u : c.unidades) series.push_back(serie(u, 2));
        ModeloEnergia m(series, 0, 0);
        m.CalcularPeriodo(0, 0);
        const ModeloEnergia::CambioUnidad r = m.CambiarUnidad(0, c.seleccionada);
        if (c.titulo)
            EXPECT_EQ(r.tituloY, c.titulo) << c.seleccionada;
        else
            EXPECT_FALSE(r.tituloY.has_value()) << c.seleccionada;
    }
}

// Decimals: the defaults by code, the unit and decimals choices, event files and the special pages.
#include "drivers/std/series/stdnames.h"
#include "tests/drivers/std/names/namestest.h"

#include <gtest/gtest.h>

using namespace namestest;

namespace {

int decimales(TFileGenSTD& g, int pagina, int propiedad) {
    TValorMultiple r;
    fx::stdfile::LeerDecimales(g, pagina, propiedad, r);
    EXPECT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(tipo(r, 0), TIPO_ENTERO);
    const auto v = enteros(r, 0);
    EXPECT_EQ(v.size(), 1u);
    return v.empty() ? -99 : v[0];
}

int decimales(TFileGenSTD& g, int categoria, int posicion, int) {
    const Celda v = celda(g, categoria, posicion);
    EXPECT_GE(v.variable, 0) << categoria << "/" << posicion;
    return decimales(g, v.pagina, v.variable);
}

// Voltage in tenths (eV -1), current in mA (eA -3), powers in units (eW 0), neutral current in hundredths,
// frequency, harmonics and distortion in hundredths; maximum demand in the unit of active power (391 = 12).
std::vector<fxfix::HeaderValue> cabecera() {
    return {cab(320, -1), cab(321, -3), cab(322, 0),  cab(393, -2), cab(475, -2),
            cab(493, -2), cab(494, -2), cab(466, -1), cab(391, 12)};
}
const std::vector<int> kCodigos = {4,  5,   6,  104, 1015, 56,  8,    59,  12,   20,  36, 44,
                                   52, 503, 46, 48,  45,   652, 1029, 817, 1300, 182, 97, 847};

struct Caso {
    int categoria, posicion;
    std::vector<std::pair<const char*, int>> ajustes;
    int decimales;
};

TEST(LeerDecimales, DefaultsAndChoicesPerCode) {
    const Caso casos[] = {
        {0, 4, {}, 1},               // tenths of a volt
        {0, 4, {{"UNIDADV", 4}}, 4}, // in kV three more
        {0, 4, {{"UNIDADV", 1}}, 0}, // in uV fewer than none: 0
        {1, 4, {{"UNIDADV", 3}}, 1}, // the maximum voltage alike
        {0, 8, {}, 1},               // 56, voltage times the ratio
        {3, 0, {}, 0},               // mA as they are
        {3, 0, {{"UNIDADA", 3}}, 3}, // in A
        {3, 0, {{"UNIDADA", 3}, {"DECIMALESA", 2}}, 1},
        {3, 4, {}, 0}, // neutral current
        {3, 4, {{"UNIDADAN", 4}}, 3},
        {3, 4, {{"DECIMALESAN", 5}}, 4},
        {6, 0, {}, 0},
        {6, 0, {{"UNIDADW", 4}}, 3},
        {9, 0, {{"UNIDADVAR", 5}}, 6},
        {15, 0, {}, 2}, // power factor
        {18, 0, {}, 2}, // -eHz
        {21, 0, {}, 2}, // -eD
        {21, 0, {{"DECIMALESDISTORSION", 2}}, 1},
        {28, 4, {}, 2}, // 503: -eH
        {20, 0, {}, 3}, // energy
        {20, 0, {{"UNIDADWH", 5}}, 6},
        {20, 2, {{"UNIDADVARH", 4}}, 3},
        {19, 3, {{"UNIDADVA", 4}}, 3}, // 45 as recorded
        {79, 0, {}, 2},                // K factor of a phase with harmonic currents: -eH
        {45, 0, {{"UNIDADW", 4}}, 3},  // maximum demand decimals of active power
        {48, 0, {}, 1},                // 1300
        {48, 0, {{"UNIDADV", 4}}, 4},
        {26, 0, {}, 1},  // 182
        {27, 12, {}, 1}, // 97
        {77, 0, {}, 3},  // 847
    };
    auto g = generar(fichero(cabecera(), kCodigos));
    for (const Caso& c : casos) {
        for (auto [nombre, valor] : c.ajustes)
            ajuste(nombre, valor);
        EXPECT_EQ(decimales(*g, c.categoria, c.posicion, 0), c.decimales) << c.categoria << "/" << c.posicion;
        for (auto [nombre, valor] : c.ajustes)
            ajuste(nombre, 0);
    }
}

TEST(LeerDecimales, CalculatedVariablesTakeTheDigitsOfWhatTheyAreCalculatedFrom) {
    // Three phases of voltage and current and nothing else: the three-phase and apparent powers are
    // calculated.
    auto g = generar(fichero({cab(320, -1), cab(321, -3), cab(322, 0)}, {4, 5, 6, 8, 9, 10}));
    EXPECT_EQ(decimales(*g, 0, 7, 0), 1);  // Triphasic voltage
    EXPECT_EQ(decimales(*g, 19, 3, 0), 1); // apparent power: the voltage's tenth comes on top
    ajuste("UNIDADVA", 4);
    EXPECT_EQ(decimales(*g, 19, 3, 0), 4);
}

TEST(LeerDecimales, DECIMALESV3GivesTwoDecimalsToEveryVoltageVariableWhateverItsUnit) {
    auto g = generar(fichero(cabecera(), kCodigos));
    ajuste("DECIMALESV", 3);
    const std::pair<int, int> tensiones[] = {{0, 4}, {0, 5}, {0, 6},  {0, 7},
                                             {1, 4}, {0, 8}, {0, 14}, {48, 0}};
    for (int u = 0; u <= 5; ++u) {
        ajuste("UNIDADV", u);
        for (auto [c, s] : tensiones)
            EXPECT_EQ(decimales(*g, c, s, 0), 2) << c << "/" << s << " UNIDADV=" << u;
    }
}

TEST(LeerDecimales, AnAbsentExponentCountsAsTheBaseUnit) {
    auto g = generar(fichero({}, {4, 8, 46}));
    EXPECT_EQ(decimales(*g, 0, 4, 0), 0);
    EXPECT_EQ(decimales(*g, 20, 0, 0), 3);
    ajuste("UNIDADV", 4);
    ajuste("UNIDADA", 2);
    ajuste("UNIDADWH", 4);
    EXPECT_EQ(decimales(*g, 0, 4, 0), 3); // volts shown in kV
    EXPECT_EQ(decimales(*g, 3, 0, 0), 0); // amperes in mA
    EXPECT_EQ(decimales(*g, 20, 0, 0), 3);
}

TEST(LeerDecimales, SpecialPages) {
    auto g = generar(fichero(cabecera(), {4, 63}));
    auto l = generar(ficheroFugas(cabecera()));
    EXPECT_EQ(decimales(*g, 1000, 1000), 0);
    EXPECT_EQ(decimales(*g, 1525, 1525), 0);
    EXPECT_EQ(decimales(*g, -2, 0), 1); // a negative page
    EXPECT_EQ(decimales(*g, -1, -1), 1);
    EXPECT_EQ(decimales(*g, 55, 0, 0), 3); // Plt
    EXPECT_EQ(decimales(*l, 81, 0, 0), 0); // leakage current in mA
    EXPECT_EQ(decimales(*l, 81, 1, 0), 1); // leakage voltage in tenths
    ajuste("UNIDADA", 3);
    ajuste("DECIMALESA", 6); // the leakages take no decimals choice
    EXPECT_EQ(decimales(*l, 81, 0, 0), 3);
}

} // namespace

namespace {

TEST(LeerDecimales, EventFilesShowOneDecimalOutsideTheirSemicycles) {
    auto g = generar(ficheroEventos());
    ajuste("UNIDADV", 4);
    ajuste("DECIMALESA", 5);
    EXPECT_EQ(decimales(*g, 0, 4, 0), 1); // an ordinary variable, whatever its choices
    for (int s : {0, 1, 3})
        EXPECT_EQ(decimales(*g, 37, s, 0), 1);
    EXPECT_EQ(decimales(*g, 37, 2, 0), 3); // the semicycles by the voltage rule: volts in kV
    ajuste("DECIMALESV", 2);
    EXPECT_EQ(decimales(*g, 37, 2, 0), 1);
}

} // namespace

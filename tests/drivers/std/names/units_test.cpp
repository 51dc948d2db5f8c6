// Unit texts: by the unit choices, by the file's own exponents, per code, and on the special pages.
#include "drivers/std/series/stdnames.h"
#include "tests/drivers/std/names/namestest.h"

#include <gtest/gtest.h>

using namespace namestest;

namespace {

std::string unidad(TFileGenSTD& g, int pagina, int propiedad) {
    TValorMultiple r;
    fx::stdfile::LeerUnidades(g, pagina, propiedad, r);
    EXPECT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(tipo(r, 0), TIPO_TEXTO);
    std::string t = texto(r, 0);
    // Unit texts carry their terminating zero.
    EXPECT_TRUE(!t.empty() && t.back() == '\0') << pagina << "/" << propiedad;
    if (!t.empty()) t.pop_back();
    return t;
}

std::string unidad(TFileGenSTD& g, int categoria, int posicion, int) {
    const Celda v = celda(g, categoria, posicion);
    EXPECT_GE(v.variable, 0) << categoria << "/" << posicion;
    return unidad(g, v.pagina, v.variable);
}

// The unit and the decimals of a variable, as "V|1".
std::string unidadYDecimales(TFileGenSTD& g, const Celda& v) {
    TValorMultiple r;
    fx::stdfile::LeerUnidades(g, v.pagina, v.variable, r);
    fx::stdfile::LeerDecimales(g, v.pagina, v.variable, r);
    EXPECT_EQ(r.ObtNumArrays(), 2);
    const auto decimales = enteros(r, 1);
    return texto(r, 0) + "|" + (decimales.empty() ? std::string("none") : std::to_string(decimales[0]));
}

// One variable of each magnitude that has a unit choice: category, slot, the choice, the texts from micro up.
struct Magnitud {
    int categoria, posicion;
    const char* eleccion;
    const char* textos[5];
};
const Magnitud kMagnitudes[] = {
    {0, 4, "UNIDADV", {"uV", "mV", "V", "kV", "MV"}},
    {3, 0, "UNIDADA", {"uA", "mA", "A", "kA", "MA"}},
    {3, 4, "UNIDADAN", {"uA", "mA", "A", "kA", "MA"}}, // the neutral current shows the current texts
    {6, 0, "UNIDADW", {"uW", "mW", "W", "kW", "MW"}},
    {9, 0, "UNIDADVAR", {"uvar", "mvar", "var", "kvar", "Mvar"}},
    {19, 3, "UNIDADVA", {"uVA", "mVA", "VA", "kVA", "MVA"}},
    {20, 0, "UNIDADWH", {"uWh", "mWh", "Wh", "kWh", "MWh"}},
    {20, 2, "UNIDADVARH", {"uvarh", "mvarh", "varh", "kvarh", "Mvarh"}},
};
// Codes 4, 8, 59, 12, 20, 45, 46 and 48.
const std::vector<int> kCodigosMagnitudes = {4, 8, 59, 12, 20, 45, 46, 48};

TEST(LeerUnidades, EachUnitChoiceGivesItsTextAndAChoiceNoListGivesTheDefault) {
    auto g = generar(fichero({}, kCodigosMagnitudes));
    for (const Magnitud& m : kMagnitudes) {
        const std::string porDefecto = unidad(*g, m.categoria, m.posicion, 0);
        for (int u = 1; u <= 6; ++u) {
            ajuste(m.eleccion, u);
            EXPECT_EQ(unidad(*g, m.categoria, m.posicion, 0), u <= 5 ? m.textos[u - 1] : porDefecto)
                << m.eleccion << "=" << u;
            ajuste(m.eleccion, 0);
        }
    }
}

// A value in user.ini that none of the Units and decimals dialog's choices gives (a hand edit) must not scale
// what is read: the voltage reads with the unit and decimals of "By default".
TEST(LeerUnidades, AnAbsurdChoiceReadsAsTheDefault) {
    auto g = generar(fichero({}, {4}));
    const Celda v = celda(*g, 0, 4);
    auto leer = [&] { return unidadYDecimales(*g, v); };
    const std::string porDefecto = leer();
    const struct {
        const char* nombre;
        int32_t valor;
    } casos[] = {{"UNIDADV", 0x7fffffff}, {"UNIDADV", -1}, {"UNIDADV", 6}, {"DECIMALESV", 0x63},
                 {"DECIMALESV", -5}, {"DECIMALESV", static_cast<int32_t>(0x80000000)}};
    for (const auto& c : casos) {
        ajuste(c.nombre, c.valor);
        EXPECT_EQ(leer(), porDefecto) << c.nombre << "=" << c.valor;
        ajuste(c.nombre, 0);
    }
}

TEST(LeerUnidades, WithoutAChoiceTheFilesExponentsChooseThePrefix) {
    struct Caso {
        std::vector<fxfix::HeaderValue> cabecera;
        const char* textos[8]; // in the order of kMagnitudes
    };
    const Caso casos[] = {
        // No exponents: the base units.
        {{}, {"V", "A", "A", "W", "var", "VA", "Wh", "varh"}},
        // Voltage, currents and powers are raised to their engineering step (2 -> 3, -4 -> -3, 4 -> 6).
        {{cab(320, 2), cab(321, -4), cab(393, -6), cab(322, 6)},
         {"kV", "mA", "uA", "MW", "Mvar", "MVA", "MWh", "Mvarh"}},
        {{cab(320, -6), cab(321, 4), cab(393, 3), cab(322, 4)},
         {"uV", "MA", "kA", "MW", "Mvar", "MVA", "MWh", "Mvarh"}},
        {{cab(320, -2), cab(321, 0), cab(393, 1), cab(322, -3)},
         {"V", "A", "kA", "mW", "mvar", "mVA", "mWh", "mvarh"}},
    };
    for (const Caso& c : casos) {
        auto g = generar(fichero(c.cabecera, kCodigosMagnitudes));
        for (size_t i = 0; i < std::size(kMagnitudes); ++i)
            EXPECT_EQ(unidad(*g, kMagnitudes[i].categoria, kMagnitudes[i].posicion, 0), c.textos[i])
                << kMagnitudes[i].eleccion;
    }
}

TEST(LeerUnidades, OneCodeOfEachRowOfTheCodeTable) {
    struct Caso {
        int categoria, posicion;
        const char* unidad;
    };
    const Caso casos[] = {
        {0, 14, "kV"},     // 1015, neutral-to-ground voltage
        {22, 0, "kV"},     // 60, voltage flicker
        {40, 3, "A"},      // 650, fundamental current
        {15, 0, ""},       // 36, power factor
        {27, 12, ""},      // 97: the empty texts' row comes before the percentages'
        {79, 0, ""},       // 1029, K factor
        {18, 0, "Hz"},     // 44
        {70, 0, "Hz"},     // 825
        {26, 0, "VA"},     // 182, apparent power of flicker
        {25, 0, "Wh"},     // 81, energy of flicker
        {27, 15, "Sec"},   // 331
        {21, 9, "%I THD"}, // 1012
        {21, 0, "%V THD"}, // 52
        {76, 3, "%V THD"}, // 879
        {23, 0, "Pst"},    // 63
        {23, 3, "Pst"},    // 905
        {28, 4, "%VL1"},   // 503 (slot = harmonic order)
        {33, 50, "%IL3"},  // 799
        {24, 0, "%"},      // 66
        {36, 0, "?"},      // 1000, DC: no unit
    };
    auto g = generar(fichero({cab(320, 3)}, {1015, 60,   650, 36,  97, 1029, 44,  825, 182, 81,
                                             331,  1012, 52,  879, 63, 905,  503, 799, 66,  1000}));
    for (const Caso& c : casos)
        EXPECT_EQ(unidad(*g, c.categoria, c.posicion, 0), c.unidad) << c.categoria << "/" << c.posicion;
}

TEST(LeerUnidades, DistortionTextsFollowUNIDADDISTORSION) {
    auto g = generar(fichero({}, {52, 153, 1012, 1214}));
    const std::pair<int, int> tension[] = {{21, 0}, {21, 4}}, corriente[] = {{21, 9}, {21, 17}};
    for (int d : {0, 1}) {
        ajuste("UNIDADDISTORSION", d);
        for (auto [c, s] : tension)
            EXPECT_EQ(unidad(*g, c, s, 0), d ? "%V d" : "%V THD");
        for (auto [c, s] : corriente)
            EXPECT_EQ(unidad(*g, c, s, 0), d ? "%I d" : "%I THD");
    }
}

TEST(LeerUnidades, SpecialPagesAndCategories) {
    // Maximum demand in the unit of the code header code 391 names (12: active power), Plt pages, leakages.
    auto g = generar(fichero({cab(322, 3), cab(321, -3), cab(391, 12)}, {817, 63, 841}));
    auto l = generar(ficheroFugas({cab(321, -3)}));
    EXPECT_EQ(unidad(*g, 45, 0, 0), "kW");
    EXPECT_EQ(unidad(*g, 55, 0, 0), "Plt"); // calculated from the Pst of L1
    EXPECT_EQ(unidad(*g, 74, 0, 0), "Plt");
    EXPECT_EQ(unidad(*l, 81, 0, 0), "mA");
    EXPECT_EQ(unidad(*l, 81, 1, 0), "V");
    EXPECT_EQ(unidad(*g, -1, -1), "kVA"); // no page: the apparent power
    EXPECT_EQ(unidad(*g, -2, 0), "?");
    ajuste("UNIDADVA", 5);
    EXPECT_EQ(unidad(*g, -1, -1), "MVA");
}

} // namespace

#include "platform/settings.h"

namespace {

TEST(LeerUnidades, EventPages) {
    auto g = generar(ficheroEventos());
    for (int s : {0, 1, 3})
        EXPECT_EQ(unidad(*g, 37, s, 0), "%Vn");
    EXPECT_EQ(unidad(*g, 37, 2, 0), "V");
    ajuste("UNIDADV", 2);
    EXPECT_EQ(unidad(*g, 37, 2, 0), "mV");
}

TEST(AjustesUnidades, ReadingThemWritesOnlyTheMissingOnes) {
    auto g = generar(fichero({}, {4}));
    const Celda v = celda(*g, 0, 4);
    auto leer = [&] { unidadYDecimales(*g, v); };
    const auto antes = fx::settings::stats().writes;
    leer(); // creates the eighteen values that are missing
    const auto creados = fx::settings::stats().writes;
    EXPECT_GT(creados, antes);
    const auto clave = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    for (const char* n : {"UNIDADV", "UNIDADDISTORSION", "DECIMALESV", "DECIMALESDISTORSION", "UNIDADVARH"})
        EXPECT_EQ(clave.readDword(n), 0) << n;
    // Present values, changed or not, are read and never written back.
    ajuste("UNIDADV", 4);
    const auto cambiado = fx::settings::stats().writes;
    for (int i = 0; i < 3; ++i)
        leer();
    EXPECT_EQ(fx::settings::stats().writes, cambiado);
    EXPECT_EQ(clave.readDword("UNIDADV"), 4);
}

} // namespace

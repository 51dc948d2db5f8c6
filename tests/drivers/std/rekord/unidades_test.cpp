// The unit and decimals choices read for every value read, and the unit texts of a file's magnitudes.
#include "drivers/std/reader/TCabSTD.h"
#include "drivers/std/series/stdunidades.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const char* const kClave = "Software\\Tessaly\\Fluxara";

} // namespace

TEST(Unidades, MissingChoicesAreCreatedAndPresentOnesNeverRewritten) {
    auto k = fx::settings::Key::create(fx::settings::Scope::User, kClave);
    ASSERT_TRUE(k.writeDword("UNIDADA", 2));
    ASSERT_TRUE(k.writeDword("DECIMALESV", 3));
    const auto e = fx::stdfile::LeerUnidadesDecimales();
    EXPECT_EQ(e.UNIDADA, 2);
    EXPECT_EQ(e.DECIMALESV, 3);
    EXPECT_EQ(e.UNIDADV, 0);
    for (const char* nombre : {"UNIDADV", "UNIDADW", "UNIDADVAR", "UNIDADVA", "UNIDADWH", "UNIDADVARH", "UNIDADAN",
                               "UNIDADDISTORSION", "DECIMALESA", "DECIMALESW", "DECIMALESVAR", "DECIMALESVA",
                               "DECIMALESWH", "DECIMALESVARH", "DECIMALESAN", "DECIMALESDISTORSION"})
        EXPECT_EQ(k.readDword(nombre), 0) << nombre << " exists afterwards";
    const auto antes = fx::settings::stats().writes;
    for (int i = 0; i < 5; ++i)
        fx::stdfile::LeerUnidadesDecimales();
    EXPECT_EQ(fx::settings::stats().writes, antes) << "nothing is written once every choice exists";
}

// The choices are read for every piece of every series: a change made in this process or by another one between
// two reads is always seen by the next.
TEST(Unidades, AChangeBetweenTwoReadsIsSeen) {
    auto k = fx::settings::Key::create(fx::settings::Scope::User, kClave);
    ASSERT_TRUE(k.writeDword("DECIMALESA", 1));
    EXPECT_EQ(fx::stdfile::LeerUnidadesDecimales().DECIMALESA, 1);
    EXPECT_EQ(fx::stdfile::LeerUnidadesDecimales().DECIMALESA, 1);
    ASSERT_TRUE(k.writeDword("DECIMALESA", 2));
    EXPECT_EQ(fx::stdfile::LeerUnidadesDecimales().DECIMALESA, 2);
    // Another program rewrites the file: a value other than the first one read.
    const std::string ruta = fx::settings::scopeFile(fx::settings::Scope::User);
    std::ifstream f(ruta, std::ios::binary);
    std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    f.close();
    const std::string antes = "\"DECIMALESA\"=dword:00000002";
    const size_t en = texto.find(antes);
    ASSERT_NE(en, std::string::npos) << texto;
    texto.replace(en, antes.size(), "\"DECIMALESA\"=dword:00000004");
    // Same size, so only the time and the inode tell the store it changed.
    const std::string nuevo = ruta + ".otro";
    std::ofstream(nuevo, std::ios::binary) << texto;
    std::filesystem::rename(nuevo, ruta);
    EXPECT_EQ(fx::stdfile::LeerUnidadesDecimales().DECIMALESA, 4);
    k.deleteValue("DECIMALESA");
}

TEST(Unidades, TextsOfTheFilesPowerOrOfTheChoice) {
    using fx::stdfile::Elecciones;
    using fx::stdfile::Parametros;
    auto tension = [](int eV, int u) {
        Parametros p;
        p.exponenteTension = eV;
        Elecciones e;
        e.UNIDADV = u;
        return fx::stdfile::DameUnidadV(p, e);
    };
    const struct {
        int exponente, eleccion;
        const char* texto;
        int potencia;
    } casos[] = {{-1, 0, "V", 0},   {4, 0, "MV", 6},   {-7, 0, "uV", -6}, {-4, 0, "mV", -3},
                 {1000, 0, "V", 1000}, {-1, 2, "mV", -3}, {-1, 4, "kV", 3}, {-1, 7, "?", 12}};
    for (const auto& c : casos) {
        const auto u = tension(c.exponente, c.eleccion);
        EXPECT_EQ(u.texto, c.texto) << c.exponente << "/" << c.eleccion;
        EXPECT_EQ(u.exponente, c.potencia) << c.exponente << "/" << c.eleccion;
    }
    Parametros p;
    p.exponentePotencia = 1; // power takes the engineering step of its exponent, as the voltage
    p.exponenteCorriente = -2;
    EXPECT_EQ(fx::stdfile::DameUnidadW(p, {}).texto, "kW");
    EXPECT_EQ(fx::stdfile::DameUnidadW(p, {}).exponente, 3);
    EXPECT_EQ(fx::stdfile::DameUnidadA(p, {}).texto, "A");
    EXPECT_EQ(fx::stdfile::DameUnidadAN(p, {}).texto, "A") << "the neutral current takes the current's texts";
    Elecciones e;
    e.UNIDADAN = 5;
    e.UNIDADW = 1;
    EXPECT_EQ(fx::stdfile::DameUnidadAN(p, e).texto, "MA");
    EXPECT_EQ(fx::stdfile::DameUnidadW(p, e).texto, "uW");
    EXPECT_EQ(fx::stdfile::DameUnidadW(p, e).exponente, -6);
}

#include "views/shared/NombresEquipo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CasoNombre {
    std::string nombre;
    bool equipo;
    std::string clave;
};

// 26 characters: nine digits, the letter, twelve more and the extension.
std::string largo(const std::string& diez, const std::string& extension = ".STD") {
    std::string n = diez + "_20240101_00" + extension;
    EXPECT_EQ(n.size(), 26u) << n;
    return n;
}

TEST(NombresEquipo, FormsLengthsAndExtensions) {
    const CasoNombre casos[] = {
        {"S0011234.STD", true, "001"},
        {"M0029999.EVQ", true, "002"},
        {"s00a1234.stp", true, "00a"}, // compared upper-cased, key in its own case
        {"S0011234.H24", true, "001"},
        {"S0011234.WAT", true, "001"},
        {"X0011234.STD", false, "001"},            // neither S nor M
        {"S001A234.STD", false, "001"},            // character 5 is no digit
        {"S0011234.TXT", false, "001"},            // extension
        {"S0011234.STD ", false, "S0011234.STD "}, // 13 characters
        {"S001234.STD", false, "S001234.STD"},     // 11 characters
        {largo("123456789A"), true, "123456789A"},
        {largo("123456789b", ".wat"), true, "123456789b"},
        {largo("123456789G", ".H24"), true, "123456789G"},
        {largo("123456789C"), false, "123456789C"}, // tenth character C
        {largo("12345678XA"), false, "12345678XA"}, // ninth character no digit
        {largo("123456789A", ".DAT"), false, "123456789A"},
        {"data.std", false, "data.std"},
        {"", false, ""},
    };
    for (const CasoNombre& c : casos) {
        EXPECT_EQ(EsNombreEquipo(c.nombre), c.equipo) << c.nombre;
        EXPECT_EQ(DameClaveEquipo(c.nombre), c.clave) << c.nombre;
    }
}

} // namespace

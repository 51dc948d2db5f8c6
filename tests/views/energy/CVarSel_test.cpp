/*
 * Checks the list of energy variables chosen for a view and the text line that stands for one of
 * them. Each test fills its own list through var() and then looks up, erases or inserts by
 * position. Inserted records carry property 99, which the earlier ones never have, so the test can
 * tell where a new one landed.
 */
#include "views/energy/CVarSel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CVarSel> var(int fichero, const std::string& nombre, int propiedad) {
    return std::make_unique<CVarSel>(fichero, 0, propiedad, nombre, "Energy", "E" + std::to_string(propiedad));
}

} // namespace

TEST(SelectedEnergyVariables, LookupAndEraseOutOfRange) {
    CSeleccionadas l;
    l.push_back(var(0, "A.STD", 1));
    EXPECT_EQ(l.DameVariable(-1), nullptr);
    EXPECT_EQ(l.DameVariable(1), nullptr);
    ASSERT_NE(l.DameVariable(0), nullptr);
    l.BorrarVariable(-1);
    // Index 1 equals the count of a one-record list, the first position out of range; the list
    // must stay as it was.
    l.BorrarVariable(1);
    EXPECT_EQ(l.count(), 1);
    l.BorrarVariable(0);
    EXPECT_EQ(l.count(), 0);
}

TEST(SelectedEnergyVariables, InsertKeepsFilesTogether) {
    struct Caso {
        const char* nombre;
        std::vector<std::pair<int, std::string>> antes; // file position, file name
        int fichero;
        std::string nombreFichero;
        size_t posicion; // where the new record lands
    };
    // A new record goes before the first one that matches in both file position and name, and to
    // the end when none does. That is why the third case lands at 3, not at 6.
    const Caso casos[] = {
        {"empty list", {}, 0, "A.STD", 0},
        {"another file", {{1, "B.STD"}, {1, "B.STD"}}, 0, "A.STD", 2},
        {"records of the file at 3 to 5",
         {{1, "B"}, {1, "B"}, {2, "C"}, {0, "A"}, {0, "A"}, {0, "A"}, {3, "D"}}, 0, "A", 3},
        {"same name, other position", {{0, "A"}, {1, "A"}}, 1, "A", 1},
        {"same position, other name", {{0, "A"}}, 0, "A2", 1},
    };
    for (const Caso& c : casos) {
        CSeleccionadas l;
        for (size_t i = 0; i < c.antes.size(); ++i) l.push_back(var(c.antes[i].first, c.antes[i].second, static_cast<int>(i)));
        l.EntrarVariable(var(c.fichero, c.nombreFichero, 99));
        ASSERT_EQ(l.count(), static_cast<int>(c.antes.size()) + 1) << c.nombre;
        EXPECT_EQ(l.DameVariable(static_cast<int>(c.posicion))->Propiedad, 99) << c.nombre;
    }
}

TEST(SelectedEnergyVariables, LineSplitsAtTheFirstSeparator) {
    std::string p;
    std::string v;
    // Only the first " | " splits, so a variable name may hold the separator itself.
    PartirLinea("Energy | Rate 1 | kWh", &p, &v);
    EXPECT_EQ(p, "Energy");
    EXPECT_EQ(v, "Rate 1 | kWh");
    PartirLinea("", &p, &v);
    EXPECT_EQ(p, "");
    EXPECT_EQ(v, "");
    EXPECT_EQ(CVarSel(0, 1, 2, "F", "Page", "Var").Linea(), "Page | Var");
}

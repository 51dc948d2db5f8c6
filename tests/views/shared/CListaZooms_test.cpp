/*
 * Checks a list of zoom windows that works as a stack: AnadirZoom puts the newest on top, and
 * SacarZoom removes it and copies the one beneath to the caller. After 10, 20 and 30 it gives 20,
 * then 10; the third call removes the last entry and still returns true, though it copies nothing.
 * Only an empty list returns false.
 */
#include "views/shared/CListaZooms.h"

#include <gtest/gtest.h>

namespace {

// Four different bounds, so that a mix-up between the fields shows.
CZoom zoom(double base) {
    return CZoom{base, base + 1, base + 2, base + 3};
}

void expectZoom(const CZoom& z, double base) {
    EXPECT_EQ(z.MinX, base);
    EXPECT_EQ(z.MaxX, base + 1);
    EXPECT_EQ(z.MinY, base + 2);
    EXPECT_EQ(z.MaxY, base + 3);
}

TEST(CListaZooms, StepsBackThroughEarlierWindows) {
    CListaZooms lista;
    CZoom anterior;
    EXPECT_FALSE(lista.SacarZoom(&anterior));                                       // empty
    EXPECT_EQ(anterior.MinX + anterior.MaxX + anterior.MinY + anterior.MaxY, -4.0); // untouched, -1 each

    for (double b : {10.0, 20.0, 30.0})
        lista.AnadirZoom(zoom(b));
    EXPECT_TRUE(lista.SacarZoom(&anterior)); // three entries: the second comes back
    expectZoom(anterior, 20.0);
    EXPECT_TRUE(lista.SacarZoom(&anterior));
    expectZoom(anterior, 10.0);

    CZoom intacto = zoom(99);
    EXPECT_TRUE(lista.SacarZoom(&intacto)); // the last entry: deleted, nothing copied
    expectZoom(intacto, 99);
    EXPECT_EQ(lista.Numero(), 0);
    EXPECT_FALSE(lista.SacarZoom(&intacto));
}

TEST(CListaZooms, KeepsRepeatsGrowsAndEmpties) {
    CListaZooms lista;
    lista.AnadirZoom(zoom(1));
    // An equal window is stored again, not merged with the one before.
    lista.AnadirZoom(zoom(1));
    EXPECT_EQ(lista.Numero(), 2);
    for (int k = 0; k < 40; ++k) // beyond the room reserved
        lista.AnadirZoom(zoom(k));
    EXPECT_EQ(lista.Numero(), 42);
    EXPECT_TRUE(lista.Vaciar());
    EXPECT_EQ(lista.Numero(), 0);
    CZoom z;
    EXPECT_FALSE(lista.SacarZoom(&z));
}

} // namespace

/*
 * Checks the recent-files list, which TLastOpenFiles keeps in memory and stores as numbered values
 * FILENAME1, FILENAME2 and so on, beside MAXFILES. The oldest entry has number 1 and the newest
 * the highest. Most tests write the values directly, build the object, which reads them, and then
 * compare the stored values after a change. Writing happens at each change unless Aplazar has put
 * it off until the matching Guardar.
 */
#include "main/recientes.h"

#include "platform/settings.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

using fx::fluxara::TLastOpenFiles;
using V = std::vector<std::string>;

namespace {
fx::settings::Key clave() {
    return fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\LASTFILES");
}

// Overwrites entries from number 1 on but removes none, so a shorter list written over a longer
// one would keep the old tail.
void guardar(const V& rutas) {
    for (size_t i = 0; i < rutas.size(); ++i)
        clave().writeString("FILENAME" + std::to_string(i + 1), rutas[i]);
}

// FILENAME1 ... as stored, up to the first one missing.
V guardadas() {
    V r;
    // The next number is always one more than the entries read so far: with two read, FILENAME3 is
    // asked for.
    while (auto v = clave().readString("FILENAME" + std::to_string(r.size() + 1)))
        r.push_back(*v);
    return r;
}

V numeradas(int n) {
    V r;
    for (int i = 1; i <= n; ++i)
        r.push_back("/d/f" + std::to_string(i) + ".std");
    return r;
}
} // namespace

TEST(Recientes, TheMaximumIsTheNextMultipleOfTenWhenMissing) {
    struct Caso {
        int entradas, maximo;
    };
    // The number of entries is rounded up to a multiple of ten, with 10 as the least: 0 and 3 give
    // 10, an exact 10 stays at 10, and 12 gives 20.
    for (const Caso& c : {Caso{0, 10}, Caso{3, 10}, Caso{10, 10}, Caso{12, 20}}) {
        SCOPED_TRACE(c.entradas);
        clave().deleteValue("MAXFILES");
        // The previous case left a maximum behind, which would be kept instead of being worked out
        // again.
        for (const auto& n : clave().valueNames())
            clave().deleteValue(n);
        guardar(numeradas(c.entradas));
        TLastOpenFiles u;
        EXPECT_EQ(u.entradas(), c.entradas);
        EXPECT_EQ(u.maximo(), c.maximo);
        // Building the object is enough to store the maximum that was worked out.
        EXPECT_EQ(clave().readDword("MAXFILES"), c.maximo);
    }
}

TEST(Recientes, AStoredMaximumIsKept) {
    clave().writeDword("MAXFILES", 20);
    guardar(numeradas(12));
    TLastOpenFiles u;
    EXPECT_EQ(u.maximo(), 20);
    EXPECT_EQ(u.entradas(), 12);
}

TEST(Recientes, AGapEndsTheList) {
    guardar(numeradas(2));
    // Number 3 is missing, so the reading stops there and number 4 is not counted.
    clave().writeString("FILENAME4", "/d/after-the-gap.std");
    EXPECT_EQ(TLastOpenFiles().entradas(), 2);
}

TEST(Recientes, ReopeningAnEntryMovesItToTheEnd) {
    guardar(numeradas(5));
    TLastOpenFiles u;
    // False means that no new entry was made, yet the list did change: f3 goes to the end, and f4
    // and f5 each move down one number.
    EXPECT_FALSE(u.Anadir("/d/f3.std"));
    EXPECT_EQ(guardadas(), (V{"/d/f1.std", "/d/f2.std", "/d/f4.std", "/d/f5.std", "/d/f3.std"}));
    EXPECT_EQ(u.entradas(), 5);
}

TEST(Recientes, OnlyAbsolutePathsAreFiled) {
    guardar(numeradas(2));
    TLastOpenFiles u;
    // Here false means refused: nothing is moved or stored. The empty path counts as relative too.
    for (const char* relativa : {"a.std", "sub/a.std", "./a.std", "../a.std", ""})
        EXPECT_FALSE(u.Anadir(relativa)) << relativa;
    EXPECT_EQ(guardadas(), (V{"/d/f1.std", "/d/f2.std"}));
    EXPECT_EQ(u.entradas(), 2);
}

TEST(Recientes, ANewPathIsAppendedAndAFullListDropsTheOldest) {
    TLastOpenFiles u;
    EXPECT_TRUE(u.Anadir("/d/a.std"));
    EXPECT_TRUE(u.Anadir("/d/A.std")); // case matters
    EXPECT_EQ(guardadas(), (V{"/d/a.std", "/d/A.std"}));
    // Two entries plus these eight make exactly 10, the maximum for a list that began empty, so
    // nothing is dropped yet. The next new path pushes out the oldest, /d/a.std.
    for (const auto& r : numeradas(8))
        u.Anadir(r);
    EXPECT_EQ(u.entradas(), 10);
    EXPECT_TRUE(u.Anadir("/d/new.std"));
    V esperadas = {"/d/A.std"};
    for (const auto& r : numeradas(8))
        esperadas.push_back(r);
    esperadas.push_back("/d/new.std");
    EXPECT_EQ(guardadas(), esperadas);
    EXPECT_EQ(u.entradas(), 10);
}

TEST(Recientes, LongPathsAreKeptWhole) {
    // 3 + 600 + 4 = 607 characters. The path must be read whole and also be recognised as the same
    // entry when it is added again.
    const std::string larga = "/d/" + std::string(600, 'x') + ".std";
    guardar({"/d/a.std", larga, "/d/c.std"});
    TLastOpenFiles u;
    EXPECT_EQ(u.entradas(), 3);
    std::string leida;
    ASSERT_TRUE(u.Leer(2, leida));
    EXPECT_EQ(leida, larga);
    EXPECT_FALSE(u.Anadir(larga));
    EXPECT_EQ(guardadas(), (V{"/d/a.std", "/d/c.std", larga}));
}

TEST(Recientes, ReadAndWriteOnlyExistingEntries) {
    guardar(numeradas(2));
    TLastOpenFiles u;
    std::string r;
    // Entries are numbered from 1 to entradas(), so 0 and 3 are both outside a list of two.
    // Escribir replaces an entry and never appends one.
    EXPECT_FALSE(u.Leer(0, r));
    EXPECT_FALSE(u.Leer(3, r));
    EXPECT_FALSE(u.Escribir(3, "/d/x.std"));
    EXPECT_TRUE(u.Escribir(2, "/d/x.std"));
    EXPECT_EQ(guardadas(), (V{"/d/f1.std", "/d/x.std"}));
}

TEST(Recientes, AMaximumLoweredByHandIsHeld) {
    struct Caso {
        int maximo;
        V esperadas;
    };
    // With a maximum of 3, the five entries and the new one shrink to the newest three. With 0 the
    // list still keeps one entry, the path just added.
    for (const Caso& c : {Caso{3, {"/d/f4.std", "/d/f5.std", "/d/new.std"}}, Caso{0, {"/d/new.std"}}}) {
        SCOPED_TRACE(c.maximo);
        for (const auto& n : clave().valueNames())
            clave().deleteValue(n);
        guardar(numeradas(5));
        clave().writeDword("MAXFILES", c.maximo);
        TLastOpenFiles u;
        EXPECT_FALSE(u.Anadir("/d/f5.std")); // an entry above the maximum is still found
        EXPECT_TRUE(u.Anadir("/d/new.std"));
        EXPECT_EQ(guardadas(), c.esperadas);
        EXPECT_EQ(u.entradas(), static_cast<int>(c.esperadas.size()));
    }
}

// One action that opens many files writes the list once, when its outermost part ends; until then the entries
// are read from memory and the file keeps the list as it was.
TEST(Recientes, ADeferredListIsWrittenOnceAtTheOutermostEnd) {
    guardar(numeradas(9));
    TLastOpenFiles u;
    // Taken after the object is built, because building it already stores the maximum and would
    // spoil the count.
    const auto antes = fx::settings::stats().writes;
    // The calls nest: two Aplazar need two Guardar, and only the second writes.
    u.Aplazar();
    u.Aplazar();
    // Nine entries and n1 make 10; n2 then drops f1, and f5 moves to the end as number 10.
    EXPECT_TRUE(u.Anadir("/d/n1.std"));
    EXPECT_TRUE(u.Anadir("/d/n2.std"));
    EXPECT_FALSE(u.Anadir("/d/f5.std"));
    u.Guardar();
    EXPECT_EQ(fx::settings::stats().writes, antes);
    EXPECT_EQ(guardadas(), numeradas(9));
    std::string ruta;
    ASSERT_TRUE(u.Leer(10, ruta));
    EXPECT_EQ(ruta, "/d/f5.std");
    u.Guardar();
    // One write covers the whole list, however many entries changed.
    EXPECT_EQ(fx::settings::stats().writes, antes + 1);
    EXPECT_EQ(guardadas(), (V{"/d/f2.std", "/d/f3.std", "/d/f4.std", "/d/f6.std", "/d/f7.std", "/d/f8.std",
                              "/d/f9.std", "/d/n1.std", "/d/n2.std", "/d/f5.std"}));
    EXPECT_EQ(TLastOpenFiles().entradas(), 10);
}

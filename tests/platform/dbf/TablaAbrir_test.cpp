// An existing table opened in place: its rows read back, rows appended after them, and missing or foreign
// files refused with their name and left as they are.
#include "platform/dbf/Tabla.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>

TEST(TablaAbrir, RowsReadBackAndAppendAfterThem) {
    fxtest::TempDir dir;
    const std::string path = (dir / "1503HK7.dbf").string();
    {
        // Closed and destroyed before the table is opened again, so what follows reads the file
        // and not this object.
        fx::dbf::Tabla t;
        ASSERT_TRUE(t.crear(path, {{"Data", 'D', 8, 0}, {"Time", 'C', 8, 0}, {"Ckwh_1", 'N', 20, 0}}));
        ASSERT_TRUE(t.anyadir({"20150331", "23:45:00", "-20"}));
        ASSERT_TRUE(t.cerrar());
    }
    fx::dbf::Tabla t;
    ASSERT_TRUE(t.abrir(path)) << t.error();
    EXPECT_EQ(t.registros(), 1);
    // Fields are numbered from 0 in the order given to crear, and an unknown name gives -1.
    EXPECT_EQ(t.campo("Time"), 1);
    EXPECT_EQ(t.campo("Other"), -1);
    EXPECT_EQ(t.leer(0, 0), "20150331");
    // leer takes the row first, then the field, both from 0; the number comes back without the
    // padding of its 20-wide field.
    EXPECT_EQ(t.leer(0, 2), "-20");
    // With one row, index 1 is past the end and reads as an empty text.
    EXPECT_EQ(t.leer(1, 0), "");
    ASSERT_TRUE(t.anyadir({"20150401", "00:00:00", "7"}));
    ASSERT_TRUE(t.cerrar());

    fx::dbf::Tabla again;
    ASSERT_TRUE(again.abrir(path));
    EXPECT_EQ(again.registros(), 2);
    EXPECT_EQ(again.leer(1, 1), "00:00:00");
}

TEST(TablaAbrir, MissingAndForeignFilesAreRefusedWithTheirName) {
    fxtest::TempDir dir;
    fx::dbf::Tabla t;
    const std::string missing = (dir / "none.dbf").string();
    EXPECT_FALSE(t.abrir(missing));
    EXPECT_NE(t.error().find(missing), std::string::npos);
    const std::string foreign = (dir / "text.dbf").string();
    fxtest::writeText(foreign, "not a table");
    // The same object is tried again after a failed open, and its error must now name the second
    // file.
    EXPECT_FALSE(t.abrir(foreign));
    EXPECT_NE(t.error().find(foreign), std::string::npos);
    EXPECT_EQ(fxtest::readText(foreign), "not a table");
}

namespace {

// Today's local date as yyyy-mm-dd, the form in which Python prints a date, so both can be
// compared as text.
std::string hoy() {
    const std::time_t t = std::time(nullptr);
    std::tm d{};
    localtime_r(&t, &d);
    char b[16];
    std::strftime(b, sizeof b, "%Y-%m-%d", &d);
    return b;
}

// The last update python3-dbf reads from the table's header.
std::string ultimaActualizacion(const std::string& tabla) {
    std::string out;
    const std::string cmd = std::string(FXTEST_PYTHON) +
                            " -c 'import sys, dbf; t = dbf.Table(sys.argv[1]); t.open(); print(t.last_update); "
                            "t.close()' " +
                            tabla;
    EXPECT_EQ(fxtest::run(cmd, &out), 0) << cmd;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

} // namespace

// A table says it was last updated the day it was written, new or appended to.
TEST(TablaAbrir, TheLastUpdateIsTheDayOfWriting) {
    fxtest::TempDir dir;
    const std::string path = (dir / "1503HK7.dbf").string();
    // The new table must come first, as the second pass alters the file the first one left.
    for (bool nueva : {true, false}) {
        const std::string antes = hoy();
        fx::dbf::Tabla t;
        if (nueva)
            ASSERT_TRUE(t.crear(path, {{"Data", 'D', 8, 0}, {"Time", 'C', 8, 0}}));
        else {
            // A table of another day, appended to today.
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            // The header holds the date in bytes 1 to 3, as year since 1900, month and day.
            f.seekp(1);
            f.write("\x5F\x07\x1A", 3); // 1995-07-26
            f.close();
            ASSERT_EQ(ultimaActualizacion(path), "1995-07-26");
            ASSERT_TRUE(t.abrir(path)) << t.error();
        }
        ASSERT_TRUE(t.anyadir({"20150331", "23:45:00"}));
        ASSERT_TRUE(t.cerrar());
        const std::string leida = ultimaActualizacion(path), despues = hoy();
        // The day may change during the write, so the date before it and the one after it are both
        // accepted.
        EXPECT_TRUE(leida == antes || leida == despues) << leida << " " << antes;
    }
}

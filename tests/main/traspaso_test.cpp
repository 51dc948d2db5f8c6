/*
 * Checks how start-up arguments turn into the bytes of an ACTIONS.LIS. The first cases call the
 * text and path steps by themselves, and the later ones run escribirTraspaso on files in a
 * temporary folder. A failure is told by a false result and a text in `error`, for which nullptr
 * may also be passed.
 */
#include "main/traspaso.h"

#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fx::fluxara;
using V = std::vector<std::string>;

TEST(Traspaso, ListOfTheArgumentsByteForByte) {
    // A text starts a line and the numbers after it stay there: a space follows every item, and CR
    // LF closes the line before the next text and at the end.
    EXPECT_EQ(componerAcciones(V{"C:\\m\\a.STD", "4", "1", "2", "3", "C:\\m\\b.STD", "2"}),
              "\"C:\\m\\a.STD\" 4 1 2 3 \r\n\"C:\\m\\b.STD\" 2 \r\n");
    EXPECT_EQ(componerAcciones(V{"/d/a.STD"}), "\"/d/a.STD\" \r\n");
    // A numeric first argument is written unquoted and without a line break before it.
    EXPECT_EQ(componerAcciones(V{"7", "/d/a.STD"}), "7 \r\n\"/d/a.STD\" \r\n");
    // -9999 is the conversion's default, so it counts as a text.
    EXPECT_EQ(componerAcciones(V{"/d/a.STD", "-9999", "05"}), "\"/d/a.STD\" \r\n\"-9999\" 05 \r\n");
    EXPECT_EQ(componerAcciones(V{"CLOSE"}), "\"CLOSE\" \r\n");
}

TEST(Traspaso, RelativePathsFromTheSecondInstancesFolder) {
    // "../d.STD" is joined to the folder without being simplified, and -9999 becomes a path
    // because it counts as a text here too.
    EXPECT_EQ(absolutizar(V{"a.STD", "4", "CLOSE", "/x/b.STD", "", "sub/c.STD", "../d.STD", "-9999"}, "/w/k"),
              (V{"/w/k/a.STD", "4", "CLOSE", "/x/b.STD", "", "/w/k/sub/c.STD", "/w/k/../d.STD", "/w/k/-9999"}));
}

TEST(Traspaso, AutomationListIsCopiedAsItIs) {
    fxtest::TempDir dir;
    const std::string lista = "\"/d/a.STD\",4,1,2,3,0\r\nCLOSE\r\n";
    fxtest::writeText(dir / "ACTIONS.LIS.bak", lista);
    EXPECT_TRUE(esListaAcciones((dir / "ACTIONS.LIS.bak").string()));
    EXPECT_FALSE(esListaAcciones((dir / "actions.lis").string()));
    const std::string destino = (dir / "ACTIONS.LIS").string();
    // The 4 and 7 after the list leave no trace, and commas and the bare CLOSE survive, which
    // composing from arguments would have changed.
    ASSERT_TRUE(escribirTraspaso(V{(dir / "ACTIONS.LIS.bak").string(), "4", "7"}, destino, nullptr));
    EXPECT_EQ(fxtest::readText(destino), lista);
}

TEST(Traspaso, WritesTheListForTheUserAlone) {
    fxtest::TempDir dir;
    const std::string destino = (dir / "ACTIONS.LIS").string();
    ASSERT_TRUE(escribirTraspaso(V{"/d/a.STD", "4"}, destino, nullptr));
    EXPECT_EQ(fxtest::readText(destino), "\"/d/a.STD\" 4 \r\n");
    struct stat st {};
    ASSERT_EQ(::stat(destino.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Traspaso, FailuresWriteNothing) {
    fxtest::TempDir dir;
    const std::string destino = (dir / "ACTIONS.LIS").string();
    fxtest::writeText(destino, "previous\r\n");
    std::string error;
    EXPECT_FALSE(escribirTraspaso(V{(dir / "missing" / "ACTIONS.LIS").string()}, destino, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    // A quote would end the quoted text early, and a line break would let the rest of a name read
    // as its own line, here a CLOSE.
    for (const char* malo : {"/d/a\"b.STD", "/d/a\nCLOSE", "/d/a\r.STD", "/d/a\x1a.STD"}) {
        error.clear();
        EXPECT_FALSE(escribirTraspaso(V{malo}, destino, &error)) << malo;
        EXPECT_FALSE(error.empty());
    }
    // The old contents survive all five refusals, so the arguments are checked before the target
    // is opened for writing.
    EXPECT_EQ(fxtest::readText(destino), "previous\r\n");
    EXPECT_FALSE(escribirTraspaso(V{"/d/a.STD"}, (dir / "no" / "folder" / "ACTIONS.LIS").string(), &error));
    EXPECT_FALSE(escribirTraspaso(V{"/d/a.STD"}, "", &error));
}

TEST(Traspaso, ListLivesInTheDataFolder) {
    const std::string ruta = rutaAcciones();
    EXPECT_EQ(ruta, fx::files::dataFolder() + "/ACTIONS.LIS");
}

/*
 * Checks how a catalogue is cut into lines and fields and how TFileTipe turns it into names, ids
 * and factories. The plain tests pass strings straight to the line functions. The Catalogo cases
 * first write a .feg file into a program folder of their own, because the table finds the file and
 * its libraries there by bare name. The last test runs the line functions over the catalogues of
 * the build folder.
 */
#include "main/catalogo.h"

#include "platform/files.h"
#include "platform/loader.h"
#include "tests/main/carpeta_programa.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

using namespace fx::fluxara;

namespace {
class Catalogo : public ::testing::Test {
protected:
    void SetUp() override { fxtest::prepararCarpetaPrograma(dir.path()); }
    void escribir(const std::string& nombre, const std::string& bytes) { fxtest::writeText(dir / nombre, bytes); }
    // The cases compare the returned address with what the table finds and do not call it.
    static FabricaObjeto fabricaDe(const char* biblioteca) {
        auto lib = fx::loader::Library::load(biblioteca);
        return lib.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica);
    }
    fxtest::TempDir dir;
};
} // namespace

TEST(LineasCatalogo, CrOnlyBeforeLfAndABareLfEnds) {
    using V = std::vector<std::string>;
    EXPECT_EQ(lineasCatalogo("A,1,x\r\nB,3082,y"), (V{"A,1,x", "B,3082,y"}));
    EXPECT_EQ(lineasCatalogo("A,1,x\nB,2,y\n"), (V{"A,1,x", "B,2,y"}));
    // A lone LF where the next line would begin ends the catalogue and B is lost; the same gap
    // written as CR LF is an empty line, and B is read.
    EXPECT_EQ(lineasCatalogo("A,1,x\r\n\nB,2,y\r\n"), (V{"A,1,x"}));
    EXPECT_EQ(lineasCatalogo("A,1,x\r\n\r\nB,2,y\r\n"), (V{"A,1,x", "", "B,2,y"}));
    EXPECT_EQ(lineasCatalogo("\nA,1,x"), V{});
    EXPECT_EQ(lineasCatalogo(""), V{});
}

TEST(LineasCatalogo, SplitAtTheFirstTwoCommas) {
    LineaCatalogo p;
    ASSERT_TRUE(partirLineaCatalogo("STD, -3,Rekord.qlx", p));
    EXPECT_EQ(p.campo1, "STD");
    // The blank before the number is kept in the field. In the next line the third field takes the
    // later comma with it but loses its trailing blank.
    EXPECT_EQ(p.campo2, " -3");
    EXPECT_EQ(p.biblioteca, "Rekord.qlx");
    ASSERT_TRUE(partirLineaCatalogo("a,b,c,d ", p));
    EXPECT_EQ(p.biblioteca, "c,d");
    EXPECT_FALSE(partirLineaCatalogo("STD,Rekord.qlx", p));
    EXPECT_FALSE(partirLineaCatalogo("", p));
}

TEST(LineasCatalogo, NamesFromStringIdsOrCut) {
    EXPECT_EQ(nombreEntrada("63037"), "Graphics");
    // A name that is not a number keeps its first nine characters, so J, K and L are dropped.
    EXPECT_EQ(nombreEntrada("ABCDEFGHIJKL"), "ABCDEFGHI");
    EXPECT_EQ(nombreEntrada("STD"), "STD");
    EXPECT_EQ(nombreEntrada("12345"), ""); // an id without text
    EXPECT_EQ(nombreEntrada("61063"), "&Discard incomple"); // 17 characters of a longer text
}

TEST_F(Catalogo, KeepsEntriesWhoseLibraryLoadsAndHasTheFactory) {
    escribir("Roto.qlx", "not a library");
    // Five of the twelve lines are kept. The others lack two commas, name a library that is
    // missing, damaged or without the factory, or, as with Long, carry a field of 100 digits
    // although the library is good.
    escribir("Files.feg", "63037,1,Fabrica1.qlx\r\n"
                          "ABCDEFGHIJKL,2,Fabrica1.qlx\r\n"
                          "STD,3,Fabrica1.qlx\r\n"
                          "std,4,Fabrica2.qlx\r\n"
                          "no commas here\r\n"
                          "only,one comma\r\n"
                          "\r\n"
                          "X,5,SinFabrica.qlx\r\n"
                          "Y,6,Roto.qlx\r\n"
                          "Z,7,Missing.qlx\r\n"
                          "Long," + std::string(100, '9') + ",Fabrica1.qlx\r\n"
                          "WAT,3082,fabrica2.QLX");
    // The name differs in case from the file written above, as fabrica2.QLX does from its library;
    // both must still be found.
    TFileTipe tabla("files.FEG");
    ASSERT_EQ(tabla.entradas().size(), 5u);
    // Each name ends in a NUL and one more closes the list: 9 + 10 + 4 + 4 + 4 + 1 = 32. The
    // length is given because the literal would otherwise stop at its first NUL.
    EXPECT_EQ(tabla.DameNombres(), std::string("Graphics\0ABCDEFGHI\0STD\0std\0WAT\0\0", 32));
    EXPECT_EQ(tabla.DameFiltro(), "Files Graphics (*.Graphics)|*.Graphics|Files ABCDEFGHI (*.ABCDEFGHI)|*.ABCDEFGHI|"
                                  "Files STD (*.STD)|*.STD|Files std (*.std)|*.std|Files WAT (*.WAT)|*.WAT|"
                                  "All Files (*.*)|*.*");
    const int ids[] = {1, 2, 3, 4, 3082};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabla.DameId(i), ids[i]);
    // An index outside the table, on either side, gives -1.
    EXPECT_EQ(tabla.DameId(5), -1);
    EXPECT_EQ(tabla.DameId(-1), -1);

    const FabricaObjeto f1 = fabricaDe("Fabrica1.qlx");
    const FabricaObjeto f2 = fabricaDe("Fabrica2.qlx");
    ASSERT_NE(f1, nullptr);
    ASSERT_NE(f1, f2);
    EXPECT_EQ(tabla.BuscarFabrica("std"), f1); // of two equal names the first wins
    EXPECT_EQ(tabla.BuscarFabrica("Wat"), f2);
    EXPECT_EQ(tabla.BuscarFabrica("GRAPHICS"), f1);
    // The whole name must match apart from case; a beginning of STD does not find it.
    EXPECT_EQ(tabla.BuscarFabrica("ST"), nullptr);
    EXPECT_EQ(tabla.BuscarFabrica("X"), nullptr);
    EXPECT_EQ(tabla.BuscarFabrica(std::string(40, 'A')), nullptr);
}

TEST_F(Catalogo, ABareLineFeedEndsTheCatalogue) {
    escribir("Graf.feg", "63037,1,Fabrica1.qlx\r\n\n63036,0,Fabrica2.qlx\r\n");
    TFileTipe tabla("Graf.feg");
    ASSERT_EQ(tabla.entradas().size(), 1u);
    EXPECT_EQ(tabla.entradas()[0].nombre, "Graphics");
}

TEST_F(Catalogo, MissingCatalogueGivesAnEmptyTable) {
    TFileTipe tabla("Files.feg");
    EXPECT_TRUE(tabla.entradas().empty());
    EXPECT_EQ(tabla.DameFiltro(), "All Files (*.*)|*.*");
    // An empty table still gives the closing NUL, so a reader of the list finds its end.
    EXPECT_EQ(tabla.DameNombres(), std::string(1, '\0'));
    EXPECT_EQ(tabla.DameId(0), -1);
    EXPECT_EQ(tabla.BuscarFabrica("STD"), nullptr);
}

TEST(CatalogosEntregados, FilesAndGrafAsShipped) {
    auto files = fx::files::readAll(std::string(FXTEST_BIN_DIR) + "/Files.feg");
    auto graf = fx::files::readAll(std::string(FXTEST_BIN_DIR) + "/Graf.feg");
    ASSERT_TRUE(files && graf);
    for (const std::string* bytes : {&*files, &*graf}) {
        ASSERT_FALSE(bytes->empty());
        // The last line must end in CR LF like the others, and the check below shows that no line
        // keeps a CR inside.
        EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");
        for (const std::string& linea : lineasCatalogo(*bytes)) {
            LineaCatalogo p;
            EXPECT_TRUE(partirLineaCatalogo(linea, p)) << linea;
            EXPECT_EQ(linea.find('\r'), std::string::npos);
        }
    }
    auto lineas = lineasCatalogo(*files);
    ASSERT_FALSE(lineas.empty());
    EXPECT_EQ(lineas[0], "STD,1,Rekord.qlx");
    std::vector<std::string> nombres;
    for (const std::string& linea : lineasCatalogo(*graf)) {
        LineaCatalogo p;
        partirLineaCatalogo(linea, p);
        nombres.push_back(nombreEntrada(p.campo1));
    }
    EXPECT_EQ(nombres, (std::vector<std::string>{"Tables", "Graphics", "Energy", "Quality", "Lists", "Export"}));
}

/*
 * Covers reading an action list from disk and taking its lines and the program's arguments apart.
 * AbrirLista opens the file, LeerLinea yields one usable line after another, and CampoLinea picks
 * a numbered field out of a line. The last tests settle which arguments count as numbers and which
 * second argument counts as an action code, two rules that differ on purpose-built cases such as
 * "05".
 */
#include "main/lectorlista.h"
#include "main/lineas.h"

#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace fx::fluxara;

namespace {
std::vector<std::string> leerTodo(const std::string& bytes) {
    fxtest::TempDir dir;
    fxtest::writeText(dir / "l.lis", bytes);
    auto lista = AbrirLista((dir / "l.lis").string());
    EXPECT_TRUE(lista.has_value());
    std::vector<std::string> lineas;
    std::string linea;
    // LeerLinea answers false both at an empty line and at the end of the data, so whatever
    // follows an empty line is missing from the result.
    while (LeerLinea(*lista, linea))
        lineas.push_back(linea);
    return lineas;
}
} // namespace

TEST(LeerLinea, ReadsLinesUntilTheFirstEmptyOne) {
    struct Caso {
        std::string bytes;
        std::vector<std::string> lineas;
    };
    const std::string largo(300, 'x');
    // The Ctrl-Z literal is split in two because a hex escape would otherwise swallow the
    // following "cd". The length limit is inclusive: kLargoLinea characters are kept, one more
    // drops the whole line. A byte order mark is not content, so a first line holding nothing else
    // counts as empty.
    const Caso casos[] = {
        {"abc\r\ndef\r\n", {"abc", "def"}},
        {"abc\ndef", {"abc", "def"}},            // the last line keeps its last character
        {"\"a\" 3082", {"\"a\" 3082"}},
        {"\r\nabc\r\n", {}},                     // an empty first line ends the list at once
        {"abc\r\n\r\ndef\r\n", {"abc"}},
        {"ab\x1a" "cd\r\nef\r\n", {"ab"}},       // Ctrl-Z is the end of the file
        {"a\rb\r\n", {"a\rb"}},                  // a CR is dropped only before its LF
        {largo + "\r\nnext\r\n", {largo, "next"}}, // whole, as a path of up to 1999 characters and its fields
        {std::string(kLargoLinea, 'y') + "\r\n", {std::string(kLargoLinea, 'y')}},
        {std::string(kLargoLinea + 1, 'z') + "\r\nnext\r\n", {"next"}}, // outside the format: skipped, not cut
        {"", {}},
        // What Windows Notepad writes first: line 1's absolute path stays absolute.
        {"\xEF\xBB\xBF\"/data/a.std\" 1\r\nb\r\n", {"\"/data/a.std\" 1", "b"}},
        {"\xEF\xBB\xBF\r\nabc\r\n", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(leerTodo(c.bytes), c.lineas) << c.bytes.substr(0, 20);
}

TEST(LeerLinea, MissingFileCannotBeOpened) { EXPECT_FALSE(AbrirLista("/nonexistent/ACTIONS.LIS").has_value()); }

TEST(LeerLinea, AFolderCannotBeReadAsAList) {
    fxtest::TempDir dir;
    // On Linux a folder can be opened for reading and fails only at the first read, so a
    // successful open alone would not be enough.
    EXPECT_FALSE(AbrirLista(dir.path().string()).has_value());
}

// A list is read a line at a time: a line of many megabytes is skipped without being held, and the lines after
// it are read; a CR at the end of the data without its LF stays.
TEST(LeerLinea, AHugeLineIsSkippedWithoutBeingHeld) {
    fxtest::TempDir dir;
    const auto ruta = dir / "ACTIONS.LIS";
    {
        std::FILE* f = std::fopen(ruta.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string trozo(1 << 20, 'x');
        // Eight pieces of 1 MiB make a single line of 8 MiB.
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(std::fwrite(trozo.data(), 1, trozo.size(), f), trozo.size());
        std::fputs("\r\n\"/m/a.std\" 4\r\nend\r", f);
        std::fclose(f);
    }
    auto lista = AbrirLista(ruta.string());
    ASSERT_TRUE(lista.has_value());
    std::string linea;
    // next hands over the beginning of the long line and marks it as cut, whereas LeerLinea passes
    // over such lines. That is why it is called directly here.
    ASSERT_TRUE(lista->next(linea));
    EXPECT_TRUE(lista->cortada());
    EXPECT_EQ(linea.size(), static_cast<size_t>(kLargoLinea));
    // Leaves room for a string that grows by doubling, but not for one that ever held the
    // megabytes.
    EXPECT_LE(linea.capacity(), 2 * static_cast<size_t>(kLargoLinea) + 64);
    // Reading resumes after the line end of the long line, not in the middle of its remainder.
    ASSERT_TRUE(LeerLinea(*lista, linea));
    EXPECT_EQ(linea, "\"/m/a.std\" 4");
    ASSERT_TRUE(LeerLinea(*lista, linea));
    EXPECT_EQ(linea, "end\r");
    EXPECT_FALSE(LeerLinea(*lista, linea));
}

TEST(CampoLinea, SplitsAtCommasAndBlanksOutsideQuotes) {
    struct Caso {
        int n;
        const char* linea;
        const char* campo;
    };
    // Fields count from 1, and 0 acts like 1. Every comma or blank outside quotes ends a field, so
    // "a, b" has an empty field 2 and "b" is field 3. Quotes are dropped wherever they stand, and
    // a number past the last field gives an empty string.
    const Caso casos[] = {
        {1, "\"C:\\m\\a.STD\" 4 0", "C:\\m\\a.STD"},
        {2, "\"C:\\m\\a.STD\" 4 0", "4"},
        {3, "\"C:\\m\\a.STD\" 4 0", "0"},
        {4, "\"C:\\m\\a.STD\" 4 0", ""},
        {9, "\"C:\\m\\a.STD\" 4 0", ""},
        {1, "\"a,b c\",5", "a,b c"},
        {2, "\"a,b c\",5", "5"},
        {2, "a,,b", ""},
        {3, "a,,b", "b"},
        {2, "a, b", ""},
        {3, "a, b", "b"},
        {1, " a", ""},
        {2, " a", "a"},
        {0, "x y", "x"},
        {1, "", ""},
        {1, "ab\"cd\"ef g", "abcdef"},
        {6, "\"/d/a.STD\" 4 1 2 3 ", ""},
        {5, "\"/d/a.STD\" 4 1 2 3 ", "3"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CampoLinea(c.n, c.linea), c.campo) << c.n << " of " << c.linea;
}

TEST(TamanoFichero, SizeOrMinusOne) {
    fxtest::TempDir dir;
    fxtest::writeText(dir / "five", "12345");
    fxtest::writeText(dir / "empty", "");
    EXPECT_EQ(TamanoFichero((dir / "five").string()), 5);
    // An empty file is 0, which keeps it apart from a missing one.
    EXPECT_EQ(TamanoFichero((dir / "empty").string()), 0);
    EXPECT_EQ(TamanoFichero((dir / "missing").string()), -1);
}

TEST(Argumentos, NumericAsTheHandOverTakesThem) {
    struct Caso {
        const char* texto;
        bool numerico;
    };
    // A leading blank, sign or zero is accepted, anything after the digits is not. The
    // eleven-digit number does not fit in 32 bits.
    const Caso casos[] = {{"4", true},      {" 5", true},   {"05", true},  {"+3", true},  {"-12", true},
                          {"-9999", false}, {"x", false},   {"", false},   {"4x", false}, {"5 ", false},
                          {"99999999999", false}, {"C:\\m\\a.STD", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(esArgumentoNumerico(c.texto), c.numerico) << '"' << c.texto << '"';
}

TEST(Argumentos, ActionFormOnlyForAnExactCodeAsSecondArgument) {
    using V = std::vector<std::string>;
    EXPECT_TRUE(argumentosSinCodigo(V{}));
    EXPECT_TRUE(argumentosSinCodigo(V{"a.STD"}));
    for (const char* codigo : {"0", "1", "2", "3", "4", "5"})
        EXPECT_FALSE(argumentosSinCodigo(V{"a.STD", codigo})) << codigo;
    // The comparison is with the exact text: "05" and " 5" are numeric by the test above, yet they
    // are not codes.
    for (const char* otro : {"05", " 5", "6", "7", "-1", "", "4 "})
        EXPECT_TRUE(argumentosSinCodigo(V{"a.STD", otro})) << '"' << otro << '"';
}

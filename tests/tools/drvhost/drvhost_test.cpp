// The test host on the test plug-in: its output is compared byte by byte with the format of its README.
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One run of the host: its exit status and what it wrote to standard output. The tests tell three
// statuses apart: 0 for a full run, 1 for a refused command line, 2 for a command that threw.
struct Salida {
    int estado;
    std::string texto;
};

Salida drvhost(const std::string& argumentos)
{
    Salida s;
    // The line goes through a shell, as the redirection needs, so arguments follow shell quoting:
    // a value with blanks or backslashes must come in single quotes. Standard error is dropped, so
    // texto holds standard output alone and can be compared whole.
    s.estado = fxtest::run(std::string(FXTEST_BIN_DIR) + "/drvhost " + argumentos + " 2>/dev/null", &s.texto);
    return s;
}

// Path of the test plug-in, set by the build. It is pasted unquoted into the shell line, so it has
// to be a single shell word.
const std::string kPlugin = PRUEBAPLUG;

TEST(Drvhost, SendsTheCommandsAndPrintsEveryValue)
{
    // A bare number opens a command and the letter:value words after it become its parameters, up
    // to the next bare number. So 101 gets 2 and 40 and answers 42, 103 gets none, and 104 gets
    // the nine from u:7 to o:99999. The e: word carries no value and comes back with size 0 and
    // count 0.
    const auto s = drvhost(kPlugin + " 101 i:2 i:40 100 's:dos palabras' 103 104 u:7 b:200 w:-3 f:0.5 d:-2.25 "
                                     "e: a:1,-2,3 o:self o:99999");
    EXPECT_EQ(s.estado, 0);
    // The count of a text includes its closing zero, which is not printed: "dos palabras" has 12
    // characters and count 13. Without that zero the word is "unterminated", as for "abc" with
    // count 3. Quotes and backslashes are escaped and bytes such as E9 and 0A appear as \x and two
    // hex digits. Types without a format of their own, such as 0x1234, come out as plain hex. An
    // object value is looked up: 1 is the object under test, 99999 names none.
    EXPECT_EQ(s.texto, "object kind 42 handle 1\n"
                       "command 101 params 2\n"
                       "answer 42 values 1\n"
                       "value 0 type 0x0000 size 4 count 1: 42\n"
                       "command 100 params 1\n"
                       "answer 0 values 2\n"
                       "value 0 type 0x2000 size 1 count 13: text \"dos palabras\"\n"
                       "value 1 type 0x0000 size 4 count 1: 12\n"
                       "command 103 params 0\n"
                       "answer 0 values 15\n"
                       "value 0 type 0x0000 size 4 count 3: -1 0 2147483647\n"
                       "value 1 type 0x1000 size 4 count 1: 4000000000\n"
                       "value 2 type 0x2000 size 1 count 11: text \"caf\\xE9 \\\"1\\\"\\\\\\x0A\"\n"
                       "value 3 type 0x3000 size 1 count 2: 0 255\n"
                       "value 4 type 0x4000 size 2 count 2: -32768 5\n"
                       "value 5 type 0x5000 size 2 count 1: 65535\n"
                       "value 6 type 0x6000 size 4 count 1: 0.1\n"
                       "value 7 type 0x7000 size 8 count 3: 2.5 -1e-300 0.3333333333333333\n"
                       "value 8 type 0x8000 size 4 count 2: 12 345\n"
                       "value 9 type 0xE000 size 2 count 2: -2 3\n"
                       "value 10 type 0xF000 size 1 count 3: chars \"ABC\"\n"
                       "value 11 type 0x0001 size 14 count 1: 07e80102030405060708090a0b0c\n"
                       "value 12 type 0xFFFF size 0 count 0:\n"
                       "value 13 type 0x2000 size 1 count 3: unterminated \"abc\"\n"
                       "value 14 type 0x1234 size 1 count 2: 00 ff\n"
                       "command 104 params 9\n"
                       "answer 9 values 9\n"
                       "value 0 type 0x1000 size 4 count 1: 7\n"
                       "value 1 type 0x3000 size 1 count 1: 200\n"
                       "value 2 type 0x4000 size 2 count 1: -3\n"
                       "value 3 type 0x6000 size 4 count 1: 0.5\n"
                       "value 4 type 0x7000 size 8 count 1: -2.25\n"
                       "value 5 type 0xFFFF size 0 count 0:\n"
                       "value 6 type 0x0000 size 4 count 3: 1 -2 3\n"
                       "value 7 type 0x00F0 size 4 count 1: object 1 live\n"
                       "value 8 type 0x00F0 size 4 count 1: object 99999 none\n");
}

TEST(Drvhost, PrintsEveryByteOfATextZerosIncluded)
{
    const auto s = drvhost(kPlugin + " 106");
    EXPECT_EQ(s.estado, 0);
    // Only the last byte decides whether a text is terminated. "a", a zero and the closing zero
    // make count 3 and print as "a\x00", while "x", a zero and "y" also make 3 but end in no zero.
    // Printing must therefore go by the count and not stop at the first zero.
    EXPECT_EQ(s.texto, "object kind 42 handle 1\n"
                       "command 106 params 0\n"
                       "answer 0 values 3\n"
                       "value 0 type 0x2000 size 1 count 7: text \"\\x00\\x01info\"\n"
                       "value 1 type 0x2000 size 1 count 3: text \"a\\x00\"\n"
                       "value 2 type 0x2000 size 1 count 3: unterminated \"x\\x00y\"\n");
}

TEST(Drvhost, TakesTheEdgesOfEveryNumberType)
{
    // Command 104 hands its parameters back, so each limit makes the full trip from text to binary
    // and back. The values one step past these limits are in the list of refused command lines
    // below.
    const auto s = drvhost(kPlugin + " 104 i:-2147483648 i:2147483647 u:4294967295 b:0 b:255 w:-32768 w:32767 "
                                     "f:-3.4028235e38 d:1.7976931348623157e308");
    EXPECT_EQ(s.estado, 0);
    EXPECT_EQ(s.texto, "object kind 42 handle 1\n"
                       "command 104 params 9\n"
                       "answer 9 values 9\n"
                       "value 0 type 0x0000 size 4 count 1: -2147483648\n"
                       "value 1 type 0x0000 size 4 count 1: 2147483647\n"
                       "value 2 type 0x1000 size 4 count 1: 4294967295\n"
                       "value 3 type 0x3000 size 1 count 1: 0\n"
                       "value 4 type 0x3000 size 1 count 1: 255\n"
                       "value 5 type 0x4000 size 2 count 1: -32768\n"
                       "value 6 type 0x4000 size 2 count 1: 32767\n"
                       "value 7 type 0x6000 size 4 count 1: -3.4028235e+38\n"
                       "value 8 type 0x7000 size 8 count 1: 1.7976931348623157e+308\n");
}

TEST(Drvhost, PrintsTheFieldsOfAnExceptionAndStops)
{
    struct Caso {
        const char* comandos;
        const char* salida;
    };
    // The first case puts 101 after the failing 102, and no "command 101" line is expected: the
    // run ends at the first exception. The other two fail on an unknown code and on one parameter
    // where 101 needs two. The blank at the end of "Incorrect parameters " is part of the expected
    // text.
    const Caso casos[] = {
        {"102 101 i:1 i:1", "command 102 params 0\n"
                            "exception\n"
                            "  IdObj 12\n"
                            "  NombreDll \"Pruebaplug\"\n"
                            "  Descripcion \"Un fallo \\\"a proposito\\\"\"\n"
                            "  Codigo 9\n"
                            "  Nemotecnico \"FALLO\"\n"
                            "  DescripcionError \"ERROR OF FILES: I can not write at disk\"\n"
                            "  NombreFuncion \"Falla\"\n"},
        {"999", "command 999 params 0\n"
                "exception\n"
                "  IdObj -1\n"
                "  NombreDll \"\"\n"
                "  Descripcion \"\"\n"
                "  Codigo 7\n"
                "  Nemotecnico \"\"\n"
                "  DescripcionError \"INVALID PARAMETERS: It fails parameters\"\n"
                "  NombreFuncion \"ProgCom\"\n"},
        {"101 i:1", "command 101 params 1\n"
                    "exception\n"
                    "  IdObj -1\n"
                    "  NombreDll \"\"\n"
                    "  Descripcion \"\"\n"
                    "  Codigo 7\n"
                    "  Nemotecnico \"\"\n"
                    "  DescripcionError \"INVALID PARAMETERS: Incorrect parameters \"\n"
                    "  NombreFuncion \"ProgCom\"\n"},
    };
    for (const auto& c : casos) {
        // The cases share the same checks, so the trace tells which commands a failure belongs to.
        SCOPED_TRACE(c.comandos);
        const auto s = drvhost(kPlugin + " " + c.comandos);
        EXPECT_EQ(s.estado, 2);
        EXPECT_EQ(s.texto, std::string("object kind 42 handle 1\n") + c.salida);
    }
}

TEST(Drvhost, CallsTheNamedFactoryAndPrintsThePages)
{
    // Options come before the library. The pages are printed after the answers of the commands,
    // and their texts carry the same quotes as the values.
    const auto s = drvhost("--factory _DameObjeto1 --pages " + kPlugin + " 105");
    EXPECT_EQ(s.estado, 0);
    EXPECT_EQ(s.texto, "object kind 42 handle 1\n"
                       "command 105 params 0\n"
                       "answer 0 values 2\n"
                       "value 0 type 0x00F0 size 4 count 1: object 1 live\n"
                       "value 1 type 0x2000 size 1 count 11: text \"entradas 0\"\n"
                       "pages 1\n"
                       "page 0 category 5 properties 1 name \"Ajustes\"\n"
                       "  property 0 access 1 control 0 range 0 0 0 options 2 name \"Activo\"\n"
                       "    option 0 \"No\"\n"
                       "    option 1 \"Si\"\n");

    // The single quotes keep the shell from eating the backslashes. The host receives
    // C:\DATA\a.std and prints each backslash doubled, which doubles once more in the C++ literal
    // searched for below.
    const auto alias = drvhost("--alias 'C:\\DATA\\a.std' " + kPlugin + " 105");
    EXPECT_EQ(alias.estado, 0);
    EXPECT_NE(alias.texto.find("text \"C:\\\\DATA\\\\a.std\"\n"), std::string::npos) << alias.texto;
}

TEST(Drvhost, RefusesABadCommandLineBeforeLoadingAnything)
{
    // The numeric rows sit just past or well past a limit: 2147483647 is accepted for i,
    // 2147483648 is not. 1e40 would fit a double but not the float of f, and d refuses inf
    // although a double can hold it.
    const char* malos[] = {
        "",                                   // no library
        "%P 101 x:1",                         // unknown parameter letter
        "%P 101 i:abc",                       // not a number
        "%P i:1",                             // a parameter before any code
        "%P 100 e:x",                         // an empty value takes nothing
        "%P 104 i:2147483648",                // each number must fit its type
        "%P 104 i:-2147483649",
        "%P 104 i:4294967296",
        "%P 104 u:4294967296",
        "%P 104 u:-1",
        "%P 104 b:256",
        "%P 104 b:300",
        "%P 104 b:-1",
        "%P 104 w:32768",
        "%P 104 w:-32769",
        "%P 104 a:1,2147483648",
        "%P 104 o:2147483648",
        "%P 104 f:1e40",
        "%P 104 f:-3.5e38",
        "%P 104 d:1e400",
        "%P 104 d:inf",
        "--factory _DameObjeto2 %P",          // no such factory
        "--nada %P",                          // unknown option
        "/no/such/folder/Nada.qlx 101",       // no such library
    };
    // Each row is copied into a string because the %P in it is about to be replaced.
    for (std::string m : malos) {
        SCOPED_TRACE(m);
        // The empty row and the one with its own library path have no %P and go to the host as
        // they are.
        if (auto p = m.find("%P"); p != std::string::npos)
            m.replace(p, 2, kPlugin);
        const auto s = drvhost(m);
        EXPECT_EQ(s.estado, 1);
        // Nothing at all may reach standard output, not even the "object kind" line that opens the
        // other runs.
        EXPECT_EQ(s.texto, "");
    }
}

} // namespace

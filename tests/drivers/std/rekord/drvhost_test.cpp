// Rekord.qlx through the test host: its output for a new object, a loaded fixture and a missing file, compared
// byte by byte.
#include "tests/drivers/std/rekord/rekordtest.h"

#include <gtest/gtest.h>

#include <string>

using namespace fxfix;

namespace {

struct Salida {
    int estado;
    std::string texto;
};

// The arguments are joined into one shell command, so a path among them must hold no space or
// shell character. Standard error is dropped there, which leaves texto with standard output alone.
Salida drvhost(const std::string& argumentos) {
    Salida s;
    s.estado = fxtest::run(std::string(FXTEST_BIN_DIR) + "/drvhost " + argumentos + " 2>/dev/null", &s.texto);
    return s;
}

// A std::string, so that a literal such as "--pages " can be joined to it with +.
const std::string kRekord = REKORD_QLX;

} // namespace

TEST(Drvhost, ANewObject) {
    // After the module's path each bare number starts a command, and the i: and s: words behind it
    // are its integer and text parameters.
    const auto s = drvhost("--pages " + kRekord + " 201 601 10001 i:0 i:0");
    EXPECT_EQ(s.estado, 0);
    // With nothing loaded 10001 still answers 0, with no values, so the host goes on to the end
    // and exits with 0. 201 gives 0 here and 1 once a file is loaded.
    EXPECT_EQ(s.texto, "object kind 0 handle 1\n"
                       "command 201 params 0\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x0000 size 4 count 1: 0\n"
                       "command 601 params 0\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x0000 size 4 count 1: 1\n"
                       "command 10001 params 2\n"
                       "answer 0 values 0\n"
                       "pages 0\n");
}

TEST(Drvhost, TheStateOfANewObjectALoadAndAMissingFile) {
    StdFile f;
    // One variable is recorded beside the stamp, so the load below gives one page. A record lists
    // its values in the order of variables, the stamp first.
    f.header = {{desc(U16, 300), 2000}};
    f.variables = {desc(U32, 313), desc(U16, 4)};
    f.records = {Record({timeWord(2023, 3, 1, 0, 0, 0), 2300})};
    const rekordtest::Fichero fichero(f, "STATE.STD");
    // One reference (the host's release deletes the object), the texts it starts with, no pages; a load sets
    // the plain-STD kind and the pages.
    auto s = drvhost("--state " + kRekord + " 10000 s:" + fichero.ruta());
    EXPECT_EQ(s.estado, 0);
    EXPECT_EQ(s.texto, "object kind 0 handle 1\n"
                       "state kind 0 pages 0 alias \"Surname\" description \"Description\"\n"
                       "command 10000 params 1\n"
                       "answer 0 values 0\n"
                       "state kind 13 pages 1 alias \"Surname\" description \"Description\"\n"
                       "release deleted\n");
    // The suffix makes a path where no file stands. The load fails, the host leaves out the 10001
    // behind it and exits with 2.
    s = drvhost("--state " + kRekord + " 10000 s:" + fichero.ruta() + ".missing 10001 i:0 i:0");
    EXPECT_EQ(s.estado, 2);
    // No second state line follows the failed load, and the object is released before the
    // exception is printed.
    EXPECT_EQ(s.texto, "object kind 0 handle 1\n"
                       "state kind 0 pages 0 alias \"Surname\" description \"Description\"\n"
                       "command 10000 params 1\n"
                       "release deleted\n"
                       "exception\n"
                       "  IdObj -1\n"
                       "  NombreDll \"Rekord\"\n"
                       "  Descripcion \"\"\n"
                       "  Codigo 9\n"
                       "  Nemotecnico \"\"\n"
                       "  DescripcionError \"File not found\"\n"
                       "  NombreFuncion \"CargarFichero(AnsiString)\"\n");
}

TEST(Drvhost, ALoadedFile) {
    // Phase 1's voltage [0.1 V], current [0.01 A] and power factor [0.01].
    StdFile f;
    // The -1 and -2 work as powers of ten: voltage 2300 answers 230 and current 1250 answers 12.5.
    // Changing them changes the expected numbers below.
    f.header = {{desc(U16, 300), 2000}, {desc(S8, 320), -1}, {desc(S8, 321), -2}};
    f.variables = {desc(U32, 313), desc(U16, 4), desc(U16, 8), desc(S16, 36)};
    // The power factors are chosen outside the plain range: 150 is 1.5 in hundredths and answers
    // -0.5, -100 is -1 and answers 1, each moved by 2.
    f.records = {Record({timeWord(2023, 3, 1, 0, 0, 0), 2300, 1250, 150}),
                 Record({timeWord(2023, 3, 1, 0, 10, 0), 2310, 1000, -100})};
    const rekordtest::Fichero fichero(f, "PHASE1.STD");
    // Pages 0 to 3 are those listed at the end of the output. Page 3 has no variable of its own:
    // it is voltage times current, 230 x 12.5 = 2875 and 231 x 10 = 2310. The negative pages are
    // answered too but not listed; -2 gives 600 for each record, the ten minutes between the two
    // stamps in seconds.
    const auto s = drvhost("--pages " + kRekord + " 10000 s:" + fichero.ruta() +
                           " 10001 i:0 i:0 10001 i:1 i:0 10001 i:2 i:0 10001 i:3 i:0 10001 i:-4 i:2 10001 i:-2 i:0"
                           " 10020 10022 i:15 i:0 201 601");
    EXPECT_EQ(s.estado, 0);
    // For type 0x2000 the text shows one byte fewer than the count: count 5 prints four bytes,
    // count 2 prints one. The page names are compared as the module spells them, "Aparent power"
    // included.
    EXPECT_EQ(s.texto, "object kind 0 handle 1\n"
                       "command 10000 params 1\n"
                       "answer 0 values 0\n"
                       "command 10001 params 2\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x7000 size 8 count 2: 230 231\n"
                       "command 10001 params 2\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x7000 size 8 count 2: 12.5 10\n"
                       "command 10001 params 2\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x7000 size 8 count 2: -0.5 1\n"
                       "command 10001 params 2\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x7000 size 8 count 2: 2875 2310\n"
                       "command 10001 params 2\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x2000 size 1 count 5: text \"A\\x00\\x00\\x00\"\n"
                       "command 10001 params 2\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x7000 size 8 count 2: 600 600\n"
                       "command 10020 params 0\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x2000 size 1 count 2: text \"\\x00\"\n" // the information bytes, every one
                       "command 10022 params 2\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x0000 size 4 count 2: 2 0\n"
                       "command 201 params 0\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x0000 size 4 count 1: 1\n"
                       "command 601 params 0\n"
                       "answer 0 values 1\n"
                       "value 0 type 0x0000 size 4 count 1: 1\n"
                       "pages 4\n"
                       "page 0 category 3 properties 1 name \"Voltage\"\n"
                       "  property 0 access 1 control 0 range 0 0 0 options 0 name \"Phase 1\"\n"
                       "page 1 category 3 properties 1 name \"Current\"\n"
                       "  property 0 access 1 control 0 range 0 0 0 options 0 name \"L1\"\n"
                       "page 2 category 3 properties 1 name \"Power factor\"\n"
                       "  property 0 access 1 control 0 range 0 0 0 options 0 name \"Phase 1 +\"\n"
                       "page 3 category 3 properties 1 name \"Aparent power\"\n"
                       "  property 0 access 1 control 0 range 0 0 0 options 0 name \"Phase 1 ~\"\n");
}

TEST(Drvhost, AMissingFile) {
    fxtest::TempDir dir;
    // The directory is new and nothing is written to it, so the load must fail. The 201 behind it
    // shows that the host stops there, as no line for it appears.
    const auto s = drvhost(kRekord + " 10000 s:" + (dir / "missing.std").string() + " 201");
    EXPECT_EQ(s.estado, 2);
    // Without --state there are no state or release lines, but the exception's fields are the same
    // as in the state test.
    EXPECT_EQ(s.texto, "object kind 0 handle 1\n"
                       "command 10000 params 1\n"
                       "exception\n"
                       "  IdObj -1\n"
                       "  NombreDll \"Rekord\"\n"
                       "  Descripcion \"\"\n"
                       "  Codigo 9\n"
                       "  Nemotecnico \"\"\n"
                       "  DescripcionError \"File not found\"\n"
                       "  NombreFuncion \"CargarFichero(AnsiString)\"\n");
}

// The six analyser drivers side by side, so that each one's own choices stay put while they share their skeleton:
// which commands answer before a file is loaded, and with what bytes; which parsers a table generator takes in
// place of its own.
#include "drivers/analyser/eve/TDFicheroEVE.h"
#include "drivers/analyser/eve/TFileEVE.h"
#include "drivers/analyser/eve/TFileGenEVE.h"
#include "drivers/analyser/ggm/TDFicheroGGM.h"
#include "drivers/analyser/ggm/TFileGGM.h"
#include "drivers/analyser/ggm/TFileGenGGM.h"
#include "drivers/analyser/j4d/TDFicheroJ4d.h"
#include "drivers/analyser/j4d/TFileGenJ4d.h"
#include "drivers/analyser/j4d/TFileJ4d.h"
#include "drivers/analyser/j4i/TDFicheroJ4i.h"
#include "drivers/analyser/j4i/TFileGenJ4i.h"
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "drivers/analyser/j4m/TDFicheroJ4m.h"
#include "drivers/analyser/j4m/TFileGenJ4m.h"
#include "drivers/analyser/j4m/TFileJ4m.h"
#include "drivers/analyser/j4t/TDFicheroJ4t.h"
#include "drivers/analyser/j4t/TFileGenJ4t.h"
#include "drivers/analyser/j4t/TFileJ4t.h"
#include "tests/drivers/analyser/analysertest.h"
#include "tests/drivers/analyser/j4tfile.h"
#include "tools/recordings/analyserfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace {

// Every command but the two loads.
std::vector<int> codigos() {
    // 22 commands from 10001 on, 10 from 201 and 7 from 600: 39 in all. The load 10000 lies
    // outside the first range and 10018 is skipped inside it.
    std::vector<int> c;
    for (int i = 10001; i <= 10023; ++i)
        if (i != 10018)
            c.push_back(i);
    for (int i = 201; i <= 210; ++i)
        c.push_back(i);
    for (int i = 600; i <= 606; ++i)
        c.push_back(i);
    return c;
}

// Each answer as type:size*count, then its bytes in hex; "throws" for a command the driver does not list.
std::string describir(TValorMultiple& r) {
    // Turns an answer into text so that two answers compare as strings and a difference can be
    // read in the failure. An array of three 4-byte items becomes "0:4*3=" and 24 hex digits; an
    // empty one ends at the equals sign. Arrays after the first are set off by a space.
    std::string s;
    for (int i = 0; i < r.ObtNumArrays(); ++i) {
        // Type, size, pointer and byte count below are those of the array selected here, so this
        // call has to come first in each turn.
        r.Posicionar(i);
        int tamanyo = 0, numero = 0;
        r.DameTamanyo(&tamanyo, &numero);
        // The longest heading is a space, three ints of up to 11 characters, three separators and
        // the terminator: 1 + 33 + 3 + 1 = 38 bytes, within the 48.
        char cabeza[48];
        std::snprintf(cabeza, sizeof cabeza, "%s%d:%d*%d=", i ? " " : "", r.DameTipo(), tamanyo, numero);
        s += cabeza;
        const auto* p = static_cast<const unsigned char*>(r.DamePuntero());
        // An array without data may have a null pointer; the test on p leaves its hex part empty.
        for (size_t b = 0; p && b < r.DameBytes(); ++b) {
            char x[3];
            // Reading through unsigned char keeps a byte such as 0xff at two digits, where a
            // signed one would be widened to eight. Two digits and the terminator fill x exactly.
            std::snprintf(x, sizeof x, "%02x", p[b]);
            s += x;
        }
    }
    return s;
}

template <class Driver>
std::map<int, std::string> respuestas() {
    // Collects what a driver with no file loaded answers to the commands of codigos(). A command
    // that runs but returns no array gets no entry, so its absence from an expected map is itself
    // an expectation, different from "throws".
    std::map<int, std::string> m;
    for (int codigo : codigos()) {
        // A new object for each command, so that nothing one command leaves behind can change the
        // answer of the next.
        analysertest::Objeto<Driver> o;
        try {
            // Every command gets the same four zeros, whatever it makes of them.
            TValorMultiple r = o.enviar(codigo, {0, 0, 0, 0});
            if (r.ObtNumArrays() > 0)
                m[codigo] = describir(r);
        } catch (...) {
            // Any exception counts, whatever its type: the map tells that a command was refused,
            // not with which error.
            m[codigo] = "throws";
        }
    }
    return m;
}

// One row of the table. The driver types differ, so a row holds a pointer to the respuestas
// instantiated for its driver, and a plain array can list all six.
struct Caso {
    const char* formato;
    std::map<int, std::string> (*respuestas)();
    std::map<int, std::string> esperado;
};

} // namespace

TEST(AnalyserDrivers, WhatEachAnswersWithoutAFile) {
    // To read a row: the key is the command, the text is in the form of describir, and a command
    // of codigos() that is not in the row must answer without arrays. J4D, for instance, has no
    // 202, so 202 has to run there and return nothing, while its 203 has to throw. Adding or
    // dropping a command in a driver means changing its row here.
    const Caso casos[] = {
        {"J4I", respuestas<fx::harmonix::TDFicheroJ4i>,
         {{201, "0:4*1=04000000"}, {202, "8192:1*1=00"}, {203, "0:4*1=00000000"}, {204, "0:4*0="},
          {205, "0:4*3=000000000000000000000000"}, {206, "8192:1*0="}, {207, "0:4*0="}, {208, "28672:8*0="},
          {600, "0:4*0="}, {601, "0:4*1=04000000"}, {602, "8192:1*13=47656e6572616c204461746100"},
          {603, "8192:1*1=00"}, {606, "0:4*1=01000000"}, {10005, "throws"}, {10006, "throws"},
          {10007, "throws"}, {10008, "throws"}, {10009, "throws"}, {10010, "throws"}, {10011, "throws"},
          {10012, "throws"}, {10016, "throws"}, {10017, "0:4*1=00000000 0:4*1=00000000"}}},
        {"J4M", respuestas<fx::meanfile::TDFicheroJ4m>,
         {{201, "0:4*1=02000000"}, {202, "8192:1*0="}, {203, "0:4*1=00000000"}, {204, "0:4*0="},
          {205, "0:4*0="}, {206, "8192:1*0="}, {207, "0:4*0="}, {208, "28672:8*0="}, {600, "0:4*0="},
          {601, "0:4*1=01000000"}, {602, "8192:1*13=47656e6572616c204461746100"}, {603, "8192:1*1=00"},
          {606, "0:4*1=00000000"}, {10005, "throws"}, {10006, "throws"}, {10007, "throws"},
          {10008, "throws"}, {10009, "throws"}, {10010, "throws"}, {10011, "throws"}, {10012, "throws"},
          {10016, "throws"}, {10017, "0:4*1=00000000 0:4*1=00000000"}}},
        {"J4T", respuestas<fx::tallyfile::TDFicheroJ4t>,
         {{201, "0:4*1=00000000"}, {202, "8192:1*0="}, {203, "0:4*1=00000000"}, {204, "0:4*0="},
          {205, "0:4*0="}, {206, "8192:1*0="}, {207, "0:4*0="}, {600, "0:4*0="}, {601, "0:4*1=01000000"},
          {602, "8192:1*13=47656e6572616c204461746100"}, {603, "8192:1*1=00"}, {606, "0:4*1=00000000"},
          {10005, "throws"}, {10006, "throws"}, {10007, "throws"}, {10008, "throws"}, {10009, "throws"},
          {10010, "throws"}, {10011, "throws"}, {10012, "throws"}, {10016, "throws"},
          {10017, "0:4*1=00000000 0:4*1=00000000"}}},
        {"J4D", respuestas<fx::dipfile::TDFicheroJ4d>,
         {{201, "0:4*1=00000000"}, {203, "throws"}, {204, "throws"}, {205, "throws"}, {206, "throws"},
          {207, "throws"}, {208, "throws"}, {209, "throws"}, {210, "throws"}, {600, "throws"},
          {601, "0:4*1=00000000"}, {602, "throws"}, {603, "throws"}, {604, "throws"}, {605, "throws"},
          {606, "throws"}, {10005, "throws"}, {10006, "throws"}, {10007, "throws"}, {10008, "throws"},
          {10009, "throws"}, {10010, "throws"}, {10011, "throws"}, {10012, "throws"}, {10016, "throws"},
          {10017, "0:4*1=00000000 0:4*1=00000000"}}},
        {"GGM", respuestas<fx::meterlog::TDFicheroGGM>,
         {{201, "0:4*1=03000000"}, {202, "8192:1*1=00"}, {203, "0:4*1=00000000"}, {204, "0:4*0="},
          {205, "0:4*3=000000000000000000000000"}, {206, "8192:1*1=00"}, {207, "0:4*0="}, {208, "8192:1*0="},
          {209, "throws"}, {210, "28672:8*1=000000000000f03f"}, {600, "throws"}, {601, "0:4*1=00000000"},
          {602, "throws"}, {603, "throws"}, {604, "throws"}, {606, "throws"}, {10001, "throws"},
          {10003, "throws"}, {10004, "throws"}, {10005, "throws"}, {10006, "throws"}, {10007, "throws"},
          {10008, "throws"}, {10009, "throws"}, {10010, "throws"}, {10011, "throws"}, {10012, "throws"},
          {10015, "throws"}, {10016, "throws"}, {10017, "0:4*1=00000000 0:4*1=00000000"}, {10021, "throws"},
          {10022, "0:4*2=ffffffffffffffff"}}},
        {"EVE", respuestas<fx::incidex::TDFicheroEVE>,
         {{201, "0:4*1=01000000"}, {202, "8192:1*1=00"}, {203, "0:4*1=00000000"}, {204, "0:4*0="},
          {205, "0:4*3=000000000000000000000000"}, {206, "8192:1*0="}, {207, "0:4*0="}, {209, "throws"},
          {600, "throws"}, {601, "0:4*1=00000000"}, {602, "throws"}, {603, "throws"}, {604, "throws"},
          {605, "throws"}, {606, "throws"}, {10001, "throws"}, {10003, "throws"}, {10004, "throws"},
          {10005, "throws"}, {10006, "throws"}, {10007, "throws"}, {10008, "throws"}, {10009, "throws"},
          {10010, "throws"}, {10011, "throws"}, {10012, "throws"}, {10015, "throws"}, {10016, "throws"},
          {10017, "0:4*1=00000000 0:4*1=00000000"}, {10021, "throws"}, {10022, "0:4*2=ffffffffffffffff"}}},
    };
    for (const auto& c : casos) {
        const auto m = c.respuestas();
        // Whole maps are compared, so an unexpected answer fails as surely as a missing or altered
        // one. The format name tells which driver it was.
        EXPECT_EQ(m, c.esperado) << c.formato;
    }
}

// --- the generators given another parser ---

namespace {

// Times one minute apart within the same hour. The builders that use it number their records with
// it, so a file of three records yields another list of times than a file of two.
uint32_t minuto(int m) { return fxfix::timeWordZ(2024, 1, 10, 12, m, 0); }

// A sound file of the format with n records (n from 1 to 3).
fxfix::Bytes j4m(int n) {
    // Everything but the time stays at the fixture's defaults, which are enough for a file that
    // loads.
    std::vector<fxfix::J4mRecord> r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        r[size_t(i)].time = minuto(i);
    return fxfix::j4mFile(r);
}
// A J4I record needs its samples as well as its header: samples() values in each of the three
// voltage and three current vectors, the count depending on the record's kind.
fxfix::Bytes j4i(int n) {
    std::vector<fxfix::J4iRecord> r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        r[size_t(i)].base.time = minuto(i);
        r[size_t(i)].base.direction = 1;
        for (int f = 0; f < 3; ++f)
            for (int j = 0; j < r[size_t(i)].samples(); ++j) {
                // The phases are 2.0944 rad, 120 degrees, apart, and each current lags its voltage
                // by 0.4 rad. The amplitudes of 8000 and 3000 fit easily in 16 bits.
                const double t = 2 * 3.141592653589793 * j / r[size_t(i)].samples() - f * 2.0944;
                r[size_t(i)].voltage[f].push_back(int16_t(std::lround(8000 * std::sin(t))));
                r[size_t(i)].current[f].push_back(int16_t(std::lround(3000 * std::sin(t - 0.4))));
            }
    }
    return fxfix::j4iFile(r);
}
fxfix::Bytes j4t(int n) {
    // The header is made with three entries and every record with three values; change them
    // together. The record's index goes in as an argument, in place of the time set by minuto
    // elsewhere.
    const auto h = j4ttest::cabecera({4, 5, 8});
    std::vector<fxfix::J4tRecord> r;
    for (int i = 0; i < n; ++i)
        r.push_back(j4ttest::registro(i, 0, {1, 2, 3}));
    return fxfix::j4tFile(h, r);
}
fxfix::Bytes j4d(int n) {
    std::vector<fxfix::J4dRecord> r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        r[size_t(i)].time = minuto(i);
        // Four samples per record, with a zero and a negative one among them.
        r[size_t(i)].samples = {600, 0, -5, 700};
    }
    return fxfix::j4dFile(r);
}
// This format is text: a record is one line of 22 fields, each followed by a comma, the last one
// too, and the line ends in CR LF. The lines are identical, time included, so files of two and
// three records differ just in how many there are.
fxfix::Bytes ggm(int n) {
    // The 22 fields of a test, the fixed ones padded to their widths.
    const char* campos[22] = {"10/01/24 12:00:00", "P-100", "Smith", "bench 3", "direct", "20000", "110", "200",
                              "T ", "kWh", "1", "1000", "20", "1234.5", "1240.5", "6", "6.01", "0.17", "300", "  ",
                              "A6.01", "12345"};
    // A positive width belongs to a fixed field; -1 leaves the text at its own length. The entries
    // run parallel to campos, so a field added to one array needs its width in the other.
    constexpr int kAnchos[22] = {17, 18, 18, 36, 10, -1, -1, -1, 2, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, -1, -1};
    std::string linea;
    for (int i = 0; i < 22; ++i) {
        std::string c = campos[i];
        // Padding is done with resize, which would also cut a longer text. None here exceeds its
        // width: the date fills its 17 characters exactly, and "direct" gets four spaces to reach
        // 10.
        if (kAnchos[i] > 0)
            c.resize(size_t(kAnchos[i]), ' ');
        linea += c + ",";
    }
    std::string s;
    for (int i = 0; i < n; ++i)
        s += linea + "\r\n";
    return fxfix::Bytes(s.begin(), s.end());
}
fxfix::Bytes eve(int n) {
    // The default header and default event codes will do; the times are what makes the records
    // differ.
    std::vector<fxfix::EveRecord> r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        r[size_t(i)].time = minuto(i);
    return fxfix::eveFile({}, r);
}

// What a generator reads of its records: the record information and the times of every record.
std::string lectura(TFileGen& g) {
    // Both reads add their arrays to the same value, so the string covers the two together. The
    // times grow with the number of records, which is how a two-record reading is told from a
    // three-record one.
    TValorMultiple r;
    g.LeerInfoRegistros(&r);
    g.LeerTiempos(-1, -1, &r);
    return describir(r);
}

// A generator of two records given: a parser of three records of its format, another format's parser, none.
template <class Gen, class Parser>
void darParsers(const std::string& extension, fxfix::Bytes (*fichero)(int), bool toma) {
    SCOPED_TRACE(extension);
    // The steps build on each other: first a foreign parser and then null must leave the generator
    // as it was, next a parser of the right format is offered, and finally the one then held is
    // handed back. ModFichero returns the parser held after the call, so its result shows whether
    // the offer was taken.
    fxtest::TempDir dir;
    const std::string dos = (dir / ("dos." + extension)).string(), tres = (dir / ("tres." + extension)).string();
    fxtest::writeFile(dos, fichero(2));
    fxtest::writeFile(tres, fichero(3));
    // The foreign parser has to be of another format than the one under test: EVE is given a J4M
    // parser, the other five an EVE one.
    constexpr bool kEve = std::is_same_v<Parser, TFileEVE>;
    using Ajeno = std::conditional_t<kEve, TFileJ4m, TFileEVE>;
    const std::string otro = (dir / (kEve ? "otro.j4m" : "otro.eve")).string();
    fxtest::writeFile(otro, kEve ? j4m(1) : eve(1));
    Gen g(dos);
    // The second generator is a temporary that lives just for this reading. It supplies what g
    // should read once it holds a parser of the three-record file.
    const std::string antes = lectura(g), despues = lectura(*std::make_unique<Gen>(tres));
    // If the two readings were equal, the later comparisons could not tell which parser is being
    // read, so the test stops here.
    ASSERT_NE(antes, despues);
    TFileMem* propio = g.DameFichero();

    auto ajeno = std::make_unique<Ajeno>(0, otro);
    ajeno->CargarFichero(otro);
    // release() hands the parser over whether or not it is accepted, because the generator deletes
    // what it refuses. The test must not touch or delete it afterwards.
    EXPECT_EQ(g.ModFichero(ajeno.release()), propio);
    EXPECT_EQ(lectura(g), antes);
    // Null is no offer: the generator goes on with the parser it holds rather than being left
    // without one.
    EXPECT_EQ(g.ModFichero(nullptr), propio);

    auto nuevo = std::make_unique<Parser>(0, tres);
    nuevo->CargarFichero(tres);
    // The raw pointer is kept to recognise the parser by its address. When toma is false the
    // generator has deleted it, and the checks below then compare with propio instead.
    TFileMem* dado = nuevo.release();
    EXPECT_EQ(g.ModFichero(dado), toma ? dado : propio);
    EXPECT_EQ(g.DameFichero(), toma ? dado : propio);
    // The address alone would not prove enough: the reading shows that the generator draws its
    // data from the new parser, or still from the old one when toma is false.
    EXPECT_EQ(lectura(g), toma ? despues : antes);

    // Its own parser given back stays held and read (AddressSanitizer would tell a use after its deletion).
    TFileMem* actual = g.DameFichero();
    // Replacing the held parser by itself must not delete it first, so this case needs its own
    // handling; the reading after it goes through the same pointer again.
    EXPECT_EQ(g.ModFichero(actual), actual);
    EXPECT_EQ(lectura(g), toma ? despues : antes);
}

} // namespace

// A parser of its own format replaces the one a generator holds and its reads follow it (but GGM's, which keeps
// its own); any other is deleted (LeakSanitizer would tell); the one held, given back, is kept.
TEST(AnalyserGenerators, TakeAnotherParserOfTheirFormat) {
    // The extension names the temporary files and appears in the trace of a failure, as all six
    // calls share the same checks.
    darParsers<TFileGenJ4i, TFileJ4i>("j4i", j4i, true);
    darParsers<TFileGenJ4m, TFileJ4m>("j4m", j4m, true);
    darParsers<TFileGenJ4t, TFileJ4t>("j4t", j4t, true);
    darParsers<TFileGenJ4d, TFileJ4d>("j4d", j4d, true);
    darParsers<TFileGenGGM, TFileGGM>("ggm", ggm, false);
    darParsers<TFileGenEVE, TFileEVE>("eve", eve, true);
}

// --- with a file loaded ---

namespace {

// The answers of a driver over its file of two records to the reads of a variable's name, the record information
// and the file listing.
template <class Driver>
std::map<int, std::string> conFichero(const std::string& extension, fxfix::Bytes (*fichero)(int)) {
    fxtest::TempDir dir;
    const std::string ruta = (dir / ("dos." + extension)).string();
    fxtest::writeFile(ruta, fichero(2));
    // One object serves all the reads, unlike in respuestas, because the loaded file has to remain
    // from one command to the next.
    analysertest::Objeto<Driver> o;
    // The load stands outside the try: if it fails, the exception leaves the function and the test
    // fails, instead of being noted as an expected "throws".
    o.enviar(10000, {ruta});
    std::map<int, std::string> m;
    for (int codigo : {10004, 10020, 10019}) {
        try {
            TValorMultiple r = o.enviar(codigo, {0, 1});
            // Every answer is stored here, one without arrays as an empty string, so each map has
            // exactly three entries.
            m[codigo] = describir(r);
        } catch (...) {
            m[codigo] = "throws";
        }
    }
    return m;
}

} // namespace

TEST(AnalyserDrivers, NamesRecordInformationAndListingOfALoadedFile) {
    // The drivers run while this array is being built, so all six files are loaded and read before
    // the first comparison. The long answers are broken for width only, sometimes in the middle of
    // a byte; adjacent literals are joined, so the breaks mean nothing. GGM and EVE refuse 10004
    // even with a file loaded, as they do without one in the table further up.
    const std::pair<std::map<int, std::string>, std::map<int, std::string>> casos[] = {
        {conFichero<fx::harmonix::TDFicheroJ4i>("j4i", j4i),
         {{10004,
            "8192:1*26=646f732e6a34692028566f6c746167653a205068617365203229"},
          {10019,
            "8192:1*15=54797065206f6620636f6e74726f6c 8192:1*8=436865636b73756d 8192:1*21=5265676973746"
            "5722073697a652028427974657329 8192:1*4=31303030 8192:1*36=4e756d626572206f6620766172696162"
            "6c657320696e2065616368207265676973746572 8192:1*2=3636 8192:1*19=4e756d626572206f662072656"
            "7697374657273 8192:1*1=32 8192:1*17=46696c652073697a652028427974657329 8192:1*4=32303030"},
          {10020,
            "8192:1*2=0000"}}},
        {conFichero<fx::meanfile::TDFicheroJ4m>("j4m", j4m),
         {{10004,
            "8192:1*26=646f732e6a346d2028566f6c746167653a205068617365203229"},
          {10019,
            "8192:1*15=54797065206f6620636f6e74726f6c 8192:1*8=436865636b73756d 8192:1*21=5265676973746"
            "5722073697a652028427974657329 8192:1*3=323030 8192:1*36=4e756d626572206f66207661726961626c"
            "657320696e2065616368207265676973746572 8192:1*2=3632 8192:1*19=4e756d626572206f66207265676"
            "97374657273 8192:1*1=32 8192:1*17=46696c652073697a652028427974657329 8192:1*3=343030"},
          {10020,
            "8192:1*2=0000"}}},
        {conFichero<fx::tallyfile::TDFicheroJ4t>("j4t", j4t),
         {{10004,
            "8192:1*21=646f732e6a34742028566f6c746167653a204c3229"},
          {10019,
            "8192:1*7=56657273696f6e 8192:1*5=41352e3030 8192:1*16=506572696f6420285365636f6e647329 819"
            "2:1*3=363030 8192:1*15=54797065206f6620636f6e74726f6c 8192:1*8=436865636b73756d 8192:1*19="
            "4865616465722073697a652028427974657329 8192:1*3=313932 8192:1*21=52656769737465722073697a6"
            "52028427974657329 8192:1*2=3232 8192:1*17=46696c652073697a652028427974657329 8192:1*3=3233"
            "36 8192:1*29=4e756d626572206f66207661726961626c657320696e20686561646572 8192:1*1=36 8192:1"
            "*36=4e756d626572206f66207661726961626c657320696e2065616368207265676973746572 8192:1*1=36 8"
            "192:1*19=4e756d626572206f6620726567697374657273 8192:1*1=32"},
          {10020,
            "8192:1*2=0000"}}},
        {conFichero<fx::dipfile::TDFicheroJ4d>("j4d", j4d),
         {{10004,
            "8192:1*24=646f732e6a3464202844697374757262616e6365733a2029"},
          {10019,
            "8192:1*21=52656769737465722073697a652028427974657329 8192:1*2=3231 8192:1*36=4e756d6265722"
            "06f66207661726961626c657320696e2065616368207265676973746572 8192:1*1=36 8192:1*19=4e756d62"
            "6572206f6620726567697374657273 8192:1*1=32 8192:1*17=46696c652073697a652028427974657329 81"
            "92:1*2=3432"},
          {10020,
            "8192:1*2=0000"}}},
        {conFichero<fx::meterlog::TDFicheroGGM>("ggm", ggm),
         {{10004,
            "throws"},
          {10019,
            "8192:1*21=52656769737465722073697a652028427974657329 8192:1*3=323235 8192:1*36=4e756d62657"
            "2206f66207661726961626c657320696e2065616368207265676973746572 8192:1*2=3232 8192:1*19=4e75"
            "6d626572206f6620726567697374657273 8192:1*1=32 8192:1*17=46696c652073697a65202842797465732"
            "9 8192:1*3=343530"},
          {10020,
            "8192:1*2=0000"}}},
        {conFichero<fx::incidex::TDFicheroEVE>("eve", eve),
         {{10004,
            "throws"},
          {10019,
            "8192:1*13=53657269616c206e756d626572 8192:1*2=4142 8192:1*7=56657273696f6e 8192:1*3=312e30"
            " 8192:1*15=54797065206f6620636f6e74726f6c 8192:1*8=436865636b73756d 8192:1*19=486561646572"
            "2073697a652028427974657329 8192:1*2=3334 8192:1*21=52656769737465722073697a652028427974657"
            "329 8192:1*1=36 8192:1*17=46696c652073697a652028427974657329 8192:1*2=3436 8192:1*29=4e756"
            "d626572206f66207661726961626c657320696e20686561646572 8192:1*1=35 8192:1*36=4e756d62657220"
            "6f66207661726961626c657320696e2065616368207265676973746572 8192:1*1=32 8192:1*19=4e756d626"
            "572206f6620726567697374657273 8192:1*1=32"},
          {10020,
            "8192:1*2=0000"}}},
    };
    for (const auto& [m, esperado] : casos)
        EXPECT_EQ(m, esperado);
}

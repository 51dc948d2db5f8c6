// The STD header: what is refused, what device marks change, and what the reader takes from the header values.
#include "tests/drivers/std/stdtest.h"

#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fxfix;
using stdtest::cargar;
using stdtest::cargarBytes;
using stdtest::ficheroSimple;

namespace {

// One row of the table. `cambio` edits a file that would otherwise load, and `fallo` is the code
// the load must then give, with 0 meaning that it succeeds.
struct CasoCabecera {
    const char* nombre;
    void (*cambio)(StdFile&);
    int fallo;
};

// The two failure codes separate the stages: 50009 means the header itself was refused, while
// 50010 means the header was accepted but no record could be used. A new row has to pick the code
// by the stage at which reading stops.
const CasoCabecera kCasos[] = {
    {"valid", [](StdFile&) {}, 0},
    {"bad check byte", [](StdFile& f) { f.badHeaderCheck = true; }, 50009},
    {"VX mark: doubled counts, no check",
     [](StdFile& f) { f.version = "VX1.00"; f.countScale = 2; f.badHeaderCheck = true; }, 0},
    {"ZJ mark: doubled counts, no check",
     [](StdFile& f) { f.version = "01ZJ00"; f.countScale = 2; f.badHeaderCheck = true; }, 0},
    {"VX mark with plain counts misreads the descriptors",
     [](StdFile& f) { f.version = "VX1.00"; }, 50009},
    {"control kind 7 is kind 0", [](StdFile& f) { f.control = 7; }, 0},
    {"control kind 1", [](StdFile& f) { f.control = 1; }, 0},
    {"control kind 2", [](StdFile& f) { f.control = 2; }, 0},
    {"128 header values", [](StdFile& f) { f.header.resize(128, {desc(U8, 999), 1}); }, 0},
    {"129 header values", [](StdFile& f) { f.header.resize(129, {desc(U8, 999), 1}); }, 50009},
    {"header descriptor of type 0x9", [](StdFile& f) { f.header.push_back({0x9123, 0}); }, 50009},
    {"header descriptor of type 0x8", [](StdFile& f) { f.header.push_back({desc(REAL, 302), 1.5}); }, 50009},
    {"record descriptor of type 0x9: every record refused",
     [](StdFile& f) { f.variables.push_back(0x9001); }, 50010},
    {"no record descriptor", [](StdFile& f) { f.variables.clear(); f.records.clear(); }, 50009},
    {"record size 0", [](StdFile& f) { f.recordSize = 0; }, 50009},
    {"header values run past the header",
     [](StdFile& f) {
         // The base file has one header value, so there are two after this push. The size becomes
         // 24 + 4 + 2 + 3 = 33 bytes plus two per record variable, which leaves three bytes after
         // the tables for both the values and the check field.
         f.header.push_back({desc(U32, 310), 600});
         // The descriptor tables fit; the 2 + 4 value bytes do not.
         f.headerSize = uint16_t(24 + 2 * f.header.size() + 2 + 2 * f.variables.size() + 3);
     }, 50009},
    {"descriptor table runs past the header", [](StdFile& f) { f.headerCountWord = 3000; }, 50009},
    {"header values end inside the check field",
     [](StdFile& f) { f.control = 2; f.headerSize = uint16_t(headerSizeOf(f) - 2); }, 50009},
    {"header extra bytes", [](StdFile& f) { f.headerExtra = {7, 8, 9}; }, 0},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const CasoCabecera& c, std::ostream* os) { *os << c.nombre; }

// The plain TEST cases below can share this name because the parameterised ones are registered
// under the prefixed suite name Casos/Cabecera.
class Cabecera : public ::testing::TestWithParam<CasoCabecera> {};

} // namespace

TEST_P(Cabecera, LoadsOrFails) {
    // The file is built anew for each row, so a change made by one row cannot leak into the next.
    StdFile f = ficheroSimple();
    GetParam().cambio(f);
    EXPECT_EQ(cargar(f).fallo, GetParam().fallo);
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique. Two rows whose names differ only in punctuation would therefore clash.
INSTANTIATE_TEST_SUITE_P(Casos, Cabecera, ::testing::ValuesIn(kCasos), [](const auto& info) {
    std::string n;
    // "128 header values" becomes "128_header_values". The cast matters because `isalnum` is
    // undefined for negative values, which a plain char may hold.
    for (const char* c = info.param.nombre; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

TEST(Cabecera, FilesShorterThanTheFixedHeader) {
    Bytes entero = build(ficheroSimple());
    // The fixed part is 24 bytes long. A length of 10 stops before the sizes, 21 cuts the record
    // size in half and 23 cuts the header value count in half.
    for (size_t n : {size_t(0), size_t(10), size_t(21), size_t(23)})
        EXPECT_EQ(cargarBytes(Bytes(entero.begin(), entero.begin() + n)).fallo, 50009) << n;
}

TEST(Cabecera, FileEndsInsideTheHeader) {
    StdFile f = ficheroSimple();
    // `resize` keeps the existing value and adds 39 four-byte ones, so the header extends well
    // past its fixed part and the cut below falls in its variable part.
    f.header.resize(40, {desc(U32, 999), 7});
    Bytes entero = build(f);
    EXPECT_EQ(cargarBytes(Bytes(entero.begin(), entero.begin() + headerSizeOf(f) - 1)).fallo, 50009);
    // With exactly the header present the code changes to 50010: the header is complete, and what
    // is lacking is a record.
    EXPECT_EQ(cargarBytes(Bytes(entero.begin(), entero.begin() + headerSizeOf(f))).fallo, 50010);
}

// After 16 bytes of serial number and version come a zero word, header size 0x26 = 38, record size
// 10 and a count of 2. Descriptor 0x512C is type 5, code 0x12C = 300; 0x2142 is type 2, code 0x142
// = 322. Two record descriptors follow, then the values 0x07D0 = 2000 and 3. The last byte is the
// check: the 37 bytes before it add up to 0x576, and 0x89 is the complement of the low byte 0x76.
TEST(Cabecera, SuiteWriterExampleByteForByte) {
    // The worked example of the suite's own STD writer: constant 300 = 2000, 322 = 3, variables 313 and 46.
    const Bytes bytes = {
        0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30,
        0x00, 0x00, 0x00, 0x26, 0x00, 0x0A, 0x00, 0x02, 0x51, 0x2C, 0x21, 0x42, 0x00, 0x02, 0x11, 0x39,
        0x10, 0x2E, 0x07, 0xD0, 0x03, 0x89, // header, 38 bytes
        0x3C, 0xC2, 0x03, 0xC0, 0x00, 0x00, 0x04, 0xD2, 0x00, 0x68, // 1 March 2015 00:15:00, 1234
    };
    auto c = cargarBytes(bytes);
    ASSERT_EQ(c.fallo, 0);
    const TCabSTD* cab = c.fichero->DameCabecera();
    EXPECT_EQ(cab->DameNumeroSerie(), "0000000000");
    EXPECT_EQ(cab->DameVersion(), "000000");
    EXPECT_EQ(cab->DameTamanyoCabecera(), 38);
    EXPECT_EQ(cab->DameTamanyoRegistro(), 10);
    EXPECT_EQ(cab->DameByteControl(), 0x89);
    EXPECT_EQ(c.fichero->DameAnyoBase(), 2000);
    EXPECT_EQ(c.fichero->DameParametros().exponentePotencia, 3);
    ASSERT_EQ(c.fichero->DameNumeroRegistros(), 1);
    const TRegSTD* r = c.fichero->DameRegistro(0);
    // The time is a packed bit field, not a count of seconds. From the top, six bits give 15, four
    // give month 3, five give day 1, five give hour 0, six give minute 15 and six give second 0.
    EXPECT_EQ(r->DameTiempo(), 0x3CC203C0u);
    // Index 0 is the time word, so the first measured value is at index 1.
    EXPECT_EQ(r->DameDouble(1), 1234);
    TTiempo t = c.fichero->Expandir(r->DameTiempo());
    // The year field holds only 15; the base year 2000 from header constant 300 is added to it.
    EXPECT_EQ(t.Anyo, 2015);
    EXPECT_EQ(t.Mes, 3);
    EXPECT_EQ(t.Dia, 1);
    EXPECT_EQ(t.Minuto, 15);
}

// The extra bytes must come back unchanged whichever check kind follows them, so the reader has to
// leave the check field out of them.
TEST(Cabecera, ExtraBytesAndCheckField) {
    StdFile f = ficheroSimple();
    f.headerExtra = {7, 8, 9};
    f.control = 2;
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    auto extra = c.fichero->DameCabecera()->DameBytesExtra();
    EXPECT_EQ(Bytes(extra.begin(), extra.end()), (Bytes{7, 8, 9}));
    EXPECT_EQ(c.fichero->DameCabecera()->DameTipoControl(), 2);

    f.control = 7; // read as kind 0: one check byte
    auto d = cargar(f);
    ASSERT_EQ(d.fallo, 0);
    EXPECT_EQ(d.fichero->DameCabecera()->DameTipoControl(), 0);
    extra = d.fichero->DameCabecera()->DameBytesExtra();
    EXPECT_EQ(Bytes(extra.begin(), extra.end()), (Bytes{7, 8, 9}));
}

// With either mark, code 317 is renamed to 377 in the loaded header, and searching for the old
// code gives -1. Only the code changes: the value 1100 and the position of the value after it are
// kept.
TEST(Cabecera, SecondaryOfThreePhaseMarkReadsAs377) {
    for (const char* version : {"AB3P01", "AB3.01"}) {
        StdFile f = ficheroSimple();
        f.version = version;
        f.header.push_back({desc(U32, 317), 1100});
        f.header.push_back({desc(U16, 318), 100});
        auto c = cargar(f);
        ASSERT_EQ(c.fallo, 0) << version;
        const TCabSTD* cab = c.fichero->DameCabecera();
        EXPECT_EQ(cab->BuscarCodigo(317), -1);
        int i = cab->BuscarCodigo(377);
        ASSERT_GE(i, 0);
        EXPECT_EQ(cab->DameDescriptorCabecera(i), 377);
        EXPECT_EQ(cab->DameDouble(i), 1100);
        EXPECT_EQ(cab->DameDouble(cab->BuscarCodigo(318)), 100) << "the values after it stay in place";
    }
    // Without the mark the code stays 317, which shows that the version text triggers the
    // renaming.
    StdFile f = ficheroSimple();
    f.header.push_back({desc(U32, 317), 1100});
    EXPECT_GE(cargar(f).fichero->DameCabecera()->BuscarCodigo(317), 0);
}

TEST(Cabecera, MarkedFilesStoreUnsignedShortsAsSigned) {
    for (bool marcado : {false, true}) {
        StdFile f = ficheroSimple();
        // 0xFFFE is 65534 unsigned and 65534 - 65536 = -2 signed, so one stored value tells the
        // two readings apart.
        f.header.push_back({desc(U16, 301), 0xFFFE});
        if (marcado) {
            f.version = "VX0001";
            // A VX file must also double its counts, otherwise the descriptors are misread and the
            // load fails before any value can be compared.
            f.countScale = 2;
        }
        auto c = cargar(f);
        ASSERT_EQ(c.fallo, 0);
        const TCabSTD* cab = c.fichero->DameCabecera();
        TValor v;
        cab->DameValor(cab->BuscarCodigo(301), v);
        EXPECT_EQ(v.DameTipo(), marcado ? TIPO_CORTO : TIPO_CORTO_SIN_SIGNO);
        EXPECT_EQ(v.DameDouble(0), marcado ? -2 : 65534);
        // The rated voltage is captured by the descriptor's own type either way.
        EXPECT_EQ(c.fichero->DameParametros().tensionNominal, 65534);
    }
}

TEST(Cabecera, HeaderValuesKeepTheirOwnTypes) {
    StdFile f = ficheroSimple();
    f.header = {{desc(U16, 300), 2000},   {desc(S32, 501), -7},  {desc(U32, 502), 4000000000u},
                {desc(S8, 503), -3},      {desc(U8, 504), 250},  {desc(S16, 505), -300},
                {desc(F32, 506), 1.5},    {desc(F64, 507), 2.25}, {arrayDesc(WORDS, 2, 9), Words{-1, 2}},
                {arrayDesc(BLOCK, 3, 1), text("ABC")}};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    const TCabSTD* cab = c.fichero->DameCabecera();
    using stdtest::ValorEsperado;
    // Each row gives the header index, the value type, the bytes per element, the number of
    // elements and the first element. Index 0 is constant 300, so the rows start at 1. The text
    // block counts 8 elements although only three letters were written.
    for (const auto& e : {ValorEsperado{1, TIPO_ENTERO, 4, 1, -7}, ValorEsperado{2, TIPO_ENTERO_SIN_SIGNO, 4, 1, 4e9},
                          ValorEsperado{3, TIPO_TEXTO, 1, 1, -3}, ValorEsperado{4, TIPO_BYTE, 1, 1, 250},
                          ValorEsperado{5, TIPO_CORTO, 2, 1, -300}, ValorEsperado{6, TIPO_FLOTANTE, 4, 1, 1.5},
                          ValorEsperado{7, TIPO_DOBLE, 8, 1, 2.25}, ValorEsperado{8, TIPO_ARRAY_CORTO, 2, 2, -1},
                          ValorEsperado{9, TIPO_ARRAY_CARACTER, 1, 8, 'A'}})
        stdtest::comprobarValor(*cab, e);
    // The header has ten values, so index 99 is out of range. The call must then leave the
    // caller's value empty instead of failing.
    TValor sinTocar(nullptr, 0, 0, 0);
    cab->DameValor(99, sinTocar);
    EXPECT_EQ(sinTocar.DameTipo(), TIPO_VACIO);
}

TEST(Cabecera, ParametersTakenFromTheHeader) {
    StdFile f = ficheroSimple();
    // Most values are distinct so that a mix-up between codes shows: 310 gives the period 900, 391
    // gives 14 and 470 gives 33. The 0xFFFD under 321 must come out as 65533 - 65536 = -3.
    f.header = {{desc(U8, 300), 200},      {desc(S8, 320), -2},     {desc(U16, 321), 0xFFFD},
                {desc(S32, 322), 3},       {desc(S16, 393), -1},    {desc(S8, 466), 1},
                {desc(S8, 475), -2},       {desc(S8, 492), -1},     {desc(S8, 493), -1},
                {desc(S8, 494), -2},       {desc(S8, 467), -3},     {desc(S8, 468), -5},
                {desc(U16, 367), 0xFFFF},  {desc(S8, 374), -2},     {desc(U16, 376), 12},
                {desc(U32, 470), 33},      {desc(U16, 310), 900},   {desc(U8, 389), 1},
                {desc(S16, 301), -230},    {desc(U16, 391), 14},    {desc(U8, 392), 0},
                {desc(U16, 363), 52900},   {desc(U8, 307), 1},      {desc(U8, 489), 2},
                {desc(F32, 302), 50.0}};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    const auto& p = c.fichero->DameParametros();
    EXPECT_EQ(p.anyoBase, 200);
    EXPECT_EQ(p.exponenteTension, -2);
    EXPECT_EQ(p.exponenteCorriente, -3) << "two bytes read signed for exponents";
    EXPECT_EQ(p.exponentePotencia, 3);
    EXPECT_EQ(p.exponenteNeutro, -1);
    EXPECT_EQ(p.exponenteTensionNeutro, 1);
    EXPECT_EQ(p.exponenteFrecuencia, -2);
    EXPECT_EQ(p.exponenteTensionNominal, -1);
    EXPECT_EQ(p.exponenteArmonicos, -1);
    EXPECT_EQ(p.exponenteDistorsion, -2);
    EXPECT_EQ(p.exponentesIncremento[0], -3);
    EXPECT_EQ(p.exponentesIncremento[1], -5);
    // No value in this header is -4, so this is the default for an increment exponent that was not
    // given.
    EXPECT_EQ(p.exponentesIncremento[2], -4);
    EXPECT_EQ(p.factores[0], 65535) << "two bytes read unsigned for factors";
    EXPECT_EQ(p.factores[4], 12) << "376 follows 374";
    EXPECT_EQ(p.factores[6], 33);
    EXPECT_EQ(p.factores[1], -1);
    EXPECT_EQ(p.periodo, 900);
    EXPECT_EQ(p.tipoFecha, 1);
    EXPECT_EQ(p.tensionNominal, -230);
    const TCabSTD* cab = c.fichero->DameCabecera();
    EXPECT_EQ(cab->DameUnidadesMaximaDemanda(), 14);
    EXPECT_EQ(cab->DameUTC(), 0);
    EXPECT_TRUE(cab->TieneCuadrados());
    EXPECT_TRUE(cab->TieneDatosExtra());
    EXPECT_FALSE(cab->EsDistorsionTHD());
    EXPECT_EQ(c.fichero->DamePeriodo(), 900);

    // The base file lacks these codes, so the checks below fix the defaults. They differ by field:
    // a missing voltage exponent reads 1000 but a missing frequency exponent reads -1, so no
    // single value can be used to test for absence.
    auto d = cargar(ficheroSimple());
    const auto& q = d.fichero->DameParametros();
    EXPECT_EQ(q.exponenteTension, 1000);
    EXPECT_EQ(q.exponenteFrecuencia, -1);
    EXPECT_EQ(q.tensionNominal, -1);
    EXPECT_EQ(q.factores[3], -1);
    EXPECT_EQ(d.fichero->DameCabecera()->DameUnidadesMaximaDemanda(), 12);
    EXPECT_TRUE(d.fichero->DameCabecera()->EsDistorsionTHD());
    EXPECT_FALSE(d.fichero->DameCabecera()->TieneDatosExtra());
}

// A missing path and an empty one give 50003, while a folder, which exists but cannot be read as a
// file, gives 50000. None of them leaves a header behind.
TEST(Cabecera, MissingUnreadableAndFolder) {
    fxtest::TempDir dir;
    TFileSTD f(0, "");
    EXPECT_EQ(f.Cargar((dir / "missing.std").string()), 50003);
    EXPECT_EQ(f.Cargar(""), 50003);
    EXPECT_EQ(f.Cargar(dir.path().string()), 50000);
    EXPECT_EQ(f.DameCabecera(), nullptr);
}

TEST(Cabecera, UnreadableFile) {
    fxtest::TempDir dir;
    auto ruta = dir / "locked.std";
    fxtest::writeFile(ruta, build(ficheroSimple()));
    std::filesystem::permissions(ruta, std::filesystem::perms::none);
    if (!fxtest::isRoot()) {
        TFileSTD f(0, ruta.string());
        EXPECT_EQ(f.Cargar(ruta.string()), 50000);
        return;
    }
    // Root may read any file: the load runs in a child that has given root up.
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        // The order is fixed: once `setuid` has given root up, the process may no longer change
        // its groups. `_exit` is used because a normal return would run the destructor of `dir` in
        // the child and continue the test run there.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        TFileSTD f(0, ruta.string());
        _exit(f.Cargar(ruta.string()) == 50000 ? 0 : 1);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    // The exit status has a meaning only if the child ended normally, so this must be checked
    // before it is read.
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "2: root could not be given up; 1: the load answered other than 50000";
}

TEST(Cabecera, TooManyOpenFiles) {
    fxtest::TempDir dir;
    auto ruta = dir / "a.std";
    fxtest::writeFile(ruta, build(ficheroSimple()));
    TFileSTD f(0, ruta.string());
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &antes), 0);
    rlimit ninguno = antes;
    // Lowering the soft limit closes nothing already open but makes each new open fail. The hard
    // limit is kept, so the soft one can be raised again.
    ninguno.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &ninguno), 0);
    int fallo = f.Cargar(ruta.string());
    // The limit is restored before the result is checked, since reporting a failure may itself
    // need to open a file.
    setrlimit(RLIMIT_NOFILE, &antes);
    EXPECT_EQ(fallo, 50002);
}

TEST(Cabecera, FailureIsRaisedAsTheSuiteException) {
    fxtest::TempDir dir;
    auto ruta = (dir / "none.std").string();
    TFileSTD f(0, ruta);
    try {
        f.CargarFichero(ruta);
        FAIL() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.NombreDll, "Rekord");
        // The exception carries its own code, 9, and not the 50003 that `Cargar` returns for a
        // missing file.
        EXPECT_EQ(e.Codigo, 9);
        EXPECT_EQ(e.DescripcionError, "File not found");
        EXPECT_EQ(e.NombreFuncion, "CargarFichero(AnsiString)");
    }
    // With each record's check spoiled, the header still loads but no record survives, which is
    // reported as an empty file. The reader object is the one that has already failed once.
    StdFile vacio = ficheroSimple();
    for (auto& r : vacio.records)
        r.badCheck = true;
    fxtest::writeFile(ruta, build(vacio));
    try {
        f.CargarFichero(ruta);
        FAIL() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.DescripcionError, "This file is empty");
    }
    EXPECT_EQ(f.DameCabecera(), nullptr) << "a failed load keeps no header";
    EXPECT_EQ(f.DameNumeroRegistros(), 0);
}

TEST(Cabecera, DescriptorLookups) {
    StdFile f = ficheroSimple();
    f.header.push_back({desc(U16, 363), 1});
    // Code 4 appears three times, once as an array and twice plain, so the lookups below must tell
    // the kinds apart and settle the duplicate by taking the first, index 2 and not 3.
    f.variables = {desc(U32, 313), arrayDesc(WORDS, 3, 4), desc(U16, 4), desc(U16, 4)};
    f.records = {Record({timeWord(2023, 1, 1, 0, 0, 0), Words{1, 2, 3, 4}, 1, 2})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    EXPECT_EQ(c.fichero->BuscarDescriptor(4, 14, true), 1) << "an array by its sub-code";
    EXPECT_EQ(c.fichero->BuscarDescriptor(4, -1, true), 2) << "the first plain descriptor";
    EXPECT_EQ(c.fichero->BuscarDescriptor(363, -1, false), 1);
    // The last argument selects the table: true searches the record variables and false the header
    // values. Code 363 is only in the header.
    EXPECT_EQ(c.fichero->BuscarDescriptor(363, -1, true), -1);
    // The four variables have indexes 0 to 3, so 4 and -1 lie just outside either end.
    EXPECT_EQ(c.fichero->DameCabecera()->DameDescriptorRegistro(4), -1);
    EXPECT_EQ(c.fichero->DameCabecera()->DameDescriptorRegistro(-1), -1);
    EXPECT_EQ(c.fichero->DameNumeroVariables(0), 4);
    EXPECT_EQ(c.fichero->DameSizeRegistro(0), recordSizeOf(f));
    EXPECT_EQ(c.fichero->DameSizeCabecera(), headerSizeOf(f));
    EXPECT_EQ(TFileSTD::DameTamanyoTipo(desc(U32, 46)), 4) << "energies are four bytes, as written";
    EXPECT_EQ(TFileSTD::DameTamanyoTipo(desc(S32, 51)), 4);
    EXPECT_EQ(TFileSTD::DameTamanyoTipo(desc(U32, 45)), 4);
    // The size field is a power of two in bytes: 7 gives 128, just as 3 gives the four words in
    // the record above.
    EXPECT_EQ(TFileSTD::DameTamanyoTipo(arrayDesc(WORDS, 7, 0)), 128);
    EXPECT_EQ(TFileSTD::DameTamanyoTipo(0xA000), -1);
}

TEST(Cabecera, ReaderWithoutLoad) {
    // The constructor only keeps the path, so a file that does not exist causes no error until a
    // load is tried.
    TFileSTD f(0, "/nowhere.std");
    EXPECT_EQ(f.DameNombre(), "/nowhere.std");
    EXPECT_EQ(f.DameFormato(), 6);
    EXPECT_EQ(f.DameNumeroRegistros(), 0);
    EXPECT_EQ(f.DameCabecera(), nullptr);
    EXPECT_EQ(f.DameRegistro(0), nullptr);
    // Before a load, counts of variables and sizes answer -1, the record count answers 0 and
    // pointers are null, so callers must check for each of these.
    EXPECT_EQ(f.DameNumeroVariables(0), -1);
    EXPECT_EQ(f.DameSizeRegistro(0), -1);
    EXPECT_EQ(f.DameSizeCabecera(), -1);
    EXPECT_EQ(f.DameValor(0, 1), nullptr);
}

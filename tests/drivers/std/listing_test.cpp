// The header listing of command 10019: which entries appear with CABSTD and OUTOFLIMITS, and the text of each
// kind of header value.
#include "tests/drivers/std/stdtest.h"

#include "drivers/std/catalogue/stdqueries.h"
#include "framework/values/TValorMultiple.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace fxfix;
using fx::stdfile::FormatearValorCabecera;
using fx::stdfile::OcultarValorCabecera;
using stdtest::cargar;

namespace {

// Writes one option as a DWORD in the user scope. Call it before listar, which both loads the file
// and lists it, so the option is in place whichever of the two steps reads it.
void ponerAjuste(const char* nombre, int valor) {
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").writeDword(nombre, valor);
}

template <typename T>
TValor valor(T x, int tipo) {
    // Builds a single-element value whose element size comes from T, while tipo is passed
    // separately. The caller has to pair the two: valor<uint16_t> goes with a two-byte type such
    // as TIPO_CORTO_SIN_SIGNO.
    return TValor(&x, sizeof x, 1, tipo);
}

// Flattens the answer into one string per array, in order, so a whole listing compares with a
// single EXPECT_EQ. An empty answer gives an empty vector. The parameter is not const because
// reading moves its position.
std::vector<std::string> textos(TValorMultiple& m) {
    std::vector<std::string> t;
    for (int i = 0; i < m.ObtNumArrays(); ++i) {
        m.Posicionar(i);
        EXPECT_EQ(m.DameTipo(), TIPO_TEXTO);
        // The length comes from DameNumero rather than from a terminating zero, so a stray zero
        // inside or after the text would make the comparison fail.
        t.emplace_back(static_cast<const char*>(m.DamePuntero()), static_cast<size_t>(m.DameNumero()));
    }
    return t;
}

// One header that covers the cases of the listing: 300 and 492 appear only in detail, 379 and 380
// only with OUTOFLIMITS, and 301, 304 and the text block in either case. The WORDS array gets no
// line of its own in the expected listings, yet it counts among the eight header variables.
StdFile ficheroCabecera() {
    StdFile f;
    f.serial = "KVR0001234";
    f.version = "V2.1";
    // The voltage is a mantissa and an exponent: 2300 under 301 with -1 under 492 is listed as
    // 230.0.
    f.header = {{desc(U16, 300), 2000},
                {desc(U16, 301), 2300},
                {desc(S16, 492), -1},
                {desc(U16, 304), 5},
                {desc(U8, 379), 1},
                {desc(U16, 380), 105},
                {arrayDesc(WORDS, 2, 5), Words{1, 2}},
                {arrayDesc(BLOCK, 3, 0), text("Madrid")}};
    f.variables = {desc(U32, 313), desc(U16, 4)};
    f.records = {Record({timeWord(2023, 1, 1, 0, 0, 0), 1}), Record({timeWord(2023, 1, 1, 0, 10, 0), 2})};
    return f;
}

} // namespace

TEST(ListadoCabecera, ValueTexts) {
    struct Caso {
        TValor valor;
        int codigo;
        const char* texto;
    };
    // The same instant is expected back in day/month/year order, so day 17 and month 5 cannot be
    // swapped unnoticed.
    const uint32_t fecha = timeWord(2023, 5, 17, 13, 4, 5);
    // Eight one-byte elements, the last two zero: the expected text "Madrid" ends where the
    // padding starts.
    const uint8_t bloque[8] = {'M', 'a', 'd', 'r', 'i', 'd', 0, 0};
    const int16_t array[2] = {1, 2};
    // The text depends on the code and on the type together. Code 304 as an unsigned short gives
    // 100 - 5 = 95, but 150 stays 150, and a byte 5 stays "5". Code 302 drops the last digit of
    // 505 and gives "50". Code 309 unpacks the hour from bit 12 and the minute from bit 6, while
    // 310 counts seconds: 3725 = 3600 + 2 * 60 + 5, so 01:02:05. Floating values are rounded to
    // one decimal whatever the code, as -2.26 to "-2.3".
    const Caso casos[] = {
        {valor<uint16_t>(505, TIPO_CORTO_SIN_SIGNO), 302, "50"},
        {valor<uint16_t>(5, TIPO_CORTO_SIN_SIGNO), 304, "95"},
        {valor<uint16_t>(150, TIPO_CORTO_SIN_SIGNO), 304, "150"},
        {valor<int32_t>(99, TIPO_ENTERO), 325, "1"},
        {valor<uint32_t>(fecha, TIPO_ENTERO_SIN_SIGNO), 308, "[17/05/2023 13:04:05]"},
        {valor<uint32_t>(13 << 12 | 4 << 6 | 5, TIPO_ENTERO_SIN_SIGNO), 309, "[13:04:05]"},
        {valor<uint16_t>(3725, TIPO_CORTO_SIN_SIGNO), 310, "[01:02:05]"},
        {valor<int16_t>(0, TIPO_CORTO), 323, "Three-phase"},
        {valor<int16_t>(1, TIPO_CORTO), 323, "Aron"},
        {valor<int16_t>(0, TIPO_CORTO), 324, "3-Wire"},
        {valor<int16_t>(2, TIPO_CORTO), 324, "4-Wire"},
        {valor<uint16_t>(155, TIPO_CORTO_SIN_SIGNO), 340, "15.5"},
        {valor<uint16_t>(1100, TIPO_CORTO_SIN_SIGNO), 377, "110.0"},
        {valor<int32_t>(0, TIPO_ENTERO), 353, "Average"},
        {valor<int32_t>(1, TIPO_ENTERO), 353, "Maximum"},
        {valor<int32_t>(7, TIPO_ENTERO), 353, "Minimum"},
        {valor<uint16_t>(0, TIPO_CORTO_SIN_SIGNO), 378, "No"},
        {valor<uint16_t>(5, TIPO_CORTO_SIN_SIGNO), 390, "Yes"},
        {valor<uint16_t>(1, TIPO_CORTO_SIN_SIGNO), 389, "at last"},
        {valor<uint8_t>(0, TIPO_BYTE), 389, "at start"},
        {valor<uint8_t>(1, TIPO_BYTE), 379, "Yes"},
        {valor<uint8_t>(5, TIPO_BYTE), 304, "5"},
        {valor<int8_t>(-5, TIPO_TEXTO), 500, "-5"},
        {valor<uint8_t>(200, TIPO_BYTE), 500, "200"},
        {valor<int32_t>(-7, TIPO_ENTERO), 999, "-7"},
        {valor<uint32_t>(4000000000u, TIPO_ENTERO_SIN_SIGNO), 999, "4000000000"},
        {valor<float>(12.34f, TIPO_FLOTANTE), 302, "12.3"},
        {valor<double>(-2.26, TIPO_DOBLE), 999, "-2.3"},
        {TValor(bloque, 1, 8, TIPO_ARRAY_CARACTER), 999, "Madrid"},
        {TValor(array, 2, 2, TIPO_ARRAY_CORTO), 999, ""},
        {TValor(), 999, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormatearValorCabecera(c.valor, c.codigo, 2000), c.texto) << c.codigo << " " << c.texto;
    // The word is packed against 1992 and the formatter is given 92. Only 1900 + 92 = 1992 brings
    // the year back to 1999; taking 92 literally would give a year in the first century.
    EXPECT_EQ(FormatearValorCabecera(valor<uint32_t>(timeWord(1999, 2, 3, 4, 5, 6, 1992), TIPO_ENTERO_SIN_SIGNO),
                                     308, 92),
              "[03/02/1999 04:05:06]")
        << "a base year below 200 counts from 1900";
}

// The first flag stands for the detail of CABSTD and the second for OUTOFLIMITS. Each loop sets
// the flag that must not matter the opposite way, so swapping the two arguments fails.
TEST(ListadoCabecera, HiddenCodes) {
    for (int c : {300, 307, 319, 322, 362, 376, 386, 388, 391, 393, 426, 466, 472, 475, 479, 480, 489, 492, 494, 824,
                  1024}) {
        EXPECT_TRUE(OcultarValorCabecera(c, false, true)) << c;
        EXPECT_FALSE(OcultarValorCabecera(c, true, false)) << c;
    }
    // These show with both options off. Many sit right beside a hidden code, such as 301, 318 and
    // 377, so a hidden range that grows by one is caught here.
    for (int c : {301, 318, 377, 378, 385, 390, 394, 465, 473, 476, 481, 488, 495, 816})
        EXPECT_FALSE(OcultarValorCabecera(c, false, false)) << c;
    // The out-of-limits group obeys the second flag alone: detail does not reveal it, and it shows
    // without detail.
    for (int c : {379, 380, 381}) {
        EXPECT_TRUE(OcultarValorCabecera(c, true, false)) << c;
        EXPECT_FALSE(OcultarValorCabecera(c, false, true)) << c;
    }
}

namespace {
// Loads the file and returns its listing as alternating captions and values. A failed load is
// reported but does not stop the test: without a file the answer stays empty and the caller's own
// comparison fails too.
std::vector<std::string> listar(const StdFile& f) {
    auto c = cargar(f);
    EXPECT_EQ(c.fallo, 0);
    TValorMultiple m;
    if (c.fichero)
        c.fichero->ListarCabecera(m);
    return textos(m);
}
} // namespace

TEST(ListadoCabecera, ListingWithoutOptions) {
    const StdFile f = ficheroCabecera();
    const std::string H = std::to_string(headerSizeOf(f)), R = std::to_string(recordSizeOf(f));
    // The sizes are computed from the fixture, so adding a header entry or a variable does not
    // break the expected numbers. The file size is the header plus the two records.
    const std::string total = std::to_string(headerSizeOf(f) + 2 * recordSizeOf(f));
    EXPECT_EQ(listar(f), (std::vector<std::string>{
                             "Serial number", "KVR0001234", "Version", "V2.1", "Header size (Bytes)", H,
                             "Register size (Bytes)", R, "File size (Bytes)", total, "Number of registers", "2",
                             "Nominal voltage", "230.0", "Threshold (%)", "95", "Text 1", "Madrid"}));
}

// The same file as in the previous test: the extra lines come from the two options alone, and they
// appear at their place among the others, not at the end. The upper limit is stored in tenths, so
// 105 reads 10.5.
TEST(ListadoCabecera, ListingInDetailWithOutOfLimits) {
    ponerAjuste("CABSTD", 1);
    ponerAjuste("OUTOFLIMITS", 1);
    const StdFile f = ficheroCabecera();
    const std::string H = std::to_string(headerSizeOf(f)), R = std::to_string(recordSizeOf(f));
    const std::string total = std::to_string(headerSizeOf(f) + 2 * recordSizeOf(f));
    EXPECT_EQ(listar(f), (std::vector<std::string>{"Serial number", "KVR0001234", "Version", "V2.1",
                                                   "Type of control", "Checksum", "Header size (Bytes)", H,
                                                   "Register size (Bytes)", R, "File size (Bytes)", total,
                                                   "Number of variables in header", "8",
                                                   "Number of variables in each register", "2",
                                                   "Number of registers", "2", "Base year", "2000",
                                                   "Nominal voltage", "230.0", "Nominal voltage units", "-1",
                                                   "Threshold (%)", "95", "Out of limits recording", "Yes",
                                                   "Upper limit (%)", "10.5", "Text 1", "Madrid"}));
}

TEST(ListadoCabecera, OutOfLimitsThresholdsNeedTheirOptionEvenInDetail) {
    ponerAjuste("CABSTD", 1);
    StdFile f = ficheroCabecera();
    f.control = 2;
    const auto t = listar(f);
    // Stops here if the listing is too short, because the next check indexes t[5], the value that
    // follows the third caption.
    ASSERT_GT(t.size(), 5u);
    EXPECT_EQ(t[5], "CRC 32 Bytes");
    EXPECT_EQ(std::count(t.begin(), t.end(), "Upper limit (%)"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Out of limits recording"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Base year"), 1);

    // An object that has not loaded anything lists nothing.
    TValorMultiple nada;
    TFileSTD(0, "none.std").ListarCabecera(nada);
    EXPECT_EQ(nada.ObtNumArrays(), 0);
}

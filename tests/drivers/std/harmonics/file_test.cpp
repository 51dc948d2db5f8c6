// The analysis of the wave forms of STD files written byte by byte.
#include "drivers/std/harmonics/stdharmonics.h"
#include "tests/drivers/std/harmonics/ondas.h"
#include "tests/drivers/std/stdtest.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fxfix;
using namespace fx::stdfile;

namespace {

// The samples cover ciclos cycles from i = 0 and stop one step short of the closing point, so the
// wave repeats without a double sample. Values are rounded to int16_t, so the amplitude must stay
// within 32767; with 64 points and a = 300, word 16 is 300.
Words senoPalabras(int puntos, double a, double ciclos = 1) {
    Words w(static_cast<size_t>(puntos));
    for (int i = 0; i < puntos; ++i)
        w[static_cast<size_t>(i)] = int16_t(std::lround(a * std::sin(2 * M_PI * ciclos * i / puntos)));
    return w;
}

// Records with one-cycle VL1 (64 words) and IL1 (128 words, read as far as the file's 64 points), a two-cycle
// IL2 and the neutral current; voltage transformer 11000 / 110.
StdFile ficheroOndas(int32_t secundario = 110) {
    StdFile f = stdtest::ficheroSimple(0);
    f.header.push_back({desc(S32, 316), 11000});
    f.header.push_back({desc(S32, 317), secundario});
    // The list is replaced as a whole; the values pushed for a record below must keep this order:
    // time word, then arrays 0, 3, 160 and 143.
    f.variables = {desc(U32, 313), arrayDesc(WORDS, 7, 0), arrayDesc(WORDS, 8, 3), arrayDesc(WORDS, 7, 160),
                   arrayDesc(WORDS, 7, 143)};
    for (int r = 0; r < 3; ++r)
        f.records.push_back(Record({timeWord(2023, 1, 1, 0, r, 0), senoPalabras(64, 300 + r), senoPalabras(128, 2000),
                                    senoPalabras(64, 900, 2), senoPalabras(64, 50)}));
    return f;
}

TEST(Fichero, TheArraysOfAnSTDFileAreAnalysed) {
    auto c = stdtest::cargar(ficheroOndas());
    ASSERT_EQ(c.fallo, 0);
    const FuenteSTD fuente(*c.fichero);
    ASSERT_TRUE(TieneOndas(fuente));
    const TArmonicos a(fuente);
    EXPECT_EQ(a.DameNumeroRegistros(), 3);
    EXPECT_EQ(a.DamePuntos(0), 64);
    EXPECT_EQ(a.DameNumeroArmonicos(0), 31);
    EXPECT_EQ(a.DameFamilia(0), Familia::UnCiclo);
    EXPECT_EQ(a.DameFamilia(3), Familia::UnCiclo);
    // Series 4 has just its two-cycle array, while series 1 has none and answers Ninguna.
    EXPECT_EQ(a.DameFamilia(4), Familia::DosCiclos);
    EXPECT_EQ(a.DameFamilia(6), Familia::UnCiclo);
    EXPECT_EQ(a.DameFamilia(1), Familia::Ninguna);
    EXPECT_DOUBLE_EQ(a.DameRelacionTension(2), 100);
    EXPECT_DOUBLE_EQ(a.DameRelacionCorriente(0), 0.2); // the defaults 1 / 5
    const std::vector<double> fundamental = a.DameValores(ValorRegistro::Fundamental, 0);
    for (int r = 0; r < 3; ++r) {
        // Bin 1 of the stored words, times the ratio 100.
        const Words w = senoPalabras(64, 300 + r);
        // The sums over 32, half the points, give the peak, and 1.414213 turns it into RMS. That
        // short constant is needed: with the exact root the result near 21213 would move by about
        // 0.008, far over the 1e-9 allowed.
        double re = 0, im = 0;
        for (int i = 0; i < 64; ++i) {
            re += w[static_cast<size_t>(i)] * std::cos(2 * M_PI * i / 64);
            im -= w[static_cast<size_t>(i)] * std::sin(2 * M_PI * i / 64);
        }
        EXPECT_NEAR(fundamental[static_cast<size_t>(r)], 100 * std::hypot(re, im) / 32 / 1.414213, 1e-9) << r;
    }
    std::vector<double> puntos;
    ASSERT_TRUE(a.DamePuntosOnda(3, Familia::UnCiclo, 1, puntos));
    ASSERT_EQ(puntos.size(), 64u);
    const Words il1 = senoPalabras(128, 2000);
    // The points come back as stored, without the ratio: word 63 of the 128-point sine is 98, not
    // 98 * 0.2.
    EXPECT_EQ(puntos[63], il1[63]);
    double suma = 0;
    for (size_t i = 0; i < 64; ++i)
        suma += double(il1[i]) * il1[i];
    EXPECT_DOUBLE_EQ(a.DameValores(ValorRegistro::RMS, 3)[1], 0.2 * std::sqrt(suma / 64));
}

// Loading succeeds with a header value of 0; the error comes when the analysis is built on 11000 /
// 0.
TEST(Fichero, AZeroVoltageSecondaryIsACorruptFile) {
    auto c = stdtest::cargar(ficheroOndas(0));
    ASSERT_EQ(c.fallo, 0);
    harmtest::esperarCorrupto(FuenteSTD(*c.fichero));
}

TEST(Fichero, AFileWithoutWaveFormsHasNoAnalysis) {
    auto c = stdtest::cargar(stdtest::ficheroSimple(2));
    ASSERT_EQ(c.fallo, 0);
    EXPECT_FALSE(TieneOndas(FuenteSTD(*c.fichero)));
}

} // namespace

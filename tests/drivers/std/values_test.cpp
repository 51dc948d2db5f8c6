// Record values as the table generator asks for them, and the fixed wave-form arrays.
#include "tests/drivers/std/stdtest.h"

#include "drivers/std/reader/stdformat.h"
#include "framework/values/TValor.h"

#include <gtest/gtest.h>

using namespace fxfix;
using stdtest::cargar;
using stdtest::ficheroSimple;

namespace {
uint32_t t0() { return timeWord(2023, 1, 1, 0, 0, 0); }
} // namespace

TEST(Valores, EachTypeAsAValue) {
    StdFile f = ficheroSimple(0);
    // The position in this list is the index that DameValor, DameDouble and the table of expected
    // values use, so inserting a descriptor means renumbering that table.
    f.variables = {desc(U32, 313),       desc(S32, 12),           desc(U32, 13),          desc(S8, 14),
                   desc(U8, 15),         desc(S16, 16),           desc(U16, 17),          desc(F32, 18),
                   desc(F64, 19),        desc(REAL, 46),          arrayDesc(WORDS, 2, 9), arrayDesc(BLOCK, 2, 1),
                   desc(U32, 1002),      arrayDesc(WORDS, 2, 0)};
    // 4000000000 and 60000 exceed the signed ranges of their widths, so a reader that lost the
    // unsigned type would return negative numbers. RealValue{12, 345} is a whole part and
    // thousandths, read as 12.345.
    f.records = {Record({t0(), -5, 4000000000u, -3, 200, -300, 60000, 1.5, -2.25, RealValue{12, 345}, Words{7, -8},
                         text("hey!"), 77, Words{1, 2}})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    const TRegSTD* r = c.fichero->DameRegistro(0);
    ASSERT_EQ(r->DameNumeroValores(), 14);
    // Numbers wider than 8 bits all come out as one 8-byte double, while 8-bit ones keep a
    // one-byte type. An array's numeric reading is its first element: 7 from {7, -8}.
    const stdtest::ValorEsperado esperados[] = {
        {0, TIPO_VACIO, 0, 0, VALOR_INEXISTENTE}, // the time word
        {1, TIPO_DOBLE, 8, 1, -5},
        {2, TIPO_DOBLE, 8, 1, 4e9},
        {3, TIPO_TEXTO, 1, 1, -3},
        {4, TIPO_BYTE, 1, 1, 200},
        {5, TIPO_DOBLE, 8, 1, -300},
        {6, TIPO_DOBLE, 8, 1, 60000},
        {7, TIPO_DOBLE, 8, 1, 1.5},
        {8, TIPO_DOBLE, 8, 1, -2.25},
        {9, TIPO_DOBLE, 8, 1, 12.345},
        {10, TIPO_ARRAY_CORTO, 2, 2, 7},
        {11, TIPO_ARRAY_CARACTER, 1, 4, 'h'},
        {12, TIPO_VACIO, 0, 0, VALOR_INEXISTENTE}, // a maximum-demand slot
        {13, TIPO_VACIO, 0, 0, VALOR_INEXISTENTE}, // a fixed array
    };
    for (const auto& e : esperados) {
        stdtest::comprobarValor(*r, e);
        EXPECT_EQ(r->TieneValor(e.indice), e.tipo != TIPO_VACIO) << e.indice;
    }
    // The value starts as text so that "left alone" can be told from "emptied": a valueless index
    // inside the record gives TIPO_VACIO, whereas 14, the first past the end, must change nothing.
    TValor intacto(nullptr, 0, 0, 0);
    intacto.EntrarValor("x", 1, 1, TIPO_TEXTO);
    r->DameValor(14, intacto);
    r->DameValor(-1, intacto);
    EXPECT_EQ(intacto.DameTipo(), TIPO_TEXTO) << "an index out of range leaves the value alone";
    EXPECT_EQ(r->DameDouble(14), VALOR_INEXISTENTE);
}

TEST(Valores, MaximumDemandSlots) {
    StdFile f = ficheroSimple(0);
    // The slots checked below follow 3 * (last digit - 2) + (code / 100 - 10): 1002 goes to 0,
    // 1003 to 3 and 1205 to 11. Code 1104 would go to 7, but only 32-bit fields are taken as
    // slots.
    f.variables = {desc(U32, 313), desc(U32, 1002), desc(S32, 1003), desc(U32, 1205), desc(U16, 1104)};
    f.records = {Record({t0(), timeWord(2022, 12, 31, 23, 45, 0), -12, 99, 7})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    EXPECT_TRUE(c.fichero->TieneMaximaDemanda());
    // Left uninitialised, so the zero expected in slot 7 has to be written by the call itself.
    int32_t ranuras[12];
    ASSERT_TRUE(c.fichero->DameRegistro(0)->DameMaximaDemanda(ranuras));
    EXPECT_EQ(uint32_t(ranuras[0]), timeWord(2022, 12, 31, 23, 45, 0));
    EXPECT_EQ(ranuras[3], -12);
    EXPECT_EQ(ranuras[11], 99);
    EXPECT_EQ(ranuras[7], 0) << "a 16-bit 1104 is an ordinary value";
    EXPECT_EQ(c.fichero->DameRegistro(0)->DameDouble(4), 7);

    auto d = cargar(ficheroSimple(1));
    EXPECT_FALSE(d.fichero->TieneMaximaDemanda());
    EXPECT_FALSE(d.fichero->DameRegistro(0)->DameMaximaDemanda(ranuras));
}

TEST(Valores, RoundingAndPowerOfTwoCounts) {
    using fx::stdfile::AjustarPotenciaDos;
    using fx::stdfile::Redondear;
    // The halves listed go to the neighbour nearer zero, where std::round would give 3 for 2.5 and
    // -3 for -2.5.
    for (auto [x, r] : {std::pair{2.5, 2.0}, {-2.5, -2.0}, {2.6, 3.0}, {-2.6, -3.0}, {0.5, 0.0}, {1.4999, 1.0},
                        {7.0, 7.0}})
        EXPECT_EQ(Redondear(x), r) << x;
    // From 16 up the expected result is the largest power of two not above the count, so 255 drops
    // to 128; the smaller counts 10 and 0 come back as they are.
    for (auto [n, t] : {std::pair{256, 256}, {300, 256}, {255, 128}, {128, 128}, {100, 64}, {64, 64}, {33, 32},
                        {17, 16}, {16, 16}, {10, 10}, {0, 0}})
        EXPECT_EQ(AjustarPotenciaDos(n), t) << n;
}

TEST(Valores, WaveFormsAreResampledToAPowerOfTwo) {
    // 100 words 0..99 (given through the header's wave-form point count, arrays of n = 0) and 128 words.
    Words cien(100), negativo(100), ciento28(128);
    // On a ramp each sample equals its position, so a resampled value is directly the rounded
    // source position. The negated ramp checks that negative samples round the same way.
    for (int i = 0; i < 100; ++i) {
        cien[i] = int16_t(i);
        negativo[i] = int16_t(-i);
    }
    // Every sample differs from the others, so a shifted or resampled copy could not pass the
    // comparison at the end.
    for (int i = 0; i < 128; ++i)
        ciento28[i] = int16_t(1000 - 7 * i);
    StdFile f = ficheroSimple(0);
    f.header.push_back({desc(S32, 426), 100});
    // DameArray takes the number of a fixed array, not the position here: sub-code 0 is array 0
    // and 143 is array 6. DameValor takes the position, so sub-code 50 is value 3.
    f.variables = {desc(U32, 313), arrayDesc(WORDS, 0, 0), arrayDesc(WORDS, 0, 143), arrayDesc(WORDS, 0, 50)};
    f.records = {Record({t0(), cien, negativo, cien})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    const TRegSTD* r = c.fichero->DameRegistro(0);
    EXPECT_EQ(c.fichero->DamePuntosOnda(), 64) << "the header's 100 points snap to 64 after loading";
    ASSERT_EQ(r->DamePuntosArray(0), 64);
    auto p = r->DameArray(0);
    ASSERT_EQ(p.size(), 64u);
    // Resampling keeps both ends: 64 points span the 99 steps between 100 samples, so the last
    // point falls exactly on sample 99.
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[63], 99);
    // x = i * 99 / 63: 1.571, 3.143, 4.714, 48.714, 97.429.
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(p[3], 5);
    EXPECT_EQ(p[31], 49);
    EXPECT_EQ(p[62], 97);
    auto n = r->DameArray(6); // sub-code 143, the neutral current
    ASSERT_EQ(n.size(), 64u);
    EXPECT_EQ(n[1], -2);
    EXPECT_EQ(n[2], -3);
    // An array the recording does not hold reports -1 points, not 0.
    EXPECT_EQ(r->DamePuntosArray(1), -1);
    EXPECT_TRUE(r->DameArray(13).empty());
    TValor otro;
    r->DameValor(3, otro);
    EXPECT_EQ(otro.DameTipo(), TIPO_ARRAY_CORTO) << "sub-code 50 is no fixed array";
    // Only the fixed arrays are resampled; this one keeps its 100 stored words.
    EXPECT_EQ(otro.DameNumero(), 100);

    StdFile g = ficheroSimple(0);
    // This header gives no point count, so it has to come from the array's own descriptor.
    g.variables = {desc(U32, 313), arrayDesc(WORDS, 8, 159)};
    g.records = {Record({t0(), ciento28})};
    auto d = cargar(g);
    ASSERT_EQ(d.fallo, 0);
    EXPECT_EQ(d.fichero->DamePuntosOnda(), 128) << "a kept 128-word array sets the point count";
    auto q = d.fichero->DameRegistro(0)->DameArray(10); // sub-code 159: IL1 over two cycles
    EXPECT_EQ(Words(q.begin(), q.end()), ciento28);
}

TEST(Valores, ArrayCountsFromTheDescriptor) {
    Words w(64, 5);
    StdFile f = ficheroSimple(0);
    // A descriptor's n stands for 2^(n-1) words: 8 gives 128 and 7 gives 64. The order matters,
    // since the first array sets the file's point count while each array still reports its own.
    f.variables = {desc(U32, 313), arrayDesc(WORDS, 8, 2), arrayDesc(WORDS, 7, 3)};
    f.records = {Record({t0(), Words(128, 1), w})};
    auto c = cargar(f);
    ASSERT_EQ(c.fallo, 0);
    EXPECT_EQ(c.fichero->DamePuntosOnda(), 128) << "the first array kept at its own count";
    EXPECT_EQ(c.fichero->DameRegistro(0)->DamePuntosArray(2), 128);
    EXPECT_EQ(c.fichero->DameRegistro(0)->DamePuntosArray(3), 64);
}

TEST(Valores, AnAbsurdWaveFormPointCountLoadsWithoutOverflow) {
    // The header stores the point count negated; the most negative 32-bit value has no 32-bit negation.
    for (int64_t puntos : {int64_t(INT32_MIN), int64_t(INT32_MAX), int64_t(-5)}) {
        StdFile f = ficheroSimple(1);
        // The record below holds just 8 words, so none of these counts matches the data that
        // follows.
        f.header.push_back({desc(S32, 426), puntos});
        f.variables = {desc(U32, 313), arrayDesc(WORDS, 0, 0)};
        f.records = {Record({t0(), Words(8, 1)})};
        auto c = cargar(f);
        // Loading or refusing the file are both accepted, provided a refusal carries an error text
        // identifier of 50000 or more.
        EXPECT_TRUE(c.fallo == 0 || c.fallo >= 50000) << puntos;
    }
}

// The harmonic analysis against the numpy oracle, and its edge cases.
#include "drivers/common/sinvalor.h"
#include "drivers/std/harmonics/stdharmonics.h"
#include "tests/drivers/std/harmonics/ondas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

using namespace fx::stdfile;
using harmtest::FuenteMemoria;

namespace {

// Scaled by each comparison: an expected 2000 allows an error of 2e-6, an expected 0.5 allows
// 1e-9, and angles allow 360 times this, 3.6e-7 degrees.
constexpr double kTol = 1e-9;

// Relative above 1, absolute below.
::testing::AssertionResult cerca(double esperado, double valor) {
    // A NaN on either side makes the comparison false, so it ends as a failure and not as a match.
    if (std::fabs(esperado - valor) <= kTol * std::max(1.0, std::fabs(esperado)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << valor << " where " << esperado << " was expected";
}

// Angles compare on the circle: 359.9999999999 and 0 are the same phase.
::testing::AssertionResult cercaAngulo(double esperado, double valor) {
    // Written as a negated range so that NaN is refused too. Exactly 360 is let through, and the
    // distance below then treats it as 0.
    if (!(valor >= 0 && valor <= 360))
        return ::testing::AssertionFailure() << valor << " is not an angle in [0, 360]";
    double d = std::fabs(esperado - valor);
    // The shorter way round: 359.9999999999 against 0 gives d = 359.9999999999, then 1e-10. The
    // expected angle must lie in [0, 360] as well, so that 360 - d cannot go negative and pass for
    // a small distance.
    d = std::min(d, 360 - d);
    if (d <= kTol * 360)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << valor << " where " << esperado << " was expected";
}

// The names are the keys of the expected tables and of their masks, besides being trace labels, so
// they must stay equal to the keys that casosOraculo() fills in. FasesRelativas takes the default
// branch, as would any enumerator added later.
const char* nombreTabla(TablaOrdenes t) {
    switch (t) {
    case TablaOrdenes::Magnitudes:
        return "mag";
    case TablaOrdenes::Interarmonicos:
        return "inter";
    case TablaOrdenes::Fases:
        return "fase";
    default:
        return "rel";
    }
}

// Ties a per-record value to the key under which the expected values are stored.
struct ValorOraculo {
    ValorRegistro v;
    const char* nombre;
};
const ValorOraculo kValores[] = {{ValorRegistro::RMS, "rms"},
                                 {ValorRegistro::D, "d"},
                                 {ValorRegistro::THD, "thd"},
                                 {ValorRegistro::Fundamental, "fund"},
                                 {ValorRegistro::FaseFundamental, "fasefund"}};
// The order matters: OnePassGivesEveryTableAsEachTableAlone compares its k-th block with
// kTablas[k], so a change here must be made in its list of blocks too.
const TablaOrdenes kTablas[] = {TablaOrdenes::Magnitudes, TablaOrdenes::Interarmonicos, TablaOrdenes::Fases,
                                TablaOrdenes::FasesRelativas};

// Holds the oracle cases, loaded once for the suite and shared by its tests. The tests reach them
// through const references and build their own TArmonicos objects, so no test depends on what
// another one asked.
class Oraculo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { casos_ = new std::vector<harmtest::Caso>(harmtest::casosOraculo()); }
    static void TearDownTestSuite() {
        delete casos_;
        casos_ = nullptr;
    }
    static std::vector<harmtest::Caso>* casos_;
};
std::vector<harmtest::Caso>* Oraculo::casos_ = nullptr;

TEST_F(Oraculo, TablesMatchTheTransformRecordByRecord) {
    // Without this count an empty load would let the loops below pass without comparing anything.
    ASSERT_EQ(casos_->size(), 6u);
    for (const harmtest::Caso& c : *casos_) {
        SCOPED_TRACE(c.nombre);
        TArmonicos a(c.fuente);
        ASSERT_EQ(a.DameNumeroArmonicos(0), c.entradas);
        for (int s = 0; s < kSeriesOnda; ++s) {
            SCOPED_TRACE("series " + std::to_string(s));
            // The oracle has a magnitude table for exactly the series that the case carries, so
            // its keys tell which series must exist.
            ASSERT_EQ(a.TieneSerie(s), c.tablas.at("mag").count(s) == 1);
            if (!a.TieneSerie(s))
                continue;
            for (TablaOrdenes t : kTablas) {
                SCOPED_TRACE(nombreTabla(t));
                // A missing key makes at() throw, which fails the test instead of leaving a table
                // unchecked.
                const std::vector<double>& esperado = c.tablas.at(nombreTabla(t)).at(s);
                const std::vector<double> tabla = a.DameTabla(t, s);
                ASSERT_EQ(tabla.size(), esperado.size());
                const bool angulo = t == TablaOrdenes::Fases || t == TablaOrdenes::FasesRelativas;
                // Only the two phase tables have masks. A 0 in the mask marks an entry whose angle
                // is not compared; the range check of cercaAngulo is skipped for it too. The mask
                // is indexed like the table, so it needs one entry per table entry.
                const std::vector<int>* mascara = angulo ? &c.mascaras.at(nombreTabla(t)).at(s) : nullptr;
                for (size_t i = 0; i < tabla.size(); ++i) {
                    if (mascara && !(*mascara)[i])
                        continue;
                    // Tables are flat, one block of c.entradas values after another, so the
                    // quotient of i is the record and the remainder the entry. With 31 entries, i
                    // = 64 is record 2, entry 2.
                    EXPECT_TRUE(angulo ? cercaAngulo(esperado[i], tabla[i]) : cerca(esperado[i], tabla[i]))
                        << "record " << i / static_cast<size_t>(c.entradas) << " entry "
                        << i % static_cast<size_t>(c.entradas);
                }
            }
            for (const ValorOraculo& v : kValores) {
                SCOPED_TRACE(v.nombre);
                const std::vector<double>& esperado = c.tablas.at(v.nombre).at(s);
                const std::vector<double> valores = a.DameValores(v.v, s);
                ASSERT_EQ(valores.size(), esperado.size());
                for (size_t k = 0; k < valores.size(); ++k) {
                    if (v.v == ValorRegistro::FaseFundamental) {
                        // Here the mask has one entry per record, not one per order.
                        if (c.mascaras.at("fasefund").at(s)[k]) {
                            EXPECT_TRUE(cercaAngulo(esperado[k], valores[k])) << "record " << k;
                        }
                    } else {
                        EXPECT_TRUE(cerca(esperado[k], valores[k])) << "record " << k;
                    }
                }
            }
            std::vector<double> puntos;
            for (int k = 0; k < c.fuente.registros; ++k) {
                const Familia f = a.DameFamilia(s);
                ASSERT_TRUE(a.DamePuntosOnda(s, f, k, puntos));
                // Compared exactly, without the tolerance: the points have to come out just as the
                // oracle case stores them.
                EXPECT_EQ(puntos, c.ondas.at(s).at(k)) << "record " << k;
            }
        }
    }
}

// Whatever was asked before, an answer is the same to the last bit.
TEST_F(Oraculo, AnswersDoNotDependOnWhatWasAskedBefore) {
    for (const harmtest::Caso& c : *casos_) {
        SCOPED_TRACE(c.nombre);
        TArmonicos primero(c.fuente);
        std::vector<std::vector<double>> antes;
        // This object is asked for tables first, from the last series down. The second one is
        // asked for the per-record values first, from series 0 up, so anything kept between calls
        // is filled in a different order.
        for (int s = kSeriesOnda - 1; s >= 0; --s)
            for (TablaOrdenes t : kTablas)
                antes.push_back(primero.DameTabla(t, s));
        for (int s = kSeriesOnda - 1; s >= 0; --s)
            antes.push_back(primero.DameValores(ValorRegistro::FaseFundamental, s));

        TArmonicos segundo(c.fuente);
        for (int s = 0; s < kSeriesOnda; ++s)
            for (const ValorOraculo& v : kValores)
                segundo.DameValores(v.v, s);
        // Runs on through both loops below, which must repeat the order in which antes was filled:
        // the four tables of each series, then the fundamental phases.
        size_t i = 0;
        for (int s = kSeriesOnda - 1; s >= 0; --s)
            for (TablaOrdenes t : kTablas)
                EXPECT_EQ(segundo.DameTabla(t, s), antes[i++]) << "series " << s << " " << nombreTabla(t);
        for (int s = kSeriesOnda - 1; s >= 0; --s)
            EXPECT_EQ(segundo.DameValores(ValorRegistro::FaseFundamental, s), antes[i++]) << "series " << s;

        // A block asked alone is the table's block.
        const int g = segundo.DameNumeroArmonicos(0);
        std::vector<double> bloque(static_cast<size_t>(g));
        for (int s = 0; s < kSeriesOnda; ++s) {
            if (!segundo.TieneSerie(s))
                continue;
            // A new object for each series, so the block is worked out with nothing asked before
            // it.
            TArmonicos solo(c.fuente);
            // Record 1 is asked for, which starts at offset g of the flat table, hence
            // tabla.begin() + g below. Each case therefore needs at least two records.
            ASSERT_TRUE(solo.DameBloque(TablaOrdenes::FasesRelativas, s, 1, bloque));
            const std::vector<double> tabla = segundo.DameTabla(TablaOrdenes::FasesRelativas, s);
            EXPECT_TRUE(std::equal(bloque.begin(), bloque.end(), tabla.begin() + g)) << "series " << s;
        }
    }
}

// One pass over a series gives every table as each table asked alone, to the last bit, and keeps the same
// per-record values; in either order of the series, so that a reference worked out in the pass or before agrees.
TEST_F(Oraculo, OnePassGivesEveryTableAsEachTableAlone) {
    for (const harmtest::Caso& c : *casos_) {
        SCOPED_TRACE(c.nombre);
        for (bool ascendente : {true, false}) {
            SCOPED_TRACE(ascendente ? "series 0 to 6" : "series 6 to 0");
            // Both objects go through the series in the same order and live through the whole
            // loop, so what they keep from earlier series takes part in the comparison.
            TArmonicos tablaATabla(c.fuente), unaPasada(c.fuente);
            const size_t g = static_cast<size_t>(unaPasada.DameNumeroArmonicos(0));
            for (int i = 0; i < kSeriesOnda; ++i) {
                const int s = ascendente ? i : kSeriesOnda - 1 - i;
                std::vector<double> tablas[4];
                int visitas = 0;
                unaPasada.RecorrerTablas(s, [&](int r, const TArmonicos::TablasRegistro& t) {
                    // Records must arrive one by one from 0, without gaps or repeats.
                    EXPECT_EQ(r, visitas++);
                    // Same order as kTablas, on which the comparison after the pass relies.
                    const std::span<const double> bloques[4] = {t.magnitudes, t.interarmonicos, t.fases, t.relativas};
                    for (size_t k = 0; k < 4; ++k) {
                        // Inside the lambda a failed ASSERT leaves only this visit, not the test;
                        // the tables then come out short and the comparison below fails as well.
                        ASSERT_EQ(bloques[k].size(), g);
                        // Appending record after record rebuilds the flat layout that DameTabla
                        // returns.
                        tablas[k].insert(tablas[k].end(), bloques[k].begin(), bloques[k].end());
                    }
                });
                if (!unaPasada.TieneSerie(s)) {
                    // A series that the file lacks gets no visit at all.
                    EXPECT_EQ(visitas, 0);
                    continue;
                }
                EXPECT_EQ(visitas, c.fuente.registros) << "series " << s;
                for (size_t k = 0; k < 4; ++k)
                    EXPECT_EQ(tablas[k], tablaATabla.DameTabla(kTablas[k], s)) << "series " << s << " "
                                                                                << nombreTabla(kTablas[k]);
                for (const ValorOraculo& v : kValores)
                    EXPECT_EQ(unaPasada.DameValores(v.v, s), tablaATabla.DameValores(v.v, s))
                        << "series " << s << " " << v.nombre;
            }
        }
    }
}

// One record per array, each with the same number of points. Arrays from 7 on hold two cycles in
// those points, the lower ones a single cycle.
FuenteMemoria fuenteSeno(int puntos, std::initializer_list<int> arrays, double amplitud = 1000) {
    FuenteMemoria f;
    f.puntos = puntos;
    f.registros = 1;
    for (int a : arrays)
        f.arrays[a] = {harmtest::seno(puntos, amplitud, 0, a >= 7 ? 2 : 1)};
    return f;
}

TEST(Analisis, ASineOfAmplitude1000IsAPureFundamental) {
    for (int puntos : {32, 64, 128}) {
        SCOPED_TRACE(puntos);
        const FuenteMemoria f = fuenteSeno(puntos, {0});
        TArmonicos a(f);
        const std::vector<double> m = a.DameTabla(TablaOrdenes::Magnitudes, 0);
        ASSERT_EQ(m.size(), static_cast<size_t>(ArmonicosPorPuntos(puntos)));
        // The index is the order and the value a percentage of the fundamental, so entry 1 is 100
        // to the last bit.
        EXPECT_EQ(m[1], 100);
        for (size_t h = 2; h < m.size(); ++h)
            EXPECT_EQ(m[h], 0) << "order " << h;
        EXPECT_EQ(a.DameValores(ValorRegistro::D, 0)[0], 0);
        EXPECT_EQ(a.DameValores(ValorRegistro::THD, 0)[0], 0);
        // The divisor is 1.414213, not the square root of 2 used for the RMS value below. For 1000
        // the two results differ by about 2.8e-4, far beyond the 1e-9 allowed, so the constants
        // cannot be exchanged.
        EXPECT_NEAR(a.DameValores(ValorRegistro::Fundamental, 0)[0], 1000 / 1.414213, 1e-9);
        EXPECT_NEAR(a.DameValores(ValorRegistro::RMS, 0)[0], 1000 / std::sqrt(2.0), 1e-9);
        // The reference itself: VL1's fundamental phase is 0 after the alignment.
        EXPECT_EQ(a.DameValores(ValorRegistro::FaseFundamental, 0)[0], 0);
    }
    // Two cycles: the fundamental sits in bin 2.
    const FuenteMemoria f = fuenteSeno(64, {7});
    TArmonicos dos(f);
    // Half the range of one cycle: 64 points give 31 entries for one cycle, but only 15 when each
    // order takes every second bin.
    EXPECT_EQ(dos.DameNumeroArmonicos(0), 15);
    EXPECT_EQ(dos.DameTabla(TablaOrdenes::Magnitudes, 0)[1], 100);
    EXPECT_EQ(dos.DameValores(ValorRegistro::THD, 0)[0], 0);
    EXPECT_NEAR(dos.DameValores(ValorRegistro::Fundamental, 0)[0], 1000 / 1.414213, 1e-9);
}

TEST(Analisis, SizesWithoutATransformGiveCountZeroAndReadNoFurther) {
    for (int puntos : {256, 16, 0, -256}) {
        SCOPED_TRACE(puntos);
        FuenteMemoria f = fuenteSeno(std::abs(puntos), {0, 3});
        // Set after the arrays are built, since the sine needs a count that is not negative. With
        // -256 the source still holds 256 real points, and DamePuntos answers the magnitude.
        f.puntos = puntos;
        TArmonicos a(f);
        EXPECT_EQ(a.DameNumeroArmonicos(0), 0);
        EXPECT_EQ(a.DamePuntos(0), std::abs(puntos));
        EXPECT_TRUE(a.DameTabla(TablaOrdenes::Magnitudes, 0).empty());
        EXPECT_TRUE(a.DameTabla(TablaOrdenes::Fases, 3).empty());
        std::vector<double> bloque;
        // An empty block matches the count of 0, so the call succeeds with nothing to write. A
        // block of the wrong size is refused, as InvalidIndicesAnswerNothing shows.
        EXPECT_TRUE(a.DameBloque(TablaOrdenes::Fases, 0, 0, bloque));
        // The RMS value needs no transform; the rest cannot be had.
        const double rms = a.DameValores(ValorRegistro::RMS, 0)[0];
        if (puntos != 0)
            EXPECT_NEAR(rms, 1000 / std::sqrt(2.0), 1e-9);
        else
            EXPECT_EQ(rms, fx::filebase::kSinValor);
        for (ValorRegistro v : {ValorRegistro::D, ValorRegistro::THD, ValorRegistro::Fundamental,
                                ValorRegistro::FaseFundamental})
            EXPECT_EQ(a.DameValores(v, 3)[0], fx::filebase::kSinValor);
    }
    // Arrays shorter than the file's point count are read as far as they go, the rest taken as 0.
    FuenteMemoria corto = fuenteSeno(64, {0});
    // Leaves indices 0 to 39. The full sine is not 0 at index 40, so a 0 there can only come from
    // the filling.
    corto.arrays[0][0].resize(40);
    TArmonicos a(corto);
    std::vector<double> puntos;
    ASSERT_TRUE(a.DamePuntosOnda(0, Familia::UnCiclo, 0, puntos));
    ASSERT_EQ(puntos.size(), 64u);
    EXPECT_EQ(puntos[39], corto.arrays[0][0][39]);
    EXPECT_EQ(puntos[40], 0);
}

// The limit is inclusive and works on the absolute value: 10 for arrays 0 to 2 and 20 for arrays 3
// to 5, so 10 and -10 are zeroed while 10.5 is kept. Array 6 keeps a peak of just 1.
TEST(Analisis, NoSignalBandsZeroTheRecord) {
    struct Caso {
        int array;
        double pico; // largest point
        bool ceros;
    };
    const Caso casos[] = {{0, 10, true}, {1, 10.5, false}, {2, -10, true}, {3, 20, true},
                          {4, 20.5, false}, {5, -20, true}, {6, 1, false}};
    FuenteMemoria f;
    f.puntos = 64;
    f.registros = 2;
    for (const Caso& c : casos) {
        std::vector<double> v = harmtest::seno(64, c.pico);
        // Index 16 is a quarter of the 64-point cycle. Setting it by hand keeps rounding in the
        // sine from moving the peak off the limit.
        v[16] = c.pico; // exactly the peak
        f.arrays[c.array] = {v, harmtest::seno(64, 3000, 40)};
    }
    TArmonicos a(f);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.array);
        // A pure sine has d = THD = 0 anyway: only the RMS and fundamental values tell.
        for (ValorRegistro v : {ValorRegistro::RMS, ValorRegistro::Fundamental})
            EXPECT_EQ(a.DameValores(v, c.array)[0] == 0, c.ceros);
        if (c.ceros) {
            for (ValorRegistro v : {ValorRegistro::D, ValorRegistro::THD, ValorRegistro::FaseFundamental})
                EXPECT_EQ(a.DameValores(v, c.array)[0], 0);
        }
        const std::vector<double> m = a.DameTabla(TablaOrdenes::Magnitudes, c.array);
        // The first 31 entries are the first record; entry 32 is order 1 of the second one, 31 +
        // 1.
        EXPECT_EQ(std::all_of(m.begin(), m.begin() + 31, [](double x) { return x == 0; }), c.ceros);
        EXPECT_NE(m[32], 0); // the second record has signal
        std::vector<double> puntos;
        ASSERT_TRUE(a.DamePuntosOnda(c.array, Familia::UnCiclo, 0, puntos));
        EXPECT_EQ(std::all_of(puntos.begin(), puntos.end(), [](double x) { return x == 0; }), c.ceros);
    }
    // The zeroed phases still move with VL1's fundamental (40 deg in the second record, 0 in the first, which
    // has no signal).
    EXPECT_EQ(a.DameValores(ValorRegistro::FaseFundamental, 2)[0], 0);
    // Array 1 has the same 40 degrees as VL1 in this record, so 40 - 40 leaves 0.
    EXPECT_NEAR(a.DameValores(ValorRegistro::FaseFundamental, 1)[1], 0, 1e-9);
}

// The check belongs to the constructor and looks only at values that a carried array uses. Indices
// 0 and 1 matter with the arrays 0 and 8, 2 and 3 with 11 and 3, and 5 with 6; a 0 at index 3 does
// no harm when only array 0 is there.
TEST(Analisis, AZeroTransformerValueOfACarriedKindIsACorruptFile) {
    struct Caso {
        int array;
        int indice; // which of the six values is 0
        bool lanza;
    };
    const Caso casos[] = {{0, 1, true}, {8, 1, true}, {0, 0, true}, {3, 3, true}, {11, 2, true},
                          {6, 5, true}, {0, 3, false}, {3, 5, false}, {6, 1, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.array) + "/" + std::to_string(c.indice));
        FuenteMemoria f = fuenteSeno(64, {c.array});
        f.ratios[c.indice] = 0;
        if (c.lanza)
            harmtest::esperarCorrupto(f);
        else
            EXPECT_NO_THROW(TArmonicos a(f));
    }
}

// Array 7 + s is the two-cycle form of series s. Series 0 has both forms here and series 3 only
// array 10, while array 13 leaves series 6 without a family.
TEST(Analisis, TheOneCycleFamilyTakesPrecedence) {
    FuenteMemoria f;
    f.puntos = 64;
    f.registros = 1;
    f.arrays[0] = {harmtest::seno(64, 1000)};
    f.arrays[7] = {harmtest::seno(64, 500, 0, 2)};
    f.arrays[10] = {harmtest::seno(64, 800, 0, 2)};
    f.arrays[13] = {harmtest::seno(64, 800, 0, 2)}; // the two-cycle neutral never counts
    TArmonicos a(f);
    EXPECT_EQ(a.DameFamilia(0), Familia::UnCiclo);
    EXPECT_EQ(a.DameFamilia(3), Familia::DosCiclos);
    EXPECT_EQ(a.DameFamilia(6), Familia::Ninguna);
    EXPECT_EQ(a.DameFamilia(7), Familia::Ninguna);
    // The two amplitudes differ, so this tells which array was used: array 7 would give half the
    // value.
    EXPECT_NEAR(a.DameValores(ValorRegistro::Fundamental, 0)[0], 1000 / 1.414213, 1e-9);
    // The two-cycle array of VL1 still gives its points.
    std::vector<double> puntos;
    ASSERT_TRUE(a.DamePuntosOnda(0, Familia::DosCiclos, 0, puntos));
    EXPECT_EQ(puntos, f.arrays[7][0]);
    EXPECT_FALSE(a.DamePuntosOnda(6, Familia::DosCiclos, 0, puntos));
    // One-cycle voltages set the table width; the two-cycle current fills its 16 orders, zeros after.
    const std::vector<double> m = a.DameTabla(TablaOrdenes::Magnitudes, 3);
    ASSERT_EQ(m.size(), 31u);
    EXPECT_EQ(m[1], 100);
    EXPECT_TRUE(std::all_of(m.begin() + 16, m.end(), [](double x) { return x == 0; }));
}

// The kind of answer depends on the call: -1 for counts and ratios, an empty vector for tables and
// values, false for calls that fill a buffer. Series 3 is a valid number but has no array in this
// source, and gets the same empty table as series 7.
TEST(Analisis, InvalidIndicesAnswerNothing) {
    const FuenteMemoria f = fuenteSeno(64, {0});
    TArmonicos a(f);
    EXPECT_EQ(a.DamePuntos(1), -1);
    EXPECT_EQ(a.DameNumeroArmonicos(-1), -1);
    EXPECT_EQ(a.DameRelacionTension(1), -1);
    EXPECT_EQ(a.DameRelacionCorriente(0), 1);
    EXPECT_TRUE(a.DameTabla(TablaOrdenes::Magnitudes, 7).empty());
    EXPECT_TRUE(a.DameTabla(TablaOrdenes::Magnitudes, 3).empty());
    EXPECT_TRUE(a.DameValores(ValorRegistro::RMS, -1).empty());
    std::vector<double> corto(10), puntos;
    // 10 places where a record has 31 entries: the size must fit the count, and no partial block
    // is given.
    EXPECT_FALSE(a.DameBloque(TablaOrdenes::Magnitudes, 0, 0, corto));
    // The source has a single record, so record 1 is already past the end.
    EXPECT_FALSE(a.DamePuntosOnda(0, Familia::UnCiclo, 1, puntos));
    EXPECT_FALSE(a.DamePuntosOnda(0, Familia::Ninguna, 0, puntos));
}

} // namespace

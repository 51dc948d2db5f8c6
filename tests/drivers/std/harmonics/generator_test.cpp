// The harmonics pages through the STD generator: value series, names, units, decimals, times, intervals,
// labels and definitions of a file with wave forms and recorded harmonics.
#include "drivers/common/sinvalor.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/harmonics/stdharmonics.h"
#include "drivers/std/series/stdseries.h"
#include "drivers/std/series/stdunidades.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tests/drivers/std/names/namestest.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace namestest;
using fxfix::arrayDesc;
using fxfix::desc;

namespace {

constexpr int R = 3;

// Here the phase is in radians and h is the number of cycles in the points, so h = 3 puts the
// signal in order 3. The amplitude must fit int16_t after rounding.
fxfix::Words seno(double a, double fase, int h = 1, int puntos = 64) {
    fxfix::Words w(static_cast<size_t>(puntos));
    for (int i = 0; i < puntos; ++i)
        w[static_cast<size_t>(i)] = int16_t(std::lround(a * std::sin(2 * M_PI * h * i / puntos + fase)));
    return w;
}

// Three records of one-cycle voltages and currents in 64 points and the neutral current, with the recorded
// harmonic 3 of VL1 (code 502) and the VL1 THD (code 52); header 316 / 317 the voltage ratio.
fxfix::StdFile conOndas(int secundarioTension = 100) {
    // Both codes hold 7 in the R records; the priority test reads it back as 7 * 0.1.
    fxfix::StdFile f = fichero({cab(316, 10000), cab(317, secundarioTension)}, {502, 52}, R, 7);
    for (int a : {0, 1, 2, 3, 4, 5, 143})
        f.variables.push_back(arrayDesc(fxfix::WORDS, 7, a));
    // Values go in after the descriptors and in the same order, the seventh wave being array 143.
    // Array a = 4 gets amplitude 1400 and phase -2.0944 rad, or -120 degrees; the neutral gets 300
    // at three cycles with phase 0.
    for (auto& r : f.records)
        for (int a = 0; a < 7; ++a)
            r.values.push_back(seno(a < 6 ? 1000 + 100 * a : 300, -2.0944 * (a % 3), a < 6 ? 1 : 3));
    return f;
}

struct Leido {
    TValorMultiple r;
    // The const_cast lets ObtNumArrays be called from a const method; it is used here as a plain
    // read of the count.
    int numero() const { return const_cast<TValorMultiple&>(r).ObtNumArrays(); }
};

using Lectura = void (TFileGenSTD::*)(int, int, TValorMultiple*);

// The reader is passed as a pointer to member, so values, names, units and axes go through one
// call; a new Leido per call keeps answers from mixing.
Leido leer(TFileGenSTD& g, Lectura l, int pagina, int propiedad) {
    Leido x;
    (g.*l)(pagina, propiedad, &x.r);
    return x;
}

class GeneradorArmonicos : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so a test starts with a generator that has
    // answered nothing yet.
    std::unique_ptr<TFileGenSTD> g = generar(conOndas());
    int pagina35() const { return g->DamePagina(35); }
    int variable35(int s) const { return g->DameVariable(35, s); }
};

TEST_F(GeneradorArmonicos, TheAnalysisIsMadeForFilesWithWaveForms) {
    ASSERT_NE(g->DameArmonicos(), nullptr);
    EXPECT_EQ(g->DameArmonicos()->DameNumeroArmonicos(0), 31);
    EXPECT_DOUBLE_EQ(g->DameArmonicos()->DameRelacionTension(0), 100);
    EXPECT_EQ(generar(fichero({}, {4}))->DameArmonicos(), nullptr);
    try {
        // The secondary of 0 is met while the generator is being built, so generar itself throws;
        // FAIL ends the test if it does not.
        generar(conOndas(0));
        FAIL() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 13);
        EXPECT_EQ(e.NombreFuncion, "Harmonic calculations");
    }
}

TEST_F(GeneradorArmonicos, PriorityChoosesTheSourceOfTheHarmonicAmplitudes) {
    ajuste("ARMPRIORITY", 1);
    Leido a = leer(*g, &TFileGenSTD::LeerValores, pagina35(), variable35(0));
    ASSERT_EQ(a.numero(), 6);
    // 64 points give 31 entries a record, orders 0 to 30; without orders 0 and 1 there remain 29,
    // so 87 values.
    EXPECT_EQ(numero(a.r, 0), R * 29);
    ajuste("ARMPRIORITY", 0);
    Leido b = leer(*g, &TFileGenSTD::LeerValores, pagina35(), variable35(0));
    ASSERT_EQ(b.numero(), 6);
    // Orders 2 and 3 (code 502), order 2 not recorded; the harmonic exponent 10^-1.
    EXPECT_EQ(numero(b.r, 0), R * 2);
    EXPECT_EQ(dobles(b.r, 0)[0], fx::filebase::kSinValor);
    EXPECT_NEAR(dobles(b.r, 0)[1], 7 * 0.1, 1e-12);
    // Series 3 has no recorded harmonics, yet keeps two orders a record, filled with the missing
    // value, instead of turning to the analysis.
    EXPECT_EQ(dobles(b.r, 3), std::vector<double>(2 * R, fx::filebase::kSinValor));
    // The export packs' page reads the same series.
    Leido c = leer(*g, &TFileGenSTD::LeerValores, 13000, 5000);
    ASSERT_EQ(c.numero(), 1);
    EXPECT_EQ(dobles(c.r, 0), dobles(b.r, 0));
}

TEST_F(GeneradorArmonicos, PagesOfTheHarmonicsSeries) {
    struct Caso {
        int pagina, propiedad;
        std::vector<int> numeros;
    };
    const int W = 64;
    // On page 13000 the property is group * 1000 + series: 7006 is the RMS of series 6, 9003 the
    // relative phases of series 3. Page -3 counts characters, 17 to a label, so 3 * 29 * 17 =
    // 1479.
    const Caso casos[] = {
        {pagina35(), variable35(2), {R * 3 * W, R * 3 * W}},
        {pagina35(), variable35(4), {R * 3 * W, R * 3 * W}},
        {pagina35(), variable35(3), {R, R, R, R, R, R}},
        {1001, 2, {R, R, R, R, R, R}},
        {13000, 7006, {R}},
        {13000, 9003, {R * 29}},
        {-3, 0, {R * 29 * 17}},
    };
    ajuste("ARMPRIORITY", 1);
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(k.pagina) + "/" + std::to_string(k.propiedad));
        Leido x = leer(*g, &TFileGenSTD::LeerValores, k.pagina, k.propiedad);
        ASSERT_EQ(x.numero(), static_cast<int>(k.numeros.size()));
        for (int i = 0; i < x.numero(); ++i)
            EXPECT_EQ(numero(x.r, i), k.numeros[static_cast<size_t>(i)]) << i;
    }
    // RMS of VL1 in the file's volts: 1000 / sqrt(2) points times the ratio 100.
    Leido rms = leer(*g, &TFileGenSTD::LeerValores, 13000, 7000);
    // The expected value is about 70711; the tolerance of 200 leaves room for the rounding of the
    // points to whole words.
    EXPECT_NEAR(dobles(rms.r, 0)[0], 100000 / std::sqrt(2.0), 200);
}

TEST_F(GeneradorArmonicos, NamesUnitsAndDecimalsOfTheHarmonicsPages) {
    Leido n = leer(*g, &TFileGenSTD::LeerNombre, pagina35(), variable35(2));
    ASSERT_EQ(n.numero(), 2);
    EXPECT_EQ(texto(n.r, 0), "Voltage L1,L2,L3 (FILE.STD)");
    EXPECT_EQ(texto(n.r, 1), "Current L1,L2,L3 (FILE.STD)");
    Leido p = leer(*g, &TFileGenSTD::LeerNombre, 1001, 1);
    ASSERT_EQ(p.numero(), 1);
    EXPECT_EQ(texto(p.r, 0), "Harmonics (FILE.STD)");
    Leido neutro = leer(*g, &TFileGenSTD::LeerNombre, pagina35(), variable35(5));
    ASSERT_EQ(neutro.numero(), 6);
    EXPECT_EQ(texto(neutro.r, 3), "An (FILE.STD)");

    ajuste("UNIDADDISTORSION", 1);
    Leido u = leer(*g, &TFileGenSTD::LeerUnidades, 1001, 2);
    ASSERT_EQ(u.numero(), 6);
    // Length 5 takes in the terminating zero of the literal: units are answered with it, while the
    // names above compare without one.
    EXPECT_EQ(texto(u.r, 0), std::string("%V d", 5));
    EXPECT_EQ(texto(u.r, 5), std::string("%I d", 5));
    Leido v = leer(*g, &TFileGenSTD::LeerUnidades, 13000, 3004);
    ASSERT_EQ(v.numero(), 1);
    EXPECT_EQ(texto(v.r, 0), std::string("A", 2));

    struct Caso {
        int pagina, propiedad;
        std::vector<int32_t> decimales;
    };
    ajuste("DECIMALESDISTORSION", 3);
    // The setting of 3 reaches the amplitudes (13000/5001) and page 1001, while 8002, 6003 and the
    // labels keep their own numbers.
    const Caso casos[] = {{13000, 8002, {1}}, {13000, 5001, {3}}, {13000, 6003, {2}},
                          {-3, 4, {0}},       {1001, 1, {3, 3, 3, 3, 3, 3}}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(k.pagina) + "/" + std::to_string(k.propiedad));
        Leido d = leer(*g, &TFileGenSTD::LeerDecimales, k.pagina, k.propiedad);
        ASSERT_EQ(d.numero(), static_cast<int>(k.decimales.size()));
        for (int i = 0; i < d.numero(); ++i)
            EXPECT_EQ(enteros(d.r, i), std::vector<int32_t>{k.decimales[static_cast<size_t>(i)]});
    }
}

TEST_F(GeneradorArmonicos, AxesIntervalsLabelsAndDefinitions) {
    ajuste("ARMPRIORITY", 1);
    Leido ordenes = leer(*g, &TFileGenSTD::LeerTiempos, pagina35(), variable35(0));
    ASSERT_EQ(ordenes.numero(), 6);
    const std::vector<double> eje = dobles(ordenes.r, 0);
    ASSERT_EQ(eje.size(), size_t(R * 29));
    // The axis starts again at order 2 with each record: indexes 0 to 28 hold orders 2 to 30,
    // index 29 is the second record.
    EXPECT_EQ(eje[0], 2);
    EXPECT_EQ(eje[28], 30);
    EXPECT_EQ(eje[29], 2);
    Leido onda = leer(*g, &TFileGenSTD::LeerTiempos, pagina35(), variable35(4));
    ASSERT_EQ(onda.numero(), 2);
    EXPECT_EQ(dobles(onda.r, 1).size(), size_t(R * 3 * 64));
    // The last position is 191, not 575: the wave axis runs over the three phases of a record and
    // starts again at the next.
    EXPECT_EQ(dobles(onda.r, 1).back(), 3 * 64 - 1);

    Leido pares = leer(*g, &TFileGenSTD::LeerIntervalos, 13000, 5001);
    ASSERT_EQ(pares.numero(), 6);
    // Pairs of first and last index, one pair for a record of 29 values.
    EXPECT_EQ(dobles(pares.r, 0), (std::vector<double>{0, 28, 29, 57, 58, 86}));
    Leido extremos = leer(*g, &TFileGenSTD::LeerIntervalos, pagina35(), variable35(1));
    ASSERT_EQ(extremos.numero(), 6);
    ASSERT_EQ(tiempos(extremos.r, 0).size(), 2u);

    Leido etiquetas = leer(*g, &TFileGenSTD::LeerEtiquetas, pagina35(), variable35(4));
    ASSERT_EQ(etiquetas.numero(), 12);
    EXPECT_EQ(dobles(etiquetas.r, 3), dobles(etiquetas.r, 5)) << "the neutral current's fundamental, three times";

    Leido d = leer(*g, &TFileGenSTD::LeerDefinicion, pagina35(), variable35(2));
    ASSERT_EQ(d.numero(), 2);
    EXPECT_EQ(enteros(d.r, 0)[1], 2);      // wave form
    EXPECT_EQ(enteros(d.r, 0)[12], 37267); // its identifier
    Leido p = leer(*g, &TFileGenSTD::LeerDefinicion, 1001, 1);
    ASSERT_EQ(p.numero(), 6);
    EXPECT_EQ(enteros(p.r, 0)[1], 3); // the first variable of the page: harmonics
}

// Values, orders and record ranges of the harmonic amplitudes follow one rule, whichever source it picks: the
// recorded harmonics (orders 2-3) or the analysis (orders 2-30).
TEST_F(GeneradorArmonicos, ValuesOrdersAndRangesOfOneSource) {
    struct Caso {
        int prioridad;
        int pagina, propiedad;
        int ordenes; // per record
    };
    const Caso casos[] = {
        {0, pagina35(), variable35(0), 2}, {1, pagina35(), variable35(0), 29},
        {0, 13000, 5001, 2},               {1, 13000, 5001, 29},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(k.prioridad) + " " + std::to_string(k.pagina) + "/" + std::to_string(k.propiedad));
        ajuste("ARMPRIORITY", k.prioridad);
        Leido v = leer(*g, &TFileGenSTD::LeerValores, k.pagina, k.propiedad);
        Leido o = leer(*g, &TFileGenSTD::LeerTiempos, k.pagina, k.propiedad);
        Leido i = leer(*g, &TFileGenSTD::LeerIntervalos, k.pagina, k.propiedad);
        ASSERT_GE(v.numero(), 1);
        EXPECT_EQ(numero(v.r, 0), R * k.ordenes);
        // Page 13000 is left out of the axis check; its values and ranges are still compared.
        if (k.pagina != 13000) {
            ASSERT_GE(o.numero(), 1);
            EXPECT_EQ(numero(o.r, 0), R * k.ordenes);
            // Orders start at 2, so 2 orders end at 3 and 29 orders at 30.
            EXPECT_EQ(dobles(o.r, 0).back(), k.ordenes + 1); // the last order of the last record
        }
        ASSERT_GE(i.numero(), 1);
        std::vector<double> rangos;
        // Record r covers r * ordenes to r * ordenes + ordenes - 1: with 2 orders that is 0-1, 2-3
        // and 4-5.
        for (int r = 0; r < R; ++r)
            rangos.insert(rangos.end(), {double(r * k.ordenes), double(r * k.ordenes + k.ordenes - 1)});
        EXPECT_EQ(dobles(i.r, 0), rangos);
    }
}

TEST_F(GeneradorArmonicos, TheKFactorFallsBackOnTheAnalysis) {
    const fx::stdfile::SeriesSTD series(*g, fx::stdfile::Elecciones());
    double k = 0;
    ASSERT_TRUE(series.ValorCalculado(0, 1029, k));
    // A sine without harmonics has a K factor of 1; rounding the points to words adds a little,
    // hence the tolerance.
    EXPECT_NEAR(k, 1, 1e-3) << "a pure sine";
    // The temporary generator lives until the end of this full expression, which covers the call
    // as long as both stay in one statement.
    EXPECT_FALSE(fx::stdfile::SeriesSTD(*generar(fichero({}, {4})), fx::stdfile::Elecciones())
                     .ValorCalculado(0, 1029, k));
}

} // namespace

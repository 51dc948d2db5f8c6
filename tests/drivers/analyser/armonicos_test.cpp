// The harmonic analysis of J4I records: hand-worked cycles, and a three-phase file of both record kinds against
// the numpy oracle.
#include "drivers/analyser/j4i/TArmonicos.h"
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "framework/values/TSYExcepcion.h"
#include "tools/recordings/analyserfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

using fxfix::J4iRecord;

namespace {

constexpr double kPi = 3.141592653589793;

// Channel c of a record (0-2 voltages, 3-5 currents) from a function of the sample angle 2 pi j / N.
using Onda = std::function<double(double)>;

// Builds one record whose six channels are sampled from functions. The kind goes in first because
// samples(), which sets the length of all six vectors, is asked right after; minuto gives the
// records of one file different times.
J4iRecord registro(uint8_t clase, const std::vector<Onda>& canales, int minuto = 0) {
    J4iRecord r;
    r.kind = clase;
    r.base.time = fxfix::timeWordZ(2024, 3, 1, 0, minuto, 0);
    r.base.period = 600;
    r.base.currentScale = 1;
    const int n = r.samples();
    for (int c = 0; c < 6; ++c)
        for (int j = 0; j < n; ++j) {
            // A channel past the end of the list, or one given as nullptr, is filled with zeros:
            // calling an empty std::function would throw. The vector still gets its n samples.
            // Values are rounded to the nearest integer, so the tests on them allow small
            // tolerances.
            const double v = c < int(canales.size()) && canales[c] ? canales[c](2 * kPi * j / n) : 0;
            (c < 3 ? r.voltage[c] : r.current[c - 3]).push_back(int16_t(std::lround(v)));
        }
    return r;
}

// The parser is kept beside its analysis so that a test can hand the same loaded file to another
// TArmonicos, as the zero-factor test does. A fallo that converts to true means that the load or
// the analysis failed.
struct Analizado {
    std::unique_ptr<TFileJ4i> fichero;
    TArmonicos armonicos;
    fx::analyser::Fallo fallo;
    std::string ruta;
};

// Writes the records to h.j4i in dir, loads that file and analyses it. A second call with the same
// directory overwrites the first file, and the directory has to outlive any later use of ruta,
// such as the oracle's.
Analizado analizar(const fxtest::TempDir& dir, const std::vector<J4iRecord>& registros) {
    Analizado a;
    a.ruta = (dir / "h.j4i").string();
    fxtest::writeFile(a.ruta, fxfix::j4iFile(registros));
    a.fichero = std::make_unique<TFileJ4i>(0, a.ruta);
    a.fallo = a.fichero->Cargar(a.ruta);
    // The analysis runs only on a clean load, so fallo holds the first of the two failures.
    if (!a.fallo)
        a.fallo = a.armonicos.Calcular(a.fichero->DameRegistros());
    return a;
}

// A missing series gives NAN, which compares false with everything, so the check using it fails
// instead of reading through null. An index past the end throws from at().
double en(const std::vector<double>* s, size_t i) { return s ? s->at(i) : NAN; }

// The difference of two angles [degrees] around the circle.
double distanciaAngulo(double a, double b) {
    // The remainder lies from 0 up to 360 and the smaller arc is returned, at most 180. For 359.9
    // and 0.1 the remainder is 359.8 and the result 0.2, so phases on either side of 0 count as
    // close.
    double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

} // namespace

// One record of 64 samples with a separate case in every channel: pure sine, cosine, sine with a
// fifth, almost nothing but a fifth, a weak third, and silence. The first three are voltages, the
// others currents.
TEST(J4iArmonicos, SineCycles) {
    fxtest::TempDir dir;
    const Onda seno = [](double t) { return 1000 * std::sin(t); };
    const Onda coseno = [](double t) { return 1000 * std::cos(t); };
    const Onda conQuinto = [](double t) { return 1000 * std::sin(t) + 200 * std::sin(5 * t); };
    // The total is sqrt(10^2 + 223^2) = 223.22, so the fifth is 223 / 223.22 = 99.9 % of it, but
    // 2230 % of the fundamental, well past the cap.
    const Onda casiSoloQuinto = [](double t) { return 10 * std::sin(t) + 223 * std::sin(5 * t); };
    const Onda ruidoI = [](double t) { return 20 * std::sin(3 * t); };
    auto a = analizar(dir, {registro(0, {seno, coseno, conQuinto, casiSoloQuinto, ruidoI, nullptr})});
    ASSERT_FALSE(a.fallo);
    const TArmonicos& h = a.armonicos;
    EXPECT_EQ(h.NumeroRegistros, 1);
    // Orders 0 to 30, so the index into a one-record series is the order itself.
    EXPECT_EQ(h.TotalArmonicos, 31);
    EXPECT_EQ(h.TotalMuestras, 64);

    // A pure sine: fundamental 1000 x the analysers' 1/sqrt 2, no distortion, phase 0 (within what rounding the
    // samples to integers leaves in the other orders).
    EXPECT_NEAR(en(h.DameFundamental(0), 0), 707.1070623732069, 0.05);
    EXPECT_NEAR(en(h.DameFundamental(0), 0) / en(h.DameAmplitudes(0), 1) * 100, 707.107, 0.05);
    // Amplitudes are percentages of the fundamental, hence exactly 100 at order 1; the line above
    // uses this to turn the fundamental back into a ratio.
    EXPECT_EQ(en(h.DameAmplitudes(0), 1), 100);
    EXPECT_NEAR(en(h.DameDistorsion(0), 0), 0, 0.05);
    EXPECT_NEAR(en(h.DameEficaz(0), 0), 707.1, 0.05);
    EXPECT_NEAR(distanciaAngulo(en(h.DameFases(0), 1), 0), 0, 1e-3);
    // Channel 0 is the reference of the fundamental phases, so its own is exactly 0 and needs no
    // tolerance.
    EXPECT_EQ(en(h.DameFaseFundamental(0), 0), 0);
    // The cosine is a quarter period ahead: 90 degrees, before and after the reference to phase 1.
    EXPECT_NEAR(en(h.DameFases(1), 1), 90, 1e-3);
    EXPECT_NEAR(en(h.DameFaseFundamental(1), 0), 90, 1e-3);
    // 20 % of the fifth: THD 19.6116 %, d 20 %.
    EXPECT_NEAR(en(h.DameDistorsion(2), 0), 19.6116, 0.02);
    // The two distortions differ in their divisor: 200 / sqrt(1000^2 + 200^2) = 19.6116 % of the
    // whole, 200 / 1000 = 20 % of the fundamental.
    EXPECT_NEAR(en(h.DameDistorsionFundamental(2), 0), 20, 0.02);
    EXPECT_NEAR(en(h.DameAmplitudes(2), 5), 20, 1e-2);
    // THD 99.9 %: d is capped at 1000.
    EXPECT_NEAR(en(h.DameDistorsion(3), 0), 99.9, 1e-2);
    EXPECT_EQ(en(h.DameDistorsionFundamental(3), 0), 1000);
    // A current within +-20 and a silent current are noise: every value 0.
    for (int c : {4, 5}) {
        SCOPED_TRACE(c);
        for (auto* s : {h.DameEficaz(c), h.DameDistorsion(c), h.DameDistorsionFundamental(c), h.DameFundamental(c),
                        h.DameFaseFundamental(c)})
            EXPECT_EQ(en(s, 0), 0);
        for (int o = 0; o < 31; ++o) {
            EXPECT_EQ(en(h.DameAmplitudes(c), size_t(o)), 0);
            EXPECT_EQ(en(h.DameFases(c), size_t(o)), 0);
            EXPECT_EQ(en(h.DameDesfases(c), size_t(o)), 0);
        }
        // Channel 4 was written with samples that reach 20, yet reads back as zeros: the noise
        // rule clears the samples too, not just the results, and its limit of 20 is inclusive.
        for (int16_t m : h.DameMuestras(c, 0))
            EXPECT_EQ(m, 0);
    }
    // Sample 16 of 64 lies at a quarter turn, where the sine is 1.
    EXPECT_EQ(h.DameMuestras(0, 0)[16], 1000);
    EXPECT_EQ(h.DameFactorTension(0), 1.0);
    EXPECT_DOUBLE_EQ(h.DameFactorCorriente(0), 0.0002);
    // There is one record, so index 1 is out of range: factors and counts answer -1, samples an
    // empty list. A channel past 5 gives a null series.
    EXPECT_EQ(h.DameFactorTension(1), -1.0);
    EXPECT_EQ(h.DameNumeroArmonicos(0), 31);
    EXPECT_EQ(h.DameNumeroMuestras(0), 64);
    EXPECT_EQ(h.DameNumeroMuestras(1), -1);
    EXPECT_EQ(h.DameEficaz(6), nullptr);
    EXPECT_TRUE(h.DameMuestras(0, 1).empty());
}

// A zero in any of three factors of the second record fails the whole analysis, although the first
// record is sound.
TEST(J4iArmonicos, ZeroFactorsFailTheAnalysis) {
    fxtest::TempDir dir;
    const Onda seno = [](double t) { return 1000 * std::sin(t); };
    struct Caso {
        const char* nombre;
        void (*cambiar)(J4iRecord&);
    };
    const Caso casos[] = {{"denominator 0", [](J4iRecord& r) { r.denominator = 0; }},
                          {"numerator 0", [](J4iRecord& r) { r.numerator = 0; }},
                          {"current factor 0", [](J4iRecord& r) { r.currentFactor = 0; }}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto r = registro(0, {seno}, 1);
        c.cambiar(r);
        auto a = analizar(dir, {registro(0, {seno}), r});
        EXPECT_EQ(a.fallo, (fx::analyser::Fallo{13, 50009, 20002}));
        // The sound first record is not kept either: a failed analysis ends with no records.
        EXPECT_EQ(a.armonicos.NumeroRegistros, 0);
        try {
            // The constructor that takes a parser reports the same failure as an exception with
            // code 13, where Calcular returns it.
            TArmonicos lanzado(*a.fichero);
            ADD_FAILURE() << "no exception";
        } catch (const TSYExcepcion& e) {
            EXPECT_EQ(e.NombreDll, "Harmonix");
            EXPECT_EQ(e.Codigo, 13);
            EXPECT_EQ(e.NombreFuncion, "LeerFichero(AnsiString,int)");
        }
    }
}

TEST(J4iArmonicos, MatchesTheNumpyOracle) {
    fxtest::TempDir dir;
    // Makes a wave with offset dc, fundamental a at phase d, and a fifth and a seventh harmonic.
    // The inner lambda copies its values because it is called after this one has returned.
    auto fase = [](double a, double d, double h5, double h7, double dc) {
        return Onda([=](double t) {
            return dc + a * std::sin(t + d) + h5 * std::sin(5 * t + 2 * d + 0.3) + h7 * std::sin(7 * t - d);
        });
    };
    std::vector<J4iRecord> registros;
    for (int i = 0; i < 4; ++i) {
        const double s = 0.1 * i;
        std::vector<Onda> canales = {fase(8000, s, 400, 120, 3),         fase(7900, s - 2.0944, 380, 90, -2),
                                     fase(8100, s + 2.0944, 420, 0, 0),  fase(3000, s - 0.5, 600, 300, 10),
                                     fase(2900, s - 2.6, 500, 250, 0),   fase(3100, s + 1.6, 700, 0, -5)};
        registros.push_back(registro(uint8_t(i % 2), canales, i));
        // The numerators 1000, 1007, 1014 and 1021 all leave 6 when divided by 7, so the ratio is
        // fractional in every record.
        registros.back().numerator = 1000 + 7 * i;
        registros.back().denominator = 7;
        registros.back().currentFactor = 33;
        // Record 2 alone has a current scale of 0, so both settings are compared with the oracle.
        registros.back().base.currentScale = uint8_t(i == 2 ? 0 : 1);
    }
    auto a = analizar(dir, registros);
    ASSERT_FALSE(a.fallo);
    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                              "/tests/drivers/analyser/oracle_j4i.py " + a.ruta,
                          &salida),
              0);
    const TArmonicos& h = a.armonicos;
    // Kinds alternate, so records have 31 and 51 orders in turn, 164 in total. A record's place in
    // the shared series therefore cannot be had by multiplying; DamePrimerArmonico gives it.
    ASSERT_EQ(h.TotalArmonicos, 2 * 31 + 2 * 51);
    std::istringstream lineas(salida);
    std::string linea;
    std::map<std::pair<int, int>, std::vector<int>> mascaras;
    int comparadas = 0;
    // The tolerance is relative above 1 and absolute below: 5e-6 for an expected 5000, 1e-9 for an
    // expected 0.001.
    auto relativo = [](double esperado) { return 1e-9 * std::max(1.0, std::fabs(esperado)); };
    while (std::getline(lineas, linea)) {
        std::istringstream l(linea);
        std::string clase;
        int r = 0, c = 0;
        // An oracle line is a class word, the record, the channel, and then values up to the end
        // of the line.
        l >> clase >> r >> c;
        std::vector<double> v;
        for (double x; l >> x;)
            v.push_back(x);
        SCOPED_TRACE(linea.substr(0, 40));
        const size_t m = size_t(h.DamePrimerArmonico(r));
        if (clase == "scalars") {
            ASSERT_EQ(v.size(), 5u);
            EXPECT_NEAR(en(h.DameEficaz(c), size_t(r)), v[0], relativo(v[0]));
            EXPECT_NEAR(en(h.DameDistorsion(c), size_t(r)), v[1], relativo(v[1]));
            EXPECT_NEAR(en(h.DameDistorsionFundamental(c), size_t(r)), v[2], relativo(v[2]));
            EXPECT_NEAR(en(h.DameFundamental(c), size_t(r)), v[3], relativo(v[3]));
            EXPECT_LT(distanciaAngulo(en(h.DameFaseFundamental(c), size_t(r)), v[4]), 1e-7);
        } else if (clase == "mask") {
            // The mask marks the orders whose phase means something. It is stored here and used in
            // a second pass over the output, so the oracle may print its lines in any order.
            mascaras[{r, c}] = std::vector<int>(v.begin(), v.end());
        } else {
            ASSERT_EQ(int(v.size()), h.DameNumeroArmonicos(r));
            if (clase == "amp") {
                for (size_t o = 0; o < v.size(); ++o)
                    EXPECT_NEAR(h.DameAmplitudes(c)->at(m + o), v[o], relativo(v[o])) << "order " << o;
            }
        }
        ++comparadas;
    }
    // 4 records x 6 channels x 5 classes of line (scalars, mask, amp, fase, desfase) = 120.
    // Without this count an oracle that printed too little would pass.
    EXPECT_EQ(comparadas, 4 * 6 * 5);
    // Phases of the orders that carry signal; the others are the transform's rounding noise.
    std::istringstream otra(salida);
    while (std::getline(otra, linea)) {
        std::istringstream l(linea);
        std::string clase;
        int r = 0, c = 0;
        l >> clase >> r >> c;
        if (clase != "fase" && clase != "desfase")
            continue;
        const auto& mascara = mascaras.at({r, c});
        const auto* serie = clase == "fase" ? h.DameFases(c) : h.DameDesfases(c);
        const size_t m = size_t(h.DamePrimerArmonico(r));
        double x;
        for (size_t o = 0; l >> x; ++o)
            if (mascara.at(o)) {
                EXPECT_LT(distanciaAngulo(serie->at(m + o), x), 1e-7) << clase << " " << r << " " << c << " " << o;
            }
    }
}

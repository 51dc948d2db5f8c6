// The harmonics, wave-form and statistics series: sources, layouts, scaling, labels.
#include "drivers/common/sinvalor.h"
#include "drivers/std/reader/TCabSTD.h"
#include "drivers/std/harmonics/stdharmonics.h"
#include "drivers/std/harmonics/stdharmseries.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tests/drivers/std/harmonics/ondas.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

using namespace fx::stdfile;
using fx::filebase::esSinValor;
using fx::filebase::kSinValor;
using harmtest::FuenteMemoria;

namespace {

// Compared with EXPECT_EQ in the tests, so the missing value is an ordinary number and not a NaN.
constexpr double S = kSinValor;

// What the table generator would answer: record codes with one value per record, histogram arrays.
class ContextoPrueba : public ContextoArmonicos {
public:
    int registros = 2;
    int puntos = 64;
    int prioridad = 0;
    // Not owned: null means no analysis, and whoever sets it must keep the analysis alive as long
    // as the context is used.
    const TArmonicos* armonicos = nullptr;
    Elecciones elecciones;
    Parametros parametros;
    std::map<int, std::vector<double>> codigos;               // record code -> value per record (S: none)
    std::map<int, double> escalas;                            // EscalarSerie's factor per code
    std::map<int, std::vector<std::vector<double>>> arrays;   // sub-code -> records

    int DameNumeroRegistros() const override { return registros; }
    int DamePuntosOnda() const override { return puntos; }
    const TArmonicos* DameArmonicos() const override { return armonicos; }
    int DamePrioridadArmonicos() const override { return prioridad; }
    Elecciones DameElecciones() const override { return elecciones; }
    const Parametros& DameParametros() const override { return parametros; }
    bool EsVariable(int codigo) const override { return codigos.count(codigo) != 0; }
    // A code that is not there gives S, while a record beyond the vector makes at() throw, so the
    // vectors need registros values.
    double ValorEscalado(int r, int codigo) const override {
        auto it = codigos.find(codigo);
        return it == codigos.end() ? S : it->second.at(static_cast<size_t>(r));
    }
    // Missing values are skipped: multiplied, they would no longer equal the sentinel and would
    // pass for data.
    void EscalarSerie(int codigo, std::vector<double>& s) const override {
        auto it = escalas.find(codigo);
        if (it != escalas.end())
            for (double& x : s)
                if (!esSinValor(x))
                    x *= it->second;
    }
    // valor is written even when the answer is false; it then holds the missing value.
    bool ValorCodigo(int r, int codigo, double& valor) const override {
        const double v = ValorEscalado(r, codigo);
        valor = v;
        return !esSinValor(v);
    }
    bool TieneArray(int subcodigo) const override { return arrays.count(subcodigo) != 0; }
    bool LeerArray(int r, int subcodigo, std::vector<double>& v) const override {
        auto it = arrays.find(subcodigo);
        if (it == arrays.end())
            return false;
        v = it->second.at(static_cast<size_t>(r));
        return true;
    }
};

// Two records of one cycle in 64 points: fundamental and 5th harmonic on every phase, the neutral with a 3rd.
FuenteMemoria ondasTrifasicas() {
    FuenteMemoria f;
    f.puntos = 64;
    f.registros = 2;
    for (int a = 0; a < 6; ++a)
        for (int r = 0; r < 2; ++r) {
            // Example: array 4 in record 1 has amplitude 1400 and phase 30 - 120 = -90 degrees.
            // The records differ in phase and in the 5th harmonic (50, then 60), so a swap of
            // records shows.
            std::vector<double> v = harmtest::seno(64, 1000 + 100 * a, 30 * r - 120 * (a % 3));
            const std::vector<double> h5 = harmtest::seno(64, 50 + 10 * r, 15, 5);
            for (size_t i = 0; i < v.size(); ++i)
                v[i] += h5[i];
            f.arrays[a].push_back(v);
        }
    f.arrays[6] = {harmtest::seno(64, 400, 0, 3), harmtest::seno(64, 300, 0, 3)};
    return f;
}

// Orders from 2 of a per-order table.
std::vector<double> desdeOrden2(const std::vector<double>& tabla, int g) {
    // g is the number of entries a record, order 0 first, so the remainder of i by g is the order.
    // With g = 31 and two records, 62 entries leave 58.
    std::vector<double> s;
    for (size_t i = 0; i < tabla.size(); ++i)
        if (i % static_cast<size_t>(g) >= 2)
            s.push_back(tabla[i]);
    return s;
}

// The analysis of ondasTrifasicas() in the context.
class SeriesArmonicos : public ::testing::Test {
protected:
    // f is declared above a because members are built in that order and a reads its waves from f;
    // this body runs once the members exist.
    SeriesArmonicos() { c.armonicos = &a; }
    const FuenteMemoria f = ondasTrifasicas();
    const TArmonicos a{f};
    ContextoPrueba c;
};

TEST_F(SeriesArmonicos, PriorityChoosesBetweenTheAnalysisAndTheRecordedCodes) {
    c.parametros.exponenteArmonicos = -1;
    // Orders 2 and 5 recorded for VL1: four orders per record, 3 and 4 missing.
    c.codigos[501] = {20, 30};
    // Code 500 + n holds order n + 1, so 504 is order 5 and, as the highest code, makes four
    // orders a record. Order 2 gives 20 * 10^-1 = 2.
    c.codigos[504] = {40, S};
    const std::vector<double> analisis = desdeOrden2(a.DameTabla(TablaOrdenes::Magnitudes, 0), 31);

    c.prioridad = 1;
    EXPECT_EQ(SerieArmonicos(c, 0), analisis);
    c.prioridad = 0;
    EXPECT_EQ(OrdenesRegistrados(c), 4);
    EXPECT_EQ(SerieArmonicos(c, 0), (std::vector<double>{2, S, S, 4, 3, S, S, S}));
    // A phase with no recorded code of its own: every element missing, the same layout.
    EXPECT_EQ(SerieArmonicos(c, 3), std::vector<double>(8, S));
    // Without recorded codes the analysis answers whatever the priority.
    ContextoPrueba sinCodigos;
    sinCodigos.armonicos = &a;
    EXPECT_EQ(SerieArmonicos(sinCodigos, 0), analisis);
    // Without either: one missing value per record.
    ContextoPrueba nada;
    EXPECT_EQ(SerieArmonicos(nada, 0), std::vector<double>(2, S));
}

TEST_F(SeriesArmonicos, THDFollowsThePriorityAndTheDistortionChoice) {
    // Code 52 serves series 0 and 1012 series 3. Just 52 has a scale factor, so the first comes
    // out as 30 and 40 and the second unchanged.
    c.codigos[52] = {3, 4};
    c.escalas[52] = 10;
    c.codigos[1012] = {5, 6};
    c.prioridad = 1;
    // Referred to the RMS value (the analysis' d) under 0, to the fundamental (its THD) under any other choice.
    EXPECT_EQ(SerieTHD(c, 0), a.DameValores(ValorRegistro::D, 0));
    c.elecciones.UNIDADDISTORSION = 1;
    EXPECT_EQ(SerieTHD(c, 3), a.DameValores(ValorRegistro::THD, 3));
    c.prioridad = 0;
    EXPECT_EQ(SerieTHD(c, 0), (std::vector<double>{30, 40}));
    EXPECT_EQ(SerieTHD(c, 3), (std::vector<double>{5, 6}));
    // Phase 2 has no code: the analysis.
    EXPECT_EQ(SerieTHD(c, 2), a.DameValores(ValorRegistro::THD, 2));
    ContextoPrueba sinAnalisis;
    sinAnalisis.codigos = c.codigos;
    // Priority 1 asks for an analysis that is null, so the recorded code answers; escalas was not
    // copied, hence 3 and 4 without the factor 10.
    sinAnalisis.prioridad = 1;
    EXPECT_EQ(SerieTHD(sinAnalisis, 0), (std::vector<double>{3, 4}));
    EXPECT_EQ(SerieTHD(sinAnalisis, 1), std::vector<double>(2, S));
}

TEST_F(SeriesArmonicos, TheNeutralTripleHoldsDataInTheMiddleOnly) {
    const std::vector<double> neutro = desdeOrden2(a.DameTabla(TablaOrdenes::Magnitudes, 6), 31);
    // Index 0 is order 2, so index 1 is order 3, the one the neutral wave carries.
    ASSERT_NEAR(neutro[1], 400, 1e-9); // absolute, order 3 of the first record

    struct Caso {
        int eN, unidadAN;
        // The factors go from mA: 1 to stay in mA, 1e-3 to ampere, both for exponent 0 and for
        // 1000, the mark of an absent one, and 1e-6 when unit 4 is chosen; the 400 of order 3 then
        // becomes 0.0004.
        double factor;
    };
    // Worked out in mA: to the file's unit, an absent exponent being the ampere, or to the chosen unit.
    for (const Caso& k : {Caso{-3, 0, 1}, Caso{0, 0, 1e-3}, Caso{1000, 0, 1e-3}, Caso{-3, 4, 1e-6}}) {
        SCOPED_TRACE(k.eN);
        c.parametros.exponenteNeutro = k.eN;
        c.elecciones.UNIDADAN = k.unidadAN;
        const auto triple = SerieArmonicosNeutro(c, true);
        ASSERT_EQ(triple.size(), 3u);
        // The outer entries are filled to the length of the middle one, so the three keep the same
        // layout.
        EXPECT_EQ(triple[0], std::vector<double>(neutro.size(), S));
        EXPECT_EQ(triple[2], std::vector<double>(neutro.size(), S));
        ASSERT_EQ(triple[1].size(), neutro.size());
        for (size_t i = 0; i < neutro.size(); ++i)
            EXPECT_DOUBLE_EQ(triple[1][i], neutro[i] * k.factor);
        EXPECT_EQ(SerieArmonicosNeutro(c, false).size(), 1u);
    }
    ContextoPrueba sin;
    EXPECT_TRUE(SerieArmonicosNeutro(sin, true).empty());
}

TEST(SeriesOnda, WaveSeriesGoRecordPhaseSample) {
    FuenteMemoria f;
    f.puntos = 32;
    f.registros = 2;
    f.ratios[0] = 200; // voltage ratio 100
    f.ratios[1] = 2;
    f.ratios[4] = 50; // neutral ratio 10
    f.ratios[5] = 5;
    for (int r = 0; r < 2; ++r) {
        f.arrays[0].push_back(harmtest::seno(32, 300 + r));
        f.arrays[8].push_back(harmtest::seno(32, 400 + r, 0, 2)); // VL2 only in two cycles, VL3 absent
        f.arrays[6].push_back(harmtest::seno(32, 50 + r));
    }
    const TArmonicos a(f);
    ContextoPrueba c;
    c.armonicos = &a;
    c.parametros.exponenteTension = 0;
    c.elecciones.UNIDADV = 4; // kV
    const std::vector<double> v = SerieOnda(c, false).value();
    // Sample i of phase p in record r sits at r * 96 + p * 32 + i, 96 being 3 * 32; the phases
    // keep their place even when absent.
    ASSERT_EQ(v.size(), 2u * 3 * 32);
    for (size_t r = 0; r < 2; ++r)
        for (size_t i = 0; i < 32; ++i) {
            // Points times the ratio 200 / 2 = 100, then from volts to kV: a peak of 300 becomes
            // 30.
            EXPECT_DOUBLE_EQ(v[r * 96 + i], f.arrays[0][r][i] * 100 * 1e-3);
            EXPECT_DOUBLE_EQ(v[r * 96 + 32 + i], f.arrays[8][r][i] * 100 * 1e-3);
            EXPECT_EQ(v[r * 96 + 64 + i], S);
        }
    // With -3 the neutral is already in the file's unit, so just the ratio of 50 / 5 = 10 applies
    // and the peak of 50 becomes 500.
    c.parametros.exponenteNeutro = -3;
    const std::vector<double> n = SerieOndaNeutro(c).value();
    ASSERT_EQ(n.size(), 2u * 3 * 32);
    for (size_t r = 0; r < 2; ++r)
        for (size_t i = 0; i < 32; ++i) {
            EXPECT_EQ(n[r * 96 + i], S);
            EXPECT_DOUBLE_EQ(n[r * 96 + 32 + i], f.arrays[6][r][i] * 10);
            EXPECT_EQ(n[r * 96 + 64 + i], S);
        }
    ContextoPrueba sin;
    EXPECT_FALSE(SerieOnda(sin, true).has_value());
}

TEST_F(SeriesArmonicos, PerRecordValuesAndTheirUnits) {
    c.parametros.exponenteTension = -1; // 10^-1 V: to the engineering step 0
    c.parametros.exponenteCorriente = -3;
    // Exponent -3 leaves currents with factor 1, so series 3 equals the analysis, while voltages
    // take 10^-1 from exponent -1.
    EXPECT_EQ(SerieRMS(c, 3), a.DameValores(ValorRegistro::RMS, 3));
    const std::vector<double> rms = SerieRMS(c, 0);
    EXPECT_DOUBLE_EQ(rms[1], a.DameValores(ValorRegistro::RMS, 0)[1] * 0.1);
    EXPECT_EQ(SerieAnguloFundamental(c, 4), a.DameValores(ValorRegistro::FaseFundamental, 4));
    EXPECT_EQ(SerieFundamental(c, 2)[0], a.DameValores(ValorRegistro::Fundamental, 2)[0] * 0.1);
    // No wave-form points: missing values, or the recorded fundamental with its own scaling.
    c.puntos = 0;
    // The analysis is still set; points of 0 in the context are enough to keep its values from
    // being used.
    EXPECT_EQ(SerieRMS(c, 0), std::vector<double>(2, S));
    EXPECT_EQ(SerieAnguloFundamental(c, 0), std::vector<double>(2, S));
    // Code 650 is the recorded fundamental of series 3: 7 * 2 = 14. Series 6 has no recorded value
    // here and stays missing.
    c.codigos[650] = {7, 8};
    c.escalas[650] = 2;
    EXPECT_EQ(SerieFundamental(c, 3), (std::vector<double>{14, 16}));
    EXPECT_EQ(SerieFundamental(c, 6), std::vector<double>(2, S));
    EXPECT_EQ(OrdenesArmonicos(c), 0);
    EXPECT_FALSE(SerieInterarmonicos(c, 0).has_value());
    c.puntos = 64;
    EXPECT_EQ(OrdenesArmonicos(c), 29);
    // One-cycle arrays carry no interharmonics.
    EXPECT_EQ(SerieInterarmonicos(c, 0).value(), std::vector<double>(58, 0));
    // Absent series keep the layout.
    EXPECT_EQ(SerieInterarmonicos(c, 6).value(), std::vector<double>(58, 0));
    ContextoPrueba registrados;
    // Code 510 is order 11, so there are ten orders a record, 2 to 11. This context has no angles
    // to fill them with, hence 2 * 10 missing values.
    registrados.codigos[510] = {1, 1};
    EXPECT_EQ(SerieDesfases(registrados, 0).value(), std::vector<double>(2 * 10, S));
    ContextoPrueba nada;
    // With neither analysis nor codes nothing tells the layout, so there is no series.
    EXPECT_FALSE(SerieAngulos(nada, 0).has_value());
}

// Histograms and expected statistics from the numpy oracle.
struct Estadisticas {
    // contexto is what the functions under test get; the vectors below are what the oracle expects
    // from them, percentiles keyed by category.
    ContextoPrueba contexto;
    std::vector<double> desviacion, distribucion;
    std::map<int, std::vector<double>> percentiles;
};

Estadisticas estadisticas() {
    fxtest::TempDir dir;
    const std::string salida = (dir / "stats.txt").string();
    Estadisticas e;
    const std::string orden = std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                              "/tests/drivers/std/harmonics/oracle.py stats " + salida;
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed script is recorded
    // and reading goes on.
    EXPECT_EQ(fxtest::run(orden), 0) << orden;
    ContextoPrueba& c = e.contexto;
    c.registros = 4;
    c.parametros.exponenteArmonicos = -1;
    for (int codigo : {1300, 1301, 1302})
        c.codigos[codigo] = std::vector<double>(4, 1);
    std::istringstream texto(fxtest::readText(salida));
    std::string linea;
    auto numeros = [](std::istringstream& in) {
        std::vector<double> v;
        std::string t;
        while (in >> t) {
            double x = 0;
            std::from_chars(t.data(), t.data() + t.size(), x);
            v.push_back(x);
        }
        return v;
    };
    while (std::getline(texto, linea)) {
        std::istringstream in(linea);
        std::string clave;
        int a = 0, r = 0;
        in >> clave;
        if (clave == "hist") {
            in >> a >> r;
            // Sized to the four records before the index is used; repeating resize for later lines
            // leaves the records already read as they are.
            c.arrays[a].resize(4);
            c.arrays[a][static_cast<size_t>(r)] = numeros(in);
        } else if (clave == "width") {
            in >> a >> r;
            c.codigos[a].resize(4, S);
            c.codigos[a][static_cast<size_t>(r)] = numeros(in).at(0);
        } else if (clave == "desv") {
            e.desviacion = numeros(in);
        } else if (clave == "perc") {
            in >> a;
            e.percentiles[a] = numeros(in);
        } else if (clave == "dist") {
            e.distribucion = numeros(in);
        }
    }
    return e;
}

// A missing value must match exactly. Otherwise the tolerance is 1e-9 of the expected value, with
// a floor of 1e-9 for numbers below 1, and is taken before factor is applied.
void esperarCerca(const std::vector<double>& esperado, const std::vector<double>& valor, double factor = 1) {
    ASSERT_EQ(valor.size(), esperado.size());
    for (size_t i = 0; i < valor.size(); ++i) {
        if (esSinValor(esperado[i]))
            EXPECT_EQ(valor[i], S) << i;
        else
            EXPECT_NEAR(valor[i], esperado[i] * factor, 1e-9 * std::max(1.0, std::fabs(esperado[i]))) << i;
    }
}

TEST(Estadisticas, DeviationPercentilesAndDistributionMatchNumpy) {
    Estadisticas e = estadisticas();
    ContextoPrueba& c = e.contexto;
    ASSERT_EQ(ContarOrdenes(c, 1300), 3);
    esperarCerca(e.desviacion, SerieDesviacion(c, 0));
    for (const auto& [categoria, valores] : e.percentiles) {
        SCOPED_TRACE(categoria);
        esperarCerca(valores, SeriePercentil(c, categoria, 1));
    }
    esperarCerca(e.distribucion, SerieDistribucion(c, 67, 2));

    // To kV from volts (eV = 0): 10^(9 - 12) for the deviation, 10^(3 (0 - 4 + 3)) for the percentiles.
    c.parametros.exponenteTension = 0;
    c.elecciones.UNIDADV = 4;
    esperarCerca(e.desviacion, SerieDesviacion(c, 0), 1e-3);
    esperarCerca(e.percentiles.at(58), SeriePercentil(c, 58, 1), 1e-3);
    // Without the voltage exponent: 10^(9 - 12) as well.
    c.parametros.exponenteTension = 1000;
    esperarCerca(e.percentiles.at(61), SeriePercentil(c, 61, 1), 1e-3);
}

TEST(Estadisticas, MissingAndEmptyHistograms) {
    ContextoPrueba c;
    c.registros = 2;
    c.codigos[1300] = {1, 1};
    // Width 4 scales by 0.1 to 0.4, and half a class is 0.2; the missing width counts as 1 without
    // that factor, giving 0.5.
    c.codigos[1600] = {4, S}; // the second record has no class width: 1 for the percentiles
    c.arrays[6] = {{0, 0, 0}, {0, 0, 0}};
    // A histogram that sums to 0: half a class width.
    EXPECT_EQ(SeriePercentil(c, 61, 0), (std::vector<double>{0.2, 0.5}));
    EXPECT_EQ(SerieDesviacion(c, 0), (std::vector<double>{S, S}));
    // Two records of three classes, so six zeros: a sum of 0 is not a missing value here, though
    // it is for the deviation.
    EXPECT_EQ(SerieDistribucion(c, 67, 0), std::vector<double>(6, 0));
    // No classes at all.
    c.arrays[6] = {{}, {}};
    EXPECT_EQ(SeriePercentil(c, 61, 0), (std::vector<double>{S, S}));
    EXPECT_EQ(SerieDesviacion(c, 0), (std::vector<double>{S, S}));
    EXPECT_TRUE(SerieDistribucion(c, 67, 0).empty());
    // No array, or no order code.
    EXPECT_EQ(SerieDistribucion(c, 68, 0), std::vector<double>(64, S));
    EXPECT_EQ(SeriePercentil(c, 59, 0), (std::vector<double>{S, S}));
    // From here the histogram has data, but without code 1300 slot 0 is not an order: the
    // percentile goes missing and the deviation, with no order to count, is empty.
    c.codigos.erase(1300);
    c.arrays[6] = {{1, 2}, {3, 4}};
    EXPECT_EQ(SeriePercentil(c, 58, 0), (std::vector<double>{S, S}));
    EXPECT_TRUE(SerieDesviacion(c, 0).empty());
    // The third phase skips sub-code 143 (the neutral current's wave form) from order slot 39 on.
    c.codigos[1439] = {1, 1};
    c.codigos[1739] = {2, 2};
    c.arrays[144] = {{0, 10}, {10, 0}};
    const std::vector<double> l3 = SeriePercentil(c, 60, 39);
    ASSERT_EQ(l3.size(), 2u);
    // Width 2 * 0.1 = 0.2. The first record has its counts in the second class, whose middle is
    // 1.5 widths, or 0.3; the second record has them in the first class, at 0.1.
    EXPECT_DOUBLE_EQ(l3[0], 0.2 * 3 * 0.5);
    EXPECT_DOUBLE_EQ(l3[1], 0.2 * 0.5);
}

TEST(Estadisticas, MaximumHarmonicsScaleToTheVoltageUnit) {
    ContextoPrueba c;
    // Three codes a record, 1350 to 1352: 1351 does not exist and 1352 is missing in the first
    // record, so its row is 100, S, S.
    c.codigos[1350] = {100, 200};
    c.codigos[1352] = {S, 300};
    EXPECT_EQ(LeerMaxArmonicos(c, 56, 1), (std::vector<double>{100, S, S, 200, S, 300}));
    c.parametros.exponenteTension = 3;
    c.elecciones.UNIDADV = 3; // kV recorded, V shown
    EXPECT_EQ(LeerMaxArmonicos(c, 56, 1), (std::vector<double>{100000, S, S, 200000, S, 300000}));
    c.codigos[1500] = {1, 2};
    EXPECT_EQ(LeerMaxArmonicos(c, 57, 1), (std::vector<double>{1000, 2000}));
    EXPECT_TRUE(LeerMaxArmonicos(c, 57, 0).empty());
}

TEST(Etiquetas, SignOfTheAngleBetweenVoltageAndCurrent) {
    // Voltage minus current, taken into 0 to 360: 90 gives (+), 270 and 100 give (-). 10 - 280 =
    // -270 wraps to 90, (+), and 0 - 90 = -90 to 270, (-). The missing voltage leaves the bare
    // order.
    const std::vector<double> tension = {90, 270, 100, S, 10, 0};
    const std::vector<double> corriente = {0, 0, 0, 0, 280, 90};
    // 3 records of 2 orders; labels are 17 characters wide and are found by position, so the
    // blanks matter.
    const std::string t = ComponerEtiquetas(tension, corriente, 3, 2);
    ASSERT_EQ(t.size(), 6u * 17);
    const char* esperado[] = {"2 (+)", "3 (-)", "2 (-)", "3", "2 (+)", "3 (-)"};
    for (size_t i = 0; i < 6; ++i) {
        std::string e = esperado[i];
        e.resize(17, ' ');
        EXPECT_EQ(t.substr(i * 17, 17), e) << i;
    }
    // Orders the series does not reach have no angle.
    EXPECT_EQ(ComponerEtiquetas({}, {}, 1, 2), std::string("2") + std::string(16, ' ') + "3" + std::string(16, ' '));
    EXPECT_TRUE(ComponerEtiquetas(tension, corriente, 3, 0).empty());
}

TEST(Etiquetas, ACurrentHarmonicAgainstItsVoltageGivesTheMinusSign) {
    FuenteMemoria f;
    f.puntos = 64;
    f.registros = 2;
    for (int r = 0; r < 2; ++r) {
        std::vector<double> v = harmtest::seno(64, 3000), i = harmtest::seno(64, 1000);
        // The current's 3rd harmonic is in phase with the voltage's in record 0 and turned by 180
        // degrees in record 1, which must flip the sign.
        const std::vector<double> v3 = harmtest::seno(64, 300, 0, 3), i3 = harmtest::seno(64, 100, 180 * r, 3);
        for (size_t p = 0; p < 64; ++p) {
            v[p] += v3[p];
            i[p] += i3[p];
        }
        f.arrays[0].push_back(v);
        f.arrays[3].push_back(i);
    }
    const TArmonicos a(f);
    ContextoPrueba c;
    c.armonicos = &a;
    c.prioridad = 1;
    const std::string t = EtiquetasAngulos(c, 0);
    ASSERT_EQ(t.size(), 2u * 29 * 17);
    // Order h of record r is label r * 29 + h - 2: 1 is order 3 of the first record, 30 the same
    // order of the second.
    EXPECT_EQ(t.substr(1 * 17, 6), "3 (+) ");
    EXPECT_EQ(t.substr(30 * 17, 6), "3 (-) ");
    // The current's own labels look the other way round the same angle.
    EXPECT_EQ(EtiquetasAngulos(c, 3).substr(30 * 17, 6), "3 (-) ");
}

TEST_F(SeriesArmonicos, RowsOfTheHarmonicsPagesAndPacks) {
    struct Caso {
        int pagina, propiedad, categoria, posicion;
        // True means the page was taken up, even if nothing is appended, as for 13000/1006; false
        // goes with no values in the cases below.
        bool atendida;
        std::vector<int> numeros; // element count of each value appended
        int tipo;
    };
    const int R = 2, O = 2 * 29;
    // The rows with page 0 are chosen by category and position: 54 answers one value without
    // elements, while 35/9 answers none at all. 69 gives 32 elements a record though the context
    // has no histogram.
    const Caso casos[] = {
        {1001, 1, 1001, -1, true, {O, O, O, O, O, O}, TIPO_DOBLE},
        {1001, 2, 1001, -1, true, {R, R, R, R, R, R}, TIPO_DOBLE},
        {1001, 3, 1001, -1, false, {}, 0},
        {13000, 5006, 13000, -1, true, {O}, TIPO_DOBLE},
        {13000, 8006, 13000, -1, true, {O}, TIPO_DOBLE},
        {13000, 1002, 13000, -1, true, {O}, TIPO_DOBLE},
        {13000, 1006, 13000, -1, true, {}, 0},
        {13000, 7006, 13000, -1, true, {R}, TIPO_DOBLE},
        {13000, 4000, 13000, -1, false, {}, 0},
        {13000, 2007, 13000, -1, false, {}, 0},
        {-3, 4, -3, -1, true, {O * 17}, TIPO_TEXTO},
        {0, 0, 35, 2, true, {R * 3 * 64, R * 3 * 64}, TIPO_DOBLE},
        {0, 1, 35, 5, true, {O, O, O, O, O, O}, TIPO_DOBLE},
        {0, 1, 35, 4, true, {R * 3 * 64, R * 3 * 64}, TIPO_DOBLE},
        {0, 1, 35, 9, true, {}, 0},
        {0, 1, 54, 0, true, {0}, TIPO_DOBLE},
        {0, 1, 62, 3, true, {R}, TIPO_DOBLE},
        {0, 1, 69, 3, true, {32 * R}, TIPO_DOBLE},
        {0, 1, 0, 3, false, {}, 0},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(k.pagina) + "/" + std::to_string(k.propiedad) + " " +
                     std::to_string(k.categoria) + "/" + std::to_string(k.posicion));
        TValorMultiple r;
        EXPECT_EQ(LeerValoresArmonicos(c, k.pagina, k.propiedad, k.categoria, k.posicion, r), k.atendida);
        ASSERT_EQ(r.ObtNumArrays(), static_cast<int>(k.numeros.size()));
        for (int i = 0; i < r.ObtNumArrays(); ++i) {
            r.Posicionar(i);
            TValor* v = r.ObtArray();
            EXPECT_EQ(v->DameNumero(), k.numeros[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(v->DameTipo(), k.tipo) << i;
        }
    }
}

// Every value of answer element i as doubles, or its bytes as text.
std::vector<double> dobles(TValorMultiple& r, int i) {
    // Posicionar selects the element that ObtArray then returns, so it must come first.
    r.Posicionar(i);
    const TValor* v = r.ObtArray();
    std::vector<double> x(static_cast<size_t>(v->DameNumero()));
    for (size_t k = 0; k < x.size(); ++k)
        x[k] = v->DameDouble(static_cast<int>(k));
    return x;
}

std::string texto(TValorMultiple& r, int i) {
    r.Posicionar(i);
    const TValor* v = r.ObtArray();
    // The length comes from DameBytes and not from a terminator, so padding blanks and zero bytes
    // are kept.
    return std::string(static_cast<const char*>(v->DamePuntero()), v->DameBytes());
}

// The per-order pages and the order labels walk the analysis once for all the tables they need: the same numbers
// as each table asked for on its own, on a fresh analysis and on one that already keeps its per-record values.
TEST(PaginasArmonicos, OneWalkGivesTheTablesAsEachAskedAlone) {
    FuenteMemoria conCorrientes = ondasTrifasicas();
    // A third record without signal on every array.
    for (auto& [array, registros] : conCorrientes.arrays)
        registros.push_back(std::vector<double>(64, array < 3 ? 5.0 : 15.0));
    // Set to 3 to match the records just added; soloTensiones is copied after that and so has the
    // third record too.
    conCorrientes.registros = 3;
    FuenteMemoria soloTensiones = conCorrientes;
    for (int a = 3; a < 6; ++a)
        soloTensiones.arrays.erase(a);
    constexpr TablaOrdenes kTablas[] = {TablaOrdenes::Magnitudes, TablaOrdenes::Interarmonicos, TablaOrdenes::Fases,
                                        TablaOrdenes::FasesRelativas};
    const int grupos[] = {5, 1, 8, 9}; // the page 13000 group of each table
    for (const FuenteMemoria* f : {&conCorrientes, &soloTensiones}) {
        // A separate analysis for the expected tables, so that nothing it keeps can help the one
        // under test.
        const TArmonicos referencia(*f);
        const int g = referencia.DameNumeroArmonicos(0);
        const size_t R = static_cast<size_t>(f->registros);
        // Where the series is absent the expected table has the same size, 29 missing values a
        // record, since g is 31.
        auto tabla = [&](TablaOrdenes t, int k) {
            return referencia.TieneSerie(k) ? desdeOrden2(referencia.DameTabla(t, k), g)
                                            : std::vector<double>(R * static_cast<size_t>(g - 2), S);
        };
        for (bool guardados : {false, true}) {
            SCOPED_TRACE(std::string(f == &conCorrientes ? "with currents" : "voltages only") +
                         (guardados ? ", values kept" : ", fresh"));
            const TArmonicos a(*f);
            if (guardados)
                for (int k = 0; k < kSeriesOnda; ++k)
                    a.DameValores(ValorRegistro::FaseFundamental, k);
            ContextoPrueba c;
            c.armonicos = &a;
            c.registros = f->registros;
            c.prioridad = 1;
            for (size_t t = 0; t < std::size(kTablas); ++t)
                for (int k = 0; k < 6; ++k) {
                    TValorMultiple r;
                    ASSERT_TRUE(LeerValoresArmonicos(c, 13000, grupos[t] * 1000 + k, 13000, -1, r));
                    ASSERT_EQ(r.ObtNumArrays(), 1);
                    EXPECT_EQ(dobles(r, 0), tabla(kTablas[t], k)) << "group " << grupos[t] << " series " << k;
                }
            // 35/0 and 35/6: six series in one answer.
            for (auto [posicion, t] : {std::pair{0, TablaOrdenes::Magnitudes}, {6, TablaOrdenes::Interarmonicos}}) {
                // A new r for this answer, since values are appended to it.
                TValorMultiple r;
                ASSERT_TRUE(LeerValoresArmonicos(c, 0, 0, 35, posicion, r));
                ASSERT_EQ(r.ObtNumArrays(), 6);
                for (int k = 0; k < 6; ++k)
                    EXPECT_EQ(dobles(r, k), tabla(t, k)) << "35/" << posicion << " series " << k;
            }
            // The labels, with the analysis's order count and with a recorded one that is not its own.
            for (bool registrados : {false, true}) {
                // Must be the second round: c keeps priority 0 and code 505 from here on. 505 is
                // order 6, so there are five orders, 2 to 6.
                if (registrados) {
                    c.prioridad = 0;
                    c.codigos[505] = std::vector<double>(R, 1);
                }
                const int ordenes = registrados ? 5 : g - 2;
                // k = -1 is no series: its own angles are missing, while its partner by the rule
                // below, -1 + 3 = 2, exists.
                for (int k = -1; k <= 7; ++k) {
                    TValorMultiple r;
                    ASSERT_TRUE(LeerValoresArmonicos(c, -3, k, -3, -1, r));
                    const int otro = k < 3 ? k + 3 : k - 3;
                    auto angulos = [&](int s) {
                        return s >= 0 && s < kSeriesOnda ? tabla(TablaOrdenes::FasesRelativas, s)
                                                         : std::vector<double>(R * static_cast<size_t>(g - 2), S);
                    };
                    // The angle series hold 29 values a record in both rounds; just the order
                    // count passed on falls from 29 to 5.
                    EXPECT_EQ(texto(r, 0), ComponerEtiquetas(angulos(k), angulos(otro), R, ordenes))
                        << "labels of series " << k << (registrados ? ", recorded orders" : "");
                }
            }
        }
    }
}

} // namespace

// Value series of Rekord.qlx (command 10001) from fixture files: per-record scaling, calculated values, unit
// choices, the special pages and the record information.
#include "tests/drivers/std/rekord/rekordtest.h"

#include "drivers/common/sinvalor.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/series/stdseries.h"
#include "framework/values/TValor.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

using namespace fxfix;
using rekordtest::Fichero;
using rekordtest::Objeto;
using rekordtest::fichero;
using fx::filebase::kSinValor;

namespace {

// The series of a catalogue cell: its page and variable through 10022, then 10001.
std::vector<double> serie(const Objeto& o, int categoria, int posicion) {
    auto t = o.enviar(10022, {int32_t(categoria), int32_t(posicion)});
    const auto pv = rekordtest::enteros(t, 0);
    EXPECT_EQ(pv.size(), 2u);
    if (pv.size() != 2 || pv[0] < 0 || pv[1] < 0) {
        ADD_FAILURE() << "no variable for category " << categoria << " slot " << posicion;
        return {};
    }
    auto r = o.enviar(10001, {pv[0], pv[1]});
    EXPECT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(rekordtest::tipo(r, 0), TIPO_DOBLE);
    return rekordtest::dobles(r, 0);
}

std::vector<double> cargarSerie(const StdFile& f, int categoria, int posicion) {
    Objeto o;
    Fichero fichero(f);
    o.cargar(fichero.ruta());
    return serie(o, categoria, posicion);
}

void esperarSerie(const std::vector<double>& real, const std::vector<double>& esperado, double tolerancia = 1e-9) {
    ASSERT_EQ(real.size(), esperado.size());
    for (size_t i = 0; i < real.size(); ++i)
        EXPECT_NEAR(real[i], esperado[i], tolerancia) << "element " << i;
}

std::vector<std::vector<Value>> columna(std::initializer_list<Value> valores) {
    std::vector<std::vector<Value>> r;
    for (const auto& v : valores)
        r.push_back({v});
    return r;
}

} // namespace

TEST(Series, PowerFactorFoldsTheStoredValue) {
    // Stored x 100: 1.5 reads as -0.5, 2.5 and -1 as 1.0.
    const auto s = cargarSerie(fichero({}, {desc(S16, 36)}, columna({150, 250, -100, 50, -99, 200})), 15, 0);
    esperarSerie(s, {-0.5, 1.0, 1.0, 0.5, -0.99, 0.0});
}

TEST(Series, TriphasicVoltageIsTheMeanOfThePhasesRecordByRecord) {
    const StdFile f = fichero({{desc(S8, 320), -1}}, {desc(U16, 4), desc(U16, 5), desc(U16, 6)},
                              {{2300, 2310, 2320}, {2290, 2300, 2340}});
    esperarSerie(cargarSerie(f, 0, 7), {231.0, 231.0});

    // Without one of the phases the mean cannot be had.
    const StdFile dos = fichero({{desc(S8, 320), -1}}, {desc(U16, 4), desc(U16, 5)}, {{2300, 2310}, {2290, 2300}});
    Fichero fd(dos);
    TFileGenSTD g(fd.ruta());
    const fx::stdfile::SeriesSTD series(g, {});
    double v = 0;
    EXPECT_FALSE(series.ValorCalculado(0, 7, v));
    esperarSerie(series.SerieCodigo(7), {kSinValor, kSinValor});
}

TEST(Series, CalculatedApparentPowerIsNeverBelowTheActivePower) {
    // V [0.1 V] x I [0.01 A] x 10^(eV + eA - eW) = W.
    const StdFile f = fichero({{desc(S8, 320), -1}, {desc(S8, 321), -2}, {desc(S8, 322), 0}},
                              {desc(U16, 4), desc(U16, 8), desc(U32, 12)},
                              {{2300, 1000, 2000}, {2300, 100, 2000}, {2300, 0, 0}});
    esperarSerie(cargarSerie(f, 19, 0), {2300.0, 2000.0, 0.0});
}

TEST(Series, VoltsInKilovoltsWhenChosen) {
    rekordtest::ajuste("UNIDADV", 4);
    const StdFile f = fichero({{desc(S8, 320), 0}}, {desc(U32, 4)}, columna({230, 400000}));
    esperarSerie(cargarSerie(f, 0, 4), {0.23, 400.0});
}

TEST(Series, PltIsTheCubeRootOfThousandths) {
    const auto s = cargarSerie(fichero({}, {desc(S32, 841)}, columna({1000, 8000, 27000, 0})), 74, 0);
    esperarSerie(s, {1.0, 2.0, 3.0, 0.0}, 1e-12);
}

TEST(Series, LongTermFlickerPagesCarryThePstOfTheirPhase) {
    // Pst in hundredths on codes 63-65; the calculated long-term page of each phase reads them, for the Plt
    // views to compute from.
    const StdFile f = fichero({}, {desc(U16, 63), desc(U16, 64), desc(U16, 65)},
                              {{25, 130, 87}, {31, 99, 100}});
    esperarSerie(cargarSerie(f, 55, 0), {0.25, 0.31});
    esperarSerie(cargarSerie(f, 55, 1), {1.30, 0.99});
    esperarSerie(cargarSerie(f, 55, 2), {0.87, 1.00});
    EXPECT_EQ(fx::stdfile::CodigoCalculado(55, 3), -1);
}

TEST(Series, UnbalanceIsAPercentageOfTheReference) {
    const StdFile f = fichero({}, {desc(U16, 800), desc(U16, 801)}, {{0, 5}, {100, 250}, {200, 50}, {400, 400}});
    esperarSerie(cargarSerie(f, 34, 0), {0.0, 100.0, 25.0, 100.0});
}

// The file stores its distortion referred to the RMS value (header code 307 absent or 0, the file's "THD") or to
// the fundamental (307 = 1, "d"); the choice 0 shows it referred to the RMS value, any other to the fundamental.
TEST(Series, DistortionConversions) {
    const struct {
        int unidad;
        std::optional<int> tipoFichero; // header code 307
        std::vector<double> esperado;
    } casos[] = {
        {0, std::nullopt, {30.0, 5.0, 100.0, 90.0}},
        {0, 0, {30.0, 5.0, 100.0, 90.0}},
        {1, 1, {30.0, 5.0, 100.0, 90.0}},
        // To the fundamental: x / sqrt(1 - x^2) as fractions, at most 100.
        {1, std::nullopt, {std::sqrt(10000 * 900.0 / 9100), std::sqrt(10000 * 25.0 / 9975), 100.0, 100.0}},
        {1, 0, {std::sqrt(10000 * 900.0 / 9100), std::sqrt(10000 * 25.0 / 9975), 100.0, 100.0}},
        // To the RMS value: x / sqrt(1 + x^2).
        {0, 1,
         {std::sqrt(10000 * 900.0 / 10900), std::sqrt(10000 * 25.0 / 10025), std::sqrt(1e8 / 20000),
          std::sqrt(10000 * 8100.0 / 18100)}},
    };
    for (const auto& c : casos) {
        rekordtest::ajuste("UNIDADDISTORSION", c.unidad);
        std::vector<HeaderValue> cabecera = {{desc(S8, 494), -1}};
        if (c.tipoFichero)
            cabecera.push_back({desc(U8, 307), *c.tipoFichero});
        SCOPED_TRACE(testing::Message() << "UNIDADDISTORSION " << c.unidad << " 307 " << c.tipoFichero.value_or(-1));
        esperarSerie(cargarSerie(fichero(cabecera, {desc(U16, 52)}, columna({300, 50, 1000, 900})), 21, 0),
                     c.esperado);
    }
}

TEST(Series, DistortionReferredToTheFundamentalKeepsTheUnitTextD) {
    // A file's 30 % and 8 % read under "%V d": 31.45 % and 8.026 %, so 8.0 % is over an 8 % limit.
    rekordtest::ajuste("UNIDADDISTORSION", 1);
    Objeto o;
    Fichero f(fichero({{desc(S8, 494), -1}}, {desc(U16, 52)}, columna({300, 80})));
    o.cargar(f.ruta());
    esperarSerie(serie(o, 21, 0), {std::sqrt(9e6 / 9100), std::sqrt(640000 / 9936.0)}, 1e-12);
    EXPECT_GT(serie(o, 21, 0)[1], 8.0);
    auto t = o.enviar(10022, {int32_t(21), int32_t(0)});
    const auto pv = rekordtest::enteros(t, 0);
    ASSERT_EQ(pv.size(), 2u);
    auto u = o.enviar(10003, {pv[0], pv[1]});
    const auto texto = rekordtest::bytes(u, 0);
    EXPECT_EQ(std::string(texto.begin(), std::find(texto.begin(), texto.end(), 0)), "%V d");
}

TEST(Series, MaximumDemandIsScaledAsTheCodeTheHeaderNames) {
    rekordtest::ajuste("UNIDADW", 4);
    // 391 = 12: active power, kW from W.
    esperarSerie(cargarSerie(fichero({{desc(S8, 322), 0}, {desc(U16, 391), 12}}, {desc(U32, 817)},
                                     columna({5000, 250})),
                             45, 0),
                 {5.0, 0.25});
    // 391 = 8: a current in hundredths of an ampere.
    esperarSerie(cargarSerie(fichero({{desc(S8, 321), -2}, {desc(U16, 391), 8}}, {desc(U32, 817)},
                                     columna({5000, 250})),
                             45, 0),
                 {50.0, 2.5});
}

// A power exponent that is not a multiple of 3 is brought to its engineering step, as the voltage's: 100 stored
// at 10^1 W is 1 kW, whatever the unit shown, in the value, its unit text and its decimals.
TEST(Series, PowersOfAnyExponentShowTheirTrueValue) {
    const struct {
        int codigo, categoria, posicion, exponente;
        const char* eleccion; // the unit choice that applies, or nullptr
        int unidad;
        double valor;
        const char* texto;
        int decimales;
    } casos[] = {
        {12, 6, 0, 1, nullptr, 0, 1.0, "kW", 2},
        {12, 6, 0, 1, "UNIDADW", 4, 1.0, "kW", 2},
        {12, 6, 0, 1, "UNIDADW", 3, 1000.0, "W", 0},
        {12, 6, 0, -1, nullptr, 0, 10.0, "W", 1},
        {12, 6, 0, 2, "UNIDADW", 5, 0.01, "MW", 4},
        {20, 9, 0, 1, nullptr, 0, 1.0, "kvar", 2},
        {1009, 19, 0, 4, "UNIDADVA", 4, 1000.0, "kVA", 0},
        {46, 20, 0, 4, nullptr, 0, 1.0, "MWh", 3},
        {48, 20, 2, 1, "UNIDADVARH", 3, 1000.0, "varh", 0},
        {817, 45, 0, 1, "UNIDADW", 4, 1.0, "kW", 2}, // maximum demand in the unit of code 12
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "code " << c.codigo << " eW " << c.exponente << " "
                                        << (c.eleccion ? c.eleccion : "-") << " " << c.unidad);
        for (const char* u : {"UNIDADW", "UNIDADVAR", "UNIDADVA", "UNIDADWH", "UNIDADVARH"})
            rekordtest::ajuste(u, 0);
        if (c.eleccion)
            rekordtest::ajuste(c.eleccion, c.unidad);
        Objeto o;
        Fichero f(fichero({{desc(S8, 322), c.exponente}}, {desc(U32, c.codigo)}, columna({100})));
        o.cargar(f.ruta());
        auto t = o.enviar(10022, {int32_t(c.categoria), int32_t(c.posicion)});
        const auto pv = rekordtest::enteros(t, 0);
        ASSERT_EQ(pv.size(), 2u);
        ASSERT_GE(pv[1], 0);
        auto v = o.enviar(10001, {pv[0], pv[1]});
        esperarSerie(rekordtest::dobles(v, 0), {c.valor}, 1e-12);
        auto u = o.enviar(10003, {pv[0], pv[1]});
        const auto texto = rekordtest::bytes(u, 0);
        EXPECT_EQ(std::string(texto.begin(), std::find(texto.begin(), texto.end(), 0)), c.texto);
        auto d = o.enviar(10021, {pv[0], pv[1]});
        EXPECT_EQ(rekordtest::enteros(d, 0), std::vector<int32_t>{c.decimales});
    }
}

TEST(Series, NoValueIsNeverScaled) {
    rekordtest::ajuste("UNIDADV", 4);
    const auto s =
        cargarSerie(fichero({{desc(S8, 320), -1}}, {desc(F64, 4)}, columna({kSinValor, 2300.0, -9999.9000000000001})), 0, 4);
    esperarSerie(s, {kSinValor, 0.23, kSinValor});
}

TEST(Series, TheKFactorOfTheRecordedHarmonicsAgreesWithNumpy) {
    // Fundamental and odd harmonics 3-49 of phase 1's current, some missing, in tenths of a percent.
    std::vector<uint16_t> variables;
    std::vector<std::vector<Value>> registros(3);
    std::ostringstream py;
    py << "import numpy as np\nh=np.array([";
    for (int h = 1; h <= 49; h += 2) {
        if (h % 7 == 5)
            continue; // not recorded
        variables.push_back(desc(U16, 649 + h));
        py << h << ",";
    }
    py << "])\nv=np.array([";
    for (int r = 0; r < 3; ++r) {
        py << "[";
        for (size_t i = 0; i < variables.size(); ++i) {
            const int valor = i == 0 ? 1000 : int((37 * (i + 1) + 101 * r) % 400);
            registros[r].push_back(valor);
            py << valor << ",";
        }
        py << "],";
    }
    py << "],dtype=float)\n"
          "y=np.where(h==1,1.0,(v*10.0**-1)**2*1e-4)\n"
          "k=(y*h**2).sum(axis=1)/y.sum(axis=1)\n"
          "print(' '.join(repr(float(x)) for x in k))\n";
    fxtest::TempDir dir;
    fxtest::writeText(dir / "k.py", py.str());
    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + (dir / "k.py").string(), &salida), 0) << salida;
    std::istringstream in(salida);
    std::vector<double> esperado;
    for (double x; in >> x;)
        esperado.push_back(x);

    Fichero f(fichero({{desc(S8, 493), -1}}, variables, registros));
    TFileGenSTD g(f.ruta());
    const fx::stdfile::SeriesSTD series(g, {});
    esperarSerie(series.SerieCodigo(1029), esperado, 1e-9);
    esperarSerie(series.SerieCodigo(1129), {kSinValor, kSinValor, kSinValor}); // no harmonics of phase 2
}

TEST(Series, TextBlocksOfFiftyOneBytesPerRecord) {
    // Page 1000: the value at descriptor index 1000 (a text block here), at most 51 bytes of it.
    StdFile f = fichero({}, std::vector<uint16_t>(999, 0x3000), {});
    f.variables.push_back(arrayDesc(BLOCK, 6, 1));
    std::string largo;
    for (int i = 0; i < 64; ++i)
        largo += char('A' + i % 26);
    for (int r = 0; r < 2; ++r) {
        std::vector<Value> valores = {timeWord(2023, 3, 1, r, 0, 0)};
        valores.insert(valores.end(), 999, Value(0));
        valores.push_back(text(r == 0 ? largo : "short"));
        f.records.emplace_back(std::move(valores));
    }
    Objeto o;
    Fichero fichero1000(f);
    o.cargar(fichero1000.ruta());
    auto r = o.enviar(10001, {int32_t(1000), int32_t(1000)});
    ASSERT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(rekordtest::tipo(r, 0), TIPO_TEXTO);
    std::vector<uint8_t> esperado(102, 0);
    std::copy(largo.begin(), largo.begin() + 51, esperado.begin());
    std::copy_n("short", 5, esperado.begin() + 51);
    EXPECT_EQ(rekordtest::bytes(r, 0), esperado);
}

TEST(Series, MaximumDemandTexts) {
    const uint32_t fecha = timeWord(2023, 2, 28, 23, 45, 0);
    Objeto o;
    Fichero f(fichero({}, {desc(U32, 1002), desc(U32, 1003)}, {{fecha, 4200}, {0, 0}}));
    o.cargar(f.ruta());
    auto r = o.enviar(10001, {int32_t(1525), int32_t(1525)});
    ASSERT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(rekordtest::tipo(r, 0), TIPO_TEXTO);
    // Group 1: the date (least significant byte first), "1", mark "0", the value, the unit byte (no choice: the
    // low byte of the absent power exponent 1000), "|"; two empty groups; the closing zero. Then 51-byte rows.
    std::vector<uint8_t> esperado(102, 0);
    const std::vector<uint8_t> grupo = {uint8_t(fecha),      uint8_t(fecha >> 8), uint8_t(fecha >> 16),
                                        uint8_t(fecha >> 24), '1', '0', 4200 & 0xFF, 4200 >> 8, 0, 0, 0xE8,
                                        '|',                  '|', '|', 0};
    std::copy(grupo.begin(), grupo.end(), esperado.begin());
    esperado[51] = esperado[52] = esperado[53] = '|';
    EXPECT_EQ(rekordtest::bytes(r, 0), esperado);

    Objeto sin;
    Fichero g(fichero({}, {desc(U16, 4)}, {{1}}));
    sin.cargar(g.ruta());
    EXPECT_EQ(sin.enviar(10001, {int32_t(1525), int32_t(1525)}).ObtNumArrays(), 0)
        << "without maximum demand there is no text";
}

TEST(Series, ThePeriodOfEveryRecord) {
    const StdFile f = fichero({{desc(U32, 310), 900}}, {desc(U16, 4)}, columna({1, 2, 3}));
    Objeto o;
    Fichero fichero1(f);
    o.cargar(fichero1.ruta());
    auto r = o.enviar(10001, {int32_t(-2), int32_t(0)});
    ASSERT_EQ(r.ObtNumArrays(), 1);
    esperarSerie(rekordtest::dobles(r, 0), {900.0, 900.0, 900.0});

    // One record and no period in the header: no period to give.
    Objeto uno;
    Fichero fichero2(fichero({}, {desc(U16, 4)}, columna({1})));
    uno.cargar(fichero2.ruta());
    r = uno.enviar(10001, {int32_t(-2), int32_t(5)});
    ASSERT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(rekordtest::dobles(r, 0), std::vector<double>{VALOR_INEXISTENTE});
    EXPECT_EQ(uno.enviar(10001, {int32_t(-3), int32_t(0)}).ObtNumArrays(), 0);
}

TEST(Series, UnitTextsOfPageMinusFour) {
    rekordtest::ajuste("UNIDADW", 5);
    Objeto o;
    Fichero f(fichero({{desc(S8, 320), -1}, {desc(S8, 321), -3}}, {desc(U16, 4)}, columna({1})));
    o.cargar(f.ruta());
    const struct {
        int propiedad;
        const char* texto;
    } casos[] = {{1, "V"}, {2, "mA"}, {3, "MW"}, {4, "A"}, {0, "A"}};
    for (const auto& c : casos) {
        auto r = o.enviar(10001, {int32_t(-4), int32_t(c.propiedad)});
        ASSERT_EQ(r.ObtNumArrays(), 1);
        EXPECT_EQ(rekordtest::tipo(r, 0), TIPO_TEXTO);
        std::vector<uint8_t> esperado(5, 0);
        std::copy_n(c.texto, std::strlen(c.texto), esperado.begin());
        EXPECT_EQ(rekordtest::bytes(r, 0), esperado) << c.propiedad;
    }
}

TEST(Series, RecordInformationBytes) {
    Objeto o;
    Fichero f(fichero({}, {desc(U8, 366)}, columna({0, 0x10, 0x81, 0x02})));
    o.cargar(f.ruta());
    auto r = o.enviar(10020);
    ASSERT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(rekordtest::tipo(r, 0), TIPO_TEXTO);
    // Event marks are all set or none.
    EXPECT_EQ(rekordtest::bytes(r, 0), (std::vector<uint8_t>{0, 0x10, 0x81, 0x0E}));
}

TEST(Series, TheUnitChoicesAreWrittenOnlyWhenMissing) {
    rekordtest::ajuste("UNIDADA", 2);
    Objeto o;
    Fichero f(rekordtest::fichero({}, {desc(U16, 8)}, columna({1})));
    o.cargar(f.ruta());
    o.enviar(10001, {int32_t(0), int32_t(0)});
    EXPECT_EQ(rekordtest::leerAjuste("UNIDADA"), 2);
    EXPECT_EQ(rekordtest::leerAjuste("UNIDADV"), 0) << "a missing choice exists afterwards";
    EXPECT_EQ(rekordtest::leerAjuste("DECIMALESDISTORSION"), 0);
    // Every choice exists now: further reads write nothing.
    const auto antes = fx::settings::stats().writes;
    for (int i = 0; i < 3; ++i)
        o.enviar(10001, {int32_t(0), int32_t(0)});
    EXPECT_EQ(fx::settings::stats().writes, antes);
}

TEST(Mapeos, CatalogueCellsAndReportTables) {
    Objeto o;
    Fichero f(fichero({}, {desc(U16, 4), desc(U16, 5), desc(U16, 6), desc(U16, 8)}, {{1, 2, 3, 4}}));
    o.cargar(f.ruta());
    const struct {
        int categoria, posicion, pagina, variable;
    } casos[] = {{0, 4, 0, 0}, {0, 7, 0, 3}, {3, 0, 1, 0}, {3, 1, 1, -1}, {5, 0, -1, -1}, {-1, -1, -1, -1},
                 {82, 0, -1, -1}};
    for (const auto& c : casos) {
        auto r = o.enviar(10022, {int32_t(c.categoria), int32_t(c.posicion)});
        ASSERT_EQ(r.ObtNumArrays(), 1);
        EXPECT_EQ(rekordtest::enteros(r, 0), (std::vector<int32_t>{c.pagina, c.variable}))
            << c.categoria << "/" << c.posicion;
    }
    // The voltages and the current make the Average table: 1000 counts it, code 0 is its index, the others -1.
    for (const auto& [codigo, esperado] : std::vector<std::pair<int32_t, int32_t>>{{1000, 1}, {0, 0}, {14, -1}, {-5, -1}}) {
        auto r = o.enviar(10023, {codigo});
        EXPECT_EQ(rekordtest::enteros(r, 0), std::vector<int32_t>{esperado}) << codigo;
    }
    auto r = o.enviar(10023);
    EXPECT_EQ(rekordtest::enteros(r, 0), std::vector<int32_t>{-1}) << "no table code";

    // The header listing: label and value texts in pairs.
    r = o.enviar(10019);
    EXPECT_GT(r.ObtNumArrays(), 0);
    EXPECT_EQ(r.ObtNumArrays() % 2, 0);
}

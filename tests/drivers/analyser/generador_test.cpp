// The J4I table generator: its table, the series by direction, the derived series and the units.
#include "drivers/analyser/j4i/TArmonicos.h"
#include "drivers/analyser/j4i/TFileGenJ4i.h"
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/settings.h"
#include "tools/recordings/analyserfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <memory>

using fxfix::J4iRecord;

namespace {

constexpr double kPi = 3.141592653589793;

// Fields grow with the minute so that a test can tell which record a value came from. Some are
// stored scaled: 95 in field 42 reads back as 0.95, 500 in field 52 as 50.0, and fields 46 and 47
// are the whole part and the thousandths of one energy, 100 and 250 making 100.25.
J4iRecord registro(uint8_t clase, int minuto, uint8_t sentido = 0) {
    J4iRecord r;
    r.kind = clase;
    r.base.time = fxfix::timeWordZ(2024, 1, 5, 8, minuto, 0);
    r.base.period = 600;
    r.base.direction = sentido;
    r.base.currentScale = 1;
    r.base.setField(10, 230 + minuto);
    r.base.setField(20, 5 + minuto);
    r.base.setField(30, 1000 + minuto);
    r.base.setField(42, 95);
    r.base.setField(46, 100 + minuto);
    r.base.setField(47, 250);
    r.base.setField(52, 500);
    r.currentFactor = 10;
    const int n = r.samples();
    for (int f = 0; f < 3; ++f)
        for (int j = 0; j < n; ++j) {
            // Phase 1 peaks at a quarter of the cycle, sample 16 of 64 or 32 of 128, which the
            // tests use to pick a known value. The current below lags its voltage by 0.3 radians.
            r.voltage[f].push_back(int16_t(std::lround(1000 * std::sin(2 * kPi * j / n - f * 2.0944))));
            r.current[f].push_back(int16_t(std::lround(500 * std::sin(2 * kPi * j / n - f * 2.0944 - 0.3))));
        }
    return r;
}

// Members are destroyed in reverse order, so the generator goes before the folder object that
// holds its file. Keep dir declared first.
struct Generado {
    std::unique_ptr<fxtest::TempDir> dir;
    std::unique_ptr<TFileGenJ4i> gen;
};

// The records go through a real file, so a test covers the reading as well as the tables. The file
// name matters because the series names contain it.
Generado generar(const std::vector<J4iRecord>& registros, const char* nombre = "datos.j4i") {
    Generado g;
    g.dir = std::make_unique<fxtest::TempDir>();
    const auto ruta = (*g.dir / nombre).string();
    fxtest::writeFile(ruta, fxfix::j4iFile(registros));
    g.gen = std::make_unique<TFileGenJ4i>(ruta);
    return g;
}

// The reader is passed as a member pointer, so values, labels, and those axes that are numbers
// instead of times share this code. An answer without arrays becomes an empty vector; the data is
// copied out before the local answer is destroyed.
std::vector<double> dobles(TFileGen& g, int pagina, int propiedad, void (TFileGen::*leer)(int, int, TValorMultiple*)) {
    TValorMultiple m;
    (g.*leer)(pagina, propiedad, &m);
    std::vector<double> v;
    if (m.ObtNumArrays() == 0)
        return v;
    m.Posicionar(0);
    EXPECT_EQ(m.DameTipo(), TIPO_DOBLE);
    const auto* p = static_cast<const double*>(m.DamePuntero());
    v.assign(p, p + m.DameNumero());
    return v;
}

std::vector<double> valores(TFileGen& g, int p, int v) { return dobles(g, p, v, &TFileGen::LeerValores); }

// For axes made of times. There is no check for an answer without arrays, so ask just for series
// that have one; the harmonic orders and the cycles have number axes and go through dobles.
std::vector<TTiempo> tiempos(TFileGen& g, int p, int v, bool intervalos = false) {
    TValorMultiple m;
    if (intervalos)
        g.LeerIntervalos(p, v, &m);
    else
        g.LeerTiempos(p, v, &m);
    m.Posicionar(0);
    EXPECT_EQ(m.DameTipo(), TIPO_TIEMPO);
    const auto* t = static_cast<const TTiempo*>(m.DamePuntero());
    return std::vector<TTiempo>(t, t + m.DameNumero());
}

std::string texto(TFileGen& g, int p, int v, void (TFileGen::*leer)(int, int, TValorMultiple*)) {
    TValorMultiple m;
    (g.*leer)(p, v, &m);
    if (m.ObtNumArrays() == 0)
        return "<none>";
    m.Posicionar(0);
    return std::string(static_cast<const char*>(m.DamePuntero()), size_t(m.DameNumero())).c_str();
}

int decimales(TFileGen& g, int p, int v) {
    TValorMultiple m;
    g.LeerDecimales(p, v, &m);
    m.Posicionar(0);
    return int(m.DameDouble(0));
}

// The values stay in the user's settings after the call, and a generator already built follows
// them on its next read. A test that changes them has to put them back for those that follow.
void ajustar(std::initializer_list<std::pair<const char*, int>> valores) {
    auto clave = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    for (const auto& [nombre, v] : valores)
        clave.writeDword(nombre, v);
}

} // namespace

TEST(J4iGenerador, Table) {
    auto g = generar({registro(0, 0), registro(0, 10)});
    TFileGen& t = *g.gen;
    EXPECT_EQ(t.DameNumeroPaginas(), 13);
    EXPECT_EQ(t.DameNombreTabla(), (*g.dir / "datos.j4i").string() + "-0");
    EXPECT_EQ(t.DameTabla().ValorTabla, 64);
    // Pages 6 to 9 have eight series: a positive and a negative one for each phase, then a pair
    // that belongs to no phase.
    const int cuentas[] = {4, 3, 3, 4, 3, 3, 8, 8, 8, 8, 6, 1, 4};
    for (int p = 0; p < 13; ++p) {
        EXPECT_EQ(t.DameNumeroVariables(p), cuentas[p]) << p;
        EXPECT_EQ(t.DameCodigoPagina(p), 3);
    }
    EXPECT_EQ(t.DameNombrePagina(0), "Voltage");
    EXPECT_EQ(t.DameNombrePagina(12), "Harmonics");
    EXPECT_EQ(t.DameNombreVariable(6, 1), "Phase 1 -");
    EXPECT_EQ(t.DameNombreVariable(12, 3), "RMS");
    EXPECT_EQ(t.DameCodigoVariable(7, 5), 36);
    EXPECT_EQ(t.DameCodigoVariable(10, 3), 48);
    EXPECT_EQ(t.DameCodigoVariable(12, 0), 1000);
    EXPECT_EQ(t.DameCodigoVariable(2, 5), -1);
    // Phases count from 0, so series 2 of page 6 is phase index 1, while series 7 has none. A
    // position past the end of page 1 still answers 0, but a page that does not exist answers -1.
    EXPECT_EQ(TFileGenJ4i::DameFase(6, 7), -1);
    EXPECT_EQ(TFileGenJ4i::DameFase(6, 2), 1);
    EXPECT_EQ(TFileGenJ4i::DameFase(1, 5), 0);
    EXPECT_EQ(TFileGenJ4i::DameFase(13, 0), -1);
    EXPECT_EQ(TFileGenJ4i::DameCodigoMedida(3, 4), 37281);
    EXPECT_EQ(TFileGenJ4i::DameCodigoMedida(9, 7), 37137);
    EXPECT_EQ(TFileGenJ4i::DameCodigoMedida(12, 6001), 37267);
    EXPECT_EQ(TFileGenJ4i::DameCodigoMedida(0, 64), -1);

    TValorMultiple d;
    t.LeerDefinicion(12, 2, &d);
    d.Posicionar(0);
    const auto* e = static_cast<const int32_t*>(d.DamePuntero());
    // Fatal on a mismatch, because the loop below reads 13 integers through the raw pointer. The
    // 600 among them is the period set by registro.
    ASSERT_EQ(d.DameNumero(), 13);
    const int32_t esperada[13] = {1, 4, 600, 0, 0, 0, 0, 0, 0, -1, 0, -1, 37269};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(e[i], esperada[i]) << i;

    // The neutral current joins the current page when a record says the file carries it.
    auto n = registro(0, 20);
    n.base.flags = 1;
    // The flag is on the second record alone, which is enough to take the page from four series to
    // five.
    auto con = generar({registro(0, 0), n});
    EXPECT_EQ(con.gen->DameNumeroVariables(3), 5);
    EXPECT_EQ(con.gen->DameNombreVariable(3, 4), "Neutral");
    EXPECT_EQ(con.gen->DameCodigoVariable(3, 4), 53);
}

TEST(J4iGenerador, BothKindsOnTheHarmonicsPage) {
    // Kind 0 gives 64 samples and the orders 2 to 30, kind 1 gives 128 samples and the orders 2 to
    // 50. The sizes and positions below follow from that: 29 + 49 orders, and 3 * 64 + 3 * 128 =
    // 576 samples.
    auto g = generar({registro(0, 0), registro(1, 10)});
    TFileGen& t = *g.gen;
    EXPECT_EQ(valores(t, 12, 5000).size(), 29u + 49u);
    const auto ordenes = dobles(t, 12, 1, &TFileGen::LeerTiempos);
    ASSERT_EQ(ordenes.size(), 78u);
    EXPECT_EQ(ordenes[0], 2);
    EXPECT_EQ(ordenes[28], 30);
    EXPECT_EQ(ordenes[29], 2);
    EXPECT_EQ(ordenes[77], 50);
    // Intervals are pairs of first and last index, both inclusive, one pair per record: 0 to 28 is
    // the first record's 29 orders, 29 to 77 the second's 49.
    EXPECT_EQ(dobles(t, 12, 1, &TFileGen::LeerIntervalos), (std::vector<double>{0, 28, 29, 77}));
    EXPECT_EQ(dobles(t, 12, 0, &TFileGen::LeerIntervalos), (std::vector<double>{0, 191, 192, 575}));
    EXPECT_EQ(dobles(t, 12, 0, &TFileGen::LeerTiempos).size(), 576u);
    // The cycles, three channels per record, each sample times the record's factor.
    const auto ondas = valores(t, 12, 4000);
    ASSERT_EQ(ondas.size(), 576u);
    EXPECT_DOUBLE_EQ(ondas[16], 1000.0);
    const auto corrientes = valores(t, 12, 4001);
    const double factor = 10 * 0.0002;
    // 192 skips the three channels of the first record, and 32 is a quarter of the second's cycle.
    // The stored sample is rounded before the factor applies: 477.67 becomes 478, which reads as
    // 0.956.
    EXPECT_DOUBLE_EQ(corrientes[192 + 32], std::lround(500 * std::sin(2 * kPi * 32 / 128 - 0.3)) * factor);
    // Per record: RMS, fundamental, distortion and the phase to phase 1.
    const auto rms = valores(t, 12, 7000);
    ASSERT_EQ(rms.size(), 2u);
    // 1000 divided by the square root of 2. A tolerance is needed because the samples were rounded
    // to integers.
    EXPECT_NEAR(rms[0], 707.1, 0.1);
    // Phase 2 lags by 120 degrees, and the angle is given in the positive turn, hence 240.
    EXPECT_NEAR(valores(t, 12, 2001)[1], 360 - 120, 0.01);
    EXPECT_EQ(valores(t, 12, 6000).size(), 2u);
    // On this page the thousands of the property choose the quantity and the rest the channel: 0
    // to 2 for the voltages, 3 to 5 for the currents. Channel 6, a third group of cycles, an
    // unused number and a page past the last all answer without data.
    EXPECT_TRUE(valores(t, 12, 3006).empty());
    EXPECT_TRUE(valores(t, 12, 4002).empty());
    EXPECT_TRUE(valores(t, 12, 1500).empty());
    EXPECT_TRUE(valores(t, 13, 0).empty());
    // Names.
    EXPECT_EQ(texto(t, 12, 4000, &TFileGen::LeerNombre), "Voltage L1,L2,L3 (datos.j4i)");
    EXPECT_EQ(texto(t, 12, 5004, &TFileGen::LeerNombre), "%In L2 (datos.j4i)");
    EXPECT_EQ(texto(t, 12, 7002, &TFileGen::LeerNombre), "Vn L3 (datos.j4i)");
    EXPECT_EQ(texto(t, 6, 3, &TFileGen::LeerNombre), "datos.j4i (Active power: Phase 2 -)");
    // A position the page lacks keeps the page name and leaves the series name empty.
    EXPECT_EQ(texto(t, 2, 5, &TFileGen::LeerNombre), "datos.j4i (Minimum voltage: )");
    // Labels are the series of 3000 and 6000 only.
    EXPECT_EQ(dobles(t, 12, 3000, &TFileGen::LeerEtiquetas).size(), 2u);
    EXPECT_TRUE(dobles(t, 12, 7000, &TFileGen::LeerEtiquetas).empty());
}

TEST(J4iGenerador, SeriesByDirection) {
    // All clear: positive series hold every record, negative ones N zeros.
    auto g = generar({registro(0, 0), registro(0, 10), registro(0, 20)});
    // Directions as used here: 0 is a lone positive record, 1 a lone negative one, and 2 and 3 are
    // the positive and negative halves of a pair with the same time.
    EXPECT_EQ(valores(*g.gen, 6, 0), (std::vector<double>{1000, 1010, 1020}));
    EXPECT_EQ(valores(*g.gen, 6, 1), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(tiempos(*g.gen, 0, 0).size(), 3u);
    EXPECT_DOUBLE_EQ(valores(*g.gen, 9, 0)[1], 0.95);
    EXPECT_DOUBLE_EQ(valores(*g.gen, 11, 0)[2], 50.0);
    // 100 + 20 from field 46, plus 250 thousandths from field 47.
    EXPECT_DOUBLE_EQ(valores(*g.gen, 10, 0)[2], 120.25);
    EXPECT_EQ(valores(*g.gen, 10, 1), (std::vector<double>{0, 0, 0}));

    // Pairs: one time and one value per pair, then zeros up to N.
    auto p = generar({registro(0, 0, 2), registro(0, 0, 3), registro(0, 10, 2), registro(0, 10, 3)});
    EXPECT_EQ(tiempos(*p.gen, 0, 0).size(), 2u);
    EXPECT_EQ(tiempos(*p.gen, 12, 2).size(), 2u);
    // Two pairs make two values, and the series is then filled with zeros up to the four records
    // of the file. The harmonics page below is not filled and keeps just two.
    EXPECT_EQ(valores(*p.gen, 6, 0), (std::vector<double>{1000, 1010, 0, 0}));
    EXPECT_EQ(valores(*p.gen, 6, 1), (std::vector<double>{1000, 1010, 0, 0}));
    EXPECT_EQ(valores(*p.gen, 0, 0), (std::vector<double>{230, 240, 0, 0}));
    EXPECT_EQ(valores(*p.gen, 12, 7000).size(), 2u);

    // An unpaired negative record stands on its own time, so every series of pages 0-11 keeps one value per time.
    auto u = generar({registro(0, 0), registro(0, 10, 1), registro(0, 20)});
    const auto eje = tiempos(*u.gen, 0, 0);
    ASSERT_EQ(eje.size(), 3u);
    EXPECT_EQ(eje[1].Minuto, 10);
    EXPECT_EQ(valores(*u.gen, 0, 0), (std::vector<double>{230, 240, 250}));
    // A power is 0 at a time when its direction has no record, so the positive and negative series
    // complement each other. The voltage above has no direction and takes its 240 from the
    // negative record.
    EXPECT_EQ(valores(*u.gen, 6, 0), (std::vector<double>{1000, 0, 1020}));
    EXPECT_EQ(valores(*u.gen, 6, 1), (std::vector<double>{0, 1010, 0}));
    // Energies are running counters, so a direction without a record repeats its last reading:
    // 100.25 is held at minute 10, and the negative counter holds 110.25 at minute 20. Before its
    // first reading a counter is 0.
    EXPECT_EQ(valores(*u.gen, 10, 0), (std::vector<double>{100.25, 100.25, 120.25}));
    EXPECT_EQ(valores(*u.gen, 10, 1), (std::vector<double>{0, 110.25, 110.25}));
    // The harmonics page leaves the lone negative record out, so it has one time fewer than the
    // other pages.
    EXPECT_EQ(tiempos(*u.gen, 12, 2).size(), 2u);
    EXPECT_EQ(valores(*u.gen, 12, 3000).size(), 2u);
    const auto extremos = tiempos(*u.gen, 3, 0, true);
    ASSERT_EQ(extremos.size(), 2u);
    EXPECT_EQ(extremos[1].Minuto, 20);

    // A position the page lacks: the no-value answer for each record on the axis, then zeros.
    const auto nada = valores(*g.gen, 2, 5);
    ASSERT_EQ(nada.size(), 3u);
    EXPECT_EQ(nada[0], VALOR_INEXISTENTE);
}

TEST(J4iGenerador, UnitsAndDecimals) {
    // The same results are expected where the decimal separator is a comma. A locale that the
    // system lacks is skipped.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale))
            continue;
        SCOPED_TRACE(locale);
        auto kilo = registro(0, 0);
        // Power scale 16 in the first record is what makes the units below MW and Mvarh.
        kilo.base.powerScale = 16;
        auto g = generar({kilo, registro(0, 10)});
        TFileGen& t = *g.gen;
        // The file's own units until a choice is made; the missing values are created as 0.
        EXPECT_EQ(texto(t, 0, 0, &TFileGen::LeerUnidades), "V");
        EXPECT_EQ(texto(t, 3, 0, &TFileGen::LeerUnidades), "A");
        EXPECT_EQ(texto(t, 6, 0, &TFileGen::LeerUnidades), "MW");
        EXPECT_EQ(texto(t, 10, 3, &TFileGen::LeerUnidades), "Mvarh");
        EXPECT_EQ(texto(t, 11, 0, &TFileGen::LeerUnidades), "Hz");
        EXPECT_EQ(texto(t, 9, 0, &TFileGen::LeerUnidades), "");
        EXPECT_EQ(texto(t, 12, 6000, &TFileGen::LeerUnidades), "%V THD");
        EXPECT_EQ(decimales(t, 6, 0), 0);
        EXPECT_EQ(decimales(t, 10, 0), 3);
        auto clave = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
        EXPECT_EQ(clave.readDword("DECIMALESDISTORSION"), 0);
        // Taken before any unit is chosen, so that the checks below compare against the file's own
        // units.
        const double v0 = valores(t, 0, 0)[0];
        const double w0 = valores(t, 6, 0)[0];

        // These choices ask for kV, mA and kW, and for distortion relative to the fundamental.
        ajustar({{"UNIDADV", 4}, {"UNIDADA", 2}, {"UNIDADW", 4}, {"UNIDADDISTORSION", 1}});
        EXPECT_DOUBLE_EQ(valores(t, 0, 0)[0], v0 / 1000);
        EXPECT_EQ(texto(t, 1, 0, &TFileGen::LeerUnidades), "kV");
        // The decimals follow the power of ten of the conversion: dividing by 1000 for kV adds
        // three, multiplying by 1000 for mA or kW takes three away.
        EXPECT_EQ(decimales(t, 0, 0), 3);
        EXPECT_DOUBLE_EQ(valores(t, 3, 0)[0], 5 * 1000.0);
        EXPECT_EQ(texto(t, 4, 0, &TFileGen::LeerUnidades), "mA");
        EXPECT_EQ(decimales(t, 3, 0), -3);
        EXPECT_DOUBLE_EQ(valores(t, 6, 0)[0], w0 * 1000);
        EXPECT_EQ(texto(t, 6, 0, &TFileGen::LeerUnidades), "kW");
        EXPECT_EQ(decimales(t, 6, 0), -3);
        EXPECT_EQ(texto(t, 12, 6001, &TFileGen::LeerUnidades), "%I d");
        const auto d = valores(t, 12, 6000);
        // Compared exactly, because both sides should be the same computed number, with no unit
        // conversion between them.
        EXPECT_EQ(d[0], (*g.gen->Armonicos().DameDistorsionFundamental(0))[0]);

        // UNIDADV 6 brings back plain volts, with the value as it was before any choice, and
        // UNIDADA 3 asks for amperes, which this file already uses.
        ajustar({{"DECIMALESV", 1}, {"UNIDADV", 6}, {"UNIDADA", 3}});
        EXPECT_EQ(decimales(t, 0, 0), 0);
        EXPECT_EQ(texto(t, 0, 0, &TFileGen::LeerUnidades), "V");
        EXPECT_DOUBLE_EQ(valores(t, 0, 0)[0], v0);
        EXPECT_EQ(texto(t, 3, 0, &TFileGen::LeerUnidades), "A");
        EXPECT_EQ(decimales(t, 3, 0), 2 * 3 - 6);
        // Zero means no choice, so the next locale starts again from the file's own units.
        ajustar({{"UNIDADV", 0}, {"DECIMALESV", 0}, {"UNIDADA", 0}, {"UNIDADW", 0}, {"UNIDADDISTORSION", 0}});
    }
    std::setlocale(LC_ALL, "C");
}

TEST(J4iGenerador, CurrentUnitsOfAFileInMilliamperes) {
    auto r = registro(0, 0);
    // Current scale 0 stores milliamperes, so asking for amperes has to convert: 5 reads as 0.005,
    // with three decimals. The file of the test before was in amperes and kept 0 decimals for the
    // same choice.
    r.base.currentScale = 0;
    auto g = generar({r});
    ajustar({{"UNIDADA", 3}});
    EXPECT_EQ(texto(*g.gen, 3, 0, &TFileGen::LeerUnidades), "A");
    EXPECT_EQ(decimales(*g.gen, 3, 0), 3);
    EXPECT_DOUBLE_EQ(valores(*g.gen, 3, 0)[0], 5 * 0.001);
}

TEST(J4iGenerador, FailuresLeaveTheConstructor) {
    fxtest::TempDir dir;
    auto r = registro(0, 0);
    // A ratio with denominator 0 makes the file unreadable, which gives code 13; the second name
    // is never written, so opening it gives code 9.
    r.denominator = 0;
    fxtest::writeFile(dir / "z.j4i", fxfix::j4iFile({r}));
    for (const char* nombre : {"z.j4i", "none.j4i"}) {
        try {
            // The file is read during construction, so the exception has to come from this line;
            // reaching the next one is the failure.
            TFileGenJ4i g((dir / nombre).string());
            ADD_FAILURE() << "no exception";
        } catch (const TSYExcepcion& e) {
            EXPECT_EQ(e.NombreDll, "Harmonix");
            EXPECT_EQ(e.Codigo, std::string(nombre) == "z.j4i" ? 13 : 9);
        }
    }
}

// Harmonic blocks, the harmonics compliance and the filter limits read from FILTROS.NRM.
#include "views/quality/EstudioCalidad.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "tests/support/fxtest.h"
#include "tests/views/quality/Estudio.h"
#include "tests/views/shared/Datos.h"
#include "views/shared/FicheroFiltros.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using fxtest::Cabecera;
using fxtest::T;
using fxtest::Variable;

// One harmonic block of R records and O orders, as the study's variables 0-11 (no voltage or flicker block).
// Values: thd(k, r) for THD series k, orden(p, j, r) for spectrum p, order position j.
struct Bloque {
    EstudioCalidad m;
    Cabecera c[4];
    int R, O;

    Bloque(int registros, int ordenes, const std::function<double(int, int)>& thd,
           const std::function<double(int, int, int)>& orden, const std::vector<uint8_t>& marcas = {})
        : R(registros), O(ordenes) {
        for (auto& x : c)
            fxtest::limites(x, T(2006, 3, 1), T(2006, 3, 2), 5);
        // Entry 1 is the percentage used for the percentile and for the share of values that must
        // lie within the limit. Tests may change it after construction, since correr passes the
        // headers on again.
        c[2].en(1, 95).en(2, 0).en(4, 1);
        const std::vector<TTiempo> t = fxtest::serie(T(2006, 3, 1, 0, 10), 600, R);
        // Spectra come first, as variables 0-5, then the THD series as 6-11; in both groups the
        // first three are voltage phases and the last three current phases. A spectrum is
        // flattened record by record, so order position j of record r is value r * O + j.
        for (int p = 0; p < 6; ++p) {
            Variable v;
            v.tiempos = t;
            v.marcas = marcas;
            for (int r = 0; r < R; ++r)
                for (int j = 0; j < O; ++j)
                    v.valores.push_back(orden(p, j, r));
            fxtest::anadir(m, v);
        }
        for (int k = 0; k < 6; ++k) {
            Variable v;
            v.tiempos = t;
            v.marcas = marcas;
            for (int r = 0; r < R; ++r)
                v.valores.push_back(thd(k, r));
            fxtest::anadir(m, v);
        }
        // Both entries hold the same R stamps. Dividing a variable's values by them gives O for a
        // spectrum and 1 for a THD series.
        for (int triplete = 0; triplete < 2; ++triplete)
            m.TiemposRegistro.EntrarValor(t.data(), sizeof(TTiempo), R, TIPO_TIEMPO);
        m.LimiteTHDVn = 5;
        m.LimiteTHDIn = 10;
        // Every order position gets a limit, even those past O, so a missing verdict there comes
        // from missing data and not from a missing limit.
        for (int j = 0; j < kOrdenesSerie; ++j) {
            m.LimitesArmonicosVn[j] = 3;
            m.LimitesArmonicosIn[j] = 8;
        }
    }
    // Passes the headers on and rebuilds the block bounds before each calculation, which works
    // within those bounds. Limits set on m after construction stay in force. The result is false
    // when no record is left to judge.
    bool correr(ResultadoArmonicos& r, bool sinListas = false) {
        fxtest::parametros(m, c, {0, 0, 2, 0});
        m.CalcularBloques();
        int posicion = 0;
        return m.CalcularArmonicos(0, 0, r, sinListas, posicion);
    }
};

// 1 lies below every limit the block sets, the lowest being 3, so a test needs to shape only the
// series it is about.
double dentro(int, int) {
    return 1;
}
double ordenDentro(int, int, int) {
    return 1;
}

TEST(CalcularArmonicos, ARecordWithoutDataIsLeftOut) {
    struct Caso {
        const char* que;
        std::vector<double> thd; // THD Vn L1 per record, limit 5
        double dentro;
        int32_t veredicto;
    };
    // In the second case 1, 9 and 1 remain: two of three are within 5, or 66.7 %, short of the
    // required 95 %, so the verdict is 0. In the third nothing remains, and the share keeps its
    // "no value" maximum instead of becoming 0.
    const Caso casos[] = {
        {"one no-data record among values within", {1, -9999.9, 1, 1}, 100, 1},
        {"one beyond and one no-data", {1, -9999.9, 9, 1}, 100.0 * 2 / 3, 0},
        {"every record no-data", {-9999.9, -9999.9, -9999.9, -9999.9}, std::numeric_limits<double>::max(),
         kSinVeredicto},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Bloque b(4, 3, [&c](int k, int r) { return k == 0 ? c.thd[size_t(r)] : 1.0; }, ordenDentro);
        ResultadoArmonicos r;
        b.correr(r);
        EXPECT_EQ(r.veredictosTHD[0], c.veredicto);
        EXPECT_NEAR(r.estadisticasTHD[0].dentro, c.dentro, 1e-9);
    }
}

TEST(CalcularBloques, DividesTheVariablesByMagnitude) {
    Bloque b(4, 3, dentro, ordenDentro);
    fxtest::parametros(b.m, b.c, {2, 1, 2, 3});
    b.m.CalcularBloques();
    // The ends are cumulative, and each harmonic unit takes six variables: 2, then 2 + 1 = 3, then
    // 3 + 2 x 6 = 15, then 15 + 3 = 18.
    EXPECT_EQ(b.m.FinBloques, (std::vector<int32_t>{2, 3, 15, 18}));
    // Orders per record: a variable's values over the stamps of a triplet entry.
    ASSERT_EQ(b.m.ColumnasArmonicos.size(), 1u);
    EXPECT_EQ(b.m.DameNumArmonicos(0, 0), 3);
    EXPECT_EQ(b.m.DameNumArmonicos(0, 6), 1);
    EXPECT_EQ(b.m.DameNumArmonicos(5, 0), 0); // no such triplet
}

TEST(CalcularArmonicos, JudgesEveryThdAndOrderSeries) {
    // THD Vn L1 at its limit; THD Vn L2 with a no-data record, left out as for voltage and unbalance; THD In
    // L1 failing with its last record no-data.
    auto thd = [](int k, int r) {
        if (k == 0) return 5.0;
        if (k == 1) return r == 1 ? -9999.9 : 5.0;
        if (k == 3) return r == 3 ? -9999.9 : 20.0;
        return 1.0;
    };
    // Position 0 is order 2, so j == 1 is order 3, the only order series here that goes beyond its
    // limit.
    auto orden = [](int p, int j, int r) { return p == 0 && j == 1 ? 1.0 + r : 1.0; };
    Bloque b(4, 3, thd, orden);
    ResultadoArmonicos r;
    ASSERT_TRUE(b.correr(r));
    // A value equal to its limit counts as within.
    EXPECT_EQ(r.veredictosTHD[0], 1);
    EXPECT_DOUBLE_EQ(r.estadisticasTHD[0].dentro, 100);
    EXPECT_EQ(r.veredictosTHD[1], 1);
    EXPECT_DOUBLE_EQ(r.estadisticasTHD[1].dentro, 100);
    EXPECT_DOUBLE_EQ(r.estadisticasTHD[1].minimo, 5);
    // The three values left are all 20 against a limit of 10, so none is within.
    EXPECT_EQ(r.veredictosTHD[3], 0);
    EXPECT_DOUBLE_EQ(r.estadisticasTHD[3].dentro, 0);
    EXPECT_DOUBLE_EQ(r.estadisticasTHD[3].maximo, 20);
    // Order 3 of Vn L1: values 1-4 against 3, 3 of 4 within; percentile position 95 x 4 / 100 = 3.
    EXPECT_EQ(r.veredictosOrden[1], 0);
    EXPECT_DOUBLE_EQ(r.estadisticasOrden[1].dentro, 75);
    // The position counts from 0 in the sorted values 1, 2, 3, 4, so position 3 is the value 4.
    EXPECT_DOUBLE_EQ(r.estadisticasOrden[1].percentil, 4);
    EXPECT_EQ(r.veredictosOrden[3], kSinVeredicto); // order position 3: the spectra hold 3 orders
    // One failing series fails its side: order 3 of Vn L1 for voltage, although all its THD series
    // pass, and THD In L1 for current.
    EXPECT_EQ(r.veredictos[0], 0);
    EXPECT_EQ(r.veredictos[1], 0);
    // Counts the records used, so the one without data is missing from the second series.
    EXPECT_EQ(r.estadisticasTHD[0].valores, 4);
    EXPECT_EQ(r.estadisticasTHD[1].valores, 3);
}

TEST(CalcularArmonicos, SummaryRunsTakeNoPercentile) {
    Bloque b(4, 3, dentro, ordenDentro);
    ResultadoArmonicos r;
    ASSERT_TRUE(b.correr(r, true));
    EXPECT_EQ(r.veredictos[0], 1);
    EXPECT_EQ(r.veredictos[1], 1);
    EXPECT_EQ(r.estadisticasTHD[0].valores, 4);
    // A summary run still counts and judges, but the percentile keeps its "no value" maximum.
    EXPECT_EQ(r.estadisticasTHD[0].percentil, std::numeric_limits<double>::max());
    EXPECT_EQ(r.estadisticasOrden[0].percentil, std::numeric_limits<double>::max());
    // The same study and result are used again, so the full run has to replace what the summary
    // run left in them.
    ASSERT_TRUE(b.correr(r, false));
    EXPECT_EQ(r.estadisticasTHD[0].percentil, 1);
    EXPECT_EQ(r.estadisticasOrden[0].percentil, 1);
}

TEST(CalcularArmonicos, MarksLeaveOutTheirPhase) {
    // Record 0 fails everywhere and is marked for L2 alone.
    auto thd = [](int, int r) { return r == 0 ? 50.0 : 1.0; };
    auto orden = [](int, int, int r) { return r == 0 ? 50.0 : 1.0; };
    Bloque b(4, 2, thd, orden, {0x04, 0, 0, 0});
    ResultadoArmonicos r;
    ASSERT_TRUE(b.correr(r));
    // The percentile (position 95 x values / 100) leaves the marked record out as well.
    for (int k = 0; k < 6; ++k) {
        // L1 and L3 keep all four records, three of them within: 75 %. L2 loses record 0 on both
        // the voltage and the current side, and its other three are all within.
        EXPECT_DOUBLE_EQ(r.estadisticasTHD[k].dentro, k % 3 == 1 ? 100 : 75) << k;
        // With four values the position is 95 x 4 / 100 = 3, the 50 at the end of 1, 1, 1, 50;
        // with three it is 95 x 3 / 100 = 2, which is a 1.
        EXPECT_DOUBLE_EQ(r.estadisticasTHD[k].percentil, k % 3 == 1 ? 1 : 50) << k;
    }
    for (int p = 0; p < 6; ++p) {
        // Results by order take 50 slots per spectrum, so p * 50 is the first order of spectrum p
        // and p * 50 + 1 the second.
        EXPECT_DOUBLE_EQ(r.estadisticasOrden[p * 50].dentro, p % 3 == 1 ? 100 : 75) << p;
        EXPECT_DOUBLE_EQ(r.estadisticasOrden[p * 50 + 1].percentil, p % 3 == 1 ? 1 : 50) << p;
    }

    // Mark 0x01 leaves out all three phases, unlike 0x04. With every record marked nothing can be
    // judged: the call returns false and both sides stay at -1.
    Bloque todo(4, 2, thd, orden, {0x01, 0x01, 0x01, 0x01});
    ResultadoArmonicos nada;
    EXPECT_FALSE(todo.correr(nada));
    EXPECT_EQ(nada.veredictos[0], -1);
    EXPECT_EQ(nada.veredictos[1], -1);
    EXPECT_EQ(nada.veredictosTHD[0], kSinVeredicto);
}

TEST(CalcularArmonicos, PercentileOfAFullShareIsTheLastValue) {
    Bloque b(
        8, 1, [](int, int r) { return 1.0 + r; }, ordenDentro);
    // Position 100 x 8 / 100 = 8 would be one past the last of eight values, 0 to 7, so the last
    // one must be taken.
    b.c[2].en(1, 100);
    ResultadoArmonicos r;
    ASSERT_TRUE(b.correr(r));
    EXPECT_DOUBLE_EQ(r.estadisticasTHD[0].percentil, 8);
    EXPECT_DOUBLE_EQ(r.estadisticasTHD[0].maximo, 8);
    EXPECT_DOUBLE_EQ(r.estadisticasTHD[0].minimo, 1);
}

TEST(CalcularArmonicos, OrderCountsBeyondFiftyAreClamped) {
    for (int ordenes : {40, 60}) {
        SCOPED_TRACE(ordenes);
        // 9 exceeds both order limits, 3 and 8, so positions from 45 up fail on the voltage and
        // the current side alike.
        Bloque b(3, ordenes, dentro, [](int, int j, int) { return j >= 45 ? 9.0 : 1.0; });
        ResultadoArmonicos r;
        ASSERT_TRUE(b.correr(r));
        // Three spectra and three THD series make up the columns: 40 x 3 + 3 = 123, and 50 x 3 + 3
        // = 153 for 60 orders. With 50 slots per spectrum, an order at position 50 would fall into
        // the next spectrum's first slot.
        EXPECT_EQ(b.m.ColumnasArmonicos, (std::vector<int32_t>{std::min(ordenes, 50) * 3 + 3}));
        for (int p = 0; p < 6; ++p) {
            EXPECT_EQ(r.veredictosOrden[p * 50 + 39], 1);
            // Slot 40 is the first one without data when there are 40 orders. With 60 it holds a
            // value within the limit, and slot 49 a failing one.
            EXPECT_EQ(r.veredictosOrden[p * 50 + 40], ordenes == 40 ? kSinVeredicto : 1);
            EXPECT_EQ(r.veredictosOrden[p * 50 + 49], ordenes == 40 ? kSinVeredicto : 0);
        }
    }
}

TEST(CalcularArmonicos, ASeriesWithoutLimitJudgesNothingForItsSide) {
    Bloque b(
        4, 2, [](int k, int) { return k >= 3 ? 200.0 : 1.0; }, ordenDentro);
    b.m.LimiteTHDIn = kLimiteNoDefinido;
    ResultadoArmonicos r;
    ASSERT_TRUE(b.correr(r));
    // The series still gets its own failing verdict, but the current side leaves it out and passes
    // on its orders, which are 1 against 8.
    EXPECT_EQ(r.veredictosTHD[3], 0);
    EXPECT_EQ(r.veredictos[1], 1);

    // No limit at all: the series keep their numbers, neither side is judged.
    Bloque libre(4, 2, dentro, ordenDentro);
    libre.m.QuitarLimites();
    ResultadoArmonicos s;
    ASSERT_TRUE(libre.correr(s));
    EXPECT_EQ(s.veredictosTHD[0], 1);
    EXPECT_EQ(s.veredictos[0], -1);
    EXPECT_EQ(s.veredictos[1], -1);
}

// --- FILTROS.NRM
// -------------------------------------------------------------------------------------------------

class Filtros : public ::testing::Test {
protected:
    // Each test starts with an empty program folder and no filter file, so it reads only what it
    // writes itself.
    void SetUp() override {
        fx::files::setProgramFolder(programa_.path().string());
        fxtest::borrarDatos(kFicheroFiltros);
    }
    void TearDown() override { fxtest::borrarDatos(kFicheroFiltros); }
    static void escribir(const std::string& b) { fxtest::escribirDatos(kFicheroFiltros, b); }
    fxtest::TempDir programa_;
    fx::messages::Recorder mensajes_;
};

// Holds a THD limit of 4 and fifty order limits, 10 to 59, one more than the reader keeps.
std::string lineaLarga() {
    std::string s = "1,4";
    for (int i = 0; i < 50; ++i)
        s += "," + std::to_string(i + 10);
    return s + "\r\n";
}

TEST_F(Filtros, ReadsTheChosenFilter) {
    // A filter takes three lines: its name, the voltage limits and the current limits. After the
    // leading "1," comes the THD limit, then the orders from position 0.
    escribir("Alpha\r\n1,8,5,4,3\r\n1,10,2.5,,1\r\n"
             "Beta, with comma\r\n1,\r\n1,7\r\n"
             "Long\r\n" +
             lineaLarga() + "1,6\r\n");
    EstudioCalidad m;
    ASSERT_TRUE(m.CargarFiltro(0));
    EXPECT_EQ(m.NombreFiltro, "Alpha");
    EXPECT_EQ(m.LimiteTHDVn, 8);
    EXPECT_EQ(m.LimitesArmonicosVn[0], 5);
    EXPECT_EQ(m.LimitesArmonicosVn[2], 3);
    // A field missing at the end of a line leaves its limit undefined, while an empty field
    // between commas, as in the current line, reads as 0.
    EXPECT_EQ(m.LimitesArmonicosVn[3], kLimiteNoDefinido);
    EXPECT_EQ(m.LimiteTHDIn, 10);
    EXPECT_EQ(m.LimitesArmonicosIn[0], 2.5);
    EXPECT_EQ(m.LimitesArmonicosIn[1], 0);
    EXPECT_EQ(m.LimitesArmonicosIn[2], 1);

    EstudioCalidad b;
    ASSERT_TRUE(b.CargarFiltro(1));
    EXPECT_EQ(b.NombreFiltro, "Beta, with comma");
    EXPECT_EQ(b.LimiteTHDVn, kLimiteNoDefinido); // a line of its prefix alone
    EXPECT_EQ(b.LimitesArmonicosVn[0], kLimiteNoDefinido);
    EXPECT_EQ(b.LimiteTHDIn, 7);

    EstudioCalidad l;
    ASSERT_TRUE(l.CargarFiltro(2));
    EXPECT_EQ(l.LimiteTHDVn, 4);
    EXPECT_EQ(l.LimitesArmonicosVn[0], 10);
    // Position 48 takes 58, the 49th order field; the 50th, 59, is dropped. The next line is still
    // read as the current limits, so the surplus doesn't shift the lines that follow.
    EXPECT_EQ(l.LimitesArmonicosVn[48], 58);
    EXPECT_EQ(l.LimitesArmonicosVn[49], kLimiteNoDefinido);
    EXPECT_EQ(l.LimiteTHDIn, 6);
    EXPECT_TRUE(mensajes_.messages.empty());
}

TEST_F(Filtros, AFilterThatIsNotThereChangesNothing) {
    escribir("Alpha\r\n1,8,5\r\n1,10,2\r\n");
    // Here the file ends after a complete filter, which isn't damage. The call succeeds and clears
    // the name, but the THD limit set beforehand stays.
    for (int n : {1, 7, -1}) {
        SCOPED_TRACE(n);
        EstudioCalidad m;
        m.NombreFiltro = "old";
        m.LimiteTHDVn = 3;
        EXPECT_TRUE(m.CargarFiltro(n));
        EXPECT_EQ(m.NombreFiltro, "");
        EXPECT_EQ(m.LimiteTHDVn, 3);
        EXPECT_EQ(m.LimitesArmonicosVn[0], kLimiteNoDefinido);
    }
    EXPECT_TRUE(mensajes_.messages.empty());
}

TEST_F(Filtros, DamagedLinesAndFilesAreReported) {
    struct Caso {
        const char* nombre;
        std::string fichero;
        int filtro;
        bool esperado;
        bool danyados;
    };
    // Damage in the chosen filter makes the load return false. A file that ends while earlier
    // filters are being skipped still returns true and sets FiltrosDanyados instead.
    const Caso casos[] = {
        {"a space", "A\r\n1,5, 3\r\n1,5\r\n", 0, false, false},
        {"a minus sign", "A\r\n1,5,-3\r\n1,5\r\n", 0, false, false},
        {"a field of 20 characters", "A\r\n1,5,12345678901234567890\r\n1,5\r\n", 0, false, false},
        {"the file ends while filters are skipped", "A\r\n1,5\r\n", 1, true, true},
        {"the file ends inside the chosen filter", "A\r\n1,5\r\n", 0, false, false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        escribir(k.fichero);
        EstudioCalidad m;
        EXPECT_EQ(m.CargarFiltro(k.filtro), k.esperado);
        EXPECT_EQ(m.FiltrosDanyados, k.danyados);
    }
    // The model tells; the result window shows the message (once).
    EXPECT_TRUE(mensajes_.messages.empty());
    // Without the file the load fails, whereas a filter number that isn't in an intact file
    // succeeds.
    fxtest::borrarDatos(kFicheroFiltros);
    EstudioCalidad m;
    EXPECT_FALSE(m.CargarFiltro(0));
}

} // namespace

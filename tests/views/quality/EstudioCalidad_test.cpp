// Periods, record ranges and the compliance of voltage, flicker and unbalance.
#include "views/quality/EstudioCalidad.h"

#include "tests/support/fxtest.h"
#include "tests/views/quality/Estudio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fxtest::Cabecera;
using fxtest::T;
using fxtest::Variable;

// A study over one variable with the given stamps; the bounds and grouping in every entry.
struct Estudio {
    // Word indices are fixed per entry: in the tests below c[0] holds the voltage header, c[1] the
    // flicker one and c[3] the unbalance one.
    EstudioCalidad m;
    Cabecera c[4];

    Estudio(const TTiempo& b, const TTiempo& e, int agrupacion) {
        for (auto& x : c)
            fxtest::limites(x, b, e, agrupacion);
    }
    // triples[u] is the number of variables entry u refers to, so {0, 3, 0, 0} gives the flicker
    // block three. Parametros is emptied and refilled from copies of the headers, so the call may
    // be repeated, but a word changed in c has no effect until the next call. The blocks are
    // computed after the refill, and the cursor is put back on entry 0 last.
    void listo(const int (&triples)[4] = {1, 0, 0, 0}) {
        fxtest::parametros(m, c, triples);
        m.CalcularBloques();
        m.Parametros.Posicionar(0);
    }
};

// --- Periods
// -----------------------------------------------------------------------------------------------------

TEST(ContarPeriodos, CountsEachGroupingWithTheBoundCorrections) {
    // The stamps of a case are registros steps of paso seconds from primera; b and e are the study
    // bounds, which need not coincide with a stamp.
    struct Caso {
        const char* nombre;
        TTiempo b, e;
        int agrupacion;
        TTiempo primera;
        int paso, registros, finIntervalo;
        int esperado;
    };
    // 4465 stamps ten minutes apart run from 1 March 00:00 to exactly 1 April 00:00. End-stamped,
    // both bounds fall back into the previous month, giving February and March; start-stamped,
    // they stay, giving March and April. The hour rows show the end bound alone: with a last stamp
    // at 10:00 the hours are 8 and 9, but with a last stamp at 9:00 the end is not moved and hour
    // 10 counts too.
    const Caso casos[] = {
        {"month, end-stamped", T(2006, 3, 1), T(2006, 4, 1), 1, T(2006, 3, 1), 600, 4465, 1, 2},
        {"month, start-stamped", T(2006, 3, 1), T(2006, 4, 1), 1, T(2006, 3, 1), 600, 4465, 0, 2},
        {"hour, begin off the hour, end at the last stamp", T(2006, 3, 1, 8, 0, 30), T(2006, 3, 1, 10), 4,
         T(2006, 3, 1, 8, 10), 600, 12, 1, 2},
        {"hour, end not a stamp", T(2006, 3, 1, 8, 0, 30), T(2006, 3, 1, 10), 4, T(2006, 3, 1, 8, 10), 600, 6,
         1, 3},
        {"one week", T(2006, 3, 7), T(2006, 3, 10), 2, T(2006, 3, 7, 0, 10), 600, 100, 1, 1},
        {"week begun on Monday at the first stamp", T(2006, 3, 6), T(2006, 3, 10), 2, T(2006, 3, 6), 600, 100,
         1, 2},
        {"day", T(2006, 3, 1, 12), T(2006, 3, 3, 6), 3, T(2006, 3, 1, 12), 600, 10, 1, 3},
        {"year", T(2005, 6, 1), T(2006, 1, 1), 0, T(2005, 6, 1), 86400, 215, 1, 1},
        {"none", T(2006, 3, 1), T(2007, 3, 1), 5, T(2006, 3, 1), 600, 10, 1, 1},
        {"unknown code", T(2006, 3, 1), T(2007, 3, 1), 7, T(2006, 3, 1), 600, 10, 1, 1},
        {"end before begin", T(2006, 5, 1), T(2006, 3, 1), 1, T(2006, 3, 1), 600, 10, 0, 1},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        Estudio s(k.b, k.e, k.agrupacion);
        Variable v;
        v.tiempos = fxtest::serie(k.primera, k.paso, k.registros);
        // The counts depend on the stamps and bounds alone; the values are there so that both
        // arrays have the same length.
        v.valores.assign(v.tiempos.size(), 230);
        v.finIntervalo = k.finIntervalo;
        fxtest::anadir(s.m, v);
        s.listo();
        EXPECT_EQ(s.m.ContarPeriodos(k.agrupacion, true), k.esperado);
        // Periods are numbered from 0, so the last one is the count less one, and a study that
        // yields nothing to divide still has period 0.
        EXPECT_EQ(s.m.UltimoPeriodo, k.esperado - 1);
        EXPECT_EQ(s.m.PeriodoActual, 0);
    }
}

// Hourly start-stamped records run from 1 March 00:00 to 9 March 23:00. The end, 10 March 00:00,
// is not a stamp and so is not moved back, which makes 10 March a tenth day.
TEST(ContarPeriodos, KeepsTheCurrentPeriodWithinTheNewCount) {
    Estudio s(T(2006, 3, 1), T(2006, 3, 10), 3);
    Variable v;
    v.tiempos = fxtest::serie(T(2006, 3, 1), 3600, 24 * 9);
    v.valores.assign(v.tiempos.size(), 230);
    fxtest::anadir(s.m, v);
    s.listo();
    EXPECT_EQ(s.m.ContarPeriodos(3, true), 10);
    // Period 7 is valid among 10 (0 to 9) and survives a recount with false. Under grouping 5
    // there is a single period, so 7 is out of range and the current period returns to 0.
    s.m.PeriodoActual = 7;
    EXPECT_EQ(s.m.ContarPeriodos(3, false), 10);
    EXPECT_EQ(s.m.PeriodoActual, 7);
    EXPECT_EQ(s.m.ContarPeriodos(5, false), 1);
    EXPECT_EQ(s.m.PeriodoActual, 0);
}

// --- Record ranges
// -----------------------------------------------------------------------------------------------

struct Rango {
    // Both indices are inclusive. A found range can still be empty, which shows as ultimo one
    // below primero, so hay alone does not tell that there are records.
    bool hay;
    int primero, ultimo;
};

// The outputs start at -7, a value no search gives, so that a case can tell an untouched output
// from a written one: {false, -7, -7} means neither was set, {false, -1, -7} that only the first
// was.
Rango buscar(EstudioCalidad& m, const std::vector<TTiempo>& t, int periodo, int agrupacion, int desde = 0) {
    int p = -7, u = -7;
    const bool hay = m.BuscarRegistrosPeriodo(t.data(), static_cast<int>(t.size()), periodo, agrupacion, p, u,
                                              desde, false);
    return {hay, p, u};
}

TEST(BuscarRegistrosPeriodo, FindsTheRecordsOfEachPeriod) {
    struct Caso {
        const char* nombre;
        TTiempo b;
        int agrupacion;
        std::vector<TTiempo> t;
        int periodo;
        Rango esperado;
    };
    // Here a record falls exactly on midnight and opens the new day. In the next series none does,
    // so the 23:55 record, whose ten minutes run over midnight, is given to the new day and the
    // old day is left with nothing.
    const std::vector<TTiempo> alineados = {T(2006, 3, 1, 23, 50), T(2006, 3, 2), T(2006, 3, 2, 0, 10)};
    const std::vector<TTiempo> sueltos = {T(2006, 3, 1, 23, 55), T(2006, 3, 2, 0, 5), T(2006, 3, 2, 0, 15)};
    // Six stamps per hour: indices 0-5 are hour 23, 6-11 hour 0 and 12-17 hour 1, so the hour rows
    // also cross a date change.
    const std::vector<TTiempo> horas = fxtest::serie(T(2006, 3, 1, 23), 600, 18);
    // Indices 0-23 are 1 March and 24-47 are 3 March; 2 March has no record.
    std::vector<TTiempo> hueco = fxtest::serie(T(2006, 3, 1), 3600, 24);
    for (const TTiempo& x : fxtest::serie(T(2006, 3, 3), 3600, 24))
        hueco.push_back(x);
    // Periods are counted from the calendar unit that holds the begin, not from the begin itself:
    // with a begin on 15 January, month 1 is the whole of February, records 1 and 2. Code 5 cuts
    // by the study bounds instead, and the unknown code 9 takes the whole array whatever the
    // period number.
    const Caso casos[] = {
        {"day D at its aligned midnight record", T(2006, 3, 1), 3, alineados, 1, {true, 1, 2}},
        {"day D-1 ends before it", T(2006, 3, 1), 3, alineados, 0, {true, 0, 0}},
        {"day D takes the straddling 23:55 record", T(2006, 3, 1), 3, sueltos, 1, {true, 0, 2}},
        {"day D-1 is left empty", T(2006, 3, 1), 3, sueltos, 0, {true, 0, -1}},
        {"hour 23", T(2006, 3, 1, 23), 4, horas, 0, {true, 0, 5}},
        {"midnight hour", T(2006, 3, 1, 23), 4, horas, 1, {true, 6, 11}},
        {"hour 01", T(2006, 3, 1, 23), 4, horas, 2, {true, 12, 17}},
        {"beyond the data", T(2006, 3, 1, 23), 4, horas, 3, {false, -7, -7}},
        {"before the data", T(2006, 3, 1, 22), 4, horas, 0, {false, -7, -7}},
        {"a day in a gap", T(2006, 3, 1), 3, hueco, 1, {false, -1, -7}},
        {"the day after the gap", T(2006, 3, 1), 3, hueco, 2, {true, 24, 47}},
        {"a week in a gap", T(2006, 3, 1), 2, {T(2006, 3, 1), T(2006, 3, 20)}, 1, {false, -1, -7}},
        {"month",
         T(2006, 1, 15),
         1,
         {T(2006, 1, 20), T(2006, 2, 1), T(2006, 2, 28), T(2006, 3, 1)},
         1,
         {true, 1, 2}},
        {"year", T(2005, 1, 1), 0, {T(2005, 12, 31), T(2006, 1, 1), T(2007, 1, 1)}, 1, {true, 1, 1}},
        {"none within the bounds", T(2006, 3, 1, 23, 51), 5, alineados, 0, {true, 1, 2}},
        {"none, every stamp before the begin", T(2006, 3, 5), 5, alineados, 0, {true, 3, 2}},
        {"other code", T(2006, 3, 5), 9, alineados, 4, {true, 0, 2}},
        {"no records", T(2006, 3, 1), 3, {}, 0, {false, -7, -7}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // The end is the last stamp of alineados, so in the code 5 rows only the begin cuts
        // records off. No variable is added to the study, because the stamps go straight to the
        // search.
        Estudio s(k.b, T(2006, 3, 2, 0, 10), k.agrupacion);
        s.listo();
        const Rango r = buscar(s.m, k.t, k.periodo, k.agrupacion);
        EXPECT_EQ(r.hay, k.esperado.hay);
        EXPECT_EQ(r.primero, k.esperado.primero);
        EXPECT_EQ(r.ultimo, k.esperado.ultimo);
    }
}

// Both stamps lie after the end of 1 February. Under grouping 5 the period is still reported as
// found, with the empty range 0 to -1.
TEST(BuscarRegistrosPeriodo, NoneGroupingAfterTheEndIsEmpty) {
    Estudio s(T(2006, 1, 1), T(2006, 2, 1), 5);
    s.listo();
    const Rango r = buscar(s.m, {T(2006, 3, 1), T(2006, 3, 2)}, 0, 5);
    EXPECT_TRUE(r.hay);
    EXPECT_EQ(r.primero, 0);
    EXPECT_EQ(r.ultimo, -1);
}

TEST(BuscarRegistrosPeriodo, ResumingAtTheLastRecordGivesTheSameRanges) {
    // Ten-minute stamps that straddle the boundaries (hh:05), over 9 days with a gap day.
    std::vector<TTiempo> t = fxtest::serie(T(2006, 3, 1, 0, 5), 600, 144 * 4);
    for (const TTiempo& x : fxtest::serie(T(2006, 3, 6, 0, 5), 600, 144 * 4))
        t.push_back(x);
    // Weeks, days and hours. The stamps cover 1-4 March and 6-9 March, so day and hour periods on
    // 5 March find nothing.
    for (int agrupacion : {2, 3, 4}) {
        SCOPED_TRACE(agrupacion);
        Estudio s(T(2006, 3, 1), T(2006, 3, 10), agrupacion);
        s.listo();
        const int periodos = s.m.ContarPeriodos(agrupacion, true);
        int desde = 0;
        for (int k = 0; k < periodos; ++k) {
            const Rango solo = buscar(s.m, t, k, agrupacion);
            const Rango seguido = buscar(s.m, t, k, agrupacion, desde);
            ASSERT_EQ(solo.hay, seguido.hay) << k;
            // A period without records leaves no usable last index, so desde must keep the one
            // from the last period found; otherwise the next search would start from -7.
            if (!solo.hay) continue;
            EXPECT_EQ(solo.primero, seguido.primero) << k;
            EXPECT_EQ(solo.ultimo, seguido.ultimo) << k;
            // The search resumes at the last record itself, not after it, which is the way a
            // caller walking through the periods in order passes its position on.
            desde = seguido.ultimo;
        }
    }
}

// The arguments are the record's mark, the phase of the variable and the switch. With the switch
// at 0 even 0x0F excludes nothing; with it at 1, bit 0x04 excludes phase 1 alone and bit 0x01
// excludes the three phases.
TEST(RegistroExcluido, LeavesOutMarksOfTheVariablesPhase) {
    EXPECT_FALSE(EstudioCalidad::RegistroExcluido(0x0F, 0, 0));
    EXPECT_TRUE(EstudioCalidad::RegistroExcluido(0x04, 1, 1));
    EXPECT_FALSE(EstudioCalidad::RegistroExcluido(0x04, 0, 1));
    EXPECT_FALSE(EstudioCalidad::RegistroExcluido(0x04, 2, 1));
    for (int fase = 0; fase < 3; ++fase)
        EXPECT_TRUE(EstudioCalidad::RegistroExcluido(0x01, fase, 1));
    // Hours are counted from 1 January 1970 00:00: one full day and five hours make 24 + 5 = 29.
    EXPECT_EQ(EstudioCalidad::HoraAbsoluta(1970, 1, 2, 5), 29);
}

// --- Compliance of voltage, flicker and unbalance
// -------------------------------------------------------------------

struct Resultado {
    // posicion goes in as well as out: the call receives the position reached so far and leaves
    // the index of the last record of the period. hay tells whether the period has records, not
    // whether they gave a verdict.
    bool hay;
    int32_t veredicto;
    double maximo, minimo, media, dentro, percentil;
    int posicion;
};

// A voltage study of one day: Vn 230.0 V, limits -/+10 %, studied range -/+20 %, 90 % required.
struct Tension : Estudio {
    // Word 4 is in tenths of a volt, so 2300 is 230.0 V. The limits are then 207 and 253 V, and
    // the studied range 184 to 276 V. Word 7 is the switch for the marks, off here.
    Tension() : Estudio(T(2006, 3, 1), T(2006, 3, 2), 3) {
        c[0].en(1, 90).en(2, 10).en(3, 10).en(4, 2300).en(5, 20).en(6, 20).en(7, 0);
    }
    // The triplet count is taken from the variables added so far, so they must be added before the
    // call and they all belong to the voltage block. The position starts at 0 on each call.
    Resultado correr(int v = 0, int periodo = 0) {
        listo({int(m.Valores.ObtNumArrays()), 0, 0, 0});
        Resultado r{};
        r.hay = m.CalcularTension(v, periodo, r.veredicto, r.maximo, r.minimo, r.media, r.dentro, r.percentil,
                                  r.posicion);
        return r;
    }
};

// Starting at 00:10 keeps the records inside 1 March for up to 143 values, the last at 23:50; one
// more would fall on 2 March.
Variable valores(const std::vector<double>& x, const std::string& unidad = "V") {
    Variable v;
    v.valores = x;
    v.tiempos = fxtest::serie(T(2006, 3, 1, 0, 10), 600, static_cast<int>(x.size()));
    v.unidad = unidad;
    return v;
}

// The range filters first and the limits judge what is left. 276 V is exactly 1.2 x 230 and stays,
// 276.01 is dropped, and of the three left two are within 253 V: 66.7 % against 90 % fails. A
// negative range word turns the filter off, but the no-data value -9999.9 is dropped even then. A
// share equal to the requirement passes, as with 4 of 5 against 80 %.
TEST(CalcularTension, JudgesEachRecordAgainstTheNorm) {
    struct Caso {
        const char* nombre;
        std::vector<double> x;
        std::string unidad;
        int rangoInferior, rangoSuperior;
        int requerido;
        int32_t veredicto;
        double maximo, minimo, dentro;
    };
    const double S = kSinEstadistica;
    const Caso casos[] = {
        {"upper limit is within", {253, 230}, "V", 20, 20, 90, 1, 253, 230, 100},
        {"range bound accepted, above it dropped",
         {276, 276.01, 230, 230},
         "V",
         20,
         20,
         90,
         0,
         276,
         230,
         200.0 / 3},
        {"no range", {400, 10, 230}, "V", -1, -1, 30, 1, 400, 10, 100.0 / 3},
        {"range bound on Vn", {229.9, 230, 231}, "V", 0, 0, 90, 1, 230, 230, 100},
        {"kV", {0.23, 0.26}, "kV", 20, 20, 50, 1, 260, 230, 50},
        {"KV is not a unit", {0.23}, "KV", 20, 20, 90, kSinVeredicto, S, S, S},
        {"mV", {230000}, "mV", 20, 20, 90, 1, 230, 230, 100},
        {"one value", {210}, "V", 20, 20, 90, 1, 210, 210, 100},
        {"share equal to the requirement", {230, 230, 230, 100, 230}, "V", -1, -1, 80, 1, 230, 100, 80},
        {"share just below", {230, 230, 230, 100, 100}, "V", -1, -1, 80, 0, 230, 100, 60},
        {"no-data never accepted", {-9999.9, 230, -9999.9}, "V", -1, -1, 90, 1, 230, 230, 100},
        {"every record no-data", {-9999.9}, "V", -1, -1, 90, kSinVeredicto, S, S, S},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        Tension s;
        s.c[0].en(1, k.requerido).en(5, k.rangoInferior).en(6, k.rangoSuperior);
        fxtest::anadir(s.m, valores(k.x, k.unidad));
        const Resultado r = s.correr();
        EXPECT_TRUE(r.hay);
        EXPECT_EQ(r.veredicto, k.veredicto);
        EXPECT_DOUBLE_EQ(r.maximo, k.maximo);
        EXPECT_DOUBLE_EQ(r.minimo, k.minimo);
        EXPECT_DOUBLE_EQ(r.dentro, k.dentro);
        // The mean and the percentile are checked here only for the no-result value; the numpy
        // comparison at the end covers their computed values.
        if (k.veredicto == kSinVeredicto) {
            EXPECT_EQ(r.percentil, S);
            EXPECT_EQ(r.media, S);
        }
        // The position reaches the last record even when no value could be used, so a following
        // period does not start over from the beginning.
        EXPECT_EQ(r.posicion, static_cast<int>(k.x.size()) - 1);
    }
}

TEST(CalcularTension, APeriodWithoutRecordsKeepsThePosition) {
    Tension s;
    fxtest::anadir(s.m, valores({230, 230}));
    s.listo();
    Resultado r{};
    // A position other than the initial 0 shows that the call leaves it alone. The verdict and the
    // maximum start at 0, so finding the no-result values shows that they were written although
    // the call returned false.
    r.posicion = 1;
    EXPECT_FALSE(s.m.CalcularTension(0, 3, r.veredicto, r.maximo, r.minimo, r.media, r.dentro, r.percentil,
                                     r.posicion));
    EXPECT_EQ(r.posicion, 1);
    EXPECT_EQ(r.veredicto, kSinVeredicto);
    EXPECT_EQ(r.maximo, kSinEstadistica);
}

TEST(CalcularTension, EndStampedMidnightCountsForTheDayBefore) {
    Tension s;
    Variable v;
    v.tiempos = {T(2006, 3, 1, 23, 50), T(2006, 3, 2), T(2006, 3, 2, 0, 10)};
    v.valores = {230, 200, 240};
    v.finIntervalo = 1;
    fxtest::anadir(s.m, v);
    // The begin moves back one interval: period 0 is the day before, which holds the record stamped at the
    // begin.
    EXPECT_FALSE(s.correr(0, 0).hay);
    // 1 March takes records 0 and 1, since the midnight stamp closes the interval from 23:50 to
    // 24:00. The 200 V minimum comes from that record.
    Resultado r = s.correr(0, 1);
    EXPECT_TRUE(r.hay);
    EXPECT_DOUBLE_EQ(r.maximo, 230);
    EXPECT_DOUBLE_EQ(r.minimo, 200);
    EXPECT_EQ(r.posicion, 1);
    // Called directly and not through correr, so that r.posicion still holds 1, the last record of
    // the day before, and the search goes on from there.
    r.hay = s.m.CalcularTension(0, 2, r.veredicto, r.maximo, r.minimo, r.media, r.dentro, r.percentil,
                                r.posicion);
    EXPECT_TRUE(r.hay);
    EXPECT_DOUBLE_EQ(r.maximo, 240);
    EXPECT_DOUBLE_EQ(r.minimo, 240);
}

TEST(CalcularTension, MarksDropRecordsOfTheirPhaseOnly) {
    Tension s;
    // The marks are switched on and the range off. With the range on, 100 and 150 V would be
    // dropped for lying under 184 V and the marks would make no difference.
    s.c[0].en(7, 1).en(5, -1).en(6, -1);
    for (int fase = 0; fase < 3; ++fase) {
        Variable v = valores({230, 100, 150, 230});
        v.fase = fase;
        v.marcas = {0x00, 0x04, 0x01, 0x00}; // L2 on record 1, every phase on record 2
        fxtest::anadir(s.m, v);
    }
    for (int fase = 0; fase < 3; ++fase) {
        SCOPED_TRACE(fase);
        const Resultado r = s.correr(fase);
        // Phase 1 loses records 1 and 2 and keeps the two of 230 V. The other phases lose only
        // record 2, so the 100 V of record 1 remains their minimum.
        EXPECT_DOUBLE_EQ(r.minimo, fase == 1 ? 230 : 100);
    }
}

// Flicker: 30 Pst records of 0.5 every 10 minutes, Plt over 2 hours (12 records), limit 1.0, 95 % required,
// one study period.
struct Flicker : Estudio {
    // Word 2 is the limit in thousandths, 1000 for 1.0, word 3 the window in seconds, 7200 / 600 =
    // 12 records, and word 4 the switch for the marks.
    Flicker() : Estudio(T(2006, 3, 1), T(2006, 3, 2), 5) { c[1].en(1, 95).en(2, 1000).en(3, 7200).en(4, 1); }
    static Variable pst() {
        Variable v;
        v.tiempos = fxtest::serie(T(2006, 3, 1, 0, 10), 600, 30);
        v.valores.assign(30, 0.5);
        v.marcas.assign(30, 0);
        return v;
    }
};

TEST(CalcularFlicker, TakesOnlyCompleteUnmarkedWindows) {
    Flicker s;
    Variable v = Flicker::pst();
    v.marcas[20] = 0x02; // phase L1: windows ending at records 20-29 hold it
    fxtest::anadir(s.m, v);
    Variable l2 = v;
    fxtest::anadir(s.m, l2); // the second variable of the flicker block is L2: L1 marks leave it alone
    Variable sinIntervalo = v;
    sinIntervalo.intervalo = 0;
    fxtest::anadir(s.m, sinIntervalo);
    // Three triplets in entry 1 make the three variables added above the flicker block, and their
    // order there decides the phase whose marks count.
    s.listo({0, 3, 0, 0});
    Resultado r{};
    ASSERT_TRUE(
        s.m.CalcularFlicker(0, 0, r.veredicto, r.maximo, r.minimo, r.dentro, r.percentil, r.posicion));
    EXPECT_EQ(r.veredicto, 1);
    EXPECT_NEAR(r.maximo, 0.5, 1e-12);
    // Records 11-19 close a complete window: 9 values, every one within.
    r.posicion = 0;
    ASSERT_TRUE(
        s.m.CalcularFlicker(1, 0, r.veredicto, r.maximo, r.minimo, r.dentro, r.percentil, r.posicion));
    EXPECT_EQ(r.posicion, 29);
    // The position is set back because another variable is read from its first record; 29 would
    // carry over the end of the previous one.
    r.posicion = 0;
    // An interval of 0 allows no window length in records, so there is no Plt value. The call
    // still returns true because the period has records, and only the verdict and the statistics
    // tell that nothing was judged.
    ASSERT_TRUE(
        s.m.CalcularFlicker(2, 0, r.veredicto, r.maximo, r.minimo, r.dentro, r.percentil, r.posicion));
    EXPECT_EQ(r.veredicto, kSinVeredicto);
    EXPECT_EQ(r.maximo, kSinEstadistica);
}

TEST(CalcularFlicker, CountsOnlyValuesOfCompleteWindows) {
    // The share counts the windows that end at records 11-19 only: the first ones are partial, the later ones
    // hold the marked record 20.
    Flicker s;
    Variable v = Flicker::pst();
    // One 3.0 among eleven 0.5 gives the cube root of (27 + 11 x 0.125) / 12, about 1.33, which is
    // above the limit of 1.0.
    v.valores[5] = 3.0; // in the windows that end at records 5-16
    v.marcas[20] = 0x01;
    fxtest::anadir(s.m, v);
    s.listo({0, 1, 0, 0});
    Resultado r{};
    ASSERT_TRUE(
        s.m.CalcularFlicker(0, 0, r.veredicto, r.maximo, r.minimo, r.dentro, r.percentil, r.posicion));
    // 9 values: 6 windows hold the 3.0 (Plt above 1), 3 do not.
    EXPECT_DOUBLE_EQ(r.dentro, 100.0 * 3 / 9);
    EXPECT_EQ(r.veredicto, 0);
    EXPECT_NEAR(r.minimo, 0.5, 1e-12);
}

TEST(CalcularDesequilibrio, TheSwitchDropsAnyMarkedRecord) {
    for (int marcar : {0, 1}) {
        SCOPED_TRACE(marcar);
        Estudio s(T(2006, 3, 1), T(2006, 3, 2), 5);
        // Word 2 is the limit in tenths of a percent, 20 for 2.0 %, and word 3 the switch for the
        // marks.
        s.c[3].en(1, 95).en(2, 20).en(3, marcar);
        Variable v = valores({1.0, 2.0, 3.0, 2.5, -9999.9});
        // The marks carry different bits, 0x08 and 0x01, because unbalance belongs to no single
        // phase. With the switch on, records 1 and 3 both go and 1.0 and 3.0 remain, one of two
        // within; off, 1.0 and 2.0 are within out of four. Both ways give 50 %.
        v.marcas = {0, 0x08, 0, 0x01, 0};
        fxtest::anadir(s.m, v);
        s.listo({0, 0, 0, 1});
        Resultado r{};
        ASSERT_TRUE(s.m.CalcularDesequilibrio(0, 0, r.veredicto, r.maximo, r.minimo, r.dentro, r.percentil,
                                              r.posicion));
        if (marcar) {
            EXPECT_DOUBLE_EQ(r.maximo, 3.0);
            EXPECT_DOUBLE_EQ(r.dentro, 50);
        } else {
            EXPECT_DOUBLE_EQ(r.maximo, 3.0);
            EXPECT_DOUBLE_EQ(r.dentro, 50); // 1.0 and 2.0 of 4 values (the no-data record is not one)
            EXPECT_DOUBLE_EQ(r.percentil, 3.0);
        }
        EXPECT_EQ(r.veredicto, 0);
    }
}

// Random periods against numpy: share, mean, extremes and the percentile position.
TEST(CalcularTension, AgreesWithNumpyOverRandomPeriods) {
    if (!fxtest::havePeer(FXTEST_PYTHON)) GTEST_SKIP() << "no " << FXTEST_PYTHON;
    // The fixed seed makes a failing case come back on the next run.
    std::mt19937 rng(31);
    std::ostringstream casos;
    std::vector<Resultado> nuestros;
    for (int caso = 0; caso < 60; ++caso) {
        Tension s;
        const int requerido = std::uniform_int_distribution<int>(50, 100)(rng);
        // The script receives only the requirement and the limits, so the range is turned off to
        // keep both sides working on the same values.
        s.c[0].en(1, requerido).en(5, -1).en(6, -1);
        const int n = std::uniform_int_distribution<int>(1, 143)(rng);
        std::normal_distribution<double> x(230, 15);
        std::vector<double> v(n);
        for (double& y : v)
            y = x(rng);
        fxtest::anadir(s.m, valores(v));
        nuestros.push_back(s.correr());
        // Seventeen significant digits bring a double back unchanged from text, so the script
        // reads exactly the values judged here.
        casos.precision(17);
        // One line per case: the requirement, the limits 230 -/+ 10 %, then the values.
        casos << requerido << ' ' << 207.0 << ' ' << 253.0;
        for (double y : v)
            casos << ' ' << y;
        casos << '\n';
    }
    fxtest::TempDir dir;
    fxtest::writeText(dir / "casos.txt", casos.str());
    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                              "/tests/views/quality/cumplimiento_oracle.py < " + (dir / "casos.txt").string(),
                          &salida),
              0);
    std::istringstream lineas(salida);
    for (const Resultado& r : nuestros) {
        double maximo, minimo, media, dentro, percentil;
        int veredicto;
        // The answers carry no case number and are matched by order alone, so a missing or
        // unreadable one stops the comparison here.
        ASSERT_TRUE(lineas >> maximo >> minimo >> media >> dentro >> percentil >> veredicto);
        EXPECT_DOUBLE_EQ(r.maximo, maximo);
        EXPECT_DOUBLE_EQ(r.minimo, minimo);
        // The mean and the share come out of sums and divisions whose rounding depends on the
        // order of the operations, hence a tolerance; the extremes are values of the data and must
        // agree to the last few bits.
        EXPECT_NEAR(r.media, media, 1e-9);
        EXPECT_NEAR(r.dentro, dentro, 1e-9);
        EXPECT_DOUBLE_EQ(r.percentil, percentil);
        EXPECT_EQ(r.veredicto, veredicto);
    }
}

} // namespace

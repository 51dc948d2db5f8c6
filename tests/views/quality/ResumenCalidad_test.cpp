// Period names and the summary of all periods.
#include "views/quality/ResumenCalidad.h"

#include "tests/support/fxtest.h"
#include "tests/views/quality/Estudio.h"
#include "views/quality/EstudioCalidad.h"
#include "views/quality/SeleccionCalidad.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fxtest::Cabecera;
using fxtest::T;
using fxtest::Variable;

// Stands in for the program's text table. An id that is not listed gives an empty string, so a
// wrong id shows up as a gap in the expected name.
std::string texto(int id) {
    static const std::map<int, std::string> t = [] {
        std::map<int, std::string> m = {{1750, "Year"},
                                        {1751, "Month"},
                                        {1752, "Week"},
                                        {1753, "Day"},
                                        {1754, "Hour"},
                                        {30611, "None"},
                                        {30717, "From"},
                                        {30718, "To"},
                                        {30612, "Yes"},
                                        {30613, "No"},
                                        {30614, "Data not found"},
                                        {30671, "All file is correct"},
                                        {30672, "Data out of studied range"}};
        const char* meses[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
        // The month names have consecutive ids, January at 1757 and December at 1768.
        for (int i = 0; i < 12; ++i)
            m[1757 + i] = meses[i];
        return m;
    }();
    const auto it = t.find(id);
    return it == t.end() ? std::string() : it->second;
}

// A study whose entries carry the begin and grouping, with `variables` in the voltage block.
struct Estudio {
    EstudioCalidad m;
    Cabecera c[4];
    Estudio(const TTiempo& b, int agrupacion, const TTiempo& e = T(2040, 1, 1)) {
        for (auto& x : c)
            fxtest::limites(x, b, e, agrupacion);
        // The limits that the tests' values are chosen against: a band of 10 % on either side of
        // 230.0 V runs from 207 to 253 V, so 230 complies and 100 fails. Both marking thresholds
        // are off with -1. The other blocks allow a Plt of 1.000 and an unbalance of 2.0 %.
        c[0].en(1, 90).en(2, 10).en(3, 10).en(4, 2300).en(5, -1).en(6, -1);
        c[1].en(1, 95).en(2, 1000).en(3, 7200);
        c[3].en(1, 95).en(2, 20);
    }
    // Call this after the variables are added. The four numbers say how many variables belong to
    // voltage, flicker, harmonics and unbalance, in that order, and the variables must have been
    // added in the same order. The period count comes last because it reads the grouping from word
    // 20 of entry 0, which has to be selected first.
    void listo(const int (&triples)[4]) {
        fxtest::parametros(m, c, triples);
        m.CalcularBloques();
        m.Parametros.Posicionar(0);
        m.ContarPeriodos(m.Parametros.DameDouble(20), true);
    }
    std::string nombre(int p) { return TextoPeriodo(m, p, texto); }
};

TEST(TextoPeriodo, AgreesWithPythonDatetime) {
    if (!fxtest::havePeer(FXTEST_PYTHON)) GTEST_SKIP() << "no " << FXTEST_PYTHON;
    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                              "/tests/views/quality/periodos_oracle.py 33",
                          &salida),
              0);
    std::istringstream lineas(salida);
    int casos = 0;
    for (std::string linea; std::getline(lineas, linea);) {
        std::istringstream l(linea);
        int g, y, mo, d, h, p;
        std::string igual;
        // A line of the oracle holds the grouping, the begin as year, month, day and hour, the
        // period, one word that the test does not use, and then the expected name.
        ASSERT_TRUE(l >> g >> y >> mo >> d >> h >> p >> igual);
        std::string esperado;
        // The name contains spaces, so the rest of the line is taken whole and the separating
        // space in front of it is dropped.
        std::getline(l, esperado);
        esperado.erase(0, 1);
        Estudio s(T(y, mo, d, h), g);
        s.listo({0, 0, 0, 0});
        // The bracket shows the current period and the total, not the period asked for. Fixing the
        // last period at 0 keeps the total at 1 whatever the length of the study.
        s.m.UltimoPeriodo = 0;
        EXPECT_EQ(s.nombre(p), esperado) << linea;
        ++casos;
    }
    // The exact count catches an oracle that prints too little, which the loop alone would accept.
    EXPECT_EQ(casos, 800);
}

TEST(TextoPeriodo, NamesOfTheEdgeCases) {
    struct Caso {
        const char* nombre;
        TTiempo b;
        int agrupacion;
        bool finIntervalo; // a variable stamped at the begin, its stamps ending their intervals
        int periodo;
        std::string esperado;
    };
    // Periods are counted from the one holding the begin, not in steps from its day: from 15
    // March, month 9 is December and month 10 is January of the next year. A stamp that ends its
    // interval belongs to the period before when it lies exactly on a boundary, so 1 February
    // 00:00 names January; one second past the boundary it names the period it lies in. Weeks run
    // from Monday to Sunday, so 2 January 2008 falls in the week from 31 December.
    const Caso casos[] = {
        {"month 9 from 15 March", T(2007, 3, 15), 1, false, 9, "Month [1/1]: December, 2007"},
        {"month 10 from 15 March", T(2007, 3, 15), 1, false, 10, "Month [1/1]: January, 2008"},
        {"end-stamped from 1 February", T(2007, 2, 1), 1, true, 0, "Month [1/1]: January, 2007"},
        {"end-stamped from 1 February, next", T(2007, 2, 1), 1, true, 1, "Month [1/1]: February, 2007"},
        {"end-stamped from 1 January", T(2007, 1, 1), 1, true, 0, "Month [1/1]: December, 2006"},
        {"end-stamped yearly", T(2007, 1, 1), 0, true, 0, "Year [1/1]: 2006"},
        {"not on a boundary", T(2007, 1, 1, 0, 0, 1), 0, true, 0, "Year [1/1]: 2007"},
        {"week across the year", T(2008, 1, 2), 2, false, 0,
         "Week 1, 2007 - 2008 [1/1]: From 31, December To 6, January"},
        {"end-stamped Monday", T(2008, 1, 7), 2, true, 0,
         "Week 1, 2007 - 2008 [1/1]: From 31, December To 6, January"},
        {"hour into the new year", T(2007, 12, 31, 23), 4, false, 1, "Hour [1/1]: 1, January, 2008 00:00:00"},
        {"end-stamped hour", T(2007, 12, 31, 23), 4, true, 0, "Hour [1/1]: 31, December, 2007 22:00:00"},
        {"leap day", T(2008, 2, 28), 3, false, 1, "Day [1/1]: 29, February, 2008"},
        {"after the leap day", T(2008, 2, 28), 3, false, 2, "Day [1/1]: 1, March, 2008"},
        {"end-stamped day", T(2008, 3, 1), 3, true, 0, "Day [1/1]: 29, February, 2008"},
        {"none", T(2008, 3, 1), 5, false, 7, "None"},
        {"unknown grouping", T(2008, 3, 1), 9, false, 0, "None"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        Estudio s(k.b, k.agrupacion);
        // One reading at the begin is enough here: it is what tells the study whether stamps start
        // or end their intervals.
        Variable v;
        v.tiempos = {k.b};
        v.valores = {230};
        v.finIntervalo = k.finIntervalo ? 1 : 0;
        fxtest::anadir(s.m, v);
        s.listo({1, 0, 0, 0});
        s.m.PeriodoActual = 0;
        s.m.UltimoPeriodo = 0;
        EXPECT_EQ(s.nombre(k.periodo), k.esperado);
    }
}

TEST(TextoPeriodo, TheSummaryDropsTheBrackets) {
    // The period is passed counted from 0 and shown counted from 1, so 2 becomes (3). A name
    // without brackets, such as None, just gets the number added.
    EXPECT_EQ(TextoPeriodoResumen("Month [3/12]: March, 2007", 2), "Month: March, 2007 (3)");
    EXPECT_EQ(TextoPeriodoResumen("None", 0), "None (1)");
    // With false the row name is the text before the parenthesis, trimmed and in capitals, and it
    // is empty when nothing stands before the parenthesis or there is none. With true it is the
    // text inside the parenthesis.
    EXPECT_EQ(NombreFila("line 1 (L1)", false), "LINE 1");
    EXPECT_EQ(NombreFila("(L1) x", false), "");
    EXPECT_EQ(NombreFila("V1", false), "");
    EXPECT_EQ(NombreFila("H (site a) x", true), "SITE A");
    // The capitals must cover accented letters of the single-byte code page too: e9 becomes c9.
    EXPECT_EQ(NombreFila("caf\xe9 (L1)", false), "CAF\xc9");
}

// Daily periods over three days of hourly voltages of two files' rows ("A" and "B") and one unbalance row.
struct Resumen : Estudio {
    Resumen() : Estudio(T(2006, 3, 1), 3, T(2006, 3, 3, 23)) {}
    // Adds one variable with one value a day, repeated for 24 hourly records from 1 March. Fewer
    // than three values leave the later days without records. The block it ends up in is decided
    // by the counts later given to listo, so unbalance variables are added through here as well.
    void tension(const std::string& nombre, std::vector<double> porDia, int tag, int fase = 0) {
        Variable v;
        v.tiempos = fxtest::serie(T(2006, 3, 1), 3600, static_cast<int>(porDia.size()) * 24);
        for (double x : porDia)
            for (int h = 0; h < 24; ++h)
                v.valores.push_back(x);
        v.fase = fase;
        fxtest::anadir(m, v);
        // The length includes the terminating zero. One name is added for each variable, which
        // keeps names and definitions at the same index.
        m.Nombres.EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size() + 1), TIPO_TEXTO);
        int32_t def[13] = {};
        def[2] = 3600;
        def[11] = fase;
        def[12] = tag;
        // The definition carries the tag of its file.
        m.Definiciones.Posicionar(m.Definiciones.ObtNumArrays() - 1);
        m.Definiciones.ObtArray()->CopiarContenido(sizeof def, def);
    }
};

TEST(CalcularResumen, ListsTheFailingPeriodsOfEachRow) {
    Resumen s;
    s.tension("A (L1)", {230, 100, 230}, 1, 0); // fails on day 2
    s.tension("A (L2)", {230, 230, 230}, 2, 1); // complies every day: day 2 still fails for the row
    s.tension("B (L1)", {230, 230, 230}, 3, 0);
    s.tension("U (x)", {1, 1, 1}, 3);
    s.tension("U (y)", {1, 1, 1}, 4); // the second unbalance variable of one file: judged as well
    // The first three variables become voltages and the last two unbalances, which is why the U
    // variables are added last.
    s.listo({3, 0, 0, 2});
    ASSERT_EQ(s.m.UltimoPeriodo, 2);
    const std::vector<FilaResumen> r = CalcularResumen(s.m, texto);
    // Five variables give three rows, since those named A share one row and those named U another.
    // A row gets one item for each failing period, or a single item when none fails.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].nombre, "A");
    EXPECT_EQ(r[0].periodo, "Day: 2, March, 2006 (2)");
    EXPECT_EQ(r[0].columnas[0], "No");
    // Column 0 is voltage and column 4 unbalance. A block in which the row has no variable reads
    // as data not found, not as complying.
    EXPECT_EQ(r[0].columnas[1], "Data not found");
    EXPECT_EQ(r[1].nombre, "B");
    EXPECT_EQ(r[1].periodo, "All file is correct");
    EXPECT_EQ(r[1].columnas[0], "Yes");
    EXPECT_EQ(r[1].columnas[4], "Data not found");
    // The unbalance row has data only for unbalance, and it complies.
    EXPECT_EQ(r[2].nombre, "U");
    EXPECT_EQ(r[2].periodo, "All file is correct");
    EXPECT_EQ(r[2].columnas[4], "Yes");
}

TEST(CalcularResumen, EveryUnbalanceVariableIsJudged) {
    struct Caso {
        const char* que;
        std::vector<double> primera, segunda;
        std::vector<std::string> periodos; // the U row's items
    };
    // The limit is 2.0 %, so 5 fails and 1 complies. A day fails for the row as soon as one of its
    // two variables fails, so failures on day 2 of the first and day 3 of the second give two
    // items.
    const Caso casos[] = {
        {"the second beyond 2 % every day", {1, 1, 1}, {5, 5, 5},
         {"Day: 1, March, 2006 (1)", "Day: 2, March, 2006 (2)", "Day: 3, March, 2006 (3)"}},
        {"the first beyond on day 2, the second on day 3", {1, 5, 1}, {1, 1, 5},
         {"Day: 2, March, 2006 (2)", "Day: 3, March, 2006 (3)"}},
        {"both within", {1, 1, 1}, {1, 1, 1}, {"All file is correct"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Resumen s;
        s.tension("U (Unbalance: Vn)", c.primera, 3);
        s.tension("U (Unbalance: In)", c.segunda, 4);
        s.listo({0, 0, 0, 2});
        const std::vector<FilaResumen> r = CalcularResumen(s.m, texto);
        ASSERT_EQ(r.size(), c.periodos.size());
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].nombre, "U");
            EXPECT_EQ(r[i].periodo, c.periodos[i]);
            EXPECT_EQ(r[i].columnas[4], c.periodos[i] == "All file is correct" ? "Yes" : "No");
        }
    }
}

TEST(CalcularResumen, ARowWithoutDataIsOutOfTheStudiedRange) {
    Resumen s;
    // -9999.9 is the no-data value: the 24 records exist but none counts, and the row must not
    // pass as correct.
    s.tension("A (L1)", {-9999.9}, 1);
    s.listo({1, 0, 0, 0});
    const std::vector<FilaResumen> r = CalcularResumen(s.m, texto);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].periodo, "Data out of studied range");
    EXPECT_EQ(r[0].columnas[0], "Data not found");
}

TEST(CalcularResumen, APeriodWithoutRecordsGivesNoItem) {
    Resumen s;
    s.tension("A (L1)", {100}, 1);           // the first day only: fails there, days 2 and 3 hold nothing
    s.tension("A (L1)", {230, 230, 230}, 1); // the same tag again: a row of its own
    s.listo({2, 0, 0, 0});
    const std::vector<FilaResumen> r = CalcularResumen(s.m, texto);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].periodo, "Day: 1, March, 2006 (1)");
    EXPECT_EQ(r[1].nombre, "A");
    EXPECT_EQ(r[1].periodo, "All file is correct");
}

// The summary's verdicts, the rule and search stamps found once per variable, against the result window's period by
// period over every grouping, stamps starting or ending their intervals, a missing day, no-data values and marks.
TEST(VeredictosPeriodos, AgreeWithTheWindowsPeriodByPeriod) {
    const int agrupaciones[] = {kAnyo, kMes, kSemana, kDia, kHora, kSinAgrupar};
    int juzgados = 0; // periods with a verdict
    for (int agrupacion : agrupaciones)
        for (int fin : {0, 1}) {
            SCOPED_TRACE("grouping " + std::to_string(agrupacion) + ", stamps ending their intervals " +
                         std::to_string(fin));
            Estudio s(T(2006, 3, 1), agrupacion, T(2006, 3, 20, 23, 59));
            s.c[0].en(7, 1);
            s.c[1].en(4, 1);
            s.c[3].en(3, 1);
            std::vector<TTiempo> t;
            // 20 days of 144 ten-minute stamps, from 00:10 on the 1st to 00:00 on the 21st. The
            // last one closes the final interval of the 20th when stamps end their intervals, and
            // lies past the end of the study when they start them.
            for (const TTiempo& x : fxtest::serie(T(2006, 3, 1, 0, 10), 600, 20 * 144))
                if (x.Dia != 5) t.push_back(x);
            auto variable = [&](int fase, auto valor) {
                Variable v;
                v.tiempos = t;
                v.fase = fase;
                v.finIntervalo = fin;
                for (size_t i = 0; i < t.size(); ++i) {
                    // The steps 77, 31, 43 and 50 differ so that no-data values, marks and low
                    // voltages fall on changing records and meet only now and then.
                    v.valores.push_back(i % 77 == 0 ? -9999.9 : valor(i));
                    v.marcas.push_back(i % 31 == 0 ? 0x02 : i % 43 == 0 ? 0x01 : 0);
                }
                fxtest::anadir(s.m, v);
            };
            for (int fase = 0; fase < 3; ++fase)
                variable(fase, [](size_t i) { return i % 50 == 0 ? 190.0 : 230.0 + double(i % 7); });
            for (int fase = 0; fase < 3; ++fase)
                variable(fase, [](size_t i) { return 0.5 + 0.1 * double(i % 13); });
            variable(0, [](size_t i) { return 1 + 0.3 * double(i % 5); });
            s.listo({3, 3, 0, 1});
            const int periodos = s.m.UltimoPeriodo + 1;
            for (const VariableEstudio& x : s.m.VariablesEstudio()) {
                std::vector<int32_t> esperados;
                // The position is handed from one period's call to the next, so the periods are
                // asked for in ascending order and each variable starts again from 0.
                int posicion = 0;
                for (int p = 0; p < periodos; ++p) {
                    int32_t veredicto = kSinVeredicto;
                    double a, b, c, d, f;
                    const bool hay = x.bloque == kTension
                                         ? s.m.CalcularTension(x.indice, p, veredicto, a, b, c, d, f, posicion)
                                     : x.bloque == kFlicker
                                         ? s.m.CalcularFlicker(x.indice, p, veredicto, a, b, d, f, posicion)
                                         : s.m.CalcularDesequilibrio(x.indice, p, veredicto, a, b, d, f, posicion);
                    // When the call reports no data, whatever it left in the verdict is ignored.
                    esperados.push_back(hay ? veredicto : kSinVeredicto);
                    juzgados += hay && veredicto != kSinVeredicto;
                }
                EXPECT_EQ(s.m.VeredictosPeriodos(x.indice, x.bloque, periodos), esperados) << "variable " << x.indice;
            }
        }
    // Without this the comparison would also pass if both sides found no verdicts at all.
    EXPECT_GT(juzgados, 1000);
}

} // namespace

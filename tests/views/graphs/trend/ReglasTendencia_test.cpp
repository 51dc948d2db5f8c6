/*
 * Checks the rules that split a time series into pages and lay out a trend chart, and those that
 * merge series and compute Plt, by calling free functions on small built arrays. Most expected
 * values are written out by hand. The week pages and one Plt value are also worked out by a Python
 * script, written to a temporary folder and run, and the Plt series is compared sample by sample
 * with CalcularPlt. Those comparisons need /usr/bin/python3, and the Plt one numpy as well. The
 * tests share no state apart from the two small builders for times and pages.
 */
#include "tests/support/fxtest.h"
#include "views/graphs/trend/ReglasTendencia.h"
#include "views/shared/RutinasVista.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fx::trend::Pagina;

// The default of -1 for ms means that the time has no milliseconds, which is different from 0:
// such a time matches any millisecond in the cursor search.
TTiempo T(int a, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = -1) {
    return TTiempo(a, m, d, h, mi, s, ms);
}

// Each pair is the first and last sample index of a page, both included.
std::vector<Pagina> P(std::initializer_list<std::pair<int, int>> l) {
    std::vector<Pagina> v;
    for (auto [a, b] : l)
        v.push_back({a, b});
    return v;
}

TEST(PaginasTendencia, CalendarLevelsStartAPageWhereTheirFieldChanges) {
    // The last sample repeats the month, day and hour of the one before it in another year, so it
    // must open a page at each calendar level. Likewise sample 4 has the hour of sample 3 but a
    // later day, so level 3 has to compare more than the hour.
    const std::vector<TTiempo> t = {T(2024, 1, 31, 23), T(2024, 2, 1, 0), T(2024, 2, 1, 0, 30), T(2024, 2, 1, 1),
                                    T(2024, 2, 2, 1), T(2025, 2, 2, 1)};
    struct Caso {
        int nivel;
        std::vector<Pagina> esperado;
    } casos[] = {
        {0, P({{0, 0}, {1, 4}, {5, 5}})},
        {2, P({{0, 0}, {1, 3}, {4, 4}, {5, 5}})},
        {3, P({{0, 0}, {1, 2}, {3, 3}, {4, 4}, {5, 5}})},
        {4, {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fx::trend::PaginasPorNivel(c.nivel, t, {}), c.esperado) << "level " << c.nivel;
}

// Weeks against Python's calendar: a page starts where a Monday is crossed or more than six days pass.
TEST(PaginasTendencia, WeeksMatchPythonDatetime) {
    std::vector<TTiempo> t;
    std::ostringstream fechas;
    int a = 2023, m = 12, d = 20;
    // The steps in days mix short ones that stay within a week, short ones that pass a Monday, and
    // steps of a week or more. They also carry the dates over the end of 2023.
    const int saltos[] = {1, 1, 2, 3, 1, 6, 7, 1, 4, 9, 1, 1, 1, 5, 2, 14, 1, 3, 6};
    for (int s : saltos) {
        t.push_back(T(a, m, d, 12));
        fechas << a << "-" << m << "-" << d << " ";
        TTiempo n = T(a, m, d, 12);
        // Adding days to a full date lets TTiempo handle the ends of months and years, and the
        // fields are then read back for the next round.
        n.SumarDias(s);
        a = n.Anyo;
        m = n.Mes;
        d = n.Dia;
    }
    // For each neighbouring pair of dates the script looks at the days after the first up to and
    // including the second. From Sunday 24 to Wednesday 27 December it meets Monday 25, so sample
    // 4 starts a page.
    const std::string script =
        "import sys,datetime\n"
        "ds=[datetime.date(*map(int,x.split('-'))) for x in sys.argv[1:]]\n"
        "st=[0]\n"
        "for i in range(1,len(ds)):\n"
        "  a,b=ds[i-1],ds[i]\n"
        "  mon=any((a+datetime.timedelta(k)).weekday()==0 for k in range(1,(b-a).days+1))\n"
        "  if mon or (b-a).days>6: st.append(i)\n"
        "print(' '.join(map(str,st)))\n";
    fxtest::TempDir dir;
    fxtest::writeText(dir / "w.py", script);
    std::string salida;
    ASSERT_EQ(fxtest::run("/usr/bin/python3 " + (dir / "w.py").string() + " " + fechas.str(), &salida), 0);
    std::vector<int> inicios;
    std::istringstream in(salida);
    for (int k; in >> k;)
        inicios.push_back(k);
    std::vector<Pagina> esperado;
    // The script prints page starts only. A page ends one sample before the next start, and the
    // last one ends at the last sample.
    for (size_t k = 0; k < inicios.size(); ++k)
        esperado.push_back(
            {inicios[k], k + 1 < inicios.size() ? inicios[k + 1] - 1 : static_cast<int>(t.size()) - 1});
    EXPECT_EQ(fx::trend::PaginasPorNivel(1, t, {}), esperado);
}

TEST(PaginasTendencia, RecordingIntervalsMatchStartAndTheRunOfTheEnd) {
    const std::vector<TTiempo> t = {T(2024, 1, 1, 0), T(2024, 1, 1, 1), T(2024, 1, 1, 1), T(2024, 1, 1, 2),
                                    T(2024, 1, 1, 3), T(2024, 1, 1, 4)};
    // Pairs: [0:00, 1:00] (two samples at 1:00), [2:00, 3:00], then one never matched.
    const std::vector<TTiempo> pares = {T(2024, 1, 1, 0), T(2024, 1, 1, 1), T(2024, 1, 1, 2),
                                        T(2024, 1, 1, 3), T(2024, 1, 1, 4), T(2024, 1, 1, 9)};
    // The first interval ends at 1:00, a time that two samples have, so its page runs on to index
    // 2. The last interval starts at sample 5, but no sample has its end time of 9:00, and the
    // page holds just that sample.
    EXPECT_EQ(fx::trend::PaginasIntervalos(t, pares), P({{0, 2}, {3, 4}, {5, 5}}));
    // One interval: no page table.
    EXPECT_TRUE(fx::trend::PaginasIntervalos(t, {T(2024, 1, 1, 0), T(2024, 1, 1, 4)}).empty());
    // Level 5 is the one that uses the interval list, which the calendar levels above were given
    // empty.
    EXPECT_EQ(fx::trend::PaginasPorNivel(5, t, pares).size(), 3u);
}

TEST(PaginasTendencia, CursorSamplesAreFoundToTheMillisecond) {
    const std::vector<TTiempo> t = {T(2024, 1, 1, 0, 0, 0, 500), T(2024, 1, 1, 0, 0, 1, 250), T(2024, 1, 1, 0, 0, 2)};
    // A difference of 1 ms is accepted and one of 3 ms is not. With the last argument false, the
    // same 3 ms no longer matter.
    EXPECT_EQ(fx::trend::BuscarMuestra(t, T(2024, 1, 1, 0, 0, 1, 251), true), 1);
    EXPECT_EQ(fx::trend::BuscarMuestra(t, T(2024, 1, 1, 0, 0, 1, 253), true), -1);
    EXPECT_EQ(fx::trend::BuscarMuestra(t, T(2024, 1, 1, 0, 0, 1, 253), false), 1);
    EXPECT_EQ(fx::trend::BuscarMuestra(t, T(2024, 1, 1, 0, 0, 2, 900), true), 2); // the sample has none
    EXPECT_TRUE(fx::trend::MismoMilisegundo(-1, 5));
    EXPECT_FALSE(fx::trend::MismoMilisegundo(3, 5));
}

TEST(ReglasTendencia, GapSpanLegendAndAxes) {
    // A 600 s record period gives a gap span of 602 s: points 603 s apart are not joined.
    EXPECT_DOUBLE_EQ(fx::trend::AnchoHueco(602) * 86400.0, 603.0);
    // A negative span does not give a negative width but a gap of one second less than a day. The
    // function returns days, hence the factor 86400.
    EXPECT_DOUBLE_EQ(fx::trend::AnchoHueco(-5) * 86400.0, 86399.0);
    EXPECT_FLOAT_EQ(fx::trend::TamanyoLeyenda(1), 0.95f);
    EXPECT_FLOAT_EQ(fx::trend::TamanyoLeyenda(6), 0.75f);
    EXPECT_FLOAT_EQ(fx::trend::TamanyoLeyenda(12), 0.6f);

    // Only neighbouring series with the same unit share an axis. V, A, V therefore needs three
    // axes, while V, V, A needs two, the first holding two series.
    const auto ejes = fx::trend::EjesPorUnidad({"V", "A", "V"});
    ASSERT_EQ(ejes.size(), 3u);
    EXPECT_EQ(ejes[1].unidad, "A");
    const auto juntos = fx::trend::EjesPorUnidad({"V", "V", "A"});
    ASSERT_EQ(juntos.size(), 2u);
    EXPECT_EQ(juntos[0].series, 2);
    // The list gives the number of series on each axis, so with 2 and 1 the series 0 and 1 are on
    // axis 0 and series 2 is on axis 1.
    EXPECT_EQ(fx::trend::EjeDeSerie({2, 1}, 0), 0);
    EXPECT_EQ(fx::trend::EjeDeSerie({2, 1}, 1), 0);
    EXPECT_EQ(fx::trend::EjeDeSerie({2, 1}, 2), 1);
}

TEST(ReglasTendencia, PowerFactorCoordinate) {
    // A factor is drawn at its distance from 1 or -1, keeping its sign: 0.9 goes to 0.1 and -0.9
    // to -0.1. Values beyond 1, such as 1.5 and the no-data mark, pass through unchanged.
    const std::pair<double, double> casos[] = {{1, 0}, {0.9, 0.1}, {-0.9, -0.1}, {0, 1}, {-1, 0}, {1.5, 1.5},
                                               {kSinDato, kSinDato}};
    for (auto [v, c] : casos) {
        EXPECT_NEAR(fx::trend::CoordenadaFP(v), c, 1e-12) << v;
        // The same function also converts back. For -1 it cannot: -1 goes to 0, and 0 goes back to
        // 1.
        if (v != 0 && v != -1) { EXPECT_NEAR(fx::trend::CoordenadaFP(fx::trend::CoordenadaFP(v)), v, 1e-12) << v; }
    }
}

TEST(ReglasTendencia, PowerFactorGridLines) {
    // A zoom of 0.1 - 0.5 (all above 0): eleven lines from its bottom, labelled 0.9 down to 0.5.
    const auto arriba = fx::trend::LineasFP(0.1, 0.5);
    ASSERT_EQ(arriba.size(), 11u);
    EXPECT_EQ(arriba.front().etiqueta, "|L0.9000");
    EXPECT_EQ(arriba.back().etiqueta, "|L0.5000");
    // Eleven lines over 0.1 to 0.5 are 0.04 apart, so index 5 lies at 0.1 + 5 × 0.04 = 0.3.
    EXPECT_NEAR(arriba[5].valor, 0.3, 1e-12);
    for (const auto& l : arriba) {
        EXPECT_EQ(l.color, fx::trend::Rgb(10, 100, 10));
        EXPECT_EQ(l.tipo, 2);
    }
    // Across 0: the zero line in its own colour; a line above 1 has no number, one at 1 is power factor 0.
    const auto cruce = fx::trend::LineasFP(-0.5, 1.5);
    int ceros = 0;
    for (const auto& l : cruce) {
        EXPECT_GE(l.valor, -0.5 - 1e-12);
        EXPECT_LE(l.valor, 1.5 + 1e-12);
        if (l.valor == 0.0) {
            ++ceros;
            EXPECT_EQ(l.color, fx::trend::Rgb(100, 50, 50));
            EXPECT_EQ(l.tipo, 0);
        }
        if (l.valor > 1.0) { EXPECT_EQ(l.etiqueta, "|L"); }
        if (std::fabs(l.valor - 1.0) < 1e-9) { EXPECT_EQ(l.etiqueta, "|L0.0000"); }
    }
    EXPECT_EQ(ceros, 1);
    // The zero line, two below it and seven above it fit steps of 0.2 counted out from 0: -0.4 and
    // -0.2, then 0.2 to 1.4. The ends -0.5 and 1.5 get no line because they are not on a step.
    EXPECT_EQ(cruce.size(), 1u + 2u + 7u);
    // A flat range: only the zero line.
    EXPECT_EQ(fx::trend::LineasFP(0, 0).size(), 1u);
}

TEST(ReglasTendencia, InformationTextBlock) {
    fx::trend::Informacion i;
    i.act = "Act";
    i.desde = "From";
    i.hasta = "To";
    i.maximo = "Maximum";
    i.minimo = "Minimum";
    i.cursor = "C";
    i.primero = "F";
    i.ultimo = "L";
    i.valor = "230.1";
    i.vMaximo = "231.0";
    i.vMinimo = "?";
    i.conUnidad = true;
    i.unidad = "V";
    auto b = fx::trend::TextoInformacion(i);
    // Bars separate lines and tabs separate blocks. The "?" of the minimum is passed on as text
    // and still gets its unit.
    EXPECT_EQ(b.texto, "Act : 230.1 (V)|Maximum : 231.0 (V)|Minimum : ? (V)\tAct : C|From : F|To : L\t | | \t");
    EXPECT_EQ(b.lineas, 3);
    i.conUnidad = false;
    i.seleccion = true;
    i.textoSeleccion = "Selected Variable: ";
    i.etiqueta = "U1";
    b = fx::trend::TextoInformacion(i);
    // Without units the brackets vanish entirely. The selected variable adds a block of its own
    // and raises the line count from 3 to 4.
    EXPECT_EQ(b.texto, "Act : 230.1|Maximum : 231.0|Minimum : ?\tAct : C|From : F|To : L\t | Selected Variable: U1 | \t | | \t");
    EXPECT_EQ(b.lineas, 4);
}

TEST(ReglasTendencia, PointColoursAfterAGapTakeTheBackground) {
    const int32_t fondo = 0x111111;
    std::vector<double> y = {1, kSinDato, 2, 3, kSinDato, 4};
    std::vector<int32_t> c = {0, fondo, 0, 0, 5, 0};
    fx::trend::ColorearPuntos(c, y, {0xA, 0xB}, 3, fondo);
    // With 3 samples per series, index 2 follows a gap in the background colour and takes that
    // colour, so no line is drawn across the gap. Index 5 also follows a gap, but that one is
    // coloured 5, so it gets the series colour. Index 3 opens the second series and does not look
    // back into the first.
    EXPECT_EQ(c, (std::vector<int32_t>{0xA, fondo, fondo, 0xB, 5, 0xB}));
}

TEST(ReglasTendencia, MergeCarriesMarksAndFillsNoData) {
    std::vector<fx::trend::SerieTemporal> s(2);
    s[0] = {{1, 2, 3}, {T(2024, 1, 1, 0), T(2024, 1, 1, 1), T(2024, 1, 1, 3)}, {1, 0, 4}};
    s[1] = {{10, 20}, {T(2024, 1, 1, 1), T(2024, 1, 1, 2)}, {}};
    // The two series have samples at 0:00, 1:00 and 3:00 and at 1:00 and 2:00, which makes four
    // distinct times. Both series are rewritten in place to that length.
    ASSERT_EQ(FusionarSeries(s), 4);
    EXPECT_EQ(s[0].valores, (std::vector<double>{1, 2, kSinDato, 3}));
    EXPECT_EQ(s[1].valores, (std::vector<double>{kSinDato, 10, 20, kSinDato}));
    // The mark 4 moves with its sample from index 2 to index 3, and the filled-in place gets 0.
    // The second series came without marks and ends up with four zeros.
    EXPECT_EQ(s[0].marcas, (std::vector<uint8_t>{1, 0, 0, 4}));
    EXPECT_EQ(s[1].marcas, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(s[1].tiempos[2] == T(2024, 1, 1, 2));
}

// Ten-minute Pst with a 7200 s window: the running sums give what CalcularPlt gives sample by sample.
TEST(PltTendencia, RunningSumsAgreeWithCalcularPltAndNumpy) {
    fx::trend::SerieTemporal s;
    TTiempo t = T(2024, 3, 1, 0);
    std::ostringstream pst;
    for (int k = 0; k < 60; ++k) {
        // Gives values from 0.3 to 0.8 that differ within any 11 samples in a row, so a window
        // shifted by one sample would change the result.
        const double v = 0.3 + 0.05 * ((k * 7) % 11);
        s.valores.push_back(v);
        s.tiempos.push_back(t);
        s.marcas.push_back(k == 40 ? 4 : 0);
        t.SumarSegundos(k == 30 ? 1200 : 600); // a gap after sample 30
        char b[32];
        // to_chars writes the shortest text that reads back as the same double, so Python works on
        // identical numbers.
        const auto r = std::to_chars(b, b + sizeof b, v);
        pst << std::string(b, r.ptr) << ' ';
    }
    for (int descartar : {0, 1})
        for (int selector : {0, 1}) {
            const auto plt = fx::trend::CalcularValoresPlt(s, 7200, 600, descartar, selector);
            for (int i = 0; i < 60; ++i) {
                double esperado = -1;
                // The 12 is the number of ten-minute samples in 7200 s. A return value other than
                // 1 means no result, which the series version has to show as kSinDato.
                const int r = CalcularPlt(i, s.valores.data(), s.tiempos.data(), 12, s.marcas.data(), descartar, 7200,
                                          selector, &esperado);
                if (r == 1)
                    EXPECT_NEAR(plt[i], esperado, 1e-12 * esperado) << i;
                else
                    EXPECT_EQ(plt[i], kSinDato) << i;
            }
        }
    const auto plt = fx::trend::CalcularValoresPlt(s, 7200, 600, 0, 0);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(plt[i], kSinDato);
    // Sample 11 is the first with a full window of 12 samples, 0 to 11.
    EXPECT_NE(plt[11], kSinDato);
    // Sample 31 comes 1200 s after sample 30, so the 7200 s up to it hold only samples 21 to 31.
    EXPECT_EQ(plt[31], kSinDato); // the gap leaves 11 samples in the window
    const auto flagged = fx::trend::CalcularValoresPlt(s, 7200, 600, 1, 1);
    // Sample 40 carries a mark and lies in the window 34 to 45. When marked samples are discarded,
    // selector 1 gives no value here, while selector 0 still gives one.
    EXPECT_EQ(flagged[45], kSinDato);
    EXPECT_NE(fx::trend::CalcularValoresPlt(s, 7200, 600, 1, 0)[45], kSinDato);

    fxtest::TempDir dir;
    // Plt is the cube root of the mean of the cubes. The script receives the 60 values but uses
    // the first 12, the window that ends at sample 11.
    fxtest::writeText(dir / "p.py", "import sys,numpy\np=numpy.array([float(x) for x in sys.argv[1:]])\n"
                                    "print(repr(float(numpy.cbrt(numpy.mean(p[0:12]**3)))))\n");
    std::string salida;
    ASSERT_EQ(fxtest::run("/usr/bin/python3 " + (dir / "p.py").string() + " " + pst.str(), &salida), 0);
    // If the output cannot be read as a number this stays 0, and the comparison fails.
    double numpy = 0;
    std::from_chars(salida.data(), salida.data() + salida.size(), numpy);
    EXPECT_NEAR(plt[11], numpy, 1e-12 * plt[11]);
}

TEST(PltTendencia, NoDataAndABadPeriodGiveNoPlt) {
    fx::trend::SerieTemporal s;
    TTiempo t = T(2024, 3, 1, 0);
    for (int k = 0; k < 20; ++k) {
        // The single no-data sample at 15 lies in the windows of samples 15 to 19, so none of them
        // has a Plt. Sample 14 still has a full window of ones, whose Plt is 1.
        s.valores.push_back(k == 15 ? kSinDato : 1.0);
        s.tiempos.push_back(t);
        t.SumarSegundos(600);
    }
    const auto plt = fx::trend::CalcularValoresPlt(s, 7200, 600, 0, 0);
    EXPECT_NEAR(plt[14], 1.0, 1e-12);
    for (int i = 15; i < 20; ++i)
        EXPECT_EQ(plt[i], kSinDato) << i;
    // A period of zero or below cannot give a number of samples per window, so the whole series
    // must come back as no data.
    for (int periodo : {0, -600})
        for (double v : fx::trend::CalcularValoresPlt(s, 7200, periodo, 0, 0))
            EXPECT_EQ(v, kSinDato);
    // A window shorter than the period: n = 0, no Plt.
    for (double v : fx::trend::CalcularValoresPlt(s, 300, 600, 0, 0))
        EXPECT_EQ(v, kSinDato);
}

} // namespace

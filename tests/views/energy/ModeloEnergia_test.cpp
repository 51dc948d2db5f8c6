/*
 * Tests the model that turns running counter readings into energy per year, month, day and hour.
 * Series are built by hand or by a generator and given to a ModeloEnergia; CalcularPeriodo then
 * selects a level and a period, and the results, totals, labels and zoom steps read afterwards
 * belong to that view until the next call. Expected values come from three sources: figures worked
 * out by hand, a Python script run during the test, and a stored file of golden values.
 */
#include "views/energy/ModeloEnergia.h"

#include "platform/numbers.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace fx::energia;

namespace {

struct Muestra {
    TTiempo t;
    double v;
};

// Builds a series in which stamp k belongs to reading k; the two lists must stay the same length.
// The three decimals show up in the subtitles, as in "(0.000 kWh)".
SerieEnergia serie(const std::vector<Muestra>& muestras, const std::string& unidad = "Wh") {
    SerieEnergia s;
    s.unidad = unidad;
    s.nombre = "E " + unidad;
    s.decimales = 3;
    for (const Muestra& m : muestras) {
        s.tiempos.push_back(m.t);
        s.lecturas.push_back(m.v);
    }
    return s;
}

// The time of day comes first and the date defaults to 10 June 2024, so most cases name only the
// hour and minute. A date given in full reads day, month, year.
TTiempo h(int hora, int minuto, int dia = 10, int mes = 6, int anyo = 2024) {
    return TTiempo(anyo, mes, dia, hora, minuto, 0, -1);
}

// Runs the reference script and returns its output line by line. A failing script throws, so it
// cannot pass for one that had nothing to say. Some commands are run for the files they write, and
// their lines are then ignored.
std::vector<std::string> oracle(const std::string& args) {
    std::string out;
    const std::string cmd = std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                            "/tests/views/energy/energia_oracle.py " + args;
    if (fxtest::run(cmd, &out) != 0) throw std::runtime_error("the reference script failed: " + cmd);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A word that is not a number becomes -1 instead of being skipped, so the later values keep their
// positions.
std::vector<double> numeros(const std::string& linea) {
    std::istringstream in(linea);
    std::vector<double> v;
    for (std::string w; in >> w;) v.push_back(fx::numbers::parseDouble(w).value_or(-1));
    return v;
}

} // namespace

// The split of increases between sub-periods; values in Wh with the multiplier 1.
TEST(EnergyPerPeriod, EdgeCases) {
    // Levels run from 0 to 3: years of the whole recording, months of a year, days of a month,
    // hours of a day. A drop in the counter adds nothing: readings 0, 2, 1, 4 within an hour give
    // 2 + 3 = 5.
    struct Caso {
        const char* nombre;
        std::vector<Muestra> muestras;
        int nivel;
        int periodo;
        std::vector<std::pair<int, double>> esperado; // point -> energy; every other point 0
    };
    // Days count from 0 at 1 January of the first year with data, so the five full months before
    // June give 152 and the ninth day after the first makes 161.
    const int junio10 = 31 + 29 + 31 + 30 + 31 + 9; // day index of 10 June 2024
    // An increase is spread evenly over its interval, but only the sub-periods at its two ends
    // receive their part. From 10:30 to 13:30 a rise of 30 is 10 an hour: hours 10 and 13 get 5
    // each, while 11 and 12 stay at 0. Across a month end, 2 units from 23:00 to 01:00 split 1 and
    // 1. In the century case 1900 gets 365 of the 36524 days of the interval, and the last 10
    // units fall in point 100, the year 2000.
    const Caso casos[] = {
        {"sample exactly at an hour start",
         {{h(10, 30), 0}, {h(10, 45), 1}, {h(11, 0), 2}, {h(11, 30), 4}}, kNivelHoras, junio10,
         {{10, 2}, {11, 2}}},
        {"reset first in its hour: the after-part is clamped to the whole increase",
         {{h(10, 0), 0}, {h(10, 30), 5}, {h(11, 15), 1}, {h(11, 45), 3}}, kNivelHoras, junio10,
         {{10, 5}, {11, 2}}},
        {"reset inside an hour",
         {{h(10, 0), 0}, {h(10, 20), 2}, {h(10, 40), 1}, {h(10, 50), 4}}, kNivelHoras, junio10, {{10, 5}}},
        {"hours without a sample inside a long interval",
         {{h(10, 30), 0}, {h(13, 30), 30}}, kNivelHoras, junio10, {{10, 5}, {13, 5}}},
        {"equal stamps after a dropped step: the whole increase",
         {{h(10, 50), 5}, {h(11, 10), 3}, {h(11, 10), 4}}, kNivelHoras, junio10, {{11, 1}}},
        {"end of a 30-day month",
         {{h(23, 0, 30, 4), 0}, {h(1, 0, 1, 5), 2}}, kNivelMeses, 0, {{3, 1}, {4, 1}}},
        {"end of February",
         {{h(23, 0, 28, 2, 2023), 0}, {h(1, 0, 1, 3, 2023), 2}}, kNivelMeses, 0, {{1, 1}, {2, 1}}},
        {"end of a leap February",
         {{h(23, 0, 29, 2), 0}, {h(1, 0, 1, 3), 2}}, kNivelMeses, 0, {{1, 1}, {2, 1}}},
        {"end of a 31-day month",
         {{h(23, 0, 31, 1), 0}, {h(1, 0, 1, 2), 2}}, kNivelMeses, 0, {{0, 1}, {1, 1}}},
        {"end of a 30-day month by days",
         {{h(18, 0, 30, 4), 0}, {h(12, 0, 1, 5), 18}}, kNivelDias, 3, {{29, 6}}},
        {"end of the year",
         {{h(22, 0, 31, 12, 2023), 0}, {h(2, 0, 1, 1, 2024), 4}}, kNivelAnyos, 0, {{0, 2}, {1, 2}}},
        {"days outside the coverage of the series",
         {{h(12, 0, 10), 0}, {h(12, 0, 12), 48}}, kNivelDias, 5, {{9, 12}, {11, 12}}},
        // A no-data reading is a position without a sample: the hours are those of the readings around it.
        {"a no-data reading inside a counter, by hours",
         {{h(0, 0), 0}, {h(1, 0), 10}, {h(2, 0), 20}, {h(3, 0), -9999.9}, {h(4, 0), 40}, {h(5, 0), 50}}, kNivelHoras,
         junio10, {{0, 10}, {1, 10}, {2, 10}, {4, 10}}},
        {"the same counter without that reading",
         {{h(0, 0), 0}, {h(1, 0), 10}, {h(2, 0), 20}, {h(4, 0), 40}, {h(5, 0), 50}}, kNivelHoras, junio10,
         {{0, 10}, {1, 10}, {2, 10}, {4, 10}}},
        {"a no-data reading inside a counter, by days",
         {{h(0, 0), 0}, {h(1, 0), 10}, {h(2, 0), 20}, {h(3, 0), -9999.9}, {h(4, 0), 40}, {h(5, 0), 50}}, kNivelDias, 5,
         {{9, 50}}},
        {"a no-data first reading",
         {{h(0, 0), -9999.9}, {h(1, 0), 10}, {h(2, 0), 20}}, kNivelDias, 5, {{9, 10}}},
        // More than 2^31 seconds between stamps (a wrong clock): the seconds are kept in full.
        {"stamps a century apart, by hours",
         {{h(0, 0, 1, 1, 1900), 0}, {h(0, 0, 1, 1, 2000), 100}, {h(1, 0, 1, 1, 2000), 110}}, kNivelHoras, 36524,
         {{0, 10}}},
        {"stamps a century apart, by years",
         {{h(0, 0, 1, 1, 1900), 0}, {h(0, 0, 1, 1, 2000), 100}, {h(1, 0, 1, 1, 2000), 110}}, kNivelAnyos, 0,
         {{0, 100.0 * 365 / 36524}, {100, 10}}},
    };
    for (const Caso& c : casos) {
        ModeloEnergia m({serie(c.muestras)}, 0, 0);
        m.CalcularPeriodo(c.nivel, c.periodo);
        // Points that a case does not list must be exactly empty, so energy put in the wrong place
        // fails as well as energy that is missing.
        std::vector<double> esperado(m.Puntos(), 0.0);
        double total = 0;
        for (const auto& [q, v] : c.esperado) {
            esperado[q] = v;
            // The total is the sum of the points shown, not the rise of the counter: the case with
            // hours lacking a sample expects 10, although the counter rose by 30.
            total += v;
        }
        ASSERT_EQ(m.Resultados().size(), esperado.size()) << c.nombre;
        for (int q = 0; q < m.Puntos(); ++q) EXPECT_NEAR(m.Resultados()[q], esperado[q], 1e-9) << c.nombre << " " << q;
        EXPECT_NEAR(m.Totales()[0], total, 1e-9) << c.nombre;
    }
}

TEST(EnergyPerPeriod, SeriesOfDifferentLengths) {
    ModeloEnergia m({serie({{h(10, 0), 0}, {h(11, 0), 1}, {h(12, 0), 2}, {h(13, 0), 3}}),
                     serie({{h(10, 0), 100}, {h(11, 0), 110}})},
                    0, 0);
    EXPECT_EQ(m.MaxMuestras(), 4);
    // The second series has two readings, so position 2 lies past its end and must read as no
    // data.
    EXPECT_EQ(m.Valor(1, 2), kSinDatoEnergia);
    // All the readings fall on one day, so the first view is that day by hours, hence 24 points.
    m.CalcularPeriodo(m.DameAgrupacionInicial(), m.DamePeriodoInicial());
    ASSERT_EQ(m.Puntos(), 24);
    EXPECT_DOUBLE_EQ(m.Totales()[0], 3);
    EXPECT_DOUBLE_EQ(m.Totales()[1], 10);
    // Results lie series after series, at series * Puntos() + point. This is hour 10 of the second
    // series, where it rose from 100 to 110.
    EXPECT_DOUBLE_EQ(m.Resultados()[24 + 10], 10);
    EXPECT_DOUBLE_EQ(m.Resultados()[24 + 11], 0);
    // Hours without energy take part in the minimum, so it is 0 here and not 10.
    EXPECT_DOUBLE_EQ(m.Minimos()[1], 0);
    EXPECT_DOUBLE_EQ(m.Maximos()[1], 10);
}

TEST(EnergyPerPeriod, NoSampleGivesOneEmptyPeriod) {
    ModeloEnergia m({serie({}, "kWh")}, 0, 0);
    EXPECT_FALSE(m.HayDatos());
    EXPECT_EQ(m.DameAgrupacionInicial(), kNivelAnyos);
    // With no samples there is only the one yearly view, so this request for hours of day 7 has to
    // fall back to it instead of failing.
    m.CalcularPeriodo(kNivelHoras, 7);
    EXPECT_EQ(m.Nivel(), kNivelAnyos);
    EXPECT_EQ(m.NumPeriodos(), 1);
    EXPECT_EQ(m.Puntos(), 1);
    EXPECT_EQ(m.Totales(), std::vector<double>{0.0});
    EXPECT_FALSE(m.PuedeAcercar());
    EXPECT_EQ(m.Subtitulo(0), "(0.000 kWh)");
}

TEST(EnergyPerPeriod, FirstViewAndPeriodCounts) {
    struct Caso {
        TTiempo primero;
        TTiempo ultimo;
        int nivel;
        int periodo;
        std::vector<int> periodos; // N of levels 0-3
    };
    // The first view is the finest one that still holds all the data: several years give level 0,
    // one year 1, one month 2, one day 3. Periods are counted over whole calendar years, whatever
    // part the data covers: January 2022 to March 2024 gives 36 months and 365 * 3 + 1 days.
    // February is month 1, and 31 December 2023 is day 364.
    const Caso casos[] = {
        {h(0, 0, 1, 1, 2022), h(0, 0, 1, 3, 2024), 0, 0, {1, 3, 36, 365 * 3 + 1}},
        {h(0, 0, 5, 2, 2023), h(0, 0, 1, 9, 2023), 1, 0, {1, 1, 12, 365}},
        {h(0, 0, 5, 2, 2024), h(0, 0, 9, 2, 2024), 2, 1, {1, 1, 12, 366}},
        {h(3, 0, 1, 3, 2024), h(9, 0, 1, 3, 2024), 3, 31 + 29, {1, 1, 12, 366}},
        {h(3, 0, 31, 12, 2023), h(9, 0, 31, 12, 2023), 3, 364, {1, 1, 12, 365}},
    };
    for (const Caso& c : casos) {
        // The model is const: the first view and the period counts have to be ready after
        // construction, without a call to CalcularPeriodo.
        const ModeloEnergia m({serie({{c.primero, 0}, {c.ultimo, 1}})}, 0, 0);
        EXPECT_EQ(m.DameAgrupacionInicial(), c.nivel) << c.primero.Anyo << "-" << c.primero.Mes;
        EXPECT_EQ(m.DamePeriodoInicial(), c.periodo) << c.primero.Anyo << "-" << c.primero.Mes;
        for (int nivel = 0; nivel < 4; ++nivel) EXPECT_EQ(m.NumeroPeriodos(nivel), c.periodos[nivel]) << nivel;
    }
}

// The span of the data follows the stamps' fields, also where a wrong clock wrote an hour past the day's end
// (its seconds fall after the next day's first reading).
TEST(EnergyPerPeriod, SpanOfStampsOutsideTheCalendar) {
    struct Caso {
        std::vector<Muestra> muestras;
        TTiempo primero;
        TTiempo ultimo;
    };
    // Hour 25 of the 10th is 01:00 of the 11th in seconds, later than 00:30, yet by its fields it
    // belongs to the 10th and comes first. The last two cases put the earliest stamp at the end of
    // the list, so the span cannot be taken from the first and last readings.
    const Caso casos[] = {
        {{{h(25, 0, 10), 0}, {h(0, 30, 11), 1}, {h(0, 10, 11), 2}}, h(25, 0, 10), h(0, 30, 11)},
        {{{h(0, 30, 11), 0}, {h(25, 0, 10), 1}}, h(25, 0, 10), h(0, 30, 11)},
        {{{h(0, 30, 11), 0}, {h(0, 10, 11), 1}, {h(23, 0, 10), 2}}, h(23, 0, 10), h(0, 30, 11)},
    };
    for (const Caso& c : casos) {
        const ModeloEnergia m({serie(c.muestras)}, 0, 0);
        EXPECT_EQ(m.PrimerTiempo(), c.primero) << c.primero.Hora;
        EXPECT_EQ(m.UltimoTiempo(), c.ultimo) << c.primero.Hora;
    }
}

TEST(EnergyPerPeriod, ZoomOffsets) {
    ModeloEnergia m({serie({{h(0, 0, 1, 1, 2022), 0}, {h(0, 0, 1, 3, 2024), 1}})}, 0, 0);
    m.CalcularPeriodo(kNivelAnyos, 0);
    EXPECT_FALSE(m.PuedeAlejar());
    // Acercar and Alejar only say where to go, reckoned from the current view. Each step has to be
    // followed by CalcularPeriodo before the next is asked for.
    ModeloEnergia::Salto s = m.Acercar(2);
    EXPECT_EQ(s.nivel, 1);
    EXPECT_EQ(s.periodo, 2);
    m.CalcularPeriodo(s.nivel, s.periodo);
    s = m.Acercar(1); // February 2024
    EXPECT_EQ(s.nivel, 2);
    // Months count from January of the first year: 2 * 12 + 1 = 25 for February 2024.
    EXPECT_EQ(s.periodo, 25);
    m.CalcularPeriodo(s.nivel, s.periodo);
    EXPECT_EQ(m.Puntos(), 29);
    s = m.Acercar(28); // 29 February 2024
    EXPECT_EQ(s.nivel, 3);
    EXPECT_EQ(s.periodo, 365 * 2 + 31 + 28);
    m.CalcularPeriodo(s.nivel, s.periodo);
    EXPECT_FALSE(m.PuedeAcercar());

    s = m.Alejar();
    EXPECT_EQ(s.nivel, 2);
    EXPECT_EQ(s.periodo, 25);
    // Going back also returns the point that stands for the view just left, here the 29th, counted
    // from 0.
    EXPECT_EQ(s.punto, 28);
    m.CalcularPeriodo(s.nivel, s.periodo);
    s = m.Alejar();
    EXPECT_EQ(s.nivel, 1);
    EXPECT_EQ(s.periodo, 2);
    EXPECT_EQ(s.punto, 1);
    m.CalcularPeriodo(s.nivel, s.periodo);
    s = m.Alejar();
    EXPECT_EQ(s.nivel, 0);
    EXPECT_EQ(s.punto, 2);
}

TEST(EnergyPerPeriod, CalendarAgainstPython) {
    const ModeloEnergia m({serie({{h(0, 0, 1, 1, 1992), 0}, {h(0, 0, 31, 12, 2055), 1}})}, 0, 0);
    int comprobados = 0;
    for (const std::string& linea : oracle("calendario")) {
        // Each line is a tag and its numbers; everything up to the first blank is cut off before
        // reading them.
        const std::vector<double> n = numeros(linea.substr(linea.find(' ') + 1));
        if (linea.rfind("dia ", 0) == 0) {
            const TTiempo d = m.DameFechaDia(static_cast<int>(n[0]));
            EXPECT_EQ(d.Anyo, n[1]) << linea;
            EXPECT_EQ(d.Mes, n[2]) << linea;
            EXPECT_EQ(d.Dia, n[3]) << linea;
        } else if (linea.rfind("meses ", 0) == 0) {
            EXPECT_EQ(m.DiasMeses(static_cast<int>(n[0])), n[1]) << linea;
        } else if (linea.rfind("bisiestos ", 0) == 0) {
            // The count of leap years belongs to the span of the data, so each pair of years needs
            // a model of its own, with one reading in each.
            const ModeloEnergia r({serie({{h(0, 0, 1, 1, static_cast<int>(n[0])), 0},
                                          {h(0, 0, 1, 1, static_cast<int>(n[1])), 1}})},
                                  0, 0);
            EXPECT_EQ(r.AnyosBisiestos(), n[2]) << linea;
        }
        ++comprobados;
    }
    // Keeps the test from passing when the script prints little or nothing and the loop has hardly
    // anything to compare.
    EXPECT_GT(comprobados, 1800);
}

TEST(EnergyPerPeriod, LevelTexts) {
    ModeloEnergia m({serie({{h(0, 0, 1, 1, 2023), 0}, {h(0, 0, 1, 1, 2024), 8760}, {h(12, 0, 29, 2, 2024), 10000}},
                           "kWh")},
                    0, 0);
    m.CalcularPeriodo(kNivelAnyos, 0);
    EXPECT_EQ(m.Etiquetas(), "2023\t2024\t");
    EXPECT_EQ(m.Subtitulo(0), "(10000.000 kWh)");
    EXPECT_EQ(m.TituloEjeX(), "Years");
    m.CalcularPeriodo(kNivelMeses, 1);
    EXPECT_EQ(m.Puntos(), 12);
    EXPECT_EQ(m.Etiqueta(0), "January");
    EXPECT_EQ(m.Etiqueta(11), "December");
    // The counter goes from 8760 at the start of 2024 to 10000, which leaves 1240 for that year.
    EXPECT_EQ(m.Subtitulo(0), "2024 (1240.000 kWh)");
    EXPECT_EQ(m.TituloEjeX(), "Months");
    // Period 13 is 12 months of 2023 plus one, February 2024.
    m.CalcularPeriodo(kNivelDias, 13);
    EXPECT_EQ(m.Puntos(), 29);
    EXPECT_EQ(m.Etiqueta(28), "29");
    // Only the start is compared, because the amount is a share: February holds 28.5 of the 59.5
    // days between the last two readings.
    EXPECT_EQ(m.Subtitulo(0).substr(0, 14), "February 2024 ");
    EXPECT_EQ(m.TituloEjeX(), "Days");
    m.CalcularPeriodo(kNivelHoras, 365 + 31 + 28);
    // Hour labels run from 1 to 24 while the points run from 0 to 23, so point 0 is labelled "1".
    EXPECT_EQ(m.Etiquetas(), "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\t24\t");
    EXPECT_EQ(m.Subtitulo(0).substr(0, 17), "29 February 2024 ");
    EXPECT_EQ(m.TituloEjeX(), "Hours");
}

// Counters at constant power over two years with a leap February, against the exact overlap of every
// sub-period of every view with the samples (numpy and datetime).
TEST(EnergyPerPeriod, ConstantPowerAgainstNumpy) {
    for (const int paso : {1, 7}) {
        fxtest::TempDir dir;
        // Called for the three files the script leaves in the folder, which are read next.
        oracle("contador " + std::to_string(paso) + " " + dir.path().string());
        const fxtest::Bytes stamps = fxtest::readFile(dir / "stamps.bin");
        const fxtest::Bytes lecturas = fxtest::readFile(dir / "lecturas.bin");
        const size_t n = lecturas.size() / 8;
        // A stamp takes twelve bytes, six 16-bit numbers from year to second, and a reading eight,
        // a double. Both files must hold the same number of records, as the loop reads them in
        // parallel.
        ASSERT_EQ(stamps.size(), n * 12);
        SerieEnergia s;
        s.unidad = "kWh";
        s.decimales = 2;
        for (size_t k = 0; k < n; ++k) {
            int16_t c[6];
            std::memcpy(c, stamps.data() + k * 12, 12);
            double v = 0;
            std::memcpy(&v, lecturas.data() + k * 8, 8);
            s.tiempos.emplace_back(c[0], c[1], c[2], c[3], c[4], c[5], -1);
            s.lecturas.push_back(v);
        }
        ModeloEnergia m({s}, 0, 0);
        std::istringstream esperado(fxtest::readText(dir / "expected.txt"));
        int nivel = -1;
        int periodo = -1;
        int filas = 0;
        for (std::string linea; std::getline(esperado, linea); ++filas) {
            const std::vector<double> f = numeros(linea);
            // Rows hold level, period, point and value. The view is worked out again only when
            // level or period changes, so rows of one view should stay together to keep the test
            // quick.
            if (f[0] != nivel || f[1] != periodo) {
                nivel = static_cast<int>(f[0]);
                periodo = static_cast<int>(f[1]);
                m.CalcularPeriodo(nivel, periodo);
            }
            ASSERT_NEAR(m.Resultados()[static_cast<size_t>(f[2])], f[3], 1e-6 + 1e-10 * f[3]) << paso << ": " << linea;
        }
        // Two years, 24 months, 731 days and 731 * 24 hours. A short or empty file of expected
        // values would otherwise pass unnoticed.
        EXPECT_EQ(filas, 2 + 24 + 731 + 731 * 24);
    }
}

namespace {

// A recording with what real counters do: irregular steps with odd seconds, hours-long gaps, repeated stamps,
// no-data readings, a reset, readings on hour starts, a year end and a leap February; a third counter that starts
// later and reads hourly. Deterministic (its own generator).
std::vector<SerieEnergia> recordingIrregular() {
    uint32_t semilla = 12345;
    // A linear congruential generator whose unsigned state wraps at 32 bits, which is well defined
    // and the same everywhere. The order of the calls is part of the recording: one call added,
    // removed or moved changes all the values after it and breaks the match with the golden file.
    auto azar = [&semilla](uint32_t n) {
        semilla = semilla * 1103515245u + 12345u;
        return (semilla >> 16) % n;
    };
    std::vector<SerieEnergia> v(3);
    v[0].unidad = "kWh";
    v[1].unidad = "kvarh";
    v[2].unidad = "Wh";
    TTiempo t(2023, 12, 28, 21, 0, 0, -1);
    double a = 1000;
    double r = 20;
    while (t < TTiempo(2024, 3, 2, 6, 0, 0, -1)) {
        // Out of 1000 draws, 0 and 1 open a gap of 2 to 6 hours, 2 to 4 leave the stamp as it was,
        // 5 to 39 step one minute, and the rest step 360 to 420 seconds.
        const uint32_t suceso = azar(1000);
        if (suceso < 2)
            t.SumarHoras(2 + static_cast<int>(azar(5)));
        else if (suceso >= 5)
            t.SumarSegundos(suceso < 40 ? 60 : 360 + static_cast<int>(azar(61)));
        // Puts some readings exactly on the hour. After a short step or none this can also set the
        // clock back a few minutes. The draw is made only when the minute is below 7, so swapping
        // the two conditions would alter the sequence.
        if (t.Minuto < 7 && azar(4) == 0) {
            t.Minuto = 0;
            t.Segundo = 0;
        }
        a += azar(1000) / 400.0;
        r += azar(1000) / 3000.0;
        if (azar(4000) == 0) a = azar(10);
        v[0].tiempos.push_back(t);
        // The counter itself goes on when a reading is lost, so the next good reading carries the
        // energy of both steps.
        v[0].lecturas.push_back(azar(250) == 0 ? kSinDatoEnergia : a);
        v[1].tiempos.push_back(t);
        v[1].lecturas.push_back(azar(180) == 0 ? kSinDatoEnergia : r);
    }
    TTiempo u(2024, 2, 10, 5, 30, 0, -1);
    for (int k = 0; k < 24 * 12; ++k, u.SumarHoras(1)) {
        v[2].tiempos.push_back(u);
        // Every 37th reading is lost; the rest rise by 7.5 an hour over 288 hours.
        v[2].lecturas.push_back(k % 37 == 36 ? kSinDatoEnergia : 7.5 * k);
    }
    return v;
}

// Every view with any energy, one line a series: "level period series value...".
std::vector<std::string> vistasConEnergia(ModeloEnergia& m, int* vacias) {
    std::vector<std::string> lineas;
    for (int nivel = 0; nivel < 4; ++nivel) {
        for (int periodo = 0; periodo < m.NumeroPeriodos(nivel); ++periodo) {
            m.CalcularPeriodo(nivel, periodo);
            const std::vector<double>& r = m.Resultados();
            // A view is left out only if all its series are zero; otherwise each series gets its
            // line, even one of zeros. Left-out views are added to the caller's counter, which
            // must start at 0.
            if (std::all_of(r.begin(), r.end(), [](double x) { return x == 0; })) {
                ++*vacias;
                continue;
            }
            for (int s = 0; s < m.NumSeries(); ++s) {
                std::string l = std::to_string(nivel) + " " + std::to_string(periodo) + " " + std::to_string(s);
                for (int q = 0; q < m.Puntos(); ++q)
                    l += " " + fx::numbers::formatGeneral(r[static_cast<size_t>(s) * m.Puntos() + q], 12);
                lineas.push_back(l);
            }
        }
    }
    return lineas;
}

} // namespace

// The energy of every hour, day, month and year of an irregular recording, against the values kept from the
// model as it was first written (energia_golden.txt): faster paths must not change a single value.
TEST(EnergyPerPeriod, IrregularRecordingAgainstGolden) {
    ModeloEnergia m(recordingIrregular(), 0, 0);
    int vacias = 0;
    const std::vector<std::string> obtenidas = vistasConEnergia(m, &vacias);
    // The window hands the stamps over where the driver keeps them: the same views.
    std::vector<SerieEnergia> sinSellos = recordingIrregular();
    std::vector<std::vector<TTiempo>> sellos;
    // The spans passed to the second model point into these vectors, so sellos has to outlive
    // enSuSitio and stay unchanged while it is in use.
    for (SerieEnergia& s : sinSellos) sellos.push_back(std::move(s.tiempos));
    ModeloEnergia enSuSitio(std::move(sinSellos), std::vector<std::span<const TTiempo>>(sellos.begin(), sellos.end()), 0, 0);
    int otrasVacias = 0;
    EXPECT_EQ(vistasConEnergia(enSuSitio, &otrasVacias), obtenidas);
    std::istringstream golden(fxtest::readText(std::string(FXTEST_SOURCE_DIR) + "/tests/views/energy/energia_golden.txt"));
    std::vector<std::string> esperadas;
    for (std::string l; std::getline(golden, l);) esperadas.push_back(l);
    ASSERT_EQ(obtenidas.size(), esperadas.size());
    // The days are 4 in December, 31, 29 and 2 in March. Counting empty views separately matters
    // because they leave no line to compare.
    EXPECT_EQ(vacias, 24 - 4 + 731 - 66); // 4 months and 66 days with energy
    for (size_t i = 0; i < esperadas.size(); ++i) {
        // Level, period and series open each line, so the comparison also checks that both lines
        // speak of the same view.
        const std::vector<double> a = numeros(obtenidas[i]);
        const std::vector<double> b = numeros(esperadas[i]);
        ASSERT_EQ(a.size(), b.size()) << esperadas[i];
        // The lines carry 12 significant digits, so the tolerance has a part that grows with the
        // value.
        for (size_t k = 0; k < a.size(); ++k)
            ASSERT_NEAR(a[k], b[k], 1e-9 + 1e-11 * std::fabs(b[k])) << "line " << i + 1 << " value " << k;
    }
}

/*
 * Compares the calendar arithmetic, week numbers, packing and text of a time stamp with answers
 * computed by a Python script, and adds hand-written edge cases. oracle() runs the script at first
 * use and files its lines by kind; a test takes the range of its kind, rebuilds the stamps with
 * stampAt and compares. Differences go into a Mismatches object, which raises the failure when it
 * leaves scope. Because an empty range would pass unnoticed, most of these tests first assert how
 * many cases they have. The locale test changes the process-wide default QLocale and ends by
 * setting the C locale.
 */
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// One answer of the script, split up. "restar dias 3 2004 1 1 0 0 0 -1 = 2003 12 29 0 0 0 -1"
// would give the unit dias, the eight numbers before the sign as args and the rest as expected.
struct OracleLine {
    // The layout depends on the kind: a stamp takes seven numbers, from year to millisecond, and
    // may follow a count or format codes.
    std::vector<long long> args;
    std::string unit;     // sumar/restar only
    std::string expected; // the text after "="
};

// The reference cases of tiempo_oracle.py, by kind.
const std::multimap<std::string, OracleLine>& oracle() {
    // The static is filled by the first call and shared by the later ones, so the script runs once
    // per process. If the lambda throws, the static stays uninitialised and the next call tries
    // again.
    static const std::multimap<std::string, OracleLine> lines = [] {
        std::string text;
        const std::string cmd = std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                                "/tests/framework/values/tiempo_oracle.py 1992";
        // Throwing matters here: with an empty map, loops over equal_range would pass without a
        // single comparison.
        if (fxtest::run(cmd, &text) != 0)
            throw std::runtime_error("the reference script failed: " + cmd);
        std::multimap<std::string, OracleLine> m;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // The separator includes its blanks, and lines without it are skipped.
            const auto eq = line.find(" = ");
            if (eq == std::string::npos)
                continue;
            std::istringstream head(line.substr(0, eq));
            std::string kind;
            head >> kind;
            OracleLine l;
            // The unit word must be taken first, as reading numbers would stop at it and leave
            // args empty.
            if (kind == "sumar" || kind == "restar")
                head >> l.unit;
            long long v;
            while (head >> v)
                l.args.push_back(v);
            // Skips the three characters of the separator and keeps the rest untouched, blanks
            // included, because text answers are compared character by character.
            l.expected = line.substr(eq + 3);
            // A multimap keeps equal keys in insertion order, and the day-by-day walk below
            // depends on that.
            m.emplace(kind, std::move(l));
        }
        return m;
    }();
    return lines;
}

// Reads seven numbers starting at i, with no range check, so a must hold at least i + 7. The
// callers use i to step over what comes first: 1 for a count, 5 for format codes, 7 for an earlier
// stamp.
TTiempo stampAt(const std::vector<long long>& a, std::size_t i) {
    return TTiempo(int(a[i]), int(a[i + 1]), int(a[i + 2]), int(a[i + 3]), int(a[i + 4]), int(a[i + 5]),
                   int(a[i + 6]));
}

// Reads the seven fields of an expected stamp; fields missing from a short text become 0.
TTiempo stampOf(const std::string& s) {
    std::istringstream in(s);
    std::vector<long long> a(7);
    for (auto& v : a)
        in >> v;
    return stampAt(a, 0);
}

// Prints the raw fields without padding, so an absent millisecond shows as -1 and an impossible
// month stays visible.
std::string show(const TTiempo& t) {
    char b[80];
    std::snprintf(b, sizeof b, "%d-%d-%d %d:%d:%d.%d", t.Anyo, t.Mes, t.Dia, t.Hora, t.Minuto, t.Segundo,
                  t.Milisegundo);
    return b;
}

// Collects mismatches of a long run and reports the first few.
struct Mismatches {
    int count = 0;
    std::string first;
    void add(const std::string& m) {
        // The post-increment counts each mismatch, while only the first ten keep their text.
        if (count++ < 10)
            first += m + "\n";
    }
    // The failure is raised here, at the end of the test's scope, so a test only has to call add.
    ~Mismatches() { EXPECT_EQ(count, 0) << first; }
};

std::size_t casesOf(const char* kind) { return oracle().count(kind); }

} // namespace

TEST(TTiempo, LayoutIsFourteenPlainBytes) {
    // Stamps are moved as raw bytes with memcpy below, which needs a trivially copyable type, and
    // the 14 is the element size of a type-1 value.
    static_assert(sizeof(TTiempo) == 14);
    static_assert(std::is_trivially_copyable_v<TTiempo>);
    // A default stamp is all zero except for the millisecond, where -1 means that the stamp has
    // none.
    const TTiempo t;
    EXPECT_EQ(t.Anyo, 0);
    EXPECT_EQ(t.Segundo, 0);
    EXPECT_EQ(t.Milisegundo, -1);
    // An array of stamps travels as a type-1 value of 14-byte elements.
    const TTiempo dos[2] = {TTiempo(2004, 2, 3, 2, 40, 59, -1), TTiempo(2055, 12, 31, 23, 59, 59, 999)};
    TValor v(dos, sizeof(TTiempo), 2, TIPO_TIEMPO);
    TTiempo leido[2];
    std::memcpy(leido, v.DamePuntero(), sizeof leido);
    EXPECT_EQ(leido[0], dos[0]);
    EXPECT_EQ(leido[1], dos[1]);
}

TEST(TTiempo, CalendarEdges) {
    struct Step {
        TTiempo from;
        // A member pointer lets one loop run additions and subtractions of different units.
        void (TTiempo::*op)(int);
        int n;
        TTiempo to;
    };
    // The rows cross leap February, year end and midnight. For milliseconds, 700 + 500 = 1200
    // becomes one second and 200. A stamp holding -1 ignores millisecond steps in both directions,
    // and adding a negative number of them changes nothing.
    const Step steps[] = {
        {TTiempo(2004, 2, 28, 0, 0, 0, -1), &TTiempo::SumarDias, 1, TTiempo(2004, 2, 29, 0, 0, 0, -1)},
        {TTiempo(2003, 2, 28, 0, 0, 0, -1), &TTiempo::SumarDias, 1, TTiempo(2003, 3, 1, 0, 0, 0, -1)},
        {TTiempo(2003, 12, 31, 0, 0, 0, -1), &TTiempo::SumarDias, 1, TTiempo(2004, 1, 1, 0, 0, 0, -1)},
        {TTiempo(2004, 5, 6, 23, 30, 0, -1), &TTiempo::SumarSegundos, 3600, TTiempo(2004, 5, 7, 0, 30, 0, -1)},
        {TTiempo(2000, 3, 1, 0, 0, 0, -1), &TTiempo::RestarDias, 1, TTiempo(2000, 2, 29, 0, 0, 0, -1)},
        {TTiempo(2004, 1, 1, 0, 0, 0, -1), &TTiempo::RestarDias, 1, TTiempo(2003, 12, 31, 0, 0, 0, -1)},
        {TTiempo(2004, 3, 10, 5, 0, 0, -1), &TTiempo::RestarHoras, 24, TTiempo(2004, 3, 9, 5, 0, 0, -1)},
        {TTiempo(2004, 3, 10, 2, 0, 0, -1), &TTiempo::RestarHoras, 3, TTiempo(2004, 3, 9, 23, 0, 0, -1)},
        {TTiempo(2004, 3, 10, 10, 0, 0, -1), &TTiempo::SumarMilesimas, 500, TTiempo(2004, 3, 10, 10, 0, 0, -1)},
        {TTiempo(2004, 3, 10, 10, 0, 0, 700), &TTiempo::SumarMilesimas, 500, TTiempo(2004, 3, 10, 10, 0, 1, 200)},
        {TTiempo(2004, 3, 10, 10, 0, 0, 700), &TTiempo::SumarMilesimas, -5, TTiempo(2004, 3, 10, 10, 0, 0, 700)},
        {TTiempo(2004, 3, 10, 10, 0, 0, -1), &TTiempo::RestarMilesimas, 5, TTiempo(2004, 3, 10, 10, 0, 0, -1)},
        // Borrowing stops at year 0 and month 0.
        {TTiempo(0, 2, 1, 0, 0, 0, -1), &TTiempo::RestarMeses, 3, TTiempo(0, -1, 1, 0, 0, 0, -1)},
        {TTiempo(0, 1, 1, 0, 0, 0, -1), &TTiempo::RestarDias, 1, TTiempo(0, 0, 31, 0, 0, 0, -1)},
    };
    for (const Step& s : steps) {
        TTiempo t = s.from;
        (t.*s.op)(s.n);
        EXPECT_EQ(t, s.to) << show(s.from) << " by " << s.n << " gave " << show(t);
    }

    // Weekdays count from Monday = 0 to Sunday = 6, and 5 January 2004 was a Monday. An impossible
    // date throws instead of giving a number.
    EXPECT_EQ(TTiempo::ObtenerDiaSemana(2004, 1, 5), 0);
    EXPECT_EQ(TTiempo::ObtenerDiaSemana(2004, 1, 4), 6);
    EXPECT_THROW(TTiempo::ObtenerDiaSemana(2003, 2, 29), std::invalid_argument);
    EXPECT_THROW(TTiempo::ObtenerDiaSemana(2003, 13, 1), std::invalid_argument);
    // Weeks follow ISO numbering, where the Thursday decides the year: the week of 29 December
    // 2003 has its Thursday on 1 January 2004, so it is week 1.
    EXPECT_EQ(TTiempo::ObtenerNumeroSemana(2004, 12, 27), 53);
    EXPECT_EQ(TTiempo::ObtenerNumeroSemana(2003, 12, 29), 1);
    EXPECT_EQ(TTiempo::ObtenerNumeroSemana(2005, 1, 3), 1);
    // The month counts from 0 here, unlike in the stamps: 1 is February, 3 is April and 11 is
    // December. Months outside 0 to 11, such as 12 and -1, answer 31.
    EXPECT_EQ(TTiempo::ObtenerDiasMes(2004, 11), 31);
    EXPECT_EQ(TTiempo::ObtenerDiasMes(2000, 1), 29);
    EXPECT_EQ(TTiempo::ObtenerDiasMes(2001, 1), 28);
    EXPECT_EQ(TTiempo::ObtenerDiasMes(2001, 3), 30);
    EXPECT_EQ(TTiempo::ObtenerDiasMes(2001, 12), 31);
    EXPECT_EQ(TTiempo::ObtenerDiasMes(2001, -1), 31);
    // Century years are leap only when divisible by 400, so 1900 has 28 days and 2000 has 29.
    EXPECT_EQ(TTiempo::ObtenerDiasFebrero(1900), 28);
    EXPECT_EQ(TTiempo::ObtenerDiasFebrero(2000), 29);
    // The constructor takes 30 February as it is; the conversion is what rejects it.
    EXPECT_THROW(TTiempo(2003, 2, 30, 0, 0, 0, -1).ObtenerFechaHora(), std::invalid_argument);
}

TEST(TTiempo, WeekOfADayThatIsNotAMondayIsTheWeekOfItsMonday) {
    Mismatches bad;
    auto [b, e] = oracle().equal_range("dia");
    for (auto it = b; it != e; ++it) {
        const auto& a = it->second.args;
        const std::string w = std::to_string(TTiempo::ObtenerNumeroSemana(int(a[0]), int(a[1]), int(a[2])));
        // A "dia" answer holds the weekday and the week: Wednesday 1 January 1992 reads "2 1", and
        // the week is what follows the first blank.
        const std::string iso = it->second.expected.substr(it->second.expected.find(' ') + 1);
        if (w != iso)
            bad.add("week of " + std::to_string(a[0]) + "-" + std::to_string(a[1]) + "-" + std::to_string(a[2]) +
                    ": " + w + " != " + iso);
    }
    EXPECT_THROW(TTiempo::ObtenerNumeroSemana(2004, 1, 40), std::invalid_argument);
}

TEST(TTiempo, ComparisonsFieldByField) {
    // The two differ only in having no milliseconds and having zero of them. They are unequal, and
    // -1 sorts before 0.
    const TTiempo sin(2004, 1, 1, 0, 0, 0, -1), con(2004, 1, 1, 0, 0, 0, 0);
    EXPECT_NE(sin, con);
    EXPECT_LT(sin, con);
    EXPECT_LE(sin, con);
    EXPECT_GT(con, sin);
    EXPECT_GE(con, sin);
    EXPECT_FALSE(sin == con);
    EXPECT_TRUE(sin == TTiempo(2004, 1, 1, 0, 0, 0, -1));
    // The earliest differing field decides: a smaller year wins over later values in all the other
    // fields.
    EXPECT_LT(TTiempo(2003, 12, 31, 23, 59, 59, 999), sin);
    EXPECT_GT(TTiempo(2004, 1, 2, 0, 0, 0, -1), TTiempo(2004, 1, 1, 23, 0, 0, -1));
}

TEST(TTiempo, SumarAndRestarMatchDatetime) {
    Mismatches bad;
    ASSERT_GT(casesOf("sumar"), 1000u);
    for (const char* kind : {"sumar", "restar"}) {
        auto [b, e] = oracle().equal_range(kind);
        for (auto it = b; it != e; ++it) {
            const OracleLine& l = it->second;
            // The first argument is the amount, so the stamp begins at index 1.
            TTiempo t = stampAt(l.args, 1);
            const int n = int(l.args[0]);
            const bool add = std::string(kind) == "sumar";
            static const std::map<std::string, std::pair<void (TTiempo::*)(int), void (TTiempo::*)(int)>> ops = {
                {"meses", {&TTiempo::SumarMeses, &TTiempo::RestarMeses}},
                {"dias", {&TTiempo::SumarDias, &TTiempo::RestarDias}},
                {"horas", {&TTiempo::SumarHoras, &TTiempo::RestarHoras}},
                {"minutos", {&TTiempo::SumarMinutos, &TTiempo::RestarMinutos}},
                {"segundos", {&TTiempo::SumarSegundos, &TTiempo::RestarSegundos}},
                {"milesimas", {&TTiempo::SumarMilesimas, &TTiempo::RestarMilesimas}},
            };
            // at() throws on a unit missing from the table, so a new unit in the script cannot
            // slip by untested.
            const auto& op = ops.at(l.unit);
            (t.*(add ? op.first : op.second))(n);
            if (t != stampOf(l.expected))
                bad.add(std::string(kind) + " " + l.unit + " " + std::to_string(n) + " of " +
                        show(stampAt(l.args, 1)) + ": " + show(t) + " != " + l.expected);
        }
    }
}

TEST(TTiempo, SumarAndRestarOfADuration) {
    TTiempo t(2004, 2, 28, 23, 59, 59, 900);
    // A duration is a stamp whose fields are amounts. Year and month go first: 2005-2-28, then
    // 2005-3-28, the day gives 3-29, and 900 + 200 ms carries past midnight to 3-30 with 100 ms
    // left. Carrying the time first would cross 29 February 2004 and end on 2005-4-1.
    t.Sumar(TTiempo(1, 1, 1, 0, 0, 0, 200));
    EXPECT_EQ(t, TTiempo(2005, 3, 30, 0, 0, 0, 100));
    t.Restar(TTiempo(1, 1, 1, 0, 0, 0, 200));
    EXPECT_EQ(t, TTiempo(2004, 2, 28, 23, 59, 59, 900));
}

TEST(TTiempo, WeekdayOfEveryDayAndIsoWeekOfEveryMonday) {
    Mismatches bad;
    // 23376 days are the 64 years from 1992 to 2055, 16 of them leap: 64 x 365 + 16.
    ASSERT_EQ(casesOf("dia"), 23376u);
    TTiempo dia(1992, 1, 1, 0, 0, 0, -1);
    auto [b, e] = oracle().equal_range("dia");
    // dia is advanced by SumarDias alone and never reset from the script, so one wrong step shows
    // up on the days after it too.
    for (auto it = b; it != e; ++it, dia.SumarDias(1)) {
        const auto& a = it->second.args;
        const TTiempo ref{int(a[0]), int(a[1]), int(a[2]), 0, 0, 0, -1};
        if (dia != ref)
            bad.add("stepping by days reached " + show(dia) + " instead of " + show(ref));
        const int w = TTiempo::ObtenerDiaSemana(int(a[0]), int(a[1]), int(a[2]));
        if (std::to_string(w) != it->second.expected.substr(0, it->second.expected.find(' ')))
            bad.add("weekday of " + show(ref) + ": " + std::to_string(w));
    }
    auto [sb, se] = oracle().equal_range("semana");
    ASSERT_GT(casesOf("semana"), 3000u);
    for (auto it = sb; it != se; ++it) {
        const auto& a = it->second.args;
        const int w = TTiempo::ObtenerNumeroSemana(int(a[0]), int(a[1]), int(a[2]));
        if (std::to_string(w) != it->second.expected)
            bad.add("week of " + std::to_string(a[0]) + "-" + std::to_string(a[1]) + "-" + std::to_string(a[2]) +
                    ": " + std::to_string(w) + " != " + it->second.expected);
    }
}

TEST(TTiempo, DifferenceMatchesDatetime) {
    Mismatches bad;
    ASSERT_GT(casesOf("diferencia"), 1000u);
    auto [b, e] = oracle().equal_range("diferencia");
    for (auto it = b; it != e; ++it) {
        // The first seven arguments are the later stamp and the next seven the earlier one.
        const TTiempo later = stampAt(it->second.args, 0), earlier = stampAt(it->second.args, 7);
        const TTiempo d = later.Difference(earlier);
        const long long ms = d.Milisegundo == -1 ? 0 : d.Milisegundo;
        // Turns the difference into milliseconds: 1 day and 1 hour make 25 hours, or 90,000,000
        // ms. An absent millisecond counts as 0.
        const long long total = ((d.Dia * 24LL + d.Hora) * 60 + d.Minuto) * 60000LL + d.Segundo * 1000LL + ms;
        // The difference lacks milliseconds only when both stamps lack them.
        const bool noMs = later.Milisegundo == -1 && earlier.Milisegundo == -1;
        // Year and month must stay 0, so a long span is carried by the day field alone.
        if (d.Anyo != 0 || d.Mes != 0 || std::to_string(total) != it->second.expected ||
            (d.Milisegundo == -1) != noMs)
            bad.add(show(later) + " - " + show(earlier) + " = " + show(d) + ", expected " + it->second.expected +
                    " ms");
    }
    // The February cases, field by field.
    EXPECT_EQ(TTiempo(2003, 3, 1, 0, 0, 0, -1).Difference(TTiempo(2003, 2, 28, 23, 0, 0, -1)),
              TTiempo(0, 0, 0, 1, 0, 0, -1));
    // The leap day adds a full day: the same clock times gave one hour in 2003 and give one day
    // and one hour in 2004.
    EXPECT_EQ(TTiempo(2004, 3, 1, 0, 0, 0, -1).Difference(TTiempo(2004, 2, 28, 23, 0, 0, -1)),
              TTiempo(0, 0, 1, 1, 0, 0, -1));
    EXPECT_EQ(TTiempo(2004, 3, 1, 0, 0, 0, 0).Difference(TTiempo(2004, 2, 28, 23, 0, 0, -1)),
              TTiempo(0, 0, 1, 1, 0, 0, 0));
}

TEST(TTiempo, PackedTimeWordRoundTrip) {
    Mismatches bad;
    ASSERT_GT(casesOf("z"), 1000u);
    auto [b, e] = oracle().equal_range("z");
    for (auto it = b; it != e; ++it) {
        std::istringstream exp(it->second.expected);
        uint32_t word;
        int year;
        exp >> word >> year;
        const TTiempo t = stampAt(it->second.args, 0);
        if (t.ComprimirFormatoZ(1992) != word)
            bad.add("packing " + show(t) + ": " + std::to_string(t.ComprimirFormatoZ(1992)));
        // The stamp starts with non-zero fields, so one that unpacking forgets to write is
        // noticed; the millisecond must end at -1.
        TTiempo u(1, 1, 1, 1, 1, 1, 5);
        u.DescomprimirFormatoZ(word, 1992);
        // The year comes from the script and not from t, because the word leaves only six bits for
        // it, 64 years counted from the base.
        const TTiempo full(year, t.Mes, t.Dia, t.Hora, t.Minuto, t.Segundo, -1);
        if (u != full)
            bad.add("unpacking " + std::to_string(word) + ": " + show(u));
    }
    // The bit fields 12, 2, 3, 2, 40, 59.
    const uint32_t w = (12u << 26) | (2u << 22) | (3u << 17) | (2u << 12) | (40u << 6) | 59u;
    // The top field is the year's distance from the base, 1992 + 12 = 2004; month, day, hour,
    // minute and second follow downwards.
    TTiempo t;
    t.DescomprimirFormatoZ(w, 1992);
    EXPECT_EQ(t, TTiempo(2004, 2, 3, 2, 40, 59, -1));
    EXPECT_EQ(t.ComprimirFormatoZ(1992), w);
    // A field out of its bits spills into the ones above it.
    EXPECT_EQ(TTiempo(1992, 1, 1, 0, 0, 64, -1).ComprimirFormatoZ(1992), (1u << 22) | (1u << 17) | (1u << 6));
}

TEST(TTiempo, OleDateMatchesDatetime) {
    Mismatches bad;
    ASSERT_EQ(casesOf("ole"), 1000u);
    auto [b, e] = oracle().equal_range("ole");
    for (auto it = b; it != e; ++it) {
        const TTiempo t = stampAt(it->second.args, 0);
        double ref = 0; // never through the process locale, which may write a decimal comma
        const std::string& x = it->second.expected;
        std::from_chars(x.data(), x.data() + x.size(), ref);
        // The unit is a day, so the tolerance of 1e-9 is under a tenth of a millisecond.
        if (std::fabs(t.ObtenerFechaHora() - ref) > 1e-9)
            bad.add(show(t) + ": " + std::to_string(t.ObtenerFechaHora() - ref) + " off " + x);
    }
    EXPECT_EQ(TTiempo(1899, 12, 30, 0, 0, 0, -1).ObtenerFechaHora(), 0.0);
    // 1 January 1900 is two days after the zero date and noon adds a half. The 500 ms do not
    // count, as the comparison is exact.
    EXPECT_EQ(TTiempo(1900, 1, 1, 12, 0, 0, 500).ObtenerFechaHora(), 2.5);
}

TEST(TTiempo, TextWithFixedSeparatorsMatchesTheReference) {
    Mismatches bad;
    ASSERT_EQ(casesOf("texto"), 600u);
    auto [b, e] = oracle().equal_range("texto");
    for (auto it = b; it != e; ++it) {
        const auto& a = it->second.args;
        const TTiempo t = stampAt(a, 5);
        // The first four arguments are character codes (between date and time, before
        // milliseconds, within the date, within the time), and the fifth is the field order.
        const std::string s = t.ObtTexto(char(a[0]), char(a[1]), char(a[2]), char(a[3]), int(a[4]));
        if (s != it->second.expected)
            bad.add(show(t) + " order " + std::to_string(a[4]) + ": '" + s + "' != '" + it->second.expected + "'");
    }
}

TEST(TTiempo, TextWithTheLocaleFormats) {
    Mismatches bad;
    for (const auto& [kind, locale] : {std::pair{"local_de", QLocale(QLocale::German, QLocale::Germany)},
                                       std::pair{"local_en", QLocale(QLocale::English, QLocale::UnitedStates)}}) {
        QLocale::setDefault(locale); // the test's own locale, whatever the machine's
        ASSERT_EQ(casesOf(kind), 100u);
        auto [b, e] = oracle().equal_range(kind);
        for (auto it = b; it != e; ++it) {
            const TTiempo t = stampAt(it->second.args, 0);
            // Order -1 takes the date from the locale, and a zero time separator takes the time
            // from it.
            const std::string s = t.ObtTexto(' ', '.', 0, 0, -1);
            if (s != it->second.expected)
                bad.add(std::string(kind) + ": '" + s + "' != '" + it->second.expected + "'");
        }
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Mixed: a locale date with a fixed time, a fixed date with the locale time.
    const TTiempo t(2004, 1, 5, 7, 8, 9, -1);
    // The two choices are independent: here only the date follows the locale, and in the next
    // check only the time.
    EXPECT_EQ(t.ObtTexto(' ', '.', 0, ':', -1), "05.01.04 07:08:09");
    EXPECT_EQ(t.ObtTexto(' ', '.', '/', 0, 0), "05/01/2004 07:08:09");
    // Times the platform cannot write give empty parts; milliseconds out of range are written as they are.
    EXPECT_EQ(TTiempo(2004, 2, 30, 25, 0, 0, 1234).ObtTexto(' ', '.', 0, 0, -1), " .1234");
    // The default locale belongs to the whole process, so later tests would otherwise inherit the
    // German one.
    QLocale::setDefault(QLocale::c());
}

TEST(TTiempo, TextEdges) {
    const TTiempo t(2004, 1, 5, 7, 8, 9, 45);
    // A zero character ends the text where it stands, as it ended the C text.
    EXPECT_EQ(t.ObtTexto('\0', '.', '/', ':', 2), "2004/01/05");
    // A zero before the milliseconds only drops them, as they come last.
    EXPECT_EQ(t.ObtTexto(' ', '\0', '/', ':', 2), "2004/01/05 07:08:09");
    // Order 1 puts the month first, so the zero ends the date after "01", while the time still
    // follows.
    EXPECT_EQ(t.ObtTexto(' ', '.', '\0', ':', 1), "01 07:08:09.045");
    char buf[12];
    std::memset(buf, 'x', sizeof buf);
    // The return value is the full length, 23, even though only eleven characters and the
    // terminator fit in the buffer.
    EXPECT_EQ(t.ObtTexto(buf, sizeof buf, ' ', '.', '-', ':', 2), 23u);
    EXPECT_STREQ(buf, "2004-01-05 ");
    // A null buffer of size 0 is accepted, so a caller can ask for the length first.
    EXPECT_EQ(t.ObtTexto(nullptr, 0, ' ', '.', '-', ':', 2), 23u);
}

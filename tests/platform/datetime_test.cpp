/*
 * Checks date and time conversion against fixed calendar cases and against serials printed by a
 * Python script. The zone tests pin TZ while they run, convert UTC times in place and compare them
 * field by field. The text test switches Qt's default locale, shared by the whole process, and
 * ends by setting the C locale. Serial day numbers are checked both ways, from civil time and
 * back.
 */
#include "platform/datetime.h"
#include "platform/numbers.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <tuple>

namespace {

// A zone given by its rule, so the result does not depend on the machine's zone files.
struct Zone {
    explicit Zone(const char* tz) {
        // The environment belongs to the whole process, so two zones must not be alive at once;
        // tzset makes the C library reread TZ.
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone() {
        unsetenv("TZ");
        tzset();
    }
};

fx::datetime::Civil civil(int y, int mo, int d, int h, int mi, int s) { return {y, mo, d, h, mi, s}; }

bool same(const fx::datetime::Civil& a, const fx::datetime::Civil& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

} // namespace

TEST(DateTime, UtcToLocalFollowsTheZoneRules) {
    // POSIX counts offsets westward, so CET-1 is one hour ahead of UTC. Summer time runs from 28
    // March to 31 October in 2004, the last Sundays of those months, and both changes fall at
    // 01:00 UTC. In October 00:59:59 UTC gives 02:59:59, and one second later the local clock
    // reads 02:00:00 again.
    Zone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        fx::datetime::Civil utc, local;
    } cases[] = {
        {civil(2004, 1, 15, 12, 0, 0), civil(2004, 1, 15, 13, 0, 0)},
        {civil(2004, 7, 1, 12, 0, 0), civil(2004, 7, 1, 14, 0, 0)},
        {civil(2004, 3, 28, 0, 59, 59), civil(2004, 3, 28, 1, 59, 59)}, // the last second of winter time
        {civil(2004, 3, 28, 1, 0, 0), civil(2004, 3, 28, 3, 0, 0)},
        {civil(2004, 10, 31, 0, 59, 59), civil(2004, 10, 31, 2, 59, 59)},
        {civil(2004, 10, 31, 1, 0, 0), civil(2004, 10, 31, 2, 0, 0)},
        {civil(1999, 12, 31, 23, 30, 0), civil(2000, 1, 1, 0, 30, 0)},
    };
    for (auto& c : cases) {
        // The conversion overwrites its argument, so a copy keeps c.utc for the failure message.
        fx::datetime::Civil t = c.utc;
        EXPECT_TRUE(fx::datetime::utcToLocal(t));
        EXPECT_TRUE(same(t, c.local)) << c.utc.year << "-" << c.utc.month << "-" << c.utc.day << " " << c.utc.hour
                                      << ":" << c.utc.minute << " gave " << t.day << " " << t.hour << ":"
                                      << t.minute;
    }
}

TEST(DateTime, UtcToLocalLeavesAnInvalidTimeUnchanged) {
    Zone utc("UTC0");
    for (auto bad : {civil(2003, 2, 29, 0, 0, 0), civil(2004, 13, 1, 0, 0, 0), civil(2004, 1, 1, 24, 0, 0),
                     civil(2004, 1, 1, 0, 60, 0), civil(0, 1, 1, 0, 0, 0)}) {
        fx::datetime::Civil t = bad;
        EXPECT_FALSE(fx::datetime::utcToLocal(t));
        EXPECT_TRUE(same(t, bad));
    }
    fx::datetime::Civil t = civil(2004, 2, 29, 23, 59, 59);
    EXPECT_TRUE(fx::datetime::utcToLocal(t));
    EXPECT_TRUE(same(t, civil(2004, 2, 29, 23, 59, 59)));
}

TEST(DateTime, LocaleShortDateAndTimePicture) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(fx::datetime::shortDate(2004, 1, 5), "05.01.04");
    EXPECT_EQ(fx::datetime::timeText(7, 8, 9, 0, "HH:mm:ss"), "07:08:09");
    // A single H writes 7 without a leading zero, while zzz pads 45 milliseconds to 045.
    EXPECT_EQ(fx::datetime::timeText(7, 8, 9, 45, "H.mm.ss,zzz"), "7.08.09,045");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(fx::datetime::shortDate(2004, 1, 5), "1/5/04");
    EXPECT_EQ(fx::datetime::timeText(23, 59, 59, 999, "HH:mm:ss"), "23:59:59");
    // What cannot be written gives an empty text.
    EXPECT_EQ(fx::datetime::shortDate(2003, 2, 29), "");
    EXPECT_EQ(fx::datetime::shortDate(0, 1, 1), "");
    EXPECT_EQ(fx::datetime::timeText(24, 0, 0, 0, "HH:mm:ss"), "");
    // Milliseconds run from 0 to 999, so 1000 is refused rather than carried into the seconds.
    EXPECT_EQ(fx::datetime::timeText(1, 0, 0, 1000, "HH:mm:ss"), "");
    QLocale::setDefault(QLocale::c());
}

TEST(OleDate, DaysSince1899) {
    EXPECT_EQ(fx::datetime::OleDate::fromCivil({1899, 12, 30, 0, 0, 0}).days, 0.0);
    EXPECT_EQ(fx::datetime::OleDate::fromCivil({1900, 1, 1, 18, 0, 0}).days, 2.75);
    // Before day zero the time of day still counts away from zero: 29 December is -1 and 06:00 a
    // quarter day, giving -1.25 and not -0.75.
    EXPECT_EQ(fx::datetime::OleDate::fromCivil({1899, 12, 29, 6, 0, 0}).days, -1.25);
    fx::datetime::Civil c;
    ASSERT_TRUE((fx::datetime::OleDate{-1.25, true}).toCivil(c));
    EXPECT_EQ((std::tuple{c.year, c.month, c.day, c.hour}), (std::tuple{1899, 12, 29, 6}));
    EXPECT_FALSE(fx::datetime::OleDate::fromCivil({2023, 2, 29, 0, 0, 0}).valid);
}

TEST(OleDate, InvalidAndFarDates) {
    fx::datetime::Civil c;
    EXPECT_FALSE(fx::datetime::OleDate{}.toCivil(c));
    EXPECT_FALSE((fx::datetime::OleDate{1e300, true}).toCivil(c));
    EXPECT_FALSE(fx::datetime::OleDate::fromCivil({2024, 1, 1, 24, 0, 0}).valid);
    // Rounded to the second, carrying into the next day.
    ASSERT_TRUE((fx::datetime::OleDate{1.9999999, true}).toCivil(c));
    // 0.9999999 of a day is about 86399.99 seconds, which rounds to 86400, a full day, so serial 1
    // becomes day 2 at midnight.
    EXPECT_EQ((std::tuple{c.year, c.month, c.day, c.hour}), (std::tuple{1900, 1, 1, 0}));
}

namespace {

// Serial dates of the charts: whole seconds by OleDate, the milliseconds added as a fraction of the day.
TEST(OleDate, AgreesWithPythonDatetimeToTheMillisecond) {
    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/platform/serial_oracle.py 5",
                          &salida),
              0);
    std::istringstream in(salida);
    std::string linea;
    int casos = 0;
    while (std::getline(in, linea)) {
        std::istringstream campos(linea);
        fx::datetime::Civil c;
        int ms = 0;
        std::string serialTexto;
        campos >> c.year >> c.month >> c.day >> c.hour >> c.minute >> c.second >> ms >> serialTexto;
        const double serial = fx::numbers::parseDouble(serialTexto).value();
        const fx::datetime::OleDate d = fx::datetime::OleDate::fromCivil(c);
        ASSERT_TRUE(d.valid) << linea;
        ASSERT_NEAR(d.days + ms / 86400000.0, serial, 1.0 / 86400000) << linea;
        fx::datetime::Civil vuelta;
        // toCivil rounds to the second, so the milliseconds come off first; left in, 600 of them
        // would push the result to the next second.
        ASSERT_TRUE((fx::datetime::OleDate{serial - ms / 86400000.0, true}).toCivil(vuelta)) << linea;
        EXPECT_EQ(fx::datetime::daysFromCivil(vuelta.year, vuelta.month, vuelta.day),
                  fx::datetime::daysFromCivil(c.year, c.month, c.day))
            << linea;
        EXPECT_EQ(vuelta.hour * 3600 + vuelta.minute * 60 + vuelta.second, c.hour * 3600 + c.minute * 60 + c.second)
            << linea;
        ++casos;
    }
    // Without this count, a script that printed nothing would pass, as the loop would have no line
    // to check.
    EXPECT_EQ(casos, 3000);
}

} // namespace

// UTC record times are shown in local time by the zone rules, checked against Python's zoneinfo.
#include "tests/drivers/std/stdtest.h"

#include "drivers/std/reader/stdformat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

using namespace fxfix;

TEST(UTC, MadridAcrossBothDaylightSavingChanges) {
    // The expected local times depend on the process's zone, and tzset makes the C library take in
    // the changed TZ. Both tests set it themselves, so neither relies on the other having run.
    setenv("TZ", "Europe/Madrid", 1);
    tzset();
    struct Utc {
        int y, mo, d, h, mi;
    };
    std::vector<Utc> utc;
    for (int i = 0; i < 8; ++i) // 2023-03-25 23:00 UTC to 02:30 UTC: CET to CEST at 01:00 UTC
        utc.push_back({2023, 3, i < 2 ? 25 : 26, (23 + i / 2) % 24, 30 * (i % 2)});
    for (int i = 0; i < 8; ++i) // 2023-10-28 23:00 UTC to 02:30 UTC: CEST to CET at 01:00 UTC
        utc.push_back({2023, 10, i < 2 ? 28 : 29, (23 + i / 2) % 24, 30 * (i % 2)});

    StdFile f; // no code 300: base year 92
    // A 1 under code 392 marks the record times as UTC, so they read back shifted to local time;
    // LocalFilesAreLeftAlone covers 0.
    f.header = {{desc(U8, 392), 1}};
    f.variables = {desc(U32, 313), desc(U16, 4)};
    std::ostringstream args;
    for (size_t i = 0; i < utc.size(); ++i) {
        const auto& u = utc[i];
        // The second variable holds the record's own index, which later shows whether loading
        // changed the order. The time word is packed against 1992 to agree with the base year of a
        // header without code 300.
        f.records.push_back(Record({timeWord(u.y, u.mo, u.d, u.h, u.mi, 0, 1992), int(i)}));
        // Commas join the five fields so that each time reaches the script as one argument; it
        // prints a line per argument in the same order, which pairs line i with record i.
        args << ' ' << u.y << ',' << u.mo << ',' << u.d << ',' << u.h << ',' << u.mi;
    }
    auto c = stdtest::cargar(f);
    ASSERT_EQ(c.fallo, 0);
    ASSERT_EQ(c.fichero->DameNumeroRegistros(), int(utc.size()));

    const std::string script =
        "import sys, datetime, zoneinfo\n"
        "z = zoneinfo.ZoneInfo('Europe/Madrid')\n"
        "for a in sys.argv[1:]:\n"
        "    y, mo, d, h, mi = map(int, a.split(','))\n"
        "    t = datetime.datetime(y, mo, d, h, mi, tzinfo=datetime.timezone.utc).astimezone(z)\n"
        "    print(t.year, t.month, t.day, t.hour, t.minute, t.second)\n";
    fxtest::TempDir dir;
    fxtest::writeText(dir / "oracle.py", script);
    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + (dir / "oracle.py").string() + args.str(), &salida), 0);

    std::istringstream in(salida);
    for (int i = 0; i < c.fichero->DameNumeroRegistros(); ++i) {
        int y, mo, d, h, mi, s;
        ASSERT_TRUE(in >> y >> mo >> d >> h >> mi >> s);
        const TRegSTD* r = c.fichero->DameRegistro(i);
        // Local times repeat in autumn: records 10 (00:00 UTC) and 12 (01:00 UTC) both read 02:00,
        // so sorting by local time could mix them.
        EXPECT_EQ(r->DameDouble(1), i) << "records stay in their UTC order";
        auto local = fx::stdfile::DescomprimirSystemTime(r->DameTiempo(), c.fichero->DameAnyoBase());
        EXPECT_EQ(std::vector<int>({local.year, local.month, local.day, local.hour, local.minute, local.second}),
                  std::vector<int>({y, mo, d, h, mi, s}))
            << "record " << i;
    }
    // The spring change: 00:30 UTC is 01:30 CET, 01:00 UTC is 03:00 CEST.
    auto l3 = fx::stdfile::DescomprimirSystemTime(c.fichero->DameRegistro(3)->DameTiempo(), 92);
    auto l4 = fx::stdfile::DescomprimirSystemTime(c.fichero->DameRegistro(4)->DameTiempo(), 92);
    EXPECT_EQ(l3.hour, 1);
    EXPECT_EQ(l4.hour, 3);
}

TEST(UTC, LocalFilesAreLeftAlone) {
    setenv("TZ", "Europe/Madrid", 1);
    tzset();
    StdFile f = stdtest::ficheroSimple(2);
    // Midnight taken as UTC would come back as 01:00 in Madrid's winter time, so an unchanged time
    // word shows that no shift took place.
    f.header.push_back({desc(U8, 392), 0});
    auto c = stdtest::cargar(f);
    ASSERT_EQ(c.fallo, 0);
    EXPECT_EQ(c.fichero->DameRegistro(0)->DameTiempo(), timeWord(2023, 1, 1, 0, 0, 0));
}

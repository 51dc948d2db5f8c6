// ZRK.TXT, the log every successful load writes into the data folder.
#include "tests/drivers/std/stdtest.h"

#include "framework/values/TTiempo.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

using namespace fxfix;
using stdtest::cargar;
using stdtest::ficheroSimple;

namespace {

// The expected line for a gap after this minute of January 2023, seconds 0. It is compared byte
// for byte, so both carriage returns before the line feed count.
std::string linea(int dia, int hora, int minuto) {
    return TTiempo(2023, 1, dia, hora, minuto, 0, -1).ObtTexto(' ', '.', 0, 0, -1) + "\r\r\n";
}

std::string leerLog() { return fxtest::readText(TFileSTD::RutaLog()); }

// Builds one record per entry, given in minutes since midnight of 1 January, so 90 becomes 01:30.
// The order is kept as given, and the minute also serves as the record's value.
StdFile conMinutos(std::initializer_list<int> minutos) {
    StdFile f = ficheroSimple(0);
    for (int m : minutos)
        f.records.push_back(Record({timeWord(2023, 1, 1, m / 60, m % 60, 0), m}));
    return f;
}

} // namespace

TEST(Log, OneGapOneLine) {
    // The step from 20 to 40 is the only irregular one, and the log names the record before the
    // gap, 00:20, not the one after it.
    ASSERT_EQ(cargar(conMinutos({0, 10, 20, 40, 50})).fallo, 0);
    EXPECT_EQ(leerLog(), linea(1, 0, 20) + "Errors = 0\r\r\n");
    EXPECT_EQ(TFileSTD::RutaLog(), (std::filesystem::path(std::getenv("FLUXARA_DATA")) / "ZRK.TXT").string());
}

TEST(Log, RefusedRecordsAreCounted) {
    // The record at 10 is refused for its check and the second one at 20 as a duplicate, which
    // makes two errors. The gap is then measured between the records left, 0 and 20, so the line
    // names 00:00.
    StdFile f = conMinutos({0, 10, 20});
    f.header.push_back({desc(U16, 310), 600});
    f.records[1].badCheck = true;
    f.records.push_back(Record({timeWord(2023, 1, 1, 0, 20, 0), 1})); // a duplicate
    ASSERT_EQ(cargar(f).fallo, 0);
    EXPECT_EQ(leerLog(), linea(1, 0, 0) + "Errors = 2\r\r\n");
}

TEST(Log, PeriodInMillisecondsListsEveryPair) {
    StdFile f = conMinutos({0, 1, 2});
    // Half a second, written as a negative number. The records are a minute apart, so neither of
    // the two pairs fits and both are listed; the last record has no successor and gets no line.
    f.header.push_back({desc(S32, 310), -500});
    ASSERT_EQ(cargar(f).fallo, 0);
    EXPECT_EQ(leerLog(), linea(1, 0, 0) + linea(1, 0, 1) + "Errors = 0\r\r\n");
}

TEST(Log, EventFilesOnlyCountErrors) {
    StdFile f = ficheroSimple(0);
    f.header = {{desc(U16, 300), 2000}, {desc(U16, 338), 1}, {desc(U16, 340), 1}, {desc(U16, 341), 1}};
    f.variables = {desc(U32, 313), desc(U16, 342), desc(U16, 344)};
    f.records = {Record({timeWord(2023, 1, 1, 5, 0, 0), 1, 2}), Record({timeWord(2023, 1, 1, 1, 0, 0), 1, 2})};
    ASSERT_EQ(cargar(f).fallo, 0);
    // The records go back in time from 05:00 to 01:00, yet without errors an event file writes no
    // log at all. This has to be checked before the second load, which does create one.
    EXPECT_FALSE(std::filesystem::exists(TFileSTD::RutaLog()));
    // A zero time stamp and a bad check are the two refused records. The text for event files has
    // no equals sign.
    f.records.push_back(Record({0, 1, 2}));
    f.records.push_back(Record({timeWord(2023, 1, 1, 5, 0, 0), 1, 2}).withBadCheck());
    ASSERT_EQ(cargar(f).fallo, 0);
    EXPECT_EQ(leerLog(), "Errors 2\r\r\n");
}

TEST(Log, AnExistingLogIsEmptiedFirst) {
    // The old content is far longer than the new log, so writing over it without emptying it would
    // leave a tail of x.
    fxtest::writeText(TFileSTD::RutaLog(), std::string(5000, 'x'));
    ASSERT_EQ(cargar(conMinutos({0, 10})).fallo, 0);
    EXPECT_EQ(leerLog(), "Errors = 0\r\r\n");
}

TEST(Log, AFailedWriteDoesNotFailTheLoad) {
    std::filesystem::create_directories(TFileSTD::RutaLog()); // a folder where the log would go
    auto c = cargar(conMinutos({0, 10, 30}));
    EXPECT_EQ(c.fallo, 0);
    EXPECT_EQ(c.fichero->DameNumeroRegistros(), 3);
}

// The pairs within one hour are compared on their packed words; those across a minute borrow, an hour, a day or
// a month, or going back in time, are expanded: each kind lists its gaps only.
TEST(Log, GapsAcrossBorrowsHoursDaysAndMonths) {
    struct Caso {
        const char* nombre;
        int periodo_s;
        std::vector<std::array<int, 5>> tiempos; // month, day, hour, minute, second
        std::vector<size_t> huecos;              // records the log names
    };
    // Any step other than the period counts, shorter ones too: within the hour, 05:01 to 05:03 is
    // 120 s and 05:03:00 to 05:03:30 is 30 s, against a period of 60, so records 1 and 2 are
    // named. In the first case 00:00:30 to 00:01:20 is exactly 50 s although the seconds go down,
    // and only the 60 s after record 2 are a gap.
    const Caso casos[] = {
        {"second borrow", 50, {{1, 1, 0, 0, 30}, {1, 1, 0, 1, 20}, {1, 1, 0, 2, 10}, {1, 1, 0, 3, 10}, {1, 1, 0, 4, 0}},
         {2}},
        {"hour and day", 600, {{1, 1, 23, 40, 0}, {1, 1, 23, 50, 0}, {1, 2, 0, 0, 0}, {1, 2, 0, 10, 0}, {1, 2, 0, 30, 0}},
         {3}},
        {"month", 3600, {{1, 31, 22, 0, 0}, {1, 31, 23, 0, 0}, {2, 1, 0, 0, 0}, {2, 1, 2, 0, 0}}, {2}},
        {"within the hour", 60, {{1, 1, 5, 0, 0}, {1, 1, 5, 1, 0}, {1, 1, 5, 3, 0}, {1, 1, 5, 3, 30}, {1, 1, 5, 4, 30}},
         {1, 2}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        StdFile f = ficheroSimple(0);
        f.header.push_back({desc(U16, 310), c.periodo_s});
        for (const auto& t : c.tiempos)
            f.records.push_back(Record({timeWord(2023, t[0], t[1], t[2], t[3], t[4]), 1}));
        ASSERT_EQ(cargar(f).fallo, 0);
        std::string esperado;
        for (size_t i : c.huecos) {
            const auto& t = c.tiempos[i];
            esperado += TTiempo(2023, t[0], t[1], t[2], t[3], t[4], -1).ObtTexto(' ', '.', 0, 0, -1) + "\r\r\n";
        }
        EXPECT_EQ(leerLog(), esperado + "Errors = 0\r\r\n");
    }
}

/*
 * Pins down the low-level Dialmark helpers: number fields, checksums, rounding, packed times, ISO
 * weeks, file names and the KVR constants. The tests feed tables of inputs to the functions and
 * print the failing input, so a new case is usually one more row. Several rows record odd results
 * that callers may meet, and a tidier implementation would fail them. The KVR constants depend on
 * two globals, which their test sets for each row and puts back at the end. The kept-files test
 * writes a user setting and leaves it at 0, and the week test needs a Python interpreter to
 * produce its reference.
 */
#include "comms/shell/DialmarkUtils.h"

#include "platform/comm/modbus_crc.h"
#include "platform/settings.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

using fx::datetime::Civil;
using fx::datetime::OleDate;

TEST(DialmarkAscii, Fields) {
    // One field is read by four functions that do not agree on a leading '+': toInt also serves
    // AsciiToDouble, toInt64 also serves AsciiToIntSigned.
    struct Case {
        const char* field;
        int32_t toInt;
        int64_t toInt64;
    };
    // A space or a minus inside the field starts the number again, so "1 23" gives 23 and "12-3"
    // gives -3. The -5 of a '+' is its character code 43 less the 48 of '0': -5 * 100 + 42 = -458.
    const Case cases[] = {
        {" 123", 123, 123},
        {"-123", -123, -123},
        {"1 23", 23, 23},
        {"+42", -458, 42}, // the '+' counts as -5 hundreds, unless it ends the number
        {"0042", 42, 42},
        {"", 0, 0},
        {"12-3", -3, -3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsciiToInt(c.field), c.toInt) << c.field;
        EXPECT_EQ(AsciiToInt64(c.field), c.toInt64) << c.field;
        EXPECT_EQ(AsciiToIntSigned(c.field), static_cast<int32_t>(c.toInt64)) << c.field;
        EXPECT_EQ(AsciiToDouble(c.field), static_cast<double>(c.toInt)) << c.field;
    }
    // Ten digits exceed the 32-bit limit of 2147483647, so the 64-bit and the double readers must
    // not pass through an int32_t.
    EXPECT_EQ(AsciiToInt64("9999999999"), 9999999999LL);
    EXPECT_EQ(AsciiToDouble("9999999999"), 9999999999.0);
}

TEST(DialmarkAscii, Hexadecimal) {
    const std::pair<const char*, int32_t> cases[] = {{"1F", 31}, {"00", 0}, {"FFFF", 65535}, {"A0", 160}, {"", 0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(HexToInt(text), value) << text;
    EXPECT_EQ(HexPairToByte("7E"), 0x7E);
    // The 'z' stands guard behind the pair: exactly two characters are written, with no
    // terminator. Of 0x1A5 only the low byte, A5, is kept.
    char buf[3] = {0, 0, 'z'};
    ByteToHexPair(buf, 0x1A5);
    EXPECT_EQ(std::string(buf, 3), "A5z");
}

TEST(DialmarkChecksums, RequestAndBlock) {
    // The codes of "abc" sum to 97 + 98 + 99 = 294 = 0x126, and the low byte goes out as two hex
    // digits before the newline.
    std::string request = "abc";
    AppendChecksum(request);
    EXPECT_EQ(request, "abc26\n");
    std::string empty;
    AppendChecksum(empty);
    EXPECT_EQ(empty, "00\n");
    // 0x10 + 0x20 + 0xF0 = 0x120: low byte 0x20, NOT 0xDF.
    uint8_t block[] = {0x10, 0x20, 0xF0, 0x00};
    EXPECT_EQ(ComputeBlockCheck(block, 4), 0xDF);
    EXPECT_FALSE(IsBlockCheckValid(block, 4));
    block[3] = ComputeBlockCheck(block, 4);
    EXPECT_TRUE(IsBlockCheckValid(block, 4));
    // A single flipped bit in a data byte changes the sum, so the check byte stored before no
    // longer matches.
    block[1] ^= 1;
    EXPECT_FALSE(IsBlockCheckValid(block, 4));
    uint8_t frame[2];
    // With no data the CRC keeps its Modbus starting value 0xFFFF, and the two bytes land at the
    // very start of the buffer.
    AppendModbusCrc(frame, 0);
    EXPECT_EQ(frame[0], 0xFF);
    EXPECT_EQ(frame[1], 0xFF);
}

TEST(DialmarkRounding, Table) {
    struct Case {
        double v;
        int toInt, nearest;
    };
    // An exact half gives 2 or -2 in both functions; they part at -2.7, where RoundToInt gives -2
    // and RoundToNearestInt -3. A value beyond the int range, like 1e12, stops at 2147483647.
    const Case cases[] = {{2.5, 2, 2}, {2.51, 3, 3}, {-2.7, -2, -3}, {-2.5, -2, -2}, {-2.2, -2, -2},
                          {0.49, 0, 0}, {0.0, 0, 0},  {7.0, 7, 7},    {1e12, 2147483647, 2147483647}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToInt(c.v), c.toInt) << c.v;
        EXPECT_EQ(RoundToNearestInt(c.v), c.nearest) << c.v;
    }
}

namespace {

// Builds the 32-bit word by hand: 6 bits of year offset, 4 of month, 5 of day, 5 of hour, 6 of
// minute and 6 of second, from the top down. Nothing is range-checked, so impossible fields such
// as month 13 or minute 60 can be packed on purpose.
uint32_t pack(int offset, int mo, int d, int h, int mi, int s) {
    return uint32_t(offset) << 26 | uint32_t(mo) << 22 | uint32_t(d) << 17 | uint32_t(h) << 12 | uint32_t(mi) << 6 |
           uint32_t(s);
}

// A failed conversion is reported here, but the test goes on with the Civil as it then stands.
Civil civilOf(const OleDate& d) {
    Civil c;
    EXPECT_TRUE(d.toCivil(c));
    return c;
}

} // namespace

TEST(DialmarkPackedTime, RoundTripAndYears) {
    const Civil t{2024, 2, 29, 23, 59, 58};
    const uint32_t packed = DateTimeToPacked(OleDate::fromCivil(t));
    // The year offset counts from 1992: 2024 - 1992 = 32.
    EXPECT_EQ(packed, pack(32, 2, 29, 23, 59, 58));
    OleDate back;
    ASSERT_TRUE(PackedToDateTime(packed, 1992, back));
    const Civil c = civilOf(back);
    EXPECT_EQ((std::tuple{c.year, c.month, c.day, c.hour, c.minute, c.second}), (std::tuple{2024, 2, 29, 23, 59, 58}));
    struct Case {
        int base, offset, year;
    };
    // Only the last two digits of base + offset count, and they are placed between 1988 and 2087.
    // So 1980 + 7 = 1987 becomes 2087, and 2040 + 63 = 2103 becomes 2003.
    const Case years[] = {{1992, 8, 2000}, {1992, 0, 1992}, {1980, 7, 2087}, {2000, 0, 2000},
                          {1950, 38, 1988}, {1980, 8, 1988}, {2040, 63, 2003}};
    for (const auto& y : years) {
        OleDate d;
        ASSERT_TRUE(PackedToDateTime(pack(y.offset, 1, 1, 0, 0, 0), y.base, d)) << y.base << "+" << y.offset;
        EXPECT_EQ(civilOf(d).year, y.year) << y.base << "+" << y.offset;
    }
    // A default OleDate packs to 0, a word whose month is 0 and which therefore does not unpack to
    // a date.
    EXPECT_EQ(DateTimeToPacked(OleDate{}), 0u);
}

TEST(DialmarkPackedTime, InvalidFields) {
    // Each word breaks one field or the calendar. Offset 9 is 2001, which has no 29 February,
    // while offset 8 is 2000, a leap year, and is accepted further down.
    const uint32_t cases[] = {pack(8, 0, 1, 0, 0, 0),  pack(8, 1, 0, 0, 0, 0),  pack(8, 13, 1, 0, 0, 0),
                              pack(8, 1, 1, 24, 0, 0), pack(8, 1, 1, 0, 60, 0), pack(8, 1, 1, 0, 0, 60),
                              pack(8, 2, 30, 0, 0, 0), pack(9, 2, 29, 0, 0, 0), pack(8, 4, 31, 0, 0, 0)};
    for (uint32_t p : cases) {
        // The result starts out valid, so the check below proves that a refusal clears it.
        OleDate d{1.0, true};
        EXPECT_FALSE(PackedToDateTime(p, 1992, d)) << std::hex << p;
        EXPECT_FALSE(d.valid);
    }
    OleDate leap;
    EXPECT_TRUE(PackedToDateTime(pack(8, 2, 29, 0, 0, 0), 1992, leap));
}

TEST(DialmarkDates, Formatting) {
    const OleDate d = OleDate::fromCivil({2021, 3, 4, 5, 6, 7});
    const std::string text = FormatDateTimeLocal(d);
    // Just the tail with the time is compared; the form of the date before it is left open.
    EXPECT_EQ(text.substr(text.size() - 9), " 05:06:07");
    EXPECT_EQ(FormatTimeHHMM(d), "05:06");
    EXPECT_EQ(FormatDateTimeLocal(OleDate{}), "");
    EXPECT_EQ(FormatTimeHHMM(OleDate{}), "");
    // Days count from Monday as 0 to Sunday as 6. 29 February 2023 does not exist and still yields
    // 6, not an error.
    EXPECT_EQ(GetWeekdayFromMonday(2024, 1, 1), 0);
    EXPECT_EQ(GetWeekdayFromMonday(2024, 3, 31), 6);
    EXPECT_EQ(GetWeekdayFromMonday(2023, 2, 29), 6);
}

TEST(DialmarkDates, IsoWeekAgainstPython) {
    // Every day from 1987 to 2087: "ordinal week weekYear weekday" from Python's isocalendar.
    fxtest::TempDir dir;
    const auto script = dir / "iso.py";
    // Each line holds year, month, day, week, week year and weekday, in that order. Python counts
    // weekdays from 1, so the script subtracts 1 to match GetWeekdayFromMonday.
    fxtest::writeText(script, "import datetime\n"
                              "d = datetime.date(1987, 1, 1)\n"
                              "while d.year <= 2087:\n"
                              "    y, w, wd = d.isocalendar()\n"
                              "    print(d.year, d.month, d.day, w, y, wd - 1)\n"
                              "    d += datetime.timedelta(days=1)\n");
    std::string out;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + script.string(), &out), 0);
    std::istringstream lines(out);
    int y, m, d, week, weekYear, weekday, count = 0, bad = 0;
    while (lines >> y >> m >> d >> week >> weekYear >> weekday) {
        int gotYear = 0;
        const int got = GetIsoWeek(OleDate::fromCivil({y, m, d, 12, 0, 0}), gotYear);
        if (got != week || gotYear != weekYear || GetWeekdayFromMonday(y, m, d) != weekday) {
            // Four mismatches at most are printed, so that one broken rule does not flood the log;
            // bad still counts them all.
            if (++bad < 5)
                ADD_FAILURE() << y << "-" << m << "-" << d << ": week " << got << " of " << gotYear;
        }
        ++count;
    }
    // 101 years of 365 days plus 25 leap days make 36890. Without this check, output that broke
    // off early would pass.
    EXPECT_EQ(count, 36890);
    EXPECT_EQ(bad, 0);
    int wy = 0;
    // Around New Year the week's year can differ from the date's: 1 January 2021 is still in week
    // 53 of 2020, and 30 December 2019 is already in week 1 of 2020.
    EXPECT_EQ(GetIsoWeek(OleDate::fromCivil({2021, 1, 1, 0, 0, 0}), wy), 53);
    EXPECT_EQ(wy, 2020);
    EXPECT_EQ(GetIsoWeek(OleDate::fromCivil({2019, 12, 30, 0, 0, 0}), wy), 1);
    EXPECT_EQ(wy, 2020);
}

TEST(DialmarkFiles, ValidFileNames) {
    // NUL, COM1 and LPT9 are refused in capitals after a separator, even as a folder, whereas
    // "nul", a bare "NUL" and "AUX.txt" pass. The "\xBF" escape ends before the 'q' because that
    // is no hex digit.
    const std::pair<const char*, bool> cases[] = {
        {"x\\NUL", false},       {"/data/NUL", false},   {"x\\CONFIG", true},     {"/data/CONFIG", true},
        {"a|b", false},          {"/data/a b", false},   {"C:\\DATA\\x", true},   {"/data/COM1/x", false},
        {"/data/nul", true},     {"NUL", true},          {"/data/AUX.txt", true}, {"why?", false},
        {"/data/\xBFque", false}, {"/CONFIG/AUX", true}, {"/data/LPT9", false},   {"#1", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(IsValidFileName(text, false), ok) << text;
    // The second argument lets spaces through: the same path is refused in the table, where it is
    // false.
    EXPECT_TRUE(IsValidFileName("/data/a b", true));
}

TEST(DialmarkFiles, FoldersAndKeptFiles) {
    fxtest::TempDir dir;
    const auto deep = (dir / "a" / "b" / "c").string();
    EXPECT_TRUE(CreateDirectoryPath(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    // A folder that already exists counts as success, but a regular file in the middle of the path
    // does not.
    EXPECT_TRUE(CreateDirectoryPath(deep));
    fxtest::writeText(dir / "file", "x");
    EXPECT_FALSE(CreateDirectoryPath((dir / "file" / "sub").string()));
    EXPECT_EQ(GetModuleFolder().back(), '/');

    const auto tmp = (dir / "download.tmp").string();
    fxtest::writeText(tmp, "data");
    auto key = fx::settings::Key::create(fx::settings::Scope::User, kDialmarkKey);
    ASSERT_TRUE(key.writeDword("NoDeleteFiles", 1));
    // While NoDeleteFiles is 1 the call reports success and leaves the file in place, so true does
    // not mean that the file is gone. Set back to 0 it deletes, and a second delete of the missing
    // file returns false.
    EXPECT_TRUE(DeleteFileUnlessKept(tmp));
    EXPECT_TRUE(std::filesystem::exists(tmp));
    ASSERT_TRUE(key.writeDword("NoDeleteFiles", 0));
    EXPECT_TRUE(DeleteFileUnlessKept(tmp));
    EXPECT_FALSE(std::filesystem::exists(tmp));
    EXPECT_FALSE(DeleteFileUnlessKept(tmp));
}

TEST(DialmarkKvr, MemoryConstants) {
    struct Case {
        int version;
        bool option;
        int type; // memory type and analyser type
        int reserve, minStd, minEvent, base, step;
    };
    // The event minimum falls to a tenth only when version 18 and the option come together: type 1
    // goes from 2000 to 200, but stays at 2000 with version 17 or without the option. Types
    // outside the known range, such as -1 or 7, still get defined values.
    const Case cases[] = {
        {0, false, 0, 300, 400, 1000, 426, 2904},   {0, false, 1, 400, 800, 2000, 666, 4974},
        {0, false, 2, 500, 1200, 3000, 1024, 8078}, {0, false, 3, 500, 800, 2000, 1270, 10148},
        {0, false, 4, 300, 400, 1000, 1270, 10148}, {0, false, -1, 300, 400, 1000, 1024, 8078},
        {18, true, 0, 300, 400, 100, 426, 2904},    {18, true, 1, 200, 800, 200, 666, 4974},
        {18, true, 2, 500, 1200, 300, 1024, 8078},  {18, true, 3, 500, 800, 200, 1270, 10148},
        {18, true, 7, 300, 800, 100, 1270, 10148},  {17, true, 1, 200, 800, 2000, 666, 4974},
        {18, false, 1, 200, 800, 2000, 666, 4974},  {18, false, -5, 300, 800, 1000, 1024, 8078},
    };
    for (const auto& c : cases) {
        // The functions take just the type and read version and option from these globals, so both
        // must be set before the calls.
        g_nKVRSetupVersion = c.version;
        g_bKVRSetupOption = c.option;
        EXPECT_EQ(HasSetupVersion(), c.version != 0);
        EXPECT_EQ(GetMemTypeReserve(c.type), c.reserve) << c.version << "/" << c.type;
        EXPECT_EQ(GetMemTypeMinStdRecords(c.type), c.minStd) << c.version << "/" << c.type;
        EXPECT_EQ(GetMemTypeMinEventRecords(c.type), c.minEvent) << c.version << "/" << c.type;
        EXPECT_EQ(GetKVRTypeMemoryBase(c.type), c.base) << c.type;
        EXPECT_EQ(GetKVRTypeMemoryStep(c.type), c.step) << c.type;
    }
    g_nKVRSetupVersion = 0;
    g_bKVRSetupOption = false;
}

TEST(DialmarkKvr, HardwareModel) {
    const uint32_t ext = 1u << 21;
    struct Case {
        uint32_t word;
        int kind;
        bool extended;
    };
    // The top byte picks the kind, and bit 21 alone does not make a model extended: with it 0x05
    // stays kind 1, while 0x09 is extended with the bit and not without it.
    const Case cases[] = {{0x00000000, 1, false}, {0x05000000 | ext, 1, false}, {0x07000000 | ext, 4, false},
                          {0x08000000 | ext, 3, false}, {0x09000000 | ext, 0, true}, {0x09000000, 0, false},
                          {0xFF000040 | ext, 0, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(KVRModelKind(c.word), c.kind) << std::hex << c.word;
        EXPECT_EQ(KVRIsExtendedModel(c.word), c.extended) << std::hex << c.word;
    }
}

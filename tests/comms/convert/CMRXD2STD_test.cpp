// The MRXD record file into STD files, on hand-built sources: the device word, the variable table, values and
// widths in the written bytes, grouping into monthly files, repeated times and a mismatching destination.
#include "comms/convert/CMRXD2STD.h"
#include "comms/convert/XCStdFile.h"

#include "comms/shell/CCfgDevice.h"
#include "tests/comms/convert/small_disk.h"
#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fxtest::Bytes;

using fxfix::putBe16;
using fxfix::putBe32;

// Packs a time into the 32-bit device word with years counted from 1992: year from bit 26, month
// from 22, day from 17, hour from 12, minute from 6, seconds lowest. 2005 is thus stored as 13, as
// in the hand-packed cases below.
uint32_t word(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return fxfix::timeWord(y, m, d, h, mi, s, 1992); }

// An MRXD source: header with the record length and the variable numbers, then records of the time word,
// 32-bit values (two for a pair, none for the number that completes it) and two unused bytes.
struct Source {
    // Numbers in header order. They decide how the values of a record are read, so both lists must
    // be kept in step.
    std::vector<int> numbers;
    // Each record needs as many values as there are numbers: a pair supplies two for its two
    // numbers, and a number that is not converted still supplies one. That makes 4 + 4 n + 2
    // bytes.
    std::vector<std::pair<uint32_t, std::vector<int32_t>>> records;
    std::string name = "MRXD-0001 ";
    int recordLength = -1; // -1: 4 n + 6, as the meter states it
    // Name at offset 0, text at 10, record length at 20, variable count at 24, numbers from 26,
    // records from 28 + 2 n.
    Bytes bytes() const {
        Bytes b(name.begin(), name.end());
        // Cuts or pads the name to ten bytes so that the fields after it keep their offsets.
        b.resize(10, 0);
        for (char c : std::string("TEXT01")) b.push_back(uint8_t(c));
        b.resize(20, 0);
        putBe16(b, recordLength < 0 ? 4 * int(numbers.size()) + 6 : recordLength);
        putBe16(b, 0);
        putBe16(b, int(numbers.size()));
        for (int n : numbers) putBe16(b, n);
        putBe16(b, 0);
        for (const auto& [t, values] : records) {
            putBe32(b, t);
            for (int32_t v : values) putBe32(b, uint32_t(v));
            putBe16(b, 0);
        }
        return b;
    }
};

struct Bench {
    fxtest::TempDir dir;
    CCfgDevice device{2};
    Bench() {
        device.Download().SetSavePath((dir / "save").string());
        device.Download().SetIdentifier("12");
        // With weekly grouping off, files go by month: identifier 12 and January 2015 give
        // M0120115.STD.
        device.Download().SetGroupWeekly(0);
        // The folder must exist before saved() is called, because iterating over a missing
        // directory throws.
        fs::create_directories(dir / "save");
    }
    // The source lies beside the save folder, not in it, so saved() does not list it and a full
    // save disk does not stop it from being written.
    std::string write(const Source& s) {
        const std::string path = (dir / "00000001.tmp").string();
        fxtest::writeFile(path, s.bytes());
        return path;
    }
    // Runs a conversion that must succeed and returns its answer, the newest time as
    // day/month/year text. Tests that expect a failure build their own converter, since the check
    // on Failed() here would report it as an error.
    std::string convert(const Source& s, bool group, const std::string& dest = {}) {
        // These arguments come back as constants of the written header, for example 900 under code
        // 310 and true as 1 under 324. Changing one means changing the list expected in
        // HeaderValuesAndWidthsInTheWrittenBytes.
        CMRXD2STD c(dest.empty() ? (dir / "chosen.std").string() : dest, 900, -1, -3, 0, 20000, 110, 500, true, 40, 2300,
                    50);
        const std::string out = c.Convert(write(s), device, group);
        EXPECT_FALSE(c.Failed()) << c.Error();
        return out;
    }
    std::vector<std::string> saved() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir / "save")) out.push_back(e.path().filename().string());
        // Directory iteration has no specified order, so the names are sorted before tests compare
        // them.
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

TEST(MrxdDeviceWord, RangesOfTheMeter) {
    // Most words are packed by hand because they hold fields that no calendar date has. Hour 24
    // and second 60 are accepted and carried over, even across a month end; hour 25 and minute 61
    // are refused.
    const struct {
        const char* what;
        uint32_t word;
        bool ok;
        fx::datetime::Civil at;
    } cases[] = {
        {"plain", word(2005, 3, 1, 10, 20, 30), true, {2005, 3, 1, 10, 20, 30}},
        {"year bits 8 are 2000", 8u << 26 | 1u << 22 | 1u << 17, true, {2000, 1, 1, 0, 0, 0}},
        {"hour 24 is the next midnight", 13u << 26 | 6u << 22 | 30u << 17 | 24u << 12, true, {2005, 7, 1, 0, 0, 0}},
        {"second 60 rolls over", 13u << 26 | 6u << 22 | 30u << 17 | 60u, true, {2005, 6, 30, 0, 1, 0}},
        {"month 0", 13u << 26 | 0u << 22 | 1u << 17, false, {}},
        {"month 13", 13u << 26 | 13u << 22 | 1u << 17, false, {}},
        {"day 0", 13u << 26 | 1u << 22, false, {}},
        {"hour 25", 13u << 26 | 1u << 22 | 1u << 17 | 25u << 12, false, {}},
        {"minute 61", 13u << 26 | 1u << 22 | 1u << 17 | 61u << 6, false, {}},
    };
    for (const auto& c : cases) {
        // The start value 123 makes it visible whether a refused word leaves the result alone.
        fx::datetime::OleDate d{123.0, true};
        // 92 is the two-digit base year: year bits 8 give 100, which must come out as 2000.
        EXPECT_EQ(MrxdDecodeDateTime(c.word, 92, d), c.ok) << c.what;
        fx::datetime::Civil got;
        if (c.ok) {
            ASSERT_TRUE(d.toCivil(got)) << c.what;
            EXPECT_EQ(std::vector<int>({got.year, got.month, got.day, got.hour, got.minute, got.second}),
                      std::vector<int>({c.at.year, c.at.month, c.at.day, c.at.hour, c.at.minute, c.at.second}))
                << c.what;
        } else {
            EXPECT_EQ(d.days, 123.0) << c.what << ": untouched";
        }
    }
}

// A number that is not converted answers code -1, type -1, no bytes and factor 1. Neighbours such
// as 200 and 201 or 377 and 378 pin the ends of the table's ranges.
TEST(MrxdVariables, KindsWidthsAndFactorsOfTheTable) {
    const struct {
        int number, code, type, bytes;
        double factor;
    } cases[] = {
        {0, 4, 0, 4, 0.1},       {6, 5, 0, 4, 0.1},        {12, 6, 0, 4, 0.1},    {3, 20, 0, 4, 0.001},
        {5, 36, 0, 4, 0.01},     {24, 44, 0, 4, 0.1},      {30, 1000, 0, 4, 1},   {132, 46, 1, 8, 0.001},
        {133, -1, -1, 0, 1},     {167, -1, -1, 0, 1},      {166, 251, 1, 8, 0.001}, {179, 243, 0, 4, 0.01},
        {180, 1012, 0, 4, 1},    {183, 52, 0, 4, 0.1},     {186, 650, 0, 4, 0.1}, {187, 651, 4, 4, 0.1},
        {200, 664, 4, 4, 0.1},   {201, -1, -1, 0, 1},      {217, 700, 0, 4, 0.1}, {279, 500, 0, 4, 0.1},
        {355, 614, 4, 4, 0.1},   {356, -1, -1, 0, 1},      {372, 63, 0, 4, 0.1},  {375, 59, 0, 4, 0.001},
        {377, 259, 0, 4, 0.001}, {378, -1, -1, 0, 1},
    };
    for (const auto& c : cases) {
        const MrxdVariable v = MrxdVariableOf(c.number);
        EXPECT_EQ(v.code, c.code) << c.number;
        EXPECT_EQ(v.type, c.type) << c.number;
        // This is the width in the source, not in the STD file: 132 takes 8 bytes with its partner
        // but is written in four, and 187 takes 4 but is written in two.
        EXPECT_EQ(v.bytes, c.bytes) << c.number;
        EXPECT_DOUBLE_EQ(v.factor, c.factor) << c.number;
    }
}

TEST(CMRXD2STD, HeaderValuesAndWidthsInTheWrittenBytes) {
    Bench b;
    Source s;
    s.numbers = {0, 132, 133, 187};
    s.records = {{word(2015, 3, 1, 10, 0, 0), {2301, 12, 345, 77}}};
    EXPECT_EQ(b.convert(s, false), "01/03/15 10:00:00");
    const Bytes out = fxtest::readFile(b.dir / "chosen.std");
    XCStdFile f;
    ASSERT_TRUE(f.Open((b.dir / "chosen.std").string(), true));
    EXPECT_EQ(f.Name(), "MRXD-0001 ");
    EXPECT_EQ(f.Text(), "TEXT01");
    std::vector<std::pair<int, double>> constants;
    for (const auto& c : f.Constants()) constants.emplace_back(c.code, c.value);
    // Order counts in this comparison too. The -3 passed once appears under both 321 and 393.
    EXPECT_EQ(constants, (std::vector<std::pair<int, double>>{{300, 2000}, {310, 900}, {320, -1}, {321, -3}, {393, -3},
                                                              {322, 0}, {307, 40}, {316, 20000}, {317, 110},
                                                              {318, 500}, {324, 1}, {301, 2300}, {302, 50}}));
    std::vector<int> descriptors;
    // A descriptor has the type in its top four bits and the code below: 0x102E is type 1, code
    // 46. The leading 0x1139 is code 313, the record time, which comes before the source's
    // variables.
    for (const auto& v : f.Variables()) descriptors.push_back(StdDescriptor(v.Type(), v.Code()));
    // The pair's code 46 as type 1, the word 651 as type 4; 133 is not converted.
    EXPECT_EQ(descriptors, (std::vector<int>{0x1139, 0x0004, 0x102E, 0x428B}));
    EXPECT_EQ(f.RecordLength(), 16); // 14 bytes of values, then the check byte and one to make it even
    // The record's bytes: the time, 2301, the pair as 12345 in four bytes, the word 77 in two.
    const size_t r = size_t(f.HeaderLength());
    // The file must end right after one record, with nothing behind it.
    ASSERT_EQ(out.size(), r + size_t(f.RecordLength()));
    // Skips the four bytes of time. 0x08FD is 2301, 0x3039 is 12 * 1000 + 345, and 0x004D is 77.
    EXPECT_EQ(Bytes(out.begin() + long(r) + 4, out.begin() + long(r) + 14),
              (Bytes{0x00, 0x00, 0x08, 0xFD, 0x00, 0x00, 0x30, 0x39, 0x00, 0x4D}));
    ASSERT_TRUE(f.ReadRecord(0));
    // Index 0 is the time, so index 2 is the pair: 12345 times its factor 0.001.
    EXPECT_DOUBLE_EQ(f.Value(2), 12.345);
}

TEST(CMRXD2STD, GroupedRecordsGoToTheirMonthsFilesOnceEach) {
    Bench b;
    Source s;
    s.numbers = {3};
    s.records = {{word(2015, 1, 31, 23, 45), {1}},
                 {word(2015, 1, 31, 23, 45), {2}}, // the same time again: passed over
                 {0, {3}},                         // no valid time
                 {word(2015, 2, 1, 0, 0), {4}},
                 {word(2015, 1, 31, 12, 0), {5}}}; // earlier than the previous: passed over
    // The answer is the newest time kept, not that of the last record in the source, which lies in
    // January.
    EXPECT_EQ(b.convert(s, true), "01/02/15 00:00:00");
    EXPECT_EQ(b.saved(), (std::vector<std::string>{"M012.INF", "M0120115.STD", "M0120215.STD"}));
    const auto values = [&](const std::string& name) {
        XCStdFile f;
        std::vector<double> out;
        EXPECT_TRUE(f.Open((b.dir / "save" / name).string(), true));
        // ReadRecord answers false past the last record, which ends the loop.
        for (int i = 0; f.ReadRecord(i); ++i) out.push_back(f.Value(1));
        return out;
    };
    // Only the first raw value, 1 times 0.001, may be here; 0.002 or 0.005 would mean that the
    // repeated or the earlier record got in.
    EXPECT_EQ(values("M0120115.STD"), (std::vector<double>{0.001}));
    EXPECT_EQ(values("M0120215.STD"), (std::vector<double>{0.004}));
    // A second run appends nothing and answers the newest time held.
    EXPECT_EQ(b.convert(s, true), "01/02/15 00:00:00");
    EXPECT_EQ(values("M0120215.STD"), (std::vector<double>{0.004}));
}

TEST(CMRXD2STD, AFileOfAnotherVariableListBecomesItsBackup) {
    Bench b;
    Source old;
    old.numbers = {0};
    old.records = {{word(2015, 3, 1), {10}}};
    b.convert(old, true);
    const Bytes before = fxtest::readFile(b.dir / "save" / "M0120315.STD");
    Source now;
    now.numbers = {0, 6};
    now.records = {{word(2015, 3, 2), {11, 12}}};
    EXPECT_EQ(b.convert(now, true), "02/03/15 00:00:00");
    // The backup must equal the old file byte for byte.
    EXPECT_EQ(fxtest::readFile(b.dir / "save" / "M0120315.STD.bak"), before);
    XCStdFile f;
    ASSERT_TRUE(f.Open((b.dir / "save" / "M0120315.STD").string(), true));
    EXPECT_EQ(f.Variables().size(), 3u);
    // The old record stays in the backup and is not carried into the new file.
    EXPECT_EQ(f.RecordCount(), 1);
}

TEST(CMRXD2STD, ANumberNotConvertedOutsideAPairStillTakesItsFourBytes) {
    // 201 stands alone; 133 completes the pair 132. The records then take 26 bytes each, as the header says.
    Bench b;
    Source s;
    s.numbers = {0, 201, 132, 133, 6};
    s.records = {{word(2015, 3, 1, 10, 0, 0), {2301, 0x7FFF1234, 12, 345, 2302}},
                 {word(2015, 3, 1, 10, 15, 0), {2303, 0x01020304, 13, 1, 2304}}};
    EXPECT_EQ(b.convert(s, true), "01/03/15 10:15:00");
    EXPECT_EQ(b.saved(), (std::vector<std::string>{"M012.INF", "M0120315.STD"}));
    XCStdFile f;
    ASSERT_TRUE(f.Open((b.dir / "save" / "M0120315.STD").string(), true));
    ASSERT_EQ(f.RecordCount(), 2);
    // Worked from the raw values: 2301 * 0.1 is 230.1 and (13 * 1000 + 1) * 0.001 is 13.001. Were
    // the four bytes of 201 not stepped over, its filler would be read as the first half of the
    // pair.
    const double want[2][3] = {{230.1, 12.345, 230.2}, {230.3, 13.001, 230.4}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(f.ReadRecord(i));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.Value(k + 1), want[i][k], 1e-9) << i << " " << k;
    }
}

TEST(CMRXD2STD, AHeaderWhoseRecordLengthDisagreesWithItsVariablesIsRefused) {
    // The meter states 18 bytes for three numbers; read as 14 (201 taking none), the second record would start
    // inside the first and give a record of 2047.
    Bench b;
    Source s;
    s.numbers = {0, 201, 6};
    s.records = {{word(2015, 3, 1, 10, 0, 0), {2301, 0x5A5A5A5A, 2302}}};
    s.recordLength = 14;
    fxtest::writeFile(b.dir / "00000001.tmp", s.bytes());
    CMRXD2STD conv((b.dir / "chosen.std").string(), 900, -1, -3, 0, 1, 1, 1, false, 0, 0, 0);
    EXPECT_EQ(conv.Convert((b.dir / "00000001.tmp").string(), b.device, true), "");
    EXPECT_TRUE(conv.Failed());
    EXPECT_NE(conv.Error().find("00000001.tmp"), std::string::npos) << conv.Error();
    // The message must give both lengths: the stated 14 and the 4 * 3 + 6 = 18 that the variables
    // require.
    EXPECT_NE(conv.Error().find("14"), std::string::npos) << conv.Error();
    EXPECT_NE(conv.Error().find("18"), std::string::npos) << conv.Error();
    // The refusal comes before any output, so not even the INF file appears.
    EXPECT_TRUE(b.saved().empty());
}

TEST(CMRXD2STD, BadSourcesFailAndWriteNothing) {
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"too short for a header", Bytes(20, 0)},
        {"count past the end", [] {
             // After 24 zero bytes the next word is the variable count; it announces 500 numbers,
             // and none follow.
             Bytes b(24, 0);
             putBe16(b, 500);
             return b;
         }()},
        {"unknown variable number", [] {
             Bytes b(24, 0);
             putBe16(b, 1);
             putBe16(b, 400);
             putBe16(b, 0);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        // A new bench for each case keeps one case's files from hiding or causing another's
        // result.
        Bench b;
        const std::string src = (b.dir / "00000001.tmp").string();
        fxtest::writeFile(src, c.bytes);
        CMRXD2STD conv((b.dir / "chosen.std").string(), 900, -1, -3, 0, 1, 1, 1, false, 0, 0, 0);
        EXPECT_EQ(conv.Convert(src, b.device, false), "") << c.what;
        EXPECT_TRUE(conv.Failed()) << c.what;
        EXPECT_FALSE(fs::exists(b.dir / "chosen.std")) << c.what;
        EXPECT_TRUE(b.saved().empty()) << c.what;
    }
}

// The MRXD writer on a full disk: the month's file stays as it was, the converter says why, and once there is
// room the same download merges every record once.
TEST(CMRXD2STD, AFullDiskLeavesTheMonthsFileWholeAndSaysWhy) {
    Bench b;
    // Declared after the bench, so it is destroyed before the temporary folder it is mounted in.
    fxtest::SmallDisk disk(b.dir / "save");
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
    Source s;
    s.numbers = {3};
    s.records = {{word(2015, 2, 1, 0, 0), {1}}, {word(2015, 2, 1, 0, 15), {2}}};
    EXPECT_EQ(b.convert(s, true), "01/02/15 00:15:00");
    const Bytes older = fxtest::readFile(b.dir / "save" / "M0120215.STD");
    s.records.push_back({word(2015, 2, 1, 0, 30), {3}});
    disk.fill();
    // Built here with the bench's own arguments because b.convert() expects success.
    CMRXD2STD c((b.dir / "chosen.std").string(), 900, -1, -3, 0, 20000, 110, 500, true, 40, 2300, 50);
    EXPECT_EQ(c.Convert(b.write(s), b.device, true), "");
    EXPECT_TRUE(c.Failed());
    EXPECT_NE(c.Error().find((b.dir / "save" / "M0120215.STD").string()), std::string::npos) << c.Error();
    EXPECT_NE(c.Error().find(std::strerror(ENOSPC)), std::string::npos) << c.Error();
    EXPECT_EQ(fxtest::readFile(b.dir / "save" / "M0120215.STD"), older);
    disk.empty();
    // With the disk emptied, only the month's two files remain, so the failed run left no partial
    // file behind.
    EXPECT_EQ(b.saved(), (std::vector<std::string>{"M012.INF", "M0120215.STD"}));
    EXPECT_EQ(b.convert(s, true), "01/02/15 00:30:00");
    XCStdFile f;
    ASSERT_TRUE(f.Open((b.dir / "save" / "M0120215.STD").string(), true));
    // The two older records are in the source again but must not be doubled; only 00:30 is new.
    EXPECT_EQ(f.RecordCount(), 3);
}

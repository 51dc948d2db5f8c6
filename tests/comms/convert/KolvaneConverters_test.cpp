// The Kolvane converters on hand-made meter files: events into EVE bytes, billing closures and load curves into
// DBF tables read by Debian's python3-dbf, load curves into STD files read back by the STD reader.
#include "comms/convert/KolvaneConverters.h"
#include "comms/convert/XCStdFile.h"

#include "comms/shell/CCfgDevice.h"
#include "platform/comm/modbus_crc.h"
#include "tests/comms/convert/small_disk.h"
#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <sstream>

namespace fs = std::filesystem;
using fxfix::Bytes;

namespace {

struct When {
    int year, month, day, hour, minute, second = 0;
};

void crc(Bytes& r) {
    const uint16_t c = fx::comm::modbusCrc(r.data(), r.size() - 2);
    r[r.size() - 2] = uint8_t(c & 0xFF);
    r[r.size() - 1] = uint8_t(c >> 8);
}

void le32(Bytes& r, size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i) r[at + size_t(i)] = uint8_t(uint64_t(v) >> (8 * i));
}

// minute, hour, day, month, two-digit year
void date5(Bytes& r, size_t at, const When& w) {
    const uint8_t b[5] = {uint8_t(w.minute), uint8_t(w.hour), uint8_t(w.day), uint8_t(w.month), uint8_t(w.year % 100)};
    std::copy(b, b + 5, r.begin() + long(at));
}

Bytes event(int code, const When& w) {
    Bytes r(16, 0);
    r[0] = uint8_t(code);
    r[1] = 0xAA; // bytes the conversion does not read
    r[5] = uint8_t(w.second << 2 | 3);
    date5(r, 6, w);
    r[13] = 'Z';
    crc(r);
    return r;
}

struct Block {
    int64_t counter = 0, energy = 0;
    uint8_t flag = 0;
};

// A closure with the same active block in every period and fixed reactive, demand and excess values.
Bytes closure(const When& start, const When& end, int tariff, Block active, int64_t demand = 7, uint8_t demandFlag = 0) {
    Bytes r(1024, 0);
    for (int p = 0; p < 9; ++p) {
        const size_t b = size_t(62 * p);
        le32(r, b + 0, active.counter + p);
        le32(r, b + 4, active.energy);
        r[b + 8] = active.flag;
        le32(r, b + 9, 100 + p);
        le32(r, b + 13, 1);
        le32(r, b + 18, 200 + p);
        le32(r, b + 22, 2);
        le32(r, b + 37, demand);
        r[b + 46] = demandFlag;
        le32(r, b + 47, -3);
    }
    date5(r, 52, start);
    date5(r, 57, end);
    r[1020] = uint8_t(tariff);
    r[1021] = 'Z';
    crc(r);
    return r;
}

Bytes curve(const When& w, int base) {
    Bytes r(64, 0);
    for (int i = 0; i < 6; ++i) le32(r, size_t(5 * i), base + i); // offsets 0, 5, ... 25
    le32(r, 30, 999);
    date5(r, 40, w);
    r[60] = 'Z';
    r[61] = 'Z';
    crc(r);
    return r;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// What python3-dbf reads of a table: "fields ..." then "record ..." lines.
std::vector<std::string> pydbf(const fs::path& table) {
    std::string out;
    const std::string cmd = std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/flat/dbf_lector.py " +
                            table.string() + " 2>&1";
    EXPECT_EQ(fxtest::run(cmd, &out), 0) << out;
    std::vector<std::string> l;
    std::istringstream in(out);
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

// The name of field n as the table's header stores it (32-byte descriptors after the 32-byte header).
std::string fieldName(const fs::path& table, int n) {
    const Bytes b = fxtest::readFile(table);
    const size_t at = 32 + 32 * size_t(n);
    if (b.size() < at + 11) return {};
    return std::string(reinterpret_cast<const char*>(&b[at]), strnlen(reinterpret_cast<const char*>(&b[at]), 11));
}

struct Device {
    fxtest::TempDir save, download;
    CCfgDevice dev;
    Device() {
        dev.Download().SetSavePath(save.path().string());
        dev.Download().SetIdentifier("K7");
    }
};

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(folder)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

} // namespace

TEST(KolvaneEvents, EventsBecomeEveRecordsWithCodePlus51) {
    Device d;
    Bytes badCrc = event(9, {2015, 3, 1, 11, 0}), badMarker = event(9, {2015, 3, 1, 11, 0});
    badCrc[14] ^= 1;
    badMarker[13] = 'Y';
    const Bytes noDate = event(9, {2015, 13, 1, 11, 0});
    const fs::path src = d.download / "ZFIL_EVE.KLE";
    fxtest::writeFile(src, cat({badCrc, event(12, {2015, 3, 1, 10, 20, 32}), badMarker, noDate, event(5, {2016, 2, 29, 23, 59, 59})}));

    CKLEEVETOEVE c(src.string(), d.dev, 1);
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(c.OutputPath(), (d.download / "ZFIL_EVE.EVE").string());

    Bytes expected = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                      'S', 'T', 'D', '-', 'P', 'R', 'O', 'G', '.', 'E', 'V', 'E', 0, 0, 0, 92, 0};
    expected.push_back(fxfix::checkOf(expected.data(), 33));
    for (const auto& [t, code] : {std::pair{fxfix::timeWord(2015, 3, 1, 10, 20, 32, 1992), 63},
                                  std::pair{fxfix::timeWord(2016, 2, 29, 23, 59, 59, 1992), 56}}) {
        const uint8_t r[5] = {uint8_t(t >> 24), uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t), uint8_t(code)};
        expected.insert(expected.end(), r, r + 5);
        expected.push_back(fxfix::checkOf(r, 5));
    }
    EXPECT_EQ(fxtest::readFile(d.download / "ZFIL_EVE.EVE"), expected);
    fx::datetime::Civil n;
    ASSERT_TRUE(c.Newest().toCivil(n));
    EXPECT_EQ(n.year * 10000 + n.month * 100 + n.day, 20160229);
}

TEST(KolvaneEvents, NoReadableEventOrAForeignOutputGivesNoOutput) {
    Device d;
    const fs::path src = d.download / "ZFIL_EVE.KLE";
    Bytes bad = event(12, {2015, 3, 1, 10, 0});
    bad[14] ^= 0xFF;
    fxtest::writeFile(src, cat({bad, Bytes(7, 0)})); // a truncated tail too
    {
        CKLEEVETOEVE c(src.string(), d.dev, 0);
        EXPECT_FALSE(c.Convert());
        EXPECT_FALSE(fs::exists(d.download / "ZFIL_EVE.EVE"));
    }
    // A file of that name that is no version-0 EVE file is left as it is.
    fxtest::writeFile(src, event(12, {2015, 3, 1, 10, 0}));
    fxtest::writeText(d.download / "ZFIL_EVE.EVE", "not an event file at all, longer than a header");
    CKLEEVETOEVE c(src.string(), d.dev, 0);
    EXPECT_FALSE(c.Convert());
    EXPECT_EQ(fxtest::readText(d.download / "ZFIL_EVE.EVE"), "not an event file at all, longer than a header");
}

TEST(KolvaneEvents, ASecondConversionWritesItsOutputAnew) {
    // What an earlier conversion left (kept downloads, or a merge that failed) is not appended to.
    Device d;
    const fs::path src = d.download / "ZFIL_EVE.KLE";
    fxtest::writeFile(src, cat({event(12, {2015, 3, 1, 10, 20, 32}), event(5, {2015, 3, 2, 8, 0, 0})}));
    Bytes first;
    for (int run = 0; run < 2; ++run) {
        CKLEEVETOEVE c(src.string(), d.dev, 1);
        ASSERT_TRUE(c.Convert());
        if (run == 0) first = fxtest::readFile(d.download / "ZFIL_EVE.EVE");
    }
    EXPECT_EQ(first.size(), 34u + 2 * 6u);
    EXPECT_EQ(fxtest::readFile(d.download / "ZFIL_EVE.EVE"), first);
}

TEST(KolvaneTariffs, ClosuresGiveStartAndEndRowsInMonthlyTables) {
    Device d;
    const fs::path src = d.download / "ZFIL_TAR.KLE";
    Bytes badCrc = closure({2015, 1, 1, 0, 0}, {2015, 1, 31, 0, 0}, 0, {1, 1});
    badCrc[1023] ^= 1;
    fxtest::writeFile(src, cat({
                               badCrc,
                               closure({2015, 3, 1, 0, 0}, {2015, 3, 1, 0, 0}, 0, {9, 9}),           // end not later
                               closure({2015, 3, 1, 0, 15}, {2015, 4, 1, 0, 0}, 0, {5, 40, 1}),       // March to April
                               closure({2015, 4, 1, 0, 0}, {2015, 4, 30, 23, 45}, 0, {3000000, 0, 1}, 4000000, 1),
                               closure({2015, 4, 2, 0, 0}, {2015, 4, 3, 0, 0}, 2, {10, 3}),         // tariff table 3
                           }));
    {
        CTarToDBF c(src.string(), d.dev);
        ASSERT_TRUE(c.Convert());
    }
    EXPECT_EQ(names(d.save.path()), (std::vector<std::string>{"15031K7.dbf", "15041K7.dbf", "15043K7.dbf"}));

    const auto march = pydbf(d.save / "15031K7.dbf");
    ASSERT_EQ(march.size(), 2u);
    // The reader lower-cases the names.
    std::string fields = "fields data D;time C(8)";
    for (const char* q : {"ckwh_", "ckvarlh_", "ckvarch_", "cmax_dem_", "exc_"})
        for (int p = 1; p <= 9; ++p) fields += ";" + std::string(q) + std::to_string(p) + " N(20,0)";
    EXPECT_EQ(march[0], fields);
    EXPECT_EQ(fieldName(d.save / "15031K7.dbf", 2), "Ckwh_1");
    // Counter 5 (+ period) times 1000 less the closure's 40; reactive counters less 1 and 2; demand 7, excess -3.
    std::string row = "record 2015-03-01;00:15:00";
    for (int p = 0; p < 9; ++p) row += ";" + std::to_string((5 + p) * 1000 - 40);
    for (int p = 0; p < 9; ++p) row += ";" + std::to_string(99 + p);
    for (int p = 0; p < 9; ++p) row += ";" + std::to_string(198 + p);
    for (int p = 0; p < 9; ++p) row += ";7";
    for (int p = 0; p < 9; ++p) row += ";-3";
    EXPECT_EQ(march[1], row);

    const auto april = pydbf(d.save / "15041K7.dbf");
    // The end row of the March closure; the same time starts the next closure and is held once. That one's end
    // row: a counter of 3 000 000 times 1000, exact.
    ASSERT_EQ(april.size(), 3u);
    EXPECT_EQ(april[1].rfind("record 2015-04-01;00:00:00;5000;6000;7000;", 0), 0u) << april[1];
    EXPECT_EQ(april[2].rfind("record 2015-04-30;23:45:00;3000000000;3000001000;", 0), 0u) << april[2];
    EXPECT_NE(april[2].find(";4000000000;4000000000;"), std::string::npos) << april[2];

    // A second run appends nothing.
    CTarToDBF again(src.string(), d.dev);
    ASSERT_TRUE(again.Convert());
    EXPECT_EQ(pydbf(d.save / "15041K7.dbf").size(), 3u);
    EXPECT_EQ(pydbf(d.save / "15043K7.dbf").size(), 3u);
}

TEST(KolvaneTariffs, NoValidClosureOpensNoTable) {
    Device d;
    const fs::path src = d.download / "ZFIL_TAR.KLE";
    fxtest::writeFile(src, closure({2015, 3, 2, 0, 0}, {2015, 3, 1, 0, 0}, 0, {1, 1}));
    CTarToDBF c(src.string(), d.dev);
    EXPECT_FALSE(c.Convert());
    EXPECT_TRUE(names(d.save.path()).empty());
}

TEST(KolvaneCurves, MonthlyStdFilesAndTablesTakeEachRecordOnce) {
    Device d;
    const fs::path src = d.download / "ZFL_CORH.KLE";
    Bytes badMarker = curve({2015, 3, 31, 23, 30}, 50);
    badMarker[61] = 'X';
    crc(badMarker);
    const Bytes truncated(40, 'Z');
    fxtest::writeFile(src, cat({badMarker, curve({2015, 3, 31, 23, 45}, 10), curve({2015, 4, 1, 0, 0}, -20), truncated}));
    for (int run = 0; run < 2; ++run) {
        CCargaToDBF c(src.string(), d.dev, 1, 0, 1);
        ASSERT_TRUE(c.Convert());
        fx::datetime::Civil n;
        EXPECT_EQ(c.Newest().toCivil(n), run == 0) << "the second run writes nothing";
    }
    EXPECT_EQ(names(d.save.path()),
              (std::vector<std::string>{"1503HK7.STD", "1503HK7.dbf", "1504HK7.STD", "1504HK7.dbf"}));

    const auto march = pydbf(d.save / "1503HK7.dbf");
    ASSERT_EQ(march.size(), 2u);
    EXPECT_EQ(march[0], "fields data D;time C(8);ckwh_1 N(20,0);ckvarlh_1 N(20,0);ckvarch_1 N(20,0);ckwh_1z N(20,0);"
                        "ckvarlh_1z N(20,0);ckvarch_1z N(20,0)");
    EXPECT_EQ(fieldName(d.save / "1503HK7.dbf", 0), "Data");
    EXPECT_EQ(fieldName(d.save / "1503HK7.dbf", 7), "Ckvarch_1z");
    // Readings by offset 0, 5, 10, 15, 20, 25 are 46, 47, 48, 51, 49, 50.
    EXPECT_EQ(march[1], "record 2015-03-31;23:45:00;10;12;15;11;14;13");
    const auto april = pydbf(d.save / "1504HK7.dbf");
    ASSERT_EQ(april.size(), 2u);
    EXPECT_EQ(april[1], "record 2015-04-01;00:00:00;-20;-18;-15;-19;-16;-17");

    XCStdFile f;
    ASSERT_TRUE(f.Open((d.save / "1503HK7.STD").string(), true));
    EXPECT_EQ(f.RecordLength(), 30) << "313, six 4-byte energies (not 8: 54) and the record's tail";
    EXPECT_EQ(f.RecordCount(), 1);
    ASSERT_TRUE(f.ReadRecord(0));
    EXPECT_EQ(f.Value(f.FindVariable(46)), 10);
    EXPECT_EQ(f.Value(f.FindVariable(51)), 13);
    EXPECT_EQ(f.Value(f.FindVariable(50)), 15);
    EXPECT_EQ(StdTimeSeconds(f.Value(f.FindVariable(313))),
              StdTimeSeconds(fx::datetime::OleDate::fromCivil({2015, 3, 31, 23, 45, 0}).days));
}

TEST(KolvaneCurves, WithoutGroupingTheStdFileLiesBesideTheSource) {
    Device d;
    const fs::path src = d.download / "ZFL_CORP.KLE";
    fxtest::writeFile(src, cat({curve({2015, 3, 31, 23, 45}, 10), curve({2015, 4, 1, 0, 0}, 20)}));
    CCargaToDBF c(src.string(), d.dev, 0, 1, 1);
    ASSERT_TRUE(c.Convert());
    EXPECT_TRUE(names(d.save.path()).empty());
    XCStdFile f;
    ASSERT_TRUE(f.Open((d.download / "ZFL_CORP.STD").string(), true));
    EXPECT_EQ(f.RecordCount(), 2);
}

TEST(KolvaneCurves, AForeignMonthlyFileBecomesTheBackup) {
    Device d;
    // An STD file of that name with another layout, and a table with other fields.
    XCStdHeaderBuilder other("0000000000", "000000", true);
    other.AddVariable(46, 1);
    ASSERT_TRUE(CreateStdFile((d.save / "1503PK7.STD").string(), other));
    const fs::path src = d.download / "ZFL_CORP.KLE";
    fxtest::writeFile(src, curve({2015, 3, 31, 23, 45}, 10));
    CCargaToDBF c(src.string(), d.dev, 1, 1, 1);
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(names(d.save.path()), (std::vector<std::string>{"1503PK7.STD", "1503PK7.STD.bak", "1503PK7.dbf"}));
    XCStdFile f;
    ASSERT_TRUE(f.Open((d.save / "1503PK7.STD").string(), true));
    EXPECT_EQ(f.Variables().size(), 7u);
    EXPECT_EQ(f.RecordCount(), 1);
}

// The load-curve writer on a full disk: the month's STD file and table stay as they were and the converter says
// why; once there is room the same download merges every record once.
TEST(KolvaneCurves, AFullDiskLeavesTheMonthsStdFileWholeAndSaysWhy) {
    Device d;
    fxtest::SmallDisk disk(d.save.path());
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
    const fs::path src = d.download / "ZFL_CORH.KLE";
    fxtest::writeFile(src, cat({curve({2015, 3, 31, 23, 30}, 10), curve({2015, 3, 31, 23, 45}, 20)}));
    ASSERT_TRUE(CCargaToDBF(src.string(), d.dev, 1, 0, 1).Convert());
    const Bytes older = fxtest::readFile(d.save / "1503HK7.STD"), olderTable = fxtest::readFile(d.save / "1503HK7.dbf");
    fxtest::writeFile(src, cat({curve({2015, 3, 31, 23, 30}, 10), curve({2015, 3, 31, 23, 45}, 20),
                                curve({2015, 3, 31, 23, 59}, 30)}));
    disk.fill();
    {
        CCargaToDBF c(src.string(), d.dev, 1, 0, 1);
        EXPECT_FALSE(c.Convert());
        // Whichever of the month's files is written first names itself.
        const std::string& why = c.WriteError();
        EXPECT_TRUE(why.find((d.save / "1503HK7.STD").string()) != std::string::npos ||
                    why.find((d.save / "1503HK7.dbf").string()) != std::string::npos)
            << why;
        EXPECT_NE(why.find(std::strerror(ENOSPC)), std::string::npos) << why;
    }
    EXPECT_EQ(fxtest::readFile(d.save / "1503HK7.STD"), older);
    EXPECT_EQ(fxtest::readFile(d.save / "1503HK7.dbf"), olderTable);
    EXPECT_EQ(names(d.save.path()), (std::vector<std::string>{"1503HK7.STD", "1503HK7.dbf", "filler"}));
    disk.empty();
    ASSERT_TRUE(CCargaToDBF(src.string(), d.dev, 1, 0, 1).Convert());
    XCStdFile f;
    ASSERT_TRUE(f.Open((d.save / "1503HK7.STD").string(), true));
    EXPECT_EQ(f.RecordCount(), 3);
    EXPECT_EQ(pydbf(d.save / "1503HK7.dbf").size(), 4u); // the fields, then each record once
}

// The tariff tables on a full disk, when the first table is written out and when the next month's is opened: the
// tables on disk stay byte for byte, the converter names the table and the cause, and once there is room every
// row is there once.
TEST(KolvaneTariffs, AFullDiskLeavesEveryTableWholeAndSaysWhy) {
    for (const bool fullAtOnce : {true, false}) {
        SCOPED_TRACE(fullAtOnce);
        Device d;
        fxtest::SmallDisk disk(d.save.path());
        if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
        const fs::path src = d.download / "ZFIL_TAR.KLE";
        const Bytes march = closure({2015, 3, 1, 0, 15}, {2015, 3, 20, 0, 0}, 0, {5, 40, 1});
        fxtest::writeFile(src, march);
        ASSERT_TRUE(CTarToDBF(src.string(), d.dev).Convert());
        const Bytes older = fxtest::readFile(d.save / "15031K7.dbf");
        fxtest::writeFile(src, cat({march, closure({2015, 3, 21, 0, 0}, {2015, 4, 2, 0, 0}, 0, {6, 41, 1})}));
        {
            if (fullAtOnce) disk.fill();
            CTarToDBF c(src.string(), d.dev);
            // Else the disk fills once March's table is copied, before its new row (a page more) is written.
            if (!fullAtOnce) disk.fill();
            EXPECT_FALSE(c.Convert());
            EXPECT_NE(c.WriteError().find(std::strerror(ENOSPC)), std::string::npos) << c.WriteError();
            EXPECT_NE(c.WriteError().find((d.save / "15031K7.dbf").string()), std::string::npos) << c.WriteError();
        }
        EXPECT_EQ(fxtest::readFile(d.save / "15031K7.dbf"), older);
        EXPECT_EQ(names(d.save.path()), (std::vector<std::string>{"15031K7.dbf", "filler"}));
        disk.empty();
        ASSERT_TRUE(CTarToDBF(src.string(), d.dev).Convert());
        EXPECT_EQ(pydbf(d.save / "15031K7.dbf").size(), 4u); // the fields, two rows, the next closure's start
        EXPECT_EQ(pydbf(d.save / "15041K7.dbf").size(), 2u);
    }
}

// What the STD record file and the writers make, read back by the suite's STD driver (Rekord.qlx through the
// test host), the EVE files by the EVE driver's reader, and both by an independent Python reader written from the
// byte tables (stdread.py).
#include "comms/convert/CGenerateFile.h"
#include "comms/convert/CMRXD2STD.h"
#include "comms/convert/KolvaneConverters.h"
#include "comms/convert/XCStdFile.h"

#include "comms/shell/CCfgDevice.h"
#include "drivers/analyser/eve/TFileEVE.h"
#include "platform/comm/modbus_crc.h"
#include "platform/messages.h"
#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>

using namespace fxfix;

namespace {

// Runs the test host on the driver and returns what it printed. Error output is merged in, so a
// failure shows the driver's own message. The arguments go into the command line unquoted, so a
// path in them can't contain blanks. EXPECT is used because ASSERT needs a function that returns
// void.
std::string drvhost(const std::string& args) {
    std::string out;
    EXPECT_EQ(fxtest::run(std::string(FXTEST_BIN_DIR) + "/drvhost " + REKORD_QLX + " " + args + " 2>&1", &out), 0)
        << out;
    return out;
}

// `kind` picks the format to read, "std" or "eve". The returned text is the reader's full dump,
// which the tests compare whole, so a change in the header shows up as well as a change in a
// value.
std::string pyread(const std::string& kind, const std::string& path) {
    std::string out;
    EXPECT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/comms/convert/stdread.py " +
                              kind + " " + path,
                          &out),
              0)
        << out;
    return out;
}

// Opens the file with call 10000, then asks for properties 0 to properties - 1 with one call 10001
// each. The result has one line per property, with the values of the file's records side by side.
std::string valuesOf(const std::string& path, int properties) {
    std::string args = "10000 s:" + path;
    for (int p = 0; p < properties; ++p)
        args += " 10001 i:0 i:" + std::to_string(p);
    std::string out = drvhost(args), values;
    // Keeps what lies between the colon and the end of each "count" line. A line ending in ": 1000
    // 1015" becomes " 1000 1015", which is why the expected strings start with a blank.
    for (size_t at = out.find("count "); at != std::string::npos; at = out.find("count ", at + 1))
        values += out.substr(out.find(':', at) + 1, out.find('\n', at) - out.find(':', at) - 1) + "\n";
    return values;
}

} // namespace

TEST(ReadBack, TheWorkedExampleOpensAsOneRecordOfEnergy1234) {
    fxtest::TempDir dir;
    const std::string path = (dir / "EXAMPLE.STD").string();
    XCStdHeaderBuilder b("0000000000", "000000", true);
    b.AddConstant(322, 2, 3);
    b.AddVariable(46, 1);
    ASSERT_TRUE(CreateStdFile(path, b));
    XCStdFile f;
    ASSERT_TRUE(f.Open(path, false));
    ASSERT_TRUE(f.NewRecord());
    f.SetValue(0, fx::datetime::OleDate::fromCivil({2015, 3, 1, 0, 15, 0}).days);
    f.SetValue(1, 1234);
    ASSERT_TRUE(f.WriteRecord());
    // There is no explicit Commit in this test: Close commits the pending record, and the two
    // readers need it on disk.
    f.Close();
    EXPECT_EQ(valuesOf(path, 1), " 1234\n");
    // Constant 300 and variable 313 appear although the test added neither, because the builder
    // supplies them. "ok True" is the independent reader's verdict on the file.
    EXPECT_EQ(pyread("std", path), "header H 38 R 10 version 0 ok True\n"
                                   "constants 300:2000 322:3\n"
                                   "variables 313/1 46/1\n"
                                   "record 0 2015-03-01 00:15:00 | 1234\n");
}

TEST(ReadBack, WrittenEnergiesOpenThroughRekordWithTheirValues) {
    // The six energies 46-51 as 4-byte fields, written across a month's end into two files.
    StdFile src;
    src.header = {{desc(U16, 300), 2000}, {desc(S8, 322), 3}};
    src.variables = {desc(U32, 313)};
    for (int c = 46; c <= 51; ++c)
        src.variables.push_back(desc(U32, c));
    int minute = 0;
    // With `minute` growing by 15 each round, the records fall on 31 March 23:00 and 23:15 and on
    // 1 April 00:30, so the month changes between the second and the third.
    for (const auto& [d, h] : std::vector<std::pair<int, int>>{{31, 23}, {31, 23}, {1, 0}}) {
        std::vector<Value> v = {timeWord(2015, d == 31 ? 3 : 4, d, h, minute, 0)};
        // Thousands tell the variable and the rest tells the record: code 48 in the second record
        // is 3015. A swapped column or row is visible at once.
        for (int c = 0; c < 6; ++c)
            v.push_back(1000 * (c + 1) + minute);
        src.records.push_back(Record(v));
        minute += 15;
    }
    fxtest::TempDir dir, temp;
    CCfgDevice dev;
    dev.Download().SetSavePath(dir.path().string());
    dev.Download().SetIdentifier("7");
    // With weekly grouping off the writer makes one file per month. The names below join the
    // identifier padded to three digits, the month and the year: 007, 03, 15.
    dev.Download().SetGroupWeekly(0);
    // The source lies in its own folder, apart from the save path where the writer puts its
    // output.
    fxtest::writeFile(temp / "00000001.tmp", build(src));
    fx::messages::Recorder recorder;
    CGenerateStd w((temp / "00000001.tmp").string(), dev);
    ASSERT_TRUE(w.Generate());
    EXPECT_TRUE(recorder.messages.empty());

    EXPECT_EQ(valuesOf((dir / "M0070315.STD").string(), 6), " 1000 1015\n 2000 2015\n 3000 3015\n"
                                                             " 4000 4015\n 5000 5015\n 6000 6015\n");
    EXPECT_EQ(valuesOf((dir / "M0070415.STD").string(), 6), " 1030\n 2030\n 3030\n 4030\n 5030\n 6030\n");
    // Five variables more than in the worked example, at two bytes per descriptor, take the header
    // from 38 to 48 bytes. The record holds 4 + 6 * 4 = 28 bytes of values and is 30 long.
    EXPECT_EQ(pyread("std", (dir / "M0070415.STD").string()),
              "header H 48 R 30 version 0 ok True\n"
              "constants 300:2000 322:3\n"
              "variables 313/1 46/1 47/1 48/1 49/1 50/1 51/1\n"
              "record 0 2015-04-01 00:30:00 | 1030 | 2030 | 3030 | 4030 | 5030 | 6030\n");
}

namespace {

// A downloaded event log of three records, the second a repeat of the first.
Bytes downloadedEvents() {
    // The log has a 34-byte header whose last byte checks the 33 before it, followed by 6-byte
    // records, each with its own check byte.
    Bytes eve(34, 0);
    const std::string head = "KVR0000001V1.00 STD-PROG.EVE";
    std::copy(head.begin(), head.end(), eve.begin());
    // The base year as years after 1900. The time words below are packed from 1992 to match;
    // another base would shift the year of each event.
    eve[31] = 92;
    eve[33] = checkOf(eve.data(), 33);
    for (const auto& [minute, code] : std::vector<std::pair<int, int>>{{0, 5}, {0, 5}, {10, 12}}) {
        const uint32_t t = timeWord(2015, 3, 1, 10, minute, 0, 1992);
        // The time word goes in high byte first, then the code. The check byte is computed over
        // these five bytes and appended after them.
        const uint8_t r[5] = {uint8_t(t >> 24), uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t), uint8_t(code)};
        eve.insert(eve.end(), r, r + 5);
        eve.push_back(checkOf(r, 5));
    }
    return eve;
}

} // namespace

TEST(ReadBack, AWrittenEventFileReadsInThePythonReader) {
    const Bytes eve = downloadedEvents();
    fxtest::TempDir dir, temp;
    CCfgDevice dev;
    dev.Download().SetSavePath(dir.path().string());
    dev.Download().SetIdentifier("7");
    dev.Download().SetGroupWeekly(0);
    fxtest::writeFile(temp / "e.tmp", eve);
    CGenerateEve w((temp / "e.tmp").string(), dev);
    ASSERT_TRUE(w.Generate());
    // Three records went in and two come out, since the writer drops the repeated event. The name
    // in the header is now that of the output file, not the one in the downloaded log.
    EXPECT_EQ(pyread("eve", (dir / "M0070315.EVE").string()), "header name M0070315.EVE version 0 base 92 ok True\n"
                                                              "event 0 2015-03-01 10:00:00 code 5\n"
                                                              "event 1 2015-03-01 10:10:00 code 12\n");
}

// The same log as above, read this time by the EVE driver's own class, so the times can be
// compared as raw words and the check of each record can be asked for.
TEST(ReadBack, AWrittenEventFileReadsThroughIncidexWithTheSameEvents) {
    fxtest::TempDir dir, temp;
    CCfgDevice dev;
    dev.Download().SetSavePath(dir.path().string());
    dev.Download().SetIdentifier("7");
    dev.Download().SetGroupWeekly(0);
    fxtest::writeFile(temp / "e.tmp", downloadedEvents());
    fx::messages::Recorder recorder;
    CGenerateEve w((temp / "e.tmp").string(), dev);
    ASSERT_TRUE(w.Generate());
    EXPECT_TRUE(recorder.messages.empty());

    const std::string path = (dir / "M0070315.EVE").string();
    TFileEVE f(0, path);
    // Cargar returns false when it succeeds, hence ASSERT_FALSE.
    ASSERT_FALSE(f.Cargar(path)) << path;
    EXPECT_EQ(f.DameCabecera()->DameAnyoBase(), 1992);
    const std::vector<std::pair<int, int>> expected = {{0, 5}, {10, 12}};
    // Must stop the test on a mismatch, because the loop below fetches records by index up to the
    // expected number.
    ASSERT_EQ(f.DameNumeroRegistros(), static_cast<int>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        const TRegEVE* r = f.DameRegistro(static_cast<int>(k));
        EXPECT_EQ(r->Tiempo, timeWord(2015, 3, 1, 10, expected[k].first, 0, 1992));
        EXPECT_EQ(r->Codigo, expected[k].second);
        EXPECT_TRUE(r->ControlVerificado);
    }
}

TEST(ReadBack, MrxdEnergyPairsOpenThroughRekordAsFourByteFields) {
    // The six energy pairs of the meter (integer part, thousandths) as written by the MRXD converter.
    Bytes src(24, 0);
    // Appends a word high byte first, so the source is built in file order: header, descriptors,
    // time, values.
    const auto put32 = [&src](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) src.push_back(uint8_t(v >> s));
    };
    const std::string head = "MRXD-0001 TEXT01";
    std::copy(head.begin(), head.end(), src.begin());
    // 54 bytes: twelve 4-byte values, and 6 more for the 4-byte time and the two zero bytes that
    // end the record.
    src[21] = 4 * 12 + 6; // the record length, as the meter states it
    src.push_back(0);
    src.push_back(12);
    for (int n = 132; n < 144; ++n) {
        src.push_back(0);
        src.push_back(uint8_t(n));
    }
    src.insert(src.end(), {0, 0});
    put32(timeWord(2015, 3, 1, 10, 0, 0, 1992));
    // Pair c holds c + 1 and 100 * c + 5 thousandths. For c = 1 that is 2 and 105, which the
    // converter joins into the single value 2105.
    for (int c = 0; c < 6; ++c) {
        put32(uint32_t(c + 1));
        put32(uint32_t(100 * c + 5));
    }
    src.insert(src.end(), {0, 0});
    fxtest::TempDir dir;
    fxtest::writeFile(dir / "00000001.tmp", src);
    CCfgDevice dev;
    // Most of these settings can be found again as constants in the dump below: 900 as 310, 20000
    // as 316, 40 as 307 and 2300 as 301.
    CMRXD2STD conv((dir / "MRXD.STD").string(), 900, -1, -3, 0, 20000, 110, 500, true, 40, 2300, 50);
    // On success Convert returns the time of the record, day first; if it fails, the message shows
    // the converter's own error text.
    ASSERT_EQ(conv.Convert((dir / "00000001.tmp").string(), dev, false), "01/03/15 10:00:00") << conv.Error();
    const std::string path = (dir / "MRXD.STD").string();
    // Rekord lists the energies by code (46 to 51); the file holds them in the meter's order.
    EXPECT_EQ(valuesOf(path, 6), " 1005\n 4305\n 2105\n 5405\n 3205\n 6505\n");
    EXPECT_EQ(pyread("std", path),
              "header H 98 R 30 version 0 ok True\n"
              "constants 300:2000 310:900 320:-1 321:-3 393:-3 322:0 307:40 316:20000 317:110 318:500 324:1 301:2300 "
              "302:50\n"
              "variables 313/1 46/1 48/1 50/1 47/1 49/1 51/1\n"
              "record 0 2015-03-01 10:00:00 | 1005 | 2105 | 3205 | 4305 | 5405 | 6505\n");
}

namespace {

// A Kolvane record: `body` then the CRC-16, low byte first.
Bytes withCrc(Bytes body) {
    // The CRC has to be computed before the first push_back, or it would cover its own bytes.
    // `body` is a copy, so the caller's record stays without a CRC.
    const uint16_t c = fx::comm::modbusCrc(body.data(), body.size());
    body.push_back(uint8_t(c & 0xFF));
    body.push_back(uint8_t(c >> 8));
    return body;
}

} // namespace

TEST(ReadBack, KolvaneEventsReadThroughIncidex) {
    fxtest::TempDir dir;
    CCfgDevice dev;
    Bytes src;
    for (const auto& [code, minute] : std::vector<std::pair<int, int>>{{12, 0}, {1, 30}}) {
        // The seconds are stored shifted left by two bits: 5 becomes 20, and the converter must
        // turn it back into the 5 expected below. Minute, hour, day, month and year follow. With
        // the CRC the record is 16 bytes.
        const Bytes r = withCrc({uint8_t(code), 0, 0, 0, 0, 5 << 2, uint8_t(minute), 10, 1, 3, 15, 0, 0, 'Z'});
        src.insert(src.end(), r.begin(), r.end());
    }
    fxtest::writeFile(dir / "ZFIL_EVE.KLE", src);
    CKLEEVETOEVE c((dir / "ZFIL_EVE.KLE").string(), dev, 1);
    ASSERT_TRUE(c.Convert());

    TFileEVE f(0, c.OutputPath());
    ASSERT_FALSE(f.Cargar(c.OutputPath()));
    EXPECT_EQ(f.DameCabecera()->DameAnyoBase(), 1992);
    ASSERT_EQ(f.DameNumeroRegistros(), 2);
    // The converter renumbers the events: 12 becomes 63 and 1 becomes 52, which is the source code
    // plus 51 in both cases.
    const std::vector<std::pair<int, int>> expected = {{63, 0}, {52, 30}};
    for (size_t k = 0; k < expected.size(); ++k) {
        const TRegEVE* r = f.DameRegistro(static_cast<int>(k));
        EXPECT_EQ(r->Tiempo, timeWord(2015, 3, 1, 10, expected[k].second, 5, 1992));
        EXPECT_EQ(r->Codigo, expected[k].first);
        EXPECT_TRUE(r->ControlVerificado);
    }
}

TEST(ReadBack, KolvaneLoadCurvesOpenThroughRekordWithTheirValues) {
    fxtest::TempDir dir, save;
    CCfgDevice dev;
    dev.Download().SetSavePath(save.path().string());
    dev.Download().SetIdentifier("7");
    Bytes src;
    for (int minute : {0, 15}) {
        Bytes r(62, 0);
        // The six values lie five bytes apart and start as 10, 20 up to 60. The second record has
        // 15 added to each, so the two records can't be confused.
        for (int i = 0; i < 6; ++i) r[size_t(5 * i)] = uint8_t(10 * (i + 1) + minute); // little-endian, low byte
        // Sets the second byte of the last value, making it 60 + 256 = 316. A reader that took one
        // byte, or the bytes in the wrong order, would not get that number.
        r[5 * 5 + 1] = 1;                                                            // offset 25: + 256
        // Minute, hour, day, month and year, one byte each. Year 15 and month 3 give the 1503 at
        // the start of the output file's name.
        const uint8_t when[5] = {uint8_t(minute), 8, 2, 3, 15};
        std::copy(when, when + 5, r.begin() + 40);
        r[60] = r[61] = 'Z';
        const Bytes full = withCrc(r);
        src.insert(src.end(), full.begin(), full.end());
    }
    fxtest::writeFile(dir / "ZFL_CORP.KLE", src);
    CCargaToDBF c((dir / "ZFL_CORP.KLE").string(), dev, 1, 1, 1);
    ASSERT_TRUE(c.Convert());
    // Variables 46-51 in header order; offsets 0, 5, 10, 15, 20, 25 hold 46, 47, 48, 51, 49, 50.
    EXPECT_EQ(valuesOf((save / "1503P7.STD").string(), 6), " 10 25\n 20 35\n 30 45\n 50 65\n 316 331\n 40 55\n");
}

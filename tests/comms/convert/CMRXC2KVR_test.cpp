// The MRXC converters on hand-built meter files: the register file's narrow and wide layouts, record pairs, the
// maximum-demand companion, the tariff file, the event files and damaged input.

#include "comms/convert/CMRXC2KVR.h"
#include "comms/shell/CResourceSource.h"
#include "platform/messages.h"
#include "tests/comms/convert/mrxc_files.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using fxtest::Bytes;
using namespace mrxcfix;

namespace {

// Drives the MRXC converters from end to end: each test builds meter files byte by byte in a
// temporary directory, converts them and checks what comes out. Most tests go through convert(),
// which runs both conversion steps on the object the factory picks for the source's extension. The
// output is then read back whole and checked at fixed offsets, with multi-byte fields read high
// byte first, so every offset depends on the descriptor lists and field widths before it. Header
// and records each end in their own check byte, which sealed() verifies. Failures are judged by
// three things: the return value, the recorded messages and how much output was already written.
uint32_t be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t be16(const Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

// The range must include the check byte: a block is whole when all n bytes add up to 0xFF modulo
// 256. If the other bytes sum to 0x1FE, the check byte has to be 0x01, giving 0x1FF.
bool sealed(const Bytes& b, size_t from, size_t n) {
    unsigned sum = 0;
    for (size_t i = from; i < from + n; ++i) sum += b[i];
    return (sum & 0xFF) == 0xFF;
}

// Ends every message with a bar, so a single string comparison checks the text, the number and the
// order of the messages.
std::string messageTexts(const fx::messages::Recorder& r) {
    std::string all;
    for (const auto& m : r.messages) all += m.text + "|";
    return all;
}

// Calls both steps for every kind of source, so a converter must return true from the step that
// does not concern it. A failed ConvertStd skips ConvertEve, but CloseFiles still runs, and the
// tests can then read the partial output. A null converter and a failed Open both give false.
bool convert(const std::string& source) {
    auto c = MakeMrxcConverter(source);
    if (!c || !c->Open()) return false;
    const bool ok = c->ConvertStd() && c->ConvertEve();
    c->CloseFiles();
    return ok;
}

} // namespace

TEST(CMRX2STD, OneSettingGivesTheNarrowLayout) {
    fxtest::TempDir dir;
    fx::messages::Recorder messages;
    const std::string src = (dir / "00000001.mrx").string();
    // A pair (first half announcing its second), then a record standing alone.
    fxtest::writeFile(src, join({mrxRecord(at(5, 10, 0), 2, 0x0102, 100), mrxRecord(at(5, 10, 0), 1, 0x0102, 200),
                                 mrxRecord(at(5, 10, 15), 0, 0x0102, 300)}));
    ASSERT_TRUE(convert(src)) << messageTexts(messages);
    const Bytes out = fxtest::readFile(dir / "00000001.STD");
    // Three input records give two output records, because the pair is merged. This has to be an
    // ASSERT: the readers below index without a bounds check. The header is 38 bytes up to the
    // list, 68 descriptors of 2 bytes, 25 bytes of constants and the check byte: 200.
    ASSERT_EQ(out.size(), 200u + 2 * 298u);
    // Name, text, version, H, R, N and the six constant descriptors, as the layout gives them.
    const Bytes head = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '1', '0', '0', 'A', 'B', '1', '2', 0x00, 0x00,
                        0x00, 0xC8, 0x01, 0x2A, 0x00, 0x06, 0x01, 0x2C, 0x21, 0x40, 0x21, 0x41, 0x21, 0x42, 0xF4,
                        0x00, 0x41, 0x36, 0x00, 0x44, 0x01, 0x39, 0x00, 0x04};
    EXPECT_EQ(Bytes(out.begin(), out.begin() + long(head.size())), head);
    // The variable list: 313, twenty of 4 bytes, the even half, 44/1000/1001, the odd half, the demand codes.
    const size_t vars = 38;
    // The top bits of a descriptor carry the field's width and the low bits its number: 0x000C is
    // variable 12 in 4 bytes, 0x802E is 46 in 8 bytes, 0x4136 is 310 in 2 bytes.
    EXPECT_EQ(be16(out, vars + 2 * 21), 0x000C);           // 12
    EXPECT_EQ(be16(out, vars + 2 * 37), 0x802E);           // 46, 8 bytes
    EXPECT_EQ(be16(out, vars + 2 * 40), 0x002C);           // 44
    EXPECT_EQ(be16(out, vars + 2 * 43), 0x000D);           // 13
    EXPECT_EQ(be16(out, vars + 2 * 61), 0x8033);           // 51
    EXPECT_EQ(be16(out, vars + 2 * 62), 1002);
    EXPECT_EQ(be16(out, vars + 2 * 63), 1004);             // no demand file: offset 2
    EXPECT_EQ(be16(out, vars + 2 * 67), 1204);
    // Constant values: 92, the exponents, the name text, the setting; the pad and the check byte.
    const Bytes constants = {0, 0, 0, 92, 0xFE, 0, 3, 'S', 'T', 'D', '-', 'P', 'R', 'O', 'G', '.', 'S', 'T', 'D',
                             ' ', ' ', ' ', ' ', 0x01, 0x02};
    EXPECT_EQ(Bytes(out.begin() + 174, out.begin() + 199), constants);
    EXPECT_TRUE(sealed(out, 0, 200));

    // The pair: both halves in one record; its time, the 20 values and 44/1000/1001 from the second half.
    EXPECT_EQ(be32(out, 200), at(5, 10, 0));
    EXPECT_EQ(be32(out, 200 + 4), 200u);        // value 0
    // Value k of a record lies at 4 + 4 * k, after the time, so offset 84 is value 20. The first
    // half was built from 100, hence 120.
    EXPECT_EQ(be32(out, 200 + 84), 120u);       // first half's value 20
    EXPECT_EQ(be32(out, 200 + 172), 242u);      // value 42 (code 44)
    // The odd half begins at value 45, offset 4 + 4 * 45 = 184, and takes the second record's
    // values from 20 on: 200 + 20.
    EXPECT_EQ(be32(out, 200 + 184), 220u);      // second half's value 20
    EXPECT_EQ(be32(out, 200 + 272), 0u);        // the demand block, empty
    EXPECT_TRUE(sealed(out, 200, 298));
    // The lone record carries nothing of the pair before it.
    EXPECT_EQ(be32(out, 498 + 84), 320u);
    // Zero here shows that the odd half is cleared between records; otherwise the 220 of the pair
    // would still stand.
    EXPECT_EQ(be32(out, 498 + 184), 0u);
    EXPECT_TRUE(sealed(out, 498, 298));
    EXPECT_TRUE(messages.messages.empty());
}

TEST(CMRX2STD, ADifferingSettingGivesTheWideLayoutThroughout) {
    fxtest::TempDir dir;
    fx::messages::Recorder messages;
    const std::string src = (dir / "00000002.MRX").string();
    fxtest::writeFile(src, join({mrxRecord(at(5, 10, 0), 0, 0x0102, 100), mrxRecord(at(5, 10, 15), 0, 0x0103, 200)}));
    ASSERT_TRUE(convert(src));
    const Bytes out = fxtest::readFile(dir / "00000002.STD");
    // The setting moves from the header's constants into each record. The header loses a 2-byte
    // constant descriptor and its 2-byte value but gains a variable descriptor, 200 to 198; each
    // record grows by the 2-byte setting, 298 to 300.
    ASSERT_EQ(out.size(), 198u + 2 * 300u);
    EXPECT_EQ(be16(out, 18), 198);
    EXPECT_EQ(be16(out, 20), 300);
    EXPECT_EQ(be16(out, 22), 5);
    EXPECT_EQ(be16(out, 34), 69);
    EXPECT_EQ(be16(out, 36 + 2 * 68), 0x4136); // 310, 2 bytes, last
    // The first record is already wide although its setting equals the one before any change, so
    // the layout must be settled from the whole file before the header is written.
    EXPECT_EQ(be16(out, 198 + 296), 0x0102);
    EXPECT_EQ(be16(out, 498 + 296), 0x0103);
    EXPECT_TRUE(sealed(out, 0, 198) && sealed(out, 198, 300) && sealed(out, 498, 300));
}

TEST(CMRX2STD, DemandRecordsFillTheirGroupsSlots) {
    fxtest::TempDir dir;
    const std::string src = (dir / "00000003.MRX").string();
    fxtest::writeFile(src, join({mrxRecord(at(5, 10, 0), 0, 1, 100), mrxRecord(at(5, 10, 15), 0, 1, 200),
                                 mrxRecord(at(5, 10, 30), 0, 1, 300)}));
    // Group 1 (kind 1: code 1003) twice, group 3 with no second variable; the companion in lower case.
    fxtest::writeFile(dir / "00000003.mxx", join({mxxRecord(at(5, 9, 50), 11, 0x04), mxxRecord(at(5, 10, 10), 12, 0x04),
                                                  mxxRecord(at(5, 9, 0), 99, 0x0E)}));
    ASSERT_TRUE(convert(src));
    const Bytes out = fxtest::readFile(dir / "00000003.STD");
    ASSERT_EQ(out.size(), 200u + 3 * 298u);
    EXPECT_EQ(be16(out, 38 + 2 * 63), 1003);
    EXPECT_EQ(be16(out, 38 + 2 * 67), 1204); // kind 3: none, declared at the default offset
    // Each record shows the latest demand of a group that is not later than its own time: 10:00
    // gets the one of 9:50, 10:15 the one of 10:10, and 10:30 keeps that one as nothing newer
    // exists.
    const struct {
        size_t record;
        uint32_t time;
        uint32_t value;
    } slots[] = {{0, at(5, 9, 50), 11}, {1, at(5, 10, 10), 12}, {2, at(5, 10, 10), 12}};
    for (const auto& s : slots) {
        // The demand block follows the 67 values: 4 + 4 * 67 = 272. Each group takes 8 bytes, time
        // then value, so group 3 starts at 16.
        const size_t r = 200 + 298 * s.record + 272;
        EXPECT_EQ(be32(out, r), s.time) << s.record;
        EXPECT_EQ(be32(out, r + 4), s.value) << s.record;
        EXPECT_EQ(be32(out, r + 8), 0u) << s.record;  // group 2: nothing
        // Group 3's record stands last in its file, after the one of 10:10, yet it already appears
        // at 10:00; the lookup must not stop at the first record that is too late.
        EXPECT_EQ(be32(out, r + 16), at(5, 9, 0)) << s.record;
        EXPECT_EQ(be32(out, r + 20), 0u) << s.record; // group 3: no second variable
    }
}

TEST(CMRX2STD, DamagedInputEndsWith5023AndKeepsWhatWasWritten) {
    fxtest::TempDir dir;
    // Taken from the resources, so the expectations follow the message's wording.
    const std::string cannot = GetResourceSource()->LoadText(5023);
    {
        fx::messages::Recorder messages;
        const std::string src = (dir / "bad.mrx").string();
        Bytes bad = mrxRecord(at(5, 10, 15), 0, 1, 200);
        // Changing one bit shifts the byte sum, so the check byte no longer fits.
        bad[50] ^= 1;
        fxtest::writeFile(src, join({mrxRecord(at(5, 10, 0), 0, 1, 100), bad, mrxRecord(at(5, 10, 30), 0, 1, 300)}));
        EXPECT_FALSE(convert(src));
        // Only the header and the first record are there: conversion stops at the damaged record
        // and does not resume with the good one after it.
        EXPECT_EQ(fxtest::readFile(dir / "bad.STD").size(), 200u + 298u);
        EXPECT_EQ(messageTexts(messages), cannot + " " + src + "|");
    }
    {
        fx::messages::Recorder messages;
        const std::string src = (dir / "short.mrx").string();
        Bytes r = mrxRecord(at(5, 10, 0), 0, 1, 100);
        // A truncated record counts as damage, not as the end of the file.
        r.resize(150);
        fxtest::writeFile(src, r);
        EXPECT_FALSE(convert(src));
        EXPECT_EQ(messageTexts(messages), cannot + " " + src + "|");
    }
    {
        // An empty file: a header from an all-zero record, no records.
        fx::messages::Recorder messages;
        const std::string src = (dir / "empty.mrx").string();
        fxtest::writeFile(src, Bytes{});
        EXPECT_TRUE(convert(src));
        EXPECT_EQ(fxtest::readFile(dir / "empty.STD").size(), 200u);
    }
    {
        // The demand file damaged.
        fx::messages::Recorder messages;
        const std::string src = (dir / "dem.mrx").string();
        fxtest::writeFile(src, mrxRecord(at(5, 10, 0), 0, 1, 100));
        Bytes m = mxxRecord(at(5, 9, 0), 1, 0);
        m.pop_back();
        fxtest::writeFile(dir / "dem.MXX", m);
        EXPECT_FALSE(convert(src));
        // The message names the companion, not the source that was passed in.
        EXPECT_EQ(messageTexts(messages), cannot + " " + (dir / "dem.MXX").string() + "|");
    }
}

TEST(CMRXC2KVR, OpenChoosesByExtension) {
    fxtest::TempDir dir;
    fx::messages::Recorder messages;
    for (const char* name : {"a.mxx", "a.MXX", "a.std", "a"}) {
        // The files exist, so the refusal comes from the extension alone, and it is silent, unlike
        // a missing source.
        fxtest::writeFile(dir / name, Bytes(10, 0));
        CMRXC2KVR c((dir / name).string());
        EXPECT_FALSE(c.Open()) << name;
        EXPECT_EQ(MakeMrxcConverter((dir / name).string()), nullptr) << name;
    }
    EXPECT_TRUE(messages.messages.empty());
    // A source that is not there: 5022 and its path.
    CMRX2STD missing((dir / "none.mrx").string());
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(messageTexts(messages), GetResourceSource()->LoadText(5022) + " " + (dir / "none.mrx").string() + "|");
    // A failed Open must not leave an empty output behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "none.STD"));
}

TEST(CMXT2STD, SelectedVariablesWithAPairAndAHalfPair) {
    fxtest::TempDir dir;
    const std::string src = (dir / "t.MXT").string();
    // Numbers 0, 1, 2; the pair 132/133; 144 without its low half: n = 6, n' = 5.
    const std::vector<uint8_t> numbers = {0, 1, 2, 132, 133, 144};
    Bytes head(192, 0);
    head[4] = 0x01;
    head[5] = 0x02;
    std::memcpy(&head[6], "T123", 4);
    head[11] = uint8_t(numbers.size());
    std::copy(numbers.begin(), numbers.end(), head.begin() + 12);
    // A record holds 4 bytes per selected number plus 10 others: the time at 0, the scale at 4,
    // the values from 7 on. seal() has to come last, since it covers everything set before it.
    const auto record = [&](uint32_t time, uint8_t scale) {
        Bytes r(4 * numbers.size() + 10, 0);
        put32(&r[0], time);
        r[4] = scale;
        for (size_t i = 0; i < numbers.size(); ++i) put32(&r[7 + 4 * i], 10 + uint32_t(i));
        seal(r.data(), r.size());
        return r;
    };
    fxtest::writeFile(src, join({head, record(at(5, 10, 0), 0x14), record(at(5, 10, 15), 0x01),
                                 record(at(5, 10, 30), 0x30), record(at(5, 10, 45), 0x14)}));
    ASSERT_TRUE(convert(src));
    const Bytes out = fxtest::readFile(dir / "t.STD");
    // Header: 38 + 12 * 2 descriptors + 25 bytes of constants + check byte = 88. Record: three
    // 4-byte values, two 8-byte ones, and 30 for the time, the demand block and the closing bytes:
    // 58.
    const size_t h = 88, r = 4 * 3 + 8 + 8 + 30;
    ASSERT_EQ(be16(out, 18), h);
    ASSERT_EQ(be16(out, 20), r);
    ASSERT_EQ(out.size(), h + 2 * r); // the two refused scales are left out
    EXPECT_EQ(Bytes(out.begin() + 10, out.begin() + 16), (Bytes{'0', '0', 'T', '1', '2', '3'}));
    // The seven are the time and the six demand codes; the pair and the half pair count as one
    // variable each.
    EXPECT_EQ(be16(out, 36), 12); // M = n' + 7
    const std::vector<uint16_t> descriptors = {0x0139, 4, 8, 12, 0x802E, 0x8092, 1002, 1004, 1102, 1104, 1202, 1204};
    for (size_t i = 0; i < descriptors.size(); ++i) EXPECT_EQ(be16(out, 38 + 2 * i), descriptors[i]) << i;
    // Constants: exponents of scale 0x14 (320: 0, 321: 0, 322: 3), the setting.
    EXPECT_EQ(out[66], 0);
    EXPECT_EQ(out[67], 0);
    EXPECT_EQ(out[68], 3);
    EXPECT_EQ(be16(out, 85), 0x0102);
    EXPECT_TRUE(sealed(out, 0, h));
    // The pair keeps both words, 13 and 14; the half pair keeps 15 as its first word and gets zero
    // for the missing low one.
    const std::vector<uint32_t> values = {at(5, 10, 0), 10, 11, 12, 13, 14, 15, 0};
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(be32(out, h + 4 * i), values[i]) << i;
    // The second output record is the fourth input record: a refused scale drops that record and
    // the conversion goes on, whereas damage ends it.
    EXPECT_EQ(be32(out, h + r + 0), at(5, 10, 45));
    EXPECT_TRUE(sealed(out, h, r) && sealed(out, h + r, r));
}

TEST(CMXEP2EVE, EventsMergeInTimeOrder) {
    fxtest::TempDir dir;
    fx::messages::Recorder messages;
    const auto mxe = mxeRecord;
    const auto mxp = mxpRecord;
    // The companion is found in the other letter case. The record with time zero must yield no
    // event.
    fxtest::writeFile(dir / "ev.MXE", join({mxe(at(5, 10, 0), 0), mxe(at(5, 11, 0), 3), mxe(0, 0)}));
    fxtest::writeFile(dir / "ev.mxp", join({mxp(at(5, 9, 0), 0, 0), mxp(at(5, 11, 0), 7, 2), mxp(at(5, 12, 0), 3, 0)}));
    ASSERT_TRUE(convert((dir / "ev.MXE").string())) << messageTexts(messages);
    const Bytes out = fxtest::readFile(dir / "ev.EVE");
    const Bytes head = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '1', '0', '0', '0', '0', '0', '1', 'S',
                        'T', 'D', '-', 'P', 'R', 'G', '.', 'E', 'V', 'E', ' ', 0, 0, 0, 92, 0};
    // Six input records give five events: those at 9:00 and at time zero add none, while the two
    // at 11:00 give three between them. An event is 6 bytes: time, code and check byte.
    ASSERT_EQ(out.size(), 34u + 5 * 6u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 33), head);
    EXPECT_TRUE(sealed(out, 0, 34));
    const std::vector<std::pair<uint32_t, int>> events = {
        {at(5, 10, 0), 1}, {at(5, 11, 0), 41}, {at(5, 11, 0), 48}, {at(5, 11, 0), 0}, {at(5, 12, 0), 43}};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(be32(out, 34 + 6 * i), events[i].first) << i;
        EXPECT_EQ(out[34 + 6 * i + 4], events[i].second) << i;
        EXPECT_TRUE(sealed(out, 34 + 6 * i, 6)) << i;
    }
    // The Python reader written from the EVE table agrees.
    std::string py;
    // A second reader guards against a misreading of the format shared by the converter and the
    // offsets above; its output is shown if it exits with an error.
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/comms/convert/stdread.py eve " +
                              (dir / "ev.EVE").string(),
                          &py),
              0)
        << py;
    EXPECT_EQ(py, "header name STD-PRG.EVE version 0 base 92 ok True\n"
                  "event 0 2008-03-05 10:00:00 code 1\n"
                  "event 1 2008-03-05 11:00:00 code 41\n"
                  "event 2 2008-03-05 11:00:00 code 48\n"
                  "event 3 2008-03-05 11:00:00 code 0\n"
                  "event 4 2008-03-05 12:00:00 code 43\n");
    // Alone, from the other file's side: a damaged record stops it.
    Bytes bad = mxp(at(5, 9, 0), 1, 0);
    // Inverting a byte always changes the sum modulo 256, so the check must fail.
    bad[8] ^= 0xFF;
    fxtest::writeFile(dir / "solo.MXP", bad);
    EXPECT_FALSE(convert((dir / "solo.MXP").string()));
    // No companion exists here, yet the header has been written before the damaged record stops
    // the conversion.
    EXPECT_EQ(fxtest::readFile(dir / "solo.EVE").size(), 34u);
}

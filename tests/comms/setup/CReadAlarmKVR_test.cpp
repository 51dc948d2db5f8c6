// The KVR-Rudo alarm image: both layouts made by an independent generator (tests/fixtures/kvralarm_gen.py) read
// field by field and written back byte for byte; the 18-digit phones; damaged files, which change nothing.
#include "comms/setup/CReadAlarmKVR.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Checks CReadAlarmKVR by reading generated alarm images, comparing the decoded fields, and
// writing them back. The fixture directory is made on the first call and shared by the whole
// process, so tests only read from it and put their own output in a separate TempDir. Data goes
// through readImage and writeImage, which pair opening with Close, while slurp and spit handle raw
// bytes beside the class under test. The remaining tests need no image: they call the setters, the
// time packing and the header builder directly.
const fxtest::TempDir& generated() {
    static fxtest::TempDir dir;
    // The static initialiser runs the script once, and exit code 0 counts as success. A failure is
    // remembered, so later callers report it again without another run.
    static const bool made = [] {
        return fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/fixtures/kvralarm_gen.py " +
                           dir.path().string()) == 0;
    }();
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and this function
    // must return a reference.
    EXPECT_TRUE(made);
    return dir;
}

std::string fixture(int layout) { return (generated() / ("layout" + std::to_string(layout) + ".alm")).string(); }

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before the caller opens it again.
void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns what Read reports. Close runs after a failed Read too, but not after a failed OpenRead.
bool readImage(CReadAlarmKVR& a, const std::string& path) {
    if (!a.OpenRead(path))
        return false;
    const bool ok = a.Read();
    a.Close();
    return ok;
}

bool writeImage(CReadAlarmKVR& a, const std::string& path) {
    if (!a.OpenWrite(path))
        return false;
    const bool ok = a.Write();
    // Close stands first in the condition so that it runs even when Write failed; with the
    // operands swapped, the short circuit would skip it.
    return a.Close() && ok;
}

} // namespace

TEST(AlarmImage, BothLayoutsReadEveryFieldAtItsOffset) {
    for (const int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        CReadAlarmKVR a;
        ASSERT_TRUE(readImage(a, fixture(layout)));
        EXPECT_EQ(a.GetVersion(), layout);
        EXPECT_EQ(a.GetLayout(), layout);
        EXPECT_EQ(a.header.value, 0x1234);
        // The field is ten bytes with no terminator, so the length is passed explicitly.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.header.identification), 10), "KVR-RUDO01");
        EXPECT_EQ(a.csCode, 7u);
        EXPECT_EQ(a.csPhone, 0x01020304);
        for (int n = 0; n < 8; ++n) {
            SCOPED_TRACE(n);
            const auto& al = a.alarms[n];
            // Alarm 7 carries the largest 16-bit value; a sign-extending read would give
            // 4294967295 instead of 65535.
            EXPECT_EQ(al.code, n == 7 ? 65535u : uint32_t(100 + n));
            static const int kModes[] = {0, 3, 5, 7};
            EXPECT_EQ(al.mode, kModes[n % 4]);
            EXPECT_EQ(al.timeOn, 0x12345600u + n);
            EXPECT_EQ(al.timeOff, 0xF000u + n);
            EXPECT_EQ(al.maxValue, 1000 * (n + 1));
            EXPECT_EQ(al.maxHysteresis, 10 + n);
            // Upper limits are on for odd alarms and lower limits for even ones, so two swapped
            // flags would show up.
            EXPECT_EQ(al.upperEnabled, n % 2);
            EXPECT_EQ(al.minHysteresis, -(20 + n));
            EXPECT_EQ(al.minValue, -1000 * (n + 1));
            EXPECT_EQ(al.lowerEnabled, (n + 1) % 2);
            // The two delays differ for each alarm: alarm 3 has 3001 and 6002.
            EXPECT_EQ(al.onDelay_ms, 1000 * n + 1);
            EXPECT_EQ(al.offDelay_ms, 2000 * n + 2);
            // Message 2 fills its 26 bytes completely, so the getter must stop at the field's
            // length and not look for a zero.
            EXPECT_EQ(a.GetMessage(n), n == 2 ? "ABCDEFGHIJKLMNOPQRSTUVWXYZ" : "Alarm " + std::to_string(n));
            // Bit n together with bit 0: alarm 3 gives 8 | 1 = 9, alarm 0 gives 1.
            EXPECT_EQ(al.phoneMask, uint8_t(1 << n | 1));
        }
        EXPECT_EQ(a.enabledMask, 0xA5);
        // Layout 0 holds eight phones of one number each; layout 1 holds four, each split into a
        // high and a low half.
        if (layout == 0) {
            for (int p = 0; p < 8; ++p) {
                EXPECT_EQ(a.phoneCode[p], uint32_t(40 + p));
                EXPECT_EQ(a.phoneNumber[p], 123456700 + p);
            }
        } else {
            // The high half 987654321 is followed by the low half 12345 padded to nine digits,
            // 000012345.
            EXPECT_EQ(a.GetCsPhone(), "987654321000012345");
            for (int p = 0; p < 4; ++p) {
                EXPECT_EQ(a.phoneCode[p], uint32_t(40 + p));
                EXPECT_EQ(a.phoneNumber[p], 123456789 + p);
                EXPECT_EQ(a.phoneLow[p], 12345678 + p);
            }
            // Entry 4 lies past the four phones of layout 1 and keeps its initial zero.
            EXPECT_EQ(a.phoneCode[4], 0u);
        }
    }
}

TEST(AlarmImage, WritingBackGivesTheSameBytesWithModeOwnerOnly) {
    fxtest::TempDir dir;
    for (const int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        CReadAlarmKVR a;
        ASSERT_TRUE(readImage(a, fixture(layout)));
        // Both passes use the same name, so the second one replaces a file that is already there.
        const std::string out = (dir.path() / "copy.ALM").string();
        ASSERT_TRUE(writeImage(a, out));
        EXPECT_EQ(slurp(out), slurp(fixture(layout)));
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST(AlarmImage, EveryNonZeroVersionIsLayoutOne) {
    fxtest::TempDir dir;
    CReadAlarmKVR a;
    ASSERT_TRUE(readImage(a, fixture(1)));
    // Replaces the header only; the alarms and phones read above stay and are written under
    // version 2.
    a.SetHeader("ID", "FW", "000002", 0);
    const std::string out = (dir.path() / "v2.alm").string();
    ASSERT_TRUE(writeImage(a, out));
    CReadAlarmKVR b;
    ASSERT_TRUE(readImage(b, out));
    EXPECT_EQ(b.GetLayout(), 1);
    // Phone 3 is 123456789 + 3 followed by 12345678 + 3 padded to nine digits. Getting all 18
    // digits shows that the low halves were stored, which is what layout 1 adds.
    EXPECT_EQ(b.GetPhone(3), "123456792012345681");
    // The header keeps its fields: texts padded with zero bytes, byte 24 zero, byte 25 the check.
    const std::string bytes = slurp(out);
    // The explicit length 10 is needed because the constructor without it would stop at the first
    // zero byte.
    EXPECT_EQ(bytes.substr(0, 10), std::string("ID\0\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(bytes.substr(16, 6), "000002");
    EXPECT_EQ(bytes[24], '\0');
}

TEST(AlarmImage, PhonesSplitIntoNineDigitHalves) {
    CReadAlarmKVR a;
    ASSERT_TRUE(a.SetPhone(123456789012345678LL, 0));
    EXPECT_EQ(a.phoneNumber[0], 123456789);
    EXPECT_EQ(a.phoneLow[0], 12345678); // the second half's leading zero is not stored
    EXPECT_EQ(a.GetPhone(0), "123456789012345678");
    // A number below 10^9 goes wholly into the low half and leaves the high half at 0.
    ASSERT_TRUE(a.SetCsPhone(1234567));
    EXPECT_EQ(a.csPhoneHigh, 0);
    EXPECT_EQ(a.csPhoneLow, 1234567);
    // Phone indexes run from 0 to 3, so 4 is the first one refused.
    EXPECT_FALSE(a.SetPhone(1, 4));
    EXPECT_FALSE(a.SetPhone(1000000000000000000LL, 0)); // 19 digits do not fit
    EXPECT_FALSE(a.SetPhone(-1, 0));
}

TEST(AlarmImage, SettersRefuseAlarmEightAndMessagesKeepTwentySixBytes) {
    CReadAlarmKVR a;
    // Alarm indexes run from 0 to 7. Each setter gets 8, the first index past the end, and one of
    // them also gets -1.
    EXPECT_FALSE(a.SetMaxValue(1, 8));
    EXPECT_FALSE(a.SetMaxHysteresis(1, 8));
    EXPECT_FALSE(a.SetUpperEnabled(true, 8));
    EXPECT_FALSE(a.SetMinHysteresis(1, 8));
    EXPECT_FALSE(a.SetMinValue(1, 8));
    EXPECT_FALSE(a.SetLowerEnabled(true, 8));
    EXPECT_FALSE(a.SetOnDelay(1, 8));
    EXPECT_FALSE(a.SetOffDelay(1, 8));
    EXPECT_FALSE(a.SetMessage("x", 8));
    EXPECT_FALSE(a.SetMaxValue(1, -1));
    // Thirty characters go in and the first 26 stay: ten digits and the letters A to P.
    ASSERT_TRUE(a.SetMessage("0123456789ABCDEFGHIJKLMNOPQRST", 7));
    EXPECT_EQ(a.GetMessage(7), "0123456789ABCDEFGHIJKLMNOP");
    ASSERT_TRUE(a.SetMessage("short", 7));
    EXPECT_EQ(a.GetMessage(7), "short");
    // The longer text had '5' at byte 5 and 'P' at byte 25. Both being zero shows that a shorter
    // message clears the rest of the field.
    EXPECT_EQ(a.alarms[7].message[5], 0);
    EXPECT_EQ(a.alarms[7].message[25], 0);
}

TEST(AlarmImage, DamagedFilesFailAndChangeNoFieldOfTheFailingPiece) {
    fxtest::TempDir dir;
    const std::string good = slurp(fixture(0));
    struct Case {
        const char* name;
        std::string bytes;
        bool headerKept; // the header decoded before the body failed
    };
    std::string badBody = good;
    // The header takes 26 bytes, so this flips a bit at offset 100 of the body and leaves the
    // stored check as it was.
    badBody[26 + 100] ^= 0x40;
    std::string badHeader = good;
    badHeader[3] ^= 1;
    // A header needs its full 26 bytes and a matching check before it counts as decoded. A cut or
    // altered body therefore leaves a good header in place.
    const Case cases[] = {
        {"593 bytes", good.substr(0, 593), true},
        {"body check", badBody, true},
        {"header check", badHeader, false},
        {"header only", good.substr(0, 26), true},
        {"short header", good.substr(0, 25), false},
        {"empty", std::string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / "bad.alm").string();
        spit(path, c.bytes);
        CReadAlarmKVR a;
        // The fixture holds 101 here, so 4711 surviving proves that the body was not partly copied
        // before the failure.
        a.alarms[1].code = 4711;
        EXPECT_FALSE(readImage(a, path));
        EXPECT_EQ(a.alarms[1].code, 4711u);
        EXPECT_EQ(a.csCode, 0u);
        EXPECT_EQ(a.header.value, c.headerKept ? 0x1234 : 0);
    }
    CReadAlarmKVR a;
    EXPECT_FALSE(a.OpenRead((dir.path() / "missing.alm").string()));
}

TEST(AlarmImage, AFailedOrAbandonedWriteKeepsTheLastCopy) {
    fxtest::TempDir dir;
    const std::string path = (dir.path() / "dev.ALM").string();
    spit(path, "last good");
    CReadAlarmKVR a;
    ASSERT_TRUE(a.OpenWrite(path));
    // Closing without a Write still succeeds; only a completed write may replace the target.
    EXPECT_TRUE(a.Close()); // nothing written: the file stays
    EXPECT_EQ(slurp(path), "last good");
    EXPECT_FALSE(a.OpenWrite((dir.path() / "no-such-folder" / "x.alm").string()));
    // The preceding OpenWrite failed, so there is no open file to write to.
    EXPECT_FALSE(a.Write());
}

TEST(AlarmImage, TimeWordsPackAndRefuseImpossibleTimes) {
    // With the flag set, the date is left out: 7 << 12 | 30 << 6 | 15 = 28672 + 1920 + 15 = 30607.
    EXPECT_EQ(PackTime({2024, 3, 1, 7, 30, 15}, true), 30607u);
    // (2024 - 1992) << 26 | 3 << 22 | 1 << 17 | 10 << 12 | 20 << 6 | 30, as Python computes it.
    EXPECT_EQ(PackTime({2024, 3, 1, 10, 20, 30}, false), 2160239902u);
    AlarmTimeParts p;
    ASSERT_TRUE(UnpackTime(2160239902u, p));
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 1);
    EXPECT_EQ(p.hour, 10);
    EXPECT_EQ(p.minute, 20);
    EXPECT_EQ(p.second, 30);
    ASSERT_TRUE(UnpackTime(PackTime({1995, 12, 31, 23, 59, 59}, false), p));
    EXPECT_EQ(p.year, 1995);
    EXPECT_TRUE(UnpackTime(30607u, p)); // every day at 07:30:15
    // Month and day are both zero here, which is accepted as a time without a date.
    EXPECT_TRUE(UnpackTime(0, p));
    struct Bad {
        const char* name;
        uint32_t word;
    };
    // Each word breaks one rule and leaves the unrelated fields zero. The bit fields have room for
    // values past the calendar's limits, such as 13 in the four month bits, so the ranges must be
    // tested. Month and day must be both zero or both set.
    const Bad bad[] = {
        {"hour 24", 24u << 12},
        {"minute 60", 60u << 6},
        {"second 60", 60u},
        {"month 13", 13u << 22 | 1u << 17},
        {"day 0 of month 3", 3u << 22},
        {"month 0 with day 5", 5u << 17},
    };
    for (const Bad& b : bad)
        EXPECT_FALSE(UnpackTime(b.word, p)) << b.name;
}

TEST(AlarmImage, HeadersOfTheDialogsFromTheDeviceReplies) {
    const std::string idf = "$07KVR-RUDO-123X", vex = "$07ABCDEFGH";
    KvrImageHeader h;
    ASSERT_TRUE(BuildKvrImageHeader(KvrImageKind::Alarm, 1, &idf, &vex, h));
    // A '0' is followed by the nine characters after the "$07" prefix.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.identification), 10), "0KVR-RUDO-");
    // After the prefix, characters five and six (EF) come first, then one to four (ABCD).
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.firmware), 6), "EFABCD");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.version), 6), "000001");
    ASSERT_TRUE(BuildKvrImageHeader(KvrImageKind::Gprs, 0, nullptr, &vex, h));
    // Without an identification reply the GPRS header gets ten '0' digits, whereas the alarm
    // header below gets one '0' and nine zero bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.identification), 10), "0000000000");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.firmware), 6), "EFABCD");
    // Exports without a device.
    ASSERT_TRUE(BuildKvrImageHeader(KvrImageKind::Alarm, 0, nullptr, nullptr, h));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.identification), 10), std::string("0\0\0\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.firmware), 6), std::string(6, '\0'));
    ASSERT_TRUE(BuildKvrImageHeader(KvrImageKind::Gprs, 1, nullptr, nullptr, h));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.firmware), 6), std::string(6, '\0'));
    // A short reply refuses.
    const std::string shortReply = "$07AB";
    // Only two characters follow the prefix, too few for either the identification or the firmware
    // text.
    EXPECT_FALSE(BuildKvrImageHeader(KvrImageKind::Alarm, 0, &shortReply, &vex, h));
    EXPECT_FALSE(BuildKvrImageHeader(KvrImageKind::Gprs, 0, nullptr, &shortReply, h));
}

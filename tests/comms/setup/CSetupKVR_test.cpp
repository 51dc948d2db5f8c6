// The family parameters of the device records against hand-written settings blocks.

#include "comms/setup/CSetupKVR.h"
#include "comms/shell/CCfgFile.h"
#include "comms/shell/CResourceSource.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The saved text is compared byte for byte, so key order, the two-space indent and the CRLF line
// ends all count. The same text also serves as input to load().
const char kDefaultKvr[] = "SpecificDeviceParams\r\n{\r\n"
                           "  MemType = \"0\"\r\n"
                           "  BatteryTime = \"900\"\r\n"
                           "  KVRType = \"0\"\r\n"
                           "  HardVector = \"2097152\"\r\n"
                           "  NextDate = \"F\"\r\n"
                           "  CurrentDate = \"F\"\r\n"
                           "  ChangeDate1 = \"\"\r\n"
                           "  ChangeDate2 = \"\"\r\n"
                           "  ChangeDate3 = \"\"\r\n"
                           "  ChangeDate4 = \"\"\r\n"
                           "}\r\n";

// EXPECT is used here and in load() because GoogleTest's ASSERT macros need a function returning
// void. The file is closed before it is read back, while `dir` still exists.
std::string saved(const CSetupDevice& s) {
    fxtest::TempDir dir;
    CCfgFile out(32768);
    EXPECT_TRUE(out.OpenWrite((dir / "out.cfg").string()));
    EXPECT_TRUE(s.Save(out));
    EXPECT_TRUE(out.Close());
    return fxtest::readText(dir / "out.cfg");
}

// Loads `text` (a block) into `s`; the answer of Load.
bool load(CSetupDevice& s, const std::string& text) {
    fxtest::TempDir dir;
    fxtest::writeText(dir / "in.cfg", text);
    CCfgFile in(32768);
    EXPECT_TRUE(in.OpenRead((dir / "in.cfg").string()));
    // Load is handed a reader that has already advanced once, so this step must come first.
    EXPECT_TRUE(in.ReadNext());
    return s.Load(in);
}

} // namespace

TEST(SetupKVR, NewRecordWritesTheDefaultBlockAndReadsItBackEqual) {
    CSetupKVR kvr;
    EXPECT_EQ(saved(kvr), kDefaultKvr);
    CSetupKVR back;
    // Both values differ from the defaults, so the comparison below fails if Load leaves either
    // field untouched.
    back.MemType = 3;
    back.HardVector = 7;
    ASSERT_TRUE(load(back, kDefaultKvr));
    EXPECT_EQ(saved(back), kDefaultKvr);
    // 2097152 is 0x00200000: the top byte is 0, which gives type 2, as word 0 does in
    // AnalyserTypeAndChangeDates.
    EXPECT_EQ(back.GetAnalyserType(), 2);
}

TEST(SetupKVR, KeysMatchExactlyAndNestedBlocksAreSkipped) {
    CSetupKVR kvr;
    ASSERT_TRUE(load(kvr, "SpecificDeviceParams\r\n{\r\n"
                          "  B = \"5\"\r\n"
                          "  Mem = \"2\"\r\n"
                          "  Inner\r\n  {\r\n    MemType = \"3\"\r\n  }\r\n"
                          "  HardVector = \"2147483649\"\r\n"
                          "  KVRType = \"x1\"\r\n"
                          "  NextDate = \"T\"\r\n"
                          "  ChangeDate2 = \"31/03/24 02:00:00\"\r\n"
                          "  ChangeDate3 = \"garbage\"\r\n"
                          "}\r\n"));
    // B and Mem are mere beginnings of BatteryTime and MemType, and the full MemType key sits
    // inside Inner, so both fields keep their defaults.
    EXPECT_EQ(kvr.BatteryTime, 900);
    EXPECT_EQ(kvr.MemType, 0);
    EXPECT_EQ(kvr.KVRType, 0); // a value of the wrong type reads as absent
    // 2147483649 is 2^31 + 1, beyond a signed 32-bit integer, so it must be read and written as
    // unsigned.
    EXPECT_EQ(kvr.HardVector, 0x80000001u);
    EXPECT_TRUE(kvr.NextDate);
    // ChangeDate1 is absent from the block and ChangeDate3 is no date; both end up invalid.
    EXPECT_FALSE(kvr.ChangeDate1.valid);
    EXPECT_TRUE(kvr.ChangeDate2.valid);
    EXPECT_FALSE(kvr.ChangeDate3.valid);
    const std::string out = saved(kvr);
    EXPECT_NE(out.find("HardVector = \"2147483649\"\r\n"), std::string::npos);
    EXPECT_NE(out.find("ChangeDate1 = \"\"\r\n  ChangeDate2 = \"31/03/24 02:00:00\"\r\n"), std::string::npos);

    // A signed hardware word of an older file reads as the same bits.
    CSetupKVR old;
    // -2147483647 + 2^32 = 2147483649, which is 0x80000001.
    ASSERT_TRUE(load(old, "SpecificDeviceParams\r\n{\r\n  HardVector = \"-2147483647\"\r\n}\r\n"));
    EXPECT_EQ(old.HardVector, 0x80000001u);
}

TEST(SetupKVR, UnterminatedBlockAnswersFalseAndKeepsTheDefaults) {
    CSetupKVR kvr;
    EXPECT_FALSE(load(kvr, "SpecificDeviceParams\r\n{\r\n  MemType = \"2\"\r\n"));
    // The MemType line was complete before the text ran out, yet a failed Load must not leave its
    // 2 behind.
    EXPECT_EQ(kvr.MemType, 0);
    EXPECT_EQ(saved(kvr), kDefaultKvr);
}

TEST(SetupKVR, AnalyserTypeAndChangeDates) {
    // The type follows the top byte: 0 gives 2, 1 gives 0, 2 gives 1, 3 gives 3. 0xFC gives 2 like
    // 0, as its two low bits are clear.
    const std::pair<uint32_t, int> cases[] = {{0x00000000u, 2}, {0x01000000u, 0}, {0x02000000u, 1},
                                              {0x03000000u, 3}, {0xFC000000u, 2}};
    for (const auto& [word, type] : cases) {
        CSetupKVR kvr;
        kvr.HardVector = word;
        EXPECT_EQ(kvr.GetAnalyserType(), type) << word;
    }
    CSetupKVR kvr;
    const auto valid = fx::datetime::OleDate::fromCivil({2024, 10, 27, 3, 0, 0});
    EXPECT_TRUE(kvr.SetChangeDate2(valid));
    // A default-constructed date is refused, and the value set before it must survive.
    EXPECT_FALSE(kvr.SetChangeDate2(fx::datetime::OleDate{}));
    EXPECT_TRUE(kvr.ChangeDate2.valid);
    EXPECT_EQ(ChangeDateText(kvr.ChangeDate2), "27/10/24 03:00:00");
}

TEST(SetupFamilies, OtherFamiliesWriteAnEmptyBlockAndSkipTheirs) {
    RegisterSetupFamilies();
    for (int family : {6004, 6002, 6001}) {
        auto s = CreateSetupDevice(GetResourceSource()->LoadBytes(family));
        // The cast gives nullptr for a missing device as well as for another type, so the loop
        // stops before `s` is dereferenced.
        ASSERT_NE(dynamic_cast<CSetupEmptyBlock*>(s.get()), nullptr) << family;
        EXPECT_TRUE(load(*s, "SpecificDeviceParams\r\n{\r\n  MemType = \"2\"\r\n  A\r\n  {\r\n    B = \"1\"\r\n  }\r\n}\r\n"));
        EXPECT_EQ(saved(*s), "SpecificDeviceParams\r\n{\r\n}\r\n");
        // Even a record that keeps none of the keys must report a block without its closing brace.
        EXPECT_FALSE(load(*s, "SpecificDeviceParams\r\n{\r\n  A = \"1\"\r\n"));
    }
    EXPECT_NE(dynamic_cast<CSetupKVR*>(CreateSetupDevice(GetResourceSource()->LoadBytes(6000)).get()), nullptr);
    EXPECT_EQ(dynamic_cast<CSetupEmptyBlock*>(CreateSetupDevice(GetResourceSource()->LoadBytes(6003)).get()), nullptr);
}

// The MRXC setup record against golden settings files (CR LF text), and its time words.
#include "comms/devices/CReadSetupMRXC.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string saved(CReadSetupMRXC& s, const fxtest::TempDir& dir) {
    const auto path = (dir / "MRXCSetup").string();
    s.SetFile(path);
    EXPECT_TRUE(s.Save());
    s.CloseFile();
    return fxtest::readText(path);
}

bool load(CReadSetupMRXC& s, const fxtest::TempDir& dir, const std::string& text) {
    const auto path = (dir / "in.cfg").string();
    fxtest::writeText(path, text);
    s.SetFile(path);
    const bool ok = s.Load();
    s.CloseFile();
    return ok;
}

const std::string kHead = "MRXCSetup\r\n{\r\n  Period = \"900\"\r\n  Name = \"LINE 4\"\r\n  FileType = \"1\"\r\n"
                          "  Trigger = \"12\"\r\n  MaxTriggerValue = \"250000\"\r\n  MinTriggerValue = \"-1200\"\r\n"
                          "  TimeTriggerActive = \"T\"\r\n";

} // namespace

TEST(MrxcSetupRecord, SavesTheGoldenFile) {
    fxtest::TempDir dir;
    CReadSetupMRXC s;
    s.SetParam(0, 900);
    s.SetName("LINE 4");
    s.SetParam(1, 1);
    s.SetParam(2, 12);
    s.SetParam(3, 250000);
    s.SetParam(4, -1200);
    s.SetParam(5, 7);
    ASSERT_TRUE(s.SetTimeParam(6, "01/03/30 10:30:00"));
    ASSERT_TRUE(s.SetTimeParam(7, "00/00/00 18:00:00"));
    EXPECT_FALSE(s.SetTimeParam(5, "01/03/30 10:30:00"));
    s.SetVariable(0, 1);
    s.SetVariable(1, 12);
    s.SetVariable(2, 150);
    // A year-2030 word has its top bit set: a negative decimal.
    const uint32_t begin = uint32_t(s.GetParam(6));
    EXPECT_EQ(begin >> 26, 38u);
    const std::string golden = kHead + "  BeginTimeTrigger = \"" + std::to_string(int32_t(begin)) +
                               "\"\r\n  EndTimeTrigger = \"73728\"\r\n  Variables\r\n  {\r\n"
                               "    Values = \"001,012,150\"\r\n  }\r\n}\r\n";
    EXPECT_LT(int32_t(begin), 0);
    EXPECT_EQ(saved(s, dir), golden);

    CReadSetupMRXC back;
    ASSERT_TRUE(load(back, dir, golden));
    EXPECT_EQ(uint32_t(back.GetParam(6)), begin);
    EXPECT_EQ(back.GetParam(7), 73728);
    EXPECT_EQ(back.GetParam(4), -1200);
    EXPECT_EQ(back.GetParam(5), 1);
    EXPECT_EQ(back.GetName(), "LINE 4");
    EXPECT_EQ(back.GetVariable(0), 1);
    EXPECT_EQ(back.GetVariable(2), 150);
    EXPECT_EQ(back.GetVariable(3), -1);

    // An empty list in use: an empty text. File type 0: no block.
    CReadSetupMRXC empty;
    empty.SetParam(1, 1);
    EXPECT_NE(saved(empty, dir).find("  Variables\r\n  {\r\n    Values = \"\"\r\n  }\r\n"), std::string::npos);
    empty.SetParam(1, 0);
    empty.SetVariable(0, 5);
    EXPECT_EQ(saved(empty, dir).find("Variables"), std::string::npos);
}

TEST(MrxcSetupRecord, LoadingRefusesWhatDoesNotBelong) {
    fxtest::TempDir dir;
    CReadSetupMRXC s;
    // A "Variables" block while the file type is 0.
    EXPECT_FALSE(load(s, dir, "MRXCSetup\r\n{\r\n  FileType = \"0\"\r\n  Variables\r\n  {\r\n"
                              "    Values = \"001\"\r\n  }\r\n}\r\n"));
    EXPECT_FALSE(load(s, dir, "MRXDSetup\r\n{\r\n  Period = \"1\"\r\n}\r\n"));
    EXPECT_FALSE(load(s, dir, "MRXCSetup\r\n{\r\n  Colour = \"1\"\r\n}\r\n"));
    CReadSetupMRXC missing;
    missing.SetFile((dir / "none.cfg").string());
    EXPECT_FALSE(missing.Load());

    // A key read may be a leading part of its keyword; other blocks are skipped; LF files read alike.
    CReadSetupMRXC t;
    EXPECT_TRUE(load(t, dir, "MRXCSetup\n{\n  Per = \"600\"\n  Other\n  {\n    X = \"1\"\n  }\n  Ti = \"T\"\n}\n"));
    EXPECT_EQ(t.GetParam(0), 600);
    EXPECT_EQ(t.GetParam(5), 1);

    // 256 codes: the first 255 are kept with the -1 end, and the load says it was cut.
    std::string values;
    for (int i = 0; i < 256; ++i)
        values += (i ? "," : "") + std::string("00") + std::to_string(i % 10);
    CReadSetupMRXC full;
    EXPECT_FALSE(load(full, dir, "MRXCSetup\r\n{\r\n  FileType = \"1\"\r\n  Variables\r\n  {\r\n    Values = \"" +
                                     values + "\"\r\n  }\r\n}\r\n"));
    EXPECT_EQ(full.GetVariable(254), 4);
    EXPECT_EQ(full.GetVariable(255), -1);
}

TEST(MrxcSetupRecord, SaveReportsAnUnwritableFile) {
    fxtest::TempDir dir;
    CReadSetupMRXC s;
    s.SetFile((dir / "missing" / "MRXCSetup").string());
    EXPECT_FALSE(s.Save());
}

TEST(MrxcSetupRecord, TimeWords) {
    struct Case {
        const char* text;
        uint32_t word;
        const char* back;
    };
    for (const auto& c : std::vector<Case>{
             {"00/00/00 00:00:00", 0, "00/00/00 00:00:00"},
             {"00/00/00 10:30:00", 10u << 12 | 30u << 6, "00/00/00 10:30:00"},
             // 87 is 2087 and 88 is 1988; six bits of years after 1992 hold 1992 to 2055 only, so these two
             // come back as other years.
             {"31/12/87 23:59:58", 31u << 26 | 12u << 22 | 31u << 17 | 23u << 12 | 59u << 6 | 58u, "31/12/23 23:59:58"},
             {"01/01/88 00:00:01", 60u << 26 | 1u << 22 | 1u << 17 | 1u, "01/01/52 00:00:01"},
             {"15/03/24 08:15:00", 32u << 26 | 3u << 22 | 15u << 17 | 8u << 12 | 15u << 6, "15/03/24 08:15:00"},
         }) {
        EXPECT_EQ(CReadSetupMRXC::ParseTimeText(c.text), c.word) << c.text;
        EXPECT_EQ(CReadSetupMRXC::FormatTimeWord(c.word), c.back) << c.text;
    }
}

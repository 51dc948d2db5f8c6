// The MRXD setup record: its golden file, loading (leading parts of keys, nested blocks, the variable list),
// the parameters, the setup version and the variable maps of both versions.
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/devices/CVarMRXD.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

namespace {

// Writes the text to in.set and loads it into s. The record is closed whether or not the load
// succeeded, so a test can call this again on the same record. What s held beforehand is not reset
// here, which LoadingRules uses to see what a load overwrites.
bool load(CReadSetupMRXD& s, const fxtest::TempDir& dir, const std::string& text) {
    const auto path = (dir / "in.set").string();
    fxtest::writeText(path, text);
    s.Open(path);
    const bool ok = s.Load();
    s.Close();
    return ok;
}

// The exact text that Save must produce from the values in fill, in this key order and with CR LF
// ends. Some values change form on the way: parameter 3 is given as 5 and written as T, parameter
// 31 is given as 230 and written in tenths as 2300, and the codes 5, 12 and 186 get three digits
// each. TimeTriggerActive has no parameter of its own; it is T because parameters 13 and 14 are
// both set.
const std::string kGolden =
    "MRXDSetup\r\n{\r\n  SetupVersion = \"2\"\r\n  PrimaryVoltage = \"20000\"\r\n  SecondaryVoltage = \"110\"\r\n"
    "  PrimaryCurrent = \"500\"\r\n  FourWires = \"T\"\r\n  DefaultPage = \"3\"\r\n  THDORD = \"40\"\r\n"
    "  Scale = \"1\"\r\n  MaxDemmand = \"2\"\r\n  MaxDemmandPeriod = \"15\"\r\n  Period = \"15\"\r\n"
    "  Trigger = \"7\"\r\n  MaxTriggerValue = \"250\"\r\n  MinTriggerValue = \"-20\"\r\n"
    "  TimeTriggerActive = \"T\"\r\n  BeginTimeTrigger = \"100\"\r\n  EndTimeTrigger = \"200\"\r\n"
    "  SetupType = \"6\"\r\n  Vnom = \"2300\"\r\n  Hznom = \"50\"\r\n  IntPeriod = \"900\"\r\n"
    "  Variables\r\n  {\r\n    Values = \"005,012,186\"\r\n  }\r\n"
    "  Alarm1\r\n  {\r\n    MaxValue = \"1000\"\r\n    MinValue = \"10\"\r\n    Delay = \"5\"\r\n"
    "    VariableNumber = \"4\"\r\n  }\r\n"
    "  Alarm2\r\n  {\r\n    MaxValue = \"0\"\r\n    MinValue = \"0\"\r\n    Delay = \"0\"\r\n"
    "    VariableNumber = \"0\"\r\n  }\r\n"
    "  Analog1\r\n  {\r\n    VariableNumber = \"9\"\r\n    Scale = \"2\"\r\n    Zero = \"0\"\r\n"
    "    Fondo = \"5000\"\r\n  }\r\n"
    "  Analog2\r\n  {\r\n    VariableNumber = \"0\"\r\n    Scale = \"0\"\r\n    Zero = \"0\"\r\n"
    "    Fondo = \"0\"\r\n  }\r\n}\r\n";

// Gives a record the values behind kGolden, as pairs of parameter number and value. Numbers 19 to
// 22, 25 and 27 to 30 are left out and keep their default, which is why Alarm2, Analog2 and the
// Zero of Analog1 are written as 0. A change here needs the same change in kGolden.
void fill(CReadSetupMRXD& s) {
    const double params[][2] = {{0, 20000}, {1, 110}, {2, 500}, {3, 5}, {4, 3}, {5, 40}, {6, 1}, {7, 2}, {8, 15},
                                {9, 15}, {10, 7}, {11, 250}, {12, -20}, {13, 100}, {14, 200}, {15, 1000},
                                {16, 10}, {17, 5}, {18, 4}, {23, 9}, {24, 2}, {26, 5000}, {31, 230}, {32, 50},
                                {33, 900}};
    for (const auto& p : params) s.SetParam(int(p[0]), p[1]);
    // Firmware 103 is the lowest that the tests map to setup version 2, the value in the golden
    // file; 102 gives version 1.
    s.SetSetupVersionFromFirmware(103);
    s.SetVariable(0, 5);
    s.SetVariable(1, 12);
    s.SetVariable(2, 186);
}

} // namespace

TEST(MrxdSetupRecord, SavesTheGoldenFileAndLoadsItBack) {
    fxtest::TempDir dir;
    CReadSetupMRXD s;
    fill(s);
    const auto path = (dir / "MRXDSetup").string();
    s.Open(path);
    ASSERT_TRUE(s.Save());
    s.Close();
    EXPECT_EQ(fxtest::readText(path), kGolden);

    CReadSetupMRXD t;
    ASSERT_TRUE(load(t, dir, kGolden));
    // Parameter 3 was set to 5 but the file holds only T, so this equality also requires both
    // records to report one and the same value for a switched-on flag.
    for (int n = 0; n <= 33; ++n) EXPECT_EQ(t.GetParam(n), s.GetParam(n)) << n;
    EXPECT_EQ(t.GetSetupVersion(), 2);
    EXPECT_TRUE(t.TimeTriggerActive());
    // The fourth entry is the -1 that marks the end of a list of three codes.
    EXPECT_EQ(std::vector<double>({t.GetVariable(0), t.GetVariable(1), t.GetVariable(2), t.GetVariable(3)}),
              std::vector<double>({5, 12, 186, -1}));
}

TEST(MrxdSetupRecord, DefaultsParametersAndVersion) {
    CReadSetupMRXD s;
    EXPECT_EQ(s.GetParam(31), 2500.0);
    EXPECT_EQ(s.GetParam(32), 500.0);
    EXPECT_EQ(s.GetParam(33), 600.0);
    EXPECT_EQ(s.GetSetupType(), 6);
    // Numbers run from 0 to 33; the first one past the end reads as 0.
    EXPECT_EQ(s.GetParam(34), 0.0);
    s.SetParam(0, 2.9);
    EXPECT_EQ(s.GetParam(0), 2.0) << "integers are truncated";
    // Parameter 9 keeps its fraction, unlike parameter 0 above, so truncation depends on the
    // parameter and not on the setter as a whole.
    s.SetParam(9, 2.5);
    EXPECT_EQ(s.GetParam(9), 2.5);
    // The time trigger is active exactly while both ends are set.
    s.SetParam(13, 10);
    EXPECT_FALSE(s.TimeTriggerActive());
    s.SetParam(14, 20);
    EXPECT_TRUE(s.TimeTriggerActive());
    s.SetParam(13, 0);
    EXPECT_FALSE(s.TimeTriggerActive());
    s.SetSetupVersionFromFirmware(102);
    EXPECT_EQ(s.GetSetupVersion(), 1);
    // Version 1 gets a map that is not a CVarMRXDVer2, version 2 gets one that is. The temporary
    // owner lives to the end of the full expression, so the pointer from get() is still valid
    // during the cast.
    EXPECT_EQ(dynamic_cast<CVarMRXDVer2*>(s.MakeVariableMap().get()), nullptr);
    s.SetSetupVersionFromFirmware(103);
    EXPECT_NE(dynamic_cast<CVarMRXDVer2*>(s.MakeVariableMap().get()), nullptr);
}

TEST(MrxdSetupRecord, LoadingRules) {
    fxtest::TempDir dir;
    CReadSetupMRXD s;
    // The block name must be that of this record, and a key with a value at the top level must
    // match a keyword. Inside a nested block an unknown key is handled more mildly, as the last
    // part of this test shows.
    EXPECT_FALSE(load(s, dir, "MRXCSetup\r\n{\r\n  Period = \"1\"\r\n}\r\n"));
    EXPECT_FALSE(load(s, dir, "MRXDSetup\r\n{\r\n  Colour = \"1\"\r\n}\r\n"));
    CReadSetupMRXD missing;
    missing.Open((dir / "none.set").string());
    EXPECT_FALSE(missing.Load());
    // Leading parts of keys (the first keyword in order wins), an unknown key only skips its nested block, the
    // list filled with -1 before it is read; LF files read alike.
    CReadSetupMRXD t;
    // Put beyond the three codes of the file, so the final check can tell whether old entries
    // survive a load.
    t.SetVariable(5, 77);
    // Pri fits both PrimaryVoltage and PrimaryCurrent and goes to the first, parameter 0.
    // MaxDemmandP is too long to be part of MaxDemmand, so it reaches MaxDemmandPeriod, parameter
    // 8. Vn takes 2301 tenths, which read back as 230.1.
    EXPECT_TRUE(load(t, dir, "MRXDSetup\n{\n  Pri = \"7\"\n  MaxDemmandP = \"30\"\n  Vn = \"2301\"\n"
                             "  Alarm1\n  {\n    Colour = \"1\"\n    MaxValue = \"9\"\n  }\n"
                             "  Analog2\n  {\n    Fondo = \"44\"\n  }\n"
                             "  Variables\n  {\n    Values = \"005,012,186\"\n  }\n  Other\n  {\n  }\n}\n"));
    EXPECT_EQ(t.GetParam(0), 7);
    EXPECT_EQ(t.GetParam(8), 30);
    EXPECT_DOUBLE_EQ(t.GetParam(31), 230.1);
    EXPECT_EQ(t.GetParam(15), 0) << "the rest of a block with an unknown key is skipped";
    // Analog2 follows the block that was cut short, so this value shows that reading resumes
    // properly after the skipped part.
    EXPECT_EQ(t.GetParam(30), 44);
    EXPECT_EQ(t.VariableCount(), 3);
    EXPECT_EQ(t.GetVariable(5), -1);
}

// Saves 126 and then 127 codes. The longer list makes Save return false, yet the file still holds
// all the codes, as loading it back and counting them shows. A false result therefore does not
// mean that nothing was written.
TEST(MrxdSetupRecord, MoreThan126CodesFailTheSaveButWriteTheFile) {
    fxtest::TempDir dir;
    for (const int n : {126, 127}) {
        CReadSetupMRXD s;
        for (int i = 0; i < n; ++i) s.SetVariable(i, i);
        const auto path = (dir / ("s" + std::to_string(n))).string();
        s.Open(path);
        EXPECT_EQ(s.Save(), n == 126) << n;
        s.Close();
        CReadSetupMRXD t;
        ASSERT_TRUE(load(t, dir, fxtest::readText(path)));
        EXPECT_EQ(t.VariableCount(), n);
    }
    CReadSetupMRXD s;
    s.Open((dir / "no" / "such" / "folder").string());
    EXPECT_FALSE(s.Save()) << "a file that cannot be written is a failure";
}

// Checks where each code lands in the table of either version, and then the rows themselves. The
// two lists belong together: version 2 has groups 33 and 38 as rows 15 and 16, so codes 372 and
// 377 have cells only there, and codes such as 132 move from row 15 to row 17.
TEST(MrxdVariableMaps, CellsAndRowsByVersion) {
    const CVarMRXD v1;
    const CVarMRXDVer2 v2;
    const struct {
        int code;
        int c1, r1; // version 1, -1: no cell
        int c2, r2; // version 2
    } cases[] = {
        {0, 0, 0, 0, 0},     {5, 0, 9, 0, 9},      {24, 0, 12, 0, 12},   {25, 0, 11, 0, 11},
        {26, 0, 1, 0, 1},    {29, 3, 1, 3, 1},     {30, -1, -1, -1, -1}, {63, -1, -1, -1, -1},
        {32, 4, 0, 4, 0},    {96, 0, 4, 0, 4},     {131, 11, 8, 11, 8},  {132, 0, 15, 0, 17},
        {138, 0, 16, 0, 18}, {142, 0, 20, 0, 22},  {133, -1, -1, -1, -1}, {144, -1, -1, -1, -1},
        {168, 0, 10, 0, 10}, {180, 0, 14, 0, 14},  {185, 2, 13, 2, 13},  {186, 3, 0, 3, 0},
        {200, 3, 14, 3, 14}, {201, -1, -1, -1, -1}, {279, 0, 0, 0, 0},   {355, 2, 14, 2, 14},
        {356, -1, -1, -1, -1}, {372, -1, -1, 0, 15}, {377, -1, -1, 8, 16}, {378, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that GetCell writes both outputs even when it returns false,
        // since a code without a cell must leave -1 in each.
        int col = 99, row = 99;
        EXPECT_EQ(v1.GetCell(c.code, col, row), c.c1 >= 0) << c.code;
        EXPECT_EQ(std::make_pair(col, row), std::make_pair(c.c1, c.r1)) << c.code;
        EXPECT_EQ(v2.GetCell(c.code, col, row), c.c2 >= 0) << c.code;
        EXPECT_EQ(std::make_pair(col, row), std::make_pair(c.c2, c.r2)) << c.code;
    }
    // Reduces the row pointers to pairs of group and layout, so that whole lists can be compared,
    // order included.
    const auto rows = [](const CVar& v, bool harmonic) {
        std::vector<const CVarRow*> list;
        harmonic ? v.GetHarmonicRows(list) : v.GetRows(list);
        std::vector<std::pair<int, int>> out;
        for (const auto* r : list) out.emplace_back(r->group, r->layout);
        return out;
    };
    std::vector<std::pair<int, int>> one;
    for (int g = 0; g <= 10; ++g) one.emplace_back(g, 0);
    one.insert(one.end(), {{11, 1}, {12, 1}, {34, 2}, {35, 2}});
    std::vector<std::pair<int, int>> two = one;
    two.insert(two.end(), {{33, 2}, {38, 1}});
    // Added to both lists only after version 2 has its two extra rows, so groups 18 to 23 take
    // rows 15 to 20 in version 1 and 17 to 22 in version 2.
    for (int g = 18; g <= 23; ++g) {
        one.emplace_back(g, 3);
        two.emplace_back(g, 3);
    }
    EXPECT_EQ(rows(v1, false), one);
    EXPECT_EQ(rows(v2, false), two);
    std::vector<std::pair<int, int>> harmonic = {{36, 7}};
    // Group 37 is repeated fourteen times after the single row of group 36, fifteen rows in all,
    // the same in both versions.
    harmonic.insert(harmonic.end(), 14, {37, 7});
    EXPECT_EQ(rows(v1, true), harmonic);
    EXPECT_EQ(rows(v2, true), harmonic);
}

// The MRXD parameter rows: which rows each setup type shows, the trigger and alarm scaling both ways, the
// alarm variables that lock their second value, and the time-trigger pair as it is written.

#include "comms/setup/MrxdParamRows.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/shell/CResourceSource.h"

#include <gtest/gtest.h>

namespace {

size_t rowOf(const MrxdParamRows& rows, int index) {
    for (size_t i = 0; i < rows.Rows().size(); ++i)
        if (rows.Rows()[i]->GetIndex() == index)
            return i;
    ADD_FAILURE() << "no row for parameter " << index;
    return 0;
}
CParamLBObj& row(const MrxdParamRows& rows, int index) { return *rows.Rows()[rowOf(rows, index)]; }
std::string text(int id) { return GetResourceSource()->LoadText(id); }

// Time words: a date in bits 20-31, a time of day in bits 0-16.
constexpr uint32_t kDated = 0x00A00000u | 0x1234u;
constexpr uint32_t kTimeOnly = 0x00000456u;

} // namespace

TEST(MrxdParamRows, SetupTypeChoosesTheAlarmAndAnalogueRows) {
    const std::pair<int, size_t> cases[] = {{0, 16}, {1, 20}, {3, 24}, {6, 28}, {8, 24}, {2, 24}, {4, 20}};
    for (const auto& [type, count] : cases) {
        CReadSetupMRXD s;
        s.SetSetupType(type);
        MrxdParamRows rows;
        rows.SetSetup(s);
        EXPECT_EQ(rows.Rows().size(), count) << "type " << type;
    }
    // Type 8: no alarm rows, both analogue outputs.
    CReadSetupMRXD s;
    s.SetSetupType(8);
    MrxdParamRows rows;
    rows.SetSetup(s);
    EXPECT_EQ(rows.Rows()[16]->GetIndex(), 23);
    EXPECT_EQ(rows.Rows()[20]->GetIndex(), 27);
}

TEST(MrxdParamRows, NominalFrequencyIsShownInHertz) {
    CReadSetupMRXD s;
    s.SetParam(32, 500);
    MrxdParamRows rows;
    rows.SetSetup(s);
    EXPECT_EQ(row(rows, 32).GetText(1), "50");
    row(rows, 32).SetValue(600);
    EXPECT_EQ(rows.AfterEdit(rowOf(rows, 32)), 0);
    EXPECT_EQ(s.GetParam(32), 600);
}

TEST(MrxdParamRows, TriggerLimitsAreScaledAndChecked) {
    CReadSetupMRXD s;
    s.SetParam(10, 6);
    s.SetParam(11, 50);
    MrxdParamRows rows;
    rows.SetSetup(s);
    EXPECT_DOUBLE_EQ(row(rows, 11).GetValue(), 0.5);
    row(rows, 11).SetValue(2);
    EXPECT_EQ(rows.AfterEdit(rowOf(rows, 11)), 5002);
    EXPECT_EQ(row(rows, 11).GetValue(), 1);
    EXPECT_EQ(s.GetParam(11), 50) << "written by GetSetup only";
    ASSERT_EQ(rows.GetSetup(s, false), 0);
    EXPECT_EQ(s.GetParam(11), 100);

    // Below the minimum; trigger 0 shows and writes 0; a trigger beyond the table is not checked.
    s.SetParam(10, 7);
    rows.SetSetup(s);
    row(rows, 12).SetValue(10);
    EXPECT_EQ(rows.AfterEdit(rowOf(rows, 12)), 5003);
    EXPECT_EQ(row(rows, 12).GetValue(), 40);
    s.SetParam(10, 0);
    s.SetParam(11, 70);
    rows.SetSetup(s);
    EXPECT_EQ(row(rows, 11).GetValue(), 0);
    ASSERT_EQ(rows.GetSetup(s, false), 0);
    EXPECT_EQ(s.GetParam(11), 0);
    s.SetParam(10, 12);
    rows.SetSetup(s);
    row(rows, 11).SetValue(1e9);
    EXPECT_EQ(rows.AfterEdit(rowOf(rows, 11)), 0);
}

TEST(MrxdParamRows, AlarmValuesFollowTheirVariable) {
    CReadSetupMRXD s;
    s.SetSetupType(1);
    s.SetParam(18, 2);
    s.SetParam(15, 2500);
    MrxdParamRows rows;
    rows.SetSetup(s);
    EXPECT_DOUBLE_EQ(row(rows, 15).GetValue(), 2.5);
    // A new variable keeps the shown number and scales it on writing.
    row(rows, 18).SetValue(6);
    EXPECT_EQ(rows.AfterEdit(rowOf(rows, 18)), 0);
    EXPECT_DOUBLE_EQ(row(rows, 15).GetValue(), 2.5);
    ASSERT_EQ(rows.GetSetup(s, false), 0);
    EXPECT_EQ(s.GetParam(15), 250);
}

TEST(MrxdParamRows, VariablesThatLockTheSecondValue) {
    CReadSetupMRXD s;
    s.SetSetupType(3);
    s.SetParam(16, 4000);
    MrxdParamRows rows;
    rows.SetSetup(s);
    const size_t second = rowOf(rows, 16);
    // Chosen in the editor: 33 locks, 35 does not, 10 unlocks and names the rows again.
    row(rows, 18).SetValue(33);
    rows.AfterEdit(rowOf(rows, 18));
    EXPECT_TRUE(rows.AlarmLocked(1));
    EXPECT_FALSE(rows.Editable(second));
    EXPECT_EQ(row(rows, 15).GetName(), text(392));
    EXPECT_EQ(row(rows, 16).GetName(), "-------");
    EXPECT_EQ(row(rows, 16).GetValue(), 0);
    row(rows, 18).SetValue(10);
    rows.AfterEdit(rowOf(rows, 18));
    EXPECT_FALSE(rows.AlarmLocked(1));
    EXPECT_TRUE(rows.Editable(second));
    EXPECT_EQ(row(rows, 15).GetName(), text(1915));
    EXPECT_EQ(row(rows, 16).GetName(), text(1916));
    row(rows, 18).SetValue(35);
    rows.AfterEdit(rowOf(rows, 18));
    EXPECT_FALSE(rows.AlarmLocked(1));
    EXPECT_EQ(s.GetParam(18), 35);

    // From a file 35 locks; a later setup with variable 1 does not.
    s.SetParam(22, 35);
    rows.SetSetup(s);
    EXPECT_TRUE(rows.AlarmLocked(1));
    EXPECT_TRUE(rows.AlarmLocked(2));
    EXPECT_EQ(row(rows, 20).GetName(), "------");
    EXPECT_FALSE(rows.Editable(rowOf(rows, 20)));
    s.SetParam(18, 1);
    s.SetParam(22, 1);
    rows.SetSetup(s);
    EXPECT_FALSE(rows.AlarmLocked(1));
    EXPECT_TRUE(rows.Editable(rowOf(rows, 16)));
}

TEST(MrxdParamRows, TimeTriggerPairAsWritten) {
    const struct {
        uint32_t start, end;
        bool sending;
        int refusal;
        uint32_t writtenStart, writtenEnd;
    } cases[] = {
        {0, kDated, false, 0, 0, 0},
        {kTimeOnly, kDated, false, 0, kTimeOnly, kDated & 0x1FFFFu},
        {kDated, kTimeOnly, false, 0, kDated & 0x1FFFFu, kTimeOnly},
        {kDated, kDated + 1, true, 0, kDated, kDated + 1},
        {kDated + 1, kDated, true, 5049, 7, 7},
        // As a meter reports them: a dated start and a later time of day; an earlier one is refused.
        {kDated, 0x2000u, true, 0, kDated & 0x1FFFFu, 0x2000u},
        {kDated, kTimeOnly, true, 5049, 7, 7},
    };
    for (const auto& c : cases) {
        CReadSetupMRXD s;
        s.SetParam(13, c.start);
        s.SetParam(14, c.end);
        MrxdParamRows rows;
        rows.SetSetup(s);
        s.SetParam(13, 7);
        s.SetParam(14, 7);
        EXPECT_EQ(rows.GetSetup(s, c.sending), c.refusal);
        EXPECT_EQ(static_cast<uint32_t>(s.GetParam(13)), c.writtenStart) << c.start << " " << c.end;
        EXPECT_EQ(static_cast<uint32_t>(s.GetParam(14)), c.writtenEnd) << c.start << " " << c.end;
    }
}

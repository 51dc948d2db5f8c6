// The live connection's choices and the value-record operations of the live windows.

#include "comms/monitor/LiveMonitoring.h"
#include "comms/shell/CResourceSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Checks, mostly by table, the choices made for a live connection and what happens to its value
// record. A type text gives a branch; a model, a reply or a flag then gives a window number, with
// 0 where there is none. The record tests fill every slot with a marker first, so a slot that
// should stay untouched is checked as well as one that is written. Only the error streak carries
// state from one row to the next, so the order of its steps matters.
TEST(LiveMonitoring, BranchByTypeText) {
    struct Case {
        std::string type;
        int branch;
    };
    auto t = [](int id) { return GetResourceSource()->LoadBytes(id); };
    // Text that matches no known type, even an empty one, falls back to 6000, whereas the text of
    // 6003 is recognised and gets 0.
    const Case cases[] = {{t(6000), 6000}, {t(6002), 6002}, {t(6004), 6004}, {t(6001), 6001},
                          {t(6003), 0},    {"Tervana", 6000}, {"", 6000}};
    for (const Case& c : cases) EXPECT_EQ(MonitoringBranch(c.type), c.branch) << c.type;
}

TEST(LiveMonitoring, KvrWindowByModelAndHardwareKind) {
    struct Case {
        int model, kind, window;
    };
    // The kind is varied for model 22 alone: kind 0 gives 313, kinds 1, 3 and 4 give 274, and kind
    // 2 gives 0.
    const Case cases[] = {
        {1, 0, 143}, {3, 0, 143}, {5, 0, 143}, {4, 0, 213}, {8, 0, 275}, {10, 0, 299}, {12, 0, 299},
        {14, 0, 313}, {16, 0, 313}, {19, 0, 313}, {21, 0, 313}, {6, 0, 274}, {7, 0, 274}, {9, 0, 274},
        {11, 0, 274}, {13, 0, 274}, {15, 0, 274}, {17, 0, 274}, {18, 0, 274}, {20, 0, 274},
        {22, 0, 313}, {22, 1, 274}, {22, 3, 274}, {22, 4, 274}, {22, 2, 0}, {40, 0, 313},
        {2, 0, 0},   {0, 0, 0},   {-1, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseKvrWindow(c.model, c.kind), c.window) << c.model << "/" << c.kind;
}

TEST(LiveMonitoring, MrxdAndKolvaneWindows) {
    struct Case {
        const char* reply;
        int window;
    };
    // The literals are split because a hex escape would swallow the digits after it. "1.1 " must
    // rank above 1.08, so the part after the point is not compared as the whole numbers 1 and 8.
    const Case cases[] = {{"\x01\x03\x04\x00" "1.07", 281}, {"\x01\x03\x04\x00" "1.08", 315},
                          {"\x01\x03\x04\x00" "1.1 ", 315}, {"\x01\x03\x04\x00" "2   ", 315},
                          {"\x01\x03\x04\x00" "0.99", 281}};
    for (const Case& c : cases)
        EXPECT_EQ(ChooseMrxdWindow(reinterpret_cast<const uint8_t*>(c.reply), 8), c.window) << c.reply + 4;
    EXPECT_EQ(ChooseMrxdWindow(reinterpret_cast<const uint8_t*>("\x01\x03\x04"), 3), 0); // too short
    EXPECT_EQ(ChooseKolvaneWindow(true), 296);
    EXPECT_EQ(ChooseKolvaneWindow(false), 311);
}

TEST(LiveMonitoring, ResetClearAndCopyByIndex) {
    LiveValues v;
    v.fill(7);
    ResetValues(v);
    for (int i = 0; i < LiveRecord::kSize; ++i) {
        double expected = 7; // 38 and 68-74 and the phasor values stay
        if (i <= 37 || (i >= 41 && i <= 58)) expected = -1;
        else if (i == 39 || i == 40 || (i >= 59 && i <= 67) || (i >= 75 && i <= 147)) expected = 0;
        else if (i == 148) expected = 1;
        EXPECT_EQ(v[i], expected) << i;
    }

    LiveValues record, own;
    record.fill(7);
    own.fill(7);
    // Each argument loses a different range: 41-67 in the first, 75-147 in the second, where 148
    // also becomes 1.
    ClearTariffValues(record, own);
    for (int i = 0; i < LiveRecord::kSize; ++i) {
        EXPECT_EQ(record[i], i >= 41 && i <= 67 ? 0 : 7) << i;
        EXPECT_EQ(own[i], i >= 75 && i <= 147 ? 0 : i == 148 ? 1 : 7) << i;
    }

    LiveValues from, to;
    // Each slot holds its own index, so a value copied to the wrong place shows up.
    for (int i = 0; i < LiveRecord::kSize; ++i) from[i] = i;
    to.fill(-5);
    CopyValues(to, from);
    for (int i = 0; i < LiveRecord::kSize; ++i)
        EXPECT_EQ(to[i], i == 74 || i == 84 || i >= 149 ? -5 : i) << i;
}

TEST(LiveMonitoring, ErrorTextsAndTheErrorStreak) {
    const int texts[][2] = {{1, 5075}, {2, 5076}, {3, 5077}, {4, 5081}, {0, 0}, {5, 0}, {-1, 0}};
    for (const auto& t : texts) EXPECT_EQ(GetErrorText(t[0]), t[1]) << t[0];

    using A = CRefreshState::Action;
    // One object runs through all steps: the second failure in a row shows the error, the third
    // renews it, and a good result ends the streak even when its status is 0.
    CRefreshState s;
    struct Step {
        int code;
        double status;
        A action;
    };
    const Step steps[] = {
        {0, 1, A::Copy},       {2, 0, A::Nothing},    {0, 1, A::Copy}, // one failure between good ones: nothing shown
        {1, 0, A::Nothing},    {3, 0, A::ShowError},  {4, 0, A::RenewError},
        {0, 0, A::Nothing},    // good, but the record holds no values
        {1, 0, A::Nothing},    // the streak started again
    };
    for (const Step& st : steps) EXPECT_EQ(s.OnResult(st.code, st.status), st.action) << st.code;
}

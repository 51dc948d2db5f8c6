// The alarm page without widgets: the code table and lists, the number filter, enabling, validation with its
// messages, and saving into and loading from alarm n of the image.
#include "comms/setup/AlarmPage.h"

#include "comms/shell/FormatText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Base state for the tests: an enabled alarm at mode position 0 with no time window. Each test
// then sets just the fields it is about, so a refusal can be traced to those fields.
AlarmPageState enabledAlarm(int code) {
    AlarmPageState s;
    s.enabled = true;
    s.code = code;
    s.modePos = 0;
    s.noTimeWindow = true;
    return s;
}

// Handed to LoadAlarm as the current date, so that a time stored without a date loads with a fixed
// year, 2026, and the result does not depend on the day the test runs.
const AlarmTimeParts kToday{2026, 12, 17, 9, 0, 0};

} // namespace

TEST(AlarmPage, ListsAndTheNumberFilter) {
    const auto extended = AlarmVariableList(true), shortList = AlarmVariableList(false);
    EXPECT_EQ(extended.size(), 46u);
    EXPECT_EQ(shortList.size(), 22u);
    for (const auto* list : {&extended, &shortList})
        EXPECT_EQ(std::count(list->begin(), list->end(), 460), 0);
    // Text ids are not a fixed offset from the codes: 427 and 488 lie 61 apart, their texts 4500
    // and 4546 just 46 apart.
    EXPECT_EQ(AlarmCodeText(427), 4500);
    EXPECT_EQ(AlarmCodeText(488), 4546);
    struct Case {
        int code;
        const char* typed;
        const char* shown;
        int removed;
    };
    // With decimals a comma becomes a point and does not count as removed; without them either
    // separator is dropped and counted. A second point is dropped too. The 17 digits of the last
    // case are cut to 16, and that cut is not counted.
    const Case cases[] = {{451, "12,5", "12.5", 0}, {427, "12,5", "125", 1}, {427, "1.5", "15", 1},
                          {461, "69.5.1", "69.51", 1}, {451, "a1b2", "12", 2},
                          {451, "12345678901234567", "1234567890123456", 0}};
    for (const Case& c : cases) {
        // Starts at -1, a count no case expects, so a filter that leaves it unwritten fails even
        // where nothing was removed.
        int removed = -1;
        EXPECT_EQ(FilterAlarmNumber(c.typed, AlarmCode(c.code)->decimals, &removed), c.shown) << c.typed;
        EXPECT_EQ(removed, c.removed) << c.typed;
    }
    for (int code = 427; code <= 446; ++code)
        EXPECT_FALSE(AlarmCode(code)->decimals) << code;
}

TEST(AlarmPage, ControlsFollowTheState) {
    AlarmPageState s;
    AlarmControls c = AlarmControlsFor(s);
    EXPECT_FALSE(c.variable || c.upperBox || c.lowerBox || c.onDelay || c.timePickers);
    s = enabledAlarm(447);
    // Both limits are set, yet code 447 offers no upper box or edits; the state's flags alone do
    // not open a control. A time-only window opens the time pickers and leaves the date pickers
    // shut.
    s.upper = s.lower = true;
    s.modePos = 2;
    s.noTimeWindow = false;
    s.timeOnly = true;
    c = AlarmControlsFor(s);
    EXPECT_FALSE(c.upperBox);
    EXPECT_FALSE(c.upperEdits);
    EXPECT_TRUE(c.lowerEdits);
    EXPECT_TRUE(c.onDelay && c.offDelay);
    EXPECT_TRUE(c.timePickers);
    EXPECT_FALSE(c.datePickers);
    // The same state under another code: 462 takes away the lower limit and the off delay but
    // keeps the on delay.
    s.code = 462;
    c = AlarmControlsFor(s);
    EXPECT_FALSE(c.lowerBox || c.lowerEdits || c.offDelay);
    EXPECT_TRUE(c.onDelay);
}

TEST(AlarmPage, ValidationNamesTheAlarmAndTheBounds) {
    CReadAlarmKVR image;
    AlarmPageState s = enabledAlarm(427);
    s.upper = true;
    s.upperValue = 600000;
    std::string error;
    EXPECT_FALSE(SaveAlarm(s, 3, image, &error));
    // The message carries the alarm index as passed, 3, then the bounds of code 427, 1 and 500000,
    // which 600000 exceeds.
    EXPECT_EQ(error, FormatText(5094, {std::string("3"), std::string("1"), std::string("500000")}));
    // A refused save must leave the image as it was: no limit written and no enabled bit set.
    EXPECT_EQ(image.alarms[3].maxValue, 0);
    EXPECT_EQ(image.enabledMask, 0);
    // The hysteresis has its own message.
    s.upperValue = 100;
    s.upperHysteresis = 0;
    EXPECT_FALSE(SaveAlarm(s, 3, image, &error));
    EXPECT_EQ(error, FormatText(5097, {std::string("3"), std::string("1"), std::string("500000")}));
    // 69.6 Hz is refused, 69.5 stored as 6950.
    AlarmPageState f = enabledAlarm(461);
    f.upper = true;
    // The hysteresis is the same in both saves, so the limit alone decides. The bounds are in Hz
    // as typed, while the image holds hundredths: 69.5 * 100 = 6950.
    f.upperValue = 69.6;
    f.upperHysteresis = 50;
    EXPECT_FALSE(SaveAlarm(f, 5, image, &error));
    EXPECT_EQ(error, FormatText(5094, {std::string("5"), std::string("42"), std::string("69.5")}));
    f.upperValue = 69.5;
    ASSERT_TRUE(SaveAlarm(f, 5, image, &error));
    EXPECT_EQ(image.alarms[5].maxValue, 6950);
    // No variable fails without a message; a disabled alarm saves without validation.
    AlarmPageState none = enabledAlarm(-1);
    // Emptied first, so that an empty text after the failed save cannot be confused with a message
    // left from an earlier one.
    error.clear();
    EXPECT_FALSE(SaveAlarm(none, 0, image, &error));
    EXPECT_TRUE(error.empty());
    AlarmPageState off = enabledAlarm(427);
    off.enabled = false;
    off.upper = true;
    off.upperValue = 600000;
    EXPECT_TRUE(SaveAlarm(off, 0, image, &error));
    EXPECT_EQ(image.alarms[0].maxValue, 600000);
    // Delays whose milliseconds do not fit 32 bits.
    AlarmPageState d = enabledAlarm(427);
    // The delay is typed in seconds and stored in milliseconds: 2147483000 still fits a signed
    // 32-bit field, whose top is 2147483647. One second more gives 2147484000, which does not.
    d.onDelay = kMaxAlarmDelay_s;
    EXPECT_TRUE(SaveAlarm(d, 1, image, &error));
    EXPECT_EQ(image.alarms[1].onDelay_ms, 2147483000);
    d.onDelay = kMaxAlarmDelay_s + 1;
    EXPECT_FALSE(SaveAlarm(d, 1, image, &error));
    EXPECT_FALSE(error.empty());
}

TEST(AlarmPage, SavingAndLoadingConvertUnits) {
    CReadAlarmKVR image;
    std::string error;
    // Power factor: one lower limit, stored both ways.
    AlarmPageState pf = enabledAlarm(448);
    pf.lower = true;
    pf.lowerValue = 0.9;
    pf.lowerHysteresis = 0.05;
    ASSERT_TRUE(SaveAlarm(pf, 2, image, &error)) << error;
    // The limit 0.9 is stored in hundredths as 90 and mirrored as -90 in the maximum, with both
    // enabled flags set although the page had just the lower one. Loading has to turn this back
    // into the single lower limit.
    EXPECT_EQ(image.alarms[2].minValue, 90);
    EXPECT_EQ(image.alarms[2].maxValue, -90);
    EXPECT_EQ(image.alarms[2].upperEnabled, 1);
    EXPECT_EQ(image.alarms[2].lowerEnabled, 1);
    AlarmPageState back = LoadAlarm(image, 2, kToday);
    EXPECT_DOUBLE_EQ(back.lowerValue, 0.9);
    EXPECT_EQ(back.code, 448);
    // A digital code: the on delay as typed in ms, the off delay 0, no range check.
    AlarmPageState dig = enabledAlarm(483);
    dig.onDelay = 250;
    dig.offDelay = 99;
    dig.upper = true;
    dig.upperValue = 1e9;
    ASSERT_TRUE(SaveAlarm(dig, 4, image, &error));
    EXPECT_EQ(image.alarms[4].onDelay_ms, 250);
    EXPECT_EQ(image.alarms[4].offDelay_ms, 0);
    // Loading must skip the division by 1000 for a digital code as saving skips the
    // multiplication, or 250 would come back as 0.25.
    EXPECT_EQ(LoadAlarm(image, 4, kToday).onDelay, 250);
    // Modes, the time-only word, message, phones, enabled bit.
    for (int p = 0; p < 3; ++p) {
        AlarmPageState m = enabledAlarm(451);
        m.modePos = p;
        m.noTimeWindow = false;
        m.timeOnly = true;
        m.on = {2024, 3, 1, 7, 30, 15};
        m.off = {2024, 3, 1, 8, 0, 0};
        m.message = "Overvoltage";
        m.phones = 0x05;
        m.onDelay = 3;
        ASSERT_TRUE(SaveAlarm(m, 6, image, &error));
        // Positions 0, 1 and 2 are stored as modes 3, 5 and 7.
        EXPECT_EQ(image.alarms[6].mode, 2 * p + 3);
        // A time-only word has no date bits: 7 << 12 | 30 << 6 | 15 = 28672 + 1920 + 15 = 30607.
        EXPECT_EQ(image.alarms[6].timeOn, 30607u);
        EXPECT_EQ(image.alarms[6].onDelay_ms, 3000);
        const AlarmPageState l = LoadAlarm(image, 6, kToday);
        EXPECT_EQ(l.modePos, p);
        EXPECT_TRUE(l.timeOnly);
        EXPECT_EQ(l.on.year, 2026); // today's date with the stored time
        EXPECT_EQ(l.on.hour, 7);
        EXPECT_EQ(l.message, "Overvoltage");
        EXPECT_EQ(l.phones, 0x05);
        EXPECT_TRUE(l.enabled);
        EXPECT_EQ(l.onDelay, 3);
    }
    // Bit n of the mask belongs to alarm n, so alarm 6 is 1 << 6 = 0x40.
    EXPECT_EQ(image.enabledMask & 0x40, 0x40);
    // A full word for 2024-03-01 10:20:30 and a word of no time window.
    AlarmPageState w = enabledAlarm(451);
    w.noTimeWindow = false;
    w.on = {2024, 3, 1, 10, 20, 30};
    ASSERT_TRUE(SaveAlarm(w, 7, image, &error));
    // Year since 1992, month, day, hour, minute and second from bits 26, 22, 17, 12, 6 and 0: 32,
    // 3, 1, 10, 20, 30. The year 2024 already sets bit 31, so the word has to be read as unsigned.
    EXPECT_EQ(image.alarms[7].timeOn, 2160239902u);
    EXPECT_EQ(LoadAlarm(image, 7, kToday).on.day, 1);
    image.alarms[7].timeOn = 0;
    image.alarms[7].timeOff = 0;
    EXPECT_TRUE(LoadAlarm(image, 7, kToday).noTimeWindow);
}

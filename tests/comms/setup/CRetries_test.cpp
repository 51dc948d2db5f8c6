// The failed-call counter against its stored values.

#include "comms/setup/CRetries.h"
#include "comms/shell/CCfgDeviceDownload.h"
#include "comms/shell/DialmarkClock.h"
#include "platform/clock.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <vector>

using fx::settings::Key;
using fx::settings::Scope;

namespace {

// Holds the program's time at 5 March 2024, 17:08:09 for one test. From there it moves only when
// the manual clock is advanced. The destructor takes the calendar setting back, so later tests do
// not inherit it.
struct Pinned {
    fx::clock::Manual clock;
    Pinned() { SetDialmarkCalendar(fx::datetime::Civil{2024, 3, 5, 17, 8, 9}); }
    ~Pinned() { SetDialmarkCalendar(std::nullopt); }
};

// Empty when no count is stored for this device, which is the state after a success and after a
// series has ended. Values are kept per device under its GUID text.
std::optional<int32_t> storedCount(const CCfgDeviceDownload& d) {
    return Key::create(Scope::User, CRetries::kRetriesKey).readDword(d.GetGuidText());
}
std::optional<std::string> storedTime(const CCfgDeviceDownload& d) {
    return Key::create(Scope::User, CRetries::kPCTimeKey).readString(d.GetGuidText());
}

// Fails `calls` times in a row as the scheduler does; the stored count after each, -1 for none.
std::vector<int> failSeries(const CCfgDeviceDownload& d, int calls, int& exhausted) {
    // A new CRetries on each turn makes the count travel through the stored value, as nothing else
    // carries it over. A refusal before the call ends the loop early and leaves the list shorter
    // than asked, so comparing lists catches it too.
    std::vector<int> counts;
    exhausted = 0;
    for (int i = 0; i < calls; ++i) {
        CRetries r(d);
        if (!r.CanRetry()) break;
        ++r;
        if (!r.CanRetry()) ++exhausted;
        r.Save();
        counts.push_back(storedCount(d).value_or(-1));
    }
    return counts;
}

} // namespace

TEST(Retries, NoStoredValueStartsAtZero) {
    CCfgDeviceDownload d;
    Key::create(Scope::User, CRetries::kRetriesKey).writeString(d.GetGuidText(), "3"); // another type: none
    CRetries r(d);
    EXPECT_EQ(r.Count(), 0);
    EXPECT_TRUE(r.CanRetry());
}

// With 3 retries the first three failures store 1, 2 and 3. The fourth uses up the series:
// CanRetry turns false after the increment, and Save removes the count and writes the time
// instead. With 0 retries this happens on the first failure.
TEST(Retries, FailuresCountUpThenTheSeriesEndsWithPCTime) {
    Pinned pinned;
    struct Case {
        int retries;
        std::vector<int> counts; // stored after each failure
    };
    const Case cases[] = {
        {0, {-1}},
        {3, {1, 2, 3, -1}},
        {6, {1, 2, 3, 4, 5, 6, -1}}, // a call and six retries, then the next slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retries);
        CCfgDeviceDownload d;
        d.SetRetries(c.retries);
        int exhausted = 0;
        const auto counts = failSeries(d, static_cast<int>(c.counts.size()), exhausted);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(exhausted, 1);
        EXPECT_EQ(storedTime(d).value_or("<none>"), "05/03/24 17:08:09");
    }
}

TEST(Retries, FailureLeavesPCTimeAndSuccessResets) {
    Pinned pinned;
    CCfgDeviceDownload d;
    d.SetRetries(2);
    {
        CRetries r(d);
        ++r;
        r.Save();
    }
    // A failure that leaves retries open must not write the time; only the end of a series or a
    // success does.
    EXPECT_FALSE(storedTime(d));
    EXPECT_EQ(CRetries(d).Count(), 1);
    // One hour in milliseconds, which turns the stored time from 17:08:09 into 18:08:09.
    pinned.clock.advance(3600 * 1000);
    {
        CRetries r(d);
        // Assigning 0 is how a success is reported; the Save after it removes the count and stores
        // the time.
        r = 0;
        r.Save();
    }
    EXPECT_FALSE(storedCount(d));
    EXPECT_EQ(storedTime(d).value_or("<none>"), "05/03/24 18:08:09");
}

TEST(Retries, LoweredSettingSkipsTheDevice) {
    CCfgDeviceDownload d;
    // A count of 6 left from a higher setting is past the new limit of 2, so the device is refused
    // before any further failure.
    Key::create(Scope::User, CRetries::kRetriesKey).writeDword(d.GetGuidText(), 6);
    d.SetRetries(2);
    CRetries r(d);
    EXPECT_FALSE(r.CanRetry());
    EXPECT_TRUE(r.IsAtMaximum());
}

TEST(Retries, PCTimeTextIsTwentyFourHourUnderAnyLocale) {
    const char* old = std::setlocale(LC_TIME, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_TIME, "en_US.UTF-8");
    EXPECT_EQ(FormatPCTime({2024, 12, 31, 23, 59, 58}), "31/12/24 23:59:58");
    EXPECT_EQ(FormatPCTime({1999, 1, 2, 3, 4, 5}), "02/01/99 03:04:05");
    std::setlocale(LC_TIME, saved.c_str());
}

// Two-digit years split between 78 and 79: 78 is read as 2078 and 79 as 1979. Text of another
// shape is refused, and so are dates and times that do not exist, such as 30 February, month 13 or
// hour 24.
TEST(Retries, PCTimeReadAtFixedPositions) {
    struct Case {
        const char* text;
        bool ok;
        fx::datetime::Civil time;
    };
    const Case cases[] = {
        {"05/03/24 17:08:09", true, {2024, 3, 5, 17, 8, 9}},
        {"31/12/78 23:59:59", true, {2078, 12, 31, 23, 59, 59}},
        {"01/01/79 00:00:00", true, {1979, 1, 1, 0, 0, 0}},
        {"05/03/24 5:08:09 PM", false, {}},
        {"xx/yy", false, {}},
        {"", false, {}},
        {"30/02/24 10:00:00", false, {}},
        {"05/13/24 10:00:00", false, {}},
        {"05/03/24 24:00:00", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fx::datetime::Civil t;
        ASSERT_EQ(ParsePCTime(c.text, t), c.ok);
        // Refused texts have no expected time, so the fields are compared only after a successful
        // parse.
        if (!c.ok) continue;
        EXPECT_EQ(t.year, c.time.year);
        EXPECT_EQ(t.month, c.time.month);
        EXPECT_EQ(t.day, c.time.day);
        EXPECT_EQ(t.hour, c.time.hour);
        EXPECT_EQ(t.minute, c.time.minute);
        EXPECT_EQ(t.second, c.time.second);
    }
}

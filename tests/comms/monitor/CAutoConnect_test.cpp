// The scheduler of automatic calls: the due rules, and passes on the manual clock over scripted calls.

#include "comms/devices/CDevice.h"
#include "comms/monitor/CAutoConnect.h"
#include "comms/setup/CRetries.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/DialmarkClock.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/comm/memory_port.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using fx::datetime::Civil;
using fx::settings::Key;
using fx::settings::Scope;

namespace {

// Stores a last-call time the way the due rules look it up: one value per device under the PCTime
// key, named by the device's GUID text. A null text deletes the value, which stands for a device
// that was never called.
void setPCTime(const CCfgDeviceDownload& d, const char* text) {
    if (text) Key::create(Scope::User, CRetries::kPCTimeKey).writeString(d.GetGuidText(), text);
    else Key::create(Scope::User, CRetries::kPCTimeKey).deleteValue(d.GetGuidText());
}

// Reads the same value back. An empty optional means that no call has been recorded, which the
// tests use to tell a finished call from one that is still to be retried.
std::optional<std::string> pcTime(const CCfgDeviceDownload& d) {
    return Key::create(Scope::User, CRetries::kPCTimeKey).readString(d.GetGuidText());
}

} // namespace

// The start hour belongs to the window and the end hour does not: 22-6 holds at 22 and 5 but not
// at 6. A start later than the end wraps past midnight, and equal ends mean the whole day.
TEST(CallWindow, HoursAcrossMidnightAndEqualEnds) {
    struct Case {
        int from, to, hour;
        bool in;
    };
    const Case cases[] = {
        {22, 6, 23, true}, {22, 6, 5, true},  {22, 6, 6, false}, {22, 6, 21, false}, {22, 6, 22, true},
        {8, 8, 0, true},   {8, 8, 13, true},  {8, 17, 8, true},  {8, 17, 17, false}, {8, 17, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to << " at " << c.hour);
        CCfgDeviceDownload d;
        d.SetIntervals(c.from, c.to);
        // Minute 59 shows that the hour alone decides: 5:59 is still inside 22-6, while 6:59 is
        // already outside although the hour has only just changed.
        EXPECT_EQ(IsInCallWindow(d, Civil{2024, 3, 5, c.hour, 59, 0}), c.in);
    }
    CCfgDeviceDownload d;
    d.SetIntervals(22, 6);
    EXPECT_FALSE(IsInCallWindow(d, Civil{2024, 2, 30, 23, 0, 0})); // no date: hour -1
}

TEST(CallWindow, DaysInMonth) {
    EXPECT_EQ(GetDaysInMonth({2024, 2, 1}), 29);
    EXPECT_EQ(GetDaysInMonth({2023, 2, 1}), 28);
    // Of the century years only those divisible by 400 are leap years, so 1900 has 28 days in
    // February and 2000 has 29.
    EXPECT_EQ(GetDaysInMonth({1900, 2, 1}), 28);
    EXPECT_EQ(GetDaysInMonth({2000, 2, 1}), 29);
    EXPECT_EQ(GetDaysInMonth({2024, 4, 1}), 30);
    EXPECT_EQ(GetDaysInMonth({2024, 12, 1}), 31);
    // A month outside 1 to 12 gives 30 rather than an error.
    EXPECT_EQ(GetDaysInMonth({2024, 13, 1}), 30);
}

TEST(CallDue, ScheduleRules) {
    // These numbers are the values passed to SetDownLoadType, so they must stay in step with the
    // ones IsCallDue tells apart.
    enum { Weekly = 0, Monthly = 1, Daily = 2, Period = 3 };
    struct Case {
        const char* what;
        // The meaning of value depends on the type: a weekday for weekly, where 0 and 7 are both
        // Sunday, a day of the month for monthly, where 0 is the last day, and hours for a period.
        // The daily rows leave it at 0.
        int type, value;
        const char* last; // PCTime, none when null
        Civil now;
        bool due;
    };
    // PCTime is written day/month/year with two digits for the year, so "05/08/26" is 5 August
    // 2026. The weekly rows rest on real weekdays: 3 March 2024 is a Sunday, 5 March 2024 a
    // Tuesday and 1 July 2026 a Wednesday, which is why value 3 is due there.
    const Case cases[] = {
        {"no call yet: the window decides", Daily, 0, nullptr, {2024, 3, 5, 10, 0, 0}, true},
        {"no call yet, outside the window", Daily, 0, nullptr, {2024, 3, 5, 7, 0, 0}, false},
        {"unreadable PCTime as none", Daily, 0, "xx/yy", {2024, 3, 5, 10, 0, 0}, true},
        // A clock once ahead: a last call after now is no call.
        {"daily, PCTime a month ahead", Daily, 0, "05/08/26 09:00:00", {2026, 7, 1, 10, 0, 0}, true},
        {"daily, PCTime a year ahead", Daily, 0, "01/07/27 09:00:00", {2026, 7, 1, 10, 0, 0}, true},
        {"daily, PCTime ahead, outside the window", Daily, 0, "05/08/26 09:00:00", {2026, 7, 1, 7, 0, 0}, false},
        {"daily, PCTime an hour ahead the same day", Daily, 0, "01/07/26 11:00:00", {2026, 7, 1, 10, 0, 0}, true},
        {"weekly, PCTime ahead", Weekly, 3, "05/08/26 09:00:00", {2026, 7, 1, 10, 0, 0}, true},
        {"monthly, PCTime ahead the same year", Monthly, 1, "05/08/26 09:00:00", {2026, 7, 1, 10, 0, 0}, true},
        {"period 24, PCTime ahead", Period, 24, "05/08/26 09:00:00", {2026, 7, 1, 10, 0, 0}, true},
        {"daily, same day", Daily, 0, "05/03/24 09:00:00", {2024, 3, 5, 23, 0, 0}, false},
        {"daily, next day", Daily, 0, "05/03/24 09:00:00", {2024, 3, 6, 9, 0, 0}, true},
        {"daily, a year later same day", Daily, 0, "05/03/23 09:00:00", {2024, 3, 5, 9, 0, 0}, true},
        {"daily, an earlier day a year later", Daily, 0, "10/03/23 09:00:00", {2024, 3, 5, 9, 0, 0}, true},
        {"daily, new month", Daily, 0, "31/01/24 09:00:00", {2024, 2, 1, 9, 0, 0}, true},
        {"weekly 0 on Sunday", Weekly, 0, "25/02/24 09:00:00", {2024, 3, 3, 9, 0, 0}, true},
        {"weekly 7 on Sunday", Weekly, 7, "25/02/24 09:00:00", {2024, 3, 3, 9, 0, 0}, true},
        {"weekly 2 on Sunday", Weekly, 2, "25/02/24 09:00:00", {2024, 3, 3, 9, 0, 0}, false},
        {"weekly 2 on Tuesday", Weekly, 2, "27/02/24 09:00:00", {2024, 3, 5, 9, 0, 0}, true},
        {"weekly, already called today", Weekly, 2, "05/03/24 08:30:00", {2024, 3, 5, 9, 0, 0}, false},
        {"monthly 31 after 31 January, 28 February", Monthly, 31, "31/01/24 09:00:00", {2024, 2, 28, 9, 0, 0},
         false},
        {"monthly 31 after 31 January, 29 February", Monthly, 31, "31/01/24 09:00:00", {2024, 2, 29, 9, 0, 0},
         false},
        {"monthly 31 after 31 January, 1 March", Monthly, 31, "31/01/24 09:00:00", {2024, 3, 1, 9, 0, 0}, true},
        {"monthly 0: last day of February", Monthly, 0, "31/01/24 09:00:00", {2024, 2, 29, 9, 0, 0}, true},
        {"monthly 0: not before it", Monthly, 0, "31/01/24 09:00:00", {2024, 2, 28, 9, 0, 0}, false},
        {"monthly 10 on the 10th", Monthly, 10, "10/02/24 09:00:00", {2024, 3, 10, 9, 0, 0}, true},
        {"monthly 10 on the 9th", Monthly, 10, "10/02/24 09:00:00", {2024, 3, 9, 9, 0, 0}, false},
        {"monthly, same month", Monthly, 10, "10/03/24 09:00:00", {2024, 3, 30, 9, 0, 0}, false},
        {"monthly after 15 December, 1 January", Monthly, 15, "15/12/23 09:00:00", {2024, 1, 1, 9, 0, 0}, true},
        {"period 24, a second early", Period, 24, "05/03/24 10:00:00", {2024, 3, 6, 9, 59, 59}, false},
        {"period 24, on time", Period, 24, "05/03/24 10:00:00", {2024, 3, 6, 10, 0, 0}, true},
        {"period 24 across a year", Period, 24, "31/12/23 10:00:00", {2024, 1, 1, 10, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCfgDeviceDownload d;
        // One window from 8 to 20 serves all rows, so the rows at 7 o'clock fail on the window
        // alone, whatever their PCTime says.
        d.SetIntervals(8, 20);
        d.SetDownLoadType(c.type);
        d.SetDownLoadValue(c.value);
        // Has to run for the rows without a PCTime too: the null deletes a stored value, so that
        // nothing left under this GUID can decide the case.
        setPCTime(d, c.last);
        EXPECT_EQ(IsCallDue(d, c.now), c.due);
    }
}

namespace {

// A driver left connected by a call: records its disconnection.
struct FakeDriver : CDevice {
    // Borrowed from the bench, which has to outlive the driver, because Disconnect writes through
    // this pointer.
    std::vector<std::string>* events;
    std::string name;
    FakeDriver(std::vector<std::string>* e, std::string n) : events(e), name(std::move(n)) {}
    bool Disconnect(bool closeLink) override {
        // The text keeps the closeLink flag, so the expected event lists also prove that the
        // scheduler closes the link after a call.
        events->push_back(name + (closeLink ? " disconnect+close" : " disconnect"));
        return true;
    }
};

// One scripted call: what it does, given the scheduler.
using Script = std::function<bool(CAutoConnect& sched, bool& failed)>;

// Runs a real scheduler with its surroundings replaced: time moves only when the clock is
// advanced, and the hooks turn each outside effect into an event, a counter or a text. Tests add
// devices, queue scripts, call Start and then drive the passes one by one.
struct Bench {
    fx::clock::Manual clock;
    // Owns the devices, while the list below holds plain pointers to them, the form the scheduler
    // takes. Each device has its own allocation, so its address stays valid when this vector
    // grows.
    std::vector<std::unique_ptr<CCfgDevice>> owned;
    std::vector<CCfgDevice*> list;
    std::vector<std::string> events;
    std::map<std::string, std::deque<Script>> scripts; // by device name
    std::unique_ptr<CAutoConnect> sched;
    CHistoricFile log;
    int left = 0, exits = 0, closingMessages = 0;
    std::string tip;

    Bench() {
        // Calendar time runs on from here with the manual clock: a call that ends 11 seconds after
        // the start is stored as 10:00:11.
        SetDialmarkCalendar(Civil{2024, 3, 5, 10, 0, 0});
        // The log file is shared by all benches, so the old one is removed before it is opened.
        // Otherwise logLines would return lines of an earlier test as well.
        std::filesystem::remove(CHistoricFile::Path());
        log.Open();
        g_pHistoricFile = &log;
        CAutoConnect::Hooks h;
        // Stands in for a whole call. The returned driver means that a connection was made and has
        // to be closed, null that there was none. Failure is reported separately through
        // SetCallFailed, so a call can be connected and still fail.
        h.runCall = [this](CCfgDevice& device) -> std::unique_ptr<CDevice> {
            events.push_back("call " + device.GetName());
            // Looking up a name without scripts creates an empty queue. The defaults then apply,
            // and the call connects and succeeds.
            auto& q = scripts[device.GetName()];
            bool failed = false, connected = true;
            if (!q.empty()) {
                // The script runs in the middle of the pass and gets the scheduler itself, so it
                // can send commands or read the stop token as code inside a real call would. It is
                // popped only after it has returned, because it must stay alive while it runs.
                connected = q.front()(*sched, failed);
                q.pop_front();
            }
            if (failed) sched->SetCallFailed();
            if (!connected) return nullptr;
            return std::make_unique<FakeDriver>(&events, device.GetName());
        };
        h.pause = [this](int ms) {
            events.push_back("pause " + std::to_string(ms));
            // The pause takes no real time but moves the manual clock, so whatever the scheduler
            // does afterwards sees the later time. This is where the extra second in the stored
            // call times comes from.
            clock.advance(ms);
        };
        // Text and icon number are joined into one string, so a single comparison checks both.
        h.setTip = [this](const std::string& t, int icon) { tip = t + " #" + std::to_string(icon); };
        h.leaveMode = [this] { ++left; };
        h.showClosingMessage = [this] { ++closingMessages; };
        h.exitProgram = [this] { ++exits; };
        // Built last, because the hooks are moved into it. It receives the address of the list,
        // not its contents, so devices added after this point are seen by the passes.
        sched = std::make_unique<CAutoConnect>(&list, std::move(h));
    }
    ~Bench() {
        // The scheduler goes first, while the list, the log and the counters that its hooks reach
        // are still alive. The global log pointer is cleared next, before the log object itself is
        // destroyed.
        sched.reset();
        g_pHistoricFile = nullptr;
        // Gives up the fixed calendar, so that the date set here does not leak into later tests.
        SetDialmarkCalendar(std::nullopt);
    }
    CCfgDevice& add(const std::string& name, int retries = 3) {
        owned.push_back(std::make_unique<CCfgDevice>(0));
        CCfgDevice& d = *owned.back();
        d.SetName(name);
        // Three letters and a 1, so "Feeder" becomes "Fee1", the text shown in brackets on the
        // log's calling line.
        d.Download().SetIdentifier(name.substr(0, 3) + "1");
        d.Download().SetRetries(retries);
        // Equal ends open the window all day, and type 2 is daily. A new device without a PCTime
        // is therefore due on the first pass.
        d.Download().SetIntervals(0, 0);
        d.Download().SetDownLoadType(2);
        list.push_back(&d);
        return d;
    }
    // The log's texts after the time stamps.
    std::vector<std::string> logLines() const {
        std::ifstream in(CHistoricFile::Path(), std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Cuts at the first tab only, so later tabs in a message survive. A line without a tab
            // is kept whole, which makes it show up in a comparison instead of vanishing.
            const auto tab = line.find('\t');
            lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
        }
        return lines;
    }
    void pass() {
        // On a negative due time the assertion records a failure and leaves this helper only. The
        // test that called it goes on.
        ASSERT_GE(clock.nextDue_ms(), 0);
        clock.fireNext();
    }
};

} // namespace

// Checks the first pass to the millisecond, the order of events within a call, and the time of the
// next pass.
TEST(AutoConnect, PassTimingAndLogOrder) {
    Bench b;
    b.add("Feeder");
    CCfgDevice& off = b.add("Spare");
    // Spare would be due just like Feeder. Only this switch keeps it out of the events and the
    // log.
    off.Download().SetAutomaticDownLoad(0);
    b.sched->Start();
    EXPECT_EQ(b.tip, "Dialmark 1.7c: automatic calls #207");
    b.clock.advance(CAutoConnect::kFirstPass_ms - 1);
    EXPECT_TRUE(b.events.empty());
    b.clock.advance(1);
    EXPECT_EQ(b.events, (std::vector<std::string>{"call Feeder", "Feeder disconnect+close", "pause 1000"}));
    EXPECT_EQ(b.logLines(), (std::vector<std::string>{"**Calling Feeder (Fee1)", "End of call"}));
    EXPECT_EQ(pcTime(b.owned[0]->Download()).value_or("<none>"), "05/03/24 10:00:11"); // after the 1 s pause
    EXPECT_EQ(b.tip, "Dialmark 1.7c: automatic calls #207");
    // The next pass a minute after this one ended: called today, not due.
    EXPECT_EQ(b.clock.nextDue_ms(), 11000 + CAutoConnect::kPass_ms);
    b.pass();
    EXPECT_EQ(b.events.size(), 3u);
    // The second pass fires at 11000 + 60000 = 71000 ms and calls nothing, so it takes no time and
    // the next one is counted from 71000.
    EXPECT_EQ(b.clock.nextDue_ms(), 71000 + CAutoConnect::kPass_ms);
}

// A PC whose clock was once ahead stored a call months away: the device is called on the first pass, the log says
// why, and the call's own time then holds the next passes back.
TEST(AutoConnect, ALastCallAfterNowIsNoCall) {
    Bench b;
    // Replaces the date the bench has set, so it must come before the first pass reads the
    // calendar.
    SetDialmarkCalendar(Civil{2026, 7, 1, 10, 0, 0});
    CCfgDevice& dev = b.add("Feeder");
    setPCTime(dev.Download(), "05/08/26 09:00:00");
    b.sched->Start();
    b.pass();
    EXPECT_EQ(std::count(b.events.begin(), b.events.end(), "call Feeder"), 1);
    EXPECT_EQ(b.logLines(), (std::vector<std::string>{"PCTime of " + dev.Download().GetGuidText() +
                                                          " lies after now (\"05/08/26 09:00:00\"): taken as no call",
                                                      "**Calling Feeder (Fee1)", "End of call"}));
    EXPECT_EQ(pcTime(dev.Download()).value_or("<none>"), "01/07/26 10:00:11");
    // Three more passes move the clock only by minutes, so it is still 1 July and the daily rule
    // holds the device back.
    for (int pass = 0; pass < 3; ++pass) b.pass();
    EXPECT_EQ(std::count(b.events.begin(), b.events.end(), "call Feeder"), 1);
}

// With a setting of n, a device that keeps failing gets n + 1 calls: the first one and n retries.
// After the last one PCTime is written, which makes the device wait for the next day.
TEST(AutoConnect, FailuresRetriedOnEachPassUntilTheCountIsUsed) {
    for (int retries : {0, 2, 6}) {
        SCOPED_TRACE(retries);
        Bench b;
        CCfgDevice& dev = b.add("Feeder", retries);
        // Ten failing scripts are more than the seven calls that 6 retries allow, so the queue
        // cannot run dry and let a call succeed by default.
        for (int i = 0; i < 10; ++i)
            b.scripts["Feeder"].push_back([](CAutoConnect&, bool& failed) { return failed = true, true; });
        b.sched->Start();
        int calls = 0;
        for (int pass = 0; pass < 10; ++pass) {
            b.pass();
            const auto before = calls;
            calls = static_cast<int>(std::count(b.events.begin(), b.events.end(), "call Feeder"));
            // A pass without a new call ends the loop. With 2 retries, passes 1 to 3 call and pass
            // 4 does not.
            if (calls == before) break;
            // PCTime has to be missing after each earlier failure, otherwise the daily rule would
            // block the retry on the next pass. With 2 retries it appears only after call 3.
            EXPECT_EQ(pcTime(dev.Download()).has_value(), calls == retries + 1) << "after call " << calls;
        }
        EXPECT_EQ(calls, retries + 1); // a call and its retries, then the device waits for tomorrow
        // The stored count is gone once it is used up, so the next day starts with the full number
        // of retries.
        EXPECT_FALSE(Key::create(Scope::User, CRetries::kRetriesKey).readDword(dev.Download().GetGuidText()));
        const auto lines = b.logLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "No more retries for this device"), 1);
        // The last line is "End of call", so the message has to stand directly before it.
        EXPECT_EQ(lines[lines.size() - 2], "No more retries for this device");
    }
}

TEST(AutoConnect, CountAboveTheSettingIsSkippedAndNotSaved) {
    Bench b;
    CCfgDevice& dev = b.add("Feeder", 1);
    const auto guid = dev.Download().GetGuidText();
    // Puts a count of 4 in place where the setting allows 1, as can happen when the setting is
    // lowered after some failures.
    Key::create(Scope::User, CRetries::kRetriesKey).writeDword(guid, 4);
    b.sched->Start();
    b.pass();
    // The log gets its calling line, yet the call hook is never reached. The stored 4 and the
    // missing PCTime below show that skipping changes nothing in the settings.
    EXPECT_TRUE(b.events.empty());
    EXPECT_EQ(b.logLines(), (std::vector<std::string>{"**Calling Feeder (Fee1)", "No more retries for this device",
                                                      "End of call"}));
    EXPECT_EQ(Key::create(Scope::User, CRetries::kRetriesKey).readDword(guid).value_or(-1), 4);
    EXPECT_FALSE(pcTime(dev.Download()));
}

TEST(AutoConnect, WatchdogStopsTheCallAndTheNextDeviceStartsFresh) {
    Bench b;
    CCfgDevice& slow = b.add("Slow");
    CCfgDevice& next = b.add("Next");
    // Stuck in its connection: it polls the stop token while time goes by.
    b.scripts["Slow"].push_back([&b](CAutoConnect& s, bool& failed) {
        while (!s.StopToken()) {
            // The watchdog runs on the same clock, so it can fire only inside this advance.
            // Without it the loop would never see the stop token.
            b.clock.advance(60000);
            // Ends the loop if the watchdog does not work, so that the test fails instead of
            // hanging.
            if (b.clock.now_ms() > 3 * CAutoConnect::kWatchdog_ms) return false; // never stopped
        }
        failed = true; // the remaining steps are skipped
        return false;
    });
    // Starts as true, so the check below also fails when the script of the second device never
    // runs.
    bool stoppedAtStart = true;
    b.scripts["Next"].push_back([&stoppedAtStart](CAutoConnect& s, bool&) {
        stoppedAtStart = s.StopToken();
        return true;
    });
    b.sched->Start();
    b.pass();
    // Slow returned no driver, so there is no disconnection and no pause for it, and the pass goes
    // straight on to Next.
    EXPECT_EQ(b.events, (std::vector<std::string>{"call Slow", "call Next", "Next disconnect+close", "pause 1000"}));
    EXPECT_FALSE(stoppedAtStart);
    // A stopped call counts as a failure. With retries left it gets no PCTime and stays due.
    EXPECT_FALSE(pcTime(slow.Download()));
    EXPECT_TRUE(pcTime(next.Download()));
    const auto lines = b.logLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "The call took too long and was stopped");
    // Between calls the watchdog is off: a pass that calls nothing arms only the next pass.
    EXPECT_EQ(b.clock.armed(), 1u);
}

// A device that never answers, asked again and again as a driver does: the watchdog, and the tray's exit that
// comes through the events, end the wait in progress within a second, not at the reply's time-out.
TEST(AutoConnect, TheWatchdogAndTheTraysExitEndASilentDevicesWaitWithinASecond) {
    for (const bool byTray : {false, true}) {
        Bench b;
        b.add("Silent");
        auto line = std::make_shared<fx::comm::MemoryLine>(&b.clock);
        // The opener keeps its own share of the line, so the line lives until the opener is
        // replaced further down. Nothing is ever written into it as a reply, which makes the
        // device silent.
        fx::comm::setPortOpener([line](int, std::string*) { return line->open(); });
        int64_t stoppedAt = -1, returnedAt = -1;
        b.scripts["Silent"].push_back([&](CAutoConnect& s, bool& failed) {
            CCommunication link;
            CCfgDeviceCommPar p;
            p.Comm = 1;
            if (link.Connect(p, false) != 1) return false;
            if (byTray) {
                b.clock.advance(60000);
                stoppedAt = b.clock.now_ms();
                // Queued, not called directly: the command runs only when events are processed,
                // which has to happen inside the wait for the reply. The reference to the
                // scheduler stays valid because the pass is still running.
                QMetaObject::invokeMethod(QCoreApplication::instance(), [&s] { s.OnCommand(58); }, Qt::QueuedConnection);
            }
            // The cap on the tries ends the test when the stop token is never set.
            for (int tries = 0; tries < 1000 && !s.StopToken(); ++tries) {
                uint8_t reply[64];
                int n = 0;
                EXPECT_FALSE(link.ReadLine(reply, n, 29999, 63)); // a time-out off the watchdog's beat
            }
            returnedAt = b.clock.now_ms();
            failed = true;
            return false;
        });
        b.sched->Start();
        // Must be read before the pass: it is the time at which the call starts, and the
        // watchdog's expected moment is counted from it.
        const int64_t start = b.clock.nextDue_ms();
        b.pass();
        // The opener is global, so it is reset before the first assertion that can leave the test
        // early.
        fx::comm::setPortOpener({});
        // Still -1 if the script gave up at the connection. The comparisons below would then mean
        // nothing.
        ASSERT_GE(returnedAt, 0);
        if (!byTray) stoppedAt = start + CAutoConnect::kWatchdog_ms;
        EXPECT_GE(returnedAt, stoppedAt) << byTray;
        EXPECT_LE(returnedAt - stoppedAt, 1000) << byTray;
        EXPECT_EQ(b.exits, byTray ? 1 : 0);
        if (!byTray) {
            const auto lines = b.logLines();
            EXPECT_NE(std::find(lines.begin(), lines.end(), "The call took too long and was stopped"), lines.end());
        }
    }
}

// Command 58 sets the stop token at once, but the pass still closes the current connection before
// it ends. Second is not called, and the program's exit hook runs once.
TEST(AutoConnect, ExitDuringACallStopsItAndEndsThePass) {
    Bench b;
    b.add("First");
    b.add("Second");
    b.scripts["First"].push_back([](CAutoConnect& s, bool& failed) {
        s.OnCommand(58);
        failed = s.StopToken(); // the transfer sees the token at its next check
        return true;
    });
    b.sched->Start();
    b.pass();
    EXPECT_EQ(b.exits, 1);
    EXPECT_EQ(b.events, (std::vector<std::string>{"call First", "First disconnect+close", "pause 1000"}));
    EXPECT_EQ(b.clock.armed(), 0u); // no further pass
    EXPECT_EQ(b.left, 0);
}

// Command 57 is gentler than the exit: the message appears, the running call finishes without a
// stop token, and the mode is left before the next device.
TEST(AutoConnect, ManualModeDuringACallEndsAfterThatDevice) {
    Bench b;
    b.add("First");
    b.add("Second");
    b.scripts["First"].push_back([](CAutoConnect& s, bool&) {
        s.OnCommand(57);
        return true;
    });
    b.sched->Start();
    b.pass();
    EXPECT_EQ(b.closingMessages, 1);
    EXPECT_EQ(b.left, 1);
    EXPECT_EQ(std::count(b.events.begin(), b.events.end(), "call Second"), 0);
    // The choice is stored as AutoDown = 0. The fallback of -1 keeps a missing value from passing
    // as that zero.
    EXPECT_EQ(Key::create(Scope::User, kDialmarkKey).readDword("AutoDown").value_or(-1), 0);
    EXPECT_FALSE(b.sched->StopToken());
    EXPECT_EQ(b.clock.armed(), 0u);
}

// With no call running there is nothing to wait for, so no message is shown and the pass armed by
// Start is cancelled.
TEST(AutoConnect, ManualModeWhenIdleLeavesAtOnce) {
    Bench b;
    b.sched->Start();
    b.sched->OnCommand(57);
    EXPECT_EQ(b.left, 1);
    EXPECT_EQ(b.closingMessages, 0);
    EXPECT_EQ(b.clock.armed(), 0u);
}

TEST(AutoConnect, NestedPassDuringACallReturnsAtOnce) {
    Bench b;
    b.add("First");
    int nested = 0;
    b.scripts["First"].push_back([&](CAutoConnect& s, bool&) {
        EXPECT_TRUE(s.IsBusy());
        EXPECT_EQ(b.tip, "Calling First #206");
        s.SetCurrentFileKind(3);
        // The file kind set just before supplies the "EVQ" part of the text, and the name comes
        // from the device being called.
        EXPECT_EQ(s.TransferTip(42), "First: EVQ 42%");
        nested = static_cast<int>(b.events.size());
        return true;
    });
    b.sched->Start();
    b.pass();
    // Only "call First" had been recorded while the script ran, so nothing else was started
    // meanwhile.
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(b.sched->CurrentFileKind(), 0);
    // Outside a call there is no device to name, so the progress text falls back to the idle tip,
    // and the file kind is back at 0.
    EXPECT_EQ(b.sched->TransferTip(0), CAutoConnect::IdleTip());
}

TEST(AutoConnect, FillTextNeverReadsPastItsArguments) {
    EXPECT_EQ(FillText("%s: %s %d%%", {"A", "STD", "7"}), "A: STD 7%");
    // Placeholders without an argument become empty, which leaves the three spaces between them.
    // An unknown one such as %n stays as it is and takes no argument.
    EXPECT_EQ(FillText("%s %s %s %n", {"A"}), "A   %n");
}

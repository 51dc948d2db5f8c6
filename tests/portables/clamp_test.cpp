// The clamp recorder's requests on a scripted memory line: the setup text and its reply, the setup sequence,
// the clock, the live reading, the speed change and the numeric edits' rule.

#include "memory_ports.h"
#include "scripted_device.h"

#include "platform/clock.h"
#include "portables/link/Communication.h"
#include "portables/link/clamp.h"
#include "portables/link/telegram.h"

#include <gtest/gtest.h>

namespace {

// The clock is declared first because the ports and their line keep a pointer to it; members are
// destroyed in reverse order, so it outlives them. The line is added before SetUp connects, since
// Connect needs a listed port to open.
struct Clamp : ::testing::Test {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports{&clock};
    std::shared_ptr<fx::comm::MemoryLine> line = ports.add();
    fxtest::ScriptedDevice clamp;
    fieldkit::TDevPLK device;
    void SetUp() override {
        clamp.attach(*line);
        ASSERT_TRUE(device.Connect(fieldkit::TCommPar{}));
    }
};

// 70 characters of live reading: clock word, current, limit at 20, state at 68.
std::string reading(const std::string& word, const std::string& current, const std::string& limit,
                    const std::string& state) {
    // The widths add up to 70: 8 for the clock word, 4 for the current, 8 zeros, 4 for the limit,
    // 44 zeros and 2 for the state.
    std::string data = word + current + std::string(8, '0') + limit + std::string(44, '0') + state;
    return data;
}

TEST_F(Clamp, SetupTextWithTheTimeTriggerOff) {
    device.threshold = 250;
    device.triggerType = 1;
    // FFFF in both start and end is how the time trigger is sent as off.
    device.start = 0xFFFF;
    device.end = 0xFFFF;
    device.frequency = 60;
    device.period = 900;
    device.averages = true;
    device.minima = true;
    device.wait = 10;
    const std::string text = device.SetupCommand();
    // Numbers go out as four upper-case hexadecimal digits: 250 is 00FA, 900 is 0384. The three
    // record flags follow the seventh group in the order averages, maxima, minima. Eleven groups
    // take 44 characters, and with 60 spaces and the 8 of the name that makes 112 after "WSE".
    const std::string expected = std::string("WSE") + "00FA" "0001" "FFFF" "FFFF" "003C" "0384" "0000" "0001" "0000"
                                 "0001" "000A" + std::string(60, ' ') + "TSYCLAMP";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.size(), 3u + 112u);
}

TEST_F(Clamp, SetupReplyDecodedIntoTheFields) {
    // Start 0078 is 120 and end 0258 is 600, both in minutes of the day. The minima flag is 0002
    // here, to show that a flag other than 1 still reads as set.
    clamp.replies["RSE"] = "0064" "0001" "0078" "0258" "003C" "003C" "ABCD" "0001" "0000" "0002" "000A" "0007";
    ASSERT_TRUE(device.ReadSetup());
    EXPECT_EQ(device.threshold, 100);
    EXPECT_EQ(device.triggerType, 1);
    EXPECT_EQ(device.start, 120);
    EXPECT_EQ(device.end, 600);
    EXPECT_EQ(device.frequency, 60);
    EXPECT_EQ(device.period, 60);
    EXPECT_TRUE(device.averages);
    EXPECT_FALSE(device.maxima);
    EXPECT_TRUE(device.minima);
    EXPECT_EQ(device.wait, 10);
    EXPECT_EQ(device.twelfth, 7);
    // A group that is not upper-case hexadecimal is no reply: tried again, then refused, fields kept.
    clamp.asked.clear();
    clamp.replies["RSE"] = "00c4" "0001" "0078" "0258" "003C" "003C" "0000" "0001" "0000" "0002" "000A" "0007";
    const int64_t before = clock.now_ms();
    EXPECT_FALSE(device.ReadSetup());
    // Four requests in all: the first and three repeats, each answered with the same unusable
    // reply.
    EXPECT_EQ(clamp.count("RSE"), 4u);
    EXPECT_EQ(device.threshold, 100);
    EXPECT_EQ(clock.now_ms(), before); // every reply came at once
}

TEST_F(Clamp, SetupSequenceStopsAtTheFirstRefusal) {
    const std::string wse = device.SetupCommand();
    const std::vector<std::string> all = {"CLR", "ISSTSYCLAMP", wse, "FSS"};
    // Each round lets one step answer "ERR" and the steps before it "ACK"; the last round, with
    // refused equal to 4, refuses none and is the one that succeeds.
    for (size_t refused = 0; refused <= all.size(); ++refused) {
        clamp.asked.clear();
        clamp.replies.clear();
        for (size_t i = 0; i < all.size(); ++i) clamp.replies[all[i]] = i == refused ? "ERR" : "ACK";
        EXPECT_EQ(device.WriteSetup(), refused == all.size()) << refused;
        // The refused command is itself sent, hence refused + 1. With refused at 1 that is "CLR"
        // and "ISSTSYCLAMP". The min keeps the last round from running past the end of the list.
        const std::vector<std::string> sent(all.begin(), all.begin() + std::min(refused + 1, all.size()));
        EXPECT_EQ(clamp.asked, sent) << refused;
    }
    // A silent device is waited for 5000 ms on the setup text, 1000 ms on the others, four times each.
    clamp.asked.clear();
    clamp.replies = {{"CLR", "ACK"}, {"ISSTSYCLAMP", "ACK"}};
    const int64_t before = clock.now_ms();
    EXPECT_FALSE(device.WriteSetup());
    // Four waits of 5000 ms on the setup text. "CLR" and "ISSTSYCLAMP" are answered at once and
    // add nothing, and "FSS" is not reached.
    EXPECT_EQ(clock.now_ms() - before, 20000);
    EXPECT_EQ(clamp.count(wse), 4u);
    EXPECT_EQ(clamp.count("FSS"), 0u);
}

TEST_F(Clamp, ClockCenturyAndTheWriteCommand) {
    struct Case {
        const char* reply;
        int year;
    };
    // The two-digit year turns over between these two: 75 is taken as 1975 and 74 as 2074.
    for (const Case& c : {Case{"31/12/75 23:59:58", 1975}, Case{"01/01/74 00:00:00", 2074}}) {
        clamp.replies["RCL"] = c.reply;
        fieldkit::ClampClock read;
        ASSERT_TRUE(device.ReadClock(read)) << c.reply;
        EXPECT_EQ(read.year, c.year);
    }
    fieldkit::ClampClock read;
    clamp.replies["RCL"] = "31/12/75 23:59:58";
    ASSERT_TRUE(device.ReadClock(read));
    EXPECT_EQ(read.day, 31);
    EXPECT_EQ(read.month, 12);
    EXPECT_EQ(read.hour, 23);
    EXPECT_EQ(read.minute, 59);
    EXPECT_EQ(read.second, 58);
    clamp.replies["RCL"] = "31-12-75 23:59:58";
    EXPECT_FALSE(device.ReadClock(read));
    // The fields stand in the order day, month, year, hour, minute, second. The year is sent as
    // its last two digits, each part padded to two.
    EXPECT_EQ(fieldkit::ClockCommand({7, 3, 2031, 9, 5, 1}), "WCL07/03/31 09:05:01");
    clamp.replies["WCL07/03/31 09:05:01"] = "ACK";
    EXPECT_TRUE(device.SendClock({7, 3, 2031, 9, 5, 1}));
    clamp.replies["WCL07/03/31 09:05:01"] = "ERR";
    clamp.asked.clear();
    EXPECT_FALSE(device.SendClock({7, 3, 2031, 9, 5, 1}));
    EXPECT_EQ(clamp.asked.size(), 1u); // a refusal is not tried again
}

TEST_F(Clamp, LiveReadingDecoded) {
    // Year bits 1, month 2, day 3, 04:05:06.
    clamp.replies["RMO"] = reading("04864146", "00FF", "03E8", "01");
    // One more than the 70 characters of a reading.
    char data[71];
    ASSERT_TRUE(device.Monitor(data));
    fieldkit::ClampReading r;
    ASSERT_TRUE(fieldkit::DecodeReading(data, r));
    // From the low end, 04864146 holds 6 bits of seconds (6), 6 of minutes (5), 5 of hours (4), 5
    // of the day (3), 4 of the month (2), and then the year counted from 2000 (1).
    EXPECT_EQ(fieldkit::ReadingTimeText(r.clock), "03/02/2001 04:05:06");
    EXPECT_EQ(r.current_A, 255);
    EXPECT_EQ(r.limit, 1000);
    EXPECT_TRUE(r.running);
    clamp.replies["RMO"] = reading("04864146", "00FF", "03E8", "00");
    ASSERT_TRUE(device.ReadState(r));
    EXPECT_FALSE(r.running);
    // Too short, or a field that is not hexadecimal: no reading.
    for (const std::string& bad : {reading("04864146", "00FF", "03E8", "0"), reading("0486414G", "00FF", "03E8", "00")}) {
        clamp.asked.clear();
        clamp.replies["RMO"] = bad;
        EXPECT_FALSE(device.Monitor(data));
        // An unusable reading is treated like a missing one, so the request goes out four times
        // before Monitor gives up.
        EXPECT_EQ(clamp.count("RMO"), 4u);
    }
}

TEST_F(Clamp, SpeedChangeKeepsTheNewSpeedWhenLeavingSetupFails) {
    fieldkit::TCommPar settings;
    // "FSS" is left without a reply, so the clamp accepts the new speed but does not confirm
    // leaving setup mode.
    clamp.replies["ISSTSYCLAMP"] = "ACK";
    clamp.replies["WRS0008119200"] = "ACK";
    EXPECT_EQ(device.ChangeSpeed(settings, 19200), fieldkit::TDevPLK::SpeedResult::SetupModeKept);
    EXPECT_EQ(settings.speed, 19200);
    // Once the speed command is acknowledged the line and the settings must follow it, whatever
    // becomes of "FSS"; otherwise the two ends would talk at different speeds.
    EXPECT_EQ(line->line().baud, 19200);
    EXPECT_EQ(clamp.asked, (std::vector<std::string>{"ISSTSYCLAMP", "WRS0008119200", "FSS", "FSS", "FSS", "FSS"}));
    // The speed is the last five digits of the command, padded with a zero: 09600 here, 19200
    // above.
    clamp.replies["WRS0008109600"] = "ERR";
    EXPECT_EQ(device.ChangeSpeed(settings, 9600), fieldkit::TDevPLK::SpeedResult::NotChanged);
    EXPECT_EQ(settings.speed, 19200);
    EXPECT_EQ(line->line().baud, 19200);
    clamp.replies["WRS0008109600"] = "ACK";
    clamp.replies["FSS"] = "ACK";
    EXPECT_EQ(device.ChangeSpeed(settings, 9600), fieldkit::TDevPLK::SpeedResult::Done);
    EXPECT_EQ(line->line().baud, 9600);
    clamp.replies.erase("ISSTSYCLAMP");
    EXPECT_EQ(device.ChangeSpeed(settings, 19200), fieldkit::TDevPLK::SpeedResult::NoSetupMode);
}

TEST(ClampEdits, DigitsOnly) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Empty text counts as 0, a refused text leaves the value at -7, and a number too large is
    // accepted but held at 1000000000.
    const Case cases[] = {{"", true, 0}, {"0", true, 0}, {"10800", true, 10800}, {"12a", false, -7},
                          {"-1", false, -7}, {" 1", false, -7}, {"99999999999999", true, 1000000000}};
    for (const auto& c : cases) {
        int value = -7;
        EXPECT_EQ(fieldkit::ReadEditNumber(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

} // namespace

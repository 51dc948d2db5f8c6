// The link on a scripted memory line: requests, replies, time-outs on the manual clock, and the saved settings.

#include "memory_ports.h"
#include "sim_device.h"

#include "platform/clock.h"
#include "platform/settings.h"
#include "portables/link/Communication.h"
#include "portables/link/telegram.h"

#include <gtest/gtest.h>

namespace {

// No device answers until a test attaches one, so a test that attaches none has a silent line.
struct Link : ::testing::Test {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports{&clock};
    std::shared_ptr<fx::comm::MemoryLine> line = ports.add();
    fieldkit::TCommunication link;
    fieldkit::TCommPar par;
    void SetUp() override { ASSERT_EQ(link.Connect(par), 1); }
};

TEST_F(Link, StaleInputIsNeverReadAsTheReply) {
    fxtest::SimDevice device;
    fxtest::attach(*line, device);
    // Input that is already waiting when the request is sent; Send must drop it, or ReadLine would
    // return it as the answer.
    line->feed(fxtest::reply("LATE"));
    ASSERT_TRUE(link.Send(fieldkit::Telegram("VER")));
    // The closing 71 is the low byte of the sum of the characters before it: 36+48+48+86+69+82 is
    // 369, or 0x171.
    EXPECT_EQ(line->writtenText(), "$00VER71\n");
    char reply[fieldkit::kReplyBuffer];
    int n = -1;
    ASSERT_TRUE(link.ReadLine(reply, &n, 1000));
    EXPECT_EQ(std::string(reply, n), fxtest::reply("V1.00"));
}

TEST_F(Link, SilentDeviceTimesOutOnTheClock) {
    ASSERT_TRUE(link.Send(fieldkit::Telegram("VER")));
    char reply[fieldkit::kReplyBuffer];
    int n = -1;
    const int64_t start = clock.now_ms();
    EXPECT_FALSE(link.ReadLine(reply, &n, 1000));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(clock.now_ms() - start, 1000);
}

TEST_F(Link, OverlongReplyFailsAndTheNextRequestWorks) {
    fxtest::SimDevice device;
    // 300 characters, more than a reply may hold. ReadLine still succeeds, with n at its maximum,
    // and it is CheckTelegram that refuses the text.
    line->feed("$" + std::string(298, 'A') + "\n");
    char reply[fieldkit::kReplyBuffer];
    int n = 0;
    ASSERT_TRUE(link.ReadLine(reply, &n, 1000));
    EXPECT_EQ(n, fieldkit::kMaxReply);
    EXPECT_FALSE(fieldkit::CheckTelegram(reply, n));
    fxtest::attach(*line, device);
    // Sending also clears what is left of the overlong input, so the next reply starts clean.
    ASSERT_TRUE(link.Send(fieldkit::Telegram("VER")));
    ASSERT_TRUE(link.ReadLine(reply, &n, 1000));
    EXPECT_TRUE(fieldkit::CheckTelegram(reply, n));
    EXPECT_EQ(std::string(reply, n), fxtest::reply("V1.00"));
}

TEST_F(Link, PumpStopsTheWaitWithinOneSlice) {
    int calls = 0;
    // A pump that returns true ends the wait. It is called once a slice, so the second call comes
    // at 20 ms, long before the 1000 ms limit.
    link.SetPump([&] { return ++calls == 2; });
    char reply[fieldkit::kReplyBuffer];
    int n = 0;
    EXPECT_FALSE(link.ReadLine(reply, &n, 1000));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(clock.now_ms(), 20); // two slices of 10 ms
}

TEST(LinkSettings, MissingValueAnswersZeroAndChangesNothing) {
    const auto key = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    // The stored values differ from the defaults, so copying even one of them before finding
    // StopBits missing would show below.
    key.writeDword("COM", 3);
    key.writeDword("Speed", 38400);
    key.writeDword("Parity", 2);
    fieldkit::TCommPar par;
    EXPECT_EQ(fieldkit::TCommunication::ReadSettings(par), 0);
    EXPECT_EQ(par.port, 1);
    EXPECT_EQ(par.speed, 9600);
    EXPECT_EQ(par.parity, 0);
}

TEST(LinkSettings, SaveAndReadRoundTripWithThePortPath) {
    fieldkit::TCommPar saved;
    saved.port = 2;
    saved.portName = "/dev/ttyUSB0";
    saved.speed = 19200;
    saved.parity = 1;
    saved.stopBits = 2;
    ASSERT_EQ(fieldkit::TCommunication::SaveSettings(saved), 1);
    fieldkit::TCommPar read;
    // Set to 7 to show that reading puts 8 data bits back instead of leaving the caller's value.
    read.dataBits = 7;
    ASSERT_EQ(fieldkit::TCommunication::ReadSettings(read), 1);
    EXPECT_EQ(read.port, 2);
    EXPECT_EQ(read.portName, "/dev/ttyUSB0");
    EXPECT_EQ(read.speed, 19200);
    EXPECT_EQ(read.parity, 1);
    EXPECT_EQ(read.stopBits, 2);
    EXPECT_EQ(read.dataBits, 8);
    const auto key = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    EXPECT_EQ(key.readDword("COM"), 2);
    EXPECT_EQ(key.readDword("StopBits"), 2);
}

} // namespace

// The termios line on a pseudo-terminal, and the memory line's clock.

#include "platform/comm/memory_port.h"
#include "platform/comm/port.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Pty {
    int master = -1, slave = -1;
    std::string path;
    Pty() {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    }
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    termios attrs() const {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }
};

} // namespace

TEST(SerialLine, LineSettingsBecomeTermiosFlags) {
    struct Row {
        fx::comm::LineSettings s;
        speed_t speed;
        tcflag_t size;
        bool parenb, parodd, cstopb;
    };
    const Row rows[] = {
        {{9600, 8, fx::comm::Parity::None, 1}, B9600, CS8, false, false, false},
        {{19200, 7, fx::comm::Parity::Even, 1}, B19200, CS7, true, false, false},
        {{4800, 7, fx::comm::Parity::Odd, 2}, B4800, CS7, true, true, true},
    };
    for (const auto& r : rows) {
        termios t{};
        t.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CREAD | CLOCAL;
        ASSERT_TRUE(fx::comm::applyLineSettings(r.s, t));
        EXPECT_EQ(cfgetospeed(&t), r.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, r.size);
        EXPECT_EQ((t.c_cflag & PARENB) != 0, r.parenb);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, r.parodd);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, r.cstopb);
        EXPECT_TRUE(t.c_cflag & CREAD);
    }
    termios t{};
    EXPECT_FALSE(fx::comm::applyLineSettings({12345, 8, fx::comm::Parity::None, 1}, t));
    EXPECT_FALSE(fx::comm::applyLineSettings({9600, 9, fx::comm::Parity::None, 1}, t));
}

TEST(SerialLine, TheSpeedReachesAPseudoTerminal) {
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    auto port = fx::comm::openSerial(pty.path);
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->setLine({19200, 8, fx::comm::Parity::None, 1}));
    const termios t = pty.attrs();
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u); // raw
}

TEST(SerialLine, BytesFlowBothWaysAndPurgesDropInput) {
    Pty pty;
    auto port = fx::comm::openSerial(pty.path);
    ASSERT_TRUE(port);
    ASSERT_EQ(write(pty.master, "old", 3), 3);
    ASSERT_TRUE(port->waitReadable(10000));
    port->purgeInput();
    EXPECT_EQ(port->pending(), 0u);
    ASSERT_EQ(write(pty.master, "new\n", 4), 4);
    ASSERT_TRUE(port->waitReadable(10000));
    uint8_t buf[16];
    size_t got = 0;
    while (got < 4 && port->waitReadable(10000)) got += port->read(buf + got, sizeof buf - got);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), got), "new\n");
    const uint8_t out[] = {'$', '0', '7'};
    EXPECT_EQ(port->write(out, 3), 3u);
    char back[3];
    size_t n = 0;
    while (n < 3) {
        const ssize_t r = read(pty.master, back + n, 3 - n);
        if (r > 0) n += static_cast<size_t>(r);
    }
    EXPECT_EQ(std::string(back, 3), "$07");
    // A pseudo-terminal has no modem lines: nothing is refused for them.
    EXPECT_TRUE(port->cts());
    EXPECT_TRUE(port->dcd());
}

// The far end gone, the line reports a hang-up and "readable" to every poll: nothing is pending, so a wait says so.
TEST(SerialLine, ALineWhoseOtherSideIsGoneHasNothingToRead) {
    Pty pty;
    auto port = fx::comm::openSerial(pty.path);
    ASSERT_TRUE(port);
    close(pty.master);
    pty.master = -1;
    // Its status tells the hang-up before anything was read or waited for: no line is up on a dead line.
    EXPECT_FALSE(port->dcd());
    EXPECT_FALSE(port->cts());
    EXPECT_FALSE(port->waitReadable(20));
    uint8_t buf[4];
    EXPECT_EQ(port->read(buf, sizeof buf), 0u);
    // The hang-up is the carrier lost, though a pseudo-terminal has no modem lines.
    EXPECT_FALSE(port->dcd());
}

// A test's clock is moved by a thread that may be the waiting one (a call run from the event loop): a wait that
// sees it stand still ends once its time has passed in real time, and bytes that come meanwhile end it at once.
TEST(SerialLine, AWaitOnAClockThatStandsStillEnds) {
    Pty pty;
    auto port = fx::comm::openSerial(pty.path);
    ASSERT_TRUE(port);
    fx::clock::Manual clock;
    EXPECT_FALSE(port->waitReadable(50));
    EXPECT_EQ(clock.now_ms(), 0);
    ASSERT_EQ(write(pty.master, "x", 1), 1);
    EXPECT_TRUE(port->waitReadable(60000));
}

TEST(SerialLine, AMissingDeviceIsRefusedWithItsName) {
    std::string error;
    EXPECT_FALSE(fx::comm::openSerial("/dev/fluxara-no-such-line", &error));
    EXPECT_NE(error.find("/dev/fluxara-no-such-line"), std::string::npos);
}

TEST(SerialLine, ComPortsMapToDevicePathsThroughTheirSetting) {
    EXPECT_EQ(fx::comm::comPortPath(1), "/dev/ttyS0");
    EXPECT_EQ(fx::comm::comPortPath(4), "/dev/ttyS3");
    auto key = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Dialmark\\Ports");
    ASSERT_TRUE(key.writeString("COM4", "/dev/ttyUSB0"));
    EXPECT_EQ(fx::comm::comPortPath(4), "/dev/ttyUSB0");
    key.deleteValue("COM4");
}

TEST(MemoryLine, WaitsMoveTheManualClockToTheNextByteOrTheTimeOut) {
    fx::clock::Manual clock(1000);
    auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
    auto port = line->open();
    EXPECT_FALSE(port->waitReadable(5000));
    EXPECT_EQ(clock.now_ms(), 6000);
    line->feedAt(6300, "x");
    EXPECT_TRUE(port->waitReadable(5000));
    EXPECT_EQ(clock.now_ms(), 6300);
    port->pause(250);
    EXPECT_EQ(clock.now_ms(), 6550);
}

TEST(MemoryLine, WritesLeaveOnTheNextUseOfTheLineAndAnOutputPurgeBeforeThatDiscardsThem) {
    fx::clock::Manual clock;
    auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
    std::string heard;
    line->respond([&](fx::comm::MemoryLine&, const fx::comm::Bytes& w) { heard.append(w.begin(), w.end()); });
    auto port = line->open();
    const auto put = [&](const char* t) { port->write(reinterpret_cast<const uint8_t*>(t), std::strlen(t)); };
    put("A");
    port->pending();
    put("B");
    port->purgeInput(); // the input side only
    port->purgeOutput();
    EXPECT_EQ(heard, "A");
    EXPECT_EQ(line->writtenText(), "A");
    put("C");
    port->drainOutput();
    port->purgeOutput();
    EXPECT_EQ(heard, "AC");
    put("D");
    port.reset(); // closing lets it go
    EXPECT_EQ(heard, "ACD");
    EXPECT_EQ(line->writtenText(), "ACD");
}

// Modbus RTU requests by table entry against hand-written frames, on a memory line behind CCommunication.

#include "comms/devices/ModbusRtu.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "platform/clock.h"
#include "platform/comm/memory_port.h"
#include "platform/comm/modbus_crc.h"

#include <gtest/gtest.h>

namespace {

using fx::comm::Bytes;
using fx::comm::MemoryLine;

// Sends requests through a real CCommunication whose port is an in-memory line, and checks the
// bytes written, the result returned and the time spent waiting. Building a Line installs a port
// opener and connects; a test then scripts what the line feeds back and calls ModbusRequest. The
// clock is a manual one, so a time-out can be measured exactly without real waiting.
struct Line {
    // Declared before the line, which keeps a pointer to it.
    fx::clock::Manual clock;
    std::shared_ptr<MemoryLine> line = std::make_shared<MemoryLine>(&clock);
    CCommunication link;
    Line() {
        // The opener is global and captures this object, so the destructor has to remove it.
        fx::comm::setPortOpener([this](int, std::string*) { return line->open(); });
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(link.Connect(CCfgDeviceCommPar{}, false), 1);
    }
    ~Line() {
        link.Disconnect();
        fx::comm::setPortOpener({});
    }
};

// The first two numbers are the register and the count or value: 10900 goes out as 2A 94. The
// fourth is the function, and the fifth the reply's length before its two CRC bytes: 5 for
// kReadOne makes a reply of 7, and 0 in kCoil means no reply is due.
constexpr ModbusCommand kSetClock{10900, 6, 13, 0x10, 6, 0};
constexpr ModbusCommand kReadOne{0, 1, 0, 0x03, 5, 0};
constexpr ModbusCommand kCoil{0x4015, 0xFF00, 0, 0x05, 0, 0};

} // namespace

TEST(ModbusRtu, FramesAsWritten) {
    // Six registers, high byte first: 07 D5 is 2005. The byte count 0x0C in the expected frame is
    // added by the builder.
    const uint8_t clock[] = {0x00, 0x01, 0x00, 0x03, 0x07, 0xD5, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E};
    EXPECT_EQ(BuildModbusRequest(7, kSetClock, clock),
              (Bytes{0x07, 0x10, 0x2A, 0x94, 0x00, 0x06, 0x0C, 0x00, 0x01, 0x00, 0x03, 0x07, 0xD5, 0x00, 0x0A, 0x00,
                     0x14, 0x00, 0x1E, 0x5E, 0xB2}));
    EXPECT_EQ(BuildModbusRequest(1, kReadOne, nullptr), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
    // Only the low byte of the function goes out; the data of a read is not looked at.
    const uint8_t junk[] = {0xAA};
    EXPECT_EQ(BuildModbusRequest(7, {0x4015, 0xFF00, 0, 0x1105, 0, 0}, junk),
              (Bytes{0x07, 0x05, 0x40, 0x15, 0xFF, 0x00, 0x88, 0x58}));
}

TEST(ModbusRtu, ReplyPassesOnlyWithItsCrc) {
    const struct {
        const char* what;
        Bytes reply;
        bool ok;
    } cases[] = {
        {"good", {0x01, 0x03, 0x02, 0x12, 0x34, 0xB5, 0x33}, true},
        {"CRC bytes swapped", {0x01, 0x03, 0x02, 0x12, 0x34, 0x33, 0xB5}, false},
        {"one data byte changed", {0x01, 0x03, 0x02, 0x12, 0x35, 0xB5, 0x33}, false},
        {"short", {0x01, 0x03, 0x02, 0x12, 0x34, 0xB5}, false},
        {"silent", {}, false},
    };
    for (const auto& c : cases) {
        // A new line per case, so written() holds one request and no bytes are left over from the
        // case before.
        Line l;
        l.line->respond([&](MemoryLine& m, const Bytes&) {
            if (!c.reply.empty()) m.feed(c.reply);
        });
        uint8_t reply[16] = {};
        EXPECT_EQ(ModbusRequest(l.link, 1, kReadOne, nullptr, reply, 1000, ModbusNoReply::ReadCrcOnly), c.ok) << c.what;
        EXPECT_EQ(l.line->written(), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A})) << c.what;
        // The buffer was zeroed, so 0x01 shows that a rejected reply is left in it too; callers
        // must go by the return value.
        if (!c.reply.empty()) {
            EXPECT_EQ(reply[0], 0x01) << c.what << ": what arrived stays in the buffer";
        }
    }
}

TEST(ModbusRtu, NoReplyEntriesByFamilyRule) {
    {
        Line l;
        uint8_t reply[8] = {};
        const int64_t before = l.clock.now_ms();
        EXPECT_TRUE(ModbusRequest(l.link, 7, kCoil, nullptr, reply, 4000, ModbusNoReply::ReturnAtOnce));
        EXPECT_EQ(l.clock.now_ms(), before) << "nothing is read";
        EXPECT_EQ(l.line->written(), (Bytes{0x07, 0x05, 0x40, 0x15, 0xFF, 0x00, 0x88, 0x58}));
    }
    {
        Line l;
        uint8_t reply[8] = {};
        EXPECT_FALSE(ModbusRequest(l.link, 7, kCoil, nullptr, reply, 4000, ModbusNoReply::ReadCrcOnly));
        // The clock starts at 0, so its reading is the wait itself.
        EXPECT_EQ(l.clock.now_ms(), 4000) << "the time-out is waited out";
    }
    {
        // Two 0xFF bytes are the CRC of nothing.
        Line l;
        // The CRC starts at 0xFFFF and no byte changes it. With a reply length of 0, these two
        // bytes are all that is read.
        l.line->respond([](MemoryLine& m, const Bytes&) { m.feed(Bytes{0xFF, 0xFF}); });
        uint8_t reply[8] = {};
        EXPECT_TRUE(ModbusRequest(l.link, 7, kCoil, nullptr, reply, 4000, ModbusNoReply::ReadCrcOnly));
    }
}

TEST(ModbusRtu, AnExceptionFrameEndsTheReadAtItsFiveBytes) {
    const auto exception = [](uint8_t function, uint8_t code) {
        Bytes f = {0x01, function, code, 0, 0};
        // The CRC covers the first three bytes and fills the two kept free behind them.
        AppendModbusCrc(f.data(), 3);
        return f;
    };
    Bytes garbled = exception(0x83, 0x02);
    garbled[4] ^= 0x01;
    // A refusal carries the request's function with the top bit set: 0x03 becomes 0x83. It is
    // complete at five bytes, so nothing is waited for, even when its CRC is wrong. With 0x84 the
    // read goes on for the normal seven bytes and runs into the time-out of 1000.
    const struct {
        const char* what;
        Bytes reply;
        ModbusReply outcome;
        int64_t waited_ms;
    } cases[] = {
        {"illegal data address", exception(0x83, 0x02), ModbusReply::Exception, 0},
        {"its CRC wrong", garbled, ModbusReply::BadCrc, 0},
        // Another function's refusal is no answer to this request: the reply's length is waited for.
        {"another function's", exception(0x84, 0x02), ModbusReply::Missing, 1000},
    };
    for (const auto& c : cases) {
        Line l;
        l.line->respond([&](MemoryLine& m, const Bytes&) { m.feed(c.reply); });
        uint8_t reply[16] = {};
        // Starts as Ok, which no case expects, so an outcome left unset would show.
        ModbusReply outcome = ModbusReply::Ok;
        EXPECT_FALSE(ModbusRequest(l.link, 1, kReadOne, nullptr, reply, 1000, ModbusNoReply::ReadCrcOnly, &outcome))
            << c.what;
        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_EQ(l.clock.now_ms(), c.waited_ms) << c.what;
        EXPECT_EQ(reply[2], 0x02) << c.what << ": the code stays in the buffer";
    }
}

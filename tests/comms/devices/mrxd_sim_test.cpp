// The MRXD requests against the real libmodbus: every table entry the driver sends is the frame a libmodbus
// client writes for the same call and is answered by libmodbus's RTU server so that the driver's check passes;
// then the driver against devsim's meter on a pseudo-terminal.

#include "comms/devices/CDeviceMRXD.h"
#include "comms/convert/XCStdFile.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "platform/clock.h"
#include "platform/comm/memory_port.h"
#include "platform/comm/port.h"
#include "platform/messages.h"
#include "tools/recordings/stdfile.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"
#include "tools/devsim/mrxdsim.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using fx::comm::Bytes;
using fx::comm::MemoryLine;
using fxfix::putBe16;
using fxfix::putBe32;

// The request a libmodbus RTU client writes for the call an entry stands for (its reply fed in beforehand, so
// that the call returns at once).
Bytes libmodbusFrame(const ModbusCommand& c, const uint8_t* data, const Bytes& reply) {
    // sv[0] is the test's end and sv[1] libmodbus's. Both are used from one thread, which works
    // because the reply already waits in the socket when the call starts to read.
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return {};
    // The device name is never opened: there is no modbus_connect, and modbus_set_socket supplies
    // the descriptor instead.
    modbus_t* ctx = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    modbus_set_slave(ctx, 7);
    modbus_set_socket(ctx, sv[1]);
    modbus_set_response_timeout(ctx, 1, 0);
    if (!reply.empty() && ::write(sv[0], reply.data(), reply.size()) != ssize_t(reply.size())) return {};
    // libmodbus stores one register per word and one coil per byte, so an entry may ask for at
    // most 64 registers or 128 coils.
    uint16_t words[64] = {};
    uint8_t bits[128] = {};
    // Only these four functions put a frame on the socket. The read below needs one, so the caller
    // passes over function 0x23.
    switch (c.Function) {
    case 0x04:
        modbus_read_input_registers(ctx, c.Register, c.Value, words);
        break;
    case 0x01:
        modbus_read_bits(ctx, c.Register, c.Value, bits);
        break;
    case 0x05:
        modbus_write_bit(ctx, c.Register, 1);
        break;
    case 0x10:
        // Registers travel high byte first: data bytes 1 and 2 make the word 0x0102.
        for (int i = 0; i < c.Value; ++i) words[i] = uint16_t(data[2 * i] << 8 | data[2 * i + 1]);
        modbus_write_registers(ctx, c.Register, c.Value, words);
        break;
    default:
        break;
    }
    Bytes out(512);
    const ssize_t got = ::read(sv[0], out.data(), out.size());
    out.resize(got > 0 ? size_t(got) : 0);
    // modbus_free does not close the descriptor it was given, so both ends are closed by hand.
    modbus_free(ctx);
    ::close(sv[0]);
    ::close(sv[1]);
    return out;
}

// Joins the driver to the simulator in memory: what the driver writes is answered at once and fed
// back. requests[i] and replies[i] belong together.
struct Line {
    fx::clock::Manual clock;
    std::shared_ptr<MemoryLine> line = std::make_shared<MemoryLine>(&clock);
    devsim::MrxdSim sim{7};
    CCfgDevice device{2};
    std::unique_ptr<CDeviceMRXD> mrxd;
    std::vector<Bytes> requests, replies;
    Line() {
        fx::comm::setPortOpener([this](int, std::string*) { return line->open(); });
        line->respond([this](MemoryLine& l, const Bytes& w) {
            requests.push_back(w);
            replies.push_back(sim.answer(w));
            l.feed(replies.back());
        });
        device.SetAddress(7);
        mrxd = std::make_unique<CDeviceMRXD>(device);
        EXPECT_EQ(mrxd->Connect(0), 1);
        // Connecting may exchange frames of its own; dropping them makes index 0 the first request
        // of the test.
        requests.clear();
        replies.clear();
    }
    // The opener captures this object, so it has to be cleared before the object goes.
    ~Line() {
        mrxd->Disconnect(true);
        fx::comm::setPortOpener({});
    }
};

} // namespace

TEST(MrxdLibmodbus, EveryEntryIsTheFrameOfALibmodbusClientAndItsServerAnswersIt) {
    for (int i = 0; i < kMrxdCommandCount; ++i) {
        const ModbusCommand& c = g_MRXDCommands[i];
        if (i == 31 || c.Function == 0x23) continue; // answered by the simulator's own handler
        // A new meter for each entry keeps registers written by one entry out of the next one's
        // result.
        Line l;
        uint8_t data[32];
        for (int b = 0; b < 32; ++b) data[b] = uint8_t(b + 1);
        uint8_t reply[64] = {};
        // The request names no device: it goes out on the link that the connection made in Line
        // has set up, so a Line must exist first.
        const bool ok = MrxdSendRequest(i, data, reply, 4000);
        ASSERT_EQ(l.requests.size(), 1u) << i;
        EXPECT_EQ(l.requests[0], libmodbusFrame(c, data, l.replies[0])) << "entry " << i;
        // Entry 7 waits for two bytes where the server echoes the coil write: its result is ignored anyway.
        EXPECT_EQ(ok, i != 7) << "entry " << i;
        // The data starts with bytes 1 and 2, so the first register written must hold 0x0102. It
        // is read from the simulator directly, not through another request.
        if (c.Function == 0x10) {
            EXPECT_EQ(l.sim.reg(c.Register), 0x0102) << "entry " << i << ": a write is read back";
        }
    }
}

TEST(MrxdLibmodbus, TheSetupTypeAndBlockReadsGoToTheSimulatorsOwnHandler) {
    Line l;
    l.sim.setSetupType(3);
    uint8_t reply[64] = {};
    ASSERT_TRUE(MrxdSendRequest(31, nullptr, reply, 2000));
    // Address 7, function 1, start 0x2710 = 10000, count 0x60 = 96, then the CRC. Ninety-six coils
    // would normally fill 12 bytes; this reply has 3 bytes in front, 8 of data and 2 of CRC, 13 in
    // all.
    EXPECT_EQ(l.requests[0], (Bytes{0x07, 0x01, 0x27, 0x10, 0x00, 0x60, 0x37, 0x35}));
    EXPECT_EQ(l.replies[0].size(), 13u) << "eight data bytes for 96 coils";
    // The setup type is the high half of the first data byte.
    EXPECT_EQ(reply[3] >> 4, 3);
    int header = 0, record = 0;
    Bytes std(30, 0);
    // These are the low bytes of big-endian words: record length 10 at offset 20, one variable at
    // 24, its number 3 at 26. The header is 20 bytes of text and five words, which gives the 30
    // expected below.
    std[21] = 10;
    std[25] = 1;
    std[27] = 3;
    l.sim.setStdFile(std, 0, 0);
    ASSERT_TRUE(l.mrxd->ReadStdHeaderInfo(header, record));
    // Index 1, because the setup type request came first. After address and function come selector
    // 0, the 24-bit first value 0x007530 = 30000 and the count 1.
    EXPECT_EQ(l.requests[1], (Bytes{0x07, 0x23, 0x00, 0x00, 0x75, 0x30, 0x00, 0x01, 0xC8, 0xEC}));
    EXPECT_EQ(header, 30);
    EXPECT_EQ(record, 10);
}

TEST(MrxdSimulator, DownloadsBothFilesOverAPseudoTerminal) {
    fxtest::TempDir dir;
    // 30 records of one variable (number 3), one per minute, and five events.
    Bytes std(10, 'M');
    std.resize(20, 'T');
    putBe16(std, 10);
    putBe16(std, 0);
    putBe16(std, 1);
    putBe16(std, 3);
    putBe16(std, 0);
    // A record is a time word, a value and a closing word, 4 + 4 + 2 = 10 bytes, the length stated
    // in the header. Its minute equals its slot, so the times saved show which slots were read.
    for (int i = 0; i < 30; ++i) {
        putBe32(std, fxfix::timeWord(2015, 3, 1, 0, i, 0, 1992));
        putBe32(std, uint32_t(i + 1));
        putBe16(std, 0);
    }
    // 34 header bytes and five events of 6 bytes make 64, which the download must reproduce
    // exactly.
    Bytes eve(34, 'E');
    for (int i = 0; i < 5; ++i) {
        putBe32(eve, fxfix::timeWord(2015, 3, 1, 1, i, 0, 1992));
        putBe16(eve, i);
    }
    fxtest::writeFile(dir / "std.bin", std);
    fxtest::writeFile(dir / "eve.bin", eve);
    fxtest::PtyPeer sim({DEVSIM_PATH, "mrxd", "--address", "7", "--std", (dir / "std.bin").string(), "--std-position",
                         "12", "--eve", (dir / "eve.bin").string()},
                        dir.path(), dir / "devsim.log");
    // The port can be handed out once only, so both downloads run over the one connection made
    // below.
    auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(sim.takePort());
    ASSERT_TRUE(*port);
    fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    CCfgDevice device{2};
    device.SetAddress(7);
    device.Download().SetSavePath((dir / "j.smith" / "Field data").string());
    device.Download().SetIdentifier("4");
    device.Download().SetGroupWeekly(0);
    fs::create_directories(dir / "j.smith" / "Field data");
    CDeviceMRXD mrxd(device);
    ASSERT_EQ(mrxd.Connect(1), 1);
    EXPECT_EQ(MrxdFamily().version.load(), 108);

    std::string newest(1, '\1');
    ASSERT_TRUE(mrxd.DownloadFile((dir / "j.smith" / "Field data" / "STD-PROG.STD").string(), "STD-PROG.STD", newest, false))
        << fxtest::readText(dir / "devsim.log");
    EXPECT_EQ(mrxd.LastTransfer(), MrxdTransfer::Done);
    // Written from position 12 on: the slot there is the oldest, and the records come in memory order.
    XCStdFile f;
    // The name is built from the identifier and the month: 4 gives M004, March 2015 gives 0315.
    ASSERT_TRUE(f.Open((dir / "j.smith" / "Field data" / "M0040315.STD").string(), true));
    EXPECT_EQ(f.RecordCount(), 18) << "the records of slots 12-29; slots 0-11 are older than 12 and passed over";
    // Slot 29 holds the latest time, 00:29, although reading started at slot 12.
    EXPECT_EQ(newest, "01/03/15 00:29:00");

    newest.clear();
    ASSERT_TRUE(mrxd.DownloadFile((dir / "j.smith" / "Field data" / "STD-PROG.EVE").string(), "STD-PROG.EVE", newest, false));
    // Unlike the records, which end up in a monthly file, the events are saved under the given
    // name just as the meter holds them.
    EXPECT_EQ(fxtest::readFile(dir / "j.smith" / "Field data" / "STD-PROG.EVE"), eve);
    EXPECT_TRUE(messages.messages.empty());
    // The driver lets go of its port before the opener, which outlives this test, is reset for the
    // next one.
    mrxd.Disconnect(true);
    fx::comm::setPortOpener({});
}

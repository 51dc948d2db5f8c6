/*
 * Checks the Modbus CRC helpers against fixed vectors, damaged replies and, where libmodbus is
 * built in, the bytes that library puts on a line. withCrc frames the input for the tests, so
 * AppendModbusCrc is held to known values in one of them and prepares the replies for
 * CheckModbusCrc in another.
 */
#include "platform/comm/modbus_crc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#ifdef FXTEST_HAVE_LIBMODBUS
#include <modbus.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// The length is kept from before the resize: the CRC covers the first n bytes and goes into the
// two new ones after them.
Bytes withCrc(Bytes frame) {
    const size_t n = frame.size();
    frame.resize(n + 2);
    AppendModbusCrc(frame.data(), n);
    return frame;
}

} // namespace

TEST(ModbusCrc, KnownFrames) {
    // Frames and CRCs from the Modbus over serial line guide and common meter requests.
    struct Case {
        Bytes frame;
        uint8_t lo, hi;
    };
    // The low byte comes first. An empty frame leaves the CRC at its starting value of 0xFFFF.
    const Case cases[] = {
        {{}, 0xFF, 0xFF},
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, 0xC5, 0xCD},
        {{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}, 0x76, 0x87},
        {{0x01, 0x04, 0x02, 0xFF, 0xFF}, 0xB8, 0x80},
    };
    for (const auto& c : cases) {
        const Bytes out = withCrc(c.frame);
        ASSERT_EQ(out.size(), c.frame.size() + 2);
        EXPECT_EQ(out[c.frame.size()], c.lo);
        EXPECT_EQ(out[c.frame.size() + 1], c.hi);
    }
}

TEST(ModbusCrc, ReplyCheckCoversHeaderAndData) {
    // Address, function, byte count, two data bytes, CRC.
    Bytes reply = withCrc({0x01, 0x04, 0x02, 0xFF, 0xFF});
    // The second argument counts data bytes: 3 header bytes + 2 put the CRC at offset 5, while 1
    // would look at offset 4.
    EXPECT_TRUE(CheckModbusCrc(reply.data(), 2));
    // A data length that puts the CRC elsewhere does not match.
    EXPECT_FALSE(CheckModbusCrc(reply.data(), 1));
    for (size_t i = 0; i < reply.size(); ++i) {
        Bytes bad = reply;
        bad[i] ^= 0x10;
        EXPECT_FALSE(CheckModbusCrc(bad.data(), 2)) << "byte " << i;
    }
}

#ifdef FXTEST_HAVE_LIBMODBUS
TEST(ModbusCrc, EqualsTheCrcLibmodbusWrites) {
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    modbus_t* ctx = modbus_new_rtu(name, 9600, 'N', 8, 1);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    const Bytes requests[] = {
        {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A},
        {0x2F, 0x10, 0x00, 0x10, 0x00, 0x02, 0x04, 0x12, 0x34, 0xAB, 0xCD},
        {0xF7, 0x06, 0x01, 0x00, 0x80, 0x01},
    };
    for (const auto& req : requests) {
        ASSERT_EQ(modbus_send_raw_request(ctx, req.data(), static_cast<int>(req.size())),
                  static_cast<int>(req.size() + 2));
        Bytes wire;
        // A read may return part of a frame, so chunks are gathered until the request and its two
        // CRC bytes are in.
        while (wire.size() < req.size() + 2) {
            pollfd p{master, POLLIN, 0};
            ASSERT_EQ(poll(&p, 1, 10000), 1) << "libmodbus wrote " << wire.size() << " bytes";
            uint8_t buf[64];
            const ssize_t got = read(master, buf, sizeof buf);
            ASSERT_GT(got, 0);
            wire.insert(wire.end(), buf, buf + got);
        }
        EXPECT_EQ(wire, withCrc(req));
    }
    modbus_close(ctx);
    modbus_free(ctx);
    close(slave);
    close(master);
}
#endif

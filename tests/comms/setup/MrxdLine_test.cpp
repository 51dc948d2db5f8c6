// The MRXD meter's line change and detection try on a scripted Modbus line: the register and coil writes as
// bytes, and what a silent meter gives.

#include "comms/setup/SetupGeneral.h"

#include "comms/devices/CDeviceMRXD.h"
#include "platform/comm/modbus_crc.h"

#include <gtest/gtest.h>

#include "setup_fakes.h"

namespace {

// Plays a Modbus meter at address 3 and checks what the family 6002 line operations send to it.
// Meter answers each request through a scripted callback, and frame() closes replies and expected
// requests with the same CRC, so whole frames can be compared. The callback reads the silent flag
// on each request, which lets a test switch the meter off and on midway.
std::string frame(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() + 2);
    AppendModbusCrc(bytes.data(), bytes.size() - 2);
    return std::string(bytes.begin(), bytes.end());
}

struct Meter {
    setuptest::Ports ports{{1}};
    std::unique_ptr<CCfgDevice> device = setuptest::record(6002);
    bool silent = false;
    Meter() {
        device->SetAddress(3);
        ports.answer = [this](const std::string& r, const fx::comm::LineSettings&) -> std::string {
            if (silent || r.size() < 2)
                return {};
            const auto function = static_cast<uint8_t>(r[1]);
            if (function == 0x10 || function == 0x05) // the write's echo
                return frame({uint8_t(r[0]), function, uint8_t(r[2]), uint8_t(r[3]), uint8_t(r[4]), uint8_t(r[5])});
            if (function == 0x04)
                return frame({uint8_t(r[0]), 0x04, 6, '1', '.', '0', '8', 0, 0});
            return {};
        };
    }
    // The family state outlives the test, so a link left there would reach the next one. This body
    // runs while ports still exists.
    ~Meter() { MrxdFamily().ownedLink.reset(), MrxdFamily().link = nullptr; }
};

} // namespace

TEST(MrxdLine, TheNewSettingsGoToRegisters10000AndThenTheCoil) {
    Meter m;
    CCfgDeviceCommPar next = m.device->CommPar();
    next.Speed = 19200;
    next.Parity = 2;
    next.StopBits = 2;
    const GeneralLineOps ops = LineOps(6002);
    ASSERT_TRUE(ops.apply);
    EXPECT_EQ(ops.apply(*m.device, next, 7), 0);
    // Register 0x2710 is 10000; three registers take six data bytes, and the first register holds
    // the new address 7.
    const std::string write = frame({3, 0x10, 0x27, 0x10, 0x00, 0x03, 6, 0x00, 0x07, 0x04, 0x02, 0x01, 0x01});
    const std::string coil = frame({3, 0x05, 0x07, 0xD0, 0xFF, 0x00});
    ASSERT_GE(m.ports.requests.size(), 2u);
    // Only the last two requests are compared, so earlier traffic is allowed but nothing may
    // follow the coil.
    EXPECT_EQ(m.ports.requests[m.ports.requests.size() - 2], write);
    EXPECT_EQ(m.ports.requests.back(), coil);
}

TEST(MrxdLine, ASilentMeterRefusesTheChangeAndIsNotFound) {
    Meter m;
    m.silent = true;
    const GeneralLineOps ops = LineOps(6002);
    EXPECT_EQ(ops.apply(*m.device, m.device->CommPar(), 7), 355);
    EXPECT_EQ(m.ports.count(std::string("\x03\x05", 2)), 0) << "no coil without the write";
    EXPECT_EQ(ops.detectTry(*m.device), 0);
    m.silent = false;
    EXPECT_EQ(ops.detectTry(*m.device), 1);
}

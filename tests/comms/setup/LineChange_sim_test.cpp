// The line change against devsim's devices on a pseudo-terminal: the KVR analyser hears one "WRS"; libmodbus's
// RTU server takes the MRXD's register write and coil; the Kolvane meter's own handler takes the write that libmodbus refuses,
// its coil applies the new address, and the check meets the meter there (or not).

#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CDeviceMRXD.h"
#include "comms/setup/SetupGeneral.h"
#include "platform/comm/port.h"
#include "platform/messages.h"
#include "tests/platform/comm/port_tap.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "setup_fakes.h"

namespace {

// One serial line that every connection of a driver opens anew, as a cable stays plugged in between them: the
// meter on the other side sees no hang-up. Each connection's line settings are kept.
class PluggedLine final : public fxtest::PortTap {
public:
    PluggedLine(std::shared_ptr<fx::comm::Port> line, std::vector<fx::comm::LineSettings>& settings)
        : PortTap(std::move(line)), settings_(settings) {}
    bool setLine(const fx::comm::LineSettings& s) override {
        settings_.push_back(s);
        return PortTap::setLine(s);
    }

private:
    std::vector<fx::comm::LineSettings>& settings_;
};

// devsim's meter of `family` on a pty, a record of that family at `address` on COM1 at 9600 baud.
struct Meter {
    fxtest::TempDir dir;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    std::unique_ptr<fxtest::PtyPeer> sim;
    std::shared_ptr<fx::comm::Port> line;
    std::vector<fx::comm::LineSettings> settings;
    std::unique_ptr<CCfgDevice> device;

    Meter(int family, int address, std::vector<std::string> args) : device(setuptest::record(family)) {
        const char* program = family == 6000 ? "kvr" : family == 6002 ? "mrxd" : "kolvane";
        args.insert(args.begin(), {DEVSIM_PATH, program, "--address", std::to_string(address)});
        sim = std::make_unique<fxtest::PtyPeer>(args, dir.path(), dir / "devsim.log");
        line = sim->takePort();
        fx::comm::setPortOpener([this](int comm, std::string*) -> std::unique_ptr<fx::comm::Port> {
            if (comm != 1 || !line) return nullptr;
            return std::make_unique<PluggedLine>(line, settings);
        });
        device->SetAddress(address);
        device->CommPar().Comm = 1;
        device->CommPar().Speed = 9600;
    }
    ~Meter() {
        fx::comm::setPortOpener({});
        KvrFamily().password.reset();
        MrxdFamily().ownedLink.reset(), MrxdFamily().link = nullptr;
        KolvaneFamily().ownedLink.reset(), KolvaneFamily().link = nullptr;
    }
    std::string log() { return fxtest::readText(dir / "devsim.log"); }
    CCfgDeviceCommPar next(int speed, int parity, int stopBits) const {
        CCfgDeviceCommPar n = device->CommPar();
        n.Speed = speed;
        n.Parity = parity;
        n.StopBits = stopBits;
        return n;
    }
};

size_t at(const std::string& log, const std::string& what) { return log.find(what); }

} // namespace

TEST(KvrLineSim, TheAnalyserHearsOneWrsWithTheNewSettings) {
    // An analyser with the factory password, which takes any "WRS".
    Meter m(6000, 5, {"--password", "5926", "--always", "WRS=ACK"});
    // Parity 1, 8 data bits, stop bits 1, 38400 baud.
    EXPECT_EQ(LineOps(6000).apply(*m.device, m.next(38400, 1, 1), 5), 0) << m.log();
    const std::string log = m.log();
    EXPECT_NE(at(log, "devsim: heard WRS0518138403840\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("WRS"), log.rfind("WRS")) << log;

    // A speed without a pair is not sent at all.
    Meter other(6000, 5, {"--always", "WRS=ACK"});
    EXPECT_EQ(LineOps(6000).apply(*other.device, other.next(2400, 1, 1), 5), 355) << other.log();
    EXPECT_EQ(at(other.log(), "WRS"), std::string::npos) << other.log();
}

TEST(MrxdLineSim, TheServerTakesTheNewSettingsAndThenTheCoil) {
    Meter m(6002, 7, {"--log-requests", "1"});
    EXPECT_EQ(LineOps(6002).apply(*m.device, m.next(19200, 2, 2), 7), 0) << m.log();
    const std::string log = m.log();
    // Address 7, speed code 4 (19200) with parity 2, 8 data bits (1) with stop bits 2 (1).
    const size_t write = at(log, "< 10 10000 0007 0402 0101\n"), coil = at(log, "< 05 2000");
    ASSERT_NE(write, std::string::npos) << log;
    ASSERT_NE(coil, std::string::npos) << log;
    EXPECT_LT(write, coil);
    EXPECT_EQ(m.device->CommPar().Speed, 9600) << "the record is the page's to change";
}

TEST(MrxdLineSim, Speed4800StopBits1AndANewAddressAreWritten) {
    Meter m(6002, 7, {"--log-requests", "1"});
    EXPECT_EQ(LineOps(6002).apply(*m.device, m.next(4800, 0, 1), 12), 0) << m.log();
    EXPECT_NE(at(m.log(), "< 10 10000 000C 0200 0100\n"), std::string::npos) << m.log();
}

TEST(KolvaneLineSim, ALockedMeterKeepsItsSettingsAndIsNotWritten) {
    Meter m(6001, 4, {"--locked", "1"});
    EXPECT_EQ(LineOps(6001).apply(*m.device, m.next(19200, 1, 2), 9), 5078) << m.log();
    const std::string log = m.log();
    EXPECT_NE(at(log, "function 04 register 0022"), std::string::npos) << log;
    EXPECT_EQ(at(log, "devsim: line"), std::string::npos) << log;
    EXPECT_EQ(at(log, "register 400D"), std::string::npos) << log;
    EXPECT_EQ(m.device->GetAddress(), 4);
    EXPECT_EQ(m.device->CommPar().Speed, 9600);
}

TEST(KolvaneLineSim, TheChangeIsWrittenAppliedAndAnsweredAtTheNewAddress) {
    Meter m(6001, 4, {});
    EXPECT_EQ(LineOps(6001).apply(*m.device, m.next(19200, 1, 2), 9), 0) << m.log();
    const std::string log = m.log();
    // 0, address 9, speed code 4, 0, stop bits 2 - 1, parity 1; then the coil, then request 5 at address 9.
    const size_t write = at(log, "devsim: line 00 09 04 00 01 01"), coil = at(log, "register 400D"),
                 moved = at(log, "devsim: address 9"), check = log.find("register 0301", moved);
    ASSERT_NE(write, std::string::npos) << log;
    ASSERT_NE(coil, std::string::npos) << log;
    ASSERT_NE(moved, std::string::npos) << log;
    EXPECT_LT(write, coil);
    EXPECT_NE(check, std::string::npos) << log;
    ASSERT_FALSE(m.settings.empty());
    EXPECT_EQ(m.settings.front().baud, 9600);
    EXPECT_EQ(m.settings.back().baud, 19200) << "the check connects at the new settings";
    EXPECT_EQ(m.settings.back().parity, fx::comm::Parity::Odd); // the line keeps one stop bit whatever is set
    EXPECT_EQ(m.device->GetAddress(), 4) << "the record is the page's to change";
}

TEST(KolvaneLineSim, AMeterThatKeepsItsAddressIsNotMetAtTheNewOne) {
    Meter m(6001, 4, {"--keep-line", "1"});
    EXPECT_EQ(LineOps(6001).apply(*m.device, m.next(19200, 1, 2), 9), 5079) << m.log();
    EXPECT_NE(at(m.log(), "devsim: address 4"), std::string::npos) << m.log();
    EXPECT_EQ(m.device->GetAddress(), 4);
    EXPECT_EQ(m.device->CommPar().Speed, 9600);
}

// The MRXD and Kolvane meters' line change and detection try on a scripted Modbus line: the register and coil
// writes as bytes, a locked meter, and what a silent meter gives.

#include "comms/setup/SetupGeneral.h"

#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/CDeviceMRXD.h"
#include "platform/comm/modbus_crc.h"

#include <gtest/gtest.h>

#include "setup_fakes.h"

namespace {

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
    const std::string write = frame({3, 0x10, 0x27, 0x10, 0x00, 0x03, 6, 0x00, 0x07, 0x04, 0x02, 0x01, 0x01});
    const std::string coil = frame({3, 0x05, 0x07, 0xD0, 0xFF, 0x00});
    ASSERT_GE(m.ports.requests.size(), 2u);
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

namespace {

// A Kolvane at address 4 on COM1 at 9600 baud; register 34 holds `lock`.
struct Kolvane {
    setuptest::Ports ports{{1}};
    std::unique_ptr<CCfgDevice> device = setuptest::record(6001);
    uint8_t lock = 0;
    int silentAt = 0; // baud at which the meter does not answer
    std::vector<int> bauds;
    Kolvane() {
        device->SetAddress(4);
        device->CommPar().Speed = 9600;
        ports.answer = [this](const std::string& r, const fx::comm::LineSettings& line) -> std::string {
            bauds.push_back(line.baud);
            if (r.size() < 6 || line.baud == silentAt)
                return {};
            const auto b = [&](size_t i) { return uint8_t(r[i]); };
            switch (b(1)) {
            case 0x10:
            case 0x05: return frame({b(0), b(1), b(2), b(3), b(4), b(5)});
            case 0x04: {
                const int count = b(5);
                std::vector<uint8_t> reply = {b(0), 0x04, uint8_t(count * 2)};
                for (int i = 0; i < count; ++i)
                    reply.insert(reply.end(), {0, b(3) == 34 ? lock : uint8_t(1)});
                return frame(reply);
            }
            default: return {};
            }
        };
    }
    ~Kolvane() { KolvaneFamily().ownedLink.reset(), KolvaneFamily().link = nullptr; }
    int writes(uint8_t function, uint8_t hi, uint8_t lo) const {
        int n = 0;
        for (const auto& r : ports.requests)
            n += r.size() > 3 && uint8_t(r[1]) == function && uint8_t(r[2]) == hi && uint8_t(r[3]) == lo;
        return n;
    }
};

CCfgDeviceCommPar nextLine(const CCfgDevice& device) {
    CCfgDeviceCommPar next = device.CommPar();
    next.Speed = 19200;
    next.Parity = 1;
    next.StopBits = 2;
    return next;
}

} // namespace

TEST(KolvaneLine, ALockedMeterKeepsItsSettings) {
    Kolvane k;
    k.lock = 0x55;
    EXPECT_EQ(LineOps(6001).apply(*k.device, nextLine(*k.device), 9), 5078);
    EXPECT_EQ(k.writes(0x10, 0xFA, 0x4E), 0);
    EXPECT_EQ(k.device->CommPar().Speed, 9600);
    EXPECT_EQ(k.device->GetAddress(), 4);
}

TEST(KolvaneLine, TheChangeIsWrittenAppliedAndCheckedAtTheNewSettings) {
    Kolvane k;
    EXPECT_EQ(LineOps(6001).apply(*k.device, nextLine(*k.device), 9), 0);
    EXPECT_EQ(k.writes(0x10, 0xFA, 0x4E), 1);
    EXPECT_EQ(k.writes(0x05, 0x40, 0x0D), 1);
    // The check goes to the new address at the new speed; the record is the page's to change.
    EXPECT_EQ(k.bauds.back(), 19200);
    EXPECT_EQ(uint8_t(k.ports.requests.back()[0]), 9);
    EXPECT_EQ(k.device->CommPar().Speed, 9600);

    Kolvane silent;
    silent.silentAt = 19200;
    EXPECT_EQ(LineOps(6001).apply(*silent.device, nextLine(*silent.device), 9), 5079);
}

TEST(KolvaneLine, DetectionTryAsksRequest5) {
    Kolvane k;
    EXPECT_EQ(LineOps(6001).detectTry(*k.device), 1);
    k.silentAt = 9600;
    EXPECT_EQ(LineOps(6001).detectTry(*k.device), 0);
}

// A Cancel pressed while a try waits for a silent device ends the search at once: nothing more is sent and the
// search returns within one request's time-out (the shortest, 500 ms, here), not at the end of the try (an MRXD
// try waits 16 s: ten wake-up requests of 500 ms and three of 3000 ms).
TEST(DetectLine, ACancelEndsTheSearchWithinTheRequestItFallsIn) {
    struct Case {
        int family;
        int64_t cancelAt_ms; // inside a reply wait or a pause of the first try
    } cases[] = {{6002, 6200}, {6002, 1700}, {6001, 900}, {6001, 2200}, {6000, 300}};
    for (const auto& c : cases) {
        setuptest::Ports ports{{1}}; // nobody answers
        auto device = setuptest::record(c.family);
        const int64_t start = ports.clock.now_ms();
        std::atomic<bool> stop{false};
        fx::Timer person;
        person.setSingleShot(true);
        person.onTimeout([&] { stop = true; });
        person.start(static_cast<int>(c.cancelAt_ms));
        DetectHooks hooks;
        hooks.stop = &stop;
        int tries = 0;
        EXPECT_EQ(DetectLine(*device, c.family, hooks, &tries), DetectResult::Cancelled) << c.family;
        EXPECT_EQ(tries, 1) << c.family;
        EXPECT_LE(ports.clock.now_ms() - start, c.cancelAt_ms + 500) << c.family;
        ASSERT_TRUE(ports.lines[1]);
        for (const auto& w : ports.lines[1]->writes())
            EXPECT_LE(w.at_ms - start, c.cancelAt_ms) << c.family << ": a request after the Cancel";
        MrxdFamily().ownedLink.reset(), MrxdFamily().link = nullptr;
        KolvaneFamily().ownedLink.reset(), KolvaneFamily().link = nullptr;
    }
}

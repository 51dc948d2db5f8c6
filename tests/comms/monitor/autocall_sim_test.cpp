// An automatic call of a Kolvane meter through its real driver against the simulator on a pseudo-terminal (sz
// sends the file): the events reach the month's data file and the call counts as done.

#include "comms/devices/CDeviceKolvane.h"
#include "comms/monitor/CAutoCall.h"
#include "comms/monitor/CAutoConnect.h"
#include "comms/setup/CRetries.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "platform/comm/modbus_crc.h"
#include "platform/comm/port.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

using fx::settings::Key;
using fx::settings::Scope;

namespace {

// A stored event record of the meter: code, seconds in bits 2-7 of byte 5, minute hour day month year, "Z", CRC.
fxtest::Bytes event(int code, int day, int hour, int minute, int second) {
    fxtest::Bytes r(16, 0);
    r[0] = uint8_t(code);
    r[5] = uint8_t(second << 2 | 3);
    const uint8_t when[5] = {uint8_t(minute), uint8_t(hour), uint8_t(day), 3, 24};
    std::copy(when, when + 5, r.begin() + 6);
    r[13] = 'Z';
    const uint16_t c = fx::comm::modbusCrc(r.data(), 14);
    r[14] = uint8_t(c & 0xFF);
    r[15] = uint8_t(c >> 8);
    return r;
}

} // namespace

TEST(AutoCallSimulator, KolvaneEventsReachTheMonthsDataFile) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    fxtest::TempDir dir;
    std::filesystem::create_directories(dir / "device");
    fxtest::Bytes records = event(4, 5, 9, 30, 12);
    const fxtest::Bytes second = event(7, 5, 9, 45, 0);
    records.insert(records.end(), second.begin(), second.end());
    fxtest::writeFile(dir / "device" / "ZFIL_EVE.KLE", records);
    fxtest::PtyPeer sim({DEVSIM_PATH, "kolvane"}, dir / "device", dir / "devsim.log");
    auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(sim.takePort());
    fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
    fx::messages::Recorder messages{fx::messages::Answer::Ok};

    CCfgDevice device(0);
    device.SetName("Substation");
    device.SetType(GetResourceSource()->LoadText(6001));
    device.SetAddress(7);
    device.Download().SetGuid(NewGuid());
    device.Download().SetSavePath((dir / "data").string());
    device.Download().SetSincronize(0);
    device.Download().SetFilesToDownload(0x01);
    std::vector<CCfgDevice*> list{&device};
    std::unique_ptr<CAutoCall> call;
    CAutoConnect::Hooks hooks;
    hooks.runCall = [&call](CCfgDevice& d) { return call->RunCall(d); };
    hooks.pause = [](int) {}; // the transfer itself runs on real time; the pauses between steps need none
    CAutoConnect sched(&list, std::move(hooks));
    call = std::make_unique<CAutoCall>(sched, [](CCfgDevice& d, int family, const std::atomic<bool>&) {
        return family == 6001 ? std::make_unique<CDeviceKolvane>(d) : nullptr;
    });

    auto driver = call->RunCall(device);
    ASSERT_TRUE(driver);
    driver->Disconnect(true);
    fx::comm::setPortOpener({});
    const std::string log = fxtest::readText(dir / "devsim.log");
    EXPECT_FALSE(sched.CallFailed()) << log;
    EXPECT_TRUE(Key::create(Scope::User, CRetries::kPCTimeKey).readString(device.Download().GetGuidText()));

    // Only the data file stays: the month's EVE with both events (time word, code + 51, check byte).
    std::vector<std::filesystem::path> left;
    for (const auto& e : std::filesystem::directory_iterator(dir / "data")) left.push_back(e.path());
    ASSERT_EQ(left.size(), 1u) << log;
    EXPECT_EQ(left[0].extension(), ".EVE");
    const fxtest::Bytes eve = fxtest::readFile(left[0]);
    ASSERT_GE(eve.size(), 12u);
    EXPECT_EQ(eve[eve.size() - 12 + 4], 4 + 51);
    EXPECT_EQ(eve[eve.size() - 6 + 4], 7 + 51);
}

// Automatic calls through the real drivers against the simulator on a pseudo-terminal (sz sends the files): the
// records reach the device's data files and the call counts as done.

#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/monitor/CAutoCall.h"
#include "comms/monitor/CAutoConnect.h"
#include "comms/setup/CRetries.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/comm/modbus_crc.h"
#include "platform/comm/port.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/platform/comm/idle_line.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;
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

// A device of a family, the simulator on a pty serving `dir`/device and one automatic call of the device.
struct SimCall {
    fxtest::TempDir dir;
    std::unique_ptr<fxtest::PtyPeer> sim;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    CCfgDevice device{0};
    std::vector<CCfgDevice*> list{&device};
    std::unique_ptr<CAutoConnect> sched;
    std::unique_ptr<CAutoCall> call;

    SimCall(int family, CAutoCall::DriverFactory drivers) {
        std::filesystem::create_directories(dir / "device");
        device.SetName("Meter");
        device.SetType(GetResourceSource()->LoadText(family));
        device.SetAddress(7);
        device.Download().SetGuid(NewGuid());
        device.Download().SetSavePath((dir / "j.smith" / "Field data").string());
        device.Download().SetSincronize(0);
        CAutoConnect::Hooks hooks;
        hooks.runCall = [this](CCfgDevice& d) { return call->RunCall(d); };
        hooks.pause = [](int) {}; // the transfers run on real time; the pauses between steps need none
        sched = std::make_unique<CAutoConnect>(&list, std::move(hooks));
        call = std::make_unique<CAutoCall>(*sched, std::move(drivers));
    }
    // The call, once the device's files are in place; the simulator's log.
    std::string run(const std::vector<std::string>& args) {
        auto line = std::make_shared<fxtest::IdleLine>();
        sim = std::make_unique<fxtest::PtyPeer>(args, dir / "device", dir / "devsim.log", false, line->reportEnd());
        line->simulatorStarted();
        auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(fxtest::withIdleLine(line, sim->takePort()));
        fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
        // The call is all that runs: its waits for a meter that has said all it will pass at once.
        auto driver = line->skipping([&] { return call->RunCall(device); });
        EXPECT_TRUE(driver);
        if (driver) driver->Disconnect(true);
        fx::comm::setPortOpener({});
        return fxtest::readText(dir / "devsim.log");
    }
    bool pcTimeWritten() const {
        return Key::create(Scope::User, CRetries::kPCTimeKey).readString(device.Download().GetGuidText()).has_value();
    }
};

} // namespace

TEST(AutoCallSimulator, KolvaneEventsReachTheMonthsDataFile) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    SimCall c(6001, [](CCfgDevice& d, int family, const std::atomic<bool>&) {
        return family == 6001 ? std::make_unique<CDeviceKolvane>(d) : nullptr;
    });
    c.device.Download().SetFilesToDownload(0x01);
    const auto& dir = c.dir;
    fxtest::Bytes records = event(4, 5, 9, 30, 12);
    const fxtest::Bytes second = event(7, 5, 9, 45, 0);
    records.insert(records.end(), second.begin(), second.end());
    fxtest::writeFile(dir / "device" / "ZFIL_EVE.KLE", records);
    const std::string log = c.run({DEVSIM_PATH, "kolvane"});
    EXPECT_FALSE(c.sched->CallFailed()) << log;
    EXPECT_TRUE(c.pcTimeWritten());

    // Only the data file stays: the month's EVE with both events (time word, code + 51, check byte).
    std::vector<std::filesystem::path> left;
    for (const auto& e : std::filesystem::directory_iterator(dir / "j.smith" / "Field data")) left.push_back(e.path());
    ASSERT_EQ(left.size(), 1u) << log;
    EXPECT_EQ(left[0].extension(), ".EVE");
    const fxtest::Bytes eve = fxtest::readFile(left[0]);
    ASSERT_GE(eve.size(), 12u);
    EXPECT_EQ(eve[eve.size() - 12 + 4], 4 + 51);
    EXPECT_EQ(eve[eve.size() - 6 + 4], 7 + 51);
}

namespace {

// An MRXC meter record: the time word of 2024, the body, and the check byte.
fxtest::Bytes mrxcRecord(size_t size, int month, int day, int hour, int minute, int second, uint8_t state = 0) {
    fxtest::Bytes r(size, 0);
    const uint32_t t = DateTimeToPacked(fx::datetime::OleDate::fromCivil({2024, month, day, hour, minute, second}));
    for (int i = 0; i < 4; ++i) r[size_t(i)] = uint8_t(t >> (24 - 8 * i));
    r[4] = state;
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < size; ++i) sum = uint8_t(sum + r[i]);
    r[size - 1] = uint8_t(~sum);
    return r;
}

fxtest::Bytes joined(std::initializer_list<fxtest::Bytes> parts) {
    fxtest::Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

// The meter answers each file's own newest record and sends the records of the range asked for, both ends
// included. Events in the minute of the newest one must come on the call that stores that newest time.
TEST(AutoCallSimulator, MrxcEventsOfTheNewestMinuteAreNeitherSkippedNorHeldBack) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    SimCall c(6004, [](CCfgDevice& d, int family, const std::atomic<bool>&) {
        return family == 6004 ? std::make_unique<CDeviceMRXC>(d) : nullptr;
    });
    const auto& dir = c.dir;
    for (const char* empty : {"MRXC0001.MXX", "MRXC0001.MXP"}) fxtest::writeFile(dir / "device" / empty, {});
    const fxtest::Bytes e1 = mrxcRecord(6, 3, 5, 14, 26, 10, 0), e2 = mrxcRecord(6, 3, 5, 14, 27, 41, 1),
                        e3 = mrxcRecord(6, 3, 5, 14, 30, 10, 0), e4 = mrxcRecord(6, 3, 5, 14, 30, 50, 1);
    // The second call is the first to ask for a range: from the stored newest time to the meter's newest.
    const fxtest::Bytes mxe[] = {joined({e1, e2}), joined({e1, e2, e3, e4})};
    for (int call = 0; call < 2; ++call) {
        fxtest::writeFile(dir / "device" / "MRXC0001.MXE", mxe[call]);
        // A register record more on every call, so that the record chain has something new to merge.
        fxtest::Bytes mrx;
        for (int i = 0; i <= call; ++i) mrx = joined({mrx, mrxcRecord(200, 3, 5, 9, 45 + 5 * i, 0)});
        fxtest::writeFile(dir / "device" / "MRXC0001.MRX", mrx);
        const std::string log = c.run({DEVSIM_PATH, "mrxc", "--reply", "RCR=0003001002003", "--record-times", "1"});
        EXPECT_FALSE(c.sched->CallFailed()) << call << log;
    }
    std::vector<fs::path> eve;
    for (const auto& e : fs::directory_iterator(dir / "j.smith" / "Field data"))
        if (e.path().extension() == ".EVE") eve.push_back(e.path());
    ASSERT_EQ(eve.size(), 1u);
    const fxtest::Bytes held = fxtest::readFile(eve[0]);
    ASSERT_EQ(held.size(), 34u + 4 * 6u);
    // Each event once, in order: state 0 is code 1, any other state code 0.
    const fxtest::Bytes* events[] = {&e1, &e2, &e3, &e4};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::equal(events[i]->begin(), events[i]->begin() + 4, held.begin() + 34 + 6 * long(i))) << i;
        EXPECT_EQ(held[34 + 6 * i + 4], i % 2 == 0 ? 1 : 0) << i;
    }
    EXPECT_EQ(Key::create(Scope::User, std::string(kDialmarkKey) + "\\DeviceTime\\MXEFile").readString(c.device.Download().GetGuidText()),
              "05/03/24 14:30:50");
}

namespace {

// The MRXC call: its register record through two transfers in a row into the STD data file, and its time stored.
void mrxcCall() {
    SimCall c(6004, [](CCfgDevice& d, int family, const std::atomic<bool>&) {
        return family == 6004 ? std::make_unique<CDeviceMRXC>(d) : nullptr;
    });
    const auto& dir = c.dir;
    // One register record (its time word, zeros and its check byte), no maximum demands, no events.
    fxtest::Bytes mrx(200, 0);
    const uint32_t t = DateTimeToPacked(fx::datetime::OleDate::fromCivil({2024, 3, 5, 9, 45, 0}));
    for (int i = 0; i < 4; ++i) mrx[size_t(i)] = uint8_t(t >> (24 - 8 * i));
    uint8_t sum = 0;
    for (size_t i = 0; i < 199; ++i) sum = uint8_t(sum + mrx[i]);
    mrx[199] = uint8_t(~sum);
    fxtest::writeFile(dir / "device" / "MRXC0001.MRX", mrx);
    for (const char* empty : {"MRXC0001.MXX", "MRXC0001.MXE", "MRXC0001.MXP"})
        fxtest::writeFile(dir / "device" / empty, {});
    const std::string log =
        c.run({DEVSIM_PATH, "mrxc", "--reply", "RCR=0003001002003", "--newest", "05/03/24 09:59:00"});
    EXPECT_FALSE(c.sched->CallFailed()) << log;
    EXPECT_TRUE(c.pcTimeWritten());
    const std::string guid = c.device.Download().GetGuidText();
    EXPECT_EQ(Key::create(Scope::User, std::string(kDialmarkKey) + "\\DeviceTime\\MRXFile").readString(guid),
              "05/03/24 09:59:00")
        << log;
    // The temporaries are gone; the STD data file holds the record.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir / "j.smith" / "Field data")) left.push_back(e.path().extension());
    EXPECT_EQ(std::count(left.begin(), left.end(), ".STD"), 1) << log;
    EXPECT_EQ(std::count(left.begin(), left.end(), ".tmp") + std::count(left.begin(), left.end(), ".MRX"), 0);
}

} // namespace

TEST(AutoCallSimulator, MrxcRegistersReachTheDataFilesAndTheirTimeIsStored) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    mrxcCall();
}

// lrzsz flushes its terminal as it ends; on a busy machine that comes after the driver has sent its next
// request. This sz ends only once that request is on its line, then flushes: the simulator must still answer it.
TEST(AutoCallSimulator, MrxcRequestRightAfterATransferIsAnswered) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    fxtest::TempDir bin;
    fxtest::writeText(bin / "sz", R"(#!/usr/bin/python3
import os, select, subprocess, sys, termios
here = os.path.dirname(os.path.abspath(__file__))
os.environ["PATH"] = os.pathsep.join(p for p in os.environ["PATH"].split(os.pathsep) if os.path.abspath(p) != here)
status = subprocess.call(["sz"] + sys.argv[1:])
select.select([0], [], [])
try:
    termios.tcflush(0, termios.TCIOFLUSH)
except termios.error:
    pass
sys.exit(status)
)");
    std::filesystem::permissions(bin / "sz", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ((bin.path()).string() + ":" + path).c_str(), 1);
    mrxcCall();
    setenv("PATH", path.c_str(), 1);
}

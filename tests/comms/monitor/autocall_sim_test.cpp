// Automatic calls through the real drivers against the simulator on a pseudo-terminal (sz sends the files): the
// records reach the device's data files and the call counts as done; a companion file that fails keeps its pair
// out of them until a good call brings both.

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/KvrDownload.h"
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
#include "tests/comms/convert/mrxc_files.h"
#include "tests/fixtures/stdsamples.h"
#include "tests/platform/comm/idle_line.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <ostream>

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
        drivers_ = std::move(drivers);
    }
    // The call, once the device's files are in place; the simulator's log.
    std::string run(const std::vector<std::string>& args) {
        // A scheduler of its own for each call, as each pass starts with no failure.
        CAutoConnect::Hooks hooks;
        hooks.runCall = [this](CCfgDevice& d) { return call->RunCall(d); };
        hooks.pause = [](int) {}; // the transfers run on real time; the pauses between steps need none
        call.reset();
        sched = std::make_unique<CAutoConnect>(&list, std::move(hooks));
        call = std::make_unique<CAutoCall>(*sched, drivers_);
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

private:
    CAutoCall::DriverFactory drivers_;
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

namespace {

using mrxcfix::demandsIn;
using mrxcfix::eventsIn;
using mrxcfix::join;
using mrxcfix::mxeRecord;
using mrxcfix::mxpRecord;
using mrxcfix::mrxRecord;
using mrxcfix::mxxRecord;

uint32_t when08(int month, int day, int hour, int minute) { return fxfix::timeWord(2008, month, day, hour, minute, 0, 1992); }

// One companion of a record or event pair that fails at one stage of an automatic call.
struct CompanionFailure {
    const char* file;  // the meter file that fails
    const char* stage; // devsim's stage: "DIF" or "SZC"/"SZP" answered "ERR", "CUT" a transfer that breaks off
    bool later;        // a call after a good one (the files then come from their stored times)
    int cause;         // the text of what the failed transfer ended on
};

void PrintTo(const CompanionFailure& c, std::ostream* os) {
    *os << c.file << " " << c.stage << (c.later ? " later" : " first");
}

std::string caseName(const testing::TestParamInfo<CompanionFailure>& info) {
    return std::string(info.param.file).substr(9) + info.param.stage + (info.param.later ? "Later" : "First");
}

class AutoCallCompanion : public testing::TestWithParam<CompanionFailure> {};

} // namespace

// The meter's pairs are kept whole: a companion that does not come merges nothing of its pair and stores no
// time, so the next call fetches both again. Lost otherwise: the late MXP event, older than MXE's newest, which
// the EVE writer passes over for good; the demands of the records, left all zero for good.
TEST_P(AutoCallCompanion, AFailedCompanionMergesNothingOfItsPairAndTheNextCallBringsEverythingOnce) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    const CompanionFailure& c = GetParam();
    SimCall call(6004, [](CCfgDevice& d, int family, const std::atomic<bool>&) {
        return family == 6004 ? std::make_unique<CDeviceMRXC>(d) : nullptr;
    });
    call.device.Download().SetIdentifier("7");
    call.device.Download().SetGroupWeekly(0); // monthly data files: M, the identifier, month and year
    const auto& dir = call.dir;
    const fs::path data = dir / "j.smith" / "Field data";
    const std::string guid = call.device.Download().GetGuidText();
    const auto holds = [&](int generation) {
        const bool two = generation == 2;
        const fxtest::Bytes mrx1 = join({mrxRecord(when08(3, 5, 10, 0), 0, 1, 100), mrxRecord(when08(3, 5, 10, 15), 0, 1, 200)});
        const fxtest::Bytes mxx1 = mxxRecord(when08(3, 5, 9, 50), 11, 0x04);
        const fxtest::Bytes mxe1 = mxeRecord(when08(3, 30, 10, 0), 0), mxp1 = mxpRecord(when08(3, 30, 11, 0), 1, 0);
        fxtest::writeFile(dir / "device" / "MRXC0001.MRX", two ? join({mrx1, mrxRecord(when08(3, 5, 10, 30), 0, 1, 300)}) : mrx1);
        fxtest::writeFile(dir / "device" / "MRXC0001.MXX", two ? join({mxx1, mxxRecord(when08(3, 5, 10, 20), 12, 0x04)}) : mxx1);
        fxtest::writeFile(dir / "device" / "MRXC0001.MXE", two ? join({mxe1, mxeRecord(when08(3, 31, 12, 0), 1)}) : mxe1);
        fxtest::writeFile(dir / "device" / "MRXC0001.MXP", two ? join({mxp1, mxpRecord(when08(3, 31, 11, 0), 0, 2)}) : mxp1);
    };
    const auto deviceTime = [&](const char* file) { return LoadDeviceTimeIn(std::string(file) + "File", guid); };
    const std::vector<std::string> meter = {DEVSIM_PATH, "mrxc", "--reply", "RCR=0003001002003", "--record-times", "1"};
    const auto good = [&] {
        call.messages.messages.clear();
        const std::string log = call.run(meter);
        EXPECT_FALSE(call.sched->CallFailed()) << log;
        for (const auto& m : call.messages.messages) ADD_FAILURE() << m.text;
    };

    const bool events = std::string(c.file).find(".MXE") != std::string::npos ||
                        std::string(c.file).find(".MXP") != std::string::npos;
    const fs::path pairFile = data / (events ? "M0070308.EVE" : "M0070308.STD");
    const std::vector<const char*> pairTimes = events ? std::vector<const char*>{"MXE", "MXP"} : std::vector<const char*>{"MRX"};
    std::optional<fxtest::Bytes> before;
    std::vector<std::optional<std::string>> timesBefore(pairTimes.size());
    if (c.later) {
        holds(1);
        good();
        before = fxtest::readFile(pairFile);
        for (size_t i = 0; i < pairTimes.size(); ++i) timesBefore[i] = deviceTime(pairTimes[i]);
        ASSERT_TRUE(timesBefore[0].has_value());
    }

    // The failing call: a later call fetches every file but the demand file from its stored time, which the
    // driver tries three times; the demand file and a first call's files come whole, tried once.
    holds(2);
    const bool fromTime = c.later && std::string(c.file).find(".MXX") == std::string::npos;
    std::vector<std::string> failing = meter;
    for (int n = 1; n <= (fromTime ? 3 : 1); ++n) {
        const std::string stage = std::string(c.stage) == "SZ" ? (fromTime ? "SZP" : "SZC") : c.stage;
        failing.insert(failing.end(), {"--fail", stage + ":" + c.file + ":" + std::to_string(n)});
    }
    call.messages.messages.clear();
    const std::string log = call.run(failing);
    EXPECT_TRUE(call.sched->CallFailed()) << log;
    ASSERT_EQ(call.messages.messages.size(), 1u) << log;
    EXPECT_EQ(call.messages.messages[0].text, GetResourceSource()->LoadText(5007) + " " + std::string(c.file).substr(9) +
                                                  " (Meter): " + GetResourceSource()->LoadText(c.cause));
    if (before) EXPECT_EQ(fxtest::readFile(pairFile), *before) << log;
    else EXPECT_FALSE(fs::exists(pairFile)) << log;
    for (size_t i = 0; i < pairTimes.size(); ++i) EXPECT_EQ(deviceTime(pairTimes[i]), timesBefore[i]) << pairTimes[i];
    // Only data files stay beside each other: nothing downloaded is left for a later call to take as its own.
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_TRUE(e.path().extension() == ".STD" || e.path().extension() == ".EVE" || e.path().extension() == ".INF")
            << e.path();

    // The good call after it: every record with the meter's demands and every event, once, and the newest times.
    good();
    EXPECT_EQ(demandsIn(data / "M0070308.STD"),
              (std::vector<std::array<uint32_t, 3>>{{when08(3, 5, 10, 0), when08(3, 5, 9, 50), 11},
                                                    {when08(3, 5, 10, 15), when08(3, 5, 9, 50), 11},
                                                    {when08(3, 5, 10, 30), when08(3, 5, 10, 20), 12}}));
    EXPECT_EQ(eventsIn(data / "M0070308.EVE"),
              (std::vector<std::pair<uint32_t, int>>{{when08(3, 30, 10, 0), 1},
                                                     {when08(3, 30, 11, 0), 41},
                                                     {when08(3, 31, 11, 0), 48},
                                                     {when08(3, 31, 12, 0), 0}}));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"M007.INF", "M0070308.EVE", "M0070308.STD"}));
    EXPECT_EQ(deviceTime("MRX"), std::optional<std::string>("05/03/08 10:30:00"));
    EXPECT_EQ(deviceTime("MXE"), std::optional<std::string>("31/03/08 12:00:00"));
    EXPECT_EQ(deviceTime("MXP"), std::optional<std::string>("31/03/08 11:00:00"));
}

// "SZ" is the file's transfer request: SZC for a whole file, SZP for one from a time.
INSTANTIATE_TEST_SUITE_P(AutoCallSimulator, AutoCallCompanion,
                         testing::Values(CompanionFailure{"MRXC0001.MXP", "DIF", false, 5151},
                                         CompanionFailure{"MRXC0001.MXP", "SZ", false, 5151},
                                         CompanionFailure{"MRXC0001.MXP", "CUT", false, 5152},
                                         CompanionFailure{"MRXC0001.MXP", "DIF", true, 5151},
                                         CompanionFailure{"MRXC0001.MXP", "SZ", true, 5151},
                                         CompanionFailure{"MRXC0001.MXP", "CUT", true, 5152},
                                         CompanionFailure{"MRXC0001.MXE", "DIF", false, 5151},
                                         CompanionFailure{"MRXC0001.MXE", "CUT", true, 5152},
                                         CompanionFailure{"MRXC0001.MXX", "DIF", false, 5151},
                                         CompanionFailure{"MRXC0001.MXX", "SZ", false, 5151},
                                         CompanionFailure{"MRXC0001.MXX", "CUT", false, 5152},
                                         CompanionFailure{"MRXC0001.MXX", "DIF", true, 5151},
                                         CompanionFailure{"MRXC0001.MXX", "SZ", true, 5151},
                                         CompanionFailure{"MRXC0001.MXX", "CUT", true, 5152}),
                         caseName);

// On a slow line the analyser's answers to "SET" come after the driver has stopped waiting for them: the late
// one is taken for the repeat's, and the repeat's arrives when the next request is already out. The call
// passes over an answer that is not its request's and downloads every file whole; so does the call after it.
TEST(AutoCallSimulator, KvrWhoseAnswersComeLateDownloadsEveryFile) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    SimCall c(6000, [](CCfgDevice& d, int family, const std::atomic<bool>&) {
        return family == 6000 ? std::make_unique<CDeviceKVR>(d) : nullptr;
    });
    c.device.Download().SetFilesToDownload(0x03);
    const auto samples = fxfix::stdSamples();
    fxtest::writeFile(c.dir / "device" / "STD-PROG.STD", samples[0].second);
    // The event file: its header (version 0, years from 1992) and one event.
    fxtest::Bytes eve(34, 0);
    const uint32_t t = fxfix::timeWord(2008, 3, 5, 10, 0, 0, 1992);
    for (int i = 0; i < 4; ++i) eve.push_back(uint8_t(t >> (24 - 8 * i)));
    eve.insert(eve.end(), {1, 0});
    fxtest::writeFile(c.dir / "device" / "STD-PROG.EVE", eve);
    for (int call = 0; call < 2; ++call) {
        c.messages.messages.clear();
        const std::string log = c.run({DEVSIM_PATH, "kvr", "--late", "SET"});
        EXPECT_FALSE(c.sched->CallFailed()) << call << log;
        for (const auto& m : c.messages.messages) ADD_FAILURE() << call << ": " << m.text;
        // Both files arrived and were taken into the data files; the next call starts a second after the newest.
        const std::string guid = c.device.Download().GetGuidText();
        EXPECT_EQ(LoadDeviceTimeIn("STDFile", guid), std::optional<std::string>("05/03/07 10:15:01")) << call << log;
        EXPECT_EQ(LoadDeviceTimeIn("EVEFile", guid), std::optional<std::string>("05/03/07 10:15:01")) << call << log;
    }
    // The event is in the event data file once, whatever the second call brought again.
    std::vector<fs::path> events;
    for (const auto& e : fs::directory_iterator(c.dir / "j.smith" / "Field data"))
        if (e.path().extension() == ".EVE") events.push_back(e.path());
    ASSERT_EQ(events.size(), 1u);
    const auto held = mrxcfix::eventsIn(events[0]);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].first, t);
}

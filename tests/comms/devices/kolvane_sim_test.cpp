// The Kolvane driver against the simulator on a pseudo-terminal: libmodbus answers the table's requests, lrzsz
// sz sends the uploaded files.

#include "comms/devices/CDeviceKolvane.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "platform/comm/port.h"
#include "platform/messages.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The simulator on a pty in `dir`/device, a Kolvane driver connected to it.
struct KolvaneSim {
    // Declared first and so destroyed last: the simulator, which works inside this folder, is gone
    // before the folder is.
    fxtest::TempDir dir;
    std::unique_ptr<fxtest::PtyPeer> sim;
    CCfgDevice device{0};
    std::unique_ptr<CDeviceKolvane> driver;
    // Constructed before the constructor body runs, so messages raised while the driver is set up
    // are recorded too.
    fx::messages::Recorder messages{fx::messages::Answer::Ok};

    // Creates the folders before the simulator starts, since it is given `device` to work in. The
    // extra arguments follow the simulator's own name and mode.
    explicit KolvaneSim(std::vector<std::string> extra = {}) {
        std::filesystem::create_directories(dir / "device");
        std::filesystem::create_directories(dir / "local");
        std::vector<std::string> args = {DEVSIM_PATH, "kolvane"};
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<fxtest::PtyPeer>(args, dir / "device", dir / "devsim.log");
        // Holds the move-only port inside a copyable opener. The first open takes it, so a test
        // can connect once per KolvaneSim.
        auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(sim->takePort());
        fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
        device.SetAddress(7);
        driver = std::make_unique<CDeviceKolvane>(device);
    }
    // The body runs before the members are destroyed, so the driver disconnects from a live
    // simulator. The opener is global and is cleared for the next test.
    ~KolvaneSim() {
        driver->Disconnect(true);
        fx::comm::setPortOpener({});
    }
    // Reads the file anew at each call, so a copy taken before a request does not show that
    // request.
    std::string log() { return fxtest::readText(dir / "devsim.log"); }
};

} // namespace

TEST(KolvaneSimulator, TheEventFileArrivesByteIdenticalAfterItsCoil) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    KolvaneSim b;
    std::mt19937 rng(57);
    // 4000 records' worth of random bytes, 64000 in all, so that byte values a transfer protocol
    // must escape occur too. The fixed seed makes each run send the same file.
    fxtest::Bytes events(16 * 4000);
    for (auto& x : events) x = static_cast<uint8_t>(rng());
    fxtest::writeFile(b.dir / "device" / "ZFIL_EVE.KLE", events);
    ASSERT_EQ(b.driver->Connect(1), 1) << b.log();
    const std::string local = (b.dir / "local" / "ZFIL_EVE.KLE").string();
    std::string newest;
    ASSERT_TRUE(b.driver->DownloadFile(local, "ZFIL_EVE.KLE", newest, false)) << b.log();
    EXPECT_EQ(b.driver->LastTransfer(), TransferResult::Done);
    EXPECT_EQ(fxtest::readFile(local), events);
    const std::string log = b.log();
    EXPECT_NE(log.find("function 04 register 0301"), std::string::npos) << log; // the presence test
    // Function 05 is Modbus "write single coil". These two searches prove that both requests were
    // made, not their order.
    EXPECT_NE(log.find("function 05 register 4018"), std::string::npos) << log;
    EXPECT_TRUE(b.messages.messages.empty());
}

TEST(KolvaneSimulator, TheWindowIsWrittenBeforeTheUpload) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    KolvaneSim b;
    fxtest::writeText(b.dir / "device" / "ZFL_CORP.KLE", "curve");
    ASSERT_EQ(b.driver->Connect(1), 1) << b.log();
    const std::string local = (b.dir / "local" / "ZFL_CORP.KLE").string();
    std::string newest;
    ASSERT_TRUE(b.driver->DownloadFileFrom(local, "ZFL_CORP.KLE", "05/03/07 10:00:00", newest, false)) << b.log();
    EXPECT_EQ(fxtest::readText(local), "curve");
    const std::string log = b.log();
    // Each find gives the offset of the first match, so comparing offsets compares the order in
    // which the simulator logged the steps.
    const size_t from = log.find("window from 05 03 07 10 00 00"), to = log.find("window to "),
                 prepare = log.find("register 4019"), read = log.find("function 04 register 0021"),
                 coil = log.find("register 4016");
    // npos is the largest size_t. Once coil is known to be found, the chain of strict comparisons
    // below also fails if an earlier entry is missing.
    ASSERT_NE(coil, std::string::npos) << log;
    EXPECT_LT(from, to);
    EXPECT_LT(to, prepare);
    EXPECT_LT(prepare, read);
    EXPECT_LT(read, coil);
}

TEST(KolvaneSimulator, ALiveCycleReadsTheMetersRegisters) {
    KolvaneSim b;
    ASSERT_EQ(b.driver->Connect(1), 1) << b.log();
    LiveRecord record;
    std::string clock;
    record.texts[LiveRecord::kClock] = [&](const std::string& t) { clock = t; };
    std::vector<int> posted;
    // PollValues runs on this thread, so the callback itself switches polling off. The expected
    // {0} means one cycle, reported with result 0.
    record.cycleDone = [&](int r) {
        posted.push_back(r);
        CDeviceKolvane::SwitchPolling();
    };
    record.values[40] = 2;
    b.driver->PollValues(record);
    // The family state is shared by the whole process, so the flag is set again for later tests.
    KolvaneFamily().run = true;
    EXPECT_EQ(posted, (std::vector<int>{0})) << b.log();
    EXPECT_DOUBLE_EQ(record.values[37], 1);
    EXPECT_DOUBLE_EQ(record.values[88], 0);
    EXPECT_DOUBLE_EQ(record.values[147], 59);
    EXPECT_DOUBLE_EQ(record.values[148], 0x1000);
    EXPECT_FALSE(clock.empty());
}

TEST(KolvaneSimulator, RegisterOptionsSetTheWordsTheRepliesCarry) {
    // 20: the relay word (request 40); 1848: current L1, the fourth value of the instantaneous block (request 7).
    KolvaneSim b({"--reg", "20=0x0A05", "--reg32", "1848=-2", "--reg32", "1850=0x12345678"});
    ASSERT_EQ(b.driver->Connect(1), 1) << b.log();
    uint8_t reply[256] = {};
    ASSERT_TRUE(CDeviceKolvane::SendRequest(40, nullptr, reply, 7500)) << b.log();
    // A Modbus reply carries address, function and byte count first, so data starts at index 3,
    // high byte first: 0x0A05 arrives as 0A 05.
    EXPECT_EQ(reply[3], 0x0A);
    EXPECT_EQ(reply[4], 0x05);
    ASSERT_TRUE(CDeviceKolvane::SendRequest(7, nullptr, reply, 7500)) << b.log();
    // Skips the 3 header bytes and three 4-byte values, then takes the fourth and fifth. A 32-bit
    // value fills two registers, so 1850 directly follows 1848; -2 arrives as FF FF FF FE.
    const fxtest::Bytes values(reply + 3 + 12, reply + 3 + 20);
    EXPECT_EQ(values, (fxtest::Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0x12, 0x34, 0x56, 0x78}));
}

TEST(KolvaneSimulator, ARegisterTheMeterHasNotIsRefusedAtTheStart) {
    for (const char* option : {"--reg", "--reg32"}) {
        SCOPED_TRACE(option);
        fxtest::TempDir dir;
        // A 32-bit value at 2599 also covers 2600, so both options run into the same absent
        // register and the log names 2600 either way.
        fxtest::PtyPeer sim({DEVSIM_PATH, "kolvane", option, std::string(option) == "--reg" ? "2600=1" : "2599=1"},
                            dir.path(), dir / "devsim.log");
        // The simulator ends by itself with exit status 2, so no driver is connected here.
        EXPECT_EQ(sim.wait(), 2);
        EXPECT_NE(fxtest::readText(dir / "devsim.log").find("no input register 2600"), std::string::npos);
    }
}

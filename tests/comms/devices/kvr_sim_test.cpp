// The KVR driver against the simulator on a pseudo-terminal: Zmodem downloads from lrzsz sz and the setup
// upload to rz, byte for byte.

#include "comms/devices/CDeviceKVR.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "platform/comm/port.h"
#include "platform/messages.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"
#include "tests/comms/devices/kvr_sim_bench.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace {

bool havePeers() { return fxtest::havePeer("sz") && fxtest::havePeer("rz"); }

fxtest::Bytes randomBytes(size_t n) {
    std::mt19937 rng(51);
    fxtest::Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

using SimBench = KvrSimBench<CDeviceKVR>;

} // namespace

TEST(KvrSimulator, DownloadFromSzArrivesByteIdentical) {
    if (!havePeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    SimBench b({});
    const fxtest::Bytes records = randomBytes(200 * 1024);
    fxtest::writeFile(b.dir / "device" / "STD-PROG.STD", records);
    ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
    EXPECT_EQ(KvrFamily().passwordMode, 2);
    const std::string local = (b.dir / "local" / "KVR.STD").string();
    std::string newest;
    ASSERT_TRUE(b.kvr->DownloadFile(local, "STD-PROG.STD", newest, false)) << b.log();
    EXPECT_EQ(b.kvr->LastTransfer(), TransferResult::Done);
    EXPECT_EQ(newest, "05/03/07 10:15:00");
    EXPECT_EQ(fxtest::readFile(local), records);
}

TEST(KvrSimulator, AnotherFileNamedFailsBeforeAnythingIsDeleted) {
    if (!havePeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    SimBench b({"--dif-name", "STD-PROG.STD"});
    fxtest::writeText(b.dir / "device" / "STD-PROG.EVE", "events");
    ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
    const std::string local = (b.dir / "local" / "KVR.EVE").string();
    fxtest::writeText(local, "kept");
    std::string newest;
    EXPECT_FALSE(b.kvr->DownloadFile(local, "STD-PROG.EVE", newest, false));
    EXPECT_EQ(fxtest::readText(local), "kept");
    ASSERT_EQ(b.messages.messages.size(), 1u);
    EXPECT_EQ(b.messages.messages[0].text, GetResourceSource()->LoadText(5007) + " STD-PROG.EVE");
}

TEST(KvrSimulator, SetupImageReachesRzUnchanged) {
    if (!havePeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    SimBench b({"--reply", "AST=NAK0C"});
    const fxtest::Bytes image = randomBytes(4096);
    const std::string local = (b.dir / "local" / "STD-PROG.SET").string();
    fxtest::writeFile(local, image);
    ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
    // The device refuses the image with error 3: firmware 6 says 5012.
    EXPECT_FALSE(b.kvr->SendSetupFile(local, 6)) << b.log();
    EXPECT_EQ(fxtest::readFile(b.dir / "device" / "STD-PROG.SET"), image) << b.log();
    ASSERT_EQ(b.messages.messages.size(), 1u);
    EXPECT_EQ(b.messages.messages[0].text, GetResourceSource()->LoadText(5012));
}

TEST(KvrSimulator, RequestsBetweenTheWorkersAreAnsweredWhole) {
    if (!havePeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    SimBench b({});
    ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
    LiveRecord record;
    std::atomic<int> cycles{0};
    record.cycleDone = [&](int) { ++cycles; };
    record.ready = true;
    std::thread worker = b.kvr->StartMonitoringThread(record);
    // The window's own requests while the loop runs: each gets its own reply, never the worker's.
    int answered = 0;
    for (int i = 0; i < 10; ++i) {
        uint8_t reply[256] = {};
        if (b.kvr->SendCommand("RCL", reply, 7000) &&
            std::string(reinterpret_cast<char*>(reply)).find("05/03/07 10:15:00") == 3)
            ++answered;
    }
    CDeviceKVR::SwitchPolling();
    worker.join();
    EXPECT_EQ(answered, 10);
    EXPECT_GE(cycles.load(), 1);
    EXPECT_TRUE(KvrFamily().run);
}

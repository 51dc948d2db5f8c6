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

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <sys/stat.h>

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
    // The file and the cause: the analyser described another file.
    EXPECT_EQ(b.messages.messages[0].text,
              GetResourceSource()->LoadText(5007) + " STD-PROG.EVE: " + GetResourceSource()->LoadText(5151));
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
    std::mutex lock;
    std::condition_variable cycled;
    int cycles = 0;
    record.cycleDone = [&](int) {
        std::lock_guard<std::mutex> hold(lock);
        ++cycles;
        cycled.notify_all();
    };
    // Under load the window's ten requests can all be answered before the worker has finished a cycle, so wait
    // for its cycles rather than assume them; the bound only keeps a broken worker from hanging the suite.
    const auto cyclesReach = [&](int n) {
        std::unique_lock<std::mutex> hold(lock);
        return cycled.wait_for(hold, std::chrono::minutes(2), [&] { return cycles >= n; });
    };
    record.ready = true;
    std::thread worker = b.kvr->StartMonitoringThread(record);
    const bool firstCycle = cyclesReach(1);
    // The window's own requests while the loop runs: each gets its own reply, never the worker's.
    int answered = 0;
    for (int i = 0; i < 10; ++i) {
        uint8_t reply[256] = {};
        if (b.kvr->SendCommand("RCL", reply, 7000) &&
            std::string(reinterpret_cast<char*>(reply)).find("05/03/07 10:15:00") == 3)
            ++answered;
    }
    // The loop goes on after them.
    int before = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        before = cycles;
    }
    const bool nextCycle = cyclesReach(before + 1);
    CDeviceKVR::SwitchPolling();
    worker.join();
    EXPECT_EQ(answered, 10);
    EXPECT_TRUE(firstCycle);
    EXPECT_TRUE(nextCycle);
    EXPECT_TRUE(KvrFamily().run);
}

namespace {

// Runs `during` at every step of a transfer, as another account or the user would act while it runs.
struct Meddler : CTransferMonitor {
    Meddler(CLink& link, std::function<void()> during, bool cancel) : CTransferMonitor(link), during_(std::move(during)), cancel_(cancel) {}
    void progress(int64_t done, int64_t) override {
        during_();
        if (done > 0) started_ = true;
    }
    int abortCode() override { return cancel_ && started_ ? fx::comm::zmodem::kAborted : 0; }
    std::function<void()> during_;
    bool cancel_;
    bool started_ = false;
};

struct MeddlerInstalled {
    MeddlerInstalled(std::function<void()> during, bool cancel = false) {
        CCommunication::SetGraphicMonitorFactory(
            [during, cancel](CLink& link) { return std::make_unique<Meddler>(link, during, cancel); });
    }
    ~MeddlerInstalled() { CCommunication::SetGraphicMonitorFactory({}); }
};

std::set<std::string> entriesOf(const std::filesystem::path& dir) {
    std::set<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(dir)) entries.insert(e.path().filename().string());
    return entries;
}

} // namespace

// Another account re-plants a link at the local path while the download runs: the device's bytes land in the
// save folder's own file, never in the link's target.
TEST(KvrSimulator, ALinkPlantedAtTheTargetDuringADownloadIsNeverWrittenThrough) {
    if (!havePeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    SimBench b({});
    fxtest::TempDir elsewhere;
    fxtest::writeText(elsewhere / "victim", "victim's own");
    const fxtest::Bytes records = randomBytes(300 * 1024);
    fxtest::writeFile(b.dir / "device" / "STD-PROG.STD", records);
    const auto local = b.dir / "local" / "KVR.STD";
    int planted = 0;
    MeddlerInstalled meddler([&] {
        std::error_code ec;
        std::filesystem::remove(local, ec);
        std::filesystem::create_symlink(elsewhere / "victim", local, ec);
        if (!ec) ++planted;
    });
    ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
    std::string newest;
    ASSERT_TRUE(b.kvr->DownloadFile(local.string(), "STD-PROG.STD", newest, true)) << b.log();
    EXPECT_GT(planted, 0);
    EXPECT_EQ(fxtest::readText(elsewhere / "victim"), "victim's own");
    EXPECT_EQ(entriesOf(elsewhere.path()), std::set<std::string>{"victim"});
    EXPECT_FALSE(std::filesystem::is_symlink(local));
    EXPECT_EQ(fxtest::readFile(local), records);
    EXPECT_EQ(entriesOf(b.dir / "local"), std::set<std::string>{"KVR.STD"});
}

// A setup image may hold GPRS credentials: polled while it arrives (under umask 0) no file of the folder is ever
// readable by others, and a cancel leaves the older image as it was and nothing of the new one.
TEST(KvrSimulator, ASetupImageIsTheUsersAloneFromItsFirstByteAndACancelKeepsNothing) {
    if (!havePeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        SimBench b({});
        const fxtest::Bytes image = randomBytes(64 * 1024);
        fxtest::writeFile(b.dir / "device" / "STD-PROG.SET", image);
        const auto local = b.dir / "local" / "STD-PROG.SET";
        fxtest::writeText(local, "older image");
        ::chmod(local.c_str(), 0600);
        mode_t seen = 0;
        int polls = 0;
        MeddlerInstalled meddler(
            [&] {
                for (const auto& e : std::filesystem::directory_iterator(b.dir / "local")) {
                    struct stat st {};
                    if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                        seen |= st.st_mode & 0777;
                        ++polls;
                    }
                }
            },
            cancel);
        ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
        const mode_t mask = ::umask(0);
        const bool received = b.kvr->ReceiveSetupFile(local.string());
        ::umask(mask);
        EXPECT_EQ(received, !cancel) << b.log();
        EXPECT_GT(polls, 0);
        EXPECT_EQ(seen, 0600u);
        EXPECT_EQ(entriesOf(b.dir / "local"), std::set<std::string>{"STD-PROG.SET"});
        struct stat st {};
        ASSERT_EQ(::stat(local.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        if (cancel) {
            EXPECT_EQ(fxtest::readText(local), "older image");
        } else {
            EXPECT_EQ(fxtest::readFile(local), image);
        }
    }
}

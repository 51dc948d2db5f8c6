// The MRXC simulator's answers against hand-written frames, then the MRXC driver against the simulator on a
// pseudo-terminal: a Zmodem download from lrzsz and a setup round trip.

#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "platform/comm/port.h"
#include "platform/messages.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"
#include "tools/devsim/mrxcsim.h"

#include <gtest/gtest.h>

#include <random>

// Each checksum is the low byte of the sum of the characters before it, "$" included: "$07RCL"
// adds up to 0x16C, so the frame ends in 6C, and the same request with 6D gets no reply. The
// exchanges share one settings object and run in order.
TEST(MrxcSimulator, AnswersTheMetersFrames) {
    devsim::MrxcSettings s;
    s.name = "SETUP-01";
    s.codes = {1, 2, 3};
    const struct {
        const char* request;
        std::vector<std::string> replies;
    } exchanges[] = {
        {"$07RCL6C\n", {"$0705/03/08 14:27:41E0\n"}},
        {"$00VER71\n", {"$00VER MRXC 1.00AA\n"}},
        {"$07RNF71\n", {"$07MRXC0001.MRXAB\n"}},
        {"$07WPA00900ABCDEFGH90\n", {"$07ACK5A\n"}},
        {"$07RPA6E\n", {"$0700900ABCDEFGHA8\n"}},
        {"$07RCR00000092\n", {"$0710034F\n"}},
        {"$07RCR00100295\n", {"$07100300200374\n"}},
        {"$07RCL6D\n", {}}, // a wrong checksum is not answered
        {"$08RCL6D\n", {}}, // nor another address
    };
    for (const auto& e : exchanges) EXPECT_EQ(devsim::AnswerMrxc(s, e.request).lines, e.replies) << e.request;
    // A busy count of 2 puts two BUSY frames before the ACK, all from a single request.
    s.busy = 2;
    EXPECT_EQ(devsim::AnswerMrxc(s, "$07WMR1B2\n").lines,
              (std::vector<std::string>{"$07BUSYCE\n", "$07BUSYCE\n", "$07ACK5A\n"}));
}

namespace {

bool havePeers() { return fxtest::havePeer("sz"); }

// The simulator on a pty in `dir`/device, an MRXC driver on a link open to it.
struct SimBench {
    fxtest::TempDir dir;
    std::unique_ptr<fxtest::PtyPeer> sim;
    CCfgDevice device{0};
    CCommunication link;
    std::unique_ptr<CDeviceMRXC> mrxc;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};

    // `args` holds only the options a test adds; the program and the meter's kind are put in front
    // here.
    explicit SimBench(std::vector<std::string> args) {
        std::filesystem::create_directories(dir / "device");
        std::filesystem::create_directories(dir / "local");
        args.insert(args.begin(), {DEVSIM_PATH, "mrxc"});
        sim = std::make_unique<fxtest::PtyPeer>(args, dir / "device", dir / "devsim.log");
        // The shared pointer keeps the lambda copyable although a port can only be moved. The
        // first opening takes the port and a second would get null, so a bench connects once.
        auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(sim->takePort());
        fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
        device.SetAddress(7);
        device.Download().SetGuid(NewGuid());
        EXPECT_EQ(link.Connect(device.CommPar(), false), 1);
        mrxc = std::make_unique<CDeviceMRXC>(device, link);
    }
    // The family's link pointer and the port opener outlive the bench. Both are reset so that the
    // next test does not reach a destroyed link or a used port.
    ~SimBench() {
        mrxc->Disconnect(false);
        MrxcFamily().link = nullptr;
        link.Disconnect();
        fx::comm::setPortOpener({});
    }
    std::string log() { return fxtest::readText(dir / "devsim.log"); }
};

} // namespace

TEST(MrxcSimulator, UnattendedDownloadArrivesByteIdentical) {
    if (!havePeers()) GTEST_SKIP() << "lrzsz (sz) is not installed";
    SimBench b({"--base", "FEED0007"});
    // The fixed seed gives the same 24000 bytes on each run. Random bytes include control
    // characters, which Zmodem has to escape.
    std::mt19937 rng(7);
    fxtest::Bytes events(6 * 4000);
    for (auto& x : events) x = static_cast<uint8_t>(rng());
    fxtest::writeFile(b.dir / "device" / "FEED0007.MXE", events);
    const std::string local = (b.dir / "local" / "00000001.MXE").string();
    std::string newest;
    ASSERT_TRUE(b.mrxc->DownloadFile(local, "MXE", newest, false)) << b.log();
    EXPECT_EQ(b.mrxc->LastTransfer(), TransferResult::Done);
    // This is the clock time the RCL exchange returns in the first test; the random content holds
    // no meaningful record time.
    EXPECT_EQ(newest, "05/03/08 14:27:41");
    EXPECT_EQ(fxtest::readFile(local), events);
    EXPECT_TRUE(b.messages.messages.empty());
}

TEST(MrxcSimulator, SetupRoundTrip) {
    SimBench b({"--busy", "1"});
    const std::string path = (b.dir / "local" / "STD-PROG.SET").string();
    ASSERT_TRUE(b.mrxc->ReadSetup(path)) << b.log();
    CReadSetupMRXC s;
    s.SetFile(path);
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s.GetParam(0), 900);
    EXPECT_EQ(s.GetVariable(2), 2);
    s.SetParam(0, 300);
    s.SetName("NEWNAME");
    // Slots 0 to 11 become 100 to 111, so slot 2, read as 2 before, must come back as 102.
    for (int i = 0; i < 12; ++i) s.SetVariable(i, 100 + i);
    s.SetVariable(12, -1);
    ASSERT_TRUE(s.Save());
    s.CloseFile();
    ASSERT_TRUE(b.mrxc->WriteSetup(path)) << b.log();
    // What the meter holds now, read back.
    std::filesystem::remove(path);
    // With the saved file removed, the values checked below can only come from the meter, not from
    // the edits left on disk.
    ASSERT_TRUE(b.mrxc->ReadSetup(path)) << b.log();
    CReadSetupMRXC back;
    back.SetFile(path);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetParam(0), 300);
    EXPECT_EQ(back.GetName(), "NEWNAME");
    for (int i = 0; i < 12; ++i) EXPECT_EQ(back.GetVariable(i), 100 + i) << i;
    EXPECT_EQ(back.GetVariable(12), -1);
}

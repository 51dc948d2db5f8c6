// Against the device simulator on a pseudo-terminal (tools/fieldsim): the real serial line, the search and a
// download by Zmodem with lrzsz's sz.

#include "fieldsim_process.h"

#include "portables/link/Communication.h"
#include "portables/link/telegram.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>


namespace {

namespace fs = std::filesystem;
using Sim = fxtest::FieldSim;

// Shows nothing and never reports a cancel, so a search is left to run to its own result.
struct NoView : fieldkit::SearchView {
    void ShowPort(int, const std::string&) override {}
    void ShowSpeed(int) override {}
    void ShowParity(int) override {}
    void ShowStopBits(int) override {}
    bool ProcessMessages() override { return false; }
};

using fxtest::logLines;

// The log holds one line per request with the speed it came at; a first entry at 19200 shows that
// no request was logged at another speed before it. The directory is declared before the
// simulator, so the simulator is destroyed first, while its log directory still exists.
TEST(Simulator, ClampAt19200IsFoundAtTheFirstSpeed) {
    fxtest::TempDir dir;
    Sim sim({"--kind", "clamp", "--speed", "19200"}, dir / "log");
    ASSERT_FALSE(sim.path().empty());
    fieldkit::TCommunication link;
    fieldkit::TCommPar found;
    NoView view;
    EXPECT_EQ(link.Search(found, view), fieldkit::kClamp);
    EXPECT_EQ(found.speed, 19200);
    EXPECT_EQ(found.portName, sim.path());
    EXPECT_EQ(logLines(dir / "log"), (std::vector<std::string>{"19200 VER", "19200 RNS", "19200 RCA"}));
}

TEST(Simulator, EchoAndBadChecksumNeverIdentify) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> logged;
    };
    // An echoing line leaves an empty log. With bad checksums, "RNS" is the last question logged:
    // its spoiled answer ends the identification instead of moving it on to "RCA".
    const Case cases[] = {
        {{"--mode", "echo"}, {}},
        {{"--kind", "xj4", "--mode", "badsum"}, {"9600 VER", "9600 RNS"}},
    };
    for (const auto& c : cases) {
        fxtest::TempDir dir;
        Sim sim(c.args, dir / "log");
        fieldkit::TCommunication link;
        fieldkit::TCommPar par;
        ASSERT_EQ(link.Connect(par), 1);
        EXPECT_EQ(link.Identify(), fieldkit::kNoDevice);
        link.Disconnect();
        EXPECT_EQ(logLines(dir / "log"), c.logged);
    }
}

TEST(Simulator, DownloadArrivesByteForByte) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    fxtest::TempDir dir;
    fxtest::Bytes bytes(20000);
    // As 7 is odd, the low byte runs through all 256 values before it repeats, so the control
    // bytes that Zmodem has to escape are in the file.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    fxtest::writeFile(dir / "CLAMPMEM.STD", bytes);
    Sim sim({"--file", (dir / "CLAMPMEM.STD").string()}, dir / "log");
    fieldkit::TCommunication link;
    ASSERT_EQ(link.Connect(fieldkit::TCommPar{}), 1);
    ASSERT_TRUE(link.Send(fieldkit::Telegram("SZCCLAMPMEM.STD")));
    char reply[fieldkit::kReplyBuffer];
    int n = 0;
    // The acknowledgement has to be read off the line before ReceiveFile takes over, since the
    // transfer follows on the same line. The count n covers the whole frame, line feed included.
    ASSERT_TRUE(link.ReadLine(reply, &n, 1000));
    EXPECT_EQ(std::string(reply, n), fieldkit::Telegram("ACK"));
    EXPECT_EQ(link.ReceiveFile((dir / "saved.std").string(), nullptr), 1);
    EXPECT_EQ(fxtest::readFile(dir / "saved.std"), bytes);
}

} // namespace

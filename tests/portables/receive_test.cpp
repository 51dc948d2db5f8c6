// The file receive: from lrzsz's sz on a pseudo-terminal into the chosen path whatever name sz announces; a
// cancel or a refused file keeps the old file and leaves no partial one.

#include "memory_ports.h"
#include "tests/platform/comm/pty_peer.h"

#include "platform/clock.h"
#include "platform/settings.h"
#include "portables/link/Communication.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

bool haveSz() { return fxtest::havePeer("sz"); }

struct View : fieldkit::TransferView {
    std::string name;
    int64_t length = -2, done = 0;
    int updates = 0;
    bool cancel = false;
    void Begin(const std::string& n, int64_t l) override { name = n, length = l; }
    void Update(const std::string&, int64_t, int64_t d) override { done = d, ++updates; }
    void Message(const std::string&) override {}
    bool CheckAbort() override { return cancel; }
};

// Serves one port, the pty of `peer`, under a listed path.
struct PeerPort {
    explicit PeerPort(fxtest::PtyPeer& peer) {
        port = peer.takePort();
        fx::comm::setPortLister([] { return std::vector<std::string>{"/dev/ttyPEER"}; });
        fx::comm::setPathOpener([this](const std::string&, std::string*) { return std::move(port); });
    }
    ~PeerPort() {
        fx::comm::setPortLister(nullptr);
        fx::comm::setPathOpener(nullptr);
    }
    std::unique_ptr<fx::comm::Port> port;
};

fxtest::Bytes sample(size_t n) {
    fxtest::Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 131 + i / 7) & 0xFF);
    return b;
}

std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".", 0) == 0) names.push_back(e.path().string());
    return names;
}

TEST(Receive, ArrivesAtTheChosenPathWhateverSzAnnounces) {
    if (!haveSz()) GTEST_SKIP() << "lrzsz (sz) is not installed";
    fxtest::TempDir dir;
    fs::create_directories(dir / "device" / "sub");
    fs::create_directories(dir / "target");
    const auto bytes = sample(40000);
    fxtest::writeFile(dir / "device" / "sub" / "CLAMPMEM.STD", bytes);
    const std::string absolute = (dir / "device" / "sub" / "CLAMPMEM.STD").string();
    for (const std::string& announced : {std::string("../device/sub/CLAMPMEM.STD"), absolute}) {
        fxtest::PtyPeer sz({"sz", "-q", "-f", announced}, dir / "target", dir / "sz.log");
        PeerPort served(sz);
        fieldkit::TCommunication link;
        ASSERT_EQ(link.Connect(fieldkit::TCommPar{}), 1);
        View view;
        const fs::path chosen = dir / "target" / "mine.std";
        EXPECT_EQ(link.ReceiveFile(chosen.string(), &view), 1) << fxtest::readText(dir / "sz.log");
        EXPECT_EQ(sz.wait(), 0) << fxtest::readText(dir / "sz.log");
        EXPECT_EQ(fxtest::readFile(chosen), bytes);
        EXPECT_EQ(view.length, 40000);
        EXPECT_EQ(view.done, 40000);
        EXPECT_GT(view.updates, 0);
        EXPECT_NE(view.name.find("CLAMPMEM.STD"), std::string::npos);
        EXPECT_TRUE(leftovers(dir / "target").empty());
        EXPECT_FALSE(fs::exists(dir / "target" / "CLAMPMEM.STD"));
        fs::remove(chosen);
    }
}

TEST(Receive, CancelOrOversizeKeepsTheOldFile) {
    if (!haveSz()) GTEST_SKIP() << "lrzsz (sz) is not installed";
    fxtest::TempDir dir;
    fxtest::writeFile(dir / "big.bin", sample(3 * 1024 * 1024));
    const fs::path chosen = dir / "old.std";
    for (bool oversize : {false, true}) {
        fxtest::writeText(chosen, "old contents");
        const auto key = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
        key.writeDword("MaxReceiveMiB", oversize ? 2 : 256);
        fxtest::PtyPeer sz({"sz", "-q", "big.bin"}, dir.path(), dir / "sz.log");
        {
            PeerPort served(sz);
            fieldkit::TCommunication link;
            ASSERT_EQ(link.Connect(fieldkit::TCommPar{}), 1);
            View view;
            view.cancel = !oversize;
            EXPECT_EQ(link.ReceiveFile(chosen.string(), &view), 0);
        }
        // The sender may still be blocked writing into the full line; the peer's end stops it.
        EXPECT_EQ(fxtest::readText(chosen), "old contents");
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
}

TEST(Receive, FailureSendsTheAbortSequence) {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports(&clock);
    auto line = ports.add();
    fieldkit::TCommunication link;
    ASSERT_EQ(link.Connect(fieldkit::TCommPar{}), 1);
    fxtest::TempDir dir;
    View view;
    view.cancel = true;
    EXPECT_EQ(link.ReceiveFile((dir / "x.std").string(), &view), 0);
    const std::string sent = line->writtenText();
    const std::string abort = std::string(8, '\x18') + std::string(10, '\x08') + std::string(1, '\0');
    ASSERT_GE(sent.size(), abort.size());
    EXPECT_EQ(sent.substr(sent.size() - abort.size()), abort);
    EXPECT_FALSE(fs::exists(dir / "x.std"));
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

} // namespace

// The file receive: from lrzsz's sz on a pseudo-terminal into the chosen path whatever name sz announces; a
// cancel or a refused file keeps the old file and leaves no partial one.

#include "memory_ports.h"
#include "tests/platform/comm/noisy_relay.h"
#include "tests/platform/comm/port_tap.h"
#include "tests/platform/comm/pty_peer.h"

#include "platform/clock.h"
#include "platform/settings.h"
#include "portables/link/Communication.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstring>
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

// Serves one port, the pty of `peer` or a given one, under a listed path.
struct PeerPort {
    explicit PeerPort(fxtest::PtyPeer& peer) : PeerPort(peer.takePort()) {}
    explicit PeerPort(std::unique_ptr<fx::comm::Port> given) : port(std::move(given)) {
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

// A line with large buffers (a modem, a USB adapter): once the receiver asked for the data, what the sender
// streams is gathered until `hold` bytes are in (or the sender pauses) and only then handed over, all at once. A
// purge of the line does not reach what it holds.
class BufferedLine : public fxtest::PortTap {
public:
    BufferedLine(std::unique_ptr<fx::comm::Port> line, size_t hold) : PortTap(std::move(line)), hold_(hold) {}
    size_t write(const uint8_t* bytes, size_t n) override {
        static const std::string zrpos = "*\x18" "B09";
        if (std::string(reinterpret_cast<const char*>(bytes), n).find(zrpos) != std::string::npos) asked_ = true;
        return PortTap::write(bytes, n);
    }
    size_t pending() override {
        gather();
        return held_.size() - at_ + PortTap::pending();
    }
    bool waitReadable(int timeout_ms) override {
        gather();
        return at_ < held_.size() || PortTap::waitReadable(timeout_ms);
    }
    size_t read(uint8_t* buffer, size_t max) override {
        gather();
        if (at_ == held_.size()) return PortTap::read(buffer, max);
        const size_t n = std::min(max, held_.size() - at_);
        std::memcpy(buffer, held_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    void gather() {
        if (!asked_ || gathered_) return;
        gathered_ = true;
        uint8_t chunk[4096];
        // The sender streams without waiting for us: it stops only at the end or when the pipe stalls.
        while (held_.size() < hold_ && PortTap::waitReadable(3000))
            held_.insert(held_.end(), chunk, chunk + PortTap::read(chunk, sizeof chunk));
    }
    size_t hold_;
    bool asked_ = false, gathered_ = false;
    std::vector<uint8_t> held_;
    size_t at_ = 0;
};

TEST(Receive, ADamagedByteInTheStreamIsAskedAgainWithTheLinksSettingsEvenWhenTheStreamIsQueued) {
    if (!haveSz()) GTEST_SKIP() << "lrzsz (sz) is not installed";
    fxtest::TempDir dir;
    const auto bytes = sample(128 * 1024);
    fxtest::writeFile(dir / "CLAMPMEM.STD", bytes);
    // One byte in about every 48 kB of what sz sends is changed or dropped, the first past its first 24 kB.
    for (unsigned seed : {1u, 2u, 3u}) {
        for (bool queued : {false, true}) {
            fxtest::NoisyRelay sz({{"sz", "-q", "CLAMPMEM.STD"}, dir.path()}, fxtest::Noise{},
                                  fxtest::Noise{48000, -1, seed}, dir / "sz.log");
            std::unique_ptr<fx::comm::Port> port = sz.takePort();
            if (queued) port = std::make_unique<BufferedLine>(std::move(port), 120 * 1024);
            const fs::path chosen = dir / "mine.std";
            {
                PeerPort served(std::move(port));
                fieldkit::TCommunication link;
                ASSERT_EQ(link.Connect(fieldkit::TCommPar{}), 1);
                View view;
                EXPECT_EQ(link.ReceiveFile(chosen.string(), &view), 1) << seed << " " << queued;
            }
            EXPECT_EQ(sz.wait(nullptr, 60), 0) << fxtest::readText(dir / "sz.log");
            ASSERT_TRUE(fs::exists(chosen)) << seed << " " << queued;
            EXPECT_EQ(fxtest::readFile(chosen), bytes) << seed << " " << queued;
            fs::remove(chosen);
        }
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

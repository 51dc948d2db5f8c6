// Zmodem against lrzsz through a line that flips and drops bytes, both ways, at several levels of noise, and
// through a line that falls silent.

#include "noisy_relay.h"
#include "platform/comm/zmodem.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace zm = fx::comm::zmodem;
using fxtest::Bytes;
using fxtest::Noise;

namespace {

Bytes randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& v : b) v = static_cast<uint8_t>(gen());
    return b;
}

bool haveLrzsz() { return fxtest::havePeer("sz") && fxtest::havePeer("rz"); }

// The link's own settings: the sender tolerates 5 errors in a row, the receiver 20, each after 10 s of silence
// at most (a busy machine may hold lrzsz back for seconds).
zm::Options sending() {
    zm::Options o;
    o.retries = 5;
    return o;
}
zm::Options receiving() {
    zm::Options o;
    o.retries = 20;
    return o;
}

struct Level {
    const char* name;
    int64_t dataEvery;    // damage on the data's way
    int64_t controlEvery; // damage on the way of the headers that answer it
};

class ZmodemNoise : public ::testing::TestWithParam<Level> {};

} // namespace

TEST_P(ZmodemNoise, AnUploadToRzArrivesWhole) {
    if (!haveLrzsz()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    const Level level = GetParam();
    for (unsigned seed : {1u, 2u}) {
        fxtest::TempDir dir;
        std::filesystem::create_directory(dir / "device");
        const Bytes content = randomBytes(1 << 20, seed);
        fxtest::writeFile(dir / "upload.bin", content);
        fxtest::NoisyRelay rz({{"rz", "-q"}, dir / "device"}, Noise{level.dataEvery, -1, seed},
                              Noise{level.controlEvery, -1, seed + 100}, dir / "rz.log");
        auto port = rz.takePort();
        ASSERT_TRUE(port);
        zm::Events events;
        const int r = zm::send(*port, (dir / "upload.bin").string(), sending(), events);
        EXPECT_EQ(r, 0) << "seed " << seed;
        if (r != 0) zm::writeCancel(*port);
        port.reset();
        EXPECT_EQ(rz.wait(), 0) << fxtest::readText(dir / "rz.log");
        EXPECT_EQ(fxtest::readFile(dir / "device" / "upload.bin"), content) << "seed " << seed;
    }
}

TEST_P(ZmodemNoise, ADownloadFromSzArrivesWhole) {
    if (!haveLrzsz()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    const Level level = GetParam();
    for (unsigned seed : {1u, 2u}) {
        fxtest::TempDir dir;
        const Bytes content = randomBytes(1 << 20, seed);
        fxtest::writeFile(dir / "offered.bin", content);
        fxtest::NoisyRelay sz({{"sz", "-q", "offered.bin"}, dir.path()}, Noise{level.controlEvery, -1, seed + 100},
                              Noise{level.dataEvery, -1, seed}, dir / "sz.log");
        auto port = sz.takePort();
        ASSERT_TRUE(port);
        zm::Events events;
        const int r = zm::receive(*port, (dir / "local.bin").string(), receiving(), events);
        EXPECT_EQ(r, 0) << "seed " << seed;
        if (r != 0) zm::writeCancel(*port);
        port.reset();
        EXPECT_EQ(sz.wait(), 0) << fxtest::readText(dir / "sz.log");
        EXPECT_EQ(fxtest::readFile(dir / "local.bin"), content) << "seed " << seed;
    }
}

// 4 and 12 damaged bytes in each MiB of data, and one in every 4 or 2 KiB of headers the other way; heavier
// noise, where a peer's own limits decide, is measured in bench/link_zmodem.
INSTANTIATE_TEST_SUITE_P(Levels, ZmodemNoise,
                         ::testing::Values(Level{"Clean", 0, 0}, Level{"Light", 262144, 4096},
                                           Level{"Moderate", 87381, 2048}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZmodemSilence, AReceiverThatFallsSilentFailsTheUploadAndNeverPassesForSuccess) {
    if (!haveLrzsz()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    fxtest::TempDir dir;
    std::filesystem::create_directory(dir / "device");
    fxtest::writeFile(dir / "upload.bin", randomBytes(1 << 20, 9));
    // rz's answers stop after its first few headers.
    fxtest::NoisyRelay rz({{"rz", "-q"}, dir / "device"}, Noise{}, Noise{0, 200, 1}, dir / "rz.log");
    auto port = rz.takePort();
    ASSERT_TRUE(port);
    zm::Options options = sending();
    options.timeout_ms = 300;
    zm::Events events;
    const int r = zm::send(*port, (dir / "upload.bin").string(), options, events);
    EXPECT_TRUE(r == zm::kTimeout || r == zm::kRetries) << r;
}

TEST(ZmodemSilence, ASenderThatFallsSilentFailsTheDownloadAndLeavesTheOlderFileWhole) {
    if (!haveLrzsz()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    fxtest::TempDir dir;
    fxtest::writeFile(dir / "offered.bin", randomBytes(1 << 20, 9));
    fxtest::writeText(dir / "local.bin", "the older file");
    // sz's data stops a third of the way.
    fxtest::NoisyRelay sz({{"sz", "-q", "offered.bin"}, dir.path()}, Noise{}, Noise{0, 350000, 1}, dir / "sz.log");
    auto port = sz.takePort();
    ASSERT_TRUE(port);
    zm::Options options = receiving();
    options.timeout_ms = 300;
    options.retries = 3;
    zm::Events events;
    const int r = zm::receive(*port, (dir / "local.bin").string(), options, events);
    EXPECT_TRUE(r == zm::kTimeout || r == zm::kRetries) << r;
    EXPECT_EQ(fxtest::readText(dir / "local.bin"), "the older file");
    std::set<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries.insert(e.path().filename().string());
    EXPECT_EQ(entries, (std::set<std::string>{"local.bin", "offered.bin", "sz.log"})) << "no partial file beside it";
}

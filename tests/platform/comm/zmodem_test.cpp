// Zmodem against lrzsz on a pseudo-terminal, and against scripted bytes on a memory line.

#include "platform/comm/memory_port.h"
#include "platform/comm/zmodem.h"
#include "platform/clock.h"
#include "pty_peer.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include <sys/stat.h>

namespace zm = fx::comm::zmodem;
using fxtest::Bytes;

namespace {

// Keeps what a transfer reports so that a test can check it afterwards. The starting values cannot
// come from a real report: last is -1 until the first progress, and total is -2 until started is
// called.
struct Recorder : zm::Events {
    int64_t last = -1, total = -2;
    std::string name;
    int64_t abortAfter = -1;
    std::vector<std::string> lines;
    // Runs inside the transfer's own progress call, so a test can change or inspect the disk while
    // the file is still arriving.
    std::function<void(int64_t)> onProgress;
    void started(std::string_view n, int64_t size) override {
        name = std::string(n);
        total = size;
    }
    void progress(int64_t done, int64_t) override {
        last = done;
        if (onProgress) onProgress(done);
    }
    void log(std::string_view line) override { lines.emplace_back(line); }
    // With abortAfter at 100000, a last of 99999 still answers 0 and the first report at or past
    // 100000 answers kAborted. A negative abortAfter turns this off.
    int abortCode() override { return abortAfter >= 0 && last >= abortAfter ? zm::kAborted : 0; }
};

// The same kind gives the same bytes on each call; the cancel test relies on this when it builds
// the content again to compare. A kind not named here falls through to 1 MiB of pseudo-random
// bytes.
Bytes sample(const std::string& kind) {
    if (kind == "empty") return {};
    if (kind == "one") return {0x42};
    if (kind == "escapes") {
        // Every byte Zmodem must escape, the CR that follows '@', and runs of CAN that look like a cancel.
        Bytes b;
        // 3000 rounds of 14 bytes and the 12 CAN below make 42012 bytes.
        for (int i = 0; i < 3000; ++i)
            for (uint8_t c : std::initializer_list<uint8_t>{0x18, 0x11, 0x13, 0x91, 0x93, 0x10, 0x90, 0x98, '@', 0x0d, 0x8d, 0x7f, 0xff, '*'})
                b.push_back(c);
        b.insert(b.end(), 12, 0x18);
        return b;
    }
    // The seed is the length of the kind's name, 6 for "random", so a failing run can be repeated
    // with the same bytes.
    std::mt19937 gen(static_cast<unsigned>(kind.size()));
    Bytes b(1 << 20);
    for (auto& v : b) v = static_cast<uint8_t>(gen());
    return b;
}

bool haveLrzsz() { return fxtest::havePeer("sz") && fxtest::havePeer("rz"); }

struct Case {
    const char* kind;
    bool halfDuplex;
};

class ZmodemLrzsz : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(ZmodemLrzsz, ReceivesWhatSzSendsByteForByte) {
    if (!haveLrzsz()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    fxtest::TempDir dir;
    const Bytes content = sample(GetParam().kind);
    fxtest::writeFile(dir / "offered.bin", content);
    fxtest::PtyPeer sz({"sz", "-q", "offered.bin"}, dir.path(), dir / "sz.log");
    auto port = sz.takePort();
    ASSERT_TRUE(port);
    zm::Options options;
    options.retries = 20;
    options.halfDuplex = GetParam().halfDuplex;
    Recorder events;
    EXPECT_EQ(zm::receive(*port, (dir / "local.bin").string(), options, events), 0);
    EXPECT_EQ(sz.wait(), 0) << fxtest::readText(dir / "sz.log");
    EXPECT_EQ(fxtest::readFile(dir / "local.bin"), content);
    // The offered name shows up only in the events; the file itself is written under the path
    // given to receive.
    EXPECT_EQ(events.name, "offered.bin");
    EXPECT_EQ(events.total, static_cast<int64_t>(content.size()));
    // For an empty file receive need not report progress, and last may still be -1.
    if (!content.empty()) {
        EXPECT_EQ(events.last, static_cast<int64_t>(content.size()));
    }
}

TEST_P(ZmodemLrzsz, SendsToRzByteForByte) {
    if (!haveLrzsz()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    fxtest::TempDir dir;
    std::filesystem::create_directory(dir / "rz");
    const Bytes content = sample(GetParam().kind);
    fxtest::writeFile(dir / "upload.bin", content);
    // An older file of that name on the device is replaced (ZF1 clobber).
    fxtest::writeText(dir / "rz" / "upload.bin", "older contents");
    fxtest::PtyPeer rz({"rz", "-q"}, dir / "rz", dir / "rz.log");
    auto port = rz.takePort();
    ASSERT_TRUE(port);
    zm::Options options;
    options.retries = 5;
    options.halfDuplex = GetParam().halfDuplex;
    Recorder events;
    EXPECT_EQ(zm::send(*port, (dir / "upload.bin").string(), options, events), 0);
    // rz has to end before its file is read, or the comparison could meet a file still being
    // written.
    EXPECT_EQ(rz.wait(), 0) << fxtest::readText(dir / "rz.log");
    EXPECT_EQ(fxtest::readFile(dir / "rz" / "upload.bin"), content);
    // This holds for the empty file too: send has to report progress 0, or last would still be -1.
    EXPECT_EQ(events.last, static_cast<int64_t>(content.size()));
}

// rz -e asks for every control character escaped and drops any that arrives bare, the CR of a line end included.
TEST(ZmodemLrzszEscapes, SendsToRzThatAsksForEveryControlCharacterEscaped) {
    if (!haveLrzsz()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    fxtest::TempDir dir;
    std::filesystem::create_directory(dir / "rz");
    Bytes content = sample("escapes");
    // Adds each of the 256 byte values in order, 64 times, so control characters outside the
    // escapes sample are covered as well.
    for (int round = 0; round < 64; ++round)
        for (int c = 0; c < 256; ++c) content.push_back(static_cast<uint8_t>(c));
    fxtest::writeFile(dir / "upload.bin", content);
    fxtest::PtyPeer rz({"rz", "-q", "-e"}, dir / "rz", dir / "rz.log");
    auto port = rz.takePort();
    ASSERT_TRUE(port);
    zm::Options options;
    options.retries = 2;
    Recorder events;
    EXPECT_EQ(zm::send(*port, (dir / "upload.bin").string(), options, events), 0);
    EXPECT_EQ(rz.wait(), 0) << fxtest::readText(dir / "rz.log");
    EXPECT_EQ(fxtest::readFile(dir / "rz" / "upload.bin"), content);
    // A control character sent bare would be dropped by rz and could still be made good by a
    // resend, leaving the file whole. The absence of a repositioning line shows that the first
    // pass was right.
    EXPECT_EQ(std::count_if(events.lines.begin(), events.lines.end(),
                            [](const std::string& l) { return l.rfind("Repositioning", 0) == 0; }),
              0);
}

INSTANTIATE_TEST_SUITE_P(Files, ZmodemLrzsz,
                         ::testing::Values(Case{"empty", false}, Case{"one", false}, Case{"random", false},
                                           Case{"escapes", false}, Case{"one", true}, Case{"random", true},
                                           Case{"escapes", true}),
                         [](const auto& info) {
                             // The suffix keeps the names apart where a kind runs in both modes,
                             // as in oneFullDuplex and oneHalfDuplex; gtest wants unique names.
                             return std::string(info.param.kind) + (info.param.halfDuplex ? "HalfDuplex" : "FullDuplex");
                         });

TEST(ZmodemLrzszNames, AnnouncedPathsNeverChooseWhereTheFileGoes) {
    if (!haveLrzsz()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    fxtest::TempDir dir;
    std::filesystem::create_directories(dir / "device" / "sub");
    fxtest::writeText(dir / "device" / "x", "payload of x");
    // One path climbs out of the sender's directory and one is absolute. Both name device/x, since
    // sz runs in device/sub, and -f makes sz announce the path and not just the file name.
    for (const std::string& announced : {std::string("../x"), (dir / "device" / "x").string()}) {
        fxtest::PtyPeer sz({"sz", "-q", "-f", announced}, dir / "device" / "sub", dir / "sz.log");
        auto port = sz.takePort();
        ASSERT_TRUE(port);
        Recorder events;
        // Removes the first round's result, so the second round cannot pass on an old file.
        std::filesystem::remove(dir / "local.txt");
        EXPECT_EQ(zm::receive(*port, (dir / "local.txt").string(), zm::Options{}, events), 0);
        EXPECT_EQ(sz.wait(), 0);
        EXPECT_EQ(fxtest::readText(dir / "local.txt"), "payload of x");
        EXPECT_NE(events.name.find('x'), std::string::npos) << "the sender did announce a path";
    }
    // Nothing appeared beside the local file.
    std::set<std::string> entries;
    // The walk covers the whole tree, so a file written at an announced path inside it would show
    // up as an extra entry.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        entries.insert(std::filesystem::relative(e.path(), dir.path()).string());
    EXPECT_EQ(entries, (std::set<std::string>{"device", "device/sub", "device/x", "local.txt", "sz.log"}));
}

// Lists files and directories at all depths, relative to dir. A set makes the comparison
// independent of the order in which the directory is read.
std::set<std::string> entriesOf(const std::filesystem::path& dir) {
    std::set<std::string> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        entries.insert(std::filesystem::relative(e.path(), dir).string());
    return entries;
}

// A cancelled receive leaves the older file as it was, or, when asked, replaces it with what arrived.
TEST(ZmodemLrzszCancel, AnAbortMidTransferStopsWithItsCodeAndTheSenderFails) {
    if (!haveLrzsz()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        fxtest::TempDir dir;
        fxtest::writeFile(dir / "big.bin", sample("random"));
        fxtest::writeText(dir / "local.bin", "older contents");
        fxtest::PtyPeer sz({"sz", "-q", "big.bin"}, dir.path(), dir / "sz.log");
        auto port = sz.takePort();
        ASSERT_TRUE(port);
        Recorder events;
        // The content is 1048576 bytes, so the abort comes well after the first data and well
        // before the end.
        events.abortAfter = 100000;
        zm::Options options;
        options.keepCancelled = keep;
        EXPECT_EQ(zm::receive(*port, (dir / "local.bin").string(), options, events), zm::kAborted);
        zm::writeCancel(*port);
        // The sender reads the cancel once it can write again: drain the line until it has gone.
        uint8_t sink[4096];
        // sz may be blocked writing to a full line, and wait here would then hang for good. So the
        // loop polls with exited, which does not block, and keeps reading to make room.
        while (!sz.exited()) {
            port->waitReadable(100);
            port->read(sink, sizeof sink);
        }
        // exited has already reaped sz, so this returns the stored status. A death by signal
        // counts as failure too, since it is stored as -1.
        EXPECT_NE(sz.wait(), 0);
        if (keep) {
            const Bytes kept = fxtest::readFile(dir / "local.bin");
            EXPECT_GE(kept.size(), 100000u);
            EXPECT_LT(kept.size(), 1u << 20);
            EXPECT_EQ(static_cast<int64_t>(kept.size()), events.last) << "all that arrived, nothing held back";
            const Bytes whole = sample("random");
            // The kept part must be an exact prefix of the content; the size check above rules out
            // kept being longer than whole.
            EXPECT_TRUE(std::equal(kept.begin(), kept.end(), whole.begin()));
        } else {
            EXPECT_EQ(fxtest::readText(dir / "local.bin"), "older contents");
        }
        // In both rounds the partial file must be gone under its working name, whether it was
        // dropped or became local.bin.
        EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"big.bin", "local.bin", "sz.log"}));
    }
}

// A sender's name may hold a line end and an escape sequence: the log shows them escaped, and cuts a long name.
TEST(ZmodemLrzszNames, LineEndsAndEscapesInAnAnnouncedNameReachNoLogLine) {
    if (!haveLrzsz()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    // Written raw, this name would put a log line of its own on the screen, one that claims a
    // finished transfer.
    const std::string forged = "a\r\nReceived 999999 bytes\x1b[2J\x1b]0;owned\x07.bin";
    // A lone 0x9B is the 8-bit escape; inside the UTF-8 of a letter (U+011B) it is that letter.
    const std::string eightBit = "caf\xc3\xa9 \xc4\x9b\x9b[2J.bin";
    // The 250 letters stay under the usual limit of 255 bytes for a file name, so the file can be
    // created and the cut is left to the receiver.
    for (const std::string& name : {forged, eightBit, std::string(250, 'n')}) {
        fxtest::TempDir dir;
        std::filesystem::create_directory(dir / "device");
        fxtest::writeText(dir / "device" / name, "payload");
        fxtest::PtyPeer sz({"sz", "-q", name}, dir / "device", dir / "sz.log");
        auto port = sz.takePort();
        ASSERT_TRUE(port);
        Recorder events;
        EXPECT_EQ(zm::receive(*port, (dir / "local.bin").string(), zm::Options{}, events), 0);
        EXPECT_EQ(sz.wait(), 0);
        EXPECT_EQ(fxtest::readText(dir / "local.bin"), "payload");
        ASSERT_FALSE(events.lines.empty());
        for (const auto& line : events.lines) {
            // The cast matters where char is signed: the UTF-8 bytes of a letter would be negative
            // there and would count as below 0x20.
            EXPECT_EQ(std::count_if(line.begin(), line.end(), [](char c) { return uint8_t(c) < 0x20 || c == 0x7f; }), 0)
                << line;
            EXPECT_NE(line, "Received 999999 bytes");
            EXPECT_LE(line.size(), 120u) << line;
        }
        EXPECT_EQ(std::count_if(events.name.begin(), events.name.end(), [](char c) { return uint8_t(c) < 0x20; }), 0);
        if (name == forged) {
            EXPECT_EQ(events.lines[1], "Receiving a\\x0D\\x0AReceived 999999 bytes\\x1B[2J\\x1B]0;owned\\x07.bin");
        } else if (name == eightBit) {
            EXPECT_EQ(events.lines[1], "Receiving caf\xc3\xa9 \xc4\x9b\\x9B[2J.bin");
            EXPECT_EQ(events.name, "caf\xc3\xa9 \xc4\x9b\\x9B[2J.bin");
        } else {
            // 96 letters and three dots make 99 characters; with "Receiving " in front that is
            // 109, within the 120 allowed for a log line.
            EXPECT_EQ(events.name, std::string(96, 'n') + "...");
        }
        EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"device", "device/" + name, "local.bin", "sz.log"}));
    }
}

// Another account re-plants a link at the target while the file arrives: the link is replaced, its target never
// written; and a file asked for with mode 0600 is never readable by others on its way, whatever the umask.
TEST(ZmodemLrzszTarget, ALinkPlantedDuringTheTransferIsReplacedAndTheModeHoldsFromTheFirstByte) {
    if (!haveLrzsz()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    fxtest::TempDir dir, elsewhere;
    const Bytes content = sample("random");
    fxtest::writeFile(dir / "offered.bin", content);
    fxtest::writeText(elsewhere / "victim", "victim's own");
    const auto target = dir / "save" / "local.bin";
    // The target gets a directory of its own, so the scan during the transfer meets only the
    // planted link and what receive creates there.
    std::filesystem::create_directory(dir / "save");
    fxtest::PtyPeer sz({"sz", "-q", "offered.bin"}, dir.path(), dir / "sz.log");
    auto port = sz.takePort();
    ASSERT_TRUE(port);
    Recorder events;
    mode_t seen = 0;
    int polls = 0;
    // Each progress report plants the link anew, so it is in place whenever receive comes to put
    // its file there. The error codes are ignored, since on the first call there may be nothing to
    // remove.
    events.onProgress = [&](int64_t) {
        std::error_code ec;
        std::filesystem::remove(target, ec);
        std::filesystem::create_symlink(elsewhere / "victim", target, ec);
        for (const auto& e : std::filesystem::directory_iterator(dir / "save")) {
            struct stat st {};
            // lstat looks at the link itself, so the planted link is passed over and the victim's
            // mode is never mixed in.
            if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                // The modes are joined with OR, so one loose moment is remembered: 0644 seen once
                // and 0600 afterwards still gives 0644.
                seen |= st.st_mode & 0777;
                ++polls;
            }
        }
    };
    zm::Options options;
    options.mode = 0600;
    // A usual umask would hide a file created too open: 0666 under a mask of 077 looks like 0600.
    // The mask belongs to the whole process, so it is put back before any check can fail.
    const mode_t mask = ::umask(0);
    const int result = zm::receive(*port, target.string(), options, events);
    ::umask(mask);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sz.wait(), 0);
    // Shows that the scan did meet a regular file during the transfer, so the mode check below
    // speaks of something.
    EXPECT_GT(polls, 0);
    EXPECT_EQ(seen, 0600u);
    EXPECT_EQ(fxtest::readText(elsewhere / "victim"), "victim's own");
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(fxtest::readFile(target), content);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(entriesOf(dir / "save"), std::set<std::string>{"local.bin"});
    EXPECT_EQ(entriesOf(elsewhere.path()), std::set<std::string>{"victim"});
}

// Scripted lines: exact header bytes, silence and garbage on the manual clock.

TEST(ZmodemWire, TheReceiverOpensWithTheHexZrinitOfItsDuplex) {
    // Waits on a memory line move this clock, so full timeouts pass without real waiting.
    fx::clock::Manual clock;
    for (bool half : {false, true}) {
        auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
        auto port = line->open();
        zm::Options options;
        options.halfDuplex = half;
        options.retries = 2;
        zm::Events quiet;
        fxtest::TempDir dir;
        EXPECT_EQ(zm::receive(*port, (dir / "f").string(), options, quiet), zm::kTimeout);
        // Each literal is broken after \x18 because the B that follows is a hex digit and would be
        // read as part of the escape. After the B come the type 01, four data bytes and the CRC,
        // all in hex.
        const std::string frame = half ? std::string("**\x18" "B0100040020" "52f3\r\x8a\x11")
                                       : std::string("**\x18" "B0100000023" "be50\r\x8a\x11");
        const std::string all = line->writtenText();
        ASSERT_GE(all.size(), frame.size());
        EXPECT_EQ(all.substr(0, frame.size()), frame);
        // The first try and two retries, each after the full silence.
        EXPECT_EQ(line->writes().size(), 3u);
        EXPECT_EQ(line->writes()[2].at_ms - line->writes()[1].at_ms, options.timeout_ms);
    }
}

namespace {
// CRC-16/XMODEM, bit by bit.
uint16_t crc16Xmodem(const std::string& bytes) {
    // Starts at 0, takes the high bit first and has no final XOR. For the single byte 0x01 the
    // register starts at 0x0100, seven shifts make it 0x8000, and the eighth pushes the bit out
    // and leaves 0x1021. Being separate from zm::crc16, it gives the scripted frames a check that
    // does not depend on the code under test.
    uint16_t crc = 0;
    for (unsigned char c : bytes) {
        crc ^= static_cast<uint16_t>(c << 8);
        for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}
// A hex header as a sender writes it: type and four bytes, their CRC, CR LF, XON but after ZFIN and ZACK.
std::string hexFrame(int type, uint32_t pos = 0) {
    // The position goes lowest byte first, so 0x1234 becomes 34 12 00 00, while the CRC below goes
    // high byte first.
    std::string raw{char(type), char(pos), char(pos >> 8), char(pos >> 16), char(pos >> 24)};
    const uint16_t crc = crc16Xmodem(raw);
    raw += char(crc >> 8);
    raw += char(crc);
    static const char* digits = "0123456789abcdef";
    std::string out = "**\x18" "B";
    // Each byte becomes two lowercase digits: hexFrame(8) carries 08, then 00000000, then the CRC
    // 022d.
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    out += "\r\x8a";
    if (type != 8 && type != 3) out += '\x11';
    return out;
}
// A ZCRCW data subpacket of plain bytes (nothing to escape), its CRC escaped where it must be.
std::string subpacketW(const std::string& data) {
    // The CRC covers the data and the closing 'k', but not the \x18 in front of it.
    const uint16_t crc = crc16Xmodem(data + 'k');
    std::string out = data + "\x18" "k";
    for (unsigned char c : {static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)}) {
        // These two have letters of their own after the \x18. The bytes in the branch below are
        // sent with bit 0x40 flipped, and masking with 0x7f catches their high-bit forms: 0x11
        // goes as 0x51 and 0x91 as 0xd1.
        if (c == 0x7f || c == 0xff) {
            out += "\x18";
            out += c == 0x7f ? 'l' : 'm';
        } else if ((c & 0x7f) == 0x18 || (c & 0x7f) == 0x10 || (c & 0x7f) == 0x11 || (c & 0x7f) == 0x13 ||
                   (c & 0x7f) == 0x0d) {
            out += "\x18";
            out += char(c ^ 0x40);
        } else {
            out += char(c);
        }
    }
    return out;
}
// The type of the hex header a write of ours begins with, or -1.
int writtenType(const Bytes& w) {
    const std::string t(w.begin(), w.end());
    const size_t at = t.find("**\x18" "B");
    // The mark is four characters long, so the type's two digits stand at at + 4; a write cut off
    // before them gives -1. They are read as hex, so "0b" is 11.
    return at == std::string::npos || at + 6 > t.size() ? -1 : std::stoi(t.substr(at + 4, 2), nullptr, 16);
}
} // namespace

// The session's close on a direct line: the receiver answers ZFIN with its own and eats the sender's "OO", but a
// sender that throws its "OO" away (as sz can, leaving) holds it only briefly, the file already whole.
TEST(ZmodemWire, TheCloseEatsTheOverAndOutButWaitsForItOnlyBriefly) {
    for (bool saysOverAndOut : {true, false}) {
        fx::clock::Manual clock;
        auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
        int rinits = 0;
        int64_t ourFin_ms = -1;
        // Plays the sender, driven by the receiver's own writes. The order is ZRINIT, file offer,
        // ZRPOS, end of file, second ZRINIT, ZFIN, and the receiver's ZFIN in answer.
        line->respond([&](fx::comm::MemoryLine& l, const Bytes& w) {
            switch (writtenType(w)) {
            case 1: // ZRINIT: the file offered (an empty one), then, after its end, the session closed
                // The length 8 is given because the data holds NULs, at which a plain conversion
                // would stop. The literal is split so that the digit 0, the file's size, is not
                // read as part of the \0 before it.
                l.feed(++rinits == 1 ? hexFrame(4) + subpacketW(std::string("f.bin\0" "0\0", 8)) : hexFrame(8));
                break;
            case 9: l.feed(hexFrame(11, 0)); break; // ZRPOS 0: the file's end at once
            case 8: // our ZFIN
                // Taken from the same manual clock the line moves, so the difference checked below
                // is the exact time receive waited.
                ourFin_ms = fx::clock::now_ms();
                if (saysOverAndOut) l.feed("OO");
                break;
            default: break;
            }
        });
        auto port = line->open();
        zm::Options options;
        Recorder events;
        fxtest::TempDir dir;
        ASSERT_EQ(zm::receive(*port, (dir / "f").string(), options, events), 0) << saysOverAndOut;
        EXPECT_TRUE(std::filesystem::exists(dir / "f"));
        EXPECT_EQ(std::filesystem::file_size(dir / "f"), 0u);
        ASSERT_GE(ourFin_ms, 0);
        // Holds with and without the "OO": a silent sender may cost at most this wait, and the
        // result is still 0.
        EXPECT_LE(fx::clock::now_ms() - ourFin_ms, zm::kOverAndOut_ms) << saysOverAndOut;
        // An "OO" left on the line would be taken as input by whoever reads it next.
        EXPECT_EQ(line->unread(), 0u) << saysOverAndOut;
    }
}

TEST(ZmodemWire, GarbageAndBadChecksumsFailWithAnErrorNeverSuccess) {
    fx::clock::Manual clock;
    struct Bad {
        const char* what;
        std::string bytes;
    };
    const std::vector<Bad> cases = {
        {"hex header with a wrong CRC", std::string("**\x18" "B0400000000" "ffff\r\x8a")},
        {"noise", std::string(5000, 'x')},
        {"peer cancel", std::string(8, '\x18')},
    };
    for (const auto& c : cases) {
        auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
        // The same bytes answer each write of the receiver, so its retries meet them again and
        // cannot succeed by chance.
        line->respond([&](fx::comm::MemoryLine& l, const Bytes&) { l.feed(c.bytes); });
        auto port = line->open();
        zm::Options options;
        options.retries = 3;
        zm::Events quiet;
        fxtest::TempDir dir;
        const int r = zm::receive(*port, (dir / "f").string(), options, quiet);
        // The cases may fail for different reasons, so only the sign is checked: an error is
        // negative and success is 0.
        EXPECT_LT(r, 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "f")) << c.what;
    }
}

TEST(ZmodemWire, CancelSequenceIsEightCanTenBackspacesAndANul) {
    auto line = std::make_shared<fx::comm::MemoryLine>();
    auto port = line->open();
    zm::writeCancel(*port);
    // 8 + 10 + 1 makes 19 bytes. All start as backspaces, then the first eight become CAN and the
    // last one NUL, which leaves ten backspaces between.
    Bytes expected(19, 0x08);
    std::fill_n(expected.begin(), 8, 0x18);
    expected.back() = 0;
    EXPECT_EQ(line->written(), expected);
}

TEST(ZmodemWire, Crc16IsTheXmodemCrc) {
    // An array of characters and not a string literal, whose closing NUL sizeof would count as a
    // tenth byte. 0x31C3 is the standard check value of this CRC for these nine digits.
    const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(zm::crc16(text, sizeof text), 0x31C3);
}

// The Kolvane driver against a meter scripted on a memory line: request frames, the coil-started uploads with
// their retries and waits on the manual clock, the windowed download and the live values.

#include "comms/devices/CDeviceKolvane.h"

#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkClock.h"
#include "platform/comm/modbus_crc.h"
#include "tests/support/fxtest.h"

#include "kvr_bench.h"

#include <gtest/gtest.h>

#include <map>

using namespace kvrtest;
using fx::comm::Bytes;

namespace {

Bytes withCrc(Bytes b) {
    const uint16_t c = fx::comm::modbusCrc(b.data(), b.size());
    b.push_back(uint8_t(c & 0xFF));
    b.push_back(uint8_t(c >> 8));
    return b;
}

void be32(Bytes& b, int64_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(uint64_t(v) >> s));
}

// A meter at address 7: input registers by the start register of a read, coils that start an upload line after
// a delay, and writes of registers echoed. Everything it is sent is kept.
struct Meter : Bench {
    ScriptedLink files{link};
    std::map<int, Bytes> registers;  // data bytes of a function 0x04 read by its start register
    bool answerFirmware = true;
    std::deque<int> lineDelays_ms;   // per coil write: when the upload line comes (-1: never)
    std::vector<Bytes> frames;
    std::function<void()> onWrite;   // called after every request
    std::unique_ptr<CDeviceKolvane> driver;

    Meter() {
        registers[769] = {0, 12, 0, 0}; // firmware 1.2
        registers[33] = {0, 1};         // the windowed files prepared
        line->respond([this](fx::comm::MemoryLine& l, const Bytes& w) {
            frames.push_back(w);
            if (onWrite) onWrite();
            if (w.size() < 8 || w[0] != 7) return;
            const int reg = w[2] << 8 | w[3];
            if (w[1] == 0x04) {
                if (reg == 769 && !answerFirmware) return;
                auto it = registers.find(reg);
                if (it == registers.end()) return;
                Bytes r = {7, 4, uint8_t(it->second.size())};
                r.insert(r.end(), it->second.begin(), it->second.end());
                r = withCrc(r);
                l.feed(std::string(r.begin(), r.end()));
            } else if (w[1] == 0x10) {
                const Bytes r = withCrc({7, 0x10, w[2], w[3], w[4], w[5]});
                l.feed(std::string(r.begin(), r.end()));
            } else if (w[1] == 0x05 && reg >= 0x4015 && reg <= 0x4018) {
                const int delay = lineDelays_ms.empty() ? 0 : lineDelays_ms.front();
                if (!lineDelays_ms.empty()) lineDelays_ms.pop_front();
                if (delay >= 0) l.feedAt(clock.now_ms() + delay, "ZMODEM KLE\r\n");
            }
        });
        KolvaneFamily().run = true;
        driver = std::make_unique<CDeviceKolvane>(device, files);
    }
    ~Meter() {
        KolvaneFamily().link = nullptr;
        KolvaneFamily().run = true;
    }
    // The frames sent of one function and register.
    int count(int function, int reg) const {
        int n = 0;
        for (const Bytes& f : frames) n += f.size() >= 4 && f[1] == function && (f[2] << 8 | f[3]) == reg;
        return n;
    }
    std::string messages5007() const {
        std::string all;
        for (const auto& m : messages.messages) all += m.text + "|";
        return all;
    }
};

} // namespace

TEST(CDeviceKolvane, RequestFramesComeFromTheTable) {
    Meter m;
    uint8_t reply[256] = {};
    EXPECT_FALSE(CDeviceKolvane::SendRequest(51, nullptr, reply, 4000));
    EXPECT_TRUE(m.frames.empty());

    // A coil: written, no reply read, no time spent (the frame leaves with the next use of the line).
    const int64_t before = m.clock.now_ms();
    EXPECT_TRUE(CDeviceKolvane::SendRequest(0, nullptr, reply, 4000));
    EXPECT_EQ(m.clock.now_ms(), before);
    const auto writes = m.line->writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().bytes, withCrc({0x07, 0x05, 0x40, 0x15, 0xFF, 0x00}));

    // Firmware, register 769, two registers; the reply's data from byte 3.
    EXPECT_TRUE(CDeviceKolvane::SendRequest(5, nullptr, reply, 4000));
    ASSERT_EQ(m.frames.size(), 2u);
    EXPECT_EQ(m.frames[0], withCrc({0x07, 0x05, 0x40, 0x15, 0xFF, 0x00}));
    EXPECT_EQ(m.frames[1], withCrc({0x07, 0x04, 0x03, 0x01, 0x00, 0x02}));
    EXPECT_EQ(reply[4], 12);

    // A reply with its CRC bytes swapped fails.
    m.line->respond([](fx::comm::MemoryLine& l, const Bytes&) {
        Bytes r = withCrc({7, 4, 4, 0, 12, 0, 0});
        std::swap(r[7], r[8]);
        l.feed(std::string(r.begin(), r.end()));
    });
    EXPECT_FALSE(CDeviceKolvane::SendRequest(5, nullptr, reply, 4000));
}

TEST(CDeviceKolvane, ConnectWaitsTwoSecondsOrReports5043) {
    {
        // The link is open: 1 after 2000 ms.
        Meter m;
        const int64_t start = m.clock.now_ms();
        EXPECT_EQ(m.driver->Connect(1), 1);
        EXPECT_EQ(m.clock.now_ms() - start, 2000);
        EXPECT_TRUE(m.messages.messages.empty());
    }
    fx::clock::Manual clock;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    fx::comm::setPortOpener([](int, std::string*) { return std::unique_ptr<fx::comm::Port>(); });
    CCfgDevice device{0};
    CDeviceKolvane driver(device);
    EXPECT_EQ(driver.Connect(1), -1);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, GetResourceSource()->LoadText(5043));
    EXPECT_EQ(driver.OpenLink(), -1);
    EXPECT_EQ(messages.messages.size(), 2u);
    driver.Disconnect(true);
    EXPECT_EQ(KolvaneFamily().link, nullptr);
    fx::comm::setPortOpener({});
}

TEST(CDeviceKolvane, EachFileIsStartedByItsCoil) {
    const struct {
        const char* file;
        int coil;
    } files[] = {{"ZFIL_TAR.KLE", 0x4015}, {"ZFL_CORP.KLE", 0x4016}, {"ZFL_CORH.KLE", 0x4017}, {"ZFIL_EVE.KLE", 0x4018}};
    for (const auto& f : files) {
        Meter m;
        m.files.results = {0};
        std::string newest = "kept";
        fxtest::TempDir dir;
        const std::string local = (dir / f.file).string();
        ASSERT_TRUE(m.driver->DownloadFile(local, f.file, newest, true)) << f.file;
        EXPECT_EQ(m.count(0x05, f.coil), 1) << f.file;
        EXPECT_EQ(m.files.received, std::vector<std::string>{local});
        EXPECT_EQ(m.driver->LastTransfer(), TransferResult::Done);
        EXPECT_EQ(newest, "kept");
    }
    Meter m;
    std::string newest = "x";
    EXPECT_FALSE(m.driver->DownloadFile("/nonexistent/a", "ZFIL_TAR.KL", newest, true));
    EXPECT_TRUE(newest.empty());
    EXPECT_NE(m.messages5007().find(GetResourceSource()->LoadText(5007) + " ZFIL_TAR.KL"), std::string::npos);
}

TEST(CDeviceKolvane, UploadLineWaitsAndAttempts) {
    // The first read waits 4000 ms; then up to 20 reads, each after 500 ms: re-read k spans
    // (4000 + 4500 (k - 1) + 500, 4000 + 4500 k].
    const auto inReread = [](int k) { return 4000 + 4500 * (k - 1) + 600; };
    const struct {
        const char* what;
        std::deque<int> delays;
        std::deque<int> transfers;
        bool ok;
        int coils;
        TransferResult result;
        int cause; // the failure's words, after the file and the device (0: none)
    } cases[] = {
        {"a line at once", {0}, {0}, true, 1, TransferResult::Done, 0},
        {"a line on the 19th re-read", {inReread(19)}, {0}, true, 1, TransferResult::Done, 0},
        {"a line only on the 20th re-read fails the attempt", {inReread(20), 0}, {0}, true, 2, TransferResult::Done, 0},
        {"no line three times", {-1, -1, -1, 0}, {0}, true, 4, TransferResult::Done, 0},
        {"no line four times", {-1, -1, -1, -1}, {}, false, 4, TransferResult::Failed, 5150},
        {"a failed transfer is tried again", {0, 0}, {-5, 0}, true, 2, TransferResult::Done, 0},
        {"cancelled from the progress window", {0}, {-901}, true, 1, TransferResult::Cancelled, 0},
        {"cancelled on the modem", {0}, {-847}, true, 1, TransferResult::Cancelled, 0},
        {"four failed transfers", {0, 0, 0, 0}, {-5, -5, -5, -5}, false, 4, TransferResult::Failed, 5152},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Meter m;
        m.device.SetName("Meter 7");
        m.lineDelays_ms = c.delays;
        m.files.results = c.transfers;
        fxtest::TempDir dir;
        std::string newest = "kept";
        EXPECT_EQ(m.driver->DownloadFile((dir / "e").string(), "ZFIL_EVE.KLE", newest, false), c.ok);
        EXPECT_EQ(m.count(0x05, 0x4018), c.coils);
        EXPECT_EQ(m.driver->LastTransfer(), c.result);
        EXPECT_EQ(newest, c.result == TransferResult::Done ? "kept" : "");
        EXPECT_EQ(m.messages5007().find(GetResourceSource()->LoadText(5007)) != std::string::npos, !c.ok);
        if (c.cause) {
            EXPECT_EQ(m.messages5007(), GetResourceSource()->LoadText(5007) + " ZFIL_EVE.KLE (Meter 7): " +
                                            GetResourceSource()->LoadText(c.cause) + "|");
        }
    }
}

TEST(CDeviceKolvane, AnUnansweredPresenceTestCostsElevenRequestsAndTheDownloadStillRuns) {
    Meter m;
    m.answerFirmware = false;
    m.files.results = {0};
    fxtest::TempDir dir;
    std::string newest;
    const int64_t start = m.clock.now_ms();
    int64_t coilAt = -1;
    m.onWrite = [&] {
        if (m.frames.back()[1] == 0x05 && coilAt < 0) coilAt = m.clock.now_ms();
    };
    ASSERT_TRUE(m.driver->DownloadFile((dir / "t").string(), "ZFIL_TAR.KLE", newest, true));
    EXPECT_EQ(m.count(0x04, 769), 11);
    EXPECT_EQ(coilAt - start, 11 * 4000 + 10 * 250);
}

TEST(CDeviceKolvane, DownloadFromSendsTheWindowFirst) {
    Meter m;
    m.files.results = {0};
    SetDialmarkCalendar(fx::datetime::Civil{2026, 12, 17, 8, 30, 5});
    fxtest::TempDir dir;
    std::string newest;
    ASSERT_TRUE(m.driver->DownloadFileFrom((dir / "c").string(), "ZFL_CORH.KLE", "05/03/07 10:00:00", newest, true));
    SetDialmarkCalendar(std::nullopt);
    std::vector<Bytes> window;
    for (const Bytes& f : m.frames)
        if (f[1] != 0x04 || (f[2] << 8 | f[3]) != 769) window.push_back(f);
    ASSERT_EQ(window.size(), 5u);
    EXPECT_EQ(window[0], withCrc({7, 0x10, 0x00, 0x1F, 0x00, 0x03, 0x06, 0x05, 0x03, 0x07, 0x0A, 0x00, 0x00}));
    // The computer's time, as the pause after the first request left it.
    EXPECT_EQ(window[1], withCrc({7, 0x10, 0x00, 0x20, 0x00, 0x03, 0x06, 17, 12, 26, 8, 30, 5}));
    EXPECT_EQ(window[2], withCrc({7, 0x05, 0x40, 0x19, 0xFF, 0x00}));
    EXPECT_EQ(window[3], withCrc({7, 0x04, 0x00, 0x21, 0x00, 0x01}));
    EXPECT_EQ(window[4], withCrc({7, 0x05, 0x40, 0x17, 0xFF, 0x00}));

    // A window the meter does not take: 5007, nothing downloaded.
    Meter silent;
    silent.registers.clear();
    silent.line->respond([](fx::comm::MemoryLine&, const Bytes&) {});
    EXPECT_FALSE(silent.driver->DownloadFileFrom((dir / "c").string(), "ZFL_CORH.KLE", "05/03/07 10:00:00", newest, true));
    EXPECT_TRUE(silent.files.received.empty());
    EXPECT_FALSE(silent.driver->DownloadFileFrom((dir / "c").string(), "ZFL_CORH.KLE", "5/3/7", newest, true));
}

TEST(CDeviceKolvane, LiveCyclesByPage) {
    Meter m;
    Bytes first, second, page1, tariff;
    for (int v : {2301, -2302, 2303}) be32(first, v);
    for (int i = 0; i < 25; ++i) {
        int64_t v = 1000 + i;
        if (i == 4) v = 0;                                   // current of phase 2 is 0
        if (i >= 6 && i <= 8) v = 0x1200 | uint8_t(-95 + i); // power factors: the low byte, signed
        if (i == 24) v = 0x55;
        be32(second, v);
    }
    for (int i = 0; i < 24; ++i) be32(page1, -i);
    for (int i = 0; i < 60; ++i) be32(tariff, i == 0 ? 0xFFFFFFF0LL : i);
    m.registers[2576] = first;
    m.registers[1842] = second;
    m.registers[1794] = page1;
    m.registers[2066] = tariff;
    m.registers[23] = {0x12, 0x34};
    m.registers[774] = {0, 0, 9, 0};
    m.registers[0] = {5, 3, 7, 10, 15, 0};
    LiveRecord record;
    std::string clock;
    record.texts[LiveRecord::kClock] = [&](const std::string& t) { clock = t; };
    std::vector<int> posted;
    record.cycleDone = [&](int r) {
        posted.push_back(r);
        CDeviceKolvane::SwitchPolling();
    };

    record.values[40] = 0;
    m.driver->PollValues(record);
    EXPECT_EQ(posted, std::vector<int>{0});
    const auto& v = record.values;
    EXPECT_DOUBLE_EQ(v[0], 230.1);
    EXPECT_DOUBLE_EQ(v[1], -230.2);
    EXPECT_DOUBLE_EQ(v[4], 100.0);   // value 0 / 10
    EXPECT_DOUBLE_EQ(v[7], 102.2);   // value 22 / 10
    EXPECT_DOUBLE_EQ(v[8], 1.003);   // value 3 / 1000
    EXPECT_DOUBLE_EQ(v[9], 0.0);
    EXPECT_DOUBLE_EQ(v[11], 1.023);  // value 23
    EXPECT_DOUBLE_EQ(v[12], 10.10);  // value 10 / 100
    EXPECT_DOUBLE_EQ(v[24], -0.89);  // low byte of value 6 as signed
    EXPECT_DOUBLE_EQ(v[25], 0.0);    // its current is 0
    EXPECT_DOUBLE_EQ(v[27], 0.85);
    EXPECT_DOUBLE_EQ(v[28], 100.9);
    EXPECT_DOUBLE_EQ(v[37], 9);
    EXPECT_DOUBLE_EQ(v[LiveRecord::kLinkState], 1.0);
    EXPECT_FALSE(clock.empty());

    // Page 3: the tariff values unsigned, the 16-bit value, then the instantaneous values again: two posts in
    // one cycle.
    KolvaneFamily().run = true;
    posted.clear();
    int cycles = 0;
    record.cycleDone = [&](int r) {
        posted.push_back(r);
        if (++cycles == 2) CDeviceKolvane::SwitchPolling();
    };
    record.values[40] = 3;
    m.driver->PollValues(record);
    EXPECT_EQ(posted, (std::vector<int>{0, 0}));
    EXPECT_DOUBLE_EQ(v[88], 4294967280.0);
    EXPECT_DOUBLE_EQ(v[147], 59);
    EXPECT_DOUBLE_EQ(v[148], 0x1234);

    // Page 1 with the clock failing still posts 0; without the page's read the cycle posts 1.
    KolvaneFamily().run = true;
    posted.clear();
    cycles = 0;
    record.values[40] = 1;
    m.registers.erase(0);
    m.driver->PollValues(record);
    EXPECT_EQ(posted, (std::vector<int>{0, 0}));
    EXPECT_DOUBLE_EQ(v[41 + 5], -5);

    // An unknown page only clears entry 39, posts nothing and waits 200 ms a cycle.
    KolvaneFamily().run = true;
    posted.clear();
    record.values[40] = 5;
    int selectors = 0;
    m.onWrite = [&] {
        if (++selectors == 3) CDeviceKolvane::SwitchPolling();
    };
    m.driver->PollValues(record);
    EXPECT_TRUE(posted.empty());
    EXPECT_DOUBLE_EQ(v[LiveRecord::kLinkState], 0.0);
    EXPECT_EQ(m.count(0x04, 774), 1 + 1 + 2 + 3);
}

TEST(CDeviceKolvane, TheWorkerPollsOnceTheWindowIsReadyAndRearmsTheFlag) {
    Meter m;
    m.registers[774] = {0, 0, 1, 0};
    LiveRecord record;
    record.values[40] = 7; // nothing to read: the loop only asks for the page
    std::atomic<int> selectors{0};
    m.onWrite = [&] {
        if (++selectors == 2) CDeviceKolvane::SwitchPolling();
    };
    std::thread worker = CDeviceKolvane::StartMonitoringThread(m.device, record);
    record.ready = true;
    worker.join();
    EXPECT_EQ(selectors.load(), 2);
    EXPECT_TRUE(KolvaneFamily().run.load());
}

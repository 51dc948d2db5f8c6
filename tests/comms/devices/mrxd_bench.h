#pragma once
// An MRXD meter (devsim's libmodbus simulator) on a memory line with a manual clock, a driver for it, record
// files of the meter, and a progress monitor that records every step: for the driver and download tests.

#include "comms/devices/CDeviceMRXD.h"
#include "comms/convert/XCStdFile.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/comm/memory_port.h"
#include "platform/messages.h"
#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"
#include "tools/devsim/mrxdsim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <filesystem>

namespace mrxdtest {


namespace fs = std::filesystem;
using fx::comm::Bytes;
using fx::comm::MemoryLine;

using fxfix::putBe16;
using fxfix::putBe32;
inline uint16_t be16(const Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
inline uint32_t first24(const Bytes& r) { return uint32_t(r[3]) << 16 | uint32_t(r[4]) << 8 | r[5]; }

inline uint32_t word(int y, int m, int d, int h = 0, int mi = 0) { return fxfix::timeWord(y, m, d, h, mi, 0, 1992); }

// An STD file of the meter: one variable (number 3, code 20); record i at 1 March 2015 00:00 + i minutes (wrapped
// memories: the order of the records in memory follows the write position).
inline Bytes stdFile(int records, int position = -1, int recordLength = 10) {
    Bytes b(20, 'T');
    std::fill_n(b.begin(), 10, 'M');
    putBe16(b, recordLength);
    putBe16(b, 0);
    putBe16(b, 1);
    putBe16(b, 3);
    putBe16(b, 0);
    const int p = position < 0 ? records : position;
    for (int slot = 0; slot < records; ++slot) {
        // The slot's age: slots p..n-1 are the oldest after a wrap.
        const int age = p < records ? (slot - p + records) % records : slot;
        putBe32(b, word(2015, 3, 1, age / 60, age % 60));
        putBe32(b, uint32_t(age + 1));
        putBe16(b, 0);
        b.resize(b.size() + size_t(recordLength - 10), 0);
    }
    return b;
}

// An STD file of the meter recording `numbers`, each record i at 1 March 2015 00:00 + i minutes with the value
// i + 1 in every slot (a number not converted, 201, takes a slot of its own): records of 4 n + 6 bytes, as the
// meter states at offset 20.
inline Bytes stdFileOf(const std::vector<int>& numbers, int records) {
    Bytes b(10, 'M');
    b.resize(20, 'T');
    putBe16(b, 4 * int(numbers.size()) + 6);
    putBe16(b, 0);
    putBe16(b, int(numbers.size()));
    for (int n : numbers) putBe16(b, n);
    putBe16(b, 0);
    for (int i = 0; i < records; ++i) {
        putBe32(b, word(2015, 3, 1, i / 60, i % 60));
        for (size_t k = 0; k < numbers.size(); ++k) putBe32(b, uint32_t(i + 1));
        putBe16(b, 0);
    }
    return b;
}

// An event file as the meter keeps it: the 34-byte header (its name, base year 92, check byte), then events of
// a time word, a code and a check byte, one a minute from 1 March 2015 01:00.
inline Bytes eventFile(int events) {
    Bytes b(34, 0);
    const std::string head = "MRXD000001V1.00 STD-PROG.EVE";
    std::copy(head.begin(), head.end(), b.begin());
    b[31] = 92;
    b[33] = fxfix::checkOf(b.data(), 33);
    for (int i = 0; i < events; ++i) {
        Bytes r;
        putBe32(r, word(2015, 3, 1, 1, i));
        r.push_back(uint8_t(i + 1));
        r.push_back(fxfix::checkOf(r.data(), 5));
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

inline std::string text(int id) { return GetResourceSource()->LoadText(id); }

// from, from + 1, ..., to: the values of saved() for those ages + 1.
inline std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

struct Step {
    std::string file;
    int64_t total, done;
};

// A progress monitor that records every step and may raise the link's stop token.
struct RecordingMonitor : CModBusMon {
    RecordingMonitor(CLink* link, std::vector<Step>& steps, std::function<void(const Step&)> hook)
        : CModBusMon(link), steps_(steps), hook_(std::move(hook)) {}
    int Progress(const std::string& f, int64_t total, int64_t done) override {
        steps_.push_back({f, total, done});
        if (hook_) hook_(steps_.back());
        return 1;
    }
    std::vector<Step>& steps_;
    std::function<void(const Step&)> hook_;
};

struct Bench {
    fx::clock::Manual clock;
    std::shared_ptr<MemoryLine> line = std::make_shared<MemoryLine>(&clock);
    devsim::MrxdSim sim{7};
    CCfgDevice device{2};
    fxtest::TempDir dir;
    std::unique_ptr<CDeviceMRXD> mrxd;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    std::vector<Bytes> requests;
    std::vector<Step> steps;
    std::function<void(const Step&)> onStep;
    std::atomic<bool> stop{false};

    Bench() {
        fx::comm::setPortOpener([this](int, std::string*) { return line->open(); });
        line->respond([this](MemoryLine& l, const Bytes& w) {
            requests.push_back(w);
            const Bytes r = sim.answer(w);
            if (!r.empty()) l.feed(r);
        });
        device.SetAddress(7);
        device.Download().SetGuid(NewGuid());
        device.Download().SetSavePath((dir / "j.smith" / "Field data").string());
        device.Download().SetIdentifier("9");
        device.Download().SetGroupWeekly(0);
        fs::create_directories(dir / "j.smith" / "Field data");
        sim.setClock(1, 3, 2005, 10, 20, 30);
        sim.setRegister(10140, 60);
        CDeviceMRXD::SetGraphicMonitorFactory([this](CLink* link) {
            return std::make_unique<RecordingMonitor>(link, steps, [this](const Step& s) {
                if (onStep) onStep(s);
            });
        });
        mrxd = std::make_unique<CDeviceMRXD>(device);
    }
    ~Bench() {
        mrxd->Disconnect(true);
        CDeviceMRXD::SetGraphicMonitorFactory({});
        fx::comm::setPortOpener({});
        MrxdFamily().run = true;
    }
    void connect() {
        ASSERT_EQ(mrxd->Connect(0), 1);
        MrxdFamily().link->SetStopToken(&stop);
        requests.clear();
        sim.blockRequests.clear();
    }
    // The block requests of the STD records (not the header requests).
    std::vector<std::pair<uint32_t, int>> blocks(uint8_t selector) const {
        std::vector<std::pair<uint32_t, int>> out;
        for (const auto& r : sim.blockRequests)
            if (r[2] == selector) out.emplace_back(first24(r), be16(r, 6));
        return out;
    }
    // The values (variable 20 holds the record's age + 1, in thousandths) of the monthly file of March 2015.
    std::vector<int> saved() const {
        XCStdFile f;
        std::vector<int> out;
        if (!f.Open((dir / "j.smith" / "Field data" / "M0090315.STD").string(), true)) return out;
        for (int i = 0; f.ReadRecord(i); ++i) out.push_back(int(f.Value(1) * 1000 + 0.5));
        return out;
    }
    std::string download(bool from, const std::string& start = {}, const std::string& file = "STD-PROG.STD") {
        std::string newest(1, '\1');
        const std::string local = (dir / "j.smith" / "Field data" / file).string();
        const bool ok = from ? mrxd->DownloadFileFrom(local, file, start, newest, true)
                             : mrxd->DownloadFile(local, file, newest, true);
        return ok ? "ok:" + newest : "failed";
    }
};

} // namespace mrxdtest

// The STD file's appends with a commit (fdatasync) after every record against one at the end of the run, and
// the EVQ writer's merge of 10 000 source records into a file of 50 000: its hash of the held records against
// the rescan of the whole destination for every source record.
#include "comms/convert/CGenerateFile.h"
#include "comms/convert/XCStdFile.h"
#include "comms/shell/CCfgDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kFolder = std::string(FXBENCH_DATA_DIR) + "/std-writers";

std::string freshFile(const std::string& name) {
    std::filesystem::create_directories(kFolder);
    const std::string path = kFolder + "/" + name;
    std::filesystem::remove(path);
    XCStdHeaderBuilder b("BENCH", "1", true);
    b.AddVariable(46, 1);
    b.AddVariable(4, 5);
    CreateStdFile(path, b);
    return path;
}

void appendRecords(benchmark::State& state, bool commitEach) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = freshFile("append.std");
        XCStdFile f;
        f.Open(path, false);
        state.ResumeTiming();
        const double start = fx::datetime::OleDate::fromCivil({2015, 3, 1, 0, 0, 0}).days;
        for (int i = 0; i < state.range(0); ++i) {
            f.NewRecord();
            f.SetValue(0, start + i / 86400.0);
            f.SetValue(1, i);
            f.SetValue(2, 2300);
            f.WriteRecord();
            if (commitEach)
                f.Commit();
        }
        f.Commit();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void AppendCommitPerRecord(benchmark::State& state) { appendRecords(state, true); }
void AppendCommitPerRun(benchmark::State& state) { appendRecords(state, false); }

// An EVQ file of n records of 10 bytes (time, value, length 2, pad, check) each followed by a 2-byte variable
// part, from record `first` on, one every 30 s from 1 March 2015.
std::vector<uint8_t> evq(int first, int n) {
    std::vector<uint8_t> b = {'B', 'E', 'N', 'C', 'H', 0, 0, 0, 0, 0, '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10,
                              0, 2, 0x51, 0x2C, 0x31, 0xE9, 0, 3, 0x11, 0x39, 0x50, 0x04, 0x53, 0x80,
                              0x07, 0xD0, 1, 0};
    b[19] = uint8_t(b.size());
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < b.size(); ++i)
        sum = uint8_t(sum + b[i]);
    b.back() = uint8_t(~sum);
    for (int i = first; i < first + n; ++i) {
        const int sec = i * 30;
        const uint32_t t = 15u << 26 | 3u << 22 | uint32_t(1 + sec / 86400) << 17 | uint32_t(sec / 3600 % 24) << 12 |
                           uint32_t(sec / 60 % 60) << 6 | uint32_t(sec % 60);
        uint8_t r[12] = {uint8_t(t >> 24), uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t), uint8_t(i >> 8), uint8_t(i),
                         0, 2, 0, 0, uint8_t(i), uint8_t(i >> 8)};
        sum = 0;
        for (int k = 0; k < 9; ++k)
            sum = uint8_t(sum + r[k]);
        r[9] = uint8_t(~sum);
        b.insert(b.end(), r, r + 12);
    }
    return b;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// 50 000 held (the first 17 days of March), 10 000 in the source, half of them already held.
constexpr int kHeld = 50000, kSource = 10000;

void EvqHashed(benchmark::State& state) {
    CCfgDevice dev;
    dev.Download().SetSavePath(kFolder);
    dev.Download().SetIdentifier("1");
    dev.Download().SetGroupWeekly(0);
    const auto held = evq(0, kHeld), source = evq(kHeld - kSource / 2, kSource);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::create_directories(kFolder);
        writeBytes(kFolder + "/M0010315.EVQ", held);
        writeBytes(kFolder + "/evq.tmp", source);
        state.ResumeTiming();
        CGenerateEvq w(kFolder + "/evq.tmp", dev);
        benchmark::DoNotOptimize(w.Generate());
    }
    state.SetItemsProcessed(state.iterations() * kSource);
}

// The Part's way: for every source record, a scan of every record of the destination as it grows.
void EvqRescanned(benchmark::State& state) {
    const auto held = evq(0, kHeld), source = evq(kHeld - kSource / 2, kSource);
    const size_t h = 40, r = 12;
    for (auto _ : state) {
        std::vector<uint8_t> dest = held;
        for (size_t p = h; p + r <= source.size(); p += r) {
            bool found = false;
            for (size_t q = h; q + r <= dest.size() && !found; q += r)
                found = std::memcmp(&dest[q], &source[p], r) == 0;
            if (!found)
                dest.insert(dest.end(), source.begin() + std::ptrdiff_t(p), source.begin() + std::ptrdiff_t(p + r));
        }
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * kSource);
}

} // namespace

BENCHMARK(AppendCommitPerRecord)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendCommitPerRun)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(EvqHashed)->Unit(benchmark::kMillisecond);
BENCHMARK(EvqRescanned)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

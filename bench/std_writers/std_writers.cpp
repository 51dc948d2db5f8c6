// The STD file's merge (a run of records into a copy beside a month's file, one sync, one rename) against
// appends in place with a sync per record and with one sync per run, and the EVQ writer's merge of 10 000
// source records into a file of 50 000: its hash of the held records against the rescan of the whole
// destination for every source record.
#include "comms/convert/CGenerateFile.h"
#include "comms/convert/XCStdFile.h"
#include "comms/shell/CCfgDevice.h"

#include "bench/support/pares.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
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

void appendTo(XCStdFile& f, int from, int n);

// A file already holding `held` records (one a second from 1 March 2015), as a month's data file does.
std::string heldFile(const std::string& name, int held) {
    const std::string path = freshFile(name);
    XCStdFile f;
    f.Open(path, false);
    appendTo(f, 0, held);
    f.Close();
    return path;
}

void appendTo(XCStdFile& f, int from, int n) {
    const double start = fx::datetime::OleDate::fromCivil({2015, 3, 1, 0, 0, 0}).days;
    for (int i = from; i < from + n; ++i) {
        f.NewRecord();
        f.SetValue(0, start + i / 86400.0);
        f.SetValue(1, i);
        f.SetValue(2, 2300);
        f.WriteRecord();
    }
}

constexpr int kMonth = 50000; // records a data file holds before the run

// The merge as it ships: the run goes into a copy beside the file, one sync, one rename.
void MergeAtomic(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = heldFile("merge.std", kMonth);
        XCStdFile f;
        f.Open(path, false);
        state.ResumeTiming();
        appendTo(f, kMonth, int(state.range(0)));
        if (!f.Commit())
            state.SkipWithError("commit failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peers, on the same bytes: appends in place with a sync after every record (what kept a crash from
// losing more than a record before), and in place with one sync at the end (the floor, which a crash can
// leave half written).
void inPlace(benchmark::State& state, bool syncEach) {
    const int n = int(state.range(0));
    std::vector<uint8_t> record;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = heldFile("inplace.std", kMonth);
        XCStdFile probe;
        probe.Open(path, true);
        const size_t r = size_t(probe.RecordLength());
        const off_t end = off_t(probe.HeaderLength()) + off_t(probe.RecordCount()) * off_t(r);
        probe.Close();
        record.assign(r, 0x5A);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            if (::pwrite(fd, record.data(), r, end + off_t(i) * off_t(r)) != ssize_t(r))
                state.SkipWithError("write failed");
            if (syncEach)
                ::fdatasync(fd);
        }
        ::fdatasync(fd);
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void PeerInPlaceSyncPerRecord(benchmark::State& state) { inPlace(state, true); }
void PeerInPlaceSyncOnce(benchmark::State& state) { inPlace(state, false); }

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

BENCHMARK(MergeAtomic)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerInPlaceSyncPerRecord)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerInPlaceSyncOnce)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(EvqHashed)->Unit(benchmark::kMillisecond);
BENCHMARK(EvqRescanned)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return fxbench::ejecutarConPares(
        argc, argv,
        {{"2000 records into a month's file, atomic against a sync per record", "MergeAtomic/2000",
          "PeerInPlaceSyncPerRecord/2000"},
         {"100 000 records into a month's file, atomic against in place with one sync", "MergeAtomic/100000",
          "PeerInPlaceSyncOnce/100000"}});
}

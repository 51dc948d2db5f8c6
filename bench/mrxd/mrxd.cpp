// The MRXD STD conversion with the code -> index map against a search of the variable per value (the same
// writes otherwise), and a download of 10 000 STD records from devsim's meter over a pseudo-terminal; the
// counter wire_9600_s is the time the same bytes need at 9600 baud (10 bits a byte), the floor on a real line.
#include "comms/convert/CMRXD2STD.h"
#include "comms/convert/XCStdFile.h"
#include "comms/devices/CDeviceMRXD.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "platform/comm/port.h"
#include "tests/platform/comm/pty_peer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Every file the benchmarks write lies below this folder: the made source, the converted output,
// the simulator's input and the downloads.
const fs::path kFolder = fs::path(FXBENCH_DATA_DIR) / "mrxd";

// High byte first, and only the low 16 bits of v are kept: 406 goes out as 01 96.
void put16(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// High half first through put16, so four bytes in the order the decoding in
// ConvertSearchingPerValue shifts them back together.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, int(v >> 16));
    put16(b, int(v & 0xFFFF));
}
// Packs a time into one word: year from bit 26, month from 22, day from 17, hour from 12, minute
// from 6, the six low bits left zero for the seconds. Minute 1501 gives day 2, 01:01.
uint32_t word(int minute) {
    // 1 March 2015 from minute 0, years after 1992.
    const int d = 1 + minute / 1440, h = minute / 60 % 24, m = minute % 60;
    return uint32_t(23) << 26 | 3u << 22 | uint32_t(d) << 17 | uint32_t(h) << 12 | uint32_t(m) << 6;
}

// n records of the first `vars` single variables (numbers 0, 1, ...).
std::vector<uint8_t> source(int n, int vars) {
    std::vector<uint8_t> b(20, 'B');
    // The length of one record: four bytes of time, four per variable and two at its end, so 406
    // for 100 variables and 10 for one.
    put16(b, 4 * vars + 6);
    put16(b, 0);
    put16(b, vars);
    for (int i = 0; i < vars; ++i) put16(b, i);
    put16(b, 0);
    for (int r = 0; r < n; ++r) {
        put32(b, word(r));
        for (int i = 0; i < vars; ++i) put32(b, uint32_t(r + i));
        put16(b, 0);
    }
    return b;
}

// Replaces an earlier file. The stream is a temporary, closed at the end of the statement, so a
// reader that opens the file next finds it whole.
void write(const fs::path& p, const std::vector<uint8_t>& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

void ConvertWithIndexMap(benchmark::State& state) {
    const int n = int(state.range(0));
    write(kFolder / "src.tmp", source(n, 100));
    CCfgDevice device{2};
    for (auto _ : state) {
        state.PauseTiming();
        // Removed with the clock stopped, so each round starts without an output file and the
        // removal is not counted.
        fs::remove(kFolder / "out.std");
        state.ResumeTiming();
        CMRXD2STD c((kFolder / "out.std").string(), 900, -1, -3, 0, 1, 1, 1, true, 40, 2300, 50);
        benchmark::DoNotOptimize(c.Convert((kFolder / "src.tmp").string(), device, false));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The same writes, each value's variable searched by its code.
void ConvertSearchingPerValue(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<uint8_t> src = source(n, 100);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(kFolder / "out.std");
        // The header and the empty file are made with the clock stopped; the timed part is
        // decoding, searching, writing and the commit.
        XCStdHeaderBuilder b("BBBBBBBBBB", "BBBBBB", true);
        for (int i = 0; i < 100; ++i) b.AddVariable(MrxdVariableOf(i).code, MrxdVariableOf(i).type);
        CreateStdFile((kFolder / "out.std").string(), b);
        XCStdFile f;
        f.Open((kFolder / "out.std").string(), false);
        state.ResumeTiming();
        // Where source() puts the first record with 100 variables: 28 fixed bytes and 100 two-byte
        // numbers, so byte 228. Both figures must change with the layout or the variable count.
        const size_t first = 28 + 200, length = 406;
        for (int r = 0; r < n; ++r) {
            const uint8_t* rec = src.data() + first + size_t(r) * length;
            fx::datetime::OleDate t;
            MrxdDecodeDateTime(uint32_t(rec[0]) << 24 | uint32_t(rec[1]) << 16 | uint32_t(rec[2]) << 8 | rec[3], 92, t);
            f.NewRecord();
            f.SetValue(f.FindVariable(313), t.days);
            for (int i = 0; i < 100; ++i) {
                const uint8_t* v = rec + 4 + 4 * i;
                // The cast to int32_t makes the top bit a sign: FF FF FF FF becomes -1, not
                // 4294967295.
                const double raw = double(int32_t(uint32_t(v[0]) << 24 | uint32_t(v[1]) << 16 | uint32_t(v[2]) << 8 | v[3]));
                const MrxdVariable var = MrxdVariableOf(i);
                // The search under comparison: with the one for the time, 101 calls of
                // FindVariable per record.
                f.SetValue(f.FindVariable(var.code), raw * var.factor);
            }
            f.WriteRecord();
        }
        f.Commit();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void DownloadOverPty(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<uint8_t> src = source(n, 1);
    write(kFolder / "device.std", src);
    CCfgDevice device{2};
    device.SetAddress(7);
    device.Download().SetSavePath((kFolder / "save").string());
    device.Download().SetGroupWeekly(0);
    fs::create_directories(kFolder / "save");
    for (auto _ : state) {
        fxtest::PtyPeer sim({DEVSIM_PATH, "mrxd", "--address", "7", "--std", (kFolder / "device.std").string()},
                            kFolder, kFolder / "devsim.log");
        auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(sim.takePort());
        // The opener must be copyable and a unique_ptr is not, hence the shared_ptr around it. The
        // port is moved out, so it can be opened once per simulator, and the opener must be set
        // before Connect.
        fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
        CDeviceMRXD mrxd(device);
        mrxd.Connect(0);
        std::string newest;
        if (!mrxd.DownloadFile((kFolder / "save" / "STD-PROG.STD").string(), "STD-PROG.STD", newest, false))
            state.SkipWithError("download failed");
        mrxd.Disconnect(true);
        fx::comm::setPortOpener({});
    }
    // Per record a 10-byte request and a reply of the record and six bytes.
    const double bytes = double(n) * (10 + 10 + 6);
    // For 10 000 records: 260 000 bytes, 2 600 000 bits, about 271 s.
    state.counters["wire_9600_s"] = bytes * 10 / 9600;
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(ConvertWithIndexMap)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConvertSearchingPerValue)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time, because the download mostly waits for another process, which this one's CPU time
// would not show.
BENCHMARK(DownloadOverPty)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();

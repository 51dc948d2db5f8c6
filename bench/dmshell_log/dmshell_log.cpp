// The cost of Message.log's one flush per line over 100 000 lines, with and without fdatasync, against writing
// the same bytes at once.
#include "comms/shell/CHistoricFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Compares three ways of writing log lines: through CHistoricFile, with a flush and fdatasync per
// line, and as one block. freshLog removes the old log while the timer is paused, so each
// iteration starts without one. The results are set as items per second, because the synced
// variant writes fewer lines.
constexpr int kLines = 100000;
const std::string kFolder = std::string(FXBENCH_DATA_DIR) + "/dmshell-log";
const std::string kText = "Calling Feeder 1 (NORTH1): 00000001.STD, 1240 records added";

void freshLog() {
    std::filesystem::create_directories(kFolder);
    // The final 1 replaces a value already in the environment. This comes before Path() is asked
    // for.
    setenv("FLUXARA_DATA", kFolder.c_str(), 1);
    // Removing a file that does not exist is no error, so the first run passes too.
    std::filesystem::remove(CHistoricFile::Path());
}

void LogFlushedPerLine(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        freshLog();
        CHistoricFile log;
        log.Open();
        state.ResumeTiming();
        for (int i = 0; i < kLines; ++i)
            log.AddMessage(kText);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void FlushedAndSyncedPerLine(benchmark::State& state) {
    const std::string line = ComposeLogLine(5, 3, 2024, 7, 8, 9, kText);
    for (auto _ : state) {
        state.PauseTiming();
        freshLog();
        std::FILE* f = std::fopen(CHistoricFile::Path().c_str(), "ab");
        state.ResumeTiming();
        for (int i = 0; i < state.range(0); ++i) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fflush(f);
            // fflush must come first: it moves the line from the stdio buffer to the kernel, and
            // fdatasync can put on disk only what the kernel already has.
            fdatasync(fileno(f));
        }
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void OneBufferedWrite(benchmark::State& state) {
    // Composed once, so formatting is not part of the timing; the same holds for the joined buffer
    // below.
    const std::string line = ComposeLogLine(5, 3, 2024, 7, 8, 9, kText);
    std::string all;
    for (int i = 0; i < kLines; ++i)
        all += line;
    for (auto _ : state) {
        state.PauseTiming();
        freshLog();
        state.ResumeTiming();
        std::FILE* f = std::fopen(CHistoricFile::Path().c_str(), "ab");
        std::fwrite(all.data(), 1, all.size(), f);
        // Closing flushes what stdio still holds, so it is timed with the write.
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

} // namespace

BENCHMARK(LogFlushedPerLine)->Unit(benchmark::kMillisecond);
// fdatasync per line costs milliseconds on real disks: a hundredth of the lines, compare per item.
BENCHMARK(FlushedAndSyncedPerLine)->Arg(kLines / 100)->Unit(benchmark::kMillisecond);
BENCHMARK(OneBufferedWrite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// Zmodem throughput over a pseudo-terminal (which does not throttle to a line speed): 1 MB and 10 MB of random
// bytes received from sz and sent to rz by our engine, and sz -> rz on a pty pair, the peer's own pace. Then a
// noisy line (a relay that flips and drops bytes): how many of eight 1 MiB transfers complete at each noise
// level, ours each way against sz -> rz through the same relay, every end with 2 s time-outs.
#include "platform/comm/zmodem.h"
#include "noisy_relay.h"
#include "pty_peer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pty.h>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace zm = fx::comm::zmodem;
const fs::path kFolder = fs::path(FXBENCH_DATA_DIR) / "link-zmodem";

fs::path sample(int64_t bytes) {
    fs::create_directories(kFolder / "src");
    const fs::path p = kFolder / "src" / ("sample" + std::to_string(bytes) + ".bin");
    if (fs::exists(p) && static_cast<int64_t>(fs::file_size(p)) == bytes) return p;
    std::mt19937 gen(7);
    std::ofstream out(p, std::ios::binary);
    for (int64_t i = 0; i < bytes; ++i) out.put(static_cast<char>(gen()));
    return p;
}

double childCpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double selfCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void report(benchmark::State& state, double self0, double child0) {
    state.counters["cpu_ours_s"] = benchmark::Counter(selfCpu() - self0, benchmark::Counter::kAvgIterations);
    state.counters["cpu_peer_s"] = benchmark::Counter(childCpu() - child0, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OurReceiveFromSz(benchmark::State& state) {
    const fs::path src = sample(state.range(0));
    const double self0 = selfCpu(), child0 = childCpu();
    for (auto _ : state) {
        fxtest::PtyPeer sz({"sz", "-q", src.filename().string()}, src.parent_path(), kFolder / "sz.log");
        auto port = sz.takePort();
        zm::Events quiet;
        if (zm::receive(*port, (kFolder / "received.bin").string(), zm::Options{}, quiet) != 0) state.SkipWithError("receive failed");
        sz.wait();
    }
    report(state, self0, child0);
}

void OurSendToRz(benchmark::State& state) {
    const fs::path src = sample(state.range(0));
    fs::create_directories(kFolder / "rz");
    const double self0 = selfCpu(), child0 = childCpu();
    for (auto _ : state) {
        fs::remove(kFolder / "rz" / src.filename());
        fxtest::PtyPeer rz({"rz", "-q", "-y"}, kFolder / "rz", kFolder / "rz.log");
        auto port = rz.takePort();
        zm::Events quiet;
        if (zm::send(*port, src.string(), zm::Options{}, quiet) != 0) state.SkipWithError("send failed");
        rz.wait();
    }
    report(state, self0, child0);
}

// sz on the master side, rz on the raw slave side.
void LrzszSzToRz(benchmark::State& state) {
    const fs::path src = sample(state.range(0));
    fs::create_directories(kFolder / "rz2");
    const double self0 = selfCpu(), child0 = childCpu();
    for (auto _ : state) {
        fs::remove(kFolder / "rz2" / src.filename());
        int master, slave;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) state.SkipWithError("no pty");
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        auto spawn = [](int fd, const fs::path& cwd, std::vector<const char*> argv) {
            const pid_t pid = fork();
            if (pid == 0) {
                if (chdir(cwd.c_str()) != 0) _exit(126);
                dup2(fd, 0);
                dup2(fd, 1);
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 2);
                argv.push_back(nullptr);
                execvp(argv[0], const_cast<char**>(argv.data()));
                _exit(127);
            }
            return pid;
        };
        const pid_t rz = spawn(slave, kFolder / "rz2", {"rz", "-q", "-y"});
        const pid_t sz = spawn(master, src.parent_path(), {"sz", "-q", src.filename().c_str()});
        close(slave);
        int st;
        waitpid(sz, &st, 0);
        waitpid(rz, &st, 0);
        close(master);
    }
    report(state, self0, child0);
}

// Damaged bytes per MiB of data, and one damaged byte per this many of the headers that answer it.
struct NoiseLevel {
    int perMiB;
    int controlEvery;
};
const NoiseLevel kLevels[] = {{0, 0}, {4, 4096}, {12, 2048}, {24, 1024}, {48, 512}};
constexpr int kRuns = 8;

fxtest::Noise dataNoise(int level, unsigned seed) {
    const int n = kLevels[level].perMiB;
    return {n > 0 ? (1 << 20) / n : 0, -1, seed};
}
fxtest::Noise controlNoise(int level, unsigned seed) { return {kLevels[level].controlEvery, -1, seed + 100}; }

bool sameFile(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return x && y && std::string(std::istreambuf_iterator<char>(x), {}) == std::string(std::istreambuf_iterator<char>(y), {});
}

zm::Options noisyOptions(int retries) {
    zm::Options o;
    o.retries = retries;
    o.timeout_ms = 2000;
    return o;
}

void finishNoisy(benchmark::State& state, int completed) {
    state.counters["level_per_MiB"] = kLevels[state.range(0)].perMiB;
    state.counters["completed"] = benchmark::Counter(completed, benchmark::Counter::kAvgIterations);
    state.counters["runs"] = kRuns;
}

void NoisyOurUploadToRz(benchmark::State& state) {
    const fs::path src = sample(1 << 20);
    fs::create_directories(kFolder / "noisy-rz");
    int completed = 0;
    for (auto _ : state) {
        for (unsigned seed = 1; seed <= kRuns; ++seed) {
            fs::remove(kFolder / "noisy-rz" / src.filename());
            fxtest::NoisyRelay rz({{"rz", "-q", "-y", "-t", "20"}, kFolder / "noisy-rz"}, dataNoise(int(state.range(0)), seed),
                                  controlNoise(int(state.range(0)), seed), kFolder / "noisy-rz.log");
            auto port = rz.takePort();
            zm::Events quiet;
            const int r = zm::send(*port, src.string(), noisyOptions(5), quiet);
            if (r != 0) zm::writeCancel(*port);
            port.reset();
            const bool peerOk = rz.wait(nullptr, 60) == 0;
            completed += r == 0 && peerOk && sameFile(src, kFolder / "noisy-rz" / src.filename());
        }
    }
    finishNoisy(state, completed);
}

void NoisyOurDownloadFromSz(benchmark::State& state) {
    const fs::path src = sample(1 << 20);
    int completed = 0;
    for (auto _ : state) {
        for (unsigned seed = 1; seed <= kRuns; ++seed) {
            fxtest::NoisyRelay sz({{"sz", "-q", "-t", "20", src.filename().string()}, src.parent_path()},
                                  controlNoise(int(state.range(0)), seed), dataNoise(int(state.range(0)), seed),
                                  kFolder / "noisy-sz.log");
            auto port = sz.takePort();
            zm::Events quiet;
            const fs::path got = kFolder / "noisy-received.bin";
            const int r = zm::receive(*port, got.string(), noisyOptions(20), quiet);
            if (r != 0) zm::writeCancel(*port);
            port.reset();
            const bool peerOk = sz.wait(nullptr, 60) == 0;
            completed += r == 0 && peerOk && sameFile(src, got);
        }
    }
    finishNoisy(state, completed);
}

// The fair peer: lrzsz's own sender and receiver through the same relay at the same levels.
void NoisyLrzszSzToRz(benchmark::State& state) {
    const fs::path src = sample(1 << 20);
    fs::create_directories(kFolder / "noisy-rz2");
    int completed = 0;
    for (auto _ : state) {
        for (unsigned seed = 1; seed <= kRuns; ++seed) {
            fs::remove(kFolder / "noisy-rz2" / src.filename());
            fxtest::NoisyRelay pair({{"sz", "-q", "-t", "20", src.filename().string()}, src.parent_path()},
                                    {{"rz", "-q", "-y", "-t", "20"}, kFolder / "noisy-rz2"},
                                    dataNoise(int(state.range(0)), seed), controlNoise(int(state.range(0)), seed),
                                    kFolder / "noisy-pair.log");
            int first = 1;
            const bool rzOk = pair.wait(&first, 120) == 0;
            completed += rzOk && first == 0 && sameFile(src, kFolder / "noisy-rz2" / src.filename());
        }
    }
    finishNoisy(state, completed);
}

} // namespace

BENCHMARK(NoisyOurUploadToRz)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(NoisyOurDownloadFromSz)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(NoisyLrzszSzToRz)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK(OurReceiveFromSz)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OurSendToRz)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LrzszSzToRz)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

// Zmodem throughput over a pseudo-terminal (which does not throttle to a line speed): 1 MB and 10 MB of random
// bytes received from sz and sent to rz by our engine, and sz -> rz on a pty pair, the peer's own pace, each timed
// from the peer's start until the receiver has closed the whole file (rz then lingers up to 30 s for sz's closing
// "OO", which no user waits for). The program on the master side keeps its mode changes to itself, as across a
// cable: else sz's XON/XOFF mode lands on the slave's end, and the kernel looks at every byte that end receives.
// Then a noisy line (a relay that flips and drops bytes): how many of eight 1 MiB transfers complete at each noise
// level, ours each way against sz -> rz through the same relay, every end with 2 s time-outs.
#include "platform/comm/zmodem.h"
#include "bench/support/pares.h"
#include "noisy_relay.h"
#include "pty_peer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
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

// The moment the file `name` in `folder` is whole: closed after writing or renamed into place at `size` bytes. A
// thread blocked on inotify notes it, whatever the benchmark's own thread is doing then.
class Completion {
public:
    Completion(const fs::path& folder, std::string name, int64_t size) : path_(folder / name), name_(std::move(name)), size_(size) {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        start_ = std::chrono::steady_clock::now();
        watcher_ = std::thread([this] { watch(); });
    }
    ~Completion() {
        {
            std::lock_guard<std::mutex> g(lock_);
            stop_ = true;
        }
        watcher_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    // Seconds from construction to the file's completion; -1 when it has not completed within 60 s.
    double seconds() {
        std::unique_lock<std::mutex> g(lock_);
        if (!whole_.wait_for(g, std::chrono::seconds(60), [this] { return done_; })) return -1;
        return std::chrono::duration<double>(at_ - start_).count();
    }

private:
    void watch() {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            {
                std::lock_guard<std::mutex> g(lock_);
                if (stop_ || done_) return;
            }
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            const auto now = std::chrono::steady_clock::now();
            bool seen = false;
            for (ssize_t i = 0; i < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + i);
                seen |= e->len > 0 && name_ == e->name;
                i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
            std::error_code ec;
            if (seen && static_cast<int64_t>(fs::file_size(path_, ec)) == size_ && !ec) {
                std::lock_guard<std::mutex> g(lock_);
                at_ = now;
                done_ = true;
                whole_.notify_all();
            }
        }
    }
    fs::path path_;
    std::string name_;
    int64_t size_;
    int fd_ = -1;
    std::chrono::steady_clock::time_point start_, at_;
    std::mutex lock_;
    std::condition_variable whole_;
    bool stop_ = false, done_ = false;
    std::thread watcher_;
};

void timed(benchmark::State& state, Completion& c) {
    const double s = c.seconds();
    if (s < 0) state.SkipWithError("the file never completed");
    else state.SetIterationTime(s);
}

void OurReceiveFromSz(benchmark::State& state) {
    const fs::path src = sample(state.range(0));
    const double self0 = selfCpu(), child0 = childCpu();
    std::vector<double> colas; // [ms] from the file whole to the receiver's end
    for (auto _ : state) {
        // Each receiver writes a new file, no older one to replace, its stderr where the pair's goes: a log
        // truncated or a file freed on a busy disk costs milliseconds.
        fs::remove(kFolder / "received.bin");
        Completion done(kFolder, "received.bin", state.range(0));
        const auto inicio = std::chrono::steady_clock::now();
        fxtest::PtyPeer sz({"sz", "-q", src.filename().string()}, src.parent_path(), "/dev/null", true);
        auto port = sz.takePort();
        zm::Events quiet;
        if (zm::receive(*port, (kFolder / "received.bin").string(), zm::Options{}, quiet) != 0) state.SkipWithError("receive failed");
        const double fin = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        const double entero = done.seconds();
        timed(state, done);
        if (entero >= 0) colas.push_back((fin - entero) * 1e3);
        sz.wait();
    }
    report(state, self0, child0);
    if (!colas.empty()) {
        std::sort(colas.begin(), colas.end());
        state.counters["tail_ms_median"] = colas[colas.size() / 2];
        state.counters["tail_ms_max"] = colas.back();
    }
}

void OurSendToRz(benchmark::State& state) {
    const fs::path src = sample(state.range(0));
    fs::create_directories(kFolder / "rz");
    const double self0 = selfCpu(), child0 = childCpu();
    for (auto _ : state) {
        fs::remove(kFolder / "rz" / src.filename());
        Completion done(kFolder / "rz", src.filename(), state.range(0));
        fxtest::PtyPeer rz({"rz", "-q", "-y"}, kFolder / "rz", "/dev/null", true);
        auto port = rz.takePort();
        zm::Events quiet;
        if (zm::send(*port, src.string(), zm::Options{}, quiet) != 0) state.SkipWithError("send failed");
        timed(state, done);
        rz.wait();
    }
    report(state, self0, child0);
}

// sz and rz on the two sides of a pty pair, as our ends are: one on the master side, whose mode changes reach
// nobody, the other on the raw slave setting its own.
void lrzszPair(benchmark::State& state, bool rzOnMaster) {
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
        auto spawn = [master](int fd, const fs::path& cwd, std::vector<const char*> argv) {
            const pid_t pid = fork();
            if (pid == 0) {
                if (chdir(cwd.c_str()) != 0) _exit(126);
                if (fd == master) fxtest::ignoreModeChanges();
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
        Completion done(kFolder / "rz2", src.filename(), state.range(0));
        const pid_t rz = spawn(rzOnMaster ? master : slave, kFolder / "rz2", {"rz", "-q", "-y"});
        const pid_t sz = spawn(rzOnMaster ? slave : master, src.parent_path(), {"sz", "-q", src.filename().c_str()});
        close(slave);
        timed(state, done);
        int st;
        waitpid(sz, &st, 0);
        // The file is whole; rz may still wait for the "OO" it purged (three times 10 s).
        for (int i = 0; i < 100 && waitpid(rz, &st, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(rz, &st, WNOHANG) == 0) {
            kill(rz, SIGTERM);
            waitpid(rz, &st, 0);
        }
        close(master);
    }
    report(state, self0, child0);
}

// The peer of our receiver: sz on the master side, rz on the slave where our receiver sits.
void LrzszSzToRzOnSlave(benchmark::State& state) { lrzszPair(state, false); }
// The peer of our sender: sz on the slave where our sender sits, rz on the master side.
void LrzszSzToRzOnMaster(benchmark::State& state) { lrzszPair(state, true); }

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

BENCHMARK(OurReceiveFromSz)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(OurSendToRz)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(LrzszSzToRzOnSlave)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(LrzszSzToRzOnMaster)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    return fxbench::ejecutarConPares(
        argc, argv,
        {{"Zmodem receive of 1 MiB from sz, against rz", "OurReceiveFromSz/1048576/manual_time", "LrzszSzToRzOnSlave/1048576/manual_time"},
         {"Zmodem receive of 10 MiB from sz, against rz", "OurReceiveFromSz/10485760/manual_time", "LrzszSzToRzOnSlave/10485760/manual_time"},
         {"Zmodem send of 1 MiB to rz, against sz", "OurSendToRz/1048576/manual_time", "LrzszSzToRzOnMaster/1048576/manual_time"},
         {"Zmodem send of 10 MiB to rz, against sz", "OurSendToRz/10485760/manual_time", "LrzszSzToRzOnMaster/10485760/manual_time"}});
}

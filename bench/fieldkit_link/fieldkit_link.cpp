// Fieldkit's link against the device simulator on a pseudo-terminal. Search: the whole search over one listed
// line with a silent device (every reply wait runs out) and with a clamp at 9600 N 1 (found in the first pass, at
// its third speed). Receive: a 1 MiB file the simulator sends with lrzsz's sz on "SZC", received by our link at
// 19200 and 38400 bit/s, next to sz -> rz of lrzsz on a pseudo-terminal set to the same speed.
#include "benchhome.h"
#include "fieldsim_process.h"

#include "portables/link/Communication.h"
#include "portables/link/telegram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <random>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
const fs::path kFolder = fs::path(FXBENCH_DATA_DIR) / "fieldkit-link";
constexpr int64_t kBytes = 1 << 20;

struct NoView : fieldkit::SearchView {
    void ShowPort(int, const std::string&) override {}
    void ShowSpeed(int) override {}
    void ShowParity(int) override {}
    void ShowStopBits(int) override {}
    bool ProcessMessages() override { return false; }
};

fs::path sample() {
    fs::create_directories(kFolder);
    const fs::path p = kFolder / "CLAMPMEM.STD";
    if (fs::exists(p) && static_cast<int64_t>(fs::file_size(p)) == kBytes) return p;
    std::mt19937 gen(11);
    std::ofstream out(p, std::ios::binary);
    for (int64_t i = 0; i < kBytes; ++i) out.put(static_cast<char>(gen() & 0xFF));
    return p;
}

bool havePeers() { return std::system("command -v sz >/dev/null 2>&1 && command -v rz >/dev/null 2>&1") == 0; }

// devices 0: a silent simulator on the one listed line; 1: a clamp at 9600 N 1.
void Search(benchmark::State& state) {
    const bool device = state.range(0) == 1;
    std::vector<std::string> args = device ? std::vector<std::string>{"--kind", "clamp", "--speed", "9600"}
                                           : std::vector<std::string>{"--mode", "silent"};
    fxtest::FieldSim sim(args, kFolder / "search.log");
    if (sim.path().empty()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    for (auto _ : state) {
        fieldkit::TCommunication link;
        fieldkit::TCommPar found;
        NoView view;
        const int kind = link.Search(found, view);
        if (kind != (device ? fieldkit::kClamp : fieldkit::kNoDevice)) state.SkipWithError("unexpected search result");
    }
}

// Our link receiving from the simulator's sz.
void Receive(benchmark::State& state) {
    if (!havePeers()) {
        state.SkipWithError("lrzsz (sz, rz) is not installed");
        return;
    }
    const int speed = static_cast<int>(state.range(0));
    const fs::path file = sample();
    fxtest::FieldSim sim({"--kind", "clamp", "--speed", std::to_string(speed), "--file", file.string()},
                         kFolder / "receive.log");
    fieldkit::TCommunication link;
    fieldkit::TCommPar par;
    par.speed = speed;
    if (sim.path().empty() || link.Connect(par) != 1) {
        state.SkipWithError("no line to the simulator");
        return;
    }
    const fs::path target = kFolder / "received.std";
    for (auto _ : state) {
        char reply[fieldkit::kReplyBuffer];
        int n = 0;
        if (!link.Send(fieldkit::Telegram("SZCCLAMPMEM.STD")) || !link.ReadLine(reply, &n, 1000) ||
            link.ReceiveFile(target.string(), nullptr) != 1) {
            state.SkipWithError("the receive failed");
            return;
        }
    }
    if (fs::file_size(target) != static_cast<uintmax_t>(kBytes)) state.SkipWithError("the file arrived short");
    state.SetBytesProcessed(state.iterations() * kBytes);
}

// sz on the master side of a pseudo-terminal, rz on its slave, both at the same speed.
void PeerSzRz(benchmark::State& state) {
    if (!havePeers()) {
        state.SkipWithError("lrzsz (sz, rz) is not installed");
        return;
    }
    const speed_t kSpeeds[] = {B19200, B38400};
    const speed_t s = state.range(0) == 19200 ? kSpeeds[0] : kSpeeds[1];
    const fs::path file = sample();
    const fs::path into = kFolder / "rz";
    for (auto _ : state) {
        fs::remove_all(into);
        fs::create_directories(into);
        int master = -1, slave = -1;
        termios raw{};
        cfmakeraw(&raw);
        cfsetspeed(&raw, s);
        if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        auto start = [](int fd, int other, const char* dir, std::vector<std::string> argv) {
            const pid_t pid = fork();
            if (pid == 0) {
                dup2(fd, 0);
                dup2(fd, 1);
                const int null = ::open("/dev/null", O_WRONLY);
                dup2(null, 2);
                ::close(other);
                if (chdir(dir) != 0) _exit(126);
                std::vector<char*> a;
                for (auto& x : argv) a.push_back(x.data());
                a.push_back(nullptr);
                execvp(a[0], a.data());
                _exit(127);
            }
            return pid;
        };
        const pid_t rz = start(slave, master, into.c_str(), {"rz", "-q", "-y"});
        const pid_t sz = start(master, slave, kFolder.c_str(), {"sz", "-q", file.filename().string()});
        // Only the two peers hold the line, so that each sees the other's end.
        ::close(master);
        ::close(slave);
        int status = 0;
        waitpid(sz, &status, 0);
        waitpid(rz, &status, 0);
        if (!fs::exists(into / file.filename()) || fs::file_size(into / file.filename()) != static_cast<uintmax_t>(kBytes))
            state.SkipWithError("rz did not receive the file whole");
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(Search)->Arg(0)->Arg(1)->ArgName("devices")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Receive)->Arg(19200)->Arg(38400)->ArgName("bit_s")->Iterations(3)->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PeerSzRz)->Arg(19200)->Arg(38400)->ArgName("bit_s")->Iterations(3)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    fxbench::usarCasaPropia(kFolder.string());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

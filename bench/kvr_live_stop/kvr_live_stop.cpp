// A KVR-Rudo live connection against devsim on a pseudo-terminal that answers "MON" and then never "SET": the
// close comes while the worker waits for the "SET" reply; timed from the stop request to the join. Next to it,
// one unanswered "SET" on the same line, the time-out a stop between requests has to wait out at the most.
#include "bench/support/qtmain.h"
#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/monitor/CMonitoringDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "platform/comm/port.h"
#include "tests/platform/comm/pty_peer.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Analyser {
    fs::path dir = fs::temp_directory_path() / ("kvr_live_stop_" + std::to_string(::getpid()));
    std::unique_ptr<fxtest::PtyPeer> peer;
    CCfgDevice device{0};
    std::unique_ptr<CDeviceKVRRudo> driver;
    Analyser() {
        fs::create_directories(dir);
        peer = std::make_unique<fxtest::PtyPeer>(
            std::vector<std::string>{DEVSIM_PATH, "kvr", "--password", "5926", "--set", "8", "--always", "SET=silent"},
            dir, dir / "devsim.log");
        auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(peer->takePort());
        fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
        device.SetType(GetResourceSource()->LoadText(6000));
        device.SetAddress(7);
        driver = std::make_unique<CDeviceKVRRudo>(device);
        driver->Connect(1);
    }
    ~Analyser() {
        driver->Disconnect(true);
        fx::comm::setPortOpener({});
        peer.reset();
        fs::remove_all(dir);
    }
    int heard(const std::string& command) {
        std::ifstream in(dir / "devsim.log");
        std::stringstream s;
        s << in.rdbuf();
        const std::string log = s.str(), needle = "heard " + command;
        int n = 0;
        for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
        return n;
    }
};

void BM_CloseToJoinWhileTheAnalyserIsSilent(benchmark::State& state) {
    for (auto _ : state) {
        Analyser a;
        LiveConnection connection(KvrFamily().run, {});
        connection.Adopt(a.driver->StartMonitoringThread(connection.polled));
        connection.polled.ready = true;
        // Mid-cycle: "MON" answered, the worker now waits for "SET".
        const int before = a.heard("SET");
        while (a.heard("SET") == before) QApplication::processEvents(QEventLoop::AllEvents, 10);
        const auto start = std::chrono::steady_clock::now();
        connection.Stop();
        connection.Wait();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_OneReplyTimeOut(benchmark::State& state) {
    Analyser a;
    uint8_t reply[256];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(a.driver->SendCommand("SET", reply, 7000));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(BM_CloseToJoinWhileTheAnalyserIsSilent)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneReplyTimeOut)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return fxbench::ejecutarConQt(argc, argv);
}

#pragma once
// What the benchmarks that run a peer in the same run share: the peer's one line of output, and the peak
// resident size of what follows a point.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>

namespace fxbench {

// The first line the command prints (its own shell quoting already done by the caller); empty when it did not
// run or printed nothing.
inline std::string lineaDePeer(const std::string& orden) {
    std::string linea;
    if (FILE* tubo = ::popen(orden.c_str(), "r")) {
        char buffer[512];
        if (std::fgets(buffer, sizeof buffer, tubo))
            linea = buffer;
        ::pclose(tubo);
    }
    return linea;
}

// The counters every benchmark against a numpy peer reports: both times, their ratio and both record counts.
inline void contadoresNumpy(benchmark::State& state, double proyectoMs, double numpyMs, int registros,
                            int registrosPeer) {
    state.counters["project_ms"] = proyectoMs;
    state.counters["numpy_ms"] = numpyMs;
    state.counters["ratio_to_numpy"] = proyectoMs / numpyMs;
    state.counters["records"] = registros;
    state.counters["peer_records"] = registrosPeer;
}

// A field of /proc/self/status [kB], -1 when missing.
inline long estadoKb(const char* campo) {
    std::ifstream in("/proc/self/status");
    std::string linea;
    const size_t n = std::strlen(campo);
    while (std::getline(in, linea))
        if (linea.compare(0, n, campo) == 0)
            return std::strtol(linea.c_str() + n + 1, nullptr, 10);
    return -1;
}

// The peak resident size from construction (or empezar()) on, above the size then [MB]. Freed memory is given
// back first, so that it does not hide the peak.
class PicoResidente {
public:
    PicoResidente() { empezar(); }
    void empezar() {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // VmHWM back to VmRSS
        baseKb_ = estadoKb("VmRSS:");
    }
    double mb() const { return double(estadoKb("VmHWM:") - baseKb_) / 1024; }

private:
    long baseKb_ = 0;
};

} // namespace fxbench

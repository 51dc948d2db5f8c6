#pragma once
// Benchmarks that time the whole program from its start to its end: one process run, its peak resident size, and
// a settings, data and runtime folder of the benchmark's own, so that no instance already running on the machine
// takes the run over.

#include "bench/support/benchhome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace fxbench {

struct Corrida {
    double ms = 0;
    double picoMb = 0;
    int estado = -1;     // the exit status; -1 when it did not start or did not exit
    std::string salida;  // the first word of its stdout, when it went to a file
};

// One process from its start to its end; its stdout into `salida` when named.
inline Corrida correrProceso(std::vector<std::string> args, const std::string& salida = {}) {
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    if (!salida.empty())
        posix_spawn_file_actions_addopen(&acciones, 1, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Corrida c;
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), environ) == 0) {
        rusage uso{};
        int estado = 0;
        while (::wait4(pid, &estado, 0, &uso) < 0 && errno == EINTR) {
        }
        c.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        c.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
        c.picoMb = double(uso.ru_maxrss) / 1024;
    }
    posix_spawn_file_actions_destroy(&acciones);
    if (!salida.empty())
        std::ifstream(salida) >> c.salida;
    return c;
}

// A fresh settings and data folder below `carpeta`, and a runtime folder of its own there.
inline void prepararCarpetas(const std::string& carpeta) {
    std::filesystem::remove_all(carpeta + "/home");
    usarCasaPropia(carpeta);
    const std::string runtime = carpeta + "/runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

// The runs interleaved, round after round, so that the machine's load falls on each side alike: the median of
// each [ms] and the peak of its last run; `error` names the first run `comprobar` found wrong (text for the
// report, empty when right), and the rounds stop there.
struct Medianas {
    std::vector<double> ms, picoMb;
    std::string error;
    int vueltas = 0;
};

inline Medianas medianasIntercaladas(int vueltas, const std::vector<std::function<Corrida()>>& corridas,
                                     const std::function<std::string(size_t, const Corrida&)>& comprobar) {
    Medianas r;
    r.vueltas = vueltas;
    r.ms.assign(corridas.size(), 0);
    r.picoMb.assign(corridas.size(), 0);
    std::vector<std::vector<double>> tiempos(corridas.size());
    for (int v = 0; v < vueltas && r.error.empty(); ++v)
        for (size_t k = 0; k < corridas.size(); ++k) {
            const Corrida c = corridas[k]();
            if (r.error.empty())
                r.error = comprobar(k, c);
            tiempos[k].push_back(c.ms);
            r.picoMb[k] = c.picoMb;
        }
    for (size_t k = 0; k < corridas.size(); ++k) {
        std::sort(tiempos[k].begin(), tiempos[k].end());
        r.ms[k] = tiempos[k][tiempos[k].size() / 2];
    }
    return r;
}

// The median of run k as the benchmark's one iteration, with its peak and the number of rounds as counters.
inline void informarCorrida(benchmark::State& state, const Medianas& r, size_t k) {
    for (auto _ : state) {
        if (!r.error.empty()) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        state.SetIterationTime(r.ms[k] / 1e3);
    }
    state.counters["peak_MB"] = r.picoMb[k];
    state.counters["runs"] = r.vueltas;
}

} // namespace fxbench

#pragma once
// Benchmarks that time the whole program from its start to its end: one process run, its peak resident size, and
// a settings, data and runtime folder of the benchmark's own, so that no instance already running on the machine
// takes the run over.

#include "bench/support/benchhome.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

} // namespace fxbench

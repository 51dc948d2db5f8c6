#pragma once
// The device simulator (tools/fieldsim) as a child process on a pseudo-terminal, whose path is the one listed
// serial port while it lives.

#include "platform/comm/port_list.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fxtest {

// The lines of the simulator's telegram log, "<speed> <data>".
inline std::vector<std::string> logLines(const std::filesystem::path& log) {
    std::vector<std::string> lines;
    std::ifstream in(log, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The simulator as a child process; its pty path is the one listed port.
class FieldSim {
public:
    explicit FieldSim(const std::vector<std::string>& args, const std::filesystem::path& log) {
        // Everything the child needs is built before the fork: the child only redirects and executes.
        std::vector<std::string> all = {FXTEST_PYTHON, FXTEST_BIN_DIR "/fieldsim.py", "--log", log.string(),
                                        "--idle", "30"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        char line[256] = {};
        if (f && fgets(line, sizeof line, f)) path_ = std::string(line, strcspn(line, "\n"));
        if (f) fclose(f);
        fx::comm::setPortLister([p = path_] { return std::vector<std::string>{p}; });
    }
    ~FieldSim() {
        fx::comm::setPortLister(nullptr);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& path() const { return path_; }

private:
    pid_t pid_ = -1;
    std::string path_;
};

} // namespace fxtest

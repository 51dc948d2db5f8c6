// devsim: a KVR analyser on standard input and output (a serial line or a pseudo-terminal's master side).
//
//     devsim kvr [--address N] [--password PPPP] [--newest "dd/mm/yy hh:mm:ss"] [--dif-name NAME] [--echo]
//                [--reply CMD=BODY]...
//
// The files it offers for download are those of the working folder; uploads land there too. A --reply is used
// once per occurrence, in order ("silent" answers nothing, "BADSUM:BODY" answers with a wrong checksum).
//
//     devsim kolvane [--address N] [--clock "dd/mm/yy hh:mm:ss"]
//
// A Kolvane meter (Modbus RTU) whose four files are those of the working folder.

#include "tools/devsim/kolvanesim.h"
#include "tools/devsim/kvrsim.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool readLine(std::string& line) {
    line.clear();
    char c;
    while (::read(0, &c, 1) == 1) {
        line += c;
        if (c == '\n') return true;
        if (line.size() > 1024) line.clear(); // garbage without an end: drop it
    }
    return false;
}

void writeAll(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(1, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

int run(const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "kolvane") == 0) {
        devsim::KolvaneSettings k;
        for (int i = 2; i + 1 < argc; i += 2) {
            if (std::strcmp(argv[i], "--address") == 0) k.address = std::atoi(argv[i + 1]);
            else if (std::strcmp(argv[i], "--clock") == 0) k.clock = argv[i + 1];
            else return 2;
        }
        return devsim::RunKolvane(k);
    }
    if (argc < 2 || std::strcmp(argv[1], "kvr") != 0) {
        std::fprintf(stderr, "usage: devsim kvr [--address N] [--password PPPP] [--newest TEXT] [--dif-name NAME] "
                             "[--echo] [--reply CMD=BODY]...\n");
        return 2;
    }
    devsim::KvrSettings s;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--echo") s.echo = true;
        else if (a == "--address" && more) s.address = std::atoi(argv[++i]);
        else if (a == "--password" && more) s.password = argv[++i];
        else if (a == "--newest" && more) s.newest = argv[++i];
        else if (a == "--dif-name" && more) s.difName = argv[++i];
        else if (a == "--reply" && more) {
            const std::string r = argv[++i];
            const size_t eq = r.find('=');
            if (eq == std::string::npos) return 2;
            s.scripted[r.substr(0, eq)].push_back(r.substr(eq + 1));
        } else {
            std::fprintf(stderr, "devsim: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    std::string line;
    while (readLine(line)) {
        const devsim::Action action = devsim::Answer(s, line);
        for (const auto& l : action.lines) writeAll(l);
        if (!action.run.empty()) std::fprintf(stderr, "devsim: %s ended with %d\n", action.run[0].c_str(), run(action.run));
    }
    return 0;
}

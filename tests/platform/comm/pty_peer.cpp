#include "pty_peer.h"

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fxtest {

PtyPeer::PtyPeer(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                 const std::filesystem::path& log) {
    int slaveFd = -1;
    char name[256] = {};
    if (openpty(&master_, &slaveFd, name, nullptr, nullptr) != 0) return;
    slave_ = name;
    port_ = fx::comm::openSerial(slave_);
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        dup2(master_, 0);
        dup2(master_, 1);
        if (logFd >= 0) dup2(logFd, 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (logFd >= 0) ::close(logFd);
    ::close(slaveFd); // our port holds the slave open
}

int PtyPeer::wait() {
    if (pid_ > 0 && status_ == -2) {
        int st = 0;
        waitpid(pid_, &st, 0);
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return status_;
}

bool PtyPeer::exited() {
    if (pid_ <= 0 || status_ != -2) return true;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return true;
}

PtyPeer::~PtyPeer() {
    port_.reset();
    if (pid_ > 0 && status_ == -2) {
        kill(pid_, SIGKILL);
        wait();
    }
    if (master_ >= 0) ::close(master_);
}

} // namespace fxtest

/*
 * Runs a program as a child process whose standard input and output are the master side of a
 * pseudo-terminal, while a serial port opened on the slave side is handed to the test. The
 * constructor opens both ends and prepares what the child needs before it forks. The ways of
 * learning the child's end share status_, which stays -2 until the child has been reaped. The
 * destructor closes the port, kills and reaps a child still unreaped, and closes the master last.
 */
#include "pty_peer.h"

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fxtest {

void ignoreModeChanges() {
#if defined(__x86_64__)
    constexpr uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr uint32_t arch = AUDIT_ARCH_AARCH64;
#else
    return; // the peer's modes reach our side, as before
#endif
    // A jump's first number is how many instructions a match skips. TCSETS skips 6, over the five
    // tests below it and the ALLOW, and lands on the last line; TCSETAF skips only the ALLOW. A
    // request added to the list shifts the numbers above it. ERRNO with 0 makes the ioctl return 0
    // without running.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioctl, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])), // the request's low word
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCSETS, 6, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCSETSW, 5, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCSETSF, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCSETA, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCSETAW, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCSETAF, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0), // "done"
    };
    sock_fprog prog{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    // Without this flag an unprivileged process may not install a filter. The filter outlives the
    // exec, so it governs the program started next.
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog);
}

PtyPeer::PtyPeer(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                 const std::filesystem::path& log, bool ownModes, int idleFd) {
    int slaveFd = -1;
    char name[256] = {};
    if (openpty(&master_, &slaveFd, name, nullptr, nullptr) != 0) return;
    slave_ = name;
    port_ = fx::comm::openSerial(slave_);
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Made before the fork: the child may only call what is safe there.
    std::vector<std::string> env;
    // An inherited DEVSIM_IDLE_FD is dropped, so the child sees that name only when this call
    // passes a descriptor.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DEVSIM_IDLE_FD=", 0) != 0) env.emplace_back(*e);
    if (idleFd >= 0) env.emplace_back("DEVSIM_IDLE_FD=3");
    std::vector<char*> envp;
    // These pointers reach into the strings of env, which must not change from here to the exec.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        dup2(master_, 0);
        dup2(master_, 1);
        if (logFd >= 0) dup2(logFd, 2);
        // dup2 of 3 onto itself would leave its close-on-exec flag set, so that case clears the
        // flag instead.
        if (idleFd >= 0 && (idleFd == 3 ? fcntl(3, F_SETFD, 0) : dup2(idleFd, 3)) < 0) _exit(126);
        if (ownModes) ignoreModeChanges();
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    if (logFd >= 0) ::close(logFd);
    ::close(slaveFd); // our port holds the slave open
}

int PtyPeer::wait() {
    // A child can be reaped only once, so later calls answer from status_. With no child started
    // the result stays -2.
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
    // With WNOHANG waitpid returns 0 while the child still runs.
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

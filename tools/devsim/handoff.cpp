#include "tools/devsim/handoff.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace devsim {

namespace {

unsigned long long g_lineIn = 0, g_lineOut = 0;

// The descriptor of the idle reports, -1 without one. Never blocking: a report nobody reads is dropped, and the
// reader keeps the last one it got, which stays true until it sends more.
int idleFd() {
    static const int fd = [] {
        const char* v = std::getenv("DEVSIM_IDLE_FD");
        const int f = v && *v ? std::atoi(v) : -1;
        if (f < 0 || ::fcntl(f, F_SETFD, FD_CLOEXEC) != 0) return -1;
        ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) | O_NONBLOCK);
        return f;
    }();
    return fd;
}

} // namespace

bool WriteAll(int fd, const void* bytes, size_t n) {
    const auto* p = static_cast<const char*>(bytes);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        if (fd == 1) g_lineOut += size_t(w);
        p += w;
        n -= size_t(w);
    }
    return true;
}

long ReadLine(void* buffer, size_t n) {
    int waiting = 0;
    if (idleFd() >= 0 && ::ioctl(0, FIONREAD, &waiting) == 0 && waiting == 0) {
        char report[64];
        const int len = std::snprintf(report, sizeof report, "%llu %llu\n", g_lineIn, g_lineOut);
        const ssize_t w = ::write(idleFd(), report, size_t(len)); // full or gone: the reader keeps an older one
        (void)w;
    }
    const ssize_t got = ::read(0, buffer, n);
    if (got > 0) g_lineIn += size_t(got);
    return got;
}

int RunOnLine(const std::vector<std::string>& argv, std::string& unread, size_t cutAfter, size_t stallAfter) {
    int toProgram[2], fromProgram[2];
    if (::pipe2(toProgram, O_CLOEXEC) != 0) return -1;
    if (::pipe2(fromProgram, O_CLOEXEC) != 0) {
        ::close(toProgram[0]);
        ::close(toProgram[1]);
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        ::dup2(toProgram[0], 0);
        ::dup2(fromProgram[1], 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    ::close(fromProgram[1]);
    // Our copy of the program's input end keeps what it leaves unread until we take it back.
    bool lineOpen = pid > 0;
    size_t sent = 0;
    char buffer[4096];
    while (pid > 0) {
        pollfd fds[2] = {{fromProgram[0], POLLIN, 0}, {lineOpen ? 0 : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) {
            const ssize_t n = ::read(fromProgram[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break; // its output closed: the program has ended
            if (cutAfter > 0 && sent + size_t(n) >= cutAfter) {
                WriteAll(1, buffer, cutAfter - sent);
                ::kill(pid, SIGKILL);
                // More CAN than the usual eight: a header cut short may swallow a few before the receiver counts them.
                static const char cancel[] = "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18"
                                             "\b\b\b\b\b\b\b\b\b\b";
                WriteAll(1, cancel, sizeof cancel - 1);
                break;
            }
            if (stallAfter > 0 && sent + size_t(n) >= stallAfter) {
                WriteAll(1, buffer, stallAfter - sent);
                ::kill(pid, SIGSTOP);
                std::fprintf(stderr, "devsim: %s stalled after %zu bytes\n", argv[0].c_str(), stallAfter);
                for (ssize_t heard; (heard = ::read(0, buffer, sizeof buffer)) > 0 || (heard < 0 && errno == EINTR);)
                    if (heard > 0) g_lineIn += size_t(heard);
                ::kill(pid, SIGKILL);
                break;
            }
            sent += size_t(n);
            WriteAll(1, buffer, size_t(n));
        }
        if (lineOpen && fds[1].revents) {
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n > 0) g_lineIn += size_t(n);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // The line is gone: the program sees its input end and gives up as it would on the line.
                lineOpen = false;
                ::close(toProgram[1]);
                toProgram[1] = -1;
                continue;
            }
            WriteAll(toProgram[1], buffer, size_t(n));
        }
    }
    ::close(fromProgram[0]);
    int status = 0;
    const bool ended = pid > 0 && ::waitpid(pid, &status, 0) == pid;
    if (toProgram[1] >= 0) ::close(toProgram[1]);
    ::fcntl(toProgram[0], F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = ::read(toProgram[0], buffer, sizeof buffer)) > 0;) unread.append(buffer, size_t(n));
    ::close(toProgram[0]);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace devsim

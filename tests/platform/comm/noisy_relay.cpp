/*
 * Copies bytes both ways between two ends from a separate process, damaging them by a seeded plan.
 * start() forks that process; the child launches the programs as its own children, runs relay()
 * until the peer's output is over, and packs the results into its exit code. The parent keeps the
 * serial port and the process id, and wait() unpacks the code later. Each Direction owns its
 * buffer and random generator, so the damage one way does not depend on traffic the other way.
 */
#include "noisy_relay.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fxtest {

namespace {

struct Ends {
    int in = -1, out = -1; // read from, write to
    int pid = -1;
};

// Starts `p` on two pipes; it dies with the relay.
Ends spawn(const Program& p, int logFd) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) _exit(120);
    const int pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(p.cwd.c_str()) != 0) _exit(126);
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        if (logFd >= 0) dup2(logFd, 2);
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
        std::vector<char*> args;
        for (const auto& a : p.argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // A serial line holds little in flight: pipes of one page, not 64 KiB.
    fcntl(fromChild[0], F_SETPIPE_SZ, 4096);
    fcntl(toChild[1], F_SETPIPE_SZ, 4096);
    return {fromChild[0], toChild[1], pid};
}

// passed counts the bytes read from the source, swallowed ones included, and next is the position
// of the next damaged one. Damage depends on this count and not on how reads split the stream, so
// a seed repeats it exactly for the same bytes.
struct Direction {
    int from = -1, to = -1;
    bool open = true;
    std::string buffer;
    Noise noise;
    std::mt19937 gen;
    int64_t passed = 0, next = -1;

    void setUp(Noise n) {
        noise = n;
        gen.seed(n.seed);
        // For every = 100 the first position lies in 50..149, and later gaps are drawn the same
        // way. With every at 0, next stays -1 and matches no count.
        if (n.every > 0) next = n.every / 2 + static_cast<int64_t>(gen() % static_cast<unsigned>(n.every));
    }
    void take(const char* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i, ++passed) {
            // Silenced bytes are still read and counted, so the sender does not block on a full
            // pipe.
            if (noise.silentAfter >= 0 && passed >= noise.silentAfter) continue;
            char c = bytes[i];
            if (passed == next) {
                next += noise.every / 2 + static_cast<int64_t>(gen() % static_cast<unsigned>(noise.every));
                if (gen() % 2) continue; // dropped
                // The mask is 1..255, not 0, so the byte really changes.
                c = static_cast<char>(c ^ static_cast<char>(1 + gen() % 255));
            }
            buffer.push_back(c);
        }
    }
};

[[noreturn]] void relay(Ends x, Ends peer, bool xIsPty, Noise toPeer, Noise fromPeer) {
    Direction d[2];
    d[0].from = x.in;
    d[0].to = peer.out;
    d[0].setUp(toPeer);
    d[1].from = peer.in;
    d[1].to = x.out;
    d[1].setUp(fromPeer);
    for (int fd : {x.in, x.out, peer.in, peer.out}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // A write to a program that has exited must return an error instead of killing the relay
    // before it reports. The programs are already started by now, so they do not inherit the
    // ignored signal.
    signal(SIGPIPE, SIG_IGN);
    char chunk[1024];
    // Until the peer's output ends (and, with two programs, the first's too).
    while (d[1].open || (!xIsPty && d[0].open)) {
        pollfd p[4];
        // idx holds the direction for a read and the direction + 2 for a write, so idx % 2 finds
        // it again: 3 is a write for d[1].
        int n = 0, idx[4];
        for (int k = 0; k < 2; ++k) {
            // A full buffer stops the reading, which pushes back on the sender. At most 1023 +
            // 1024 = 2047 bytes are held.
            if (d[k].open && d[k].buffer.size() < 1024) {
                p[n] = {d[k].from, POLLIN, 0};
                idx[n++] = k;
            }
            if (!d[k].buffer.empty()) {
                p[n] = {d[k].to, POLLOUT, 0};
                idx[n++] = k + 2;
            }
        }
        if (::poll(p, static_cast<nfds_t>(n), 50) < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            Direction& dir = d[idx[i] % 2];
            if (idx[i] < 2) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t got = ::read(dir.from, chunk, sizeof chunk);
                if (got > 0) dir.take(chunk, static_cast<size_t>(got));
                else if (got == 0 || (errno != EAGAIN && errno != EINTR && !(xIsPty && dir.from == x.in)))
                    dir.open = false;
                else if (xIsPty && dir.from == x.in) usleep(5000); // nobody has the slave open: poll cannot wait
            } else if (p[i].revents & (POLLOUT | POLLERR | POLLHUP)) {
                const ssize_t put = ::write(dir.to, dir.buffer.data(), dir.buffer.size());
                if (put > 0) dir.buffer.erase(0, static_cast<size_t>(put));
                else if (put < 0 && errno != EAGAIN && errno != EINTR) dir.buffer.clear();
            }
        }
        if (xIsPty && !d[0].open) d[0].open = true; // our side may close and open the line again
    }
    // What the peer said last still reaches our side, if our side takes it within a second.
    for (int tries = 0; tries < 10 && !d[1].buffer.empty(); ++tries) {
        pollfd p{d[1].to, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t put = ::write(d[1].to, d[1].buffer.data(), d[1].buffer.size());
        if (put > 0) d[1].buffer.erase(0, static_cast<size_t>(put));
        else if (errno != EAGAIN && errno != EINTR) break;
    }
    ::close(peer.out);
    if (!xIsPty) ::close(x.out);
    // Death by a signal counts as failure too. The pid check matters: waitpid on -1 would reap
    // whichever child ends first.
    auto status = [](int pid) {
        int st = 0;
        if (pid <= 0 || waitpid(pid, &st, 0) != pid) return 1;
        return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? 0 : 1;
    };
    const int peerFailed = status(peer.pid);
    const int firstFailed = xIsPty ? 0 : status(x.pid);
    // Bit 0 is the peer's failure and bit 1 the first program's: 2 means that only the first
    // failed.
    _exit(peerFailed | (firstFailed << 1));
}

} // namespace

NoisyRelay::NoisyRelay(const Program& peer, Noise toPeer, Noise fromPeer, const std::filesystem::path& log) {
    start(nullptr, peer, toPeer, fromPeer, log);
}

NoisyRelay::NoisyRelay(const Program& first, const Program& peer, Noise toPeer, Noise fromPeer,
                       const std::filesystem::path& log) {
    start(&first, peer, toPeer, fromPeer, log);
}

void NoisyRelay::start(const Program* first, const Program& peer, Noise toPeer, Noise fromPeer,
                       const std::filesystem::path& log) {
    int slaveFd = -1;
    char name[256] = {};
    if (!first && openpty(&master_, &slaveFd, name, nullptr, nullptr) != 0) return;
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = fork();
    if (pid_ == 0) {
        if (slaveFd >= 0) ::close(slaveFd);
        Ends x;
        if (first) x = spawn(*first, logFd);
        else x = {master_, master_, -1};
        relay(x, spawn(peer, logFd), first == nullptr, toPeer, fromPeer);
    }
    if (logFd >= 0) ::close(logFd);
    if (!first) {
        port_ = fx::comm::openSerial(name);
        ::close(slaveFd);
        ::close(master_);
        master_ = -1;
    }
}

int NoisyRelay::wait(int* first, int limit_s) {
    // -2 means not yet reaped. The result is stored, because the process can be reaped only once.
    if (pid_ > 0 && status_ == -2) {
        if (limit_s >= 0) {
            // Without pidfds (before Linux 5.3) the wait has no limit.
            const int ends = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
            pollfd p{ends, POLLIN, 0};
            // At the limit the relay is killed, and its programs go with it through the death
            // signal set in spawn().
            if (ends >= 0 && ::poll(&p, 1, limit_s * 1000) <= 0) kill(pid_, SIGKILL);
            if (ends >= 0) ::close(ends);
        }
        int st = 0;
        waitpid(pid_, &st, 0);
        // A killed relay has no exit code; 3 sets both failure bits.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 3;
    }
    if (first) *first = (status_ >> 1) & 1;
    return status_ & 1 ? 1 : 0;
}

NoisyRelay::~NoisyRelay() {
    port_.reset();
    if (pid_ > 0 && status_ == -2) {
        // wait() has no limit here, so the kill comes first.
        kill(pid_, SIGKILL);
        wait();
    }
    if (master_ >= 0) ::close(master_);
}

} // namespace fxtest

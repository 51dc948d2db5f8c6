#pragma once
// The driver's side of a line to the simulator (devsim), counting the bytes each way, and the simulator's idle
// reports (DEVSIM_IDLE_FD: "IN OUT" whenever it waits for the line with nothing in hand). When the simulator has
// taken every byte the driver sent and the driver every byte the simulator sent, nothing can come before the
// driver sends again: within skipping(), a wait of the driver on that line then ends at once, moving the suite's
// real clock by what was left of it (fx::clock::skipAhead). Only where the one thread on the clock is the
// driver's (a connect before any window or worker runs).

#include "platform/clock.h"
#include "platform/comm/port.h"
#include "tests/platform/comm/port_tap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace fxtest {

class IdleLine {
public:
    IdleLine() {
        int p[2];
        if (::pipe2(p, O_CLOEXEC | O_NONBLOCK) == 0) {
            read_ = p[0];
            write_ = p[1];
        }
    }
    ~IdleLine() {
        for (int fd : {read_, write_})
            if (fd >= 0) ::close(fd);
    }
    IdleLine(const IdleLine&) = delete;
    IdleLine& operator=(const IdleLine&) = delete;

    // For the simulator (PtyPeer's idleFd); ours is closed once the simulator has it.
    int reportEnd() const { return write_; }
    void simulatorStarted() {
        if (write_ >= 0) ::close(write_);
        write_ = -1;
    }

    // Runs `f` on this thread with its idle waits on the line skipped.
    template <class F>
    auto skipping(F&& f) {
        thread_ = std::this_thread::get_id();
        struct Done {
            IdleLine& l;
            ~Done() { l.thread_ = std::thread::id(); }
        } done{*this};
        return f();
    }

    bool skipsHere() const { return thread_.load() == std::this_thread::get_id(); }

    // Both sides have taken all the other sent, by the simulator's last report.
    bool idle() {
        std::lock_guard<std::mutex> g(lock_);
        char buffer[512];
        for (ssize_t n; read_ >= 0 && (n = ::read(read_, buffer, sizeof buffer)) > 0;) pending_.append(buffer, size_t(n));
        for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
            unsigned long long in = 0, out = 0;
            if (std::sscanf(pending_.substr(0, end).c_str(), "%llu %llu", &in, &out) != 2) continue;
            reported_ = true;
            in_ = in;
            out_ = out;
        }
        return reported_ && in_ == sent.load() && out_ == taken.load();
    }

    // Counted before a write leaves and after a read: a report can only match when nothing is on its way.
    std::atomic<unsigned long long> sent{0}, taken{0};

private:
    int read_ = -1, write_ = -1;
    std::atomic<std::thread::id> thread_{};
    std::mutex lock_;
    std::string pending_;
    bool reported_ = false;
    unsigned long long in_ = 0, out_ = 0;
};

namespace idleline {

class Port final : public PortTap {
public:
    Port(std::shared_ptr<IdleLine> line, std::unique_ptr<fx::comm::Port> inner)
        : PortTap(std::move(inner)), line_(std::move(line)) {}

    bool waitReadable(int timeout_ms) override {
        if (!skips()) return PortTap::waitReadable(timeout_ms);
        const int64_t due = fx::clock::now_ms() + std::max(0, timeout_ms);
        for (;;) {
            if (pending() > 0) return true;
            const int64_t left = due - fx::clock::now_ms();
            if (left <= 0) return false;
            if (line_->idle() && fx::clock::skipAhead(left)) return pending() > 0;
            if (PortTap::waitReadable(static_cast<int>(std::min<int64_t>(left, 5)))) return true;
        }
    }

    size_t read(uint8_t* buffer, size_t max) override {
        const size_t n = PortTap::read(buffer, max);
        line_->taken += n;
        return n;
    }

    size_t write(const uint8_t* bytes, size_t n) override {
        line_->sent += n;
        return PortTap::write(bytes, n);
    }

    // What is waiting is read and dropped, so that it is counted; what is still on its way the flush takes, and
    // the counts never match again (no more skips: real time, as before).
    void purgeInput() override {
        uint8_t buffer[256];
        while (pending() > 0 && read(buffer, sizeof buffer) > 0) {
        }
        PortTap::purgeInput();
    }

    void pause(int ms) override {
        if (!skips()) return PortTap::pause(ms);
        const int64_t due = fx::clock::now_ms() + ms;
        for (int64_t left = ms; left > 0; left = due - fx::clock::now_ms()) {
            if (line_->idle() && fx::clock::skipAhead(left)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, 5)));
        }
    }

private:
    // Not under a Manual clock: there the test's hand moves the time, and the line's own waits stay as they are.
    bool skips() const { return line_->skipsHere() && fx::clock::skipAhead(0); }

    std::shared_ptr<IdleLine> line_;
};

} // namespace idleline

// The port the driver gets.
inline std::unique_ptr<fx::comm::Port> withIdleLine(std::shared_ptr<IdleLine> line, std::unique_ptr<fx::comm::Port> inner) {
    return std::make_unique<idleline::Port>(std::move(line), std::move(inner));
}

} // namespace fxtest

/*
 * Sends one byte to two hosts in turn without blocking the caller. Start resets the state and
 * begins with the first host; beginHost connects directly or hands a name to a resolver thread;
 * tick, run by the timer, watches both steps; endHost notes the result and goes on to the next
 * host or reports. The Lookup is the one object shared with the resolver thread, under its mutex.
 */
#include "comms/setup/GprsTrigger.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <mutex>
#include <thread>

// The resolver may take long; its thread outlives a trigger that gave up on it.
struct TimeSyncTrigger::Lookup {
    std::mutex mutex;
    bool finished = false;
    bool found = false;
    std::string dotted;
};

TimeSyncTrigger::TimeSyncTrigger() {
    timer_.setSingleShot(false);
    timer_.onTimeout([this] { tick(); });
}

TimeSyncTrigger::~TimeSyncTrigger() { timer_.stop(); }

void TimeSyncTrigger::Start(const std::string& host1, const std::string& host2, Done done, int port, int bound_ms) {
    timer_.stop();
    socket_.Close();
    lookup_.reset();
    hosts_[0] = host1;
    hosts_[1] = host2;
    port_ = port;
    bound_ms_ = bound_ms;
    done_ = std::move(done);
    failed_.clear();
    current_ = 0;
    running_ = true;
    // Started before beginHost, because two empty hosts end the run inside that call and endHost
    // must find the timer already going to stop it.
    timer_.start(kPoll_ms);
    beginHost();
}

void TimeSyncTrigger::beginHost() {
    const std::string& host = hosts_[current_];
    due_ms_ = fx::clock::now_ms() + bound_ms_;
    if (host.empty()) {
        endHost(false);
        return;
    }
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        if (!socket_.BeginConnect(host, port_))
            endHost(false);
        return;
    }
    auto lookup = std::make_shared<Lookup>();
    lookup_ = lookup;
    // The thread holds its own copies and no `this`, and it resolves outside the lock, so tick
    // waits for no more than a short copy.
    std::thread([lookup, host] {
        std::string dotted;
        const bool found = CTcpClientSocket::Resolve(host, dotted);
        const std::lock_guard<std::mutex> hold(lookup->mutex);
        lookup->found = found;
        lookup->dotted = dotted;
        lookup->finished = true;
    }).detach();
}

void TimeSyncTrigger::tick() {
    const bool late = fx::clock::now_ms() >= due_ms_;
    if (lookup_) {
        bool finished, found;
        std::string dotted;
        {
            const std::lock_guard<std::mutex> hold(lookup_->mutex);
            finished = lookup_->finished;
            found = lookup_->found;
            dotted = lookup_->dotted;
        }
        if (!finished) {
            if (late) {
                lookup_.reset();
                endHost(false);
            }
            return;
        }
        lookup_.reset();
        if (!found || !socket_.BeginConnect(dotted, port_)) {
            endHost(false);
            return;
        }
    }
    const int r = socket_.PollConnect(0);
    if (r > 0) {
        // MSG_NOSIGNAL turns a connection closed by the host into a failed send instead of a
        // SIGPIPE.
        const bool sent = ::send(socket_.m_hSocket, "1", 1, MSG_NOSIGNAL) == 1;
        socket_.Close();
        endHost(sent);
    } else if (r < 0 || late) {
        socket_.Close();
        endHost(false);
    }
}

void TimeSyncTrigger::endHost(bool sent) {
    if (!sent)
        failed_.push_back(current_ + 1);
    if (++current_ < 2) {
        beginHost();
        return;
    }
    timer_.stop();
    running_ = false;
    // The callback may start the trigger again.
    Done done = std::move(done_);
    done_ = nullptr;
    // Copied because a Start in the callback clears failed_ while the callback may still be
    // reading its list.
    const std::vector<int> failed = failed_;
    if (done)
        done(failed);
}

#pragma once
// The time-synchronisation trigger of the GPRS setup: before an image with synchronisation is sent, each of the
// two synchronisation hosts gets one byte, "1", on the time port, so that it offers the analyser the time. No
// reply is read. Each host's lookup and connect are bounded (5 s here, not the TCP client's general 10 s) and run
// on the suite's clock in short polls, so that the window that started it stays live.

#include "platform/clock.h"
#include "platform/comm/tcp_client.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kTimeSyncPort = 37;
inline constexpr int kTimeSyncConnect_ms = 5000;

class TimeSyncTrigger {
public:
    static constexpr int kPoll_ms = 10;
    // The numbers (1, 2) of the hosts that did not get their byte (the page shows text 5102 with each).
    using Done = std::function<void(const std::vector<int>& failed)>;

    TimeSyncTrigger();
    ~TimeSyncTrigger();
    TimeSyncTrigger(const TimeSyncTrigger&) = delete;
    TimeSyncTrigger& operator=(const TimeSyncTrigger&) = delete;

    // Both hosts are always tried, host 1 first; an empty host text counts as a failure. `done` runs once, from
    // the clock's timer (or at once when neither host needs waiting for).
    void Start(const std::string& host1, const std::string& host2, Done done, int port = kTimeSyncPort,
               int bound_ms = kTimeSyncConnect_ms);
    bool Running() const { return running_; }

private:
    struct Lookup;
    void beginHost();
    void tick();
    void endHost(bool sent);

    std::string hosts_[2];
    int current_ = 0;
    int port_ = kTimeSyncPort;
    int bound_ms_ = kTimeSyncConnect_ms;
    int64_t due_ms_ = 0;
    bool running_ = false;
    std::shared_ptr<Lookup> lookup_; // a name on the resolver's thread
    CTcpClientSocket socket_;
    fx::Timer timer_;
    std::vector<int> failed_;
    Done done_;
};

// The time-synchronisation trigger against loopback listeners on 127.0.0.1 and 127.0.0.2, on the manual clock:
// each host gets exactly the byte "1"; a refusing host or a name that does not resolve is reported by its number
// and the other host still gets its byte; a host that never answers holds the trigger, not its caller, until the
// bound has passed on the clock.
#include "comms/setup/GprsTrigger.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

// A listener on `address`; port 0 picks one.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener(const char* address, int wanted, int backlog = 4) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(wanted));
        ::inet_pton(AF_INET, address, &a.sin_addr);
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, backlog) == 0;
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    // The next connection, once it is there (the client side is then connected too).
    int accept() { return ::accept(fd, nullptr, nullptr); }
    // Everything a connection sent, up to its end.
    static std::string received(int peer) {
        std::string bytes;
        char buffer[16];
        for (ssize_t n; peer >= 0 && (n = ::read(peer, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, size_t(n));
        if (peer >= 0)
            ::close(peer);
        return bytes;
    }
    bool ok = false;
};

struct TriggerRun {
    fx::clock::Manual clock;
    TimeSyncTrigger trigger;
    std::optional<std::vector<int>> failed;
    void start(const std::string& host1, const std::string& host2, int port) {
        failed.reset();
        trigger.Start(host1, host2, [this](const std::vector<int>& f) { failed = f; }, port);
    }
    void tick() { clock.advance(TimeSyncTrigger::kPoll_ms); }
    // Hosts whose outcome does not hang on a peer: polled until the trigger ends (at the latest at the bound).
    std::vector<int> finish() {
        while (trigger.Running())
            tick();
        EXPECT_TRUE(failed.has_value());
        return failed.value_or(std::vector<int>{-1});
    }
};

} // namespace

TEST(GprsTrigger, EachHostGetsExactlyTheByteOne) {
    Listener one("127.0.0.1", 0);
    ASSERT_TRUE(one.ok);
    Listener two("127.0.0.2", one.port);
    if (!two.ok)
        GTEST_SKIP() << "127.0.0.2 cannot be bound here";
    TriggerRun r;
    r.start("127.0.0.1", "127.0.0.2", one.port);
    // Host 2 is contacted only after host 1 has its byte.
    const int first = one.accept();
    r.tick();
    EXPECT_EQ(Listener::received(first), "1");
    const int second = two.accept();
    r.tick();
    EXPECT_EQ(Listener::received(second), "1");
    ASSERT_TRUE(r.failed.has_value());
    EXPECT_TRUE(r.failed->empty());
    EXPECT_FALSE(r.trigger.Running());
}

TEST(GprsTrigger, AFailingHostIsReportedAndTheOtherStillTriggered) {
    Listener one("127.0.0.1", 0);
    ASSERT_TRUE(one.ok);
    int refusing;
    {
        Listener gone("127.0.0.1", 0);
        refusing = gone.port;
    }
    // Host 2 a name that does not resolve, or no host at all.
    for (const char* host2 : {"no-such-host.invalid", ""}) {
        SCOPED_TRACE(host2);
        TriggerRun r;
        r.start("127.0.0.1", host2, one.port);
        const int peer = one.accept();
        EXPECT_EQ(r.finish(), std::vector<int>{2});
        EXPECT_EQ(Listener::received(peer), "1");
    }
    TriggerRun r;
    r.start("127.0.0.1", "127.0.0.1", refusing);
    EXPECT_EQ(r.finish(), (std::vector<int>{1, 2}));
}

TEST(GprsTrigger, ASilentHostHoldsOnlyTheTriggerUntilTheBound) {
    // A listener whose queue is full drops further connection requests unanswered.
    Listener full("127.0.0.1", 0, 0);
    ASSERT_TRUE(full.ok);
    CTcpClientSocket filler;
    ASSERT_TRUE(filler.Connect("127.0.0.1", full.port, 1000));
    CTcpClientSocket probe;
    ASSERT_TRUE(probe.BeginConnect("127.0.0.1", full.port));
    if (probe.PollConnect(0) != 0)
        GTEST_SKIP() << "this kernel answers connects to a full queue";
    probe.Close();

    TriggerRun r;
    r.start("127.0.0.1", "", full.port);
    // Start returned at once; the caller's event loop goes on while the clock runs.
    EXPECT_TRUE(r.trigger.Running());
    r.clock.advance(kTimeSyncConnect_ms - TimeSyncTrigger::kPoll_ms);
    EXPECT_TRUE(r.trigger.Running());
    EXPECT_FALSE(r.failed.has_value());
    r.tick();
    ASSERT_TRUE(r.failed.has_value());
    EXPECT_EQ(*r.failed, (std::vector<int>{1, 2}));
}

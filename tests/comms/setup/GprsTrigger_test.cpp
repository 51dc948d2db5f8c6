// The time-synchronisation trigger against loopback listeners on 127.0.0.1 and 127.0.0.2: each host gets
// exactly the byte "1"; a refusing host or a name that does not resolve is reported by its number and the other
// host still gets its byte.
#include "comms/setup/GprsTrigger.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

// A listener on `address`; port 0 picks one.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener(const char* address, int wanted) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(wanted));
        ::inet_pton(AF_INET, address, &a.sin_addr);
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0;
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    // Everything the first connection sent, up to its end.
    std::string received() {
        const int peer = ::accept(fd, nullptr, nullptr);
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

} // namespace

TEST(GprsTrigger, EachHostGetsExactlyTheByteOne) {
    Listener one("127.0.0.1", 0);
    ASSERT_TRUE(one.ok);
    Listener two("127.0.0.2", one.port);
    if (!two.ok)
        GTEST_SKIP() << "127.0.0.2 cannot be bound here";
    EXPECT_TRUE(RunTimeSyncTrigger("127.0.0.1", "127.0.0.2", one.port).empty());
    EXPECT_EQ(one.received(), "1");
    EXPECT_EQ(two.received(), "1");
}

TEST(GprsTrigger, AFailingHostIsReportedAndTheOtherStillTriggered) {
    Listener one("127.0.0.1", 0);
    ASSERT_TRUE(one.ok);
    int refusing;
    {
        Listener gone("127.0.0.1", 0);
        refusing = gone.port;
    }
    // Host 2 on a port nobody listens on, a name that does not resolve, no host at all.
    for (const char* host2 : {"no-such-host.invalid", ""}) {
        SCOPED_TRACE(host2);
        EXPECT_EQ(RunTimeSyncTrigger("127.0.0.1", host2, one.port), std::vector<int>{2});
        EXPECT_EQ(one.received(), "1");
    }
    EXPECT_EQ(RunTimeSyncTrigger("127.0.0.1", "127.0.0.1", refusing), (std::vector<int>{1, 2}));
}

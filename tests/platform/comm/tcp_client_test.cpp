// The TCP client against loopback listeners.

#include "platform/comm/tcp_client.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <fcntl.h>
#include <vector>

namespace {

// A listener on 127.0.0.1 at an ephemeral port.
struct Listener {
    int fd = -1;
    int port = 0;
    explicit Listener(int backlog = 4) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port is still 0 here, so the kernel picks a free port; getsockname then writes the
        // chosen one back into the same struct.
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, backlog);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
};

} // namespace

TEST(TcpClient, ConnectsWritesOnItsHandleAndClosesOnce) {
    Listener listener;
    CTcpClientSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", listener.port));
    EXPECT_TRUE(socket.IsConnected());
    // Connect can return before this accept because the kernel finishes the handshake in the
    // listen queue, so one thread plays both sides.
    const int peer = accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::write(socket.m_hSocket, "t", 1), 1);
    char c = 0;
    ASSERT_EQ(::read(peer, &c, 1), 1);
    EXPECT_EQ(c, 't');
    EXPECT_EQ(socket.Close(), 0);
    EXPECT_EQ(socket.m_hSocket, -1);
    EXPECT_EQ(socket.Close(), 0);
    EXPECT_FALSE(socket.IsConnected());
    // The peer sees the end of the stream.
    EXPECT_EQ(::read(peer, &c, 1), 0);
    close(peer);
}

TEST(TcpClient, NamesResolveAndUnknownNamesLeaveNoSocket) {
    Listener listener;
    CTcpClientSocket socket;
    EXPECT_TRUE(socket.Connect("localhost", listener.port));
    socket.Close();
    // The top-level name "invalid" is reserved and never resolves.
    EXPECT_FALSE(socket.Connect("no-such-host.invalid", listener.port));
    EXPECT_EQ(socket.m_hSocket, -1);
}

TEST(TcpClient, ARefusedPortFails) {
    int port;
    {
        // The inner scope closes the listener, which leaves a port number that was just valid and
        // has nobody listening.
        Listener gone;
        port = gone.port;
    }
    CTcpClientSocket socket;
    EXPECT_FALSE(socket.Connect("127.0.0.1", port));
    EXPECT_EQ(socket.m_hSocket, -1);
}

TEST(TcpClient, APeerThatNeverAnswersFailsWhenTheClockPassesTheBound) {
    // A listener whose accept queue is full drops further handshakes, so a connect stays pending.
    Listener listener(0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, or the test itself would hang in connect once the queue is full. The
        // sockets stay open to the end so that the queue stays full.
        const int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(listener.port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
    }
    fx::clock::Manual clock;
    std::atomic<bool> done{false};
    bool result = true;
    CTcpClientSocket socket;
    // Connect blocks, so it runs on its own thread while this one moves the clock. result is a
    // plain bool: it is read only after the join.
    std::thread caller([&] {
        result = socket.Connect("127.0.0.1", listener.port, 3000);
        done = true;
    });
    // The 3000 ms bound takes six steps of 500, but the thread may start after some have passed,
    // so the loop runs until done rather than for a fixed count.
    while (!done) {
        clock.advance(500);
        std::this_thread::yield();
    }
    caller.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(socket.m_hSocket, -1);
    for (int f : fillers) close(f);
}

/*
 * Opens IPv4 TCP connections on a nonblocking socket, so that the wait for the peer can be bounded
 * or spread over several calls. Connect resolves the host and then drives BeginConnect and
 * PollConnect itself; a caller on a timer calls those two directly. m_hSocket carries all the
 * state between calls, with -1 for no socket.
 */
#include "platform/comm/tcp_client.h"

#include "platform/clock.h"
#include "platform/settings.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int configuredBound() {
    const auto key = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Dialmark");
    if (key) {
        // A stored 0 counts as unset and gives the default.
        if (auto v = key.readDword("TcpTimeout"); v && *v > 0) return *v;
    }
    return CTcpClientSocket::kDefaultTimeout_ms;
}

} // namespace

bool CTcpClientSocket::Resolve(const std::string& host, std::string& dotted) {
    in_addr address{};
    // A dotted address is taken as it is, without asking the resolver.
    if (inet_pton(AF_INET, host.c_str(), &address) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
        // The hints admit AF_INET only, which makes this cast valid; the address is copied out
        // before the list is freed.
        address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address, text, sizeof text)) return false;
    dotted = text;
    return true;
}

bool CTcpClientSocket::BeginConnect(const std::string& dotted, int port) {
    Close();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, dotted.c_str(), &addr.sin_addr) != 1) return false;
    m_hSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_hSocket < 0) {
        m_hSocket = -1;
        return false;
    }
    // EINPROGRESS is the usual answer of a nonblocking connect; PollConnect learns the outcome.
    if (::connect(m_hSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        Close();
        return false;
    }
    return true;
}

int CTcpClientSocket::PollConnect(int wait_ms) {
    if (m_hSocket < 0) return -1;
    pollfd p{m_hSocket, POLLOUT, 0};
    // A negative timeout would make poll wait without end, so it is raised to 0.
    const int ready = ::poll(&p, 1, std::max(0, wait_ms));
    if (ready == 0) return 0;
    int err = 0;
    socklen_t len = sizeof err;
    // A refused connect also wakes the poll, so SO_ERROR has to tell success from failure.
    if (ready < 0 || getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
        Close();
        return -1;
    }
    // Callers write on the handle as on a blocking socket.
    fcntl(m_hSocket, F_SETFL, fcntl(m_hSocket, F_GETFL, 0) & ~O_NONBLOCK);
    return 1;
}

bool CTcpClientSocket::Connect(const std::string& host, int port, int bound_ms) {
    Close();
    std::string dotted;
    if (!Resolve(host, dotted) || !BeginConnect(dotted, port)) return false;
    // Waited for on the clock in short slices.
    const int64_t due = fx::clock::now_ms() + (bound_ms >= 0 ? bound_ms : configuredBound());
    for (;;) {
        // Taken before the poll, so a bound that has run out still gets one last look without
        // waiting. A bound of 50 ms polls for about 20, 20, 10 and then 0 ms before giving up.
        const int64_t left = due - fx::clock::now_ms();
        const int r = PollConnect(static_cast<int>(std::clamp<int64_t>(left, 0, 20)));
        if (r != 0) return r > 0;
        if (left <= 0) {
            Close();
            return false;
        }
    }
}

// A connect still under way has no peer yet and answers false, so Close skips the shutdown and the
// wait for it.
bool CTcpClientSocket::IsConnected() const {
    if (m_hSocket < 0) return false;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    return getpeername(m_hSocket, reinterpret_cast<sockaddr*>(&peer), &len) == 0;
}

int CTcpClientSocket::Close() {
    if (m_hSocket < 0) return 0;
    if (IsConnected()) {
        ::shutdown(m_hSocket, SHUT_WR);
        pollfd p{m_hSocket, POLLIN, 0};
        ::poll(&p, 1, 5);
    }
    const int r = ::close(m_hSocket);
    // Makes a second Close, such as the destructor's, do nothing instead of closing a descriptor
    // number that may have been reused.
    m_hSocket = -1;
    return r;
}

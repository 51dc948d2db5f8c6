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
        if (auto v = key.readDword("TcpTimeout"); v && *v > 0) return *v;
    }
    return CTcpClientSocket::kDefaultTimeout_ms;
}

} // namespace

bool CTcpClientSocket::Connect(const std::string& host, int port, int bound_ms) {
    Close();
    m_hSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_hSocket < 0) {
        m_hSocket = -1;
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
            Close();
            return false;
        }
        addr.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }

    // Non-blocking connect, waited for on the clock in short slices, then back to blocking for the callers.
    const int flags = fcntl(m_hSocket, F_GETFL, 0);
    fcntl(m_hSocket, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(m_hSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (r != 0 && errno != EINPROGRESS) {
        Close();
        return false;
    }
    if (r != 0) {
        const int64_t due = fx::clock::now_ms() + (bound_ms >= 0 ? bound_ms : configuredBound());
        for (;;) {
            pollfd p{m_hSocket, POLLOUT, 0};
            const int64_t left = due - fx::clock::now_ms();
            if (left <= 0) {
                Close();
                return false;
            }
            if (::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 20))) > 0) break;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            Close();
            return false;
        }
    }
    fcntl(m_hSocket, F_SETFL, flags);
    return true;
}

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
    m_hSocket = -1;
    return r;
}

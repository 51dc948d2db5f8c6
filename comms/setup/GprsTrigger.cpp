#include "comms/setup/GprsTrigger.h"

#include "platform/comm/tcp_client.h"

#include <sys/socket.h>

namespace {

bool trigger(const std::string& host, int port, int bound_ms) {
    if (host.empty())
        return false;
    CTcpClientSocket socket;
    if (!socket.Connect(host, port, bound_ms))
        return false;
    const bool sent = ::send(socket.m_hSocket, "1", 1, MSG_NOSIGNAL) == 1;
    socket.Close();
    return sent;
}

} // namespace

std::vector<int> RunTimeSyncTrigger(const std::string& host1, const std::string& host2, int port, int bound_ms) {
    std::vector<int> failed;
    if (!trigger(host1, port, bound_ms))
        failed.push_back(1);
    if (!trigger(host2, port, bound_ms))
        failed.push_back(2);
    return failed;
}

#pragma once
// A minimal TCP client over IPv4: connect, write on the public handle, close. The connect is bounded: the
// caller's bound, else the DWORD "TcpTimeout" [ms] of Software\Tessaly\Dialmark, else 10 s, on the suite's clock.

#include <string>

class CTcpClientSocket {
public:
    static constexpr int kDefaultTimeout_ms = 10000;

    CTcpClientSocket() = default;
    ~CTcpClientSocket() { Close(); }
    CTcpClientSocket(const CTcpClientSocket&) = delete;
    CTcpClientSocket& operator=(const CTcpClientSocket&) = delete;

    // A dotted address or a name (its first IPv4 address); false, with no socket left, when the name does not
    // resolve or the peer cannot be reached within the bound. bound_ms < 0: the setting.
    bool Connect(const std::string& host, int port, int bound_ms = -1);
    bool IsConnected() const;
    // Shuts the sending side, waits at most 5 ms for the peer's data (not read) and closes; 0 without a socket.
    int Close();

    int m_hSocket = -1; // callers write on it directly
};

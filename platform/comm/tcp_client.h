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
    // The connect in steps, for a caller that must not wait (a window on its timer). Begin starts it to a dotted
    // address (false, with no socket left, when it failed at once); Poll waits at most wait_ms and answers 1
    // connected (the socket blocking again), 0 still going, -1 failed (no socket left).
    bool BeginConnect(const std::string& dotted, int port);
    int PollConnect(int wait_ms = 0);
    // The dotted text of a dotted address or of a name's first IPv4 address (may wait for the resolver).
    static bool Resolve(const std::string& host, std::string& dotted);
    bool IsConnected() const;
    // Shuts the sending side, waits at most 5 ms for the peer's data (not read) and closes; 0 without a socket.
    int Close();

    int m_hSocket = -1; // callers write on it directly
};

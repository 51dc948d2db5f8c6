#pragma once
// The link to one portable instrument on a serial line: line settings, one request telegram at a time and its
// reply, a Zmodem file receive, the last used settings, and the device search over the listed serial ports.
// No widgets: windows plug in through SearchView and TransferView. Every wait runs on the suite's clock in
// slices of 10 ms, with the pump called between slices.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace fx::comm {
class Port;
}

namespace fieldkit {

// Device kinds the search answers.
inline constexpr int kNoDevice = 0;
inline constexpr int kXJ4 = 1;
inline constexpr int kClamp = 2;
inline constexpr int kTervana = 3;
inline constexpr int kCancelled = -1;

class TCommPar {
public:
    virtual ~TCommPar();
    int speed = 9600;  // [bit/s] 9600, 19200 or 38400
    int port = 1;      // COM number, from 1: the Ports key's line, else the listed line under that number
    int stopBits = 1;  // 1 or 2
    int dataBits = 8;  // always 8
    int parity = 0;    // 0 none, 1 odd, 2 even
    std::string portName; // the device path; when set it is used before the COM number
};

// What the search shows while it runs; ProcessMessages lets the window react and answers true once the user
// cancelled.
class SearchView {
public:
    virtual ~SearchView();
    virtual void ShowPort(int com, const std::string& path) = 0;
    virtual void ShowSpeed(int speed) = 0;
    virtual void ShowParity(int parity) = 0;
    virtual void ShowStopBits(int stopBits) = 0;
    virtual bool ProcessMessages() = 0;
};

// The progress of one file receive. CheckAbort answers true once the user cancelled.
class TransferView {
public:
    virtual ~TransferView();
    virtual void Begin(const std::string& name, int64_t length_bytes) = 0;
    virtual void Update(const std::string& name, int64_t length_bytes, int64_t done_bytes) = 0;
    virtual void Message(const std::string& text) = 0;
    virtual bool CheckAbort() = 0;
};

class TCommunication {
public:
    TCommunication();
    virtual ~TCommunication();
    TCommunication(const TCommunication&) = delete;
    TCommunication& operator=(const TCommunication&) = delete;

    int Connect(const TCommPar& settings);
    bool Disconnect();
    bool Connected() const { return port_ != nullptr; }
    bool SetLine(const TCommPar& settings);
    // Throws away what arrived before, then writes every byte.
    bool Send(const char* bytes, int count);
    bool Send(const std::string& bytes) { return Send(bytes.data(), static_cast<int>(bytes.size())); }
    // Up to 255 bytes until a line feed or until timeout_ms pass; true with the buffer (256 bytes) terminated
    // when at least one byte came.
    bool ReadLine(char* buffer, int* count, int timeout_ms);
    // Receives the file the device was asked to send into localPath: 1 when it arrived whole, else 0 (the
    // abort sequence is sent and a file already at localPath stays as it was).
    int ReceiveFile(const std::string& localPath, TransferView* view);

    static int ReadSettings(TCommPar& settings);
    static int SaveSettings(const TCommPar& settings);

    int Search(TCommPar& found, SearchView& view);
    int SearchSaved(TCommPar& found, SearchView& view);
    int SearchPortFast(int com, const std::string& path, TCommPar& found, SearchView& view);
    int SearchPortFull(int com, const std::string& path, TCommPar& found, SearchView& view);
    int Identify();
    int IdentifyModel();

    // Called between the slices of every wait; answering true ends the wait at once (a cancel).
    void SetPump(std::function<bool()> pump) { pump_ = std::move(pump); }
    // True when the pump ended the last ReadLine.
    bool Cancelled() const { return cancelled_; }

    // The largest file a receive accepts [bytes]: the setting "MaxReceiveMiB" (default 256).
    static int64_t MaxReceiveBytes();

private:
    bool Pump();
    std::unique_ptr<fx::comm::Port> port_;
    std::function<bool()> pump_;
    bool cancelled_ = false;
};

// The device path of a settings record: its portName, else the line of its COM number (fx::comm::comLinePath);
// empty for a number below 1.
std::string PortPath(const TCommPar& settings);

} // namespace fieldkit

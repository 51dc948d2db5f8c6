#pragma once
// Dialmark's link to one device: a serial line (platform/comm) with an optional dial-up modem, request and reply
// primitives with time-outs, and Zmodem transfers whose monitors write "DownFile.log". Drivers use the CLink
// interface; CCommunication is the real one, and tests script either a memory line behind it
// (fx::comm::setPortOpener) or a fake CLink of their own.

#include "platform/comm/zmodem.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CCfgDevice;
class CCfgDeviceCommPar;

namespace fx::comm {
class Modem;
class Port;
} // namespace fx::comm

// The link interface of the device drivers. Each request and its reply run under Transaction(), so that a
// live-value worker and the window's own requests can share one link. The stop token belongs to the caller that
// runs the call (the scheduler): the link only reads it, and a set token aborts a transfer with -901.
class CLink {
public:
    static constexpr int kNotOpen = -940; // a transfer on a closed link

    virtual ~CLink();
    virtual bool IsOpen() const = 0;
    virtual bool Send(const uint8_t* bytes, size_t n) = 0;
    // One reply line up to LF; `buffer` holds maxLength + 1 bytes (the line, then a NUL).
    virtual bool ReadLine(uint8_t* buffer, int& length, int timeout_ms, int maxLength) = 0;
    virtual bool Read(uint8_t* buffer, int count, int timeout_ms) = 0;
    virtual bool WaitForInput(int timeout_ms) = 0;
    // Whether the line is gone for good: a modem link whose carrier was lost (nothing more comes over it).
    virtual bool LineLost() const { return false; }
    virtual bool SendFile(const std::string& localPath) = 0;
    // 0 on success, else a negative code (-901 cancelled, -847 modem wait cancelled, kNotOpen, Zmodem errors).
    // The file arrives in a new file beside `localPath` and replaces it once whole (a link planted there is
    // replaced, never written through); what arrived before a cancel replaces it too, a failure leaves it as it was.
    virtual int ReceiveFile(const std::string& localPath, bool graphic) = 0;
    // The same for a file that may hold credentials: the user's alone (0600) from its first byte, and nothing of
    // a cancelled or failed transfer is kept.
    virtual int ReceivePrivateFile(const std::string& localPath, bool graphic);

    std::unique_lock<std::mutex> Transaction() { return std::unique_lock<std::mutex>(transaction_); }
    void SetStopToken(const std::atomic<bool>* token) { stop_.store(token); }
    bool StopRequested() const {
        const std::atomic<bool>* t = stop_.load();
        return t && t->load();
    }

    // While it lives, every request and reply wait of a link on this thread ends as soon as `token` is set (a
    // search that opens its own links and ends them within the scope). The link's own token stops transfers
    // and the drivers' loops, not the wait for a reply already asked for.
    class StopOnThisThread {
    public:
        explicit StopOnThisThread(const std::atomic<bool>* token);
        ~StopOnThisThread();
        StopOnThisThread(const StopOnThisThread&) = delete;
        StopOnThisThread& operator=(const StopOnThisThread&) = delete;

    private:
        const std::atomic<bool>* previous_;
    };
    // Whether the calling thread's StopOnThisThread token is set, and whether it has one at all.
    static bool ThreadStopRequested();
    static bool ThreadStoppable();

    // While it lives, ReportTry on this thread writes to `tried` (attempt x 1000 + tries), where a device wait's
    // window reads it.
    class TriesOnThisThread {
    public:
        explicit TriesOnThisThread(std::atomic<int>* tried);
        ~TriesOnThisThread();
        TriesOnThisThread(const TriesOnThisThread&) = delete;
        TriesOnThisThread& operator=(const TriesOnThisThread&) = delete;

    private:
        std::atomic<int>* previous_;
    };
    // Says that a request is at its try `attempt` (1-based) of `tries`, for the window of the wait it runs in;
    // ReportTry(0, 0) once the request is no longer retried. Nothing happens on a thread that no wait watches.
    static void ReportTry(int attempt, int tries);

private:
    std::mutex transaction_;
    std::atomic<const std::atomic<bool>*> stop_{nullptr};
};

// Percentage of the transfer in progress (0-100), for the tray window; one transfer runs at a time.
extern std::atomic<int> g_nTransferPercent;
// The local file the current Zmodem reception writes; empty between receptions.
std::string CurrentReceiveName();

// A transfer monitor: "DownFile.log" (data folder) recreated when it is made, one flushed line per step.
class CTransferMonitor : public fx::comm::zmodem::Events {
public:
    explicit CTransferMonitor(CLink& link);
    ~CTransferMonitor() override;
    void log(std::string_view line) override;

protected:
    void closeLog();
    CLink& link_;

private:
    std::FILE* file_ = nullptr;
};

// The monitor without a window: the percentage, the event loop kept alive, the stop token.
class CNotGraphicMonitor : public CTransferMonitor {
public:
    explicit CNotGraphicMonitor(CLink& link);
    ~CNotGraphicMonitor() override;
    void progress(int64_t done, int64_t total) override;
    int abortCode() override;
};

// What the link shows while a modem dials (CConnectionInfoDlg in the widgets library).
class CConnectionUi {
public:
    virtual ~CConnectionUi();
    virtual void Show(int captionText, int statusText) = 0;
    virtual void SetStatus(int text) = 0;
    // Keeps the window alive; true once the user pressed Cancel.
    virtual bool Cancelled() = 0;
};

class CCommunication : public CLink {
public:
    CCommunication();
    ~CCommunication() override;
    CCommunication(const CCommunication&) = delete;
    CCommunication& operator=(const CCommunication&) = delete;

    // 1 open, -1 the COM port cannot be opened, 0 any other failure (no CTS on a direct line, no modem CONNECT).
    int Connect(const CCfgDeviceCommPar& par, bool showDialog);
    bool Disconnect();
    // Speed, data bits and parity; always one stop bit ("StopBits" is not applied: the devices use one).
    bool SetLineParameters(const CCfgDeviceCommPar& par);

    bool IsOpen() const override { return port_ != nullptr; }
    bool Send(const uint8_t* bytes, size_t n) override;
    bool ReadLine(uint8_t* buffer, int& length, int timeout_ms, int maxLength) override;
    bool Read(uint8_t* buffer, int count, int timeout_ms) override;
    // Waits for input or the time-out; true whenever the link is open (callers read what came).
    bool WaitForInput(int timeout_ms) override;
    bool LineLost() const override;
    bool SendFile(const std::string& localPath) override;
    int ReceiveFile(const std::string& localPath, bool graphic) override;
    int ReceivePrivateFile(const std::string& localPath, bool graphic) override;

    bool InitModem(const std::string& phoneNumber, const std::string& initString, bool showDialog);
    int WaitForConnect();
    bool HangUp();
    // Why the last modem call failed, as a text id of its own ("the modem answered BUSY", "the call was
    // cancelled", ...); 0 when the last Connect did not fail at the modem.
    int ModemFailure() const { return modemFailure_; }

    // The window the modem shows while dialling and the graphic transfer monitor; the widgets library installs
    // both, tests script them. Without them dialling shows nothing and transfers use the window-less monitor.
    static void SetConnectionUiFactory(std::function<std::unique_ptr<CConnectionUi>()> factory);
    static void SetGraphicMonitorFactory(std::function<std::unique_ptr<CTransferMonitor>(CLink&)> factory);

private:
    int receive(const std::string& localPath, bool graphic, unsigned mode, bool keepCancelled);
    bool waitReadable(int timeout_ms);
    void closePort();
    std::unique_ptr<fx::comm::Port> port_;
    std::unique_ptr<fx::comm::Modem> modem_;
    std::unique_ptr<CConnectionUi> connectionUi_;
    bool halfDuplex_ = false;
    int modemFailure_ = 0;
};

// What a driver says when `link` could not be opened for `device`: the modem's own answer naming the device,
// else "The communication port could not be opened".
std::string ConnectFailureText(const CLink* link, const CCfgDevice* device);
// A device's failure as the user reads it: "<device name>: " and the text `cause` (5150 "the device did not
// answer", 5151 refused).
std::string DeviceFailureText(const CCfgDevice& device, int cause);

#include "comms/shell/CCommunication.h"

#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "platform/clock.h"
#include "platform/comm/modem.h"
#include "platform/comm/port.h"
#include "platform/files.h"
#include "platform/strings.h"

#include <QCoreApplication>
#include <QThread>

#include <filesystem>

std::atomic<int> g_nTransferPercent{0};

namespace {

std::mutex g_receiveLock;
std::string g_szReceiveName;

std::mutex g_factoryLock;
std::function<std::unique_ptr<CConnectionUi>()> g_connectionUi;
std::function<std::unique_ptr<CTransferMonitor>(CLink&)> g_graphicMonitor;

void setReceiveName(const std::string& name) {
    std::lock_guard<std::mutex> g(g_receiveLock);
    g_szReceiveName = name;
}

// Keeps the windows and queued calls (the tray's stop request among them) alive during a long transfer.
void pumpEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The same during a wait of a call whose thread watches a stop (the automatic mode's, on the GUI thread): its
// watchdog and the tray's commands come through the events.
void serveWaitingCall() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && CLink::ThreadStoppable() && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}

} // namespace

std::string CurrentReceiveName() {
    std::lock_guard<std::mutex> g(g_receiveLock);
    return g_szReceiveName;
}

namespace {
thread_local const std::atomic<bool>* t_threadStop = nullptr;
// How long a wait that may be stopped goes without looking at the stop.
constexpr int kStopSlice_ms = 50;
} // namespace

CLink::~CLink() = default;

bool CLink::ThreadStopRequested() { return t_threadStop && t_threadStop->load(); }

bool CLink::ThreadStoppable() { return t_threadStop != nullptr; }

CLink::StopOnThisThread::StopOnThisThread(const std::atomic<bool>* token) : previous_(t_threadStop) {
    t_threadStop = token;
}

CLink::StopOnThisThread::~StopOnThisThread() { t_threadStop = previous_; }

namespace {
thread_local std::atomic<int>* t_tried = nullptr;
} // namespace

CLink::TriesOnThisThread::TriesOnThisThread(std::atomic<int>* tried) : previous_(t_tried) { t_tried = tried; }

CLink::TriesOnThisThread::~TriesOnThisThread() { t_tried = previous_; }

void CLink::ReportTry(int attempt, int tries) {
    if (t_tried) *t_tried = attempt > 0 && tries > 0 ? attempt * 1000 + tries : 0;
}

int CLink::ReceivePrivateFile(const std::string& localPath, bool graphic) { return ReceiveFile(localPath, graphic); }
CConnectionUi::~CConnectionUi() = default;

CTransferMonitor::CTransferMonitor(CLink& link) : link_(link) {
    file_ = std::fopen(fx::files::dataFile("DownFile.log").c_str(), "wb");
}

CTransferMonitor::~CTransferMonitor() { closeLog(); }

void CTransferMonitor::log(std::string_view line) {
    if (!file_) return;
    const std::string escaped = fx::strings::escapeControls(line);
    std::fwrite(escaped.data(), 1, escaped.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
    std::fflush(file_);
}

void CTransferMonitor::closeLog() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

CNotGraphicMonitor::CNotGraphicMonitor(CLink& link) : CTransferMonitor(link) { g_nTransferPercent = 0; }
CNotGraphicMonitor::~CNotGraphicMonitor() { g_nTransferPercent = 0; }

void CNotGraphicMonitor::progress(int64_t done, int64_t total) {
    pumpEvents();
    if (total > 0) g_nTransferPercent = static_cast<int>(std::min<int64_t>(100, done * 100 / total));
}

int CNotGraphicMonitor::abortCode() {
    serveWaitingCall(); // also while the sender is silent
    if (!link_.StopRequested() && !CLink::ThreadStopRequested()) return 0;
    closeLog();
    return fx::comm::zmodem::kAborted;
}

void CCommunication::SetConnectionUiFactory(std::function<std::unique_ptr<CConnectionUi>()> factory) {
    std::lock_guard<std::mutex> g(g_factoryLock);
    g_connectionUi = std::move(factory);
}

void CCommunication::SetGraphicMonitorFactory(std::function<std::unique_ptr<CTransferMonitor>(CLink&)> factory) {
    std::lock_guard<std::mutex> g(g_factoryLock);
    g_graphicMonitor = std::move(factory);
}

CCommunication::CCommunication() = default;
CCommunication::~CCommunication() { Disconnect(); }

void CCommunication::closePort() {
    if (!port_) return;
    port_->pause(250);
    port_.reset();
}

int CCommunication::Connect(const CCfgDeviceCommPar& par, bool showDialog) {
    Disconnect();
    modemFailure_ = 0;
    halfDuplex_ = par.EnableHalfDuplex;
    port_ = fx::comm::openComPort(par.Comm);
    if (!port_) return -1;
    // A line that flow control holds keeps a request waiting as a reply does: a stop ends that wait too.
    port_->setBusyAbort([] {
        serveWaitingCall();
        return ThreadStopRequested();
    });
    if (par.PhoneActive || halfDuplex_) {
        port_->setRts(true);
        port_->setFlow(fx::comm::Flow::None);
    } else {
        port_->setFlow(fx::comm::Flow::RtsCts);
        if (!port_->cts()) {
            closePort();
            return 0;
        }
    }
    // A modem line is set to 9600 8N1 for the modem below: the device's own speed matters only on a direct line
    // (an MRXC record stores none at all).
    if (!SetLineParameters(par) && !par.PhoneActive) {
        closePort();
        return 0;
    }
    if (!par.PhoneActive) return 1;
    port_->setDtr(false);
    if (InitModem(par.PhoneNumber, par.InitString, showDialog)) {
        connectionUi_.reset();
        return 1;
    }
    closePort();
    return 0;
}

bool CCommunication::Disconnect() {
    if (modem_) HangUp();
    closePort();
    return true;
}

bool CCommunication::SetLineParameters(const CCfgDeviceCommPar& par) {
    halfDuplex_ = par.EnableHalfDuplex;
    if (!port_) return false;
    fx::comm::LineSettings s;
    s.baud = par.Speed;
    s.dataBits = par.DataBits;
    s.parity = par.Parity == 1 ? fx::comm::Parity::Odd : par.Parity == 2 ? fx::comm::Parity::Even : fx::comm::Parity::None;
    s.stopBits = 1;
    return port_->setLine(s);
}

bool CCommunication::Send(const uint8_t* bytes, size_t n) {
    if (!port_) return false;
    if (modem_ && !port_->dcd()) return false;
    // The request before may still be on its way (a coil write waits for no reply): let it leave, never
    // discard it.
    port_->drainOutput();
    port_->purgeInput();
    return port_->write(bytes, n) == n;
}

bool CCommunication::ReadLine(uint8_t* buffer, int& length, int timeout_ms, int maxLength) {
    length = 0;
    if (buffer) buffer[0] = 0;
    if (!port_ || !buffer || maxLength <= 0) return false;
    if (!waitReadable(timeout_ms)) return false;
    const int64_t due = fx::clock::now_ms() + timeout_ms;
    while (length < maxLength) {
        uint8_t c;
        if (port_->read(&c, 1) == 1) {
            buffer[length++] = c;
            if (c == '\n') break;
            continue;
        }
        const int64_t left = due - fx::clock::now_ms();
        if (left <= 0 || !waitReadable(static_cast<int>(left))) break;
    }
    buffer[length] = 0;
    return length > 0;
}

bool CCommunication::Read(uint8_t* buffer, int count, int timeout_ms) {
    if (!port_ || !buffer || count <= 0) return false;
    int got = 0;
    if (!waitReadable(timeout_ms)) return false;
    got += static_cast<int>(port_->read(buffer, 1));
    const int64_t due = fx::clock::now_ms() + timeout_ms;
    while (got < count) {
        const size_t n = port_->read(buffer + got, static_cast<size_t>(count - got));
        got += static_cast<int>(n);
        if (n > 0) continue;
        const int64_t left = due - fx::clock::now_ms();
        if (left <= 0 || !waitReadable(static_cast<int>(left))) break;
    }
    return got == count;
}

bool CCommunication::WaitForInput(int timeout_ms) {
    if (!port_) return false;
    waitReadable(timeout_ms);
    return true;
}

bool CCommunication::LineLost() const { return modem_ && port_ && !port_->dcd(); }

bool CCommunication::waitReadable(int timeout_ms) {
    // A modem link whose carrier is gone waits for nothing.
    if (modem_ && !port_->dcd()) return false;
    if (!ThreadStoppable() && !modem_) return port_->waitReadable(timeout_ms);
    // A stop, or the carrier's loss, ends the wait within one slice, not at the reply's time-out.
    const int64_t due = fx::clock::now_ms() + timeout_ms;
    for (;;) {
        serveWaitingCall();
        if (ThreadStopRequested()) return false;
        if (modem_ && !port_->dcd()) return false;
        const int64_t left = due - fx::clock::now_ms();
        if (left <= kStopSlice_ms) return port_->waitReadable(static_cast<int>(std::max<int64_t>(0, left)));
        if (port_->waitReadable(kStopSlice_ms)) return true;
    }
}

bool CCommunication::SendFile(const std::string& localPath) {
    CNotGraphicMonitor monitor(*this);
    if (!port_) return false;
    fx::comm::zmodem::Options options;
    options.retries = 5;
    options.watchCarrier = modem_ != nullptr;
    options.windowed = true;
    // The device is given the file's name, never our local path.
    options.name = std::filesystem::path(localPath).filename().string();
    port_->pause(500);
    static const uint8_t start[] = {'r', 'z', '\r'};
    port_->write(start, sizeof start);
    const int r = fx::comm::zmodem::send(*port_, localPath, options, monitor);
    if (r == 0) return true;
    fx::comm::zmodem::writeCancel(*port_);
    port_->drainOutput(); // a purge would throw the cancel away before it left
    port_->purgeInput();
    return false;
}

int CCommunication::ReceiveFile(const std::string& localPath, bool graphic) {
    return receive(localPath, graphic, 0644, true);
}

int CCommunication::ReceivePrivateFile(const std::string& localPath, bool graphic) {
    return receive(localPath, graphic, 0600, false);
}

int CCommunication::receive(const std::string& localPath, bool graphic, unsigned mode, bool keepCancelled) {
    CNotGraphicMonitor plain(*this);
    std::unique_ptr<CTransferMonitor> windowed;
    if (graphic) {
        std::lock_guard<std::mutex> g(g_factoryLock);
        if (g_graphicMonitor) windowed = g_graphicMonitor(*this);
    }
    if (!port_) return kNotOpen;
    setReceiveName(localPath);
    fx::comm::zmodem::Options options;
    options.retries = 20;
    options.halfDuplex = halfDuplex_;
    options.windowed = !halfDuplex_;
    options.watchCarrier = modem_ != nullptr;
    options.mode = mode;
    options.keepCancelled = keepCancelled;
    fx::comm::zmodem::Events& events = windowed ? static_cast<fx::comm::zmodem::Events&>(*windowed) : plain;
    const int r = fx::comm::zmodem::receive(*port_, localPath, options, events);
    setReceiveName({});
    if (r == 0) return 0;
    fx::comm::zmodem::writeCancel(*port_);
    port_->drainOutput(); // a purge would throw the cancel away before it left
    port_->purgeInput();
    return r;
}

bool CCommunication::InitModem(const std::string& phoneNumber, const std::string& initString, bool showDialog) {
    if (!port_) return false;
    port_->setLine({9600, 8, fx::comm::Parity::None, 1});
    modem_ = std::make_unique<fx::comm::Modem>(*port_);
    if (showDialog) {
        std::lock_guard<std::mutex> g(g_factoryLock);
        if (g_connectionUi) connectionUi_ = g_connectionUi();
    }
    if (connectionUi_) connectionUi_->Show(356, 357);
    modem_->setAbortTest([this] {
        serveWaitingCall();
        if (ThreadStopRequested()) return fx::comm::Modem::kAbort;
        return connectionUi_ && connectionUi_->Cancelled() ? fx::comm::Modem::kAbort : 0;
    });
    port_->setDtr(true);
    int r = modem_->initialise(initString) ? 0 : -100;
    if (r == 0) {
        modem_->command("E0");
        if (connectionUi_) connectionUi_->SetStatus(358);
        r = modem_->dial(phoneNumber) ? WaitForConnect() : -100;
        // A busy line or a call nobody took may be free on the next dial; no dial tone will not come back.
        const auto again = [](int result) {
            return result == 0 || result == fx::comm::Modem::kBusy || result == fx::comm::Modem::kNoCarrier ||
                   result == fx::comm::Modem::kNoAnswer;
        };
        for (int redials = 0; again(r) && redials < 2; ++redials) {
            modem_->sendHangUp();
            modem_->redial();
            if (connectionUi_) connectionUi_->SetStatus(359);
            r = WaitForConnect();
        }
    }
    if (r == 1) return true;
    switch (r) {
    case -1: modemFailure_ = 5158; break;
    case fx::comm::Modem::kBusy: modemFailure_ = 5153; break;
    case fx::comm::Modem::kNoCarrier: modemFailure_ = 5154; break;
    case fx::comm::Modem::kNoDialtone: modemFailure_ = 5155; break;
    case fx::comm::Modem::kNoAnswer: modemFailure_ = 5156; break;
    case 0: modemFailure_ = 5159; break;
    default: modemFailure_ = 5157; break;
    }
    HangUp();
    return false;
}

int CCommunication::WaitForConnect() { return modem_ ? modem_->waitForConnect() : 0; }

bool CCommunication::HangUp() {
    if (modem_) {
        // A Cancel that ended the dial must not end the hang-up too: the port is held until the modem has it.
        modem_->setAbortTest({});
        modem_->hangUp();
    }
    modem_.reset();
    connectionUi_.reset();
    return true;
}

std::string ConnectFailureText(const CLink* link, const CCfgDevice* device) {
    const auto* c = dynamic_cast<const CCommunication*>(link);
    if (!c || !c->ModemFailure() || !device) return GetResourceSource()->LoadText(5043);
    return DeviceFailureText(*device, c->ModemFailure());
}

std::string DeviceFailureText(const CCfgDevice& device, int cause) {
    return fx::strings::cp1252ToUtf8(device.GetName()) + ": " + GetResourceSource()->LoadText(cause);
}

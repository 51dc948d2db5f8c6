/*
 * Talks to an instrument over one serial port and finds the port and line settings at which it
 * answers. Connect opens the port that Send, ReadLine and ReceiveFile then share; a request is a
 * Send followed by a ReadLine, and Send clears the input first. Search tries the saved settings,
 * then the listed ports in a quick and a thorough pass, with Identify deciding whether a device
 * answers at the settings under test. While ReadLine waits it calls the pump, which Search points
 * at its view, so a cancel gets through in mid-wait. Monitor plays that part during a file
 * receive.
 */
#include "portables/link/Communication.h"

#include "platform/clock.h"
#include "platform/comm/port.h"
#include "platform/comm/port_list.h"
#include "platform/comm/zmodem.h"
#include "platform/settings.h"
#include "portables/link/telegram.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fieldkit {
namespace {

constexpr const char* kKey = "Software\\Tessaly\\Fluxara";
// Short enough that the windows a wait keeps alive answer at once; a wake-up costs next to nothing.
constexpr int kSlice_ms = 10;
constexpr int kReply_ms = 1000;
constexpr int kLineWait_ms = 5000;

fx::comm::LineSettings lineOf(const TCommPar& s) {
    fx::comm::LineSettings line;
    line.baud = s.speed;
    line.dataBits = s.dataBits;
    line.stopBits = s.stopBits;
    line.parity = s.parity == 1 ? fx::comm::Parity::Odd : s.parity == 2 ? fx::comm::Parity::Even : fx::comm::Parity::None;
    return line;
}

// Feeds the receive's progress to the window and stops a file over the bound.
class Monitor : public fx::comm::zmodem::Events {
public:
    Monitor(TransferView* view, int64_t bound) : view_(view), bound_(bound) {}
    void started(std::string_view name, int64_t size) override {
        name_ = std::string(name);
        length_ = size;
        if (size > bound_) tooBig_ = true;
        if (view_) view_->Begin(name_, size);
    }
    void progress(int64_t done, int64_t total) override {
        // The size is checked again here because the announced one may be missing or too small; a
        // file of exactly the bound passes.
        if (done > bound_) tooBig_ = true;
        if (view_) view_->Update(name_, total, done);
    }
    void log(std::string_view line) override {
        if (view_) view_->Message(std::string(line));
    }
    int abortCode() override {
        // This answer is how the receive learns that it must stop; the size bound is looked at
        // before the view, so it also holds when there is none.
        if (tooBig_) return fx::comm::zmodem::kFileError;
        return view_ && view_->CheckAbort() ? fx::comm::zmodem::kAborted : 0;
    }

private:
    TransferView* view_;
    int64_t bound_;
    std::string name_;
    int64_t length_ = -1;
    bool tooBig_ = false;
};

} // namespace

TCommPar::~TCommPar() = default;
SearchView::~SearchView() = default;
TransferView::~TransferView() = default;

std::string PortPath(const TCommPar& settings) {
    if (!settings.portName.empty()) return settings.portName;
    if (settings.port < 1) return {};
    // COM n is the line Dialmark opens as COM n: the Ports key's, else the number the line is listed under.
    return fx::comm::comLinePath(settings.port);
}

TCommunication::TCommunication() = default;

TCommunication::~TCommunication() { Disconnect(); }

int TCommunication::Connect(const TCommPar& settings) {
    const std::string path = PortPath(settings);
    if (path.empty()) return 0;
    port_ = fx::comm::openListedPort(path);
    if (!port_) return 0;
    port_->setFlow(fx::comm::Flow::None);
    port_->setDtr(true);
    port_->setRts(true);
    port_->purgeInput();
    port_->purgeOutput();
    SetLine(settings);
    return 1;
}

bool TCommunication::Disconnect() {
    port_.reset();
    return true;
}

bool TCommunication::SetLine(const TCommPar& settings) {
    if (!port_) return false;
    return port_->setLine(lineOf(settings));
}

bool TCommunication::Send(const char* bytes, int count) {
    if (!port_ || count < 0) return false;
    port_->purgeOutput();
    port_->purgeInput();
    // A late reply to an earlier request must never be read as the reply to this one.
    uint8_t drain[256];
    while (port_->pending() > 0 && port_->read(drain, sizeof drain) > 0) {
    }
    return port_->write(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(count)) ==
           static_cast<size_t>(count);
}

bool TCommunication::Pump() { return pump_ && pump_(); }

// Alternates between emptying the port and waiting at most one slice, calling the pump after each
// wait. Bytes that came before a timeout or a cancel are still handed over, so true does not mean
// a whole line; Identify leaves that test to CheckTelegram.
bool TCommunication::ReadLine(char* buffer, int* count, int timeout_ms) {
    *count = 0;
    buffer[0] = '\0';
    cancelled_ = false;
    if (!port_) return false;
    const int64_t deadline = fx::clock::now_ms() + std::max(0, timeout_ms);
    int n = 0;
    for (;;) {
        bool ended = false;
        // Reading byte by byte leaves what follows the line feed in the port, such as the start of
        // a file transfer that ReceiveFile is to take.
        while (n < kMaxReply && port_->pending() > 0) {
            uint8_t b = 0;
            if (port_->read(&b, 1) != 1) break;
            buffer[n++] = static_cast<char>(b);
            if (b == '\n') {
                ended = true;
                break;
            }
        }
        if (ended || n >= kMaxReply) break;
        // Checked after the reading, so that a timeout of 0 still collects what is already
        // pending.
        const int64_t left = deadline - fx::clock::now_ms();
        if (left <= 0) break;
        port_->waitReadable(static_cast<int>(std::min<int64_t>(left, kSlice_ms)));
        if (Pump()) {
            cancelled_ = true;
            break;
        }
    }
    buffer[n] = '\0';
    *count = n;
    return n > 0;
}

int64_t TCommunication::MaxReceiveBytes() {
    const auto key = fx::settings::Key::open(fx::settings::Scope::User, kKey);
    const int32_t mib = key ? key.readDword("MaxReceiveMiB").value_or(256) : 256;
    // A setting below 1 counts as 1. The product is widened to 64 bits first: 4096 MiB is
    // 4294967296 bytes, more than 32 bits hold.
    return static_cast<int64_t>(std::max<int32_t>(mib, 1)) * 1024 * 1024;
}

int TCommunication::ReceiveFile(const std::string& localPath, TransferView* view) {
    if (!port_ || localPath.empty()) return 0;
    // The receiver writes a new file beside the target, renamed only when the file arrived whole: a failed or
    // cancelled receive keeps the old file and leaves no partial one. The name the device announces is never used.
    Monitor monitor(view, MaxReceiveBytes());
    fx::comm::zmodem::Options options;
    options.retries = 10;
    options.timeout_ms = kLineWait_ms;
    const int result = fx::comm::zmodem::receive(*port_, localPath, options, monitor);
    if (result == 0) return 1;
    {
        // Tells the sender to stop before the input is emptied, so that less of the broken
        // transfer is left to be read as a later reply.
        fx::comm::zmodem::writeCancel(*port_);
        uint8_t drain[256];
        if (port_->pending() > 0) port_->read(drain, sizeof drain);
        port_->purgeInput();
    }
    return 0;
}

int TCommunication::ReadSettings(TCommPar& settings) {
    const auto key = fx::settings::Key::open(fx::settings::Scope::User, kKey);
    if (!key) return 0;
    const auto com = key.readDword("COM");
    const auto speed = key.readDword("Speed");
    const auto parity = key.readDword("Parity");
    const auto stop = key.readDword("StopBits");
    // The record is left untouched unless all four numbers are stored; only the port name may be
    // missing.
    if (!com || !speed || !parity || !stop) return 0;
    settings.port = *com;
    settings.speed = *speed;
    settings.parity = *parity;
    settings.stopBits = *stop;
    settings.dataBits = 8;
    settings.portName = key.readString("PortName").value_or(std::string());
    return 1;
}

int TCommunication::SaveSettings(const TCommPar& settings) {
    const auto key = fx::settings::Key::create(fx::settings::Scope::User, kKey);
    if (!key) return 0;
    key.writeDword("COM", settings.port);
    key.writeDword("Speed", settings.speed);
    key.writeDword("Parity", settings.parity);
    key.writeDword("StopBits", settings.stopBits);
    // Stores the resolved path, which PortPath prefers on the next read, so the saved line stays
    // the same when COM numbers shift.
    key.writeString("PortName", PortPath(settings));
    return 1;
}

// First asks for a reply that passes the check, then leaves the kind to IdentifyModel. A silent
// line costs one reply wait, since the model requests are sent only after that reply.
int TCommunication::Identify() {
    const std::string request = Telegram("VER");
    if (!Send(request)) return kNoDevice;
    char reply[kReplyBuffer];
    int n = 0;
    if (!ReadLine(reply, &n, kReply_ms)) return kNoDevice;
    // An echo of the request is the line, not a device.
    if (n == static_cast<int>(request.size()) || !CheckTelegram(reply, n)) return kNoDevice;
    return IdentifyModel();
}

// Asks one request per kind in turn: silence or a refusal moves on to the next, while a reply that
// fails the check ends the questions with kNoDevice.
int TCommunication::IdentifyModel() {
    static const struct {
        const char* command;
        int kind;
    } kAsk[] = {{"RNS", kXJ4}, {"RCA", kClamp}, {"RSI", kTervana}};
    for (const auto& ask : kAsk) {
        if (!Send(Telegram(ask.command))) return kNoDevice;
        char reply[kReplyBuffer];
        int n = 0;
        if (!ReadLine(reply, &n, kReply_ms)) continue;
        if (!CheckTelegram(reply, n)) return kNoDevice;
        // A refusal is no identity: a clamp answers the XJ4's serial-number request with "ERR".
        if (n == 9 && std::strncmp(reply + 3, "ERR", 3) == 0) continue;
        return ask.kind;
    }
    return kNoDevice;
}

int TCommunication::SearchSaved(TCommPar& found, SearchView& view) {
    TCommPar saved;
    if (!ReadSettings(saved) || !Connect(saved)) return kNoDevice;
    view.ShowPort(saved.port, PortPath(saved));
    view.ShowSpeed(saved.speed);
    view.ShowStopBits(saved.stopBits);
    view.ShowParity(saved.parity);
    const int kind = Identify();
    if (kind > 0) {
        found = saved;
        found.portName = PortPath(saved);
    }
    Disconnect();
    return kind;
}

// Tries three speeds with the default framing of TCommPar: 8 data bits, no parity, 1 stop bit. A
// silent port costs about 3 x 1000 ms.
int TCommunication::SearchPortFast(int com, const std::string& path, TCommPar& found, SearchView& view) {
    TCommPar line;
    line.port = com;
    line.portName = path;
    line.speed = 19200;
    if (!Connect(line)) return kNoDevice;
    int kind = kNoDevice;
    for (int speed : {19200, 38400, 9600}) {
        if (view.ProcessMessages()) {
            kind = kCancelled;
            break;
        }
        line.speed = speed;
        view.ShowSpeed(speed);
        view.ShowStopBits(line.stopBits);
        view.ShowParity(line.parity);
        SetLine(line);
        kind = Identify();
        if (kind != kNoDevice) break;
    }
    Disconnect();
    // Both kNoDevice (0) and kCancelled (-1) leave found as it was.
    if (kind > 0) found = line;
    return kind;
}

// Goes through 3 speeds, 3 parities and 2 stop-bit settings, 18 in all, so a silent port costs
// about 18 s. The variable line holds the settings under test and is what found receives when a
// device answers.
int TCommunication::SearchPortFull(int com, const std::string& path, TCommPar& found, SearchView& view) {
    TCommPar line;
    line.port = com;
    line.portName = path;
    if (!Connect(line)) return kNoDevice;
    int kind = kNoDevice;
    for (int speed : {9600, 19200, 38400}) {
        line.speed = speed;
        view.ShowSpeed(speed);
        for (int parity : {0, 1, 2}) {
            if (view.ProcessMessages()) {
                kind = kCancelled;
                break;
            }
            line.parity = parity;
            line.stopBits = 2;
            SetLine(line);
            view.ShowStopBits(2);
            view.ShowParity(parity);
            kind = Identify();
            if (kind == kNoDevice) {
                if (view.ProcessMessages()) {
                    kind = kCancelled;
                    break;
                }
                line.stopBits = 1;
                view.ShowStopBits(1);
                SetLine(line);
                kind = Identify();
            }
            if (kind != kNoDevice) break;
        }
        // Leaves the speed loop too, before line moves on from the settings that answered; a
        // cancel takes the same way out.
        if (kind != kNoDevice) break;
    }
    Disconnect();
    if (kind > 0) found = line;
    return kind;
}

int TCommunication::Search(TCommPar& found, SearchView& view) {
    SetPump([&view] { return view.ProcessMessages(); });
    // The pump refers to view, which may be gone after the search, so it is taken off on every way
    // out. A caller with a pump of its own must set it again afterwards.
    struct Unpump {
        TCommunication* link;
        ~Unpump() { link->SetPump(nullptr); }
    } unpump{this};
    if (view.ProcessMessages()) return kCancelled;
    if (const int kind = SearchSaved(found, view); kind != kNoDevice) return kind;
    // A cancel during Identify comes back as kNoDevice, like silence, so the view is asked again
    // before going on.
    if (view.ProcessMessages()) return kCancelled;
    const auto lines = fx::comm::comLines();
    // The listed ports get the quick pass before the thorough one starts: a device with common
    // settings behind four silent ports is reached after about 12 s, where thorough tries would
    // take about 72 s.
    for (int pass = 0; pass < 2; ++pass) {
        for (const fx::comm::ComChoice& line : lines) {
            const int com = line.comm;
            // Exclusively, as the device itself: a port that another program holds is skipped.
            auto probe = fx::comm::openListedPort(line.path);
            view.ShowPort(com, line.path);
            if (!probe) continue;
            // The probe must let go of the port, because the search functions open it again
            // themselves.
            probe.reset();
            if (view.ProcessMessages()) return kCancelled;
            const int kind = pass == 0 ? SearchPortFast(com, line.path, found, view)
                                       : SearchPortFull(com, line.path, found, view);
            if (kind != kNoDevice) return kind;
            if (view.ProcessMessages()) return kCancelled;
        }
    }
    return kNoDevice;
}

} // namespace fieldkit

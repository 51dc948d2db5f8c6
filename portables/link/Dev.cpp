#include "portables/link/Dev.h"

#include "portables/link/Communication.h"
#include "portables/link/telegram.h"

#include <cstring>

namespace fieldkit {

int ReplyDataLength(const char* reply) {
    const int n = static_cast<int>(std::strlen(reply));
    return n >= 6 ? n - 6 : 0;
}

namespace {

// A proper reply whose data begin with "ERR" or "BSY" is no acceptance.
TDev::Outcome refusal(const char* data) {
    if (std::strncmp(data, "ERR", 3) == 0) return TDev::Outcome::Refused;
    if (std::strncmp(data, "BSY", 3) == 0) return TDev::Outcome::Busy;
    return TDev::Outcome::Answered;
}

} // namespace

TDev::~TDev() = default;
bool TDev::Connect(const TCommPar&) { return false; }
bool TDev::Disconnect() { return false; }
bool TDev::DownloadFile(const std::string&, const std::string&, TransferView*) { return false; }
bool TDev::SendCommand(const std::string&, char*, int) { return false; }
bool TDev::Monitor(char*) { return false; }

int TDev::SaveSettings(const TCommPar& settings) { return link_ ? TCommunication::SaveSettings(settings) : 0; }

void TDev::SetPump(std::function<bool()> pump) {
    pump_ = std::move(pump);
    if (link_) link_->SetPump(pump_);
}

bool TDev::ConnectLink(const TCommPar& settings) {
    if (!link_) link_ = std::make_unique<TCommunication>();
    link_->SetPump(pump_);
    return link_->Connect(settings) == 1;
}

bool TDev::DisconnectLink() {
    if (!link_) return false;
    link_->Disconnect();
    link_.reset();
    return true;
}

bool TDev::Request(const std::string& command, char* reply, int timeout_ms, bool errFails,
                   const std::function<bool(const char*, int)>& accept) {
    reply[0] = '\0';
    outcome_ = Outcome::NoAnswer;
    if (!link_) return false;
    const std::string request = Telegram(command);
    for (int attempt = 0; attempt < 4; ++attempt) {
        int n = 0;
        if (!link_->Send(request)) continue;
        if (!link_->ReadLine(reply, &n, timeout_ms)) {
            if (link_->Cancelled()) break; // the person gave up the wait: the request is not sent again
            continue;
        }
        if (!CheckTelegram(reply, n)) continue;
        const int data = n - 6;
        if (errFails && data >= 3) {
            outcome_ = refusal(reply + 3);
            if (outcome_ != Outcome::Answered) return false;
        }
        if (accept && (data < 0 || !accept(reply + 3, data))) continue;
        outcome_ = Outcome::Answered;
        return true;
    }
    reply[0] = '\0';
    return false;
}

bool TDev::RequestFile(const std::string& localPath, const std::string& deviceName, TransferView* view,
                       int timeout_ms) {
    return RequestTransfer("SZC" + deviceName, localPath, view, timeout_ms, false);
}

bool TDev::RequestTransfer(const std::string& request, const std::string& localPath, TransferView* view,
                           int timeout_ms, bool framed) {
    outcome_ = Outcome::NoAnswer;
    if (!link_ || !link_->Send(Telegram(request))) return false;
    char reply[kReplyBuffer];
    int n = 0;
    // The transfer's Cancel is at hand from the request on: it ends the wait for the reply too.
    link_->SetPump([this, view] { return (pump_ && pump_()) || (view && view->CheckAbort()); });
    const bool replied = link_->ReadLine(reply, &n, timeout_ms);
    link_->SetPump(pump_);
    if (!replied) return false;
    if (framed) {
        // The tail of an earlier transfer (its "OO") may stand before the reply: the frame starts at its "$".
        const char* start = static_cast<const char*>(std::memchr(reply, '$', static_cast<size_t>(n)));
        if (!start) return false;
        n -= static_cast<int>(start - reply);
        std::memmove(reply, start, static_cast<size_t>(n) + 1);
        if (!CheckTelegram(reply, n)) return false;
    }
    // The device refuses the file, or is busy: no receive starts.
    outcome_ = n >= 6 ? refusal(reply + 3) : Outcome::Answered;
    if (outcome_ != Outcome::Answered) return false;
    return link_->ReceiveFile(localPath, view) == 1;
}

TDevXJ4::~TDevXJ4() { DisconnectLink(); }
bool TDevXJ4::Connect(const TCommPar& settings) { return ConnectLink(settings); }
bool TDevXJ4::Disconnect() { return DisconnectLink(); }

// An "ERR" is a proper reply here: the analyser's window does not look for it.
bool TDevXJ4::SendCommand(const std::string& command, char* reply, int timeout_ms) {
    return Request(command, reply, timeout_ms, false);
}

bool TDevXJ4::DownloadFile(const std::string& localPath, const std::string& deviceName, TransferView* view) {
    return RequestFile(localPath, deviceName, view, 10000);
}

} // namespace fieldkit

#include "portables/link/Dev.h"

#include "portables/link/Communication.h"
#include "portables/link/telegram.h"

#include <cstring>

namespace fieldkit {

TDev::~TDev() = default;
bool TDev::Connect(const TCommPar&) { return false; }
bool TDev::Disconnect() { return false; }
bool TDev::DownloadFile(const std::string&, const std::string&, TransferView*) { return false; }
bool TDev::SendCommand(const std::string&, char*, int) { return false; }
bool TDev::Monitor(char*) { return false; }

int TDev::SaveSettings(const TCommPar& settings) { return link_ ? TCommunication::SaveSettings(settings) : 0; }

TDevXJ4::~TDevXJ4() { TDevXJ4::Disconnect(); }

bool TDevXJ4::Connect(const TCommPar& settings) {
    if (!link_) link_ = std::make_unique<TCommunication>();
    return link_->Connect(settings) == 1;
}

bool TDevXJ4::Disconnect() {
    if (!link_) return false;
    link_->Disconnect();
    link_.reset();
    return true;
}

bool TDevXJ4::SendCommand(const std::string& command, char* reply, int timeout_ms) {
    reply[0] = '\0';
    if (!link_) return false;
    const std::string request = Telegram(command);
    for (int attempt = 0; attempt < 4; ++attempt) {
        int n = 0;
        if (link_->Send(request) && link_->ReadLine(reply, &n, timeout_ms) && CheckTelegram(reply, n)) return true;
    }
    return false;
}

bool TDevXJ4::DownloadFile(const std::string& localPath, const std::string& deviceName, TransferView* view) {
    if (!link_ || !link_->Send(Telegram("SZC" + deviceName))) return false;
    char reply[kReplyBuffer];
    int n = 0;
    if (!link_->ReadLine(reply, &n, 10000)) return false;
    // The device refuses the file: no receive starts.
    if (n >= 6 && std::strncmp(reply + 3, "ERR", 3) == 0) return false;
    return link_->ReceiveFile(localPath, view) == 1;
}

} // namespace fieldkit

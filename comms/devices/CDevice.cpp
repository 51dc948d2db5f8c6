/*
 * Supplies CDevice methods that answer with fixed results, and the checks for reply frames.
 * CheckAck relies on CheckReply, which takes the expected address from the shared g_pCurrentDevice
 * and passes it to CheckFrame, which finishes with CheckFrameChecksum.
 */
#include "comms/devices/CDevice.h"

#include "comms/shell/CCfgDevice.h"

#include <cstring>

std::atomic<CCfgDevice*> g_pCurrentDevice{nullptr};

namespace {

int hexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1; // lower case and anything else: not a checksum digit
}

} // namespace

CDevice::~CDevice() = default;
int CDevice::IsAvailable() { return 1; }
bool CDevice::DownloadFile(const std::string&, const std::string&, std::string&, bool) { return false; }
bool CDevice::DownloadFileFrom(const std::string&, const std::string&, const std::string&, std::string&, bool) {
    return false;
}
int CDevice::Connect(int) { return 0; }
bool CDevice::Disconnect(bool) { return true; }
bool CDevice::SendCommand(std::string_view, uint8_t*, int) { return false; }
bool CDevice::SendCommandOnce(std::string_view, uint8_t*, int) { return false; }
bool CDevice::SetDateTime(const fx::datetime::OleDate&, bool) { return false; }
bool CDevice::GetDateTime(std::string&) { return false; }
bool CDevice::CheckChecksum(const uint8_t* reply, int n) { return CheckFrameChecksum(reply, n); }

bool CDevice::CheckAck(const uint8_t* reply, int n) {
    return CheckReply(reply, n) && n >= 6 && std::memcmp(reply + 3, "ACK", 3) == 0;
}

bool CDevice::CheckReply(const uint8_t* reply, int n) {
    // With no current device there is no address to compare, so the reply is refused.
    const CCfgDevice* device = g_pCurrentDevice.load();
    return device && CheckFrame(reply, n, device->GetAddress(), false);
}

// The last three bytes are two upper-case hex digits and the terminator; the sum covers everything
// before them. "$01ACK" adds up to 0x154, so its digits are "54".
bool CheckFrameChecksum(const uint8_t* reply, int n) {
    if (!reply || n < 4) return false;
    unsigned sum = 0;
    for (int i = 0; i < n - 3; ++i) sum += reply[i];
    const int hi = hexDigit(reply[n - 3]), lo = hexDigit(reply[n - 2]);
    return hi >= 0 && lo >= 0 && static_cast<unsigned>((hi << 4) | lo) == (sum & 0xFF);
}

bool CheckFrame(const uint8_t* reply, int n, int address, bool anyAddress) {
    if (!reply || n < 6 || reply[0] != '$' || reply[n - 1] != '\n') return false;
    const uint8_t a = reply[1], b = reply[2];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    if (!anyAddress && (a - '0') * 10 + (b - '0') != address) return false;
    // Refused even with a matching address and checksum. The length test keeps the comparison
    // inside the reply.
    if (n >= 8 && std::memcmp(reply + 3, "PASSW", 5) == 0) return false;
    return CheckFrameChecksum(reply, n);
}

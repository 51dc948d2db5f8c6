/*
 * Drives the analysers with short ASCII commands over a link, passwords and a run flag kept in the
 * shared family state, so several driver objects can work on one connection. Connecting opens or
 * reuses the link, settles the password mode and then reads the hardware vector; the other
 * exchanges rely on that state and on the current device record. A record download asks for the
 * file's details, requests the file and receives it, while an upload announces the file, sends it
 * and has the device apply it. Live values are polled in cycles by a second driver on a worker
 * thread until the run flag or the link's stop token ends the loop.
 */
#include "comms/devices/CDeviceKVR.h"

#include "comms/devices/CPassword.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kRequest_ms = 7000;
constexpr int kCancelled = -901;     // the transfer stopped from the progress window or by the stop token
constexpr int kWaitCancelled = -847; // the wait cancelled in the connection window
// The time field starts at offset 41 and has 8 characters, so the reply must reach 41 + 8 = 49.
constexpr int kDifLength = 49;       // up to the newest record's time
constexpr int kEnergyLength = 21;    // "$nn" and two fields of 9 digits

std::string text(int id) { return GetResourceSource()->LoadText(id); }
void report(int id) { ReportMessage(text(id)); }
void box(int id) { fx::messages::show(text(id), text(207), fx::messages::Kind::Error); }

// Buffers are zeroed before a request, so 0 here means that nothing arrived. Callers use that to
// tell silence from a refusal.
int replyLength(const uint8_t* reply) { return static_cast<int>(strnlen(reinterpret_cast<const char*>(reply), 256)); }

// There is no bounds check: callers compare the reply length first. The view points into the reply
// buffer and is valid only as long as that buffer is unchanged.
std::string_view field(const uint8_t* reply, int offset, int n) {
    return std::string_view(reinterpret_cast<const char*>(reply) + offset, static_cast<size_t>(n));
}

} // namespace

// Starts from nothing: no record, no link, factory passwords, mode 1. A derived constructor that
// builds on this one has to set the record and its own mode afterwards, as both are overwritten
// here.
CDeviceKVR::CDeviceKVR() : family_(KvrFamily()) {
    g_pCurrentDevice = nullptr;
    family_.password.reset();
    forgetLink();
    family_.readPassword = family_.writePassword = MakePassword(FactoryPassword());
    family_.passwordMode = 1;
}

// Drops whatever link and password object the family still held, so the next Connect makes new
// ones. The hardware identity comes from the record until Connect reads the vector from the
// device.
CDeviceKVR::CDeviceKVR(CCfgDevice& device) : family_(KvrFamily()) {
    g_pCurrentDevice = &device;
    family_.password.reset();
    forgetLink();
    family_.passwordMode = 1;
    hardware_ = std::make_unique<XCKVRHardware>(device);
    hardware_->Load();
}

CDeviceKVR::CDeviceKVR(CCfgDevice& device, CLink& link) : family_(KvrFamily()) {
    g_pCurrentDevice = &device;
    // The worker is handed the family's own link. Releasing ownedLink in that case would destroy
    // the very link the new driver is to use, so it is released only when a different one comes
    // in.
    if (family_.link != &link) {
        family_.ownedLink.reset();
        family_.link = &link;
    }
    hardware_ = std::make_unique<XCKVRHardware>(device);
    hardware_->Load();
}

// The link and the password object belong to the family, so they outlive this driver; Disconnect
// is what closes or saves them.
CDeviceKVR::~CDeviceKVR() = default;

void CDeviceKVR::forgetLink() {
    // A link the family made goes with it; one it was given belongs to whoever gave it.
    family_.ownedLink.reset();
    // The pointer may have referred to the link just destroyed, and connect takes a non-null
    // pointer as a usable link.
    family_.link = nullptr;
}

bool CDeviceKVR::SendCommand(std::string_view command, uint8_t* reply, int timeout_ms) {
    return KvrSendCommand(family_, *this, command, reply, timeout_ms, false);
}

bool CDeviceKVR::SendCommandOnce(std::string_view command, uint8_t* reply, int timeout_ms) {
    return KvrSendCommand(family_, *this, command, reply, timeout_ms, true);
}

bool CDeviceKVR::SendWriteCommand(std::string_view command, uint8_t* reply) {
    return KvrSendWriteCommand(family_, *this, command, reply);
}

// The expected address comes from the open record. Once Disconnect has cleared the record, no
// reply passes.
bool CDeviceKVR::CheckReply(const uint8_t* reply, int n) {
    const CCfgDevice* d = g_pCurrentDevice.load();
    return d && KvrCheckReply(reply, n, d->GetAddress());
}

// Shared by Connect and OpenLink. The steps depend on each other: the password object talks over
// the link, and "TAR" is sent after the read password has been accepted.
int CDeviceKVR::connect(int flag, bool setupPage, int timeout_ms) {
    CCfgDevice* device = g_pCurrentDevice.load();
    if (!device) return 0;
    family_.interactive = flag != 0;
    int result = 1;
    if (!family_.link) {
        family_.ownedLink = std::make_unique<CCommunication>();
        family_.link = family_.ownedLink.get();
    }
    // An open link is used as it is and counts as result 1. A closed link that is not a
    // CCommunication cannot be opened here and gives 0.
    if (!family_.link->IsOpen()) {
        auto* c = dynamic_cast<CCommunication*>(family_.link);
        result = c ? c->Connect(device->CommPar(), flag != 0) : 0;
    }
    // A setup page carries on with a result of 0, which an ordinary Connect reports and returns;
    // both stop at -1.
    if (setupPage ? result == -1 : result != 1) {
        ReportMessage(ConnectFailureText(family_.link, device));
        return result;
    }
    // A password object left by an earlier Connect on this link is reused, so the password state
    // is not asked for again.
    if (!family_.password) {
        family_.passwordMode = 1;
        family_.password = std::make_unique<CPassword>(*this, *device, setupPage ? timeout_ms : 7500, family_);
    }
    auto* password = dynamic_cast<CPassword*>(family_.password.get());
    if (!password) return result;
    // The object and the link both go, so the next attempt starts with a fresh inquiry.
    if (password->Mode() == -1) {
        report(5054);
        family_.password.reset();
        KvrCloseLink(family_);
        return -1;
    }
    // The request routines take passwords and mode from the family, so they are copied there
    // before the check below sends anything.
    family_.readPassword = password->GetReadPassword();
    family_.writePassword = password->GetWritePassword();
    family_.passwordMode = password->Mode();
    if (family_.passwordMode != 2) return result;
    // A refused password drops the object, so the next Connect builds a new one. Whether the link
    // closes as well is up to the derived driver.
    if (!password->CheckReadPassword(setupPage ? timeout_ms : 2500)) {
        family_.password.reset();
        if (closeLinkOnRefusal()) KvrCloseLink(family_);
        return 0;
    }
    if (setupPage) return result;
    uint8_t reply[256] = {};
    // From here on a missing or short reply does not fail the connection: the result stays, and
    // the hardware keeps what it loaded from the record.
    if (!SendCommand("TAR", reply, kRequest_ms)) return result;
    const int n = replyLength(reply);
    // 14 characters are the least that is useful: 3 for "$nn", 8 hexadecimal digits for the first
    // four bytes, 3 for checksum and LF. Byte 0 comes from offsets 3 and 4, byte 3 from 9 and 10;
    // without a second half, bytes 4 to 7 stay 0.
    if (n < 3 + 8 + 3) return result;
    uint8_t vector[8] = {};
    for (int i = 0; i < 4; ++i) vector[i] = HexPairToByte(reinterpret_cast<const char*>(reply) + 3 + 2 * i);
    if (n >= 21)
        for (int i = 0; i < 4; ++i) vector[4 + i] = HexPairToByte(reinterpret_cast<const char*>(reply) + 11 + 2 * i);
    if (hardware_) hardware_->SetVector(vector, true);
    return result;
}

// The timeout passed here has no effect: without a setup page, connect uses its own 7500 ms for
// the password inquiry and 2500 ms for the check.
int CDeviceKVR::Connect(int flag) { return connect(flag, false, 7500); }

int CDeviceKVR::OpenLink(int timeout_ms) { return connect(1, true, timeout_ms); }

// With closeLink false the link and password object stay in the family for the next driver, and
// the passwords are saved now. The record is cleared in both cases, so a new driver must be built
// on a record before it can connect.
bool CDeviceKVR::Disconnect(bool closeLink) {
    g_pCurrentDevice = nullptr;
    if (closeLink) {
        KvrCloseLink(family_);
        family_.password.reset();
    } else if (family_.password) {
        family_.password->Save();
    }
    hardware_.reset();
    return true;
}

bool CDeviceKVR::SetDateTime(const fx::datetime::OleDate& time, bool loadWritePassword) {
    fx::datetime::Civil c;
    if (!time.toCivil(c)) return false;
    if (loadWritePassword) {
        if (const CCfgDevice* d = g_pCurrentDevice.load()) {
            const std::string name = d->Download().GetGuidText() + ",0";
            // The stored password is looked up under the device's GUID text plus ",0". A missing
            // entry, or one that is not 4 characters long, leaves the present write password in
            // place.
            if (auto v = fx::settings::readSecret(CPassword::kWriteKey, name); v && v->size() == 4)
                family_.writePassword = MakePassword(*v);
        }
    }
    char command[40];
    // 5 March 2024, 14:07:09 becomes "WCL05/03/2024 14:07:09", 22 characters, well within the
    // buffer.
    std::snprintf(command, sizeof command, "WCL%02d/%02d/%04d %02d:%02d:%02d", c.day, c.month, c.year, c.hour, c.minute,
                  c.second);
    uint8_t reply[256] = {};
    // The acknowledgement letter follows directly after "$" and the two address digits, hence
    // offset 3.
    return SendCommand(command, reply, kRequest_ms) && replyLength(reply) > 3 && reply[3] == 'A';
}

bool CDeviceKVR::GetDateTime(std::string& out) {
    uint8_t reply[256] = {};
    if (!SendCommand("RCL", reply, kRequest_ms) && !SendCommand("RCL", reply, kRequest_ms)) return false;
    const int n = replyLength(reply);
    // A reply shorter than 3 characters would give a negative count, which as size_t would be
    // huge; it is held at 0 and the text comes out empty.
    out.assign(reinterpret_cast<const char*>(reply) + 3, static_cast<size_t>(std::max(0, n - 3)));
    return true;
}

int CDeviceKVR::transfer(const std::string& localPath, bool showProgress) {
    return family_.link ? family_.link->ReceiveFile(localPath, showProgress) : CLink::kNotOpen;
}

namespace {

// "DIF": the device must name the file asked for; `newest` gets its newest record's time. A reply that does not
// answer it (too short, or naming no such file) is the late answer to an earlier request on a slow line: it is
// passed over and DIF's own is read on, within DIF's time.
// `refused`, when false is returned: the device said no ("ERR") or described another file, rather than not
// answering.
bool askFileInfo(CDevice& d, CLink* link, const std::string& deviceFile, std::string& newest, bool& refused) {
    uint8_t reply[256] = {};
    // The deadline is taken before sending, so reading on past late answers uses what is left of
    // the same 7 seconds instead of starting them anew.
    const int64_t due = fx::clock::now_ms() + kRequest_ms;
    refused = false;
    if (!d.SendCommand("DIF" + deviceFile, reply, kRequest_ms)) {
        // Anything in the buffer means the device spoke, which the caller words as a refusal; an
        // empty buffer is no answer.
        refused = replyLength(reply) > 0;
        return false;
    }
    // The reply is compared on at most 12 characters, the length of a name such as "STD-PROG.SET".
    const std::string_view name = std::string_view(deviceFile).substr(0, 12);
    for (bool proper = true;;) {
        const int n = replyLength(reply);
        if (proper && n >= kDifLength) {
            if (field(reply, 3, static_cast<int>(name.size())) == name) {
                // Offsets 32 to 39 and 41 to 48 are joined with one blank; the character at 40 is
                // left out.
                newest = std::string(field(reply, 32, 8)) + " " + std::string(field(reply, 41, 8));
                return true;
            }
            // Noted, but not final: the right answer may still follow within the time. If it does,
            // true is returned with this flag still set, so the flag counts only on failure.
            refused = true;
        }
        const int64_t left = due - fx::clock::now_ms();
        if (!link || left <= 0) return false;
        int got = 0;
        // Held for one line and its check, then released before the next round.
        auto lock = link->Transaction();
        if (!link->ReadLine(reply, got, static_cast<int>(left), 255)) return false;
        // A line that fails the check is skipped without being judged, and the loop reads on until
        // the time is up.
        proper = d.CheckReply(reply, got);
    }
}

} // namespace

bool CDeviceKVR::lineLost() const { return family_.link && family_.link->LineLost(); }

TransferResult CDeviceKVR::fetch(const std::string& localPath, const std::string& deviceFile, std::string_view from,
                                 std::string& newest, bool showProgress) {
    uint8_t reply[256] = {};
    bool refused = false;
    if (!askFileInfo(*this, family_.link, deviceFile, newest, refused)) {
        failedCause_ = refused ? 5151 : 5150;
        return TransferResult::Failed;
    }
    std::error_code ec;
    // The old file is removed only after the device has described the one asked for, so a device
    // that is silent or refuses at "DIF" leaves the earlier copy in place. A missing file is no
    // error.
    std::filesystem::remove(localPath, ec);
    const bool whole = from.empty();
    std::string request = (whole ? "SZC" : "SZP") + deviceFile;
    // Unattended, the device is told where to stop as well: the newest record at the time of asking.
    if (!whole) request += std::string(from) + (showProgress ? std::string() : newest);
    if (!SendCommand(request, reply, kRequest_ms)) {
        failedCause_ = replyLength(reply) > 0 ? 5151 : 5150;
        return TransferResult::Failed;
    }
    const int r = transfer(localPath, showProgress);
    if (r == 0) return TransferResult::Done;
    if (r == kCancelled || r == kWaitCancelled) {
        newest.clear(); // what arrived is kept, but the next download must fetch the rest
        return TransferResult::Cancelled;
    }
    failedCause_ = 5152;
    return TransferResult::Failed;
}

// One attempt, without repeats. `newest` is emptied on failure because "DIF" may have filled it
// before the transfer broke off, and the caller must not keep that time.
bool CDeviceKVR::DownloadFile(const std::string& localPath, const std::string& deviceFile, std::string& newest,
                              bool showProgress) {
    last_ = fetch(localPath, deviceFile, {}, newest, showProgress);
    if (last_ != TransferResult::Failed) return true;
    if (lineLost()) failedCause_ = 5160;
    newest.clear();
    if (CLink::ThreadStopRequested()) return false; // the person's Cancel of the wait: nothing failed
    ReportMessage(DownloadFailureText(deviceFile, failedCause_));
    return false;
}

bool CDeviceKVR::DownloadFileFrom(const std::string& localPath, const std::string& deviceFile, const std::string& from,
                                  std::string& newest, bool showProgress) {
    // The loop may not run at all, without a link or a start time, and LastTransfer must then not
    // show the previous download's result.
    last_ = TransferResult::Failed;
    for (int attempt = 0; attempt < 3 && family_.link && !from.empty(); ++attempt) {
        // Up to three attempts, with a second's pause before the second and third. A stop request
        // is looked at before a repeat; the first attempt is made regardless.
        if (attempt > 0) {
            if (family_.link->StopRequested()) break;
            KvrPause(*family_.link, 1000);
        }
        CLink::ReportTry(attempt + 1, 3);
        last_ = fetch(localPath, deviceFile, from, newest, showProgress);
        // Clears the "try 1 of 3" shown during the attempt, whatever its outcome.
        CLink::ReportTry(0, 0);
        if (last_ == TransferResult::Done) KvrPause(*family_.link, 2000);
        // A cancelled transfer leaves the loop here as well: repeating it would go against the
        // user.
        if (last_ != TransferResult::Failed) return true;
        if (lineLost()) {
            failedCause_ = 5160; // whatever the exchange ended on: another try would only hide why
            break;
        }
    }
    // With no link or no start there was no request: nobody answered.
    if (!family_.link || from.empty()) failedCause_ = 5150;
    newest.clear();
    if (CLink::ThreadStopRequested()) return false; // the person's Cancel of the wait: nothing failed
    ReportMessage(DownloadFailureText(deviceFile, failedCause_));
    return false;
}

// Gives "<text 5007> FILE (device name): <cause>". The bracket is dropped when no record is open
// or its name is empty. Callers must therefore ask before Disconnect clears the record if the name
// is to appear.
std::string DownloadFailureText(const std::string& deviceFile, int cause) {
    const CCfgDevice* device = g_pCurrentDevice.load();
    const std::string name = device ? fx::strings::cp1252ToUtf8(device->GetName()) : std::string();
    return text(5007) + " " + deviceFile + (name.empty() ? "" : " (" + name + ")") + ": " + text(cause);
}

bool CDeviceKVR::receiveImage(const std::string& localPath, const std::string& deviceName) {
    int cause = 5150; // what the last exchange ended on: silence, a refusal, a transfer that broke off
    for (int exchange = 0; exchange < 2; ++exchange) {
        uint8_t reply[256] = {};
        std::error_code ec;
        cause = 5150;
        // Each exchange sends the request a second time if the first fails. When both fail the
        // loop ends, as another exchange would only repeat the same wait.
        if (!SendCommand("SZC" + deviceName, reply, kRequest_ms) && !SendCommand("SZC" + deviceName, reply, kRequest_ms)) {
            if (replyLength(reply) > 0) cause = 5151;
            break;
        }
        cause = 5151;
        // A valid reply that is not an acknowledgement uses up one exchange, and the request is
        // made again; after the second, the message says refused.
        if (!CheckAck(reply, replyLength(reply))) continue;
        cause = 5152;
        // Setup images may hold credentials (GPRS): the owner's alone from the first byte.
        const int r = family_.link ? family_.link->ReceivePrivateFile(localPath, true) : CLink::kNotOpen;
        if (r == 0) return true;
        if (r == kCancelled || r == kWaitCancelled) return false; // the user stopped it: nothing to apply
        // A partial image is removed before the repeat and also after the last try, so a truncated
        // setup file cannot be taken for a whole one.
        std::filesystem::remove(localPath, ec);
        if (lineLost()) break; // nothing more comes over a line that is gone
    }
    if (CLink::ThreadStopRequested()) return false; // the person's Cancel of the wait: nothing failed
    if (lineLost()) cause = 5160;
    fx::messages::show(DownloadFailureText(deviceName, cause), text(207), fx::messages::Kind::Error);
    return false;
}

bool CDeviceKVR::ReceiveSetupFile(const std::string& localPath) { return receiveImage(localPath, "STD-PROG.SET"); }

// Repeats for as long as the device answers "PASSW" and the read password check succeeds. The
// first refusal leads straight to that check; from the second on, message 5044 comes first. Any
// other answer, or silence, ends it with false.
bool CDeviceKVR::announceUpload(const std::string& deviceName) {
    uint8_t reply[256] = {};
    for (int refusals = 0;; ++refusals) {
        if (KvrSendCommand(family_, *this, "RZC" + deviceName, reply, kRequest_ms, false, KvrField::Read) &&
            CheckReply(reply, replyLength(reply)))
            return true;
        if (std::memcmp(reply + 3, "PASSW", 5) != 0) return false;
        if (refusals > 0) report(5044);
        auto* password = dynamic_cast<CPassword*>(family_.password.get());
        if (!password || !password->CheckReadPassword(2500)) return false;
    }
}

int CDeviceKVR::applyUpload(std::string_view command, uint8_t* reply) {
    for (int refusals = 0;; ++refusals) {
        KvrPause(*family_.link, 500);
        // Cleared for each try, so the length measured below belongs to this reply and not to the
        // refusal before it.
        std::memset(reply, 0, 256);
        // Sent once, without the routine's own repeat, since the command makes the device act on
        // the uploaded file.
        const bool sent = KvrSendCommand(family_, *this, command, reply, kRequest_ms, true, KvrField::Write);
        const int n = replyLength(reply);
        if (sent && CheckAck(reply, n)) return 1;
        if (n == 0) return -1;
        if (n < 8 || std::memcmp(reply + 3, "PASSW", 5) != 0) return 0;
        // The request routine has asked for the write password already; an empty one means Cancel.
        if (refusals > 0) report(5044);
        // An unattended call stops at the first refusal. An interactive one sends the command at
        // most four times, with refusals counting 0 to 3, and reports 5044 before each end or
        // repeat but the first.
        if (!family_.interactive || family_.writePassword[0] == 0 || refusals == 3) return -1;
    }
}

// Only the lowest set bit counts, numbered from 1. Error byte 0x14 has bits 2 and 4 set, so b is
// 3: version 4 gives 5029, version 6 gives 5012. Error byte 0x10 gives b = 5: 5013 for version 3,
// 5015 for version 4, 5052 from version 6 on.
int CDeviceKVR::SetupErrorMessage(int errorByte, int v) {
    int b = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (errorByte & (1 << bit)) {
            b = bit + 1;
            break;
        }
    if (b == 0) return 0;
    if (v == 3) return b == 3 ? 5029 : 5008 + b;
    if (v == 4) return b == 3 ? 5029 : b == 5 ? 5015 : b == 6 ? 5016 : 5008 + b;
    if (v >= 6) {
        static const int byBit[] = {5009, 5029, 5012, 5015, 5052};
        return b <= 5 ? byBit[b - 1] : 5016;
    }
    return 5008 + b;
}

bool CDeviceKVR::SendSetupFile(const std::string& localPath, int firmwareVersion) {
    uint8_t reply[256] = {};
    // The file is sent only if the announcement was accepted; both failures show the same message.
    if (!announceUpload("STD-PROG.SET") || !family_.link->SendFile(localPath)) {
        box(5008);
        return false;
    }
    const int applied = applyUpload("AST", reply);
    if (applied == 1) return true;
    // The error byte is two hexadecimal digits at offsets 6 and 7. With checksum and LF behind
    // them the reply has at least 11 characters; a shorter one gets the general message.
    const int message =
        applied == 0 && replyLength(reply) >= 11 ? SetupErrorMessage(HexPairToByte(reinterpret_cast<const char*>(reply) + 6), firmwareVersion) : 0;
    box(message ? message : 5008); // an error byte without a bit has no message of its own
    return false;
}

// The replies fill the pairs 0-1, 2-3 and 4-5 in the order of the commands. "000123456" becomes
// 123.456. On false the earlier pairs may already be written, so callers must discard the whole
// array.
bool CDeviceKVR::ReadEnergy(double values[6], int& exponent) {
    exponent = 0;
    static const char* commands[] = {"RWH", "RLH", "RCH"};
    for (int i = 0; i < 3; ++i) {
        uint8_t reply[256] = {};
        if (!SendCommand(commands[i], reply, kRequest_ms) || replyLength(reply) < kEnergyLength) return false;
        if (!IsDecimalField(field(reply, 3, 9)) || !IsDecimalField(field(reply, 12, 9))) return false;
        values[2 * i] = AsciiToInt(field(reply, 3, 9)) / 1000.0;
        values[2 * i + 1] = AsciiToInt(field(reply, 12, 9)) / 1000.0;
    }
    return true;
}

bool CDeviceKVR::ParseClock(const uint8_t* reply, int n, fx::datetime::OleDate& date) {
    if (n < 20) return false;
    const auto two = [&](int offset) { return AsciiToInt(field(reply, offset, 2)); };
    const int day = two(3), month = two(6), yy = two(9), hour = two(12), minute = two(15), second = two(18);
    // Two-digit years turn at 88: 87 is 2087, 88 is 1988.
    const int year = yy < 88 ? 2000 + yy : 1900 + yy;
    if (day < 1 || day > 31 || month < 1 || month > 12 || hour < 0 || hour > 24 || minute < 0 || minute > 60 ||
        second < 0 || second > 60 || year < 1987 || year > 2087)
        return false;
    // The limits above let hour 24 and minute or second 60 through; the conversion's own validity
    // flag has the last word.
    date = fx::datetime::OleDate::fromCivil({year, month, day, hour, minute, second});
    return date.valid;
}

// Writes the first 38 values without taking the record's lock, so it is meant for a record no
// other thread sees yet, such as the scratch one in ReadLiveValues.
bool CDeviceKVR::parseRal(const uint8_t* reply, int n, LiveRecord& record) const {
    std::array<double, 38> v{};
    if (!ParseRalReply(reply, n, family_.passwordMode == 2 ? 2 : 8, v)) return false;
    std::copy(v.begin(), v.end(), record.values.begin());
    return true;
}

int CDeviceKVR::askLive(std::string_view command, uint8_t* reply) {
    bool echoOnly = false;
    if (KvrSendCommand(family_, *this, command, reply, kRequest_ms, false, KvrField::ByPrefix, &echoOnly)) return 0;
    // The request heard back alone is a reply, and not a valid one.
    return replyLength(reply) == 0 && !echoOnly ? 1 : 2;
}

// Without a link the run flag alone decides.
bool CDeviceKVR::running() const { return family_.run.load() && !(family_.link && family_.link->StopRequested()); }

int CDeviceKVR::readClock(LiveRecord& record) {
    uint8_t reply[256] = {};
    if (!running()) return 3;
    // One repeat, and none once a stop has been requested. A stop, a failed request and an invalid
    // clock all end as 3.
    if (!SendCommand("RCL", reply, kRequest_ms) && (!running() || !SendCommand("RCL", reply, kRequest_ms))) return 3;
    fx::datetime::OleDate date;
    if (!ParseClock(reply, replyLength(reply), date)) return 3;
    record.setText(LiveRecord::kClock, FormatDateTimeLocal(date));
    return 0;
}

int CDeviceKVR::readCycleRest(LiveRecord& record) {
    if (family_.passwordMode == 1) {
        // The energies are read into a local array first, so the lock is not held during three
        // requests of up to 7 seconds each.
        double energy[6];
        int exponent = 0;
        if (!running() || !ReadEnergy(energy, exponent)) return 2;
        std::lock_guard<std::mutex> g(record.lock);
        for (int i = 0; i < 6; ++i) record.values[30 + i] = energy[i];
    } else {
        // Not read with a password: the counters are not known (0 would be a reading).
        std::lock_guard<std::mutex> g(record.lock);
        for (int i = 30; i <= 35; ++i) record.values[size_t(i)] = LiveRecord::kNotKnown;
    }
    return readClock(record);
}

int CDeviceKVR::ReadLiveValues(LiveRecord& record) {
    uint8_t reply[256] = {};
    if (const int r = askLive("RAL", reply)) return r;
    LiveRecord scratch;
    if (!parseRal(reply, replyLength(reply), scratch)) return 2;
    {
        std::lock_guard<std::mutex> g(record.lock);
        // Slots 30 to 35 are left out: they hold the energies, which readCycleRest fills, and
        // copying them from the scratch record would wipe the last readings in between.
        for (int i = 0; i < 30; ++i) record.values[i] = scratch.values[i];
        record.values[36] = scratch.values[36];
        record.values[37] = scratch.values[37];
    }
    return readCycleRest(record);
}

void CDeviceKVR::pollLoop(LiveRecord& record, int pause_ms) {
    while (running()) {
        const int result = ReadLiveValues(record);
        // Runs before the link state and the report, so the callback finds the extra values of the
        // same cycle in place.
        if (result == 0) onGoodCycle(record);
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.values[LiveRecord::kLinkState] = result == 0 ? 1.0 : 0.0;
        }
        // Called after the lock is released, so the callback can lock the record itself.
        if (record.cycleDone) record.cycleDone(result);
        // Looked at again before the pause, so a stop during the cycle does not wait it out.
        if (!running() || !family_.link) break;
        KvrPause(*family_.link, pause_ms);
    }
}

void CDeviceKVR::PollValues(LiveRecord& record) { pollLoop(record, 200); }

std::thread CDeviceKVR::StartMonitoringThread(LiveRecord& record) {
    CCfgDevice* device = g_pCurrentDevice.load();
    CLink* link = family_.link;
    std::unique_ptr<CDeviceKVR> worker;
    // On the connection as it was made: the password state stays (mode 2 when the analyser asked for it).
    if (device && link) worker = std::make_unique<CDeviceKVR>(*device, *link);
    // Without a record or a link the worker is null and is handed on like that; StartLiveWorker
    // gets the run flag in either case.
    return StartLiveWorker(std::move(worker), record, family_.run);
}

bool CDeviceKVR::SwitchPolling() {
    // This only clears the flag and does not wait: the loop ends at its next check, which may come
    // after the request in progress.
    KvrFamily().run = false;
    return true;
}

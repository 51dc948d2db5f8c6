/*
 * Talks to the meter in request and reply lines over one link that the driver objects share
 * through MrxcFamily. Downloads, setup transfer and live values are built on exchange, which
 * frames a command, sends it and checks the answer; fetch then leaves the link to ReceiveFile once
 * a file request is accepted. Connect must come first unless the constructor is given an open
 * link. The monitoring thread polls with a second driver on the same link, so the link's
 * Transaction lock keeps a request and its reply together.
 */
#include "comms/devices/mrxc/CDeviceMRXC.h"

#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/devices/CSetupLink.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kRequest_ms = 7000;
constexpr int kClock_ms = 4000;
constexpr int kBusyLimit_ms = 120000; // a meter that answers "BUSY" for ever is given up after two minutes
constexpr int kMaxCommand = 64;       // the longest requests: "SZP" with a range, "WCR" with ten codes
// ReceiveFile results that fetch reports as Cancelled rather than Failed, so what arrived is kept
// and no retry follows.
constexpr int kCancelled = -901;
constexpr int kWaitCancelled = -847;
constexpr int kDifLength = 49;   // up to the newest record's time
constexpr int kRmdLength = 90;   // "$nn", three groups of 28, checksum, LF

// No bounds are checked here: callers compare n with the end of the last field first. The view
// points into the reply buffer, so it must be copied before the next exchange overwrites it.
std::string_view field(const uint8_t* reply, int offset, int n) {
    return std::string_view(reinterpret_cast<const char*>(reply) + offset, static_cast<size_t>(n));
}

// Requests that are written once more when the link refuses them.
bool resendable(std::string_view command) {
    // This covers a refused Send alone; a request that went out but stayed unanswered is not
    // repeated by exchange. Callers that want that, as for "RCL", call exchange again.
    static const char* prefixes[] = {"RNF", "RCR", "WCR", "WVR", "RPA", "WPA", "RTR", "WTR", "RTD", "WTD", "WMR"};
    const std::string_view head = command.substr(0, 3);
    for (const char* p : prefixes)
        if (head == p) return true;
    return false;
}

// Offset 3 skips the "$nn" head, so the shortest match is the seven characters "$nnBUSY".
bool isBusy(const uint8_t* reply, int n) { return n >= 7 && std::memcmp(reply + 3, "BUSY", 4) == 0; }

bool isPlainBase(std::string_view base) {
    if (base.size() != 9 || base[8] != '.') return false;
    for (size_t i = 0; i < 8; ++i) {
        const unsigned char c = static_cast<unsigned char>(base[i]);
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    }
    return true;
}

std::string trimmedRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return std::string(s);
}

void closeLink(CMrxcFamily& family) {
    if (auto* c = dynamic_cast<CCommunication*>(family.link)) c->Disconnect();
    // A link the setup window keeps is its to delete.
    if (CSetupLink* setup = CSetupLink::Current(); setup && family.link && setup->Link() == family.link)
        setup->Close();
    // Cleared after the setup window's test, which compares against it, and before the owned link
    // is destroyed, so the family does not keep a pointer to a deleted object.
    family.link = nullptr;
    family.ownedLink.reset();
}

} // namespace

CMrxcFamily& MrxcFamily() {
    static CMrxcFamily family;
    return family;
}

CDeviceMRXC::CDeviceMRXC(CCfgDevice& device) : family_(MrxcFamily()) {
    g_pCurrentDevice = &device;
    // A link the family made goes with it; one it was given belongs to whoever gave it.
    family_.ownedLink.reset();
    family_.link = nullptr;
}

// When the link is already the family's, ownedLink must stay: it may own this very link, and
// resetting it would destroy the connection the new driver is meant to use.
CDeviceMRXC::CDeviceMRXC(CCfgDevice& device, CLink& link) : family_(MrxcFamily()) {
    g_pCurrentDevice = &device;
    if (family_.link != &link) {
        family_.ownedLink.reset();
        family_.link = &link;
    }
}

// The link stays open because it belongs to the family, so the worker's driver can end without
// cutting off the others.
CDeviceMRXC::~CDeviceMRXC() = default;

// Callers pass a buffer of 256 bytes, as a line may fill 255. Without a link or current device, or
// with a command over kMaxCommand, it returns 1 and sends nothing.
int CDeviceMRXC::exchange(std::string_view command, uint8_t* reply, int& n, int timeout_ms) {
    n = 0;
    reply[0] = 0;
    CLink* link = family_.link;
    const CCfgDevice* device = g_pCurrentDevice.load();
    if (!link || !device || command.size() > kMaxCommand) return 1;
    char head[8];
    std::snprintf(head, sizeof head, "$%.2d", device->GetAddress() % 100);
    std::string request = head + std::string(command);
    AppendChecksum(request);
    // Held until the function returns, so no other thread's telegram can come between this request
    // and its reply.
    auto lock = link->Transaction();
    const auto* bytes = reinterpret_cast<const uint8_t*>(request.data());
    if (!link->Send(bytes, request.size()) && !(resendable(command) && link->Send(bytes, request.size()))) return 1;
    const int64_t due = fx::clock::now_ms() + timeout_ms;
    bool echoed = false;
    for (;;) {
        // The deadline covers the echo and the reply together. Once it has passed, ReadLine is
        // still called with a timeout of 0, never a negative one.
        const int left = static_cast<int>(std::max<int64_t>(0, due - fx::clock::now_ms()));
        if (!link->ReadLine(reply, n, left, 255) || n == 0) {
            n = 0;
            // Only the request came back: that is a reply, and not a valid one.
            return echoed ? 2 : 1;
        }
        // A line that hears its own transmission: the reply is the next line.
        if (static_cast<size_t>(n) == request.size() && std::memcmp(reply, request.data(), request.size()) == 0) {
            echoed = true;
            if (left == 0) return 2;
            continue;
        }
        return CheckReply(reply, n) ? 0 : 2;
    }
}

int CDeviceMRXC::readReply(uint8_t* reply, int& n, int timeout_ms) {
    n = 0;
    if (!family_.link) return 1;
    auto lock = family_.link->Transaction();
    if (!family_.link->ReadLine(reply, n, timeout_ms, 255) || n == 0) return 1;
    return CheckReply(reply, n) ? 0 : 2;
}

// A "BUSY" line is followed by another line without a new request, so this reads and does not
// send. Each wait lasts at most 7 seconds within the two-minute limit; silence, a bad line or a
// stop request ends it with false. n is a copy, so the caller's length still describes the first
// reply.
bool CDeviceMRXC::untilNotBusy(uint8_t* reply, int n) {
    const int64_t due = fx::clock::now_ms() + kBusyLimit_ms;
    while (isBusy(reply, n)) {
        const int64_t left = due - fx::clock::now_ms();
        if (left <= 0 || (family_.link && family_.link->StopRequested())) return false;
        if (readReply(reply, n, static_cast<int>(std::min<int64_t>(left, kRequest_ms))) != 0) return false;
    }
    return true;
}

bool CDeviceMRXC::SendCommand(std::string_view command, uint8_t* reply, int timeout_ms) {
    if (!reply) return false;
    int n = 0;
    return exchange(command, reply, n, timeout_ms) == 0;
}

int CDeviceMRXC::Connect(int flag) {
    CCfgDevice* device = g_pCurrentDevice.load();
    if (!device) return 0;
    if (!family_.link) {
        family_.ownedLink = std::make_unique<CCommunication>();
        family_.link = family_.ownedLink.get();
    }
    int result = 1;
    if (!family_.link->IsOpen()) {
        auto* c = dynamic_cast<CCommunication*>(family_.link);
        // A link that is closed and not a CCommunication cannot be opened from here, so it counts
        // as failure 0.
        result = c ? c->Connect(device->CommPar(), flag != 0) : 0;
    }
    if (result != 1) {
        ReportMessage(ConnectFailureText(family_.link, device));
        return result;
    }
    CLink& link = *family_.link;
    uint8_t line[256] = {};
    int n = 0;
    KvrPause(link, 2000);
    {
        // Whatever the meter says on waking up is not a reply to anything.
        auto lock = link.Transaction();
        link.ReadLine(line, n, kRequest_ms, 255);
    }
    std::string ver = "$00VER";
    AppendChecksum(ver);
    // Any line that is not empty ends the tries; its content is not checked. The lock is taken
    // anew for each try. The tenth request is sent without waiting for an answer, and Connect
    // returns 1 either way.
    for (int sent = 1; sent <= 10 && !link.StopRequested(); ++sent) {
        auto lock = link.Transaction();
        CLink::ReportTry(sent, 10);
        link.Send(reinterpret_cast<const uint8_t*>(ver.data()), ver.size());
        if (sent == 10) break;
        if (link.ReadLine(line, n, kRequest_ms, 255) && n > 0) break;
    }
    CLink::ReportTry(0, 0);
    KvrPause(link, 2000);
    return 1;
}

// The current device is cleared even when the link stays open, so from then on exchange returns 1
// until a driver is constructed again.
bool CDeviceMRXC::Disconnect(bool close) {
    g_pCurrentDevice = nullptr;
    if (close) closeLink(family_);
    return true;
}

bool CDeviceMRXC::GetDateTime(std::string& out) {
    uint8_t reply[256] = {};
    int n = 0;
    // "RCL" is asked a second time after any failure, so a silent meter costs about 8 seconds
    // before this returns false.
    if (exchange("RCL", reply, n, kClock_ms) != 0 && exchange("RCL", reply, n, kClock_ms) != 0) return false;
    out.assign(reinterpret_cast<const char*>(reply) + 3, static_cast<size_t>(std::max(0, n - 3)));
    return true;
}

bool CDeviceMRXC::ReadBaseName(std::string& base) {
    uint8_t reply[256] = {};
    int n = 0;
    base.clear();
    // 15 characters at least: "$nn", the eight-character base with its dot, two checksum
    // characters and LF.
    if (exchange("RNF", reply, n, kRequest_ms) != 0 || n < 3 + 9 + 3) return false;
    // The name becomes part of a local path: only a plain one is taken.
    if (!isPlainBase(field(reply, 3, 9))) return false;
    base = std::string(field(reply, 3, 9));
    return true;
}

// Asks "DIF" for the file's newest record first, then requests the file and receives it. newest is
// taken before the transfer, so records the meter adds meanwhile are not counted as fetched. A
// failure can leave newest filled; both callers clear it when they report one.
TransferResult CDeviceMRXC::fetch(const std::string& localPath, const std::string& name, std::string_view from,
                                  std::string& newest, bool showProgress) {
    uint8_t reply[256] = {};
    int n = 0;
    // Silence, a refusal, or a reply or transfer that broke off.
    const auto failed = [this](int exchanged) {
        // 5150 stands for silence, 5152 for a reply or transfer that broke off, and 5151 for the
        // rest: a valid reply that is too short, names another file or says "ERR" arrives here as
        // 0.
        cause_ = exchanged == 1 ? 5150 : exchanged == 2 ? 5152 : 5151;
        return TransferResult::Failed;
    };
    if (const int r = exchange("DIF" + name, reply, n, kRequest_ms); r != 0 || n < kDifLength) return failed(r);
    const std::string_view asked = std::string_view(name).substr(0, 12);
    if (field(reply, 3, static_cast<int>(asked.size())) != asked) return failed(0);
    // Joins the 8-character date and time with a space whatever separator the meter sent, giving
    // the 17 characters a range takes.
    newest = std::string(field(reply, 32, 8)) + " " + std::string(field(reply, 41, 8));
    std::string request;
    if (from.empty()) {
        request = "SZC" + name;
    } else {
        // Unattended, the meter is told where to stop as well: at the newest record to the second, the time the
        // call stores and starts from next, so that nothing of the last minute is skipped or held back.
        request = "SZP" + name + std::string(from) + (showProgress ? std::string() : newest);
    }
    std::error_code ec;
    // An earlier file at this path must not pass for the new download. It goes only after "DIF"
    // succeeded, and the error code keeps a missing file from throwing.
    std::filesystem::remove(localPath, ec);
    if (const int r = exchange(request, reply, n, kRequest_ms); r != 0 || (n >= 6 && std::memcmp(reply + 3, "ERR", 3) == 0))
        return failed(r);
    const int r = family_.link ? family_.link->ReceiveFile(localPath, showProgress) : CLink::kNotOpen;
    if (r == 0) return TransferResult::Done;
    if (r == kCancelled || r == kWaitCancelled) {
        newest.clear(); // what arrived is kept, but the next download must fetch the rest
        return TransferResult::Cancelled;
    }
    return failed(family_.link ? 2 : 1);
}

// Makes a single attempt, unlike DownloadFileFrom. The result is set to Failed beforehand, so
// LastTransfer never shows an earlier success after an early return.
bool CDeviceMRXC::DownloadFile(const std::string& localPath, const std::string& deviceFile, std::string& newest,
                               bool showProgress) {
    last_ = TransferResult::Failed;
    cause_ = 5150;
    std::string name = deviceFile;
    if (!showProgress) {
        std::string base;
        if (!ReadBaseName(base)) return false;
        name = base + deviceFile;
    }
    last_ = fetch(localPath, name, {}, newest, showProgress);
    if (last_ != TransferResult::Failed) return true;
    ReportMessage(DownloadFailureText(deviceFile, cause_));
    newest.clear();
    return false;
}

bool CDeviceMRXC::DownloadFileFrom(const std::string& localPath, const std::string& deviceFile,
                                   const std::string& from, std::string& newest, bool showProgress) {
    last_ = TransferResult::Failed;
    cause_ = 5150;
    // Up to three attempts, a second apart. Each one repeats "DIF" and removes what the last one
    // left, so newest belongs to the attempt that succeeded. An empty start time makes no attempt
    // and is reported as a failure. A cancelled transfer is not retried, and the message comes
    // once, after the last attempt.
    for (int attempt = 0; attempt < 3 && family_.link && !from.empty(); ++attempt) {
        if (attempt > 0) {
            if (family_.link->StopRequested()) break;
            KvrPause(*family_.link, 1000);
        }
        std::string name = deviceFile;
        if (!showProgress) {
            std::string base;
            if (!ReadBaseName(base)) return false;
            name = base + deviceFile;
        }
        last_ = fetch(localPath, name, from, newest, showProgress);
        if (last_ != TransferResult::Failed) return true;
    }
    ReportMessage(DownloadFailureText(deviceFile, cause_));
    newest.clear();
    return false;
}

// The first reply carries the file type at offset 3 and the number of codes at 4-6. For a type
// other than 1, only the type is stored and the list in setup stays untouched.
bool CDeviceMRXC::ReadVariableList(CReadSetupMRXC& setup) {
    uint8_t reply[256] = {};
    int n = 0;
    // A silent meter is no meter without a list: taking it for file type 0 would switch recording off at the
    // next send.
    if (exchange("RCR000000", reply, n, kRequest_ms) != 0 || n < 3 + 4 + 3) return false;
    if (reply[3] < '0' || reply[3] > '9') return false;
    const int type = reply[3] - '0';
    setup.SetParam(1, type);
    if (type != 1) return true;
    const int count = AsciiToInt(field(reply, 4, 3));
    if (count < 0 || count > CReadSetupMRXC::kMaxCodes) return false;
    // Ten codes at most per request: 23 codes are read with "RCR000010", "RCR010010" and
    // "RCR020003". A full reply needs 7 + 30 + 3 = 40 characters.
    for (int start = 0; start < count;) {
        const int chunk = std::min(count - start, 10);
        char command[32];
        std::snprintf(command, sizeof command, "RCR%.3d%.3d", start, chunk);
        if (exchange(command, reply, n, kRequest_ms) != 0 || n < 7 + 3 * chunk + 3) return false;
        for (int i = 0; i < chunk; ++i) setup.SetVariable(start + i, AsciiToInt(field(reply, 7 + 3 * i, 3)));
        start += chunk;
    }
    // The -1 marks the end of the list; WriteVariableList counts the codes up to it.
    setup.SetVariable(count, -1);
    return true;
}

// Sends the codes in groups of up to ten, then "WVR" with the type, the total count and the name.
// A full group makes 9 + 30 = 39 characters, within kMaxCommand. An empty list sends "WVR" alone
// with count 000.
bool CDeviceMRXC::WriteVariableList(CReadSetupMRXC& setup) {
    int count = 0;
    while (count < CReadSetupMRXC::kMaxCodes && setup.GetVariable(count) != -1) ++count;
    uint8_t reply[256] = {};
    int n = 0;
    for (int start = 0; start < count;) {
        const int chunk = std::min(count - start, 10);
        char command[96];
        int at = std::snprintf(command, sizeof command, "WCR%.3d%.3d", start, chunk);
        for (int i = 0; i < chunk; ++i)
            at += std::snprintf(command + at, sizeof command - static_cast<size_t>(at), "%.3d",
                                static_cast<int>(setup.GetVariable(start + i)) % 1000);
        if (exchange(command, reply, n, kRequest_ms) != 0) return false;
        start += chunk;
    }
    char command[32];
    std::snprintf(command, sizeof command, "WVR%d%.3d%.8s", static_cast<int>(setup.GetParam(1)) % 10, count,
                  setup.GetName().c_str());
    return exchange(command, reply, n, kRequest_ms) == 0 && untilNotBusy(reply, n);
}

// The steps run in a fixed order and stop at the first failure, so a false return can leave
// earlier ones already accepted by the meter. Parameter 1, the file type, goes near the end, and
// the variable list follows only when it is not 0.
bool CDeviceMRXC::WriteSetup(const std::string& path, int) {
    CReadSetupMRXC setup;
    setup.SetFile(path);
    if (!setup.Load()) return false;
    uint8_t reply[256] = {};
    int n = 0;
    const auto acked = [&](const char* command) {
        return exchange(command, reply, n, kRequest_ms) == 0 && CheckAck(reply, n);
    };
    const auto whole = [&](int param) { return static_cast<int>(setup.GetParam(param)); };
    char command[64];
    // The name goes as the meter keeps it: eight characters.
    std::snprintf(command, sizeof command, "WPA%.5d%.8s", whole(0) % 100000, setup.GetName().c_str());
    if (!acked(command)) return false;
    std::snprintf(command, sizeof command, "WTR%.2d%.9d%.9d", whole(2) % 100, whole(3), whole(4));
    if (!acked(command)) return false;
    // Going through int64_t makes a negative parameter wrap to its 32-bit word, so -1 becomes
    // 0xFFFFFFFF.
    const std::string begin = CReadSetupMRXC::FormatTimeWord(static_cast<uint32_t>(int64_t(setup.GetParam(6))));
    const std::string end = CReadSetupMRXC::FormatTimeWord(static_cast<uint32_t>(int64_t(setup.GetParam(7))));
    std::snprintf(command, sizeof command, "WTD%s %s", begin.c_str(), end.c_str());
    if (!acked(command)) return false;
    std::snprintf(command, sizeof command, "WMR%d", whole(1) % 10);
    // The meter may answer "BUSY" here, and the variable list must not be sent until it has
    // finished.
    if (exchange(command, reply, n, kRequest_ms) != 0 || !untilNotBusy(reply, n)) return false;
    if (whole(1) != 0 && !WriteVariableList(setup)) return false;
    setup.CloseFile();
    return true;
}

// Gathers everything in memory and saves last, so a meter that falls silent halfway leaves the
// setup file as it was. Each minimum length is the end of the last field plus 3 for checksum and
// LF; for "RTD" the second time ends at 21 + 17 = 38.
bool CDeviceMRXC::ReadSetup(const std::string& path) {
    CReadSetupMRXC setup;
    setup.SetFile(path);
    uint8_t reply[256] = {};
    int n = 0;
    if (exchange("RPA", reply, n, kRequest_ms) != 0 || n < 16 + 3) return false;
    setup.SetParam(0, AsciiToIntSigned(field(reply, 3, 5)));
    setup.SetName(trimmedRight(field(reply, 8, 8)));
    if (exchange("RTR", reply, n, kRequest_ms) != 0 || n < 23 + 3) return false;
    setup.SetParam(2, AsciiToIntSigned(field(reply, 3, 2)));
    setup.SetParam(3, AsciiToIntSigned(field(reply, 5, 9)));
    setup.SetParam(4, AsciiToIntSigned(field(reply, 14, 9)));
    if (exchange("RTD", reply, n, kRequest_ms) != 0 || n < 38 + 3) return false;
    setup.SetTimeParam(6, field(reply, 3, 17));
    setup.SetTimeParam(7, field(reply, 21, 17));
    if (!ReadVariableList(setup) || !setup.Save()) return false;
    setup.CloseFile();
    return true;
}

bool CDeviceMRXC::running() const { return family_.run.load() && !(family_.link && family_.link->StopRequested()); }

bool CDeviceMRXC::readClock(LiveRecord& record) {
    uint8_t reply[256] = {};
    int n = 0;
    // The second try is skipped once polling has been stopped, so closing a window does not wait
    // another 4 seconds.
    if (exchange("RCL", reply, n, kClock_ms) != 0 && (!running() || exchange("RCL", reply, n, kClock_ms) != 0))
        return false;
    fx::datetime::OleDate date;
    if (!CDeviceKVR::ParseClock(reply, n, date)) return false;
    record.setText(LiveRecord::kClock, FormatDateTimeLocal(date).substr(0, 128));
    return true;
}

int CDeviceMRXC::ReadInstantValues(LiveRecord& record) {
    uint8_t reply[256] = {};
    int n = 0;
    if (const int r = exchange("RAL", reply, n, kRequest_ms); r != 0) return r;
    std::array<double, 38> v{};
    if (!ParseRalReply(reply, n, 8, v)) return 2;
    {
        // The record is locked for the copy alone, never during an exchange, so the window is not
        // held up while the meter answers. Entries 30-35 are left as they are.
        std::lock_guard<std::mutex> g(record.lock);
        for (int i = 0; i < 30; ++i) record.values[i] = v[i];
        record.values[36] = v[36];
        record.values[37] = v[37];
    }
    if (!running()) return 3;
    return readClock(record) ? 0 : 3;
}

int CDeviceMRXC::ReadRateValues(LiveRecord& record) {
    static const struct {
        const char* command;
        int base;
    } rates[] = {{"RWHX3", kEnergies}, {"RLHX3", kEnergies + 6}, {"RCHX3", kEnergies + 12}};
    for (const auto& rate : rates) {
        if (!running()) return 1;
        uint8_t reply[256] = {};
        int n = 0;
        if (const int r = exchange(rate.command, reply, n, kRequest_ms); r != 0) return r;
        if (n < 3 + 27 + 3) return 2;
        double v[6] = {};
        // A reply with six values is 3 + 54 + 3 = 60 characters long, one with three is 33. Three
        // values go to the even places 0, 2 and 4, and the odd ones become 0. Values arrive in
        // thousandths: "000012345" gives 12.345.
        if (n > 54) {
            for (int i = 0; i < 6; ++i) v[i] = AsciiToIntSigned(field(reply, 3 + 9 * i, 9)) / 1000.0;
        } else {
            for (int i = 0; i < 3; ++i) v[2 * i] = AsciiToIntSigned(field(reply, 3 + 9 * i, 9)) / 1000.0;
        }
        std::lock_guard<std::mutex> g(record.lock);
        for (int i = 0; i < 6; ++i) record.values[rate.base + i] = v[i];
    }
    if (!running()) return 1;
    return ReadMaxDemand(record) ? 0 : 2;
}

// kDemandDone is 0.0 while the request runs and returns to 1.0 even on failure, so a reader
// waiting for it is not stuck. After a failure the earlier demand entries remain, and the return
// value tells the difference.
bool CDeviceMRXC::ReadMaxDemand(LiveRecord& record) {
    {
        std::lock_guard<std::mutex> g(record.lock);
        record.values[kDemandDone] = 0.0;
    }
    uint8_t reply[256] = {};
    int n = 0;
    const bool ok = exchange("RMDX3", reply, n, kRequest_ms) == 0 && n >= kRmdLength;
    if (ok) {
        for (int g = 1; g <= 3; ++g) {
            // The groups start at 3, 31 and 59. Within one, the date is at 0, the time at 9, the
            // value at 17 and the two digits at 26 and 27.
            const int o = 3 + 28 * (g - 1);
            {
                std::lock_guard<std::mutex> lock(record.lock);
                record.values[kDemand - 1 + g] = AsciiToIntSigned(field(reply, o + 17, 9));
                record.values[kDemand + 2 + g] = reply[o + 26] - '0';
                record.values[kDemand + 5 + g] = reply[o + 27] - '0';
            }
            // This date marks a group without a recorded maximum; both its date and time texts are
            // then set to "0".
            const bool none = field(reply, o, 8) == "00/00/92";
            record.setText(kDemandTime + 2 + g, none ? std::string("0") : std::string(field(reply, o, 8)));
            record.setText(kDemandTime - 1 + g, none ? std::string("0") : std::string(field(reply, o + 9, 8)));
        }
    }
    std::lock_guard<std::mutex> g(record.lock);
    record.values[kDemandDone] = 1.0;
    return ok;
}

void CDeviceMRXC::PollValues(LiveRecord& record) {
    while (running()) {
        double page;
        {
            std::lock_guard<std::mutex> g(record.lock);
            // Read anew each cycle, so a change of page takes effect with the next cycle without
            // restarting the thread.
            page = record.values[kPage];
        }
        const int result = page == 1.0 ? ReadRateValues(record) : ReadInstantValues(record);
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.values[LiveRecord::kLinkState] = result == 0 ? 1.0 : 0.0;
        }
        // Called after the lock is released, so the callback can lock the record itself. It may
        // also stop polling, hence the test before the pause.
        if (record.cycleDone) record.cycleDone(result);
        if (!running() || !family_.link) break;
        KvrPause(*family_.link, 250);
    }
}

// The worker's driver is built on the calling thread, while the current device and link are known
// to be set. The record is captured by reference and must outlive the thread, which the caller has
// to join or detach. Without a device or link the thread polls nothing and ends at once.
std::thread CDeviceMRXC::StartMonitoringThread(LiveRecord& record) {
    CCfgDevice* device = g_pCurrentDevice.load();
    CLink* link = family_.link;
    std::unique_ptr<CDeviceMRXC> worker;
    if (device && link) worker = std::make_unique<CDeviceMRXC>(*device, *link);
    return std::thread([w = std::move(worker), &record]() mutable {
        CMrxcFamily& family = MrxcFamily();
        // The window provides its text sinks first; it may also stop before that.
        while (w && !record.ready.load() && family.run.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (w && record.ready.load()) w->PollValues(record);
        w.reset();
        // Set last, once the driver is gone, so the next monitoring thread finds the flag on. Let
        // this thread finish before starting another, or it would undo a stop meant for the new
        // one.
        family.run = true;
    });
}

// Only asks the loop to stop and returns at once; an exchange already under way still runs to its
// end or timeout.
bool CDeviceMRXC::SwitchPolling() {
    MrxcFamily().run = false;
    return true;
}

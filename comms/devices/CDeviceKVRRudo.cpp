/*
 * Extends the KVR driver for analysers that answer with longer, mostly hexadecimal replies and
 * normally work with a password (mode 2). A live cycle sends "MON", then "SET" for the firmware
 * number, which together with the model decides whether energies and "NEU" follow; "RFA" is added
 * after a good cycle when asked for. Parsers check a reply's length and digits before storing
 * values in the record under its lock. Alarm and GPRS images go through the base class's receive,
 * announce and apply steps.
 */
#include "comms/devices/CDeviceKVRRudo.h"

#include "comms/devices/CPassword.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/messages.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRequest_ms = 7000;
constexpr int kMonLength = 230;    // up to offset 227, checksum, LF
// The fields sit at offsets 6 to 18 and 20 to 32, so the second ends at 33. Checksum and LF are
// not counted here; ReadEnergy adds 3 for them.
constexpr int kEnergyLength = 33;  // "$nn", the exponent, two fields of 13 digits
constexpr int kNeuLength = 22;     // kind 1: up to the exponent at 20

std::string_view field(const uint8_t* reply, int offset, int n) {
    return std::string_view(reinterpret_cast<const char*>(reply) + offset, static_cast<size_t>(n));
}
int replyLength(const uint8_t* reply) { return static_cast<int>(strnlen(reinterpret_cast<const char*>(reply), 256)); }
int32_t hex(const uint8_t* reply, int offset, int n) { return HexToInt(field(reply, offset, n)); }
// Reads the low 8 bits as two's complement: 0xFE, that is 254, becomes -2.
int signedByte(double v) { return static_cast<int8_t>(static_cast<uint8_t>(static_cast<int>(v) & 0xFF)); }
std::string text(int id) { return GetResourceSource()->LoadText(id); }
void box(int id) { fx::messages::show(text(id), text(207), fx::messages::Kind::Error); }

} // namespace

// The base constructor clears the record and sets mode 1, so both are set here, after it has run.
CDeviceKVRRudo::CDeviceKVRRudo(CCfgDevice& device) : CDeviceKVR() {
    g_pCurrentDevice = &device;
    family_.passwordMode = 2;
    pollRfa = false;
    scale1 = 1.0;
    scale2 = 5.0;
    hardware_ = std::make_unique<XCKVRHardware>(device);
    hardware_->Load();
}

CDeviceKVRRudo::CDeviceKVRRudo(CCfgDevice& device, CLink& link) : CDeviceKVR(device, link) {
    // The mode is shared by the whole family, so building this object changes it for the existing
    // drivers too. StartMonitoringThread puts the earlier mode back for that reason.
    family_.passwordMode = 2;
}

CDeviceKVRRudo::~CDeviceKVRRudo() = default;

bool CDeviceKVRRudo::Disconnect(bool closeLink) {
    g_pCurrentDevice = nullptr;
    if (closeLink) {
        KvrCloseLink(family_);
        if (family_.password) {
            // The password object must receive the read password in use before it is destroyed,
            // because destroying it is what stores the passwords.
            family_.password->SetReadPassword(PasswordText(family_.readPassword));
            family_.password.reset(); // stores the passwords, the mode back to 1
            // The write password of this connection does not stay in the shared state for the next
            // device.
            family_.writePassword = MakePassword(FactoryPassword());
        }
    } else if (family_.password) {
        family_.password->Save();
    }
    hardware_.reset();
    return true;
}

bool CDeviceKVRRudo::ReadEnergy(double values[6], int& exponent) {
    static const char* commands[] = {"RWH", "RLH", "RCH"};
    for (int i = 0; i < 3; ++i) {
        uint8_t reply[256] = {};
        if (!SendCommand(commands[i], reply, kRequest_ms) || replyLength(reply) < kEnergyLength + 3) return false;
        if (!IsDecimalField(field(reply, 3, 2)) || !IsDecimalField(field(reply, 6, 13)) ||
            !IsDecimalField(field(reply, 20, 13)))
            return false;
        const int e = AsciiToInt(field(reply, 3, 2));
        // Only the part of the exponent beyond a multiple of three is applied; the rest is left to
        // the reader of `exponent`. With e = 4, (4 + 3) % 3 = 1, so "0000000012345" gives 12.345 *
        // 10 = 123.45.
        const double scale = std::pow(10.0, (e + 3) % 3);
        // 13 digits do not fit in 32 bits, hence the 64-bit conversion.
        values[2 * i] = static_cast<double>(AsciiToInt64(field(reply, 6, 13))) / 1000 * scale;
        values[2 * i + 1] = static_cast<double>(AsciiToInt64(field(reply, 20, 13))) / 1000 * scale;
        // Each pair is scaled by its own exponent, but the one handed back is that of "RCH", the
        // last command.
        if (i == 2) exponent = e + 3;
    }
    return true;
}

// Checks the 224 digits from offset 3 to 226, all that ParseMon reads. ReadLiveValues calls it on
// its own first, to tell a malformed reply (2) from a well-formed one with an invalid time (3).
bool CDeviceKVRRudo::MonFieldsValid(const uint8_t* reply, int n) {
    return n >= kMonLength && IsHexField(field(reply, 3, kMonLength - 3 - 3));
}

bool CDeviceKVRRudo::ParseMon(const uint8_t* reply, int n, LiveRecord& record) {
    if (!MonFieldsValid(reply, n)) return false;
    fx::datetime::OleDate time;
    // Decoded before anything is stored, so a reply with an invalid time leaves the record
    // unchanged.
    if (!PackedToDateTime(static_cast<uint32_t>(hex(reply, 3, 8)), 1992, time)) return false;
    fx::datetime::Civil c;
    time.toCivil(c);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d:%02d", c.day, c.month, c.year, c.hour, c.minute, c.second);
    record.setText(LiveRecord::kClock, stamp);

    std::lock_guard<std::mutex> g(record.lock);
    auto& v = record.values;
    // Three values go into each group of four slots: i = 0 to 2 fill 4 to 6, i = 3 starts the next
    // group at 8, and i = 17 ends at 26.
    for (int i = 0; i < 18; ++i) v[4 + (i / 3) * 4 + i % 3] = hex(reply, 11 + 8 * i, 8);
    v[28] = hex(reply, 155, 8);
    v[29] = hex(reply, 163, 8);
    v[81] = hex(reply, 171, 8);
    v[82] = hex(reply, 179, 8);
    for (int i = 0; i < 6; ++i) v[75 + i] = hex(reply, 187 + 4 * i, 4);
    v[83] = signedByte(hex(reply, 211, 2));
    v[36] = signedByte(hex(reply, 213, 2));
    v[37] = signedByte(hex(reply, 215, 2));
    // These exponents must be in place before the scaling below, which uses slots 85, 86 and 88.
    for (int i = 0; i < 5; ++i) v[84 + i] = signedByte(hex(reply, 217 + 2 * i, 2));

    const auto times = [&](int from, int to, double power) {
        for (int i = from; i <= to; ++i) v[i] *= std::pow(10.0, power);
    };
    // A negative exponent in slot 88 is applied as a power of ten, anything else means tenths: raw
    // 500 gives 5 with -2 and 50 with 0.
    v[28] = v[88] < 0 ? v[28] * std::pow(10.0, v[88]) : v[28] / 10;
    // Raw values above 100 stand for negative ones: 95 becomes 0.95, and 105 becomes (105 - 200) /
    // 100 = -0.95.
    for (int i = 24; i <= 27; ++i) v[i] = (v[i] > 100 ? v[i] - 200 : v[i]) / 100;
    // The remainder goes into the values and a multiple of three stays in the slot: 7 multiplies
    // by 10 and leaves 6. The remainder keeps its sign, so -4 divides by 10 and leaves -3.
    const int r83 = static_cast<int>(v[83]) % 3;
    times(4, 7, r83);
    v[83] -= r83;
    times(8, 11, v[36]);
    const int r37 = static_cast<int>(v[37]) % 3;
    times(12, 23, r37);
    // Slot 29 shares the exponent of slots 12 to 23, so it is scaled before the remainder is taken
    // off slot 37.
    v[29] *= std::pow(10.0, r37);
    v[37] -= r37;
    times(75, 77, v[85]);
    times(78, 80, v[86]);
    return true;
}

// Kind '1' carries one value and kind '2' two; other kinds give false and store nothing. A value
// is 8 hexadecimal digits with a signed exponent byte: "000004D2" with "FE" is 1234 * 0.01 =
// 12.34. The second value is at offset 12, its exponent at 22.
bool CDeviceKVRRudo::ParseNeu(const uint8_t* reply, int n, LiveRecord& record) {
    if (n < kNeuLength + 3) return false;
    const char kind = static_cast<char>(reply[3]);
    if (kind == '2' && n < 24 + 3) return false;
    const bool two = kind == '2';
    if (!IsHexField(field(reply, 4, two ? 16 : 8)) || !IsHexField(field(reply, 20, two ? 4 : 2))) return false;
    std::lock_guard<std::mutex> g(record.lock);
    if (kind == '1') {
        record.values[0] = hex(reply, 4, 8) * std::pow(10.0, signedByte(hex(reply, 20, 2)));
        return true;
    }
    if (kind == '2' && n >= 24 + 3) {
        record.values[0] = hex(reply, 4, 8) * std::pow(10.0, signedByte(hex(reply, 20, 2)));
        record.values[1] = hex(reply, 12, 8) * std::pow(10.0, signedByte(hex(reply, 22, 2)));
        return true;
    }
    return false;
}

// Reads 14 decimal numbers separated by blanks or, where a number fills its width, by nothing: ten
// digits followed directly by "07" split into the third and fourth values.
bool CDeviceKVRRudo::ParseRfa(const uint8_t* reply, int n, LiveRecord& record) {
    static const int widths[14] = {10, 10, 10, 2, 10, 10, 10, 2, 10, 10, 10, 10, 10, 2};
    // Checksum and LF are cut off so that their digits cannot be read as a value; a reply shorter
    // than 3 characters gives an empty body.
    const std::string_view body = field(reply, 0, std::max(0, n - 3));
    size_t at = 3;
    // Collected here first, so a reply that breaks off halfway leaves slots 150 to 163 as they
    // were.
    std::array<double, 14> values{};
    for (int i = 0; i < 14; ++i) {
        while (at < body.size() && body[at] == ' ') ++at;
        if (at >= body.size()) return false;
        size_t end = at;
        while (end < body.size() && body[end] != ' ' && end - at < static_cast<size_t>(widths[i])) ++end;
        if (!IsDecimalField(body.substr(at, end - at))) return false;
        values[static_cast<size_t>(i)] = AsciiToInt(body.substr(at, end - at));
        at = end;
    }
    std::lock_guard<std::mutex> g(record.lock);
    for (int i = 0; i < 14; ++i) record.values[150 + i] = values[static_cast<size_t>(i)];
    return true;
}

// From version 22 on the model decides, and without a hardware object the answer is no. Versions
// 10 and 12 read energies but not "NEU"; version 20 reads neither.
bool CDeviceKVRRudo::ReadsEnergies(int v) const {
    const bool modelZero = hardware_ && hardware_->ModelKind() == 0;
    return v == 10 || v == 12 || v == 14 || v == 16 || v == 19 || v == 21 || (v >= 22 && modelZero);
}

bool CDeviceKVRRudo::ReadsNeutral(int v) const {
    const bool modelZero = hardware_ && hardware_->ModelKind() == 0;
    return v == 14 || v == 16 || v == 19 || v == 21 || (v >= 22 && modelZero);
}

int CDeviceKVRRudo::ReadLiveValues(LiveRecord& record) {
    uint8_t reply[256] = {};
    if (const int r = askLive("MON", reply)) return r;
    const int n = replyLength(reply);
    if (!MonFieldsValid(reply, n)) return 2;
    if (!ParseMon(reply, n, record)) return 3;
    // A stop after "MON" still counts as a good cycle, since the main values are already in the
    // record.
    if (!running()) return 0;
    // Cleared so that the length and firmware number below cannot come from what "MON" left in the
    // buffer.
    std::memset(reply, 0, sizeof reply);
    if (!SendCommand("SET", reply, kRequest_ms) && (!running() || !SendCommand("SET", reply, kRequest_ms))) return 1;
    // "$nn", six digits of firmware number, checksum and LF make 12 characters.
    if (replyLength(reply) < 9 + 3) return 2;
    const int firmware = AsciiToInt(field(reply, 3, 6));
    if (ReadsEnergies(firmware)) {
        double energy[6];
        int exponent = 0;
        if (!running() || !ReadEnergy(energy, exponent)) return 2;
        std::lock_guard<std::mutex> g(record.lock);
        for (int i = 0; i < 6; ++i) record.values[30 + i] = energy[i];
        // Slot 41 keeps the exponent that the energies in 30 to 35 have not had applied in full.
        record.values[41] = exponent;
    }
    if (ReadsNeutral(firmware)) {
        std::memset(reply, 0, sizeof reply);
        if (!running() || !SendCommand("NEU", reply, kRequest_ms) || !ParseNeu(reply, replyLength(reply), record))
            return 2;
    }
    return 0;
}

void CDeviceKVRRudo::onGoodCycle(LiveRecord& record) {
    if (!pollRfa || !running()) return;
    uint8_t reply[256] = {};
    if (SendCommand("RFA", reply, kRequest_ms)) ParseRfa(reply, replyLength(reply), record); // a failure is not the cycle's
}

void CDeviceKVRRudo::PollValues(LiveRecord& record) { pollLoop(record, 500); }

std::thread CDeviceKVRRudo::StartMonitoringThread(LiveRecord& record) {
    CCfgDevice* device = g_pCurrentDevice.load();
    CLink* link = family_.link;
    std::unique_ptr<CDeviceKVR> worker;
    if (device && link) {
        // The worker polls on the connection as it was made: an analyser without a password (mode 1 after the
        // password-state request went unanswered) takes no password field in front of "MON".
        const int mode = family_.passwordMode;
        // Building the second driver sets the shared mode to 2, so the mode is restored before the
        // worker starts polling.
        worker = std::make_unique<CDeviceKVRRudo>(*device, *link);
        family_.passwordMode = mode;
    }
    return StartLiveWorker(std::move(worker), record, family_.run);
}

// Outside mode 2 nothing is sent and no message is shown; the same holds for the GPRS image.
bool CDeviceKVRRudo::ReceiveAlarmFile(const std::string& localPath) {
    return family_.passwordMode == 2 && receiveImage(localPath, "STD-PROG.ALM");
}

bool CDeviceKVRRudo::ReceiveGprsFile(const std::string& localPath) {
    return family_.passwordMode == 2 && receiveImage(localPath, "STD-PROG.GPR");
}

int CDeviceKVRRudo::AlarmErrorMessage(const uint8_t* reply, int n) {
    if (n >= 7 && std::memcmp(reply + 3, "BUSY", 4) == 0) return 5095;
    if (n >= 8 && std::memcmp(reply + 3, "ALARM", 5) == 0) return 5096;
    if (n < 8) return 5093;
    // The two digits are read as a decimal number, so "10" matches case 10. A code naming several
    // errors at once, such as "03", matches none and gets the general 5093.
    switch (AsciiToInt(field(reply, 6, 2))) {
    case 1: return 5086;
    case 2: return 5087;
    case 4: return 5088;
    case 8: return 5089;
    case 10: return 5090;
    case 20: return 5091;
    case 40: return 5092;
    default: return 5093;
    }
}

bool CDeviceKVRRudo::sendImage(const std::string& localPath, const std::string& deviceName, std::string_view apply) {
    if (family_.passwordMode != 2) return false;
    uint8_t reply[256] = {};
    if (!announceUpload(deviceName)) {
        // The mode is looked at again because the announcement can change it through its password
        // check.
        if (family_.passwordMode == 1) return false; // the device turned out unprotected: not a Rudo
        box(5008);
        return false;
    }
    if (!family_.link->SendFile(localPath)) {
        box(5008);
        return false;
    }
    const int applied = applyUpload(apply, reply);
    if (applied == 1) return true;
    // The reply is interpreted only for the alarm image and only if one came; silence or a missing
    // password gives the general message.
    box(applied == 0 && apply == "ASA" ? AlarmErrorMessage(reply, replyLength(reply)) : 5008);
    return false;
}

bool CDeviceKVRRudo::SendAlarmFile(const std::string& localPath) { return sendImage(localPath, "STD-PROG.ALM", "ASA"); }

bool CDeviceKVRRudo::SendGprsFile(const std::string& localPath) { return sendImage(localPath, "STD-PROG.GPR", "ASG"); }

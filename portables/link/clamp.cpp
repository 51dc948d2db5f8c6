/*
 * Drives the clamp recorder with short text commands and decodes its replies by fixed character
 * positions. A query gives Ask a checking function, so a reply whose fields do not decode is not
 * accepted, and then decodes the same characters again from reply + 3, behind "$" and the two
 * address digits. ReadSetup fills the public setup fields and SetupCommand turns them back into
 * text. WriteSetup and ChangeSpeed send "ISSTSYCLAMP" before their change and "FSS" after it.
 */
#include "portables/link/clamp.h"

#include "framework/values/TTiempo.h"
#include "portables/link/Communication.h"
#include "portables/link/telegram.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fieldkit {
namespace {

constexpr int kReply_ms = 1000;
constexpr int kSetup_ms = 5000;
constexpr int kReadingChars = 70;
constexpr int kSetupGroups = 12;

// Passes `count` both as what is there and as what is needed, so HexField cannot notice a short
// reply: callers check the total length first.
bool hexAt(const char* data, int at, int count, int* value = nullptr) { return HexField(data + at, count, count, value); }

// The fields DecodeReading takes: time word at 0, current at 8, limit at 20, state at 68. The
// state ends at character 70, so the length test covers them all.
bool readingFields(const char* data, int count) {
    return count >= kReadingChars && hexAt(data, 0, 8) && hexAt(data, 8, 4) && hexAt(data, 20, 4) &&
           hexAt(data, 68, 2);
}

bool setupFields(const char* data, int count) {
    // Twelve groups of four need 48 characters, tested before hexAt reads any of them.
    if (count < 4 * kSetupGroups) return false;
    for (int g = 0; g < kSetupGroups; ++g)
        if (g != 6 && !hexAt(data, 4 * g, 4)) return false; // the seventh group is not read
    return true;
}

bool clockFields(const char* data, int count) {
    ClampClock c;
    return DecodeClock(data, count, c);
}

// Like hexAt, it relies on the caller's length check.
bool decimalAt(const char* data, int at, int count, int& value) { return DecField(data + at, count, count, &value); }

bool sizeFields(const char* data, int count) {
    int a = 0, b = 0;
    return count >= 12 && decimalAt(data, 0, 6, a) && decimalAt(data, 6, 6, b);
}

// First time at reply offset 15, last at 33, 17 characters each.
bool timeFields(const char*, int count) { return count >= 47; }

} // namespace

TDevPLK::~TDevPLK() { DisconnectLink(); }
bool TDevPLK::Connect(const TCommPar& settings) { return ConnectLink(settings); }
bool TDevPLK::Disconnect() { return DisconnectLink(); }

bool TDevPLK::DownloadFile(const std::string& localPath, const std::string& deviceName, TransferView* view) {
    return RequestFile(localPath, deviceName, view, kReply_ms);
}

bool TDevPLK::SendCommand(const std::string& command, char* reply, int timeout_ms) {
    return Request(command, reply, timeout_ms, true);
}

bool TDevPLK::Ask(const std::string& command, char* reply, int timeout_ms, bool (*accept)(const char*, int)) {
    return Request(command, reply, timeout_ms, true, accept);
}

// `data` is emptied first, so a failed request leaves an empty string.
bool TDevPLK::Monitor(char* data) {
    char reply[kReplyBuffer];
    data[0] = '\0';
    if (!Ask("RMO", reply, kReply_ms, readingFields)) return false;
    std::memcpy(data, reply + 3, kReadingChars);
    data[kReadingChars] = '\0';
    return true;
}

bool TDevPLK::SetLine(const TCommPar& settings) { return link_ && link_->SetLine(settings); }

bool TDevPLK::ReadSetup() {
    char reply[kReplyBuffer];
    if (!Ask("RSE", reply, kReply_ms, setupFields)) return false;
    int g[kSetupGroups];
    // The seventh group may hold anything; its number is never used.
    for (int i = 0; i < kSetupGroups; ++i) hexAt(reply + 3, 4 * i, 4, &g[i]);
    // Fields change only after the whole reply was accepted, so a failed read keeps the previous
    // setup.
    threshold = g[0];
    triggerType = g[1];
    start = g[2];
    end = g[3];
    frequency = g[4];
    period = g[5];
    averages = g[7] != 0;
    maxima = g[8] != 0;
    minima = g[9] != 0;
    wait = g[10];
    twelfth = g[11];
    return true;
}

std::string TDevPLK::SetupCommand() const {
    // Every field in four digits: the 16 bits the device keeps, so the text is always 112 characters.
    char text[160];
    // The masks hold each group to four digits: -1 would otherwise print as eight and shift all
    // that follows. A start of 480 minutes prints as "01E0". The fixed "0000" fills the seventh
    // group, which ReadSetup skips.
    std::snprintf(text, sizeof text, "WSE%.4X%.4X%.4X%.4X%.4X%.4X0000%.4X%.4X%.4X%.4X", threshold & 0xFFFF,
                  triggerType & 0xFFFF, start & 0xFFFF, end & 0xFFFF, frequency & 0xFFFF, period & 0xFFFF,
                  averages ? 1 : 0, maxima ? 1 : 0, minima ? 1 : 0, wait & 0xFFFF);
    // Eleven groups make 44 characters; 60 blanks and the eight of the name bring them to 112.
    return std::string(text) + std::string(60, ' ') + "TSYCLAMP";
}

bool TDevPLK::WriteSetup(int* steps) {
    char reply[kReplyBuffer];
    const struct {
        std::string command;
        int timeout_ms;
    } sequence[] = {{"CLR", kReply_ms}, {"ISSTSYCLAMP", kReply_ms}, {SetupCommand(), kSetup_ms}, {"FSS", kReply_ms}};
    int taken = 0;
    // The count tells where it stopped: 2 means the setup text failed, after "CLR" had already
    // been taken.
    for (const auto& s : sequence) {
        if (!SendCommand(s.command, reply, s.timeout_ms)) break;
        ++taken;
    }
    if (steps) *steps = taken;
    return taken == 4;
}

bool TDevPLK::ReadClock(ClampClock& clock) {
    char reply[kReplyBuffer];
    // The first decoding, inside Ask, only tests the reply; the second fills `clock`.
    return Ask("RCL", reply, kReply_ms, clockFields) && DecodeClock(reply + 3, ReplyDataLength(reply), clock);
}

bool TDevPLK::SendClock(const ClampClock& clock) {
    char reply[kReplyBuffer];
    return SendCommand(ClockCommand(clock), reply, kReply_ms);
}

bool TDevPLK::ReadState(ClampReading& reading) {
    char data[kReadingChars + 1];
    return Monitor(data) && DecodeReading(data, reading);
}

bool TDevPLK::ReadFileTimes(std::string& first, std::string& last) {
    char reply[kReplyBuffer];
    if (!Ask("DIRCLAMPMEM.STD", reply, kReply_ms, timeFields)) return false;
    // Reply offsets 15 and 33 are data offsets 12 and 30; the second text ends at 47, the minimum
    // timeFields asks for.
    first.assign(reply + 15, 17);
    last.assign(reply + 33, 17);
    return true;
}

bool TDevPLK::ReadFileSizes(int& file, int& memory) {
    char reply[kReplyBuffer];
    if (!Ask("TAMCLAMPMEM.STD", reply, kReply_ms, sizeFields)) return false;
    decimalAt(reply + 3, 0, 6, file);
    decimalAt(reply + 3, 6, 6, memory);
    return true;
}

TDevPLK::SpeedResult TDevPLK::ChangeSpeed(TCommPar& settings, int speed) {
    char reply[kReplyBuffer];
    if (!SendCommand("ISSTSYCLAMP", reply, kReply_ms)) return SpeedResult::NoSetupMode;
    // The command is built from a copy, so a refusal leaves the caller's settings as they were.
    TCommPar next = settings;
    next.speed = speed;
    if (!SendCommand(SpeedCommand(next), reply, kReply_ms)) return SpeedResult::NotChanged;
    settings.speed = speed;
    // The link must follow before "FSS" is sent, because that command already goes out at the new
    // speed.
    if (!SetLine(settings)) return SpeedResult::LineRefused;
    if (!SendCommand("FSS", reply, kReply_ms)) return SpeedResult::SetupModeKept;
    return SpeedResult::Done;
}

bool DecodeReading(const char* data, ClampReading& reading) {
    // strnlen stops at a terminator, so a shorter text is refused before its fields are read.
    if (!readingFields(data, static_cast<int>(strnlen(data, kReadingChars)))) return false;
    TTiempo t;
    // HexToInt returns a signed number; the cast restores the 32 bits of a word whose top bit is
    // set.
    t.DescomprimirFormatoZ(static_cast<uint32_t>(HexToInt(data, 8)), 0);
    reading.clock = {t.Dia, t.Mes, t.Anyo + 2000, t.Hora, t.Minuto, t.Segundo};
    hexAt(data, 8, 4, &reading.current_A);
    hexAt(data, 20, 4, &reading.limit);
    int state = 0;
    hexAt(data, 68, 2, &state);
    reading.running = state != 0;
    return true;
}

std::string ReadingTimeText(const ClampClock& c) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2d/%.2d/%.4d %.2d:%.2d:%.2d", c.day, c.month, c.year, c.hour, c.minute,
                  c.second);
    return text;
}

bool DecodeClock(const char* text, int count, ClampClock& clock) {
    if (count < 17 || text[2] != '/' || text[5] != '/' || text[8] != ' ' || text[11] != ':' || text[14] != ':')
        return false;
    // Decoded into a local, so `clock` stays untouched when a later field fails.
    ClampClock read;
    int* into[] = {&read.day, &read.month, &read.year, &read.hour, &read.minute, &read.second};
    // Two digits and a separator per field put them at 0, 3, 6, 9, 12 and 15. DecField stops at a
    // blank, so " 3" reads as 3.
    for (int i = 0; i < 6; ++i)
        if (!decimalAt(text, 3 * i, 2, *into[i])) return false;
    // 75 becomes 1975 and 74 becomes 2074.
    read.year += read.year > 74 ? 1900 : 2000;
    clock = read;
    return true;
}

std::string ClockCommand(const ClampClock& c) {
    char text[64];
    // Years 1975 to 2074 survive the trip through DecodeClock.
    std::snprintf(text, sizeof text, "WCL%02d/%02d/%02d %02d:%02d:%02d", c.day, c.month, c.year % 100, c.hour,
                  c.minute, c.second);
    return text;
}

std::string SpeedCommand(const TCommPar& s) {
    char text[64];
    // No parity (0), 8 data bits, 1 stop bit and 9600 give "WRS0008109600".
    std::snprintf(text, sizeof text, "WRS00%d%d%d%.5d", s.parity, s.dataBits, s.stopBits, s.speed);
    return text;
}

bool ReadEditNumber(const std::string& text, int& value) {
    if (!EsNumero(text.c_str(), static_cast<int>(text.size()), false)) return false;
    long long v = 0;
    // Capping at each step keeps `v` small enough for the next multiplication and for the cast to
    // int, however long the text.
    for (char c : text) v = std::min(v * 10 + (c - '0'), 1000000000LL);
    value = static_cast<int>(v);
    return true;
}

} // namespace fieldkit

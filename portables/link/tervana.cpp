/*
 * Runs the Tervana recorder's requests, where each setup value has a command of its own instead of
 * a place in one block. ReadSetup fills the member fields, SetupCommands turns them into write
 * commands and WriteSetup sends those in order. WriteSetup does not enter setup mode itself;
 * InSetupMode wraps such work between "ISS" and "FSS", as ChangeSpeed does. SpeedCommand uses the
 * address that ReadSetup stores. Replies are checked while they are accepted and decoded again
 * from reply + 3 to store the values.
 */
#include "portables/link/tervana.h"

#include "platform/numbers.h"
#include "portables/link/telegram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace fieldkit {
namespace {

// Every Tervana request waits this long for its reply; the reply to a file request 1000 ms.
constexpr int kReply_ms = 5000;
constexpr int kFileReply_ms = 1000;
constexpr int kMonitor_ms = 1000;
constexpr int kMonitorChars = 70;

// Formats with a single number ignore `b`, since printf skips surplus arguments.
std::string printed(const char* format, int a, int b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

// Accepts printable ASCII without "$", which opens a frame; the line feed that closes one is a
// control character and is refused too. An empty text passes.
bool TelegramText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b < 0x7F && b != '$';
    });
}

TDevTervana::~TDevTervana() { DisconnectLink(); }
bool TDevTervana::Connect(const TCommPar& settings) { return ConnectLink(settings); }
bool TDevTervana::Disconnect() { return DisconnectLink(); }

bool TDevTervana::DownloadFile(const std::string& localPath, const std::string& deviceName, TransferView* view) {
    return RequestTransfer("SZC" + deviceName, localPath, view, kFileReply_ms, true);
}

bool TDevTervana::DownloadFileRange(const std::string& localPath, const std::string& deviceName,
                                    const ClampClock& begin, const ClampClock& end, TransferView* view) {
    // Name and both times follow each other without a separator; each time is 17 characters long.
    return RequestTransfer("SZP" + deviceName + InstantText(begin) + InstantText(end), localPath, view,
                           kFileReply_ms, true);
}

bool TDevTervana::SendCommand(const std::string& command, char* reply, int timeout_ms) {
    return Request(command, reply, timeout_ms, true);
}

// Takes a std::function because ReadSetup and ReadLiveValue pass lambdas with captures, which a
// plain function pointer cannot hold.
bool TDevTervana::Ask(const std::string& command, char* reply, const std::function<bool(const char*, int)>& accept) {
    return Request(command, reply, kReply_ms, true, accept);
}

bool TDevTervana::Monitor(char* data) {
    char reply[kReplyBuffer];
    data[0] = '\0';
    // Only the length is tested here; whether the fields are hexadecimal is left to DecodeReading.
    if (!Request("RMO", reply, kMonitor_ms, false, [](const char*, int n) { return n >= kMonitorChars; }))
        return false;
    std::memcpy(data, reply + 3, kMonitorChars);
    data[kMonitorChars] = '\0';
    return true;
}

bool TDevTervana::SetLine(const TCommPar& settings) { return link_ && link_->SetLine(settings); }

// Values are stored as their replies arrive, so a failure midway leaves the earlier fields new and
// the later ones old. The setup is complete only when the result is true.
bool TDevTervana::ReadSetup() {
    char reply[kReplyBuffer];
    // The address stands in the frame before the data: the two characters after "$".
    auto identity = [](const char* data, int count) {
        return DecField(data - 2, 2, 2) && DecField(data, count, 1);
    };
    if (!Ask("RSI", reply, identity)) return false;
    DecField(reply + 1, 2, 2, &address);
    DecField(reply + 3, 1, 1, &runState);
    struct Field {
        const char* command;
        bool hex;
        int* value;
    };
    // Each reply is four characters; the flag says whether they are hexadecimal or decimal. It has
    // to agree with the %04X or %04d of the matching write command in SetupCommands.
    const Field fields[] = {
        {"RVN", true, &nominalVoltage},    {"RHN", true, &nominalFrequency}, {"RPA", false, &primaryCurrent},
        {"RCV", true, &timeConstantV},     {"RCI", true, &timeConstantA},    {"RCH", true, &timeConstantHz},
        {"RTR", true, &registerPeriod},    {"RDS", false, &distortionKind},  {"RUV", true, &thresholdV},
        {"RUQ", true, &thresholdQuality},  {"RUU", true, &thresholdMicrocuts}, {"RNC", false, &campaignNumber},
    };
    // The check runs without a target, and the accepted reply is then decoded once more into the
    // field.
    for (const Field& f : fields) {
        auto check = [&f](const char* data, int count) {
            return f.hex ? HexField(data, count, 4) : DecField(data, count, 4);
        };
        if (!Ask(f.command, reply, check)) return false;
        if (f.hex)
            HexField(reply + 3, 4, 4, f.value);
        else
            DecField(reply + 3, 4, 4, f.value);
    }
    // Must follow the loop: "RNC" has just set the slot whose text is read here.
    if (!ReadCampaign(campaignNumber, campaignText)) return false;
    auto trigger = [](const char* data, int count) {
        ClampClock b, e;
        return DecodeTrigger(data, count, b, e);
    };
    if (!Ask("RTT", reply, trigger)) return false;
    return DecodeTrigger(reply + 3, ReplyDataLength(reply), triggerBegin, triggerEnd);
}

// The masks keep hexadecimal values at four digits, as the device expects four on reading: 2300 is
// sent as "08FC". The campaign number is sent before the text, which goes to that same slot.
std::vector<std::string> TDevTervana::SetupCommands() const {
    return {
        printed("WVN%04X", nominalVoltage & 0xFFFF),
        printed("WHN%04X", nominalFrequency & 0xFFFF),
        printed("WPA%04d", primaryCurrent),
        printed("WCV%04X", timeConstantV & 0xFFFF),
        printed("WCI%04X", timeConstantA & 0xFFFF),
        printed("WCH%04X", timeConstantHz & 0xFFFF),
        printed("WTR%04X", registerPeriod & 0xFFFF),
        printed("WDS%04d", distortionKind),
        printed("WUV%04X", thresholdV & 0xFFFF),
        printed("WUQ%04X", thresholdQuality & 0xFFFF),
        printed("WUU%04X", thresholdMicrocuts & 0xFFFF),
        printed("WNC%04d", campaignNumber),
        printed("WLC%04d", campaignNumber) + campaignText.substr(0, kCampaignChars),
        TriggerCommand(triggerBegin, triggerEnd),
    };
}

bool TDevTervana::WriteSetup() {
    // Tested before the first command, so an unsuitable text changes nothing in the recorder. A
    // refusal later on ends the loop with the earlier values already sent.
    if (!TelegramText(campaignText)) return false;
    char reply[kReplyBuffer];
    for (const std::string& command : SetupCommands())
        if (!SendCommand(command, reply, kReply_ms)) return false;
    return true;
}

std::string TDevTervana::ReadSerial() {
    char reply[kReplyBuffer];
    if (!SendCommand("IDF", reply, kReply_ms)) return {};
    // Takes at most ten characters, fewer when the reply is shorter; a failed request gives an
    // empty text.
    return std::string(reply + 3, static_cast<size_t>(std::min(10, ReplyDataLength(reply))));
}

std::string TDevTervana::ReadVersion() {
    char reply[kReplyBuffer];
    if (!SendCommand("VER", reply, kReply_ms)) return {};
    return std::string(reply + 3, static_cast<size_t>(std::min(6, ReplyDataLength(reply))));
}

bool TDevTervana::ReadClock(ClampClock& clock) {
    char reply[kReplyBuffer];
    auto check = [](const char* data, int count) {
        ClampClock c;
        return DecodeClock(data, count, c);
    };
    return Ask("RCL", reply, check) && DecodeClock(reply + 3, ReplyDataLength(reply), clock);
}

bool TDevTervana::SendClock(const ClampClock& clock) {
    char reply[kReplyBuffer];
    return SendCommand(ClockCommand(clock), reply, kReply_ms);
}

bool TDevTervana::ReadCampaign(int slot, std::string& text) {
    char reply[kReplyBuffer];
    if (!SendCommand("RLC" + std::to_string(slot), reply, kReply_ms)) return false;
    // Only the characters that came; a short reply is filled with blanks.
    text.assign(reply + 3, static_cast<size_t>(std::min(kCampaignChars, ReplyDataLength(reply))));
    // Callers thus get kCampaignChars characters whenever the result is true; on failure `text` is
    // unchanged.
    text.resize(kCampaignChars, ' ');
    return true;
}

// Runs `work` only when "ISS" was accepted, and returns true only when entering, the work and
// leaving all succeeded. `entered` lets the caller tell a failed entry from failed work.
bool TDevTervana::InSetupMode(const std::function<bool()>& work, bool* entered, Outcome* refused) {
    char reply[kReplyBuffer];
    const bool in = SendCommand("ISS", reply, kReply_ms);
    if (entered) *entered = in;
    // Taken before `work` and "FSS" send further requests, so that it describes the answer to
    // "ISS".
    if (refused) *refused = LastOutcome();
    const bool done = in && work();
    // Sent even when "ISS" failed, because the recorder may have entered setup mode although its
    // reply was lost.
    const bool left = SendCommand("FSS", reply, kReply_ms);
    return done && left;
}

std::string TDevTervana::SpeedCommand(const TCommPar& s) const {
    char text[64];
    // Address 7, parity 0, 8 data bits, 1 stop bit and 9600 give "WRS0708109600".
    std::snprintf(text, sizeof text, "WRS%02d%01d%01d%01d%05d", address, s.parity, s.dataBits, s.stopBits, s.speed);
    return text;
}

// Unlike the clamp's version, "FSS" goes out at the old speed and the link is switched afterwards,
// because this recorder changes over on leaving setup mode.
TDevTervana::SpeedResult TDevTervana::ChangeSpeed(TCommPar& settings, int speed) {
    TCommPar next = settings;
    next.speed = speed;
    bool entered = false;
    // Kept apart from `done`, which is also false when the new speed was accepted but "FSS"
    // failed.
    bool changed = false;
    const bool done = InSetupMode(
        [&] {
            char reply[kReplyBuffer];
            changed = SendCommand(SpeedCommand(next), reply, kReply_ms);
            return changed;
        },
        &entered);
    if (!entered) return SpeedResult::NoSetupMode;
    if (!changed) return SpeedResult::NotChanged;
    // The recorder takes the new speed once it left setup mode, even when that reply was lost.
    settings.speed = speed;
    if (!SetLine(settings)) return SpeedResult::LineRefused;
    return done ? SpeedResult::Done : SpeedResult::NotChanged;
}

bool TDevTervana::ReadSelection(std::string& selection) {
    char reply[kReplyBuffer];
    auto check = [](const char* data, int count) {
        // The length comes first so that all_of does not run past the reply data.
        return count >= kSelectionChars &&
               std::all_of(data, data + kSelectionChars, [](char c) { return c == '0' || c == '1'; });
    };
    if (!Ask("RSC00000000", reply, check)) return false;
    selection.assign(reply + 3, kSelectionChars);
    return true;
}

bool TDevTervana::ReadSize(const std::string& name, int& size, int& second) {
    char reply[kReplyBuffer];
    // The second test gets the characters left after the first six: a reply of nine leaves three
    // and is refused. With fewer than six the first test fails and the second is not reached.
    auto check = [](const char* data, int count) { return DecField(data, count, 6) && DecField(data + 6, count - 6, 6); };
    if (!Ask("TAM" + name, reply, check)) return false;
    DecField(reply + 3, 6, 6, &size);
    DecField(reply + 9, 6, 6, &second);
    return true;
}

bool TDevTervana::ReadLiveValue(int index, std::string& text) {
    // The reference points into a static table, so it stays valid throughout the request.
    const LiveValue& value = LiveValueAt(index);
    char reply[kReplyBuffer];
    auto check = [&value](const char* data, int count) {
        std::string shown;
        return LiveValueText(value, data, count, shown);
    };
    return Ask(value.command, reply, check) && LiveValueText(value, reply + 3, ReplyDataLength(reply), text);
}

std::string InstantText(const ClampClock& c) {
    char text[64];
    // The same 17 characters that DecodeClock reads; 2001 is written as "01".
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", c.day, c.month, c.year % 100, c.hour,
                  c.minute, c.second);
    return text;
}

std::string TriggerCommand(const ClampClock& begin, const ClampClock& end) {
    // Day 0 in either time stands for no trigger, and both are then sent as zeros. DecodeTrigger
    // reads such zeros back as day 0, so an unset trigger survives reading and writing.
    if (begin.day == 0 || end.day == 0) return "WTT00/00/00 00:00:00 00/00/00 00:00:00";
    return "WTT" + InstantText(begin) + " " + InstantText(end);
}

bool DecodeTrigger(const char* data, int count, ClampClock& begin, ClampClock& end) {
    // Two times of 17 characters and the blank between them make 35.
    if (count < 35) return false;
    ClampClock read[2];
    for (int k = 0; k < 2; ++k) {
        int* into[] = {&read[k].day, &read[k].month, &read[k].year, &read[k].hour, &read[k].minute, &read[k].second};
        // The second time starts at 18, so its year (k = 1, i = 2) is read at 24.
        for (int i = 0; i < 6; ++i)
            if (!DecField(data + 18 * k + 3 * i, 2, 2, into[i])) return false;
        // Two-digit years here all belong to the 2000s, unlike in DecodeClock.
        read[k].year += 2000;
    }
    begin = read[0];
    end = read[1];
    return true;
}

const LiveValue& LiveValueAt(int index) {
    // Each row gives the command, the hexadecimal digits of its reply, the decimals shown, the
    // scale and the power factor flag. Row order is the index callers use.
    static const LiveValue kValues[kLiveValues] = {
        {"RVI", 4, 1, 0.1, false}, {"RII", 8, 3, 0.001, false}, {"WAI", 8, 0, 1, false},
        {"WRI", 8, 0, 1, false},   {"WPI", 8, 0, 1, false},     {"CFI", 4, 2, 0.01, true},
        {"RHI", 4, 1, 0.1, false}, {"RFI", 4, 1, 0.1, false},   {"RDI", 4, 1, 0.1, false},
        {"RVQ", 4, 1, 0.1, false}, {"RUS", 8, 0, 1, false},     {"RUI", 8, 0, 1, false},
    };
    // An index outside the table gives the first or last row instead of reading past it.
    return kValues[std::clamp(index, 0, kLiveValues - 1)];
}

// A power factor from 0xF000 up is counted down from 0xFFFF: 0xFFA0 becomes 95 and shows as 0.95,
// without a sign. `text` is left alone when the field does not decode.
bool LiveValueText(const LiveValue& value, const char* data, int count, std::string& text) {
    int raw = 0;
    if (!HexField(data, count, value.digits, &raw)) return false;
    // Four digits are unsigned; eight are the recorder's signed 32-bit value, as HexToInt gives them.
    if (value.powerFactor && raw >= 0xF000) raw = 0xFFFF - raw;
    // "08FC" for "RVI" is 2300, scaled by 0.1 to 230.0. Rows without decimals are shown as whole
    // numbers and their scale is not applied.
    text = value.decimals == 0 ? fx::numbers::formatInt(raw)
                               : fx::numbers::formatFixed(raw * value.scale, value.decimals);
    return true;
}

int NominalVoltageTenths(std::string_view text) {
    std::string dotted(text);
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    // The factor is slightly above 10 because the cast below drops the fraction: 230.1 gives about
    // 2301.002 and so 2301, even if the exact product would fall just short of it.
    const double tenths = fx::numbers::leadingDouble(dotted) * 10.00001;
    if (!std::isfinite(tenths)) return 0;
    // Clamped before the cast, since converting a double outside the range of int is undefined.
    return static_cast<int>(std::clamp(tenths, -1e9, 1e9));
}

// The way back for display: 2301 becomes 230.1.
std::string NominalVoltageText(int tenths) { return fx::numbers::formatFixed(tenths * 0.1, 1); }

} // namespace fieldkit

#pragma once
// The Tervana voltage recorder: its device class with the parameter block it holds, the requests its windows
// make (identity, clock, campaigns, line speed, variables, file sizes, downloads) and the decoders of its
// instantaneous values. No widgets.

#include "portables/link/Communication.h"
#include "portables/link/Dev.h"
#include "portables/link/clamp.h"

#include <functional>
#include <string>
#include <string_view>

namespace fieldkit {

// The two files the recorder keeps, as it names them (eleven characters and a blank).
inline constexpr const char* kTervanaStd = "TERVANA.STD ";
inline constexpr const char* kTervanaPof = "TERVANA.POF ";
inline constexpr int kCampaignChars = 32;
inline constexpr int kSelectionChars = 46;
inline constexpr int kLiveValues = 12;

// True when every byte is printable ASCII other than "$": only such a text keeps a telegram's frame and sum.
bool TelegramText(std::string_view text);

class TDevTervana : public TDev {
public:
    ~TDevTervana() override;
    bool Connect(const TCommPar& settings) override;
    bool Disconnect() override;
    // "SZC" and the name; a refusal ("ERR") or no proper reply starts no receive.
    bool DownloadFile(const std::string& localPath, const std::string& deviceName, TransferView* view) override;
    // Up to four attempts; a proper "ERR" answers false at once.
    bool SendCommand(const std::string& command, char* reply, int timeout_ms) override;
    // "RMO": the 70 characters after the address (the buffer holds 71); no "ERR" test.
    bool Monitor(char* data) override;

    // "SZP", the name and the two instants, then the receive as DownloadFile.
    bool DownloadFileRange(const std::string& localPath, const std::string& deviceName, const ClampClock& begin,
                           const ClampClock& end, TransferView* view);
    bool SetLine(const TCommPar& settings);
    // "RSI" to "RTT" into the fields; false at the first request that fails, the fields read before it kept.
    bool ReadSetup();
    // "WVN" to "WTT" from the fields; false at the first refusal. Nothing goes out when the campaign text
    // cannot travel in a telegram.
    bool WriteSetup();
    // The fourteen requests WriteSetup sends, in order.
    std::vector<std::string> SetupCommands() const;

    // "IDF" (10 characters) and "VER" (6); an empty text for a request that failed.
    std::string ReadSerial();
    std::string ReadVersion();
    bool ReadClock(ClampClock& clock);
    bool SendClock(const ClampClock& clock);
    // "RLC" and the slot: the reply's characters, padded with blanks to 32.
    bool ReadCampaign(int slot, std::string& text);

    // Setup mode around `work`: "ISS", the work, then "FSS" whatever happened, so the recorder is never left in
    // setup mode. `entered` tells whether "ISS" was accepted (the work runs only then); `refused` what "ISS" came to
    // when it was not.
    bool InSetupMode(const std::function<bool()>& work, bool* entered = nullptr, Outcome* refused = nullptr);

    enum class SpeedResult { Done, NoSetupMode, NotChanged, LineRefused };
    // "ISS", "WRS" with the address and the new speed, "FSS", then the link at the new speed. `settings` takes
    // the new speed once the recorder accepted it; a refused "FSS" answers NotChanged with the link moved.
    SpeedResult ChangeSpeed(TCommPar& settings, int speed);
    std::string SpeedCommand(const TCommPar& settings) const;

    // "RSC00000000": 46 characters '0' or '1'.
    bool ReadSelection(std::string& selection);
    // [bytes] "TAMTERVANA.STD" or "TAMTERVANA.POF" (the name without its blank): the file and the second number.
    bool ReadSize(const std::string& name, int& size, int& second);

    // One instantaneous value as shown; a reply whose field is not hexadecimal counts as none.
    bool ReadLiveValue(int index, std::string& text);

    // The parameter block, in the recorder's order. All instants with four-digit years; a day of 0: none.
    ClampClock triggerBegin;
    ClampClock triggerEnd;
    int nominalFrequency = 500;  // [0.1 Hz] 500 or 600
    int registerPeriod = 60;     // [s]
    int address = 0;             // from "RSI", used in "WRS"
    int nominalVoltage = 0;      // [0.1 V]
    int primaryCurrent = 0;      // [A]
    int timeConstantV = 0;       // [s]
    int timeConstantA = 0;       // [s]
    int timeConstantHz = 0;      // [s]
    int distortionKind = 0;      // 0 THD, 1 D
    int thresholdV = 0;          // [%]
    int thresholdQuality = 0;    // [%]
    int thresholdMicrocuts = 0;  // [%]
    int runState = 0;            // 0 hold; anything else counts as running
    int campaignNumber = 0;      // 0 to 9
    std::string campaignText;    // at most 32 characters: the last one read from the recorder
    std::string serial;          // as "IDF" answered it last; empty when unknown

private:
    bool Ask(const std::string& command, char* reply, const std::function<bool(const char*, int)>& accept);
};

// "WTT" and the two instants; the fixed disabled text when either day is 0.
std::string TriggerCommand(const ClampClock& begin, const ClampClock& end);
// Two instants "dd/mm/yy hh:mm:ss dd/mm/yy hh:mm:ss", years plus 2000; false when a field is not a number.
bool DecodeTrigger(const char* data, int count, ClampClock& begin, ClampClock& end);
// "dd/mm/yy hh:mm:ss" with the year modulo 100.
std::string InstantText(const ClampClock& instant);

// The instantaneous values, in the order the live window asks them.
struct LiveValue {
    const char* command;
    int digits;       // 4 unsigned, 8 signed 32-bit
    int decimals;     // of the shown value
    double scale;     // the raw value times this
    bool powerFactor; // 0xF000 or more stands for 0xFFFF minus the value
};
const LiveValue& LiveValueAt(int index);
// The shown text of one value from its reply data; false when the field is short or not hexadecimal.
bool LiveValueText(const LiveValue& value, const char* data, int count, std::string& text);

// A nominal voltage typed in volts with '.' or ',' (empty: 0), in tenths of volt as the recorder counts it.
int NominalVoltageTenths(std::string_view text);
// Tenths of volt as the window shows them: "%.1f" with '.'.
std::string NominalVoltageText(int tenths);

} // namespace fieldkit

#pragma once
// The TSYCLAMP clamp recorder: its device class with the recording setup it holds, and the decoders of its
// replies (setup, state and live reading, clock, file information). No widgets.

#include "portables/link/Communication.h"
#include "portables/link/Dev.h"

#include <string>

namespace fieldkit {

// The clock as the device counts it (dd/mm/yy hh:mm:ss; a year as four digits).
struct ClampClock {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
};

// What one live reading ("RMO") holds.
struct ClampReading {
    ClampClock clock;     // year 2000 + the word's year bits
    int current_A = 0;    // [A]
    int limit = 0;        // the threshold's upper limit
    bool running = false; // recording
};

class TDevPLK : public TDev {
public:
    ~TDevPLK() override;
    bool Connect(const TCommPar& settings) override;
    bool Disconnect() override;
    bool DownloadFile(const std::string& localPath, const std::string& deviceName, TransferView* view) override;
    // A proper reply whose data are "ERR" answers false at once.
    bool SendCommand(const std::string& command, char* reply, int timeout_ms) override;
    // 70 characters of reply data (the buffer holds 71) of an "RMO" whose fields decode.
    bool Monitor(char* data) override;

    bool SetLine(const TCommPar& settings);
    // "RSE" decoded into the fields below; a reply whose groups are not hexadecimal counts as none.
    bool ReadSetup();
    // "CLR", "ISSTSYCLAMP", the setup text, "FSS": stops at the first refusal. `steps` gets how many of them the
    // clamp took (the first, "CLR", erases its memory).
    bool WriteSetup(int* steps = nullptr);
    // "WSE" and its 112 characters.
    std::string SetupCommand() const;

    bool ReadClock(ClampClock& clock);
    bool SendClock(const ClampClock& clock);
    bool ReadState(ClampReading& reading);
    // The first and last record times of CLAMPMEM.STD as the device writes them.
    bool ReadFileTimes(std::string& first, std::string& last);
    // [bytes]
    bool ReadFileSizes(int& file, int& memory);

    enum class SpeedResult { Done, NoSetupMode, NotChanged, LineRefused, SetupModeKept };
    // "ISSTSYCLAMP", "WRS..." with the new speed, the link to it, "FSS" at it. `settings` takes the new speed
    // once the device accepted it, so the link stays there even when leaving setup mode fails.
    SpeedResult ChangeSpeed(TCommPar& settings, int speed);

    // The recording setup, in the device's order.
    int threshold = 0;   // 0: no value trigger
    int triggerType = 0; // 0 averages, 1 maxima, 2 minima
    int start = 0;       // [min after midnight] 0xFFFF: no time trigger
    int end = 0;         // [min after midnight] 0xFFFF: no time trigger
    int frequency = 50;  // [Hz]
    int period = 60;     // [s]
    bool averages = false;
    bool maxima = false;
    bool minima = false;
    int wait = 0;        // the device's unit, 0 to 200
    int twelfth = 0;     // the reply's last group: kept, never shown or sent

private:
    bool Ask(const std::string& command, char* reply, int timeout_ms, bool (*accept)(const char*, int));
};

// The live reading in the 70 characters TDev::Monitor delivers; false when a field is not hexadecimal.
bool DecodeReading(const char* data, ClampReading& reading);
// "03/02/2001 04:05:06"
std::string ReadingTimeText(const ClampClock& clock);
// "dd/mm/yy hh:mm:ss"; two-digit years above 74 are of the 1900s, the others of the 2000s.
bool DecodeClock(const char* text, int count, ClampClock& clock);
// "WCL" with the year modulo 100.
std::string ClockCommand(const ClampClock& clock);
// "WRS00" parity, data bits, stop bits and the speed in five digits.
std::string SpeedCommand(const TCommPar& settings);

// A numeric edit's text by the clamp window's rule: digits only (an empty text reads 0); false for anything
// else. The value saturates far above every range the window accepts.
bool ReadEditNumber(const std::string& text, int& value);

} // namespace fieldkit

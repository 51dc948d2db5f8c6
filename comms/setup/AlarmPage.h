#pragma once
// What an alarm page of the KVR-Rudo alarm setup does without widgets: the variable codes it offers with their
// units, scales and ranges, the filter of its number edits, which controls a state enables, and the conversion
// between what the user types (engineering units, seconds, dates) and the integers of alarm n of the image.

#include "comms/setup/CReadAlarmKVR.h"

#include <cstdint>
#include <string>
#include <vector>

// One row of the variable codes.
struct AlarmCodeInfo {
    const char* unit;      // shown beside the value and hysteresis edits
    bool decimals;         // a decimal point may be typed
    double scale;          // image integer = typed value x scale
    double low, high;      // accepted values and hysteresis (inclusive); no check for digital codes
    const char* lowText;   // the bounds as the range message writes them
    const char* highText;
    bool upperOffered;     // false: the power factor's single lower limit
    bool digital;          // delays in ms, no limits
};
// Null for a code outside the table (460 among them).
const AlarmCodeInfo* AlarmCode(int code);
// The text id of a code's name (4073 + c for 427-465, 4058 + c for 481-488).
int AlarmCodeText(int code);
// The extended list (46 codes) or the short list (22 codes).
std::vector<int> AlarmVariableList(bool extended);
bool IsDigitalAlarmCode(int code);
bool IsPowerFactorCode(int code);

// The filter of the four number edits: at most 16 characters; digits, and with decimals the first point (a comma
// where that point may stand becomes one); anything else is removed. `removed` counts the removed characters.
std::string FilterAlarmNumber(const std::string& text, bool decimals, int* removed = nullptr);

// On and off delays [s] above this do not fit the image's milliseconds.
inline constexpr int64_t kMaxAlarmDelay_s = 2147483;

// The page's controls as values.
struct AlarmPageState {
    bool enabled = false, upper = false, lower = false;
    int code = -1;      // -1: no variable selected
    int modePos = -1;   // 0-2, -1: none
    double upperValue = 0, upperHysteresis = 0, lowerValue = 0, lowerHysteresis = 0;
    int64_t onDelay = 0, offDelay = 0; // [s], [ms] for the digital codes
    std::string message;
    uint8_t phones = 0; // bit k: phone k + 1
    bool noTimeWindow = false, timeOnly = false;
    AlarmTimeParts on, off; // date and time of the pickers
};

// Which controls a state enables.
struct AlarmControls {
    bool variable, mode, message, phones, timeBoxes;
    bool upperBox, lowerBox, upperEdits, lowerEdits;
    bool onDelay, offDelay;
    bool datePickers, timePickers;
};
AlarmControls AlarmControlsFor(const AlarmPageState& s);

// Empty when an enabled alarm's values pass (a disabled alarm always passes); else the message (5094, 5097 or
// the delay range). `invalid` is set when no message applies (no variable, or a code outside the table).
std::string ValidateAlarm(const AlarmPageState& s, int n, bool* invalid = nullptr);
// Stores the state into alarm n; false (nothing stored) when validation fails, with the message in `error`.
bool SaveAlarm(const AlarmPageState& s, int n, CReadAlarmKVR& image, std::string* error);
// The state shown for alarm n. `today` fills the date of a time-of-day word and replaces a word that names no
// valid time.
AlarmPageState LoadAlarm(const CReadAlarmKVR& image, int n, const AlarmTimeParts& today);

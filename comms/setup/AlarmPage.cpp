/*
 * Converts an alarm page between what the user types and the integers of the alarm image, driven
 * by a table of variable codes with units, scales and limits. SaveAlarm runs ValidateAlarm first
 * and writes only when it passes; LoadAlarm reverses the conversion. AlarmControlsFor and
 * FilterAlarmNumber serve the page while it is edited and touch no image. Power factor and digital
 * codes are special cases in several of these functions, so a change to one usually has to be
 * matched in the others.
 */
#include "comms/setup/AlarmPage.h"

#include "comms/shell/FormatText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct CodeRange {
    int first, last;
    AlarmCodeInfo info;
};

// Searched from the top, with no overlapping rows; 460 lies in none of them. The limits are in
// typed units, before scaling: 49.5 Hz for code 461 is checked against 42 to 69.5 and then stored
// as 4950.
const CodeRange kCodes[] = {
    {427, 430, {" V", false, 1, 1, 500000, "1", "500000", true, false}},
    {431, 434, {" A", false, 1, 1, 10000, "1", "10000", true, false}},
    {435, 437, {" kW", false, 1, 1, 5000000, "1", "5000000", true, false}},
    {438, 438, {" kW", false, 1, 3, 15000000, "3", "15000000", true, false}},
    {439, 441, {" kva", false, 1, 1, 800000, "1", "800000", true, false}},
    {442, 442, {" kva", false, 1, 3, 2400000, "3", "2400000", true, false}},
    {443, 445, {" kva", false, 1, 1, 800000, "1", "800000", true, false}},
    {446, 446, {" kva", false, 1, 3, 2400000, "3", "2400000", true, false}},
    {447, 450, {"  ", true, 100, 0, 1, "0", "1", false, false}},
    {451, 458, {" %", true, 10, 0, 100, "0", "100", true, false}},
    {459, 459, {" %", true, 1000, 0, 100, "0", "100", true, false}},
    {461, 461, {" Hz", true, 100, 42, 69.5, "42", "69.5", true, false}},
    {462, 465, {"  ", true, 1, 0, 0, "", "", false, true}},
    {481, 488, {"  ", true, 1, 0, 0, "", "", false, true}},
};

// Cuts towards zero instead of rounding, so 0.999 at scale 100 gives 99. Infinity and NaN give 0,
// and the clamp comes before the cast because converting a double outside the int32 range is
// undefined.
int32_t scaled(double typed, double scale) {
    const double v = std::trunc(typed * scale);
    if (!std::isfinite(v))
        return 0;
    return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

} // namespace

const AlarmCodeInfo* AlarmCode(int code) {
    for (const CodeRange& r : kCodes)
        if (code >= r.first && code <= r.last)
            return &r.info;
    return nullptr;
}

// The two offsets make the text ids run on across the gap in the codes: 465 gives 4538 and 481
// gives 4539.
int AlarmCodeText(int code) { return code >= 481 ? 4058 + code : 4073 + code; }

bool IsDigitalAlarmCode(int code) { return (code >= 462 && code <= 465) || (code >= 481 && code <= 488); }
bool IsPowerFactorCode(int code) { return code >= 447 && code <= 450; }

std::vector<int> AlarmVariableList(bool extended) {
    std::vector<int> out;
    auto add = [&](int a, int b) {
        for (int c = a; c <= b; ++c)
            out.push_back(c);
    };
    // Code 460 is left out of both lists because the table has no row for it. The extended list
    // adds up as 33 + 5 + 8 codes.
    if (extended) {
        add(427, 459);
        add(461, 465);
    } else {
        add(427, 430);
        add(451, 454);
        add(459, 459);
        add(461, 465);
    }
    add(481, 488);
    return out;
}

std::string FilterAlarmNumber(const std::string& text, bool decimals, int* removed) {
    if (text.size() >= 17) {
        if (removed)
            *removed = 0;
        return text.substr(0, 16);
    }
    std::string out;
    bool point = false;
    int gone = 0;
    // With decimals allowed, "1,2.5" becomes "1.25" with one character removed: the comma turns
    // into the point and the later point is dropped. A minus sign is dropped here too.
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            out += c;
        else if ((c == '.' || c == ',') && decimals && !point)
            out += '.', point = true;
        else
            ++gone;
    }
    if (removed)
        *removed = gone;
    return out;
}

AlarmControls AlarmControlsFor(const AlarmPageState& s) {
    // Starts with everything off, so a disabled alarm leaves all the controls disabled.
    AlarmControls c{};
    const bool on = s.enabled;
    c.variable = c.mode = c.message = c.phones = c.timeBoxes = on;
    c.upperEdits = on && s.upper;
    c.lowerEdits = on && s.lower;
    // Mode 0 uses the on delay, mode 1 the off delay and mode 2 both; with no mode selected
    // neither can be edited.
    c.onDelay = on && (s.modePos == 0 || s.modePos == 2);
    c.offDelay = on && (s.modePos == 1 || s.modePos == 2);
    c.timePickers = on && !s.noTimeWindow;
    c.datePickers = on && !s.noTimeWindow && !s.timeOnly;
    c.upperBox = c.lowerBox = on;
    // These exceptions must come after the general rules, since they switch off what those rules
    // enabled. A power factor keeps its lower limit only, and a digital code loses both limits and
    // the off delay.
    if (on && IsPowerFactorCode(s.code)) {
        c.upperBox = c.upperEdits = false;
    } else if (on && IsDigitalAlarmCode(s.code)) {
        c.upperBox = c.lowerBox = c.upperEdits = c.lowerEdits = c.offDelay = false;
    }
    return c;
}

// Reports the first failure it meets. An empty result is not enough to accept the state: a missing
// or unknown variable also returns empty text and shows only in `invalid`.
std::string ValidateAlarm(const AlarmPageState& s, int n, bool* invalid) {
    if (invalid)
        *invalid = false;
    if (!s.enabled)
        return {};
    const AlarmCodeInfo* info = s.code >= 0 ? AlarmCode(s.code) : nullptr;
    if (!info) {
        if (invalid)
            *invalid = true;
        return {};
    }
    const std::string number = std::to_string(n);
    // The delays become milliseconds in 32 bits.
    const int64_t maxDelay = info->digital ? std::numeric_limits<int32_t>::max() : kMaxAlarmDelay_s;
    // The off delay of a digital code is not used, so 0 is checked in its place.
    for (const int64_t d : {s.onDelay, info->digital ? 0 : s.offDelay})
        if (d < 0 || d > maxDelay)
            return FormatText(5094, {number, std::string("0"), std::to_string(maxDelay)});
    if (info->digital)
        return {};
    // Written as a negated test so that NaN, which fails every comparison, counts as outside.
    auto outside = [info](double v) { return !(v >= info->low && v <= info->high); };
    auto range = [&](int text) { return FormatText(text, {number, std::string(info->lowText), std::string(info->highText)}); };
    if (s.lower) {
        if (outside(s.lowerValue))
            return range(5094);
        if (outside(s.lowerHysteresis))
            return range(5097);
    }
    // Skipped for a power factor, whose upper limit SaveAlarm derives from the lower one.
    if (s.upper && info->upperOffered) {
        if (outside(s.upperValue))
            return range(5094);
        if (outside(s.upperHysteresis))
            return range(5097);
    }
    return {};
}

// The image is not touched until the index and the state have both passed. A bad index returns
// false without setting `error`.
bool SaveAlarm(const AlarmPageState& s, int n, CReadAlarmKVR& image, std::string* error) {
    if (n < 0 || n >= CReadAlarmKVR::kAlarms)
        return false;
    bool invalid = false;
    const std::string message = ValidateAlarm(s, n, &invalid);
    if (!message.empty() || invalid) {
        if (error)
            *error = message;
        return false;
    }
    CReadAlarmKVR::Alarm& a = image.alarms[n];
    image.SetMessage(s.message, n);
    // A disabled alarm passes validation without its code or values being looked at, so the code
    // may be unknown here; its values are then stored at scale 1. The clamps below matter for the
    // same reason.
    const double scale = s.code >= 0 && AlarmCode(s.code) ? AlarmCode(s.code)->scale : 1;
    // A power factor's one typed limit is stored with both signs: 0.5 gives a minimum of 50 and a
    // maximum of -50. The hysteresis is mirrored likewise, and both enable flags follow the lower
    // box.
    if (IsPowerFactorCode(s.code)) {
        a.minValue = scaled(s.lowerValue, 100);
        a.maxValue = scaled(s.lowerValue, -100);
        a.minHysteresis = scaled(s.lowerHysteresis, 100);
        a.maxHysteresis = scaled(s.lowerHysteresis, -100);
    } else {
        a.minValue = scaled(s.lowerValue, scale);
        a.maxValue = scaled(s.upperValue, scale);
        a.minHysteresis = scaled(s.lowerHysteresis, scale);
        a.maxHysteresis = scaled(s.upperHysteresis, scale);
    }
    if (IsDigitalAlarmCode(s.code)) {
        a.onDelay_ms = int32_t(std::clamp<int64_t>(s.onDelay, 0, std::numeric_limits<int32_t>::max()));
        a.offDelay_ms = 0;
    } else {
        // Clamped before the multiplication, so the product fits 32 bits: 90 s is stored as 90000.
        a.onDelay_ms = int32_t(std::clamp<int64_t>(s.onDelay, 0, kMaxAlarmDelay_s) * 1000);
        a.offDelay_ms = int32_t(std::clamp<int64_t>(s.offDelay, 0, kMaxAlarmDelay_s) * 1000);
    }
    a.lowerEnabled = s.lower;
    a.upperEnabled = IsPowerFactorCode(s.code) ? s.lower : s.upper;
    a.code = s.code >= 0 ? uint32_t(s.code) : CReadAlarmKVR::kNoVariable;
    // Positions 0, 1 and 2 are stored as 3, 5 and 7, and no selection as 0. LoadAlarm's (mode / 2)
    // % 4 - 1 turns these back into 0, 1, 2 and -1.
    a.mode = s.modePos >= 0 && s.modePos <= 2 ? uint8_t(2 * s.modePos + 3) : 0;
    // Changes bit n alone, so the other alarms keep their state; alarm 2 is the bit of value 4.
    image.enabledMask = uint8_t(s.enabled ? image.enabledMask | 1u << n : image.enabledMask & ~(1u << n));
    a.phoneMask = s.phones;
    auto word = [&](const AlarmTimeParts& t) { return s.noTimeWindow ? 0u : PackTime(t, s.timeOnly); };
    a.timeOff = word(s.off);
    a.timeOn = word(s.on);
    return true;
}

// An index out of range gives the default state: disabled, with no variable and no mode selected.
AlarmPageState LoadAlarm(const CReadAlarmKVR& image, int n, const AlarmTimeParts& today) {
    AlarmPageState s;
    if (n < 0 || n >= CReadAlarmKVR::kAlarms)
        return s;
    const CReadAlarmKVR::Alarm& a = image.alarms[n];
    const int code = int(a.code);
    const bool digital = IsDigitalAlarmCode(code);
    // Whole seconds only: 1500 ms is shown as 1 s.
    s.onDelay = digital ? a.onDelay_ms : a.onDelay_ms / 1000;
    s.offDelay = digital ? a.offDelay_ms : a.offDelay_ms / 1000;
    // Repeats the scales of kCodes, with 1 for the codes not named here. A scale changed in the
    // table must be changed here as well, or a saved value loads back as a different number.
    double divisor = 1;
    if (IsPowerFactorCode(code) || code == 461)
        divisor = 100;
    else if (code >= 451 && code <= 458)
        divisor = 10;
    else if (code == 459)
        divisor = 1000;
    s.lowerValue = a.minValue / divisor;
    s.upperValue = a.maxValue / divisor;
    s.lowerHysteresis = a.minHysteresis / divisor;
    s.upperHysteresis = a.maxHysteresis / divisor;
    s.message = image.GetMessage(n);
    s.code = AlarmCode(code) && code != 460 ? code : -1;
    s.modePos = (a.mode / 2) % 4 - 1;
    s.lower = a.lowerEnabled != 0;
    s.upper = a.upperEnabled != 0;
    s.enabled = (image.enabledMask >> n) & 1u;
    // Layouts other than 0 keep only the lowest four phone bits.
    s.phones = image.GetLayout() == 0 ? a.phoneMask : uint8_t(a.phoneMask & 0x0F);
    // Both words feed the same two flags, so either of them can set noTimeWindow or timeOnly for
    // the page. A valid word without month and day, such as 06:30, keeps today's date and replaces
    // just the time.
    auto load = [&](uint32_t word, AlarmTimeParts& t) {
        AlarmTimeParts p;
        const bool valid = UnpackTime(word, p);
        if (p.month == 0 && p.day == 0 && p.hour == 0 && p.minute == 0 && p.second == 0)
            s.noTimeWindow = true;
        else if (p.month == 0 && p.day == 0)
            s.timeOnly = true;
        t = today;
        if (valid && !(p.month == 0 && p.day == 0)) {
            t = p;
        } else if (valid) {
            t.hour = p.hour, t.minute = p.minute, t.second = p.second;
        }
    };
    load(a.timeOn, s.on);
    load(a.timeOff, s.off);
    return s;
}

/*
 * Keeps one count of failed calls per device in the user settings, under the device's GUID text,
 * and converts the time of day to and from fixed-position text. The constructor loads the count,
 * callers raise or set it in memory, and nothing is stored until Save runs. The parsing functions
 * also serve setup dates.
 */
#include "comms/setup/CRetries.h"

#include "comms/shell/CCfgDeviceDownload.h"
#include "comms/shell/DialmarkClock.h"
#include "platform/settings.h"

#include <cstdio>

using fx::settings::Key;
using fx::settings::Scope;

CRetries::CRetries(const CCfgDeviceDownload& download)
    : guidText_(download.GetGuidText()), retries_(download.GetRetries()) {
    if (const Key key = Key::open(Scope::User, kRetriesKey))
        count_ = key.readDword(guidText_).value_or(0);
}

CRetries::~CRetries() = default;

void CRetries::Save() {
    // With retries_ at 3, a count of 3 is stored, while 4 becomes 0 and takes the branch that
    // writes the time.
    if (count_ > retries_) count_ = 0;
    if (count_ != 0) {
        Key::create(Scope::User, kRetriesKey).writeDword(guidText_, count_);
        return;
    }
    if (const Key key = Key::open(Scope::User, kRetriesKey)) key.deleteValue(guidText_);
    Key::create(Scope::User, kPCTimeKey).writeString(guidText_, FormatPCTime(DialmarkNow()));
}

std::string FormatPCTime(const fx::datetime::Civil& t) {
    char text[32];
    // The remainders keep non-negative fields at two digits, so 2024 prints as 24 and
    // ParseTimeText finds each field in place.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", t.day % 100, t.month % 100, t.year % 100,
                  t.hour % 100, t.minute % 100, t.second % 100);
    return text;
}

namespace {

bool twoDigits(const std::string& text, size_t at, int& value) {
    if (text.size() < at + 2) return false;
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    value = (a - '0') * 10 + (b - '0');
    return true;
}

} // namespace

bool ParsePCTime(const std::string& text, fx::datetime::Civil& time) { return ParseTimeText(text, 79, time); }

bool ParseTimeText(const std::string& text, int pivot, fx::datetime::Civil& time) {
    fx::datetime::Civil t;
    if (!twoDigits(text, 0, t.day) || !twoDigits(text, 3, t.month) || !twoDigits(text, 6, t.year) ||
        !twoDigits(text, 9, t.hour) || !twoDigits(text, 12, t.minute) || !twoDigits(text, 15, t.second))
        return false;
    // With pivot 79, 78 becomes 2078 and 79 becomes 1979.
    t.year += t.year < pivot ? 2000 : 1900;
    fx::datetime::Civil check;
    // The round trip rejects dates like 31/02, and time stays untouched on failure.
    if (t.hour > 23 || t.minute > 59 || t.second > 59 || !fx::datetime::OleDate::fromCivil(t).toCivil(check) ||
        check.day != t.day || check.month != t.month)
        return false;
    time = t;
    return true;
}

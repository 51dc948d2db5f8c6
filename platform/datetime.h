#pragma once
// Calendar services of the platform: UTC to local time by the zone rules, and dates and times written in the
// user's default locale (the short date format, a time picture such as "HH:mm:ss").

#include "platform/export.h"

#include <cstdint>
#include <string>

namespace fx::datetime {

struct Civil {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Converts a UTC time to local time (TZ, else the system zone). Answers false and leaves the time unchanged
// when it is not a valid date or cannot be converted.
FX_EXPORT bool utcToLocal(Civil& time);

// An OLE automation date: days since 1899-12-30 00:00, the time of day as the fraction (for dates before
// 1899-12-30 the fraction still counts forward from midnight), with a validity status.
struct FX_EXPORT OleDate {
    double days = 0; // [d]
    bool valid = false;

    // Invalid when the fields are no calendar date and time (year 100 to 9999).
    static OleDate fromCivil(const Civil& time);
    // The fields to the nearest second; false for an invalid date.
    bool toCivil(Civil& time) const;
};

// The date in the user's default locale's short format; empty for an invalid date.
FX_EXPORT std::string shortDate(int year, int month, int day);

// The time of day written with a picture (H/HH hours, mm minutes, ss seconds, zzz milliseconds) in the user's
// default locale; empty for an invalid time.
FX_EXPORT std::string timeText(int hour, int minute, int second, int millisecond, const std::string& picture);

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar (month 1 to 12; the day is counted as it
// stands, so day 0 is the last day of the month before).
FX_EXPORT int64_t daysFromCivil(int64_t year, int month, int day);
// The date of a day count from 1970-01-01 (the time fields are 0).
FX_EXPORT Civil civilFromDays(int64_t days);

} // namespace fx::datetime

/*
 * Converts between calendar fields, day counts from 1970-01-01 and OLE dates, and writes dates and
 * times as text in the default locale. The day arithmetic is done here on integers, while zone
 * rules come from the C library and the text from Qt. OLE dates go through the same day count,
 * shifted by a fixed epoch. Inputs that fail a check give false, an invalid OleDate or an empty
 * string.
 */
#include "platform/datetime.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <cmath>
#include <cstdint>
#include <ctime>

namespace fx::datetime {

bool utcToLocal(Civil& time) {
    const QDate date(time.year, time.month, time.day);
    // The explicit year test is needed because QDate accepts negative years.
    if (!date.isValid() || time.year < 1 || !QTime::isValid(time.hour, time.minute, time.second))
        return false;
    std::tm utc{};
    utc.tm_year = time.year - 1900;
    utc.tm_mon = time.month - 1;
    utc.tm_mday = time.day;
    utc.tm_hour = time.hour;
    utc.tm_min = time.minute;
    utc.tm_sec = time.second;
    // timegm reads the fields as UTC whatever TZ says; mktime would apply the local offset here.
    const time_t t = timegm(&utc);
    // TZ may have changed since the last conversion.
    tzset();
    std::tm local{};
    if (!localtime_r(&t, &local))
        return false;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    return true;
}

int64_t daysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so a leap day falls at the end of its year and shifts no later
    // month.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 31 for
    // April.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4, the year of era 369 and the day of year 306, so the sum is
    // 719468 and the result 0.
    return era * 146097 + doe - 719468;
}

namespace {

void civilFromDays(int64_t z, Civil& c) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The last term keeps the final day of an era, 146096, in year 399; without it the quotient
    // would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2));
}

} // namespace

Civil civilFromDays(int64_t z) {
    Civil c;
    civilFromDays(z, c);
    return c;
}

namespace {

constexpr int64_t kOleEpoch = -25569; // 1899-12-30 in days since 1970-01-01

bool isCalendarDate(int y, int m, int d) {
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap);
}

} // namespace

OleDate OleDate::fromCivil(const Civil& t) {
    if (!isCalendarDate(t.year, t.month, t.day) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
        t.second < 0 || t.second > 59)
        return {};
    const double day = static_cast<double>(daysFromCivil(t.year, t.month, t.day) - kOleEpoch);
    const double fraction = (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
    // Before the epoch the fraction is subtracted, so 1899-12-29 06:00 becomes -1.25, not -0.75.
    return {day >= 0 ? day + fraction : day - fraction, true};
}

bool OleDate::toCivil(Civil& t) const {
    // The bound also keeps the cast to an integer in range; the year limits are tested after the
    // conversion.
    if (!valid || !std::isfinite(days) || std::fabs(days) > 3e6)
        return false;
    double whole = std::trunc(days);
    int64_t seconds = std::llround(std::fabs(days - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += days >= 0 ? 1 : -1;
    }
    Civil c;
    civilFromDays(static_cast<int64_t>(whole) + kOleEpoch, c);
    c.hour = static_cast<int>(seconds / 3600);
    c.minute = static_cast<int>(seconds / 60 % 60);
    c.second = static_cast<int>(seconds % 60);
    if (!isCalendarDate(c.year, c.month, c.day))
        return false;
    // Assigned last, so a failed conversion leaves the caller's fields alone.
    t = c;
    return true;
}

std::string shortDate(int year, int month, int day) {
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1)
        return {};
    return QLocale().toString(date, QLocale::ShortFormat).toStdString();
}

std::string timeText(int hour, int minute, int second, int millisecond, const std::string& picture) {
    const QTime time(hour, minute, second, millisecond);
    if (!time.isValid())
        return {};
    return QLocale().toString(time, QString::fromStdString(picture)).toStdString();
}

} // namespace fx::datetime

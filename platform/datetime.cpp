#include "platform/datetime.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <cmath>
#include <ctime>

namespace fx::datetime {

bool utcToLocal(Civil& time) {
    const QDate date(time.year, time.month, time.day);
    if (!date.isValid() || time.year < 1 || !QTime::isValid(time.hour, time.minute, time.second))
        return false;
    std::tm utc{};
    utc.tm_year = time.year - 1900;
    utc.tm_mon = time.month - 1;
    utc.tm_mday = time.day;
    utc.tm_hour = time.hour;
    utc.tm_min = time.minute;
    utc.tm_sec = time.second;
    const time_t t = timegm(&utc);
    // TZ may have changed since the last conversion.
    tzset();
    std::tm local{};
    if (!localtime_r(&t, &local)) return false;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    return true;
}

std::string shortDate(int year, int month, int day) {
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1) return {};
    return QLocale().toString(date, QLocale::ShortFormat).toStdString();
}

std::string timeText(int hour, int minute, int second, int millisecond, const std::string& picture) {
    const QTime time(hour, minute, second, millisecond);
    if (!time.isValid()) return {};
    return QLocale().toString(time, QString::fromStdString(picture)).toStdString();
}

int64_t daysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

namespace {

constexpr int64_t kSerialEpoch = -25569; // 1899-12-30 from 1970-01-01
constexpr int64_t kMsDay = 86400000;

Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    Civil c;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2));
    return c;
}

} // namespace

SerialDate SerialDate::fromCivil(const Civil& t, int millisecond) {
    const int64_t dias = daysFromCivil(t.year, t.month, t.day) - kSerialEpoch;
    const int64_t ms = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + millisecond;
    return SerialDate(static_cast<double>(dias) + static_cast<double>(ms) / kMsDay);
}

Civil SerialDate::civil(int* millisecond) const {
    const double dia = std::floor(days_);
    int64_t ms = std::llround((days_ - dia) * kMsDay);
    int64_t d = static_cast<int64_t>(dia);
    if (ms >= kMsDay) {
        ms -= kMsDay;
        ++d;
    }
    Civil c = civilFromDays(d + kSerialEpoch);
    c.hour = static_cast<int>(ms / 3600000);
    c.minute = static_cast<int>(ms / 60000 % 60);
    c.second = static_cast<int>(ms / 1000 % 60);
    if (millisecond) *millisecond = static_cast<int>(ms % 1000);
    return c;
}

} // namespace fx::datetime

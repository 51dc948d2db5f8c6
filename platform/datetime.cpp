#include "platform/datetime.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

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

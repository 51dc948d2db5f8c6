#pragma once
// The failed-call counter of a device's automatic calls: how many calls in a row have failed, kept under the
// program key ("Retries\<GUID text>", a DWORD absent when 0), and the time of the last completed call
// ("PCTime\<GUID text>", "dd/mm/yy hh:mm:ss" in 24 hours, so that its fixed-position reading works under any
// locale). A count that passes the configured retries ends the series: it is reset and PCTime written, also for
// the last entry of the list (6), so that a device that keeps failing waits for its next slot.

#include "comms/shell/DeviceGuid.h"
#include "platform/datetime.h"

#include <string>

class CCfgDeviceDownload;

class CRetries {
public:
    explicit CRetries(const CCfgDeviceDownload& download);
    virtual ~CRetries();

    bool CanRetry() const { return count_ <= retries_; }
    bool IsAtMaximum() const { return count_ == 6; }
    CRetries& operator++() {
        ++count_;
        return *this;
    }
    CRetries& operator=(int count) {
        count_ = count;
        return *this;
    }
    int Count() const { return count_; }
    // Stores the count; a count of 0 (or one past the configured retries, which becomes 0) writes PCTime.
    void Save();

    static constexpr const char* kRetriesKey = "Software\\Tessaly\\Dialmark\\Retries";
    static constexpr const char* kPCTimeKey = "Software\\Tessaly\\Dialmark\\PCTime";

private:
    std::string guidText_;
    int retries_ = 0;
    int count_ = 0;
};

// The PCTime text of a local time, "%d/%m/%y %H:%M:%S".
std::string FormatPCTime(const fx::datetime::Civil& time);
// Reads a PCTime text at its fixed positions (day 0, month 3, year 6, hour 9, minute 12, second 15; years below
// 79 are 20yy); false when a field is no two-digit number or the date is no calendar date.
bool ParsePCTime(const std::string& text, fx::datetime::Civil& time);
// The same reading of "dd/mm/yy hh:mm:ss" with the years below `pivot` in 20yy (device clocks use 88).
bool ParseTimeText(const std::string& text, int pivot, fx::datetime::Civil& time);

#pragma once
// The alarm image of a KVR-Rudo analyser ("STD-PROG.ALM", device copies "{GUID}.ALM", exports ".alm"): the
// 26-byte image header and one 568-byte body of eight alarms, the phones and the CS code. Version 0 is layout 0
// (eight phones of 32 bits); every other version is layout 1 (four phones of 18 digits in two 9-digit halves).
//
// Like the setup image, a write is composed in memory and replaces the file (mode 0600) only when Close follows
// a successful Write, so the last good copy survives any failure.

#include "comms/setup/KvrImageHeader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CReadAlarmKVR {
public:
    static constexpr size_t kBodySize = 568;
    static constexpr size_t kFileSize = KvrImageHeader::kSize + kBodySize;
    static constexpr int kAlarms = 8;
    static constexpr int kMessageSize = 26;
    static constexpr uint32_t kNoVariable = 0xFFFF;

    struct Alarm {
        uint32_t code = 0; // 16-bit variable code; kNoVariable: none
        uint8_t mode = 0;  // 0 none, 3, 5 or 7
        uint32_t timeOn = 0, timeOff = 0; // alarm time words; 0: no time window
        int32_t maxValue = 0, maxHysteresis = 0, minHysteresis = 0, minValue = 0; // scaled per code
        uint8_t upperEnabled = 0, lowerEnabled = 0;
        int32_t onDelay_ms = 0, offDelay_ms = 0;
        uint8_t message[kMessageSize] = {}; // no terminator when full
        uint8_t phoneMask = 0; // bit k: call phone k + 1
    };

    CReadAlarmKVR();
    ~CReadAlarmKVR();
    CReadAlarmKVR(const CReadAlarmKVR&) = delete;
    CReadAlarmKVR& operator=(const CReadAlarmKVR&) = delete;

    // False when the file cannot be read.
    bool OpenRead(const std::string& path);
    // False when the file could not be created there; nothing on disk changes until Close.
    bool OpenWrite(const std::string& path);
    // After a successful Write it replaces the file (false when that failed). False when no file is open.
    bool Close();
    // False on a short piece or a failed check; a failing piece changes none of its fields.
    bool Read();
    bool Write();

    int GetVersion() const { return header.versionValue(); }
    // 0 or 1, from the version.
    int GetLayout() const { return GetVersion() == 0 ? 0 : 1; }
    void SetHeader(std::string_view identification, std::string_view firmware, std::string_view version, int value);

    // Layout 1: the 18 digits of the CS phone ("%09d%09d" of the halves) / of phone n (0-3).
    std::string GetCsPhone() const;
    std::string GetPhone(int n) const;
    // From a number of at most 18 digits; false for a negative or longer one, or n above 3.
    bool SetCsPhone(int64_t value);
    bool SetPhone(int64_t value, int n);

    // Alarm n (0-7); false for any other n.
    bool SetMaxValue(int32_t value, int n);
    bool SetMaxHysteresis(int32_t value, int n);
    bool SetUpperEnabled(bool on, int n);
    bool SetMinHysteresis(int32_t value, int n);
    bool SetMinValue(int32_t value, int n);
    bool SetLowerEnabled(bool on, int n);
    bool SetOnDelay(int32_t ms, int n);
    bool SetOffDelay(int32_t ms, int n);
    // At most 26 bytes are kept; the rest of the field is zero.
    bool SetMessage(std::string_view text, int n);
    // The message up to its terminator (26 bytes when it has none).
    std::string GetMessage(int n) const;

    KvrImageHeader header;
    uint32_t csCode = 0;       // 16-bit
    int32_t csPhone = 0;       // the layout-0 field, carried unchanged by layout 1
    int32_t csPhoneHigh = 0;   // layout 1: first 9 digits
    int32_t csPhoneLow = 0;    // layout 1: last 9 digits
    Alarm alarms[kAlarms];
    uint32_t phoneCode[8] = {};   // 16-bit; layout 1 uses phones 1-4
    int32_t phoneNumber[8] = {};  // layout 0: the number; layout 1: the first 9 digits of phones 1-4
    int32_t phoneLow[4] = {};     // layout 1: the last 9 digits of phones 1-4
    uint8_t enabledMask = 0;      // bit n: alarm n enabled

private:
    void decodeBody(const uint8_t* body, int layout);
    void encodeBody(uint8_t* body, int layout) const;

    KvrImageFile file_;
};

// Splits a number of at most 18 digits, written with leading zeros, into its first and last nine digits.
bool SplitPhone18(int64_t value, int32_t& high, int32_t& low);

// The alarm time word, from the high bits: year - 1992 (6 bits), month 4, day 5, hour 5, minute 6, second 6.
struct AlarmTimeParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// Parts of a word (the year read as 19xx above 87, else 20xx); false when they name no valid time: month and day
// 0 (a time of every day) or month 1-12 and day 1-31, with hour 0-23, minute and second 0-59, year 1987-2087.
bool UnpackTime(uint32_t word, AlarmTimeParts& parts);
// The time of day only (date fields 0) or the full word.
uint32_t PackTime(const AlarmTimeParts& parts, bool timeOnly);

/*
 * Converts the alarm image between its bytes and the public fields, with one decode and one encode
 * routine driven by a table of offsets per layout. Read takes the header first, because the
 * version in it picks the table, then checks the body and fills the fields. Write builds header,
 * body and check byte in one buffer and hands it to file_, which Close puts on disk. The setters
 * change memory alone, so they belong between opening and Write. The free functions at the end
 * unpack and pack the alarm time words.
 */
#include "comms/setup/CReadAlarmKVR.h"

#include "comms/shell/DialmarkUtils.h"

#include <algorithm>
#include <cstring>

namespace {

// Offsets of the body fields in the two layouts.
struct AlarmLayout {
    // An offset of -1 marks a field the layout lacks; decodeBody and encodeBody test for it before
    // touching the field. For arrays the offset is that of element 0, and the elements follow one
    // another without gaps.
    int csCode, csPhone, csHigh, csLow, code, mode, timeOn, timeOff, maxValue, maxHyst, upperOn, minHyst, minValue,
        lowerOn, onDelay, offDelay, message, phoneCode, phoneNumber, phoneLow, phones, phoneMask, enabled;
};

// The fields lie end to end: eight messages of 26 bytes from 302 end at 510, where the phone codes
// start, and the enabled mask at 566 leaves byte 567 for the check.
constexpr AlarmLayout kLayout0{0, 2, -1, -1, 6, 22, 30, 62, 94, 126, 158, 166, 198, 230, 238, 270, 302, 510, 526, -1, 8,
                               558, 566};
// The two CS halves move the fields from csPhone to phoneCode 8 bytes on. Four phones instead of
// eight make up for that, so the masks are back at 558 and the body size stays the same.
constexpr AlarmLayout kLayout1{0, 10, 2, 6, 14, 30, 38, 70, 102, 134, 166, 174, 206, 238, 246, 278, 310, 518, 526, 542, 4,
                               558, 566};

const AlarmLayout& layoutOf(int layout) { return layout == 0 ? kLayout0 : kLayout1; }

constexpr int64_t kBillion = 1000000000;

} // namespace

bool SplitPhone18(int64_t value, int32_t& high, int32_t& low) {
    // Below 10^18 both halves have at most nine digits and fit 32 bits. A refused value leaves
    // high and low as they were.
    if (value < 0 || value >= kBillion * kBillion)
        return false;
    // 123456789012 gives high 123 and low 456789012, which digits18 prints as 000000123456789012.
    high = int32_t(value / kBillion);
    low = int32_t(value % kBillion);
    return true;
}

CReadAlarmKVR::CReadAlarmKVR() {
    std::memset(header.identification, '0', sizeof header.identification);
    std::memset(header.firmware, '0', sizeof header.firmware);
    std::memset(header.version, '0', sizeof header.version);
}

CReadAlarmKVR::~CReadAlarmKVR() = default;

bool CReadAlarmKVR::OpenRead(const std::string& path) { return file_.openRead(path); }

bool CReadAlarmKVR::OpenWrite(const std::string& path) { return file_.openWrite(path); }

// The device copies and exports hold the alarm phones: owner only.
bool CReadAlarmKVR::Close() { return file_.close(0600); }

void CReadAlarmKVR::SetHeader(std::string_view identification, std::string_view firmware, std::string_view version,
                              int value) {
    header.set(identification, firmware, version, value);
}

// The header is decoded before the body is looked at, so a good header with a bad body returns
// false with the header already replaced and the alarms untouched.
bool CReadAlarmKVR::Read() {
    const std::vector<uint8_t>& bytes = file_.bytes();
    if (!file_.reading() || bytes.size() < KvrImageHeader::kSize || !header.decode(bytes.data()))
        return false;
    const uint8_t* body = bytes.data() + KvrImageHeader::kSize;
    // A longer file is accepted; the bytes past kFileSize are ignored.
    if (bytes.size() < kFileSize || !IsBlockCheckValid(body, kBodySize))
        return false;
    decodeBody(body, GetLayout());
    return true;
}

bool CReadAlarmKVR::Write() {
    if (!file_.writing())
        return false;
    std::vector<uint8_t> out(kFileSize, 0);
    header.encode(out.data());
    uint8_t* body = out.data() + KvrImageHeader::kSize;
    encodeBody(body, GetLayout());
    // The check must come last: a change to the body after this line would leave it stale.
    body[kBodySize - 1] = ComputeBlockCheck(body, kBodySize);
    file_.commit(std::move(out));
    return true;
}

void CReadAlarmKVR::decodeBody(const uint8_t* b, int layout) {
    const AlarmLayout& l = layoutOf(layout);
    csCode = KvrGet16(b + l.csCode);
    csPhone = KvrGet32(b + l.csPhone);
    // Without this pair in the layout, csPhoneHigh and csPhoneLow keep what they held before.
    if (l.csHigh >= 0) {
        csPhoneHigh = KvrGet32(b + l.csHigh);
        csPhoneLow = KvrGet32(b + l.csLow);
    }
    for (int n = 0; n < kAlarms; ++n) {
        Alarm& a = alarms[n];
        a.code = KvrGet16(b + l.code + 2 * n);
        a.mode = b[l.mode + n];
        a.timeOn = uint32_t(KvrGet32(b + l.timeOn + 4 * n));
        a.timeOff = uint32_t(KvrGet32(b + l.timeOff + 4 * n));
        a.maxValue = KvrGet32(b + l.maxValue + 4 * n);
        a.maxHysteresis = KvrGet32(b + l.maxHyst + 4 * n);
        a.upperEnabled = b[l.upperOn + n];
        a.minHysteresis = KvrGet32(b + l.minHyst + 4 * n);
        a.minValue = KvrGet32(b + l.minValue + 4 * n);
        a.lowerEnabled = b[l.lowerOn + n];
        a.onDelay_ms = KvrGet32(b + l.onDelay + 4 * n);
        a.offDelay_ms = KvrGet32(b + l.offDelay + 4 * n);
        std::memcpy(a.message, b + l.message + kMessageSize * n, kMessageSize);
        a.phoneMask = b[l.phoneMask + n];
    }
    // phoneLow has four elements, which is enough because the layout with a phoneLow offset has
    // four phones. In that layout elements 4 to 7 of phoneCode and phoneNumber keep their earlier
    // values.
    for (int p = 0; p < l.phones; ++p) {
        phoneCode[p] = KvrGet16(b + l.phoneCode + 2 * p);
        phoneNumber[p] = KvrGet32(b + l.phoneNumber + 4 * p);
        if (l.phoneLow >= 0)
            phoneLow[p] = KvrGet32(b + l.phoneLow + 4 * p);
    }
    enabledMask = b[l.enabled];
}

// Mirrors decodeBody line by line. A new field needs an offset in both tables and a line in both
// routines, or a file would not survive being read and written back.
void CReadAlarmKVR::encodeBody(uint8_t* b, int layout) const {
    const AlarmLayout& l = layoutOf(layout);
    KvrPut16(b + l.csCode, csCode);
    KvrPut32(b + l.csPhone, uint32_t(csPhone));
    if (l.csHigh >= 0) {
        KvrPut32(b + l.csHigh, uint32_t(csPhoneHigh));
        KvrPut32(b + l.csLow, uint32_t(csPhoneLow));
    }
    for (int n = 0; n < kAlarms; ++n) {
        const Alarm& a = alarms[n];
        KvrPut16(b + l.code + 2 * n, a.code);
        b[l.mode + n] = a.mode;
        KvrPut32(b + l.timeOn + 4 * n, a.timeOn);
        KvrPut32(b + l.timeOff + 4 * n, a.timeOff);
        KvrPut32(b + l.maxValue + 4 * n, uint32_t(a.maxValue));
        KvrPut32(b + l.maxHyst + 4 * n, uint32_t(a.maxHysteresis));
        b[l.upperOn + n] = a.upperEnabled;
        KvrPut32(b + l.minHyst + 4 * n, uint32_t(a.minHysteresis));
        KvrPut32(b + l.minValue + 4 * n, uint32_t(a.minValue));
        b[l.lowerOn + n] = a.lowerEnabled;
        KvrPut32(b + l.onDelay + 4 * n, uint32_t(a.onDelay_ms));
        KvrPut32(b + l.offDelay + 4 * n, uint32_t(a.offDelay_ms));
        std::memcpy(b + l.message + kMessageSize * n, a.message, kMessageSize);
        b[l.phoneMask + n] = a.phoneMask;
    }
    for (int p = 0; p < l.phones; ++p) {
        KvrPut16(b + l.phoneCode + 2 * p, phoneCode[p]);
        KvrPut32(b + l.phoneNumber + 4 * p, uint32_t(phoneNumber[p]));
        if (l.phoneLow >= 0)
            KvrPut32(b + l.phoneLow + 4 * p, uint32_t(phoneLow[p]));
    }
    b[l.enabled] = enabledMask;
}

namespace {
std::string digits18(int32_t high, int32_t low) {
    char text[32];
    // An int32_t prints as at most 11 characters, so two of them and the terminator fit in 32
    // bytes whatever the fields hold.
    std::snprintf(text, sizeof text, "%09d%09d", high, low);
    return text;
}
} // namespace

std::string CReadAlarmKVR::GetCsPhone() const { return digits18(csPhoneHigh, csPhoneLow); }

std::string CReadAlarmKVR::GetPhone(int n) const {
    return n < 0 || n > 3 ? std::string() : digits18(phoneNumber[n], phoneLow[n]);
}

bool CReadAlarmKVR::SetCsPhone(int64_t value) { return SplitPhone18(value, csPhoneHigh, csPhoneLow); }

bool CReadAlarmKVR::SetPhone(int64_t value, int n) {
    // The index test stands first, so no reference to an element outside the arrays is formed.
    return n >= 0 && n <= 3 && SplitPhone18(value, phoneNumber[n], phoneLow[n]);
}

namespace {
bool alarmIndex(int n) { return n >= 0 && n < CReadAlarmKVR::kAlarms; }
} // namespace

// Each use defines one setter that refuses a bad index before storing anything. expr is evaluated
// with value in scope, which lets the two enable setters store exactly 0 or 1.
#define FX_ALARM_SETTER(Name, Type, field, expr)                                                                       \
    bool CReadAlarmKVR::Name(Type value, int n) {                                                                      \
        if (!alarmIndex(n))                                                                                            \
            return false;                                                                                              \
        alarms[n].field = expr;                                                                                        \
        return true;                                                                                                   \
    }
FX_ALARM_SETTER(SetMaxValue, int32_t, maxValue, value)
FX_ALARM_SETTER(SetMaxHysteresis, int32_t, maxHysteresis, value)
FX_ALARM_SETTER(SetUpperEnabled, bool, upperEnabled, uint8_t(value ? 1 : 0))
FX_ALARM_SETTER(SetMinHysteresis, int32_t, minHysteresis, value)
FX_ALARM_SETTER(SetMinValue, int32_t, minValue, value)
FX_ALARM_SETTER(SetLowerEnabled, bool, lowerEnabled, uint8_t(value ? 1 : 0))
FX_ALARM_SETTER(SetOnDelay, int32_t, onDelay_ms, value)
FX_ALARM_SETTER(SetOffDelay, int32_t, offDelay_ms, value)
#undef FX_ALARM_SETTER

bool CReadAlarmKVR::SetMessage(std::string_view text, int n) {
    if (!alarmIndex(n))
        return false;
    KvrSetText(alarms[n].message, kMessageSize, text);
    return true;
}

std::string CReadAlarmKVR::GetMessage(int n) const {
    if (!alarmIndex(n))
        return {};
    return KvrTextOf(alarms[n].message, kMessageSize);
}

bool UnpackTime(uint32_t word, AlarmTimeParts& p) {
    // The six year bits count from 1992: 0 gives 92 and so 1992, 8 gives 100 % 100 = 0 and so
    // 2000, and 63 gives 55 and so 2055.
    const int yy = (int(word >> 26) + 92) % 100;
    p.year = yy > 87 ? 1900 + yy : 2000 + yy;
    p.month = int(word >> 22 & 15);
    p.day = int(word >> 17 & 31);
    p.hour = int(word >> 12 & 31);
    p.minute = int(word >> 6 & 63);
    p.second = int(word & 63);
    // The parts are already filled in here, so the caller gets them even when the result is false.
    const bool everyDay = p.month == 0 && p.day == 0;
    const bool date = everyDay || (p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= 31);
    return date && p.hour <= 23 && p.minute <= 59 && p.second <= 59 && p.year >= 1987 && p.year <= 2087;
}

uint32_t PackTime(const AlarmTimeParts& p, bool timeOnly) {
    // The parts are shifted in without masks, so each must be in its range: an hour of 32 would
    // spill into the day bits. 06:30:00 gives 6 * 4096 + 30 * 64 = 26496.
    const uint32_t time = uint32_t(p.hour) << 12 | uint32_t(p.minute) << 6 | uint32_t(p.second);
    if (timeOnly)
        return time;
    // The second remainder keeps years before 1992 from going negative: 1990 gives -2, then 62. As
    // 62 unpacks to 2054, only 1992 to 2055 survive a round trip.
    const uint32_t year = uint32_t(((p.year - 1992) % 64 + 64) % 64);
    return year << 26 | uint32_t(p.month) << 22 | uint32_t(p.day) << 17 | time;
}

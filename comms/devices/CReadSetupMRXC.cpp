/*
 * Holds one meter setup in memory and carries it to and from a block of keys in a text file.
 * SetFile has to come first, because Load and Save fail without the reader it creates. Load walks
 * the tokens of the outer block while readVariables and parseValues turn the code text into the
 * list; Save writes the same keys back. The static time functions convert between text and the
 * packed word.
 */
#include "comms/devices/CReadSetupMRXC.h"

#include "comms/shell/CCfgFile.h"
#include "comms/shell/DialmarkUtils.h"

#include <algorithm>
#include <cstdio>

namespace {

// The key read may be a leading part of the keyword ("Per" reads as "Period").
bool matches(const CCfgFile& file, std::string_view keyword) {
    // An empty key would be a leading part of every keyword, so it is refused; a key longer than
    // the keyword never equals it.
    const std::string& key = file.Name();
    return !key.empty() && keyword.substr(0, key.size()) == key;
}

// Years from 2024 on set bit 31 of a time word, beyond the range of int32_t, so the bits are
// carried over through uint32_t. 2147483648 is written as -2147483648, and Load turns it back with
// uint32_t(v).
int32_t asSigned32(double word) { return static_cast<int32_t>(static_cast<uint32_t>(int64_t(word))); }

} // namespace

CReadSetupMRXC::CReadSetupMRXC() { std::fill(std::begin(list_), std::end(list_), -1.0); }

CReadSetupMRXC::~CReadSetupMRXC() = default;

bool CReadSetupMRXC::SetFile(const std::string& path) {
    file_ = std::make_unique<CCfgFile>(32768);
    path_ = path;
    return true;
}

bool CReadSetupMRXC::CloseFile() {
    file_.reset();
    return true;
}

double CReadSetupMRXC::GetParam(int n) const {
    switch (n) {
    case 0: return period_;
    case 1: return fileType_;
    case 2: return trigger_;
    case 3: return maxTrigger_;
    case 4: return minTrigger_;
    case 5: return timeTriggerActive_ ? 1 : 0;
    case 6: return beginTime_;
    case 7: return endTime_;
    default: return 0;
    }
}

bool CReadSetupMRXC::SetParam(int n, double value) {
    switch (n) {
    case 0: period_ = value; break;
    case 1: fileType_ = value; break;
    case 2: trigger_ = value; break;
    case 3: maxTrigger_ = value; break;
    case 4: minTrigger_ = value; break;
    case 5: timeTriggerActive_ = value != 0; break;
    case 6: beginTime_ = value; break;
    case 7: endTime_ = value; break;
    default: break;
    }
    return true;
}

void CReadSetupMRXC::SetName(std::string_view text) { name_ = std::string(text.substr(0, 63)); }

double CReadSetupMRXC::GetVariable(int i) const { return i >= 0 && i < kMaxCodes ? list_[i] : -1.0; }

// Entry 255 cannot be set, so the -1 from the constructor stays there as the end mark.
void CReadSetupMRXC::SetVariable(int i, double code) {
    if (i >= 0 && i < kMaxCodes)
        list_[i] = code;
}

bool CReadSetupMRXC::SetTimeParam(int n, std::string_view text) {
    if (n != 6 && n != 7)
        return false;
    return SetParam(n, double(ParseTimeText(text)));
}

std::string CReadSetupMRXC::FormatTimeWord(uint32_t word) {
    // 2162075525 unpacks to month 3, day 15, 10:30:05, with 32 in the year bits.
    const int month = int(word >> 22 & 0xF), day = int(word >> 17 & 0x1F);
    const int hour = int(word >> 12 & 0x1F), minute = int(word >> 6 & 0x3F), second = int(word & 0x3F);
    char text[32];
    if (word == 0)
        return "00/00/00 00:00:00";
    // The year bits count from 1992, so adding 92 modulo 100 gives the two digits: 32 becomes 124
    // and shows as 24.
    if (month == 0 && day == 0)
        std::snprintf(text, sizeof text, "00/00/00 %.2d:%.2d:%.2d", hour, minute, second);
    else
        std::snprintf(text, sizeof text, "%.2d/%.2d/%.2d %.2d:%.2d:%.2d", day, month, int((word >> 26) + 92) % 100,
                      hour, minute, second);
    return text;
}

uint32_t CReadSetupMRXC::ParseTimeText(std::string_view text) {
    int f[6];
    // Fields start every three characters and the separators are not checked; a field past the end
    // of the text counts as 0.
    for (int i = 0; i < 6; ++i)
        f[i] = size_t(3 * i) < text.size() ? AsciiToInt(text.substr(size_t(3 * i), 2)) : 0;
    if (std::all_of(f, f + 6, [](int v) { return v == 0; }))
        return 0;
    const int year = f[2] <= 87 ? 2000 + f[2] : 1900 + f[2];
    // The time is attached to a fixed valid day, so a refused date such as 00/00/00 does not lose
    // it. PackTimeWord takes only hour, minute and second from this second argument.
    return PackTimeWord(fx::datetime::OleDate::fromCivil({year, f[1], f[0], 0, 0, 0}),
                        fx::datetime::OleDate::fromCivil({1992, 1, 1, f[3], f[4], f[5]}));
}

uint32_t CReadSetupMRXC::PackTimeWord(const fx::datetime::OleDate& date, const fx::datetime::OleDate& timeOfDay) {
    fx::datetime::Civil d{1992, 0, 0, 0, 0, 0}, t;
    if (!date.toCivil(d))
        d = {1992, 0, 0, 0, 0, 0};
    if (!timeOfDay.toCivil(t))
        t = {};
    // The double modulo keeps the year bits non-negative before the shift: 1991 gives 63, not -1.
    return uint32_t(((d.year - 1992) % 64 + 64) % 64) << 26 | uint32_t(d.month & 0xF) << 22 |
           uint32_t(d.day & 0x1F) << 17 | uint32_t(t.hour & 0x1F) << 12 | uint32_t(t.minute & 0x3F) << 6 |
           uint32_t(t.second & 0x3F);
}

bool CReadSetupMRXC::parseValues(std::string_view text) {
    std::fill(std::begin(list_), std::end(list_), -1.0);
    int n = 0;
    // Each code is three characters and a comma, hence the step of 4: "007,014" gives 7 and 14.
    // Codes must be padded to three digits, as Save does.
    for (size_t at = 0; at < text.size(); at += 4) {
        if (n == kMaxCodes)
            return false;
        list_[n++] = AsciiToIntSigned(text.substr(at, 3));
    }
    return true;
}

bool CReadSetupMRXC::readVariables(CCfgFile& file, bool& overflow) {
    while (file.ReadNext()) {
        switch (file.TokenKind()) {
        case CfgTokenEndBlock:
            return true;
        case CfgTokenBeginBlock:
            return false;
        case CfgTokenKeyValue:
            if (!matches(file, "Values")) {
                file.SkipBlock();
                return false;
            }
            // parseValues stands first so that a later "Values" line still replaces the list after
            // an earlier one overflowed; the flag itself stays set.
            overflow = !parseValues(file.GetString(1024)) || overflow;
            break;
        default:
            break;
        }
    }
    return false;
}

bool CReadSetupMRXC::Load() {
    if (!file_ || !file_->OpenRead(path_))
        return false;
    CCfgFile& file = *file_;
    // Closes the file on every return below, early failures included.
    struct Closer {
        CCfgFile& f;
        ~Closer() { f.Close(); }
    } closer{file};
    if (!file.ReadNext() || file.TokenKind() != CfgTokenBeginBlock || !matches(file, "MRXCSetup"))
        return false;
    bool overflow = false;
    while (file.ReadNext()) {
        switch (file.TokenKind()) {
        case CfgTokenEndBlock:
            return !overflow;
        case CfgTokenKeyValue: {
            int v = 0;
            file.GetInt(v);
            // The order decides for shortened keys: "T" is taken as Trigger before
            // TimeTriggerActive is tried. Keys absent from the file leave their members unchanged.
            if (matches(file, "Period"))
                period_ = v;
            else if (matches(file, "Name"))
                name_ = file.GetString(32);
            else if (matches(file, "FileType"))
                fileType_ = v;
            else if (matches(file, "Trigger"))
                trigger_ = v;
            else if (matches(file, "MaxTriggerValue"))
                maxTrigger_ = v;
            else if (matches(file, "MinTriggerValue"))
                minTrigger_ = v;
            else if (matches(file, "TimeTriggerActive"))
                file.GetBool(timeTriggerActive_);
            else if (matches(file, "BeginTimeTrigger"))
                beginTime_ = double(uint32_t(v));
            else if (matches(file, "EndTimeTrigger"))
                endTime_ = double(uint32_t(v));
            else {
                file.SkipBlock();
                return false;
            }
            break;
        }
        case CfgTokenBeginBlock:
            if (matches(file, "Variables")) {
                // FileType has to precede this block in the file, or have been non-zero already;
                // Save writes it in that order.
                if (fileType_ == 0)
                    return false;
                readVariables(file, overflow);
            } else if (!file.SkipBlock()) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    // The end of the file closes the block too; a line that is no token does not.
    return file.TokenKind() != CfgTokenInvalid && !overflow;
}

bool CReadSetupMRXC::Save() {
    std::string values;
    int n = 0;
    for (; n < kListSize && list_[n] != -1; ++n) {
        char code[16];
        std::snprintf(code, sizeof code, "%03d,", int(list_[n]));
        values += code;
    }
    if (!values.empty())
        values.pop_back();
    // Tested before OpenWrite, so a refused list leaves the existing file untouched. 255 codes of
    // three digits take 255 * 4 - 1 = 1019 characters and fit.
    if (n > kMaxCodes || values.size() > 1023)
        return false;
    if (!file_ || !file_->OpenWrite(path_))
        return false;
    CCfgFile& file = *file_;
    file.BeginBlock("MRXCSetup");
    file.WriteInt("Period", int(period_));
    file.WriteString("Name", name_);
    file.WriteInt("FileType", int(fileType_));
    file.WriteInt("Trigger", int(trigger_));
    file.WriteInt("MaxTriggerValue", int(maxTrigger_));
    file.WriteInt("MinTriggerValue", int(minTrigger_));
    file.WriteBool("TimeTriggerActive", timeTriggerActive_);
    file.WriteInt("BeginTimeTrigger", asSigned32(beginTime_));
    file.WriteInt("EndTimeTrigger", asSigned32(endTime_));
    // Load refuses this block when FileType is 0, so it is left out then.
    if (fileType_ != 0) {
        file.BeginBlock("Variables");
        file.WriteString("Values", values);
        file.EndBlock();
    }
    file.EndBlock();
    return file.Close();
}

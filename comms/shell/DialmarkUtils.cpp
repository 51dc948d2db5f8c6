/*
 * Converts between the device's text and number formats and the program's own values, and holds
 * small helpers for dates, paths and memory sizes. Number fields are read without reporting
 * errors, so a caller must know that the field is well formed, whereas the date functions report
 * failure through their result. Requests get their checksum from AppendChecksum, and received
 * blocks are tested with IsBlockCheckValid. The memory functions for KVR devices also depend on
 * two global setup values, which must be set before they are asked.
 */
#include "comms/shell/DialmarkUtils.h"

#include "platform/files.h"
#include "platform/settings.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

// Zero means that no setup version is known. The memory functions below read this value on each
// call, so their answers change with it.
int g_nKVRSetupVersion = 0;
bool g_bKVRSetupOption = false;

namespace {

// Field sums wrap as the device's 32- and 64-bit registers do; unsigned arithmetic keeps that defined.
uint64_t asciiSum(std::string_view field, bool plusEnds) {
    // Reads from the last character to the first, so the weight of each digit is known without the
    // field's length. A blank or a minus ends the number, and whatever stands before it is
    // ignored: "7 45" gives 45. Characters are not checked to be digits.
    uint64_t value = 0;
    uint64_t power = 1;
    for (size_t i = field.size(); i-- > 0;) {
        const char c = field[i];
        if (c == ' ' || (plusEnds && c == '+'))
            break;
        if (c == '-') {
            value = 0 - value;
            break;
        }
        value += static_cast<uint64_t>(static_cast<int64_t>(static_cast<uint8_t>(c)) - 48) * power;
        power *= 10;
    }
    return value;
}

int clampToInt(double v) {
    // The comparison is negated so that NaN, which fails every comparison, also lands here and
    // does not reach the cast, where it would be undefined.
    if (!(v > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(v < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

bool toCivil(const fx::datetime::OleDate& date, fx::datetime::Civil& c) { return date.toCivil(c); }

} // namespace

// The 64-bit sum is cut to its low 32 bits, so "4294967295" becomes -1.
int32_t AsciiToInt(std::string_view field) { return static_cast<int32_t>(static_cast<uint32_t>(asciiSum(field, false))); }

int64_t AsciiToInt64(std::string_view field) { return static_cast<int64_t>(asciiSum(field, true)); }

int32_t AsciiToIntSigned(std::string_view field) {
    return static_cast<int32_t>(static_cast<uint32_t>(asciiSum(field, true)));
}

// Reads from the right as asciiSum does, but in floating point, so a long field loses precision
// instead of wrapping around. Whole numbers are exact up to 2 to the power 53.
double AsciiToDouble(std::string_view field) {
    double value = 0;
    double power = 1;
    for (size_t i = field.size(); i-- > 0;) {
        const char c = field[i];
        if (c == ' ')
            break;
        if (c == '-') {
            value = -value;
            break;
        }
        value += (static_cast<int>(static_cast<uint8_t>(c)) - 48) * power;
        power *= 10;
    }
    return value;
}

int32_t HexToInt(std::string_view field) {
    uint32_t value = 0;
    for (char ch : field) {
        const int c = static_cast<uint8_t>(ch);
        // Codes up to 64 count as digits and higher ones as upper-case letters: "1F" gives 1 * 16
        // + (70 - 55) = 31. In a field of more than eight characters the leading ones are shifted
        // out, and "FFFFFFFF" comes back as -1.
        value = value * 16 + static_cast<uint32_t>(c <= 64 ? c - 48 : c - 55);
    }
    return static_cast<int32_t>(value);
}

// The pointer must have two readable characters; no terminator is needed.
uint8_t HexPairToByte(const char* pair) { return static_cast<uint8_t>(HexToInt(std::string_view(pair, 2))); }

// Writes exactly two characters without a terminator, from the low eight bits of the value.
void ByteToHexPair(char* buffer, int value) {
    static const char kDigits[] = "0123456789ABCDEF";
    buffer[0] = kDigits[(value >> 4) & 0xF];
    buffer[1] = kDigits[value & 0xF];
}

// Call this once the request is complete, as the sum covers all that is in it by then. For "AB" it
// is 65 + 66 = 131, so the request becomes "AB83" and a newline, which is itself not summed.
void AppendChecksum(std::string& request) {
    unsigned sum = 0;
    for (char c : request)
        sum += static_cast<uint8_t>(c);
    char hex[2];
    ByteToHexPair(hex, static_cast<int>(sum));
    request.append(hex, 2);
    request += '\n';
}

// The last byte is the place of the check value and is left out of the sum. Data bytes 1 and 2 add
// up to 3, whose complement is FC. Writing the limit as i + 1 < n keeps an empty block from
// wrapping around.
uint8_t ComputeBlockCheck(const uint8_t* block, size_t n) {
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < n; ++i)
        sum = static_cast<uint8_t>(sum + block[i]);
    return static_cast<uint8_t>(~sum);
}

bool IsBlockCheckValid(const uint8_t* block, size_t n) { return n > 0 && block[n - 1] == ComputeBlockCheck(block, n); }

// Moves upwards alone, and just when the fraction is above one half: 2.6 gives 3, 2.5 gives 2 and
// -2.7 gives -2. Use RoundToNearestInt where negative values must round away from zero.
int RoundToInt(double value) {
    const double t = std::trunc(value);
    return clampToInt(value - t > 0.5 ? t + 1 : t);
}

// Treats both signs alike: 2.7 gives 3 and -2.7 gives -3, while an exact half goes towards zero.
int RoundToNearestInt(double value) {
    const double t = std::trunc(value);
    if (std::fabs(value - t) > 0.5)
        return clampToInt(value >= 0 ? t + 1 : t - 1);
    return clampToInt(t);
}

uint32_t DateTimeToPacked(const fx::datetime::OleDate& date) {
    fx::datetime::Civil c;
    if (!toCivil(date, c))
        return 0;
    // The year is stored as its distance from 1992 in six bits and so repeats every 64 years: 1991
    // becomes 63, and 2056 becomes 0 like 1992. The second remainder is there because % gives a
    // negative result for earlier years.
    const uint32_t offset = static_cast<uint32_t>(((c.year - 1992) % 64 + 64) % 64);
    // From the top: six bits of year, four of month, five of day, five of hour, six of minute and
    // six of second. PackedToDateTime takes the same layout apart, so both must change together.
    return offset << 26 | static_cast<uint32_t>(c.month) << 22 | static_cast<uint32_t>(c.day) << 17 |
           static_cast<uint32_t>(c.hour) << 12 | static_cast<uint32_t>(c.minute) << 6 |
           static_cast<uint32_t>(c.second);
}

bool PackedToDateTime(uint32_t packed, int baseYear, fx::datetime::OleDate& date) {
    // Cleared first, so that the fields refused below leave an empty date behind. A packed value
    // of 0, which DateTimeToPacked gives for an invalid date, is refused because its month is 0.
    date = {};
    const int offset = static_cast<int>(packed >> 26);
    fx::datetime::Civil c;
    c.month = static_cast<int>((packed >> 22) & 0xF);
    c.day = static_cast<int>((packed >> 17) & 0x1F);
    c.hour = static_cast<int>((packed >> 12) & 0x1F);
    c.minute = static_cast<int>((packed >> 6) & 0x3F);
    c.second = static_cast<int>(packed & 0x3F);
    if (c.month == 0 || c.day == 0 || c.month > 12 || c.hour > 23 || c.minute >= 60 || c.second >= 60)
        return false;
    // Just the last two digits count, so a base of 92 works like 1992. With offset 33 the sum 2025
    // leaves 25, which the pivot at 88 turns into 2025 again.
    const int yy = ((baseYear + offset) % 100 + 100) % 100;
    c.year = yy < 88 ? 2000 + yy : 1900 + yy;
    if (c.year < 1987 || c.year > 2087)
        return false;
    date = fx::datetime::OleDate::fromCivil(c);
    return date.valid;
}

std::string FormatDateTimeLocal(const fx::datetime::OleDate& date) {
    fx::datetime::Civil c;
    if (!toCivil(date, c))
        return {};
    return fx::datetime::shortDate(c.year, c.month, c.day) + " " +
           fx::datetime::timeText(c.hour, c.minute, c.second, 0, "HH:mm:ss");
}

std::string FormatTimeHHMM(const fx::datetime::OleDate& date) {
    fx::datetime::Civil c;
    if (!toCivil(date, c))
        return {};
    return fx::datetime::timeText(c.hour, c.minute, c.second, 0, "HH:mm");
}

int GetWeekdayFromMonday(int year, int month, int day) {
    const auto d = fx::datetime::OleDate::fromCivil({year, month, day, 0, 0, 0});
    // An invalid date gives 6, the same number as a Sunday, so callers that must tell them apart
    // have to check the date first.
    if (!d.valid)
        return 6;
    // OLE day 0, 1899-12-30, was a Saturday.
    const int64_t n = static_cast<int64_t>(std::floor(d.days));
    // Monday is 0. Day 0 gives 5, a Saturday, and the second remainder keeps days before it in the
    // range 0 to 6.
    return static_cast<int>(((n + 5) % 7 + 7) % 7);
}

int GetIsoWeek(const fx::datetime::OleDate& date, int& weekYear) {
    fx::datetime::Civil c;
    if (!toCivil(date, c)) {
        weekYear = 0;
        return 0;
    }
    // The week belongs to the year of its Thursday.
    const auto day = fx::datetime::OleDate::fromCivil({c.year, c.month, c.day, 0, 0, 0});
    // Going back to Monday and forward three days finds the Thursday of the same week. Friday 1
    // January 2021 has weekday 4, so its Thursday is 31 December 2020 and weekYear becomes 2020.
    const double thursday = day.days - GetWeekdayFromMonday(c.year, c.month, c.day) + 3;
    fx::datetime::Civil t;
    fx::datetime::OleDate{thursday, true}.toCivil(t);
    weekYear = t.year;
    const auto jan1 = fx::datetime::OleDate::fromCivil({t.year, 1, 1, 0, 0, 0});
    // Counts the whole weeks since 1 January: 31 December 2020 lies 365 days after it, 365 / 7 is
    // cut to 52, and the week is 53.
    return static_cast<int>((thursday - jan1.days) / 7) + 1;
}

std::string GetModuleFolder() { return fx::files::programFolder() + "/"; }

bool CreateDirectoryPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Asks for the outcome, because create_directories also returns false when the folder already
    // exists. The error code keeps both calls from throwing.
    return std::filesystem::is_directory(path, ec);
}

bool DeleteFileUnlessKept(const std::string& path) {
    // A non-zero setting reports success although the file stays, so a caller must not take true
    // as proof that the file is gone. Without the setting, a file that does not exist gives false.
    if (auto key = fx::settings::Key::open(fx::settings::Scope::User, kDialmarkKey))
        if (key.readDword("NoDeleteFiles").value_or(0) != 0)
            return true;
    return std::remove(path.c_str()) == 0;
}

// Works in three passes: forbidden characters anywhere in the text, then device names used as a
// folder, then the first device name after a separator. An empty text passes them all.
bool IsValidFileName(std::string_view text, bool allowBlanks) {
    for (char ch : text) {
        const uint8_t c = static_cast<uint8_t>(ch);
        switch (c) {
        case '!': case '#': case '*': case '<': case '>': case '?': case '|': case 0xA1: case 0xBF:
            return false;
        case ' ':
            if (!allowBlanks)
                return false;
            break;
        default:
            break;
        }
    }
    static const char* const kDevices[] = {"CON",  "AUX",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6",
                                           "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5",
                                           "LPT6", "LPT7", "LPT8", "LPT9", "PRN",  "NUL"};
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    // Every occurrence of a device name as a folder in the path refuses it.
    for (const char* name : kDevices) {
        const std::string_view n(name);
        // Moving on by one character finds later occurrences too. In "a/CON/b" the name at 2 has a
        // separator on both sides and is refused.
        for (size_t p = 0; (p = text.find(n, p)) != std::string_view::npos; ++p)
            if (p > 0 && isSeparator(text[p - 1]) && p + n.size() < text.size() && isSeparator(text[p + n.size()]))
                return false;
    }
    // The first device name that stands after a separator decides: refused when that occurrence ends the text.
    for (const char* name : kDevices) {
        const std::string_view n(name);
        // In "a/CON" the name ends at 5, the size of the text, and is refused; in "a/CON.txt" it
        // ends before that, and the text is accepted at once without looking at further names.
        for (size_t p = 0; (p = text.find(n, p)) != std::string_view::npos; ++p)
            if (p > 0 && isSeparator(text[p - 1]))
                return p + n.size() != text.size();
    }
    return true;
}

bool HasSetupVersion() { return g_nKVRSetupVersion != 0; }

int GetMemTypeReserve(int memType) {
    switch (memType) {
    case 0: return 300;
    // Type 1 is the one whose reserve depends on the setup version: 200 when one is known, 400
    // otherwise.
    case 1: return HasSetupVersion() ? 200 : 400;
    case 2:
    case 3: return 500;
    default: return 300;
    }
}

int GetMemTypeMinStdRecords(int memType) {
    static const int kRecords[] = {400, 800, 1200, 800};
    // The range check protects the table; a type outside it falls back to a value that depends on
    // the setup version.
    if (memType >= 0 && memType <= 3)
        return kRecords[memType];
    return HasSetupVersion() ? 800 : 400;
}

int GetMemTypeMinEventRecords(int memType) {
    // The table values apply as they stand just for a setup version above 17 with the option set;
    // otherwise they count tenfold. Type 1 then gives 2000 instead of 200.
    const int scale = g_nKVRSetupVersion > 17 && g_bKVRSetupOption ? 1 : 10;
    static const int kRecords[] = {100, 200, 300, 200};
    return (memType >= 0 && memType <= 3 ? kRecords[memType] : 100) * scale;
}

int GetKVRTypeMemoryBase(int kvrType) {
    static const int kBase[] = {426, 666, 1024, 1270};
    // A negative type is treated as type 2 and a type above 3 as type 3. GetKVRTypeMemoryStep
    // follows the same rule, so base and step belong to the same type.
    return kvrType < 0 ? 1024 : kBase[kvrType > 3 ? 3 : kvrType];
}

int GetKVRTypeMemoryStep(int kvrType) {
    static const int kStep[] = {2904, 4974, 8078, 10148};
    return kvrType < 0 ? 8078 : kStep[kvrType > 3 ? 3 : kvrType];
}

int KVRModelKind(uint32_t hardwareWord) {
    // The top byte alone decides: 0x07000000 gives 4, and a value not listed gives 0.
    switch (hardwareWord >> 24) {
    case 0:
    case 5: return 1;
    case 7: return 4;
    case 8: return 3;
    default: return 0;
    }
}

// Bit 21 counts only when the top byte maps to kind 0: 0x01200000 is extended, while 0x00200000
// has the same bit set but is kind 1 and is not.
bool KVRIsExtendedModel(uint32_t hardwareWord) { return (hardwareWord & (1u << 21)) && KVRModelKind(hardwareWord) == 0; }

/*
 * Builds the command texts for passwords, PIN, PUK and clock changes, and reads the times in the
 * replies. Both directions share one 17-character time form: CivilToDeviceText writes it and
 * DeviceTextToCivil reads it, with the reply parsers cutting it out at fixed offsets. The parsers'
 * return value speaks for the length of the reply, while each optional speaks for its own time.
 * The rest checks password fields, maps result codes to message ids and names companion files.
 * Nothing here keeps state between calls.
 */
#include "comms/shell/DialmarkAccess.h"

#include <cctype>
#include <cstdio>

namespace {

// Needs two real digits, so a blank-padded " 5" is refused. The casts matter because isdigit is
// undefined for negative char values.
bool digits(std::string_view t, size_t at, int& value) {
    if (at + 2 > t.size() || !std::isdigit(static_cast<unsigned char>(t[at])) ||
        !std::isdigit(static_cast<unsigned char>(t[at + 1])))
        return false;
    value = (t[at] - '0') * 10 + (t[at + 1] - '0');
    return true;
}

int daysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::optional<fx::datetime::Civil> at(const uint8_t* reply, int n, int offset) {
    // The length is tested before the view is made, so a time that would run past n becomes
    // nullopt and is not read.
    if (offset + 17 > n) return std::nullopt;
    return DeviceTextToCivil(std::string_view(reinterpret_cast<const char*>(reply) + offset, 17), 88);
}

} // namespace

std::optional<fx::datetime::Civil> DeviceTextToCivil(std::string_view t, int pivot) {
    // Text beyond the 17th character is ignored.
    if (t.size() < 17 || t[2] != '/' || t[5] != '/' || t[8] != ' ' || t[11] != ':' || t[14] != ':') return std::nullopt;
    fx::datetime::Civil c;
    int yy;
    if (!digits(t, 0, c.day) || !digits(t, 3, c.month) || !digits(t, 6, yy) || !digits(t, 9, c.hour) ||
        !digits(t, 12, c.minute) || !digits(t, 15, c.second))
        return std::nullopt;
    // With pivot 88, 87 becomes 2087 and 88 becomes 1988. The year must be known before the day
    // check, since February depends on it.
    c.year = yy < pivot ? 2000 + yy : 1900 + yy;
    // The month range has to be tested before daysIn, which uses month - 1 as an index. Two digits
    // cannot be negative, so hour, minute and second need an upper limit alone.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > daysIn(c.year, c.month) || c.hour > 23 || c.minute > 59 ||
        c.second > 59)
        return std::nullopt;
    return c;
}

std::string CivilToDeviceText(const fx::datetime::Civil& t) {
    char buf[32];
    // The remainders hold each non-negative field to two digits, which keeps the text at 17
    // characters; the year 2024 is sent as 24.
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d", t.day % 100, t.month % 100, t.year % 100,
                  t.hour % 100, t.minute % 100, t.second % 100);
    return buf;
}

std::string PeriodText(const fx::datetime::Civil& from, const fx::datetime::Civil& to) {
    return CivilToDeviceText(from) + CivilToDeviceText(to);
}

bool ParseDifReply(const uint8_t* reply, int n, std::optional<fx::datetime::Civil>& first,
                   std::optional<fx::datetime::Civil>& last) {
    // The last time starts at 32 and takes 17 characters, so 49 is the least length. True does not
    // promise that either time parsed.
    if (!reply || n < 32 + 17) return false;
    first = at(reply, n, 15);
    last = at(reply, n, 32);
    return true;
}

std::string ChangeDateCommand(bool nextYear, bool on, const fx::datetime::Civil& forward, const fx::datetime::Civil& back) {
    std::string cmd = nextYear ? "WCA" : "WCD";
    if (!on) return cmd + "00/00/00 00:00:00 0000 00/00/00 00:00:00 0000";
    fx::datetime::Civil f = forward, b = back;
    f.minute = f.second = b.minute = b.second = 0;
    char offset[8];
    std::snprintf(offset, sizeof offset, "%04X", 3600u);
    cmd += CivilToDeviceText(f) + " " + offset;
    // The cast to 16 bits gives 65536 - 3600 = 61936, which is F1F0. Without it the negative
    // number would print as eight digits and no longer fit the field or the buffer.
    std::snprintf(offset, sizeof offset, "%04X", static_cast<unsigned>(static_cast<uint16_t>(-3600)));
    cmd += " " + CivilToDeviceText(b) + " " + offset;
    return cmd;
}

bool ParseChangeDates(const uint8_t* reply, int n, std::optional<fx::datetime::Civil>& forward,
                      std::optional<fx::datetime::Civil>& back) {
    if (!reply || n < 47) return false;
    forward = at(reply, n, 3);
    back = at(reply, n, 26);
    return true;
}

// Each password is cut to four characters but not padded, so a shorter one makes the command
// shorter.
std::string PasswordChangeCommand(std::string_view readPassword, std::string_view writePassword) {
    return "WPS" + std::string(readPassword.substr(0, 4)) + std::string(writePassword.substr(0, 4));
}

std::string PinCommand(std::string_view oldPin, std::string_view newPin, bool activate) {
    return "WPI" + std::string(oldPin.substr(0, 4)) + "**** " + std::string(newPin.substr(0, 4)) + "**** " +
           (activate ? "1" : "0");
}

std::string PukCommand(std::string_view puk) { return "WPU" + std::string(puk.substr(0, 8)); }

bool IsPasswordText(std::string_view text) {
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

bool IsMrxdPasswordText(std::string_view text) {
    if (text.size() != 4) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int RteMessageText(int code) {
    if (code == 0) return 324;
    if (code == 20) return 5057;
    if (code >= 1 && code <= 19) return 5060 + code;
    return 0;
}

std::string MrxcCompanionFile(std::string_view name) {
    const size_t dot = name.rfind('.');
    // Accepts a dot followed by exactly three characters: in "a.mxe" the dot is at 1 and the size
    // is 5, which leaves 4.
    if (dot == std::string_view::npos || name.size() - dot != 4) return {};
    const std::string ext(name.substr(dot + 1));
    const std::string base(name.substr(0, dot + 1));
    // Lower case is recognised for these four extensions alone. Any other lower-case one differs
    // from its upper form and leaves with an empty result below.
    const bool lower = ext == "mxe" || ext == "mxp" || ext == "mrx" || ext == "mxt";
    std::string upper = ext;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!lower && upper != ext) return {}; // mixed case is no MRXC name
    std::string to;
    // MRX and MXT lead to MXX, but MXX has no companion of its own, so this mapping cannot be
    // followed backwards as MXE and MXP can.
    if (upper == "MXE") to = "MXP";
    else if (upper == "MXP") to = "MXE";
    else if (upper == "MRX" || upper == "MXT") to = "MXX";
    else return {};
    if (lower)
        for (char& c : to) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return base + to;
}

/*
 * Frames commands with a checksum, checks received frames and reads the fixed-width numbers inside
 * them. AddChecksum and Telegram sum everything from "$" on, and CheckTelegram repeats that sum
 * over all but the last three bytes. HexField and DecField put a length check before HexToInt and
 * DecToInt. No state is kept between calls.
 */
#include "portables/link/telegram.h"

#include <cstring>

namespace fieldkit {
namespace {

char hexDigit(int nibble) { return static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10); }

int byteSum(const char* bytes, int count) {
    unsigned sum = 0;
    // Without the cast, bytes from 0x80 up would count as negative where char is signed.
    for (int i = 0; i < count; ++i) sum += static_cast<unsigned char>(bytes[i]);
    return static_cast<int>(sum & 0xFF);
}

} // namespace

void AddChecksum(char* telegram) {
    const int n = static_cast<int>(std::strlen(telegram));
    const int sum = byteSum(telegram, n);
    telegram[n] = hexDigit(sum >> 4);
    telegram[n + 1] = hexDigit(sum & 0xF);
    telegram[n + 2] = '\n';
    telegram[n + 3] = '\0';
}

std::string Telegram(std::string_view command) {
    std::string text = "$00";
    text.append(command);
    // For "VER" the bytes of "$00VER" add up to 369, which is 0x71 modulo 256, so the frame ends
    // in "71" and a line feed.
    const int sum = byteSum(text.data(), static_cast<int>(text.size()));
    text += hexDigit(sum >> 4);
    text += hexDigit(sum & 0xF);
    text += '\n';
    return text;
}

bool CheckTelegram(const char* bytes, int count) {
    // The shortest frame that can pass has four bytes: "$", two digits and the line feed.
    if (!bytes || count < 3 || bytes[0] != '$' || bytes[count - 1] != '\n') return false;
    const int sum = byteSum(bytes, count - 3);
    return bytes[count - 3] == hexDigit(sum >> 4) && bytes[count - 2] == hexDigit(sum & 0xF);
}

int HexToInt(const char* chars, int count, bool* valid) {
    unsigned value = 0;
    bool ok = count <= 8;
    for (int i = 0; i < count; ++i) {
        const char c = chars[i];
        ok = ok && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        // 'A' is 65, so subtracting 55 gives 10. Unsigned arithmetic lets eight digits fill all 32
        // bits: "FFFFFFFF" returns -1.
        value = value * 16 + static_cast<unsigned>(c < 'A' ? c - '0' : c - 55);
    }
    if (valid) *valid = ok;
    return static_cast<int>(value);
}

int DecToInt(const char* chars, int count, bool* valid) {
    // Wide enough for any field a reply can hold; a field past ten digits is no device's and is refused.
    long long value = 0;
    long long power = 1;
    bool ok = count <= 10;
    bool minus = false;
    for (int i = count - 1; i >= 0; --i) {
        const char c = chars[i];
        // What stands left of the blank is neither read nor checked: "5 12" gives 12, and a field
        // of blanks gives a valid 0.
        if (c == ' ') break;
        if (c == '-') {
            minus = true;
        } else {
            ok = ok && c >= '0' && c <= '9';
            if (ok) value += (c - '0') * power;
        }
        // The cap keeps `power` from overflowing on an overlong field.
        if (power < 10000000000LL) power *= 10;
    }
    if (valid) *valid = ok;
    return minus ? -1 : static_cast<int>(value);
}

bool HexField(const char* data, int count, int digits, int* value) {
    if (count < digits) return false;
    bool valid = false;
    const int v = HexToInt(data, digits, &valid);
    // Stored even when a character was wrong, but left alone when the field is too short; callers
    // go by the result.
    if (value) *value = v;
    return valid;
}

bool DecField(const char* data, int count, int digits, int* value) {
    if (count < digits) return false;
    bool valid = false;
    const int v = DecToInt(data, digits, &valid);
    if (value) *value = v;
    return valid && v >= 0;
}

} // namespace fieldkit

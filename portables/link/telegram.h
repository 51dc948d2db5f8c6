#pragma once
// The "$" frame of the portable devices: "$", a two-digit address, the command or reply data, two upper-case
// hexadecimal digits of the byte sum (mod 256) of everything before them, and a line feed. Plus the decoders of
// the fields inside reply data. Pure functions over bytes.

#include <string>
#include <string_view>

namespace fieldkit {

// The largest reply with its line feed; reply buffers hold one byte more for a terminator.
inline constexpr int kMaxReply = 255;
inline constexpr int kReplyBuffer = 256;

// Appends the checksum digits, a line feed and a terminator to the NUL-terminated text from "$" (the buffer
// needs three bytes more than the text).
void AddChecksum(char* telegram);
// The whole request for `command` (letters and parameters) to address 00, line feed included.
std::string Telegram(std::string_view command);

// True when the first byte is "$", the last a line feed and the checksum digits (upper case) match.
bool CheckTelegram(const char* bytes, int count);

// An upper-case hexadecimal field. `valid` (when given) turns false for any other character, lower-case
// letters included; the value is then still the one the device's own rule computes.
int HexToInt(const char* chars, int count, bool* valid = nullptr);
// A right-aligned decimal field read from the right up to the first blank; a "-" in that part makes it -1.
// `valid` turns false for a character other than a digit, "-" or blank.
int DecToInt(const char* chars, int count, bool* valid = nullptr);

// A reply field of `digits` characters at the start of `data`, of which `count` are there: false when it is
// shorter or a character is not the device's; a decimal field must not be negative.
bool HexField(const char* data, int count, int digits, int* value = nullptr);
bool DecField(const char* data, int count, int digits, int* value = nullptr);

} // namespace fieldkit

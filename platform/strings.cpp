/*
 * Cuts, counts, escapes and converts text in UTF-8 and Windows-1252. The UTF-8 functions walk
 * their input with utf8::decode, which moves the position past what it read, so slices fall
 * between its steps. kHigh serves both directions of the conversion: indexed by byte one way,
 * searched by code point the other. The case functions map one byte to one byte, and the string
 * forms and equalNoCase are built on them.
 */
#include "platform/strings.h"

#include "platform/utf8.h"

#include <array>

namespace fx::strings {

namespace {

// 0x80-0x9F of Windows-1252; the five bytes it leaves undefined keep their C1 code point.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
    0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0x009D, 0x017E, 0x0178};






} // namespace

std::string_view utf8Prefix(std::string_view utf8, size_t maxChars) {
    size_t pos = 0;
    // Stops at the limit or at the end, whichever comes first, so a short text comes back whole.
    // The result is a view into the caller's bytes and must not outlive them.
    for (size_t n = 0; n < maxChars && pos < utf8.size(); ++n)
        utf8::decode(utf8, pos);
    return utf8.substr(0, pos);
}

size_t utf8Length(std::string_view utf8) {
    size_t pos = 0, n = 0;
    while (pos < utf8.size()) {
        utf8::decode(utf8, pos);
        ++n;
    }
    return n;
}

std::string escapeControls(std::string_view utf8) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const size_t at = pos;
        const char32_t c = utf8::decode(utf8, pos);
        // The C1 range is tested on the decoded character, not on bytes: "€" (E2 82 AC) holds an
        // 0x82 and is still copied, while U+009B (C2 9B) comes out as \xC2\x9B.
        if (c >= 0x20 && c != 0x7F && (c < 0x80 || c > 0x9F) && c != utf8::kInvalid) {
            out.append(utf8, at, pos - at);
            continue;
        }
        for (size_t i = at; i < pos; ++i) {
            const auto b = static_cast<uint8_t>(utf8[i]);
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

std::string fitBuffer(std::string_view utf8, size_t bufferBytes) {
    if (bufferBytes <= 1)
        return {};
    return std::string(utf8Prefix(utf8, bufferBytes - 1));
}

char32_t cp1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    return byte;
}

std::optional<uint8_t> unicodeToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<uint8_t>(c);
    // U+20AC is found at index 0 and gives 0x80. U+0080 is in neither the direct ranges nor the
    // table, so it gives nullopt.
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<uint8_t>(0x80 + i);
    return std::nullopt;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char b : bytes)
        utf8::append(out, cp1252ToUnicode(static_cast<uint8_t>(b)));
    return out;
}

std::string utf8ToCp1252(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = utf8::decode(utf8, pos);
        auto b = c == utf8::kInvalid ? std::nullopt : unicodeToCp1252(c);
        out += b ? static_cast<char>(*b) : replacement;
    }
    return out;
}

uint8_t upperCp1252(uint8_t b) {
    // Both cases lie 0x20 apart here: 0xE9 (é) gives 0xC9 (É). 0xF7 is the division sign, and 0xFF
    // has its capital elsewhere, in the switch.
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
        return static_cast<uint8_t>(b - 0x20);
    switch (b) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    default: return b;
    }
}

uint8_t lowerCp1252(uint8_t b) {
    // 0xD7 is the multiplication sign; 0xDF (ß) lies past the range and stays as it is.
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return static_cast<uint8_t>(b + 0x20);
    switch (b) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return b;
    }
}

std::string upperCp1252(std::string_view bytes) {
    std::string out(bytes);
    for (auto& c : out)
        c = static_cast<char>(upperCp1252(static_cast<uint8_t>(c)));
    return out;
}

std::string lowerCp1252(std::string_view bytes) {
    std::string out(bytes);
    for (auto& c : out)
        c = static_cast<char>(lowerCp1252(static_cast<uint8_t>(c)));
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The size check above keeps b[i] in range.
    for (size_t i = 0; i < a.size(); ++i)
        if (upperCp1252(static_cast<uint8_t>(a[i])) != upperCp1252(static_cast<uint8_t>(b[i])))
            return false;
    return true;
}

} // namespace fx::strings

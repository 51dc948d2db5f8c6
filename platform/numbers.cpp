/*
 * Converts numbers to text and back with std::to_chars and std::from_chars, which ignore the
 * process locale. Both work with '.', so the formatters swap in the caller's separator last and
 * the readers swap it out first. The parse functions refuse a text unless all of it is the number,
 * while the leading ones take the prefix they can and give 0 without one.
 */
#include "platform/numbers.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace fx::numbers {

namespace {

std::string withSeparator(std::string s, char decimalSeparator) {
    if (decimalSeparator != '.')
        std::replace(s.begin(), s.end(), '.', decimalSeparator);
    return s;
}

// With no args, to_chars picks the shortest text that reads back as the same double; with a format
// and a precision it follows printf. A text too long for the buffer gives an empty string.
template <class... Args>
std::string toChars(double value, char decimalSeparator, Args... args) {
    // Wide enough for every fixed form of a double (309 integer digits) with the largest precision allowed.
    char buf[1200];
    auto r = std::to_chars(buf, buf + sizeof buf, value, args...);
    if (r.ec != std::errc())
        return {};
    return withSeparator(std::string(buf, r.ptr), decimalSeparator);
}

// A sign, 309 integer digits, a point and 800 decimals make 1111 characters, within toChars's
// 1200. Raise both together, or long values come out empty.
constexpr int kMaxPrecision = 800;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

// The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of room
// and its error goes unchecked.
std::string formatInt(int64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatUnsigned(uint64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatFixed(double value, int decimals, char decimalSeparator) {
    return toChars(value, decimalSeparator, std::chars_format::fixed, std::clamp(decimals, 0, kMaxPrecision));
}

std::string formatShortest(double value, char decimalSeparator) { return toChars(value, decimalSeparator); }

std::string formatGeneral(double value, int precision, char decimalSeparator) {
    return toChars(value, decimalSeparator, std::chars_format::general, std::clamp(precision, 0, kMaxPrecision));
}

std::string formatScientific(double value, int decimals, char decimalSeparator) {
    return toChars(value, decimalSeparator, std::chars_format::scientific, std::clamp(decimals, 0, kMaxPrecision));
}

std::optional<int64_t> parseInt(std::string_view text, int base) {
    if (text.empty())
        return std::nullopt;
    const char* b = text.data();
    const char* e = b + text.size();
    bool negative = false;
    if (*b == '+' || *b == '-') {
        negative = *b == '-';
        ++b;
    }
    if (b == e || *b == '+' || *b == '-')
        return std::nullopt;
    // Parsed as unsigned so that INT64_MIN is reachable.
    uint64_t magnitude = 0;
    auto r = std::from_chars(b, e, magnitude, base);
    if (r.ec != std::errc() || r.ptr != e)
        return std::nullopt;
    constexpr uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        // A magnitude of 2^63 does not fit int64_t, so it cannot be cast and negated like the
        // smaller ones.
        return magnitude == maxPositive + 1 ? std::numeric_limits<int64_t>::min()
                                            : -static_cast<int64_t>(magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

std::optional<int32_t> parseInt32(std::string_view text, int base) {
    auto v = parseInt(text, base);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

std::optional<double> parseDouble(std::string_view text, char decimalSeparator) {
    if (text.empty())
        return std::nullopt;
    std::string s(text);
    if (decimalSeparator != '.') {
        // With ',' as separator "1.5" must fail, and after the replacement below its point would
        // pass for a real separator.
        if (s.find('.') != std::string::npos)
            return std::nullopt;
        std::replace(s.begin(), s.end(), decimalSeparator, '.');
    }
    const char* b = s.data();
    const char* e = b + s.size();
    // from_chars takes '-' but not '+', so the plus is skipped here; without the check after it,
    // "+-5" would pass as -5.
    if (*b == '+') {
        ++b;
        if (b == e || *b == '-' || *b == '+')
            return std::nullopt;
    }
    double v = 0;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    // from_chars also reads "inf" and "nan", which isfinite refuses; a pointer short of the end
    // means trailing characters, as in "1.5x".
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v))
        return std::nullopt;
    return v;
}

int32_t leadingInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // v is at most 2^32 before each step, so v * 10 + 9 fits in int64_t. "99999999999" ends at
        // 4294967296 and is then clamped to 2147483647.
        if (v > int64_t{1} << 32)
            v = int64_t{1} << 32; // saturated below; keeps the product in range
    }
    if (negative)
        v = -v;
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// With ',' as separator, "3,5 mm" is gathered as "3.5", while "3.5" stops at the point and gives
// 3. Letters other than e and E end the run, so "inf" reads as 0.
double leadingDouble(std::string_view text, char decimalSeparator) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    // The characters a decimal number can hold; from_chars then takes the longest valid prefix of them.
    std::string s;
    for (size_t j = i; j < text.size(); ++j) {
        char c = text[j];
        if (c == decimalSeparator)
            c = '.';
        else if (c == '.')
            break;
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            break;
        s += c;
    }
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    // b differs from the start only after a skipped plus, so "+-5" gives 0 while "-5" goes on to
    // from_chars.
    if (b != e && (*b == '+' || (*b == '-' && b != s.data())))
        return 0;
    double v = 0;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Like strtod: the sign of the overflow, or zero for an underflow.
        bool negative = s[0] == '-';
        bool big = s.find_first_of("eE") == std::string::npos || s[s.find_first_of("eE") + 1] != '-';
        return big ? (negative ? -HUGE_VAL : HUGE_VAL) : 0.0;
    }
    return r.ec == std::errc() ? v : 0.0;
}

// A separator such as U+066B is one QChar but not ASCII, so it too becomes '.'.
char userDecimalSeparator() {
    const QString punto = QLocale().decimalPoint();
    return punto.size() == 1 && punto[0].unicode() < 0x80 ? char(punto[0].unicode()) : '.';
}

} // namespace fx::numbers

// The length is tested before the pointer, so a null texto of length 0 is true. With decimales,
// "1,5" passes and "1.234,5" fails at its second separator.
bool EsNumero(const char* texto, int longitud, bool decimales) {
    if (longitud < 1) return true;
    if (texto == nullptr) return false;
    int separadores = 0;
    for (int k = 0; k < longitud; ++k) {
        const signed char c = static_cast<signed char>(texto[k]);
        if (c >= '0' && c <= '9') continue;
        if (decimales && (c == ',' || c == '.') && ++separadores == 1) continue;
        return false;
    }
    return true;
}

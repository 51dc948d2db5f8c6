/*
 * Fills the placeholders of a text from typed arguments without handing either to printf.
 * FormatPattern walks the pattern once, checks each placeholder against the next argument,
 * converts it with whole() or number() and pads the piece. Any mismatch in count or type makes it
 * fail as a whole, which lets FormatText try a second text and finally join the bare arguments.
 * TryText is a caller with a fixed text id.
 */
#include "comms/shell/FormatText.h"

#include "comms/shell/CResourceSource.h"

#include <charconv>
#include <vector>

namespace {

// Width counts bytes. A piece already as wide as asked is returned uncut, and left alignment wins
// over zero filling.
std::string pad(std::string s, int width, bool left, bool zero) {
    if (static_cast<int>(s.size()) >= width)
        return s;
    const size_t n = static_cast<size_t>(width) - s.size();
    if (left)
        return s + std::string(n, ' ');
    if (zero) {
        // Zeros go behind a sign: "-5" at width 4 becomes "-005".
        const size_t sign = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
        return s.insert(sign, n, '0');
    }
    return std::string(n, ' ') + s;
}

std::string number(double v, char conv, int precision) {
    char buffer[64];
    const std::chars_format format = conv == 'f'   ? std::chars_format::fixed
                                     : conv == 'e' ? std::chars_format::scientific
                                                   : std::chars_format::general;
    // std::to_chars ignores the locale, so the decimal separator is always a point. Without a
    // precision six is used, as in printf; a result that does not fit the buffer gives an empty
    // text.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, format, precision < 0 ? 6 : precision);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string whole(int64_t v, char conv) {
    char buffer[32];
    if (conv == 'c')
        return std::string(1, static_cast<char>(v));
    const int base = conv == 'x' || conv == 'X' ? 16 : 10;
    // Unsigned and hexadecimal output keeps the low 32 bits, so -1 prints as 4294967295 or
    // ffffffff; %d and %i print all 64 bits.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, conv == 'u' || base == 16 ? v & 0xFFFFFFFFLL : v, base);
    std::string s(buffer, end);
    if (conv == 'X')
        for (char& c : s)
            c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
    return s;
}

} // namespace

// For example, "%05.1f" with -2.5 reads zero flag, width 5 and precision 1; number() gives "-2.5"
// and pad() makes it "-02.5".
bool FormatPattern(std::string_view pattern, std::initializer_list<TextArg> args, std::string& out) {
    const std::vector<TextArg> values(args);
    std::string result;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%') {
            result += c;
            continue;
        }
        if (++i >= pattern.size())
            return false;
        if (pattern[i] == '%') {
            result += '%';
            continue;
        }
        bool left = false, zero = false;
        for (; i < pattern.size() && (pattern[i] == '-' || pattern[i] == '0'); ++i)
            (pattern[i] == '-' ? left : zero) = true;
        // The limits apply at every digit, so a long run of digits can neither overflow the int
        // nor ask for a huge padding. Precision -1 means none was given, while a point without
        // digits means 0.
        int width = 0, precision = -1;
        for (; i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9'; ++i)
            width = std::min(width * 10 + (pattern[i] - '0'), 256);
        if (i < pattern.size() && pattern[i] == '.') {
            precision = 0;
            for (++i; i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9'; ++i)
                precision = std::min(precision * 10 + (pattern[i] - '0'), 64);
        }
        // Length letters have no effect, since whole numbers arrive as 64 bits.
        while (i < pattern.size() && (pattern[i] == 'l' || pattern[i] == 'h'))
            ++i;
        if (i >= pattern.size() || next >= values.size())
            return false;
        const char conv = pattern[i];
        const TextArg& v = values[next++];
        std::string piece;
        switch (conv) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'c':
            if (!std::holds_alternative<int64_t>(v))
                return false;
            piece = whole(std::get<int64_t>(v), conv);
            break;
        // A whole number is accepted here and widened, but a double is refused by the whole-number
        // conversions above.
        case 'f': case 'g': case 'e':
            if (std::holds_alternative<double>(v))
                piece = number(std::get<double>(v), conv, precision);
            else if (std::holds_alternative<int64_t>(v))
                piece = number(static_cast<double>(std::get<int64_t>(v)), conv, precision);
            else
                return false;
            break;
        case 's':
            if (!std::holds_alternative<std::string>(v))
                return false;
            piece = std::get<std::string>(v);
            if (precision >= 0 && static_cast<int>(piece.size()) > precision)
                piece.resize(static_cast<size_t>(precision));
            break;
        default:
            return false;
        }
        result += pad(piece, width, left, zero && conv != 's');
    }
    // Arguments left over are a mismatch too, so a text that lost a placeholder is rejected rather
    // than silently dropping a value.
    if (next != values.size())
        return false;
    out = std::move(result);
    return true;
}

std::string FormatText(int id, std::initializer_list<TextArg> args) {
    std::string out;
    if (FormatPattern(GetResourceSource()->LoadText(id), args, out))
        return out;
    // A failed attempt leaves `out` untouched, so the second attempt and the joining loop below
    // both start from an empty string.
    if (FormatPattern(TextInLanguage(id, ""), args, out))
        return out;
    // Neither text fits: the arguments, so that nothing the caller meant to say is lost.
    for (const TextArg& a : std::vector<TextArg>(args)) {
        if (!out.empty())
            out += ' ';
        if (std::holds_alternative<std::string>(a))
            out += std::get<std::string>(a);
        else if (std::holds_alternative<int64_t>(a))
            out += std::to_string(std::get<int64_t>(a));
        else
            out += number(std::get<double>(a), 'g', 6);
    }
    return out;
}

std::string TryText(int attempt, int tries) {
    // The first try is no retry: nothing to say yet.
    if (attempt < 2 || tries < attempt) return {};
    // The numbers are passed as texts, so text 5250 must use %s; a %d there would count as a
    // mismatch.
    return FormatText(5250, {std::to_string(attempt), std::to_string(tries)});
}

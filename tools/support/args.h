#pragma once
// Command-line values of the sample generators: whole numbers and dates, all of the text or nothing.

#include <charconv>
#include <string_view>

namespace fx::tools {

template <typename T>
bool numero(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// YYYY-MM-DD.
inline bool fecha(std::string_view s, int& anyo, int& mes, int& dia) {
    return s.size() == 10 && s[4] == '-' && s[7] == '-' && numero(s.substr(0, 4), anyo) &&
           numero(s.substr(5, 2), mes) && numero(s.substr(8, 2), dia);
}

} // namespace fx::tools

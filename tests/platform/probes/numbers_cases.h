/*
 * Builds one text from the fx::numbers formatters and parsers, so that two processes can be
 * compared byte by byte.
 */
#pragma once
// The formatting and parsing cases compared between locales: one line of output per case.
#include "platform/numbers.h"

#include <cmath>
#include <string>

namespace fxtest {

inline std::string numberTable() {
    namespace n = fx::numbers;
    // Includes negative zero, a rounding tie and very large and small magnitudes.
    const double values[] = {0.0, -0.0, 0.1, -1.5, 2.5, 1234567.891, 1e-7, 6.02214076e23, -9999.9, 1e300};
    std::string out;
    auto line = [&](const std::string& s) { out += s + "\n"; };
    for (double v : values) {
        line(n::formatFixed(v, 0) + " " + n::formatFixed(v, 2) + " " + n::formatFixed(v, 6, ','));
        line(n::formatShortest(v) + " " + n::formatGeneral(v, 6) + " " + n::formatScientific(v, 3));
    }
    line(n::formatInt(-2147483648LL) + " " + n::formatUnsigned(4294967295ULL));
    const char* texts[] = {"3.25", "3,25", "-0.5e3", "+7", "1e-400", "12abc", " 42", "0x1A"};
    for (const char* t : texts) {
        // Each text is read with a point, with a comma and as an integer; a refusal prints "-".
        // Thus "3,25" gives "-" in the first column and 3.25 in the second.
        auto d = n::parseDouble(t);
        auto c = n::parseDouble(t, ',');
        auto i = n::parseInt(t);
        line(std::string(t) + "|" + (d ? n::formatShortest(*d) : "-") + "|" + (c ? n::formatShortest(*c) : "-") + "|" +
             (i ? n::formatInt(*i) : "-") + "|" + n::formatShortest(n::leadingDouble(t)) + "|" +
             n::formatInt(n::leadingInt(t)));
    }
    return out;
}

} // namespace fxtest

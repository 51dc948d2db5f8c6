#pragma once
// Numbers in files, settings and frames, independent of the process locale (which Qt and setlocale may set to a
// decimal comma). Where a caller takes the decimal separator from a setting, it passes it here explicitly.

#include "platform/export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fx::numbers {

FX_EXPORT std::string formatInt(int64_t value);
FX_EXPORT std::string formatUnsigned(uint64_t value);

// Like printf "%.*f": `decimals` digits after the separator (0: no separator), rounded to nearest.
FX_EXPORT std::string formatFixed(double value, int decimals, char decimalSeparator = '.');
// The shortest text that reads back as the same double ("0.1", "1e+300"); "nan", "inf", "-inf" for those.
FX_EXPORT std::string formatShortest(double value, char decimalSeparator = '.');
// Like printf "%.*g" and "%.*e".
FX_EXPORT std::string formatGeneral(double value, int precision, char decimalSeparator = '.');
FX_EXPORT std::string formatScientific(double value, int decimals, char decimalSeparator = '.');

// The whole text must be the number (no blanks, no trailing characters); nullopt otherwise or on overflow.
// parseInt accepts a leading '+' or '-'.
FX_EXPORT std::optional<int64_t> parseInt(std::string_view text, int base = 10);
FX_EXPORT std::optional<int32_t> parseInt32(std::string_view text, int base = 10);
// A decimal number with `decimalSeparator` (and an optional exponent); no thousands separators.
FX_EXPORT std::optional<double> parseDouble(std::string_view text, char decimalSeparator = '.');

// What C's atoi/atof make of a text, without the locale: leading blanks skipped, then the longest number prefix;
// 0 when there is none. leadingInt saturates at the int32 range.
FX_EXPORT int32_t leadingInt(std::string_view text);
FX_EXPORT double leadingDouble(std::string_view text, char decimalSeparator = '.');

// The user's decimal separator (the default QLocale's), for numbers shown as text; '.' when it is not one byte.
FX_EXPORT char userDecimalSeparator();

} // namespace fx::numbers

// Whether the first `longitud` bytes of `texto` are digits 0-9; with `decimales` one ',' or '.' may be among
// them. A length below 1 is true. No sign, blank, exponent or byte of 0x80 and above passes.
FX_EXPORT bool EsNumero(const char* texto, int longitud, bool decimales);

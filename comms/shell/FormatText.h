#pragma once
// Language texts with placeholders ("%d baud, parity %s"), filled without printf: the placeholders of the text
// are counted and typed against the arguments, and a language text that does not match them gives way to the
// English text of its id (and that, if it does not match either, to the arguments alone). Placeholders: %d %i
// %u %x %X %c (whole numbers), %f %g %e (numbers), %s (texts), with an optional '-' or '0' flag, width,
// precision and length letters (h, l, ll); "%%" is a percent sign.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

using TextArg = std::variant<int64_t, double, std::string>;

// UTF-8 like LoadText. The arguments' texts are UTF-8 too.
std::string FormatText(int id, std::initializer_list<TextArg> args);
// The same on a given pattern; false (and `out` untouched) when the pattern does not match the arguments.
bool FormatPattern(std::string_view pattern, std::initializer_list<TextArg> args, std::string& out);
// Which try a retried request is at, text 5250 ("Try 2 of 3"), from the second try on; empty before, and for
// no request (attempt 0).
std::string TryText(int attempt, int tries);

#pragma once
// The GGM driver's string table (library "Meterlog.qlx").

namespace fx::strings {
class Table;
}

namespace fx::meterlog {

const fx::strings::Table& textos();

inline constexpr int kAvisoDesfasadas = 50012;
inline constexpr int kAvisoCortada = 50013;

} // namespace fx::meterlog

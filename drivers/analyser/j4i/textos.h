#pragma once
// The J4I driver's string table (library "Harmonix.qlx").

namespace fx::strings {
class Table;
}

namespace fx::harmonix {

const fx::strings::Table& textos();

// Unit texts of the distortion series.
inline constexpr int kTextoTHDTension = 50578;
inline constexpr int kTextoTHDCorriente = 50580;
inline constexpr int kTextoDTension = 50579;
inline constexpr int kTextoDCorriente = 50581;

} // namespace fx::harmonix

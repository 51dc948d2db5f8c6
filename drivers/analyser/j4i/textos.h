#pragma once
// The J4I driver's string table (library "Harmonix.qlx").

namespace fx::strings {
class Table;
}

namespace fx::harmonix {

const fx::strings::Table& textos();

// Unit texts of the distortion series.
// What a load left out, told to the user with the file's name; %1 is a count of bytes.
inline constexpr int kAvisoTitulo = 50011;
inline constexpr int kAvisoOmitidos = 50012;
inline constexpr int kTextoTHDTension = 50578;
inline constexpr int kTextoTHDCorriente = 50580;
inline constexpr int kTextoDTension = 50579;
inline constexpr int kTextoDCorriente = 50581;

} // namespace fx::harmonix

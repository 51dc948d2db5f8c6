#pragma once
// The J4D driver's string table (library "Dipfile.qlx").

namespace fx::strings {
class Table;
}

namespace fx::dipfile {

const fx::strings::Table& textos();

// What a load left out, told to the user with the file's name; %1 is a count of bytes.
inline constexpr int kAvisoTitulo = 50011;
inline constexpr int kAvisoOmitidos = 50012;

} // namespace fx::dipfile

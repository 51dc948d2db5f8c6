#pragma once
// The J4D driver's string table (library "Dipfile.qlx").

namespace fx::strings {
class Table;
}

namespace fx::dipfile {

const fx::strings::Table& textos();

} // namespace fx::dipfile

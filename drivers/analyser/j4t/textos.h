#pragma once
// The J4T driver's string table (library "Tallyfile.qlx").

namespace fx::strings {
class Table;
}

namespace fx::tallyfile {

const fx::strings::Table& textos();

} // namespace fx::tallyfile

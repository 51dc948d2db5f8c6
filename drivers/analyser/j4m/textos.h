#pragma once
// The J4M driver's string table (library "Meanfile.qlx").

namespace fx::strings {
class Table;
}

namespace fx::meanfile {

const fx::strings::Table& textos();

} // namespace fx::meanfile

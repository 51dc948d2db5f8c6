#pragma once
// Xbasepump's string table (identifier -> text, UTF-8).

namespace fx::strings {
class Table;
}

namespace fx::flat {

const fx::strings::Table& textosXbasepump();

} // namespace fx::flat

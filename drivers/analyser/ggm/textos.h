#pragma once
// The GGM driver's string table (library "Meterlog.qlx").

namespace fx::strings {
class Table;
}

namespace fx::meterlog {

const fx::strings::Table& textos();

} // namespace fx::meterlog

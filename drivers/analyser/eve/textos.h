#pragma once
// The EVE driver's string table (library "Incidex.qlx") and its event texts.

#include <cstdint>
#include <string>

namespace fx::strings {
class Table;
}

namespace fx::incidex {

const fx::strings::Table& textos();
// The text of an event code (string 21500 + code), loaded once for all records; empty for codes without one.
const std::string& TextoEvento(uint8_t codigo);

} // namespace fx::incidex

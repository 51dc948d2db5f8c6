#pragma once
// Linepump's string table (identifier -> text, UTF-8).

#include <string>

namespace fx::strings {
class Table;
}

namespace fx::flat {

const fx::strings::Table& textosLinepump();

// The text of an identifier as the files take it: Windows-1252 bytes.
std::string textoFichero(int id);

} // namespace fx::flat

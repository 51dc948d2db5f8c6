#pragma once
// Joulebook's string table (identifier -> text, UTF-8). Its identifiers mean other texts in other libraries
// (30001 is "&Print" here), so it carries no common table.

namespace fx::strings {
class Table;
}

namespace fx::energia {

const fx::strings::Table& textos();

} // namespace fx::energia

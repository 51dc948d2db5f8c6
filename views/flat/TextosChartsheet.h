#pragma once
// Chartsheet's string table (identifier -> text, UTF-8).

namespace fx::strings {
class Table;
}

namespace fx::flat {

const fx::strings::Table& textosChartsheet();

} // namespace fx::flat

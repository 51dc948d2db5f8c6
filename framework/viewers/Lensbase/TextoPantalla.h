#pragma once
// Texts that plug-in objects hand over (names of files, pages and variables) as the screen shows them. They
// are UTF-8 when they come from a string table or a Linux file name, and Windows-1252 bytes when they come
// from a recording: the first is taken as it stands, the second converted.

#include <string>
#include <string_view>

namespace fx::views {

// The text as UTF-8.
std::string textoPantalla(std::string_view texto);

} // namespace fx::views

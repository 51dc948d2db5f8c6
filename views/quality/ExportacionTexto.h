#pragma once
// The text exports of the quality windows: a header line and one line per row, cells in Windows-1252 with the
// chosen field separator and decimal character, CR LF line ends.

#include <string>
#include <string_view>
#include <vector>

namespace fx::quality {

// One cell as exported: cut at its first " (*)"; a number (digits with at most one ',' or '.', or the empty text)
// gets the decimal character in place of its first '.' (or, without one, its first ','). Bytes in, bytes out.
std::string TextoExportable(std::string_view texto, char decimal);

// The file's bytes: every cell (UTF-8) through TextoExportable, in Windows-1252, a cell that holds the separator
// quoted with '"' (inner quotes doubled) so that the columns stay where they are.
std::string LineasExportadas(const std::vector<std::vector<std::string>>& filas, char separador, char decimal);

// Replaces `ruta` by the lines all at once; on failure the old file stays and `error` says why.
bool EscribirExportacion(const std::string& ruta, const std::vector<std::vector<std::string>>& filas,
                         char separador, char decimal, std::string* error);

} // namespace fx::quality

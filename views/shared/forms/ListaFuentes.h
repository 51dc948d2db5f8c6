#pragma once
// The font list of the view settings (the graph and energy-study pages): the system's font families in the
// font database's order, at most 2048, each name cut to 50 bytes. Settings store an index into it.

#include <string>
#include <vector>

namespace fx::views {

const std::vector<std::string>& ListaFuentes();

// The index that stands for a font setting of -1: "ARIAL", else "TIMES NEW ROMAN" (names compared in capitals),
// else the family the font configuration gives for "Sans"; 0 when none of them is listed.
int FuenteDefecto(const std::vector<std::string>& lista);

} // namespace fx::views

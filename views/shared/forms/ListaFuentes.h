#pragma once
// The font list of the chart property pages ("Main Font", "Subtitle Font", "Label Font" are stored as indexes
// into it, by the graphs and the energy study alike): the screen's font families in the font database's order,
// at most 2048, each name cut to 50 characters.

#include <string>
#include <vector>

namespace fx::views {

std::vector<std::string> ListaFuentes();

// The index a font setting of -1 (or one beyond the list) takes: the first family that reads "ARIAL" in
// capitals, else "TIMES NEW ROMAN", else the family the system gives for "Sans", else 0.
int FuentePorDefecto(const std::vector<std::string>& fuentes);

} // namespace fx::views

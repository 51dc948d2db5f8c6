#pragma once
// The hand-over of a second instance: its arguments become the list ACTIONS.LIS in the user's data folder,
// which the first instance then runs.

#include <string>
#include <vector>

namespace fx::fluxara {

inline constexpr const char* kNombreAcciones = "ACTIONS.LIS";

// Where the hand-over list lives: ACTIONS.LIS in the data folder; empty when the data folder is unavailable.
std::string rutaAcciones();

// A first argument that names an automation list ("ACTIONS.LIS" anywhere in it, case-sensitive).
bool esListaAcciones(const std::string& argumento);

// The list the arguments make: each non-numeric argument quoted on a line of its own, the numbers after it on
// the same line, every value followed by a blank, CR LF after each line.
std::string componerAcciones(const std::vector<std::string>& argumentos);

// Arguments as the first instance must read them: relative paths made absolute from `carpeta` (the second
// instance's working folder). Numbers, the keyword "CLOSE" and empty arguments stay as they are.
std::vector<std::string> absolutizar(const std::vector<std::string>& argumentos, const std::string& carpeta);

// Writes the hand-over list at `destino` all at once: a copy of the list the first argument names, or the
// arguments themselves. An argument that a list line cannot carry (a line break, a double quote, Ctrl-Z, more than
// kLargoRuta characters) or a line the first instance could not read whole writes nothing. False, with the
// reason, when nothing was written.
bool escribirTraspaso(const std::vector<std::string>& argumentos, const std::string& destino, std::string* error);

} // namespace fx::fluxara

#pragma once
// The small text routines shared by the hand-over, the automation lists and the open road.

#include "main/lectorlista.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fx::fluxara {

// A path is handled up to this many characters.
inline constexpr int kLargoRuta = 1999;
// A list line holds at most a quoted path and five numeric fields of 32 bits, each with its separator.
inline constexpr int kLargoLinea = kLargoRuta + 3 + 5 * 12;

// A list file as the list readers take it, a line at a time: a CR is dropped only before its LF, Ctrl-Z ends the
// file. Nothing when the file cannot be read.
std::optional<LectorLista> AbrirLista(const std::string& ruta);

// The next line of a list; true when it holds at least one character, so that an empty line ends a caller's
// loop exactly like the end of the file. A line longer than kLargoLinea is skipped whole (with a line on
// stderr), and never held whole in memory: a cut one could name another file. A leading UTF-8 byte-order mark is
// dropped.
bool LeerLinea(LectorLista& lista, std::string& linea);

// Field n (counted from 1) of a list line: a comma or a blank outside double quotes ends a field, and a double
// quote toggles quoting without being part of the field. A field beyond the line is empty.
std::string CampoLinea(int n, const std::string& linea);

// The size of a file in bytes, -1 when it cannot be opened for reading.
std::int64_t TamanoFichero(const std::string& ruta);

// An argument is numeric when the platform's text-to-integer over the default -9999 (leading blanks, a sign,
// decimal digits, 32 bits) gives something other than -9999; so "-9999" itself is not numeric.
bool esArgumentoNumerico(const std::string& argumento);

// One line of a list, or one group of the command line.
struct LineaAccion {
    std::string ruta;   // field 1: a measurement file, or "CLOSE"
    std::string codigo; // field 2
    int32_t pagina = 0, propiedad = 0, agrupacion = 0, registro = 0; // fields 3 to 6
};

// The fields of a list line.
LineaAccion interpretarLinea(const std::string& linea);
// Fields 3 to 6: leading blanks, a sign, then digits up to the first other character; otherwise 0.
int32_t leerEntero(const std::string& campo);
// The command line's groups of six arguments, the last one filled with empty arguments.
std::vector<LineaAccion> gruposArgumentos(const std::vector<std::string>& argumentos);

// True when the arguments are in the list form, false when the second one is exactly one of the action codes
// "0" to "5" (a path followed by an action code and numbers).
bool argumentosSinCodigo(const std::vector<std::string>& argumentos);

} // namespace fx::fluxara

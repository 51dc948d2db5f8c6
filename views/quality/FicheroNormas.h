#pragma once
// The norms file of the quality study ("NORMAS.NRM"): records of 7 lines, comma-separated fields, no quoting.
// Line 1 the lock flag ("0": shown read-only, not deleted), 2 the name (at most 40 characters), 3 the
// description (at most 200), 4 the voltage limits, 5 flicker, 6 harmonics (with the filter's name), 7 unbalance.
// Read in text mode (CR LF or LF, Ctrl-Z ends), written with CR LF, rewritten whole.

#include <string>
#include <vector>

inline constexpr const char* kFicheroNormas = "NORMAS.NRM";
inline constexpr int kLineasNorma = 7;
inline constexpr int kMaxCampoNorma = 40;
inline constexpr int kMaxDescripcion = 200;

// One record as its fields stand in the file.
struct Norma {
    std::string bloqueo = "1"; // line 1
    std::string nombre;
    std::string descripcion;
    std::vector<std::string> tension;       // line 4: 9 fields
    std::vector<std::string> flicker;       // line 5: 4 fields
    std::vector<std::string> armonicos;     // line 6: 4 fields, the filter's name third
    std::vector<std::string> desequilibrio; // line 7: 3 fields

    bool Bloqueada() const { return !bloqueo.empty() && bloqueo[0] == '0'; }
};

// The record's 7 lines, each with CR LF.
std::string RegistroNorma(const Norma& n);

// Record `indice` (from 0); false when the file or the record cannot be read, or a field is over its limit.
bool LeerNorma(int indice, Norma& n);

// Whether a record is named exactly `nombre`; false also when the file cannot be read.
bool ExisteNorma(const std::string& nombre);

// Every record named `nombre` replaced by `registro` (appended when there is none), the others kept byte for
// byte but for a lock line's text after a comma. A record that cannot be read stops the save. On failure the
// file stays byte for byte and `error` says why.
bool GuardarNorma(const std::string& nombre, const std::string& registro, std::string& error);

enum class Borrado { Borrada, Bloqueada, NoExiste, Fallo };
// Removes record `indice`; a locked norm is refused. The other records stay byte for byte.
Borrado BorrarNorma(int indice, std::string& error);

// The message of a norms file that cannot be read.
inline constexpr const char* kNormasDanyadas = "Norm file is missing or incorrect";

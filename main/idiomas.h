#pragma once
// The language choice of the suite: the language table QLX.IEG, the resource modules beside the program, and
// the three places the choice is stored (IDIOMA, the per-module locale overrides, Dialmark's "Language").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fx::fluxara {

// Locale id that stands for Czech without the platform's locale data.
inline constexpr int32_t kIdChecoPropio = 33280;

// The locale id of a language code in the table's text (the code compared in capitals with the code field);
// -1 without a match. Reading stops at an empty line or the end.
int32_t BuscarCodigo(std::string codigo, const std::string& tabla);

// The language list of the dialog: "EN" first when the table has it, then every resource module
// "<program>.<CODE>" of the program folder whose code the table has, in name order.
std::vector<int32_t> LlenarIdiomas();

// Two-letter code (small letters) of a locale id: "cs" for 33280, else the language's abbreviation; empty for an
// id this program does not know.
std::string CodigoDeId(int32_t id);
// The language's own name, as its speakers write it ("Czech" for 33280).
std::string NombreDeId(int32_t id);

// Dialmark's "Language" for a code in small letters; nullopt for the codes it does not know.
std::optional<int32_t> IdiomaDialmark(const std::string& codigo);

// IDIOMA read over 0 (and written back).
int32_t LeerIdioma();
// Dialmark's "Language" (deleted without a code or for a code it does not know) and IDIOMA (`indice` 0: the
// system's language, else the entry from 1).
void GuardarIdioma(const std::optional<std::string>& codigo, int32_t indice);
// One value of the locale-override key.
void EscribirLocale(const std::string& nombre, const std::string& texto);
// The code (small letters; empty: the system's language) as the override of the program and of every plug-in
// library (*.qlx) of the program folder.
void EscribirLocales(const std::string& codigo);

} // namespace fx::fluxara

#pragma once
// The main program's string table.

namespace fx::strings {
class Table;
}

namespace fx::fluxara {

const fx::strings::Table& textos();

// Identifiers the program's code names.
namespace txt {
inline constexpr int kError = 300;
inline constexpr int kFicheros = 1500;
inline constexpr int kModuloComunicaciones = 1707;
inline constexpr int kFallaDll = 30500;
inline constexpr int kExtensionInvalida = 61004;
inline constexpr int kSoftware = 61006;
inline constexpr int kFicheroAyuda = 61021;
inline constexpr int kTodosFicheros = 61022;
inline constexpr int kEquiposPortatiles = 61043;
inline constexpr int kMaximoFicheros = 61062;
inline constexpr int kDescartarIncompletos = 61063;
inline constexpr int kCarpetaExportacion = 61064;
} // namespace txt

} // namespace fx::fluxara

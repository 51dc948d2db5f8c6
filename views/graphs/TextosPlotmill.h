#pragma once
// The one string table of Plotmill.qlx: its own texts and those each window family registers with its kinds
// (RegistroVentanas.h; the first registration of an identifier holds). Built at its first use, after the static
// registrations.

#include "platform/strings.h"

#include <span>

namespace fx::graphs {

void registrarTextos(std::span<const fx::strings::Entry> textos);
const fx::strings::Table& textosPlotmill();

// Identifiers of Plotmill's own texts.
inline constexpr int kTextoNombre = 0;          // "Plotmill"
inline constexpr int kTextoAviso = 400;         // "Warning"
inline constexpr int kTextoError = 300;         // "Error"
inline constexpr int kTextoNoEscrito = 30739;   // "Cannot write the file"
inline constexpr int kTextoSinElementos = 40001;
inline constexpr int kTextoEjes = 40002;
inline constexpr int kTextoSelector = 40003;
inline constexpr int kTextoSinLensdock = 45002;
inline constexpr int kFuncionSeleccionar = 20002;
inline constexpr int kFuncionConstructor = 20003;
inline constexpr int kTextoDescripcion = 50000;
// The levels dialog's six texts (62138 of the graphs' own numbering is a phase text of the event dialogs).
inline constexpr int kTextosNiveles = 63238;

} // namespace fx::graphs

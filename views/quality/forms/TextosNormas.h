#pragma once
// The texts of the norm editor and the nominal voltage dialog, for the string table of the library they are
// linked into (fx::views::textosLibreria(), which also carries the filter dialogs' texts).

#include "views/shared/forms/TextosFiltros.h"

#include <vector>

namespace fx::quality {

const std::vector<fx::strings::Entry>& textosNormas();

inline constexpr int kTxtError = 300;
inline constexpr int kTxtAviso = 400;
inline constexpr int kTxtAceptar = 1310;
inline constexpr int kTxtCancelar = 1320;
inline constexpr int kTxtNormaDanyada = 30680;
inline constexpr int kTxtTensionInvalida = 30706;
inline constexpr int kTxtCamposVacios = 31504;
inline constexpr int kTxtMinimoExterior = 31505;
inline constexpr int kTxtMaximoExterior = 31506;
inline constexpr int kTxtSoloEnteros = 31507; // %1 the field's label, %2 the text refused

} // namespace fx::quality

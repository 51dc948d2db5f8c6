#pragma once
// The one string table of Gridmill.qlx: its own texts and those of the event-table settings dialogs.

#include "platform/strings.h"

namespace fx::tables {

const fx::strings::Table& textosGridmill();

inline constexpr int kTextoNombre = 0; // "Gridmill"
inline constexpr int kTextoAviso = 400;
inline constexpr int kTextoError = 300;
inline constexpr int kTextoNoEscrito = 30739; // "Cannot write the file"
inline constexpr int kTextoConfigurador = 40004;
inline constexpr int kTextoYaExiste = 40006;
inline constexpr int kTextoSinLensdock = 45002;
inline constexpr int kFuncionConfigurar = 20001;
inline constexpr int kTextoDividir = 50065; // "Divide by"
inline constexpr int kTextoFechaMuestra = 62000;
inline constexpr int kTextoLista = 62029;
// The title words of the THD and RMS tables.
inline constexpr int kTextoPalabraTHD = 50403;
inline constexpr int kTextoPalabraRMS = 50410;
inline constexpr int kTextoSinElementos = 40001;
inline constexpr int kTextoEjes = 40002;
inline constexpr int kTextoSelector = 40003; // "List selector"
inline constexpr int kFuncionSeleccionar = 20002;
inline constexpr int kTextoDescripcion = 50000;
// The levels dialog's six texts.
inline constexpr int kTextosNiveles = 63238;

} // namespace fx::tables

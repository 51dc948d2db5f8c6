#pragma once
// Fieldkit's string table.

#include <string>

namespace fx::strings {
class Table;
}

namespace fieldkit {

namespace txt {
inline constexpr int kError = 300;
inline constexpr int kCancelar = 1320;
inline constexpr int kParidad = 22002;
inline constexpr int kNinguna = 22003;
inline constexpr int kPar = 22004;
inline constexpr int kImpar = 22005;
inline constexpr int kBitsStop = 22006;
inline constexpr int kVelocidad = 22012;
inline constexpr int kPuerto = 22016;
inline constexpr int kAutodetectar = 22017;
inline constexpr int kBuscando = 22018;
inline constexpr int kNombreFichero = 22034;
inline constexpr int kDescargando = 22035;
inline constexpr int kSinEquipos = 22500;
} // namespace txt

const fx::strings::Table& texts();
std::string texto(int id);

} // namespace fieldkit

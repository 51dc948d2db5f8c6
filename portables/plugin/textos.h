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
inline constexpr int kFalloComunicacion = 22501;
inline constexpr int kFalloTransferencia = 22503;
inline constexpr int kVersion = 15002;
inline constexpr int kNumeroSerie = 22019;
inline constexpr int kFicheros = 22021;
inline constexpr int kInformacion = 22022;
inline constexpr int kNombre = 22024;
inline constexpr int kTamano = 22025;
inline constexpr int kCreado = 22026;
inline constexpr int kDescargar = 22028;
inline constexpr int kRefrescar = 22029;
inline constexpr int kSalir = 22030;
inline constexpr int kSeleccionarNombre = 22031;
inline constexpr int kFiltroXJ4 = 22032;
inline constexpr int kTituloXJ4 = 22051;
} // namespace txt

const fx::strings::Table& texts();
std::string texto(int id);

} // namespace fieldkit

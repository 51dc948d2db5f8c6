#pragma once
// The texts of the STD report tables and export packs, in the library's table (textos.h) with the catalogue's
// page and variable names the tables also show.

#include <cstddef>
#include <string>

namespace fx::stdfile {

// A text of the library's table as read into a buffer of `buffer` bytes.
std::string TextoInforme(int id, size_t buffer = 64);

// Cell texts.
inline constexpr int kTextoFecha = 1384;
inline constexpr int kTextoPeriodo = 1385;
inline constexpr int kTextoFase1 = 50100; // "Phase 1", "Phase 2", "Phase 3", "Phase III"
inline constexpr int kTextoTension = 50200;
inline constexpr int kTextoFrecuencia = 50211;
inline constexpr int kTextoHz = 50558; // of the unit texts
inline constexpr int kTextoTensionFase = 50400;
inline constexpr int kTextoCorrienteFase = 50401;
inline constexpr int kTextoVrms = 50402;
inline constexpr int kTextoTHD = 50403;
inline constexpr int kTextoIrms = 50404;
inline constexpr int kTextoFundamental = 50405;
inline constexpr int kTextoDesfase = 50406;
inline constexpr int kTextoArmonico = 50407;
inline constexpr int kTextoAmplitud = 50408;
inline constexpr int kTextoDesfaseGrados = 50409;
// Distortion labels: "THD (%):" / "d (%):", "THD (%Vn)" / "d (%Vn)", "THD (%In)" / "d (%In)".
inline constexpr int kTextoDistorsionS = 50412;
inline constexpr int kTextoDistorsionV = 50414;
inline constexpr int kTextoDistorsionI = 50416;
inline constexpr int kTextoEnergia = 50508;

// Export packs and their columns.
inline constexpr int kTextoDatosGenerales = 50219;
inline constexpr int kTextoUnidadV = 50511; // "Unit V", "Unit A", "Unit W"
inline constexpr int kTextoUnidadAN = 50589;
inline constexpr int kTextoArmonicosFase = 17007;
inline constexpr int kTextoArmonicosNeutro = 17025;
inline constexpr int kTextoInterarmonicosFase = 17041;

} // namespace fx::stdfile

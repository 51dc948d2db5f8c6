#pragma once
// The texts that brand the suite (product name, vendor, address, version), from the library Brandpack.qlx when it
// is installed. Brandpack exports "_CargarTexto" (FuncionTextoOEM): the text of a string id copied into a buffer
// of `capacidad` bytes with its terminating zero, answering the number of bytes copied (0: no such text).

#include <string>

extern "C" {
typedef int (*FuncionTextoOEM)(int id, char* buffer, int capacidad);
}

namespace fx::fluxara {

inline constexpr const char* kBibliotecaOEM = "Brandpack.qlx";
inline constexpr const char* kSimboloTextoOEM = "_CargarTexto";

namespace oem {
inline constexpr int kProducto = 22050;
inline constexpr int kVendedor = 22052;
inline constexpr int kDireccion = 22053;
inline constexpr int kTelefono = 22055;
inline constexpr int kFax = 22056;
inline constexpr int kVersion = 22057;
// Every caller reads into 80 characters.
inline constexpr int kLargoBuffer = 80;
} // namespace oem

// The product's own name and version, for the caption, the splash, the About box and --version when no OEM pack
// brands it.
inline constexpr const char* kProductoPropio = "Fluxara";
std::string VersionPropia(); // "Version 0.1"

// The OEM text of `id` as read into a buffer of `tamano` characters: at most tamano - 3 characters. Empty when
// Brandpack or the text is missing. The library is loaded and freed for every text.
std::string CargarTextoOEM(int id, int tamano = oem::kLargoBuffer);

// What brands the caption, the splash and the About box: the OEM text when Brandpack is installed; without it the
// product's own name and version (the other texts stay empty).
std::string TextoMarca(int id, int tamano = oem::kLargoBuffer);

} // namespace fx::fluxara

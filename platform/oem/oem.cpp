/*
 * Chooses the texts that brand the program. textoOEM loads Brandpack anew for each text and keeps
 * two failures apart: no value when the library cannot be loaded, an empty string when it has no
 * such text. TextoMarca falls back to the program's own texts only for the first.
 */
#include "platform/oem/oem.h"

#include "platform/loader.h"
#include "platform/strings.h"

#include <optional>
#include <vector>

namespace fx::fluxara {

std::string VersionPropia() { return std::string("Version ") + FLUXARA_VERSION; }

namespace {
// Nothing when Brandpack is not installed.
std::optional<std::string> textoOEM(int id, int tamano) {
    fx::loader::Library brandpack = fx::loader::Library::load(kBibliotecaOEM);
    if (!brandpack)
        return std::nullopt;
    // Also keeps tamano - 2 below from wrapping round as a size_t.
    if (tamano < 3)
        return std::string();
    auto* cargar = brandpack.entry<std::remove_pointer_t<FuncionTextoOEM>>(kSimboloTextoOEM);
    if (!cargar)
        return std::string();
    // Read whole, then cut by characters, so that a UTF-8 sequence is never split.
    constexpr int kCapacidad = 4096;
    std::vector<char> buffer(kCapacidad, '\0');
    const int n = cargar(id, buffer.data(), kCapacidad);
    if (n <= 0)
        return std::string();
    // Bounds n should the library answer more than the buffer holds: 5000 gives 4095.
    const std::string texto(buffer.data(), std::min(n, kCapacidad - 1));
    return fx::strings::fitBuffer(texto, static_cast<size_t>(tamano) - 2);
}
} // namespace

std::string CargarTextoOEM(int id, int tamano) { return textoOEM(id, tamano).value_or(std::string()); }

std::string TextoMarca(int id, int tamano) {
    if (auto texto = textoOEM(id, tamano))
        return *texto;
    if (tamano < 3)
        return {};
    const std::string propio = id == oem::kProducto ? kProductoPropio : id == oem::kVersion ? VersionPropia() : "";
    return fx::strings::fitBuffer(propio, static_cast<size_t>(tamano) - 2);
}

} // namespace fx::fluxara

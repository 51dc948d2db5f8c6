/*
 * Builds the program's version text and fetches numbered texts from a separately loaded brand
 * library, giving an empty string when that library, its function or the text is missing.
 */
#include "main/oem.h"

#include "platform/loader.h"
#include "platform/strings.h"

#include <vector>

namespace fx::fluxara {

std::string VersionPropia() { return std::string("Version ") + FLUXARA_VERSION; }

std::string CargarTextoOEM(int id, int tamano) {
    // Under 3, the limit tamano - 2 used below would be 0 or wrap round as size_t to a huge
    // number.
    if (tamano < 3)
        return {};
    fx::loader::Library brandpack = fx::loader::Library::load(kBibliotecaOEM);
    auto* cargar = brandpack ? brandpack.entry<std::remove_pointer_t<FuncionTextoOEM>>(kSimboloTextoOEM) : nullptr;
    if (!cargar)
        return {};
    // Read whole, then cut by characters, so that a UTF-8 sequence is never split.
    constexpr int kCapacidad = 4096;
    std::vector<char> buffer(kCapacidad, '\0');
    const int n = cargar(id, buffer.data(), kCapacidad);
    if (n <= 0)
        return {};
    // A reported length of 5000 copies 4095 characters, never past the buffer.
    const std::string texto(buffer.data(), std::min(n, kCapacidad - 1));
    return fx::strings::fitBuffer(texto, static_cast<size_t>(tamano) - 2);
}

} // namespace fx::fluxara

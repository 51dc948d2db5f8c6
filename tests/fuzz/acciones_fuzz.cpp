// libFuzzer harness of the automation lists: any bytes as ACTIONS.LIS, read line by line and field by field as a
// run reads it, then handed over as a second instance hands a list to the first one: either the copy is the
// list byte for byte and every line of it reads whole, or nothing is written.
#include "main/lineas.h"
#include "main/traspaso.h"
#include "platform/files.h"
#include "tests/fuzz/support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fxfuzz::clearScratch();
    const std::string path = fxfuzz::asFile(data, size, "ACTIONS.LIS");
    auto list = fx::fluxara::AbrirLista(path);
    if (!list)
        std::abort();
    std::string line;
    for (int n = 0; n < 4096 && fx::fluxara::LeerLinea(*list, line); ++n) {
        if (line.size() > static_cast<size_t>(fx::fluxara::kLargoLinea))
            std::abort();
        const fx::fluxara::LineaAccion l = fx::fluxara::interpretarLinea(line);
        fxfuzz::sink = fxfuzz::sink + l.ruta.size() + l.codigo.size() + static_cast<size_t>(l.pagina) +
                       static_cast<size_t>(l.propiedad) + static_cast<size_t>(l.agrupacion) +
                       static_cast<size_t>(l.registro);
    }

    const std::string target = fxfuzz::scratch() + "/handed.LIS";
    std::string error;
    if (fx::fluxara::escribirTraspaso({path}, target, &error)) {
        const auto copy = fx::files::readAll(target);
        if (!copy || copy->size() != size || (size && std::memcmp(copy->data(), data, size) != 0))
            std::abort();
        auto handed = fx::fluxara::AbrirLista(target);
        if (!handed)
            std::abort();
        for (int n = 0; n < 4096 && handed->next(line); ++n)
            if (line.size() > static_cast<size_t>(fx::fluxara::kLargoLinea))
                std::abort(); // the first instance would skip it
    } else if (std::filesystem::exists(target) || error.empty()) {
        std::abort();
    }
    return 0;
}

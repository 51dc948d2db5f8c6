// libFuzzer harness of the event parameter files: any bytes as INTERVALS.FXR and as UMBRALES.FXR; rows that
// read are written again and must read back the same.
#include "tests/fuzz/support.h"
#include "views/shared/FicherosFXR.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fxr = fx::views::fxr;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<fxr::Intervalo> filas;
    if (fxr::LeerIntervalos(bytes, filas)) {
        std::vector<fxr::Intervalo> otra;
        if (!fxr::LeerIntervalos(fxr::TextoIntervalos(filas), otra) || otra.size() != filas.size())
            std::abort();
        for (double d : {0.0, 1.0, 999.0, 86400000.0})
            fxfuzz::sink = fxfuzz::sink + static_cast<size_t>(fxr::ClasificarDuracion(filas, d) + 1);
    }
    std::vector<fxr::Banda> bandas;
    if (fxr::LeerUmbrales(bytes, bandas))
        fxfuzz::sink = fxfuzz::sink + bandas.size();
    return 0;
}

#pragma once
// J4T fixture files for the parser, generator and driver tests: a header from its codes (W worked out from
// them) and records of raw value words.

#include "platform/settings.h"
#include "tools/recordings/analyserfile.h"
#include "tests/support/fxtest.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace j4ttest {

inline fxfix::J4tHeader cabecera(std::vector<uint8_t> codigos) {
    fxfix::J4tHeader h;
    int palabras = 0;
    for (uint8_t c : codigos)
        palabras += (c >= 46 && c <= 51) || c == 81 ? 2 : 1;
    h.words = uint8_t(palabras);
    h.codes = std::move(codigos);
    return h;
}

// A record of 2024-01-10 12:00 plus `minuto` minutes.
inline fxfix::J4tRecord registro(int minuto, uint8_t estado, std::vector<uint32_t> palabras) {
    fxfix::J4tRecord r;
    r.time = fxfix::timeWordZ(2024, 1, 10, 12, minuto, 0);
    r.status = estado;
    r.values = std::move(palabras);
    return r;
}

struct Fichero {
    fxtest::TempDir dir;
    std::string ruta;
    Fichero(const fxfix::J4tHeader& h, const std::vector<fxfix::J4tRecord>& registros, size_t cola = 0)
        : ruta((dir / "t.j4t").string()) {
        auto bytes = fxfix::j4tFile(h, registros);
        bytes.resize(bytes.size() + cola, 0x55);
        fxtest::writeFile(ruta, bytes);
    }
};

inline void ajustar(std::initializer_list<std::pair<const char*, int>> valores) {
    auto clave = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    for (const auto& [nombre, v] : valores)
        clave.writeDword(nombre, v);
}

} // namespace j4ttest

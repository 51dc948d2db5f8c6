#pragma once
// Data files of the suite (norms, filters) in the tests' data folder, under any case of their names.

#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <filesystem>
#include <string>

namespace fxtest {

inline void borrarDatos(const std::string& nombre) {
    for (std::string r; !(r = fx::files::resolve(fx::files::dataFolder(), nombre)).empty();)
        std::filesystem::remove(r);
}

// "<missing>" when there is none.
inline std::string leerDatos(const std::string& nombre) {
    const std::string r = fx::files::resolve(fx::files::dataFolder(), nombre);
    return r.empty() ? std::string("<missing>") : readText(r);
}

inline void escribirDatos(const std::string& nombre, const std::string& bytes) {
    writeText(std::filesystem::path(fx::files::dataFolder()) / nombre, bytes);
}

} // namespace fxtest

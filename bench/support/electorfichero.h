#pragma once
// A chooser of the advanced export that answers every step at once: the file `ruta`, the default format, OK
// to every dialog.

#include "views/export/Elector.h"

#include <filesystem>
#include <optional>
#include <string>

namespace fxbench {

class ElectorFichero : public fx::exportar::Elector {
public:
    explicit ElectorFichero(const std::string& nombre)
        : ruta((std::filesystem::temp_directory_path() / nombre).string()) {}
    std::optional<std::string> fichero(const fx::exportar::PeticionFichero&) override { return ruta; }
    std::optional<fx::exportar::Formato> formato() override { return fx::exportar::Formato{}; }
    bool niveles(TTWLevels&, TValorMultiple*) override { return true; }
    bool flicker(int&, int&, int&) override { return true; }
    bool ajustes(QDialog&) override { return true; }
    std::string ruta;
};

} // namespace fxbench

#pragma once
// The program as a user starts it over recordings: its main window shown as a desktop shows it, its start-up
// events run, its dialogs answered by the conductor.

#include "main/TFluxaraWin.h"
#include "main/nucleo.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "tools/pilot/Piloto.h"

#include <QSize>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace fxshipped {

// The user's settings of the program.
inline fx::settings::Key clave() {
    return fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
}

// The program folder of the build made the program's, with the welcome wizard turned off; the first of
// `ficheros` (by default what the STD graphs and tables need) that is not built, empty when all are.
inline std::string prepararPrograma(std::initializer_list<const char*> ficheros = {
                                        "fluxara", "Plotmill.qlx", "Gridmill.qlx", "Rekord.qlx", "Varlens.qlx",
                                        "Picklens.qlx", "Lensdock.qlx", "Fluxchart.so", "Graf.feg"}) {
    for (const char* f : ficheros)
        if (!std::filesystem::exists(std::filesystem::path(FXTEST_BIN_DIR) / f)) return f;
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    clave().writeDword("NOVERWIZZARD", 1);
    return {};
}

struct Sesion {
    Sesion(const std::vector<std::string>& ficheros, QSize tamano) : principal(ficheros, componentes, 0) {
        if (!principal.construida()) return;
        principal.resize(tamano);
        principal.show();
        fx::pilot::procesar();
    }
    fx::fluxara::Componentes componentes;
    fx::pilot::Conductor conductor;
    TFluxaraWin principal;
};

} // namespace fxshipped

#pragma once
// The program as a user starts it over recordings: its main window shown as a desktop shows it, its start-up
// events run, its dialogs answered by the conductor.

#include "main/TFluxaraWin.h"
#include "main/nucleo.h"
#include "tools/pilot/Piloto.h"

#include <QSize>

#include <string>
#include <vector>

namespace fxshipped {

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

#include "main/excepciones.h"

#include "main/textos.h"

namespace fx::fluxara {

AvisoExcepcion componerAviso(const TSYExcepcion& e) {
    return fx::driver::componerAviso(e, textos(), txt::kError);
}

void MostrarExcepcion(const TSYExcepcion& excepcion) {
    fx::driver::mostrarAviso(componerAviso(excepcion));
}

} // namespace fx::fluxara

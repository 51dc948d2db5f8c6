/*
 * Composes the warning for an exception from the program's string table and shows it; the overload
 * for a file adds the path only when it is not empty.
 */
#include "main/excepciones.h"

#include "main/textos.h"

namespace fx::fluxara {

AvisoExcepcion componerAviso(const TSYExcepcion& e) {
    return fx::driver::componerAviso(e, textos(), txt::kError);
}

void MostrarExcepcion(const TSYExcepcion& excepcion) {
    fx::driver::mostrarAviso(componerAviso(excepcion));
}

void MostrarExcepcion(const TSYExcepcion& excepcion, const std::string& fichero) {
    AvisoExcepcion aviso = componerAviso(excepcion);
    if (!fichero.empty())
        aviso.texto += "\n" + fichero;
    fx::driver::mostrarAviso(aviso);
}

} // namespace fx::fluxara

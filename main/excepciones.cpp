#include "main/excepciones.h"

#include "main/textos.h"
#include "platform/messages.h"

namespace fx::fluxara {

AvisoExcepcion componerAviso(const TSYExcepcion& e) {
    return fx::driver::componerAviso(e, textos(), txt::kError);
}

void MostrarExcepcion(const TSYExcepcion& excepcion) {
    AvisoExcepcion aviso = componerAviso(excepcion);
    if (aviso.mostrar)
        fx::messages::show(aviso.texto, aviso.titulo, fx::messages::Kind::Warning, fx::messages::Buttons::Ok);
}

} // namespace fx::fluxara

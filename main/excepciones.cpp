#include "main/excepciones.h"

#include "main/textos.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace fx::fluxara {

namespace {
// The buffers the texts were read into: captions 98, advice texts 198 bytes.
constexpr size_t kTitulo = 98;
constexpr size_t kConsejo = 198;

std::string titulo(int id) { return textos().load(id, kTitulo); }
std::string consejo(int id) { return textos().load(id, kConsejo); }
} // namespace

AvisoExcepcion componerAviso(const TSYExcepcion& e) {
    AvisoExcepcion aviso;
    auto conConsejo = [&](int idTitulo, int idConsejo) {
        aviso.titulo = titulo(idTitulo);
        aviso.texto = e.DescripcionError + consejo(idConsejo);
    };
    switch (e.Codigo) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
        conConsejo(57001, 57000);
        break;
    case 3:
        conConsejo(57003, 57002);
        break;
    case 7:
        conConsejo(57005, 57004);
        break;
    case 8:
        conConsejo(57007, 57006);
        break;
    case 9:
        conConsejo(57009, 57008);
        break;
    case 10:
        conConsejo(57012, 57011);
        break;
    case 13:
        conConsejo(57009, 57010);
        break;
    case 14:
        aviso.titulo = titulo(txt::kError);
        aviso.texto = e.DescripcionError;
        break;
    case 100:
        aviso.mostrar = false;
        break;
    default:
        aviso.titulo = titulo(57019);
        aviso.texto = consejo(57013) + fx::numbers::formatInt(e.IdObj) + consejo(57014) + e.NombreDll +
                      consejo(57015) + e.Descripcion + consejo(57016) + fx::numbers::formatInt(e.Codigo) +
                      consejo(57017) + e.NombreFuncion + consejo(57018) + e.Nemotecnico + "," +
                      e.DescripcionError;
        break;
    }
    return aviso;
}

void MostrarExcepcion(const TSYExcepcion& excepcion) {
    AvisoExcepcion aviso = componerAviso(excepcion);
    if (aviso.mostrar)
        fx::messages::show(aviso.texto, aviso.titulo, fx::messages::Kind::Warning, fx::messages::Buttons::Ok);
}

} // namespace fx::fluxara

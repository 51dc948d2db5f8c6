/*
 * Builds the driver object, registers its commands and empties it again, so that each load starts
 * from the created state.
 */
#include "drivers/std/plugin/TDFicheroSTD.h"

#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/textos.h"

namespace fx::rekord {

TDFicheroSTD::TDFicheroSTD(void* servidor) : TDFichero(servidor, textos(), 0) {
    SalvarVariables();
    GenerarListaComandos();
}

TDFicheroSTD::~TDFicheroSTD() = default;

TFileGen* TDFicheroSTD::Generador() const { return generador_.get(); }

int TDFicheroSTD::GenerarListaComandos() {
    fx::filedriver::registrar(*this, fx::filedriver::servicios(fx::filedriver::kOrdenSTD, "STD"));
    return 0;
}

void TDFicheroSTD::Descargar() {
    // TipoObjeto returns to 0 too, so a failed load keeps no earlier kind.
    generador_.reset();
    VaciarTablas();
    informes_.Vaciar();
    TipoObjeto = 0;
}

} // namespace fx::rekord

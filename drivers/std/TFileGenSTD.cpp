/*
 * Turns one STD file into a published logical table. The constructor loads the reader, sorts the
 * records of an event file, then builds the catalogue from the header and publishes it. The other
 * methods hand out what the constructor set up or read a setting.
 */
#include "drivers/std/TFileGenSTD.h"

#include "drivers/std/TFileSTD.h"
#include "drivers/std/stdqueries.h"
#include "drivers/std/stdreads.h"
#include "platform/numbers.h"

TFileGenSTD::TFileGenSTD(const std::string& ruta) : fichero_(std::make_unique<TFileSTD>(0, ruta)) {
    // A failed load raises here and leaves the constructor, so no catalogue is built or published
    // from it.
    fichero_->CargarFichero(ruta);
    if (fichero_->EsFicheroEventos())
        fichero_->OrdenarRegistros();
    catalogo_ = fx::stdfile::TCatalogoSTD::Construir(*fichero_, LeerIgnorarCalculadas());
    catalogo_.Publicar(tabla, fichero_->DameNombre() + "-" + fx::numbers::formatInt(fichero_->DameTag()));
}

TFileGenSTD::~TFileGenSTD() = default;

void TFileGenSTD::ModLecturasArmonicas(std::unique_ptr<fx::stdfile::LecturasArmonicas> lecturas) {
    lecturasArmonicas_ = std::move(lecturas);
}

TFileMem* TFileGenSTD::DameFichero() { return fichero_.get(); }

TFileMem* TFileGenSTD::ModFichero(TFileMem* fichero) {
    std::unique_ptr<TFileMem> dado(fichero);
    if (auto* lector = dynamic_cast<TFileSTD*>(dado.get())) {
        dado.release();
        fichero_.reset(lector);
    }
    return fichero_.get();
}

// Any non-zero setting makes the catalogue leave out its calculated variables.
bool TFileGenSTD::LeerIgnorarCalculadas() { return fx::stdfile::LeerAjuste("IGNORARCALCULADAS") != 0; }

int TFileGenSTD::LeerPrioridadArmonicos() { return fx::stdfile::LeerAjuste("ARMPRIORITY"); }

void TFileGenSTD::DescribirCabecera(TValorMultiple& resultado) const { fichero_->ListarCabecera(resultado); }

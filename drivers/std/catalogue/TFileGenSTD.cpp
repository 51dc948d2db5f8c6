#include "drivers/std/catalogue/TFileGenSTD.h"

#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/harmonics/stdharmreads.h"
#include "drivers/std/catalogue/stdqueries.h"
#include "drivers/std/series/stdreads.h"
#include "platform/numbers.h"

TFileGenSTD::TFileGenSTD(const std::string& ruta) : fichero_(std::make_unique<TFileSTD>(0, ruta)) {
    fichero_->CargarFichero(ruta);
    // Its exception (a transformer value of 0) leaves the constructor as the reader's do. It reads the records
    // when asked, so an event file's are analysed in their sorted order.
    analisis_ = fx::stdfile::AnalisisOndas::Crear(*fichero_);
    if (fichero_->EsFicheroEventos())
        fichero_->OrdenarRegistros();
    catalogo_ = fx::stdfile::TCatalogoSTD::Construir(*fichero_, LeerIgnorarCalculadas());
    catalogo_.Publicar(tabla, fichero_->DameNombre() + "-" + fx::numbers::formatInt(fichero_->DameTag()));
    lecturasArmonicas_ = std::make_unique<fx::stdfile::LecturasArmonicasSTD>();
}

TFileGenSTD::~TFileGenSTD() = default;

void TFileGenSTD::ModLecturasArmonicas(std::unique_ptr<fx::stdfile::LecturasArmonicas> lecturas) {
    lecturasArmonicas_ = std::move(lecturas);
}

const TArmonicos* TFileGenSTD::DameArmonicos() const { return analisis_ ? &analisis_->Armonicos() : nullptr; }

TFileMem* TFileGenSTD::DameFichero() { return fichero_.get(); }

TFileMem* TFileGenSTD::ModFichero(TFileMem* fichero) {
    // The reader held, given back, is kept: taking it again would delete it under the generator.
    if (fichero && fichero == fichero_.get())
        return fichero_.get();
    std::unique_ptr<TFileMem> dado(fichero);
    if (auto* lector = dynamic_cast<TFileSTD*>(dado.get())) {
        dado.release();
        // The analysis answers for the file it was made of, as the catalogue does.
        if (analisis_)
            analisis_->Conservar(std::move(fichero_));
        fichero_.reset(lector);
        // Another reader's stamps, even at the same address.
        tiemposDe_ = nullptr;
        tiempos_.reset(); // answers that read the old block keep it
    }
    return fichero_.get();
}

bool TFileGenSTD::LeerIgnorarCalculadas() { return fx::stdfile::LeerAjuste("IGNORARCALCULADAS") != 0; }

int TFileGenSTD::LeerPrioridadArmonicos() { return fx::stdfile::LeerAjuste("ARMPRIORITY"); }

void TFileGenSTD::DescribirCabecera(TValorMultiple& resultado) const { fichero_->ListarCabecera(resultado); }

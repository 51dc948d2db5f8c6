#include "framework/viewers/Lensbase/Referencia.h"

#include "framework/driver/DrivFlex.h"
#include "framework/viewers/Lensbase/Excepciones.h"

namespace fx::viewers {

Referencia::Referencia(DrivFlex* objeto) : objeto_(objeto) {
    if (objeto_) objeto_->IncRef();
}

// An object whose destructor fails is shown failing; nothing leaves a destructor.
Referencia::~Referencia() {
    protegido([&] { soltar(); });
}

void Referencia::soltar() {
    DrivFlex* objeto = objeto_;
    objeto_ = nullptr;
    if (objeto && objeto->DecRef()) delete objeto;
}

} // namespace fx::viewers

#pragma once
// The generator of a format of standard records (J4M, J4I): the records in file order as the standard series
// read them, derived again when the generator takes another parser, and the units of their voltages, currents
// and powers, in the format's texts.

#include "drivers/analyser/common/unidades.h"
#include "drivers/analyser/j4m/estandar.h"
#include "drivers/common/TFileGen.h"

#include <memory>
#include <vector>

namespace fx::j4m {

template <class Parser, const fx::strings::Table& (*textos)()>
class TFileGenEstandar : public TFileGenFormato<Parser> {
public:
    using Unidad = fx::j4m::Unidad;
    Unidad UnidadTension(const fx::analyser::Ajustes& a) const { return fx::j4m::UnidadTension(textos(), a); }
    Unidad UnidadCorriente(const fx::analyser::Ajustes& a) const {
        return fx::j4m::UnidadCorriente(textos(), fuente(), a);
    }
    Unidad UnidadPotencia(const fx::analyser::Ajustes& a) const {
        return fx::j4m::UnidadPotencia(textos(), fx::analyser::kTextosPotencia, a.UNIDADW, fuente().P);
    }

protected:
    explicit TFileGenEstandar(std::unique_ptr<Parser> fichero) : TFileGenFormato<Parser>(std::move(fichero)) {}

    void Renovar() override { punteros_ = Punteros(this->fichero_->DameRegistros()); }
    Fuente fuente() const { return FuenteDe(punteros_, this->fichero_->TieneNeutro()); }

    std::vector<const TRegJ4m*> punteros_; // the records in order, as the standard series read them
};

} // namespace fx::j4m

#pragma once
// The J4I parser: a J4I file is a sequence of self-describing harmonics records of 1000 or 1800 bytes. Records
// with a wrong check byte are skipped; a file with an implausible record, or with no sound record at all, is
// refused; every record is brought to one current and one power scale.

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/j4i/TRegJ4i.h"
#include "drivers/analyser/common/TFileRegistros.h"
#include "drivers/analyser/j4i/textos.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TValorMultiple;

namespace fx::j4i {

// The sound records of a file's bytes. 50009 (category 13) for less than one record, a record kind or current
// scale other than 0 and 1, a record that fails the record check while another whole record follows it, or
// no sound record; a trailing partial record is ignored. Nothing is kept on a failure.
fx::analyser::Fallo LeerRegistros(std::span<const uint8_t> bytes, std::vector<TRegJ4i>& registros, bool& neutro);

} // namespace fx::j4i

class TFileJ4i final : public fx::analyser::TFileRegistros<TFileJ4i, TRegJ4i, fx::harmonix::textos> {
public:
    static constexpr uint8_t kFormato = 2;

    using TFileRegistros::TFileRegistros;
    ~TFileJ4i() override;

    TValor* DameValor(int registro, int variable) const override;
    // 445 or 829 by the record's kind; 0 outside the records.
    int DameNumeroVariables(int registro) const override;
    // 1000 or 1800; -1 outside the records.
    int DameSizeRegistro(int registro) const override;
    void ModValor(int registro, int variable, const TValor* valor) override;

    // The same load, telling the failure instead of raising it; no records are kept after one.
    fx::analyser::Fallo Cargar(const std::string& nombre);
    // What the last load of `ruta` left out (the bytes of records cut short or failing their check) under the
    // file's name; empty when every byte was read.
    std::string AvisoCarga(const std::string& ruta) const;

    // Field `tipo` of record `registro` into `valor`; false (valor unchanged) when either is out of range.
    bool ObtValor(int registro, int tipo, TValor* valor) const;
    // The longest period [field 6]; -1 without records.
    int DamePeriodoMaximo() const;
    bool TieneNeutro() const { return neutro_; }
    const std::vector<TRegJ4i>& DameRegistros() const { return registros_; }
    // The file listing of command 10019: ten texts without terminators.
    void DameInfoCabecera(TValorMultiple* resultado) const;

private:
    void vaciar();

    bool neutro_ = false;
};

#pragma once
// The J4M parser: a J4M file is a plain sequence of 200-byte standard records. Loads them all, refuses a file
// with a corrupt record, and brings every record to one current and one power scale.

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/j4m/TRegJ4m.h"
#include "drivers/analyser/common/TFileRegistros.h"
#include "drivers/analyser/j4m/textos.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TValorMultiple;

namespace fx::j4m {

// The records of a file's bytes: 50010 (category 9) for less than one record, 50009 (category 13) for a corrupt
// record that is not the last; bytes after the last whole record are ignored. `neutro` tells whether any record
// says the file carries the neutral current. Nothing is kept on a failure.
fx::analyser::Fallo LeerRegistros(std::span<const uint8_t> bytes, std::vector<TRegJ4m>& registros, bool& neutro);

} // namespace fx::j4m

class TFileJ4m final : public fx::analyser::TFileRegistros<TFileJ4m, TRegJ4m, fx::meanfile::textos> {
public:
    static constexpr uint8_t kFormato = 0;

    using TFileRegistros::TFileRegistros;
    ~TFileJ4m() override;

    TValor* DameValor(int registro, int variable) const override;
    int DameNumeroVariables(int) const override { return TRegJ4m::kCampos; }
    int DameSizeRegistro(int) const override { return TRegJ4m::kBytes; }
    void ModValor(int registro, int variable, const TValor* valor) override;

    // The same load, telling the failure instead of raising it; no records are kept after one.
    fx::analyser::Fallo Cargar(const std::string& nombre);
    // What the last load of `ruta` left out under the file's name; empty when every byte was read.
    std::string AvisoCarga(const std::string& ruta) const;

    // The field operations; a field type outside 1-56 raises category 7, 50005 with the operation's name.
    void CalcularSizeNumeroTipo(int tipo, int* tamanyo, int* numero, int* clase) const;
    void CazarValor(const TRegJ4m* registro, int tipo, TValor* valor) const;
    void MemorizarValor(TRegJ4m* registro, int tipo, const TValor* valor);

    // Field `tipo` of record `registro` into `valor`; false (nothing read) when either is out of range.
    bool ObtValor(int registro, int tipo, TValor* valor) const;
    // The longest period [field 6]; -1 without records.
    int DamePeriodoMaximo() const;
    bool TieneNeutro() const { return neutro_; }
    const std::vector<TRegJ4m>& DameRegistros() const { return registros_; }
    // The file listing of command 10019: ten texts without terminators.
    void DameInfoCabecera(TValorMultiple* resultado) const;

private:
    void vaciar();

    bool neutro_ = false;
};

#pragma once
// The GGM parser: a GGM file is a Gaugon log of energy-meter tests, one text line of 22 comma-separated fields per
// test. Lines end at LF with an optional CR before it; a last piece without a line end, and a line whose fixed
// fields are out of step, are left out and told. Each field keeps at most its room's characters.

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/common/TFileRegistros.h"
#include "drivers/analyser/ggm/textos.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TValor;
class TValorMultiple;

class TRegGGM final : public TRegistroFichero {
public:
    static constexpr int kCampos = 22;
    // The characters a field keeps (its room less the terminator).
    static int Capacidad(int campo);
    // Fields 1-22 as taken from the line, trailing spaces included.
    std::array<std::string, kCampos> Campos;
};

namespace fx::ggm {

// The records of a file's bytes, a leading byte-order mark skipped, blank lines passed over: 50009 (category 13)
// when no line is complete and in step. `omitidos`: the lines out of step and the bytes of a last piece without
// its line end.
fx::analyser::Fallo LeerRegistros(std::span<const uint8_t> bytes, std::vector<TRegGGM>& registros,
                                  fx::analyser::Omitidos* omitidos = nullptr);
// Field `campo` as the parser offers it: leading spaces removed, " " when nothing is left.
std::string Texto(const TRegGGM& r, int campo);
// The sort key order of field `campo`: field 1 by year (99 first), month, day, hour, minute, second; any other
// field in unsigned byte order.
bool Antes(const TRegGGM& a, const TRegGGM& b, int campo);

} // namespace fx::ggm

class TFileGGM final : public fx::analyser::TFileRegistros<TFileGGM, TRegGGM, fx::meterlog::textos> {
public:
    static constexpr uint8_t kFormato = 5;

    using TFileRegistros::TFileRegistros;
    ~TFileGGM() override;

    // In the current sort order.
    const TRegGGM* DameRegistro(int registro) const override;
    TValor* DameValor(int, int) const override { return nullptr; }
    int DameNumeroVariables(int) const override { return TRegGGM::kCampos; }
    int DameSizeRegistro(int) const override { return 225; }
    // Takes a TRegGGM; anything else is dropped.
    void AfegRegistro(std::unique_ptr<TRegistroFichero> registro) override;
    void ModValor(int registro, int variable, const TValor* valor) override;
    // That warning's text, empty when the whole file was read.
    std::string AvisoCarga(const std::string& ruta) const;

    fx::analyser::Fallo Cargar(const std::string& nombre);

    // Width of field `variable` in a line (-1: up to the next comma); outside 1-22 category 7, 50005.
    void CalcularSizeNumeroTipo(int variable, int* tamanyo, int* ancho, int* tipo) const;
    // The text of a field (Texto) into `valor`; `valor` is left as it is outside the records or fields 1-22.
    void ObtValor(int registro, int variable, TValor* valor) const;
    // The text of a field, or empty outside the records or fields 1-22.
    std::string DameTexto(int registro, int variable) const;
    // Puts the records in the order of field `variable` (ties in file order); each order is worked out once.
    void OrdenarRegistros(int variable);
    // The file listing of command 10019: eight texts without terminators.
    void DameInfoCabecera(TValorMultiple* resultado) const;

private:
    void vaciar();

    fx::analyser::Omitidos omitidos_;
    std::vector<int> orden_;                    // the current order
    std::array<std::vector<int>, TRegGGM::kCampos + 1> ordenes_; // by field, once worked out
};

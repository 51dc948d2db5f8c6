#pragma once
// What the STD reader derives from a loaded file besides its values: the descriptor index of each record code,
// unit powers, and the texts of the header listing. Pure functions; the queries themselves are TFileSTD's.

#include <cstdint>
#include <string>
#include <vector>

class TCabSTD;
class TValor;

namespace fx::stdfile {

// The suite's key under HKCU.
inline constexpr const char* kClaveFluxara = "Software\\Tessaly\\Fluxara";

// A REG_DWORD of that key read over 0, the key created when missing; a missing value is created as 0 and a
// present one is never rewritten.
int32_t LeerAjuste(const char* nombre);

// The record descriptor index of every record code, worked out once per file: look-ups by code are then O(1)
// for every record of a series.
class IndiceCodigos {
public:
    IndiceCodigos() = default;
    explicit IndiceCodigos(const TCabSTD& cabecera);

    // First record descriptor that is not an array (type 0xE) with this 12-bit code; -1 when none.
    int Codigo(int codigo) const;
    // First array descriptor (type 0xE) with this 8-bit sub-code; -1 when none.
    int Array(int subcodigo) const;
    bool TieneCodigo(int codigo) const { return Codigo(codigo) >= 0; }
    bool TieneArray(int subcodigo) const { return Array(subcodigo) >= 0; }

private:
    std::vector<int32_t> codigos_; // 4096 entries, or none before a load
    std::vector<int32_t> arrays_;  // 256 entries
};

// A power of ten raised to the engineering step it is shown in: -6 below -6, -3 for -5 and -4, 0 for -2 and -1,
// 3 for 1 and 2, 6 for 4 and 5; any other exponent (the absent 1000 included) unchanged.
int AjustarExponente(int exponente);

// Whether the header listing leaves a header code out: the out-of-limits thresholds without `fueraDeLimites`,
// the technical codes without `detallado`.
bool OcultarValorCabecera(int codigo, bool detallado, bool fueraDeLimites);

// The listing's text of a header value (type as the header keeps it), with the base year of the file for the
// time words. Arrays (type 0xE000) have no text.
std::string FormatearValorCabecera(const TValor& valor, int codigo, int anyoBase);

} // namespace fx::stdfile

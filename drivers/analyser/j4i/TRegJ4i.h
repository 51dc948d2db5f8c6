#pragma once
// One harmonics record of the XJ4 analyser: the standard record, then one cycle of samples of the three phase
// voltages and currents (64 or 128 per channel by the record kind), the sample factors and a check byte.

#include "drivers/analyser/j4m/TRegJ4m.h"

#include <cstdint>

class TValor;

class TRegJ4i : public TRegJ4m {
public:
    // Kind 0: 64 samples per channel in 1000 bytes; kind 1: 128 in 1800.
    static constexpr int kMaxMuestras = 128;

    int DameMuestras() const { return Tipo == 1 ? 128 : Tipo == 0 ? 64 : 0; }
    int DameCampos() const { return Tipo == 1 ? 829 : Tipo == 0 ? 445 : 0; }
    int DameBytes() const { return Tipo == 1 ? 1800 : Tipo == 0 ? 1000 : -1; }
    int DameBytesBloque() const { return Tipo == 1 ? 51 : Tipo == 0 ? 19 : 0; }

    // Samples of channel c: 0-2 the voltages of phases 1-3, 3-5 the currents; -1 outside the record's range.
    int DameMuestra(int canal, int i) const;
    void ModMuestra(int canal, int i, int16_t v);
    int DameOndaTension1(int i) const { return DameMuestra(0, i); }
    int DameOndaCorriente1(int i) const { return DameMuestra(3, i); }
    int DameOndaTension2(int i) const { return DameMuestra(1, i); }
    int DameOndaCorriente2(int i) const { return DameMuestra(4, i); }
    int DameOndaTension3(int i) const { return DameMuestra(2, i); }
    int DameOndaCorriente3(int i) const { return DameMuestra(5, i); }
    // A byte of the block; 0 outside it.
    int DameBloque(int i) const;
    void ModBloque(int i, uint8_t b);

    int32_t Numerador = 0;       // voltage ratio numerator
    int32_t Denominador = 0;     // voltage ratio denominator
    int32_t FactorCorriente = 0; // current sample factor
    uint8_t Check = 0;

private:
    int16_t muestras_[6][kMaxMuestras] = {};
    uint8_t bloque_[51] = {};
};

namespace fx::j4i {

using Campo = fx::j4m::Campo;

// Fields 1 to the record kind's count (445 or 829); false outside, or for a kind other than 0 and 1.
bool CalcularSizeNumeroTipo(int tipo, int clase, Campo& campo);
bool CazarValor(const TRegJ4i& registro, int tipo, TValor& valor);
bool MemorizarValor(TRegJ4i& registro, int tipo, const TValor& valor);

// The record's bytes (kind byte at 12, 0 or 1) field by field.
void Decodificar(const uint8_t* p, TRegJ4i& registro);
// The 8-bit sum of the record's bytes, its check byte included, is 0xFE.
bool CheckCorrecto(const uint8_t* p, int bytes);

} // namespace fx::j4i

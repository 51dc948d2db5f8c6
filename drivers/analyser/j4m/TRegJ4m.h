#pragma once
// One standard record of the XJ4 analyser (the 200 bytes of a J4M record, also the first 200 of a J4I record):
// fields 1-56 as decoded, with the accessors of its groups.

#include "drivers/common/TFileMem.h"

#include <cstdint>

class TValor;

class TRegJ4m : public TRegistroFichero {
public:
    static constexpr int kCampos = 56;
    static constexpr int kBytes = 200;

    // Groups of values (fields 10 + k).
    int DameCodigo(int i) const;        // fields 2-4, 0-255
    void ModCodigo(int i, uint8_t c);
    int DameReservado(int i) const;     // field 9, 0-255
    void ModReservado(int i, uint8_t c);
    int DameTension(int i) const { return valor(i, 0, 4); }
    void ModTension(int i, int v) { mod(i, 0, 4, v); }
    int DameTensionMax(int i) const { return valor(i, 4, 3); }
    void ModTensionMax(int i, int v) { mod(i, 4, 3, v); }
    int DameTensionMin(int i) const { return valor(i, 7, 3); }
    void ModTensionMin(int i, int v) { mod(i, 7, 3, v); }
    int DameCorriente(int i) const { return valor(i, 10, 4); }
    void ModCorriente(int i, int v) { mod(i, 10, 4, v); }
    int DameCorrienteMax(int i) const { return valor(i, 14, 3); }
    void ModCorrienteMax(int i, int v) { mod(i, 14, 3, v); }
    int DameCorrienteMin(int i) const { return valor(i, 17, 3); }
    void ModCorrienteMin(int i, int v) { mod(i, 17, 3, v); }
    int DamePotActiva(int i) const { return valor(i, 20, 4); }
    void ModPotActiva(int i, int v) { mod(i, 20, 4, v); }
    int DamePotReactivaL(int i) const { return valor(i, 24, 4); }
    void ModPotReactivaL(int i, int v) { mod(i, 24, 4, v); }
    int DamePotReactivaC(int i) const { return valor(i, 28, 4); }
    void ModPotReactivaC(int i, int v) { mod(i, 28, 4, v); }
    int DameFactorPotencia(int i) const { return valor(i, 32, 4); }
    void ModFactorPotencia(int i, int v) { mod(i, 32, 4, v); }
    int DameEnergiaActiva(int i) const { return valor(i, 36, 2); }
    void ModEnergiaActiva(int i, int v) { mod(i, 36, 2, v); }
    int DameEnergiaReactivaL(int i) const { return valor(i, 38, 2); }
    void ModEnergiaReactivaL(int i, int v) { mod(i, 38, 2, v); }
    int DameEnergiaReactivaC(int i) const { return valor(i, 40, 2); }
    void ModEnergiaReactivaC(int i, int v) { mod(i, 40, 2, v); }

    // The scale codes and flags as the signed bytes they are compared as.
    int CodigoRegistro() const { return int8_t(Codigos[0]); }
    int EscalaCorriente() const { return int8_t(Codigos[1]); }
    int EscalaPotencia() const { return int8_t(Codigos[2]); }
    int DameFrecuencia() const { return Valores[42]; }   // field 52 [0.1 Hz]
    int DameNeutro() const { return Valores[43]; }       // field 53
    bool Negativo() const { return Sentido & 0x01; }
    bool Emparejado() const { return Sentido & 0x02; }

    uint32_t Tiempo = 0;   // field 1, format Z, base year 1992
    uint8_t Sentido = 0;   // field 5: bit 0 negative direction, bit 1 paired record
    int16_t Periodo = 0;   // field 6
    int16_t Segunda = 0;   // field 7
    uint8_t Tipo = 0;      // field 8 (the record kind of a J4I record)
    uint8_t Flags = 0;     // field 55: bit 0 the file carries the neutral current
    uint8_t Ultimo = 0;    // field 56
    int32_t Valores[45] = {}; // fields 10-54

protected:
    uint8_t Codigos[3] = {}; // fields 2-4
    uint8_t Reservados[5] = {};

private:
    int valor(int i, int primero, int n) const { return i >= 0 && i < n ? Valores[primero + i] : 0; }
    void mod(int i, int primero, int n, int v) {
        if (i >= 0 && i < n)
            Valores[primero + i] = v;
    }
};

namespace fx::j4m {

// Element size [bytes], count and value type of a field.
struct Campo {
    int tamanyo = 0;
    int numero = 0;
    int tipo = 0;
};

// Fields 1-56; false outside.
bool CalcularSizeNumeroTipo(int tipo, Campo& campo);
// Field `tipo` of the record into `valor`; false (nothing read) outside 1-56.
bool CazarValor(const TRegJ4m& registro, int tipo, TValor& valor);
// `valor`'s data into field `tipo`; false outside 1-56 or when `valor` holds fewer bytes than the field.
bool MemorizarValor(TRegJ4m& registro, int tipo, const TValor& valor);

// The 200 bytes at p, field by field: 32-bit values with their missing-value mark, the time word with only the
// whole-word marks, 16-bit words as they stand.
void Decodificar(const uint8_t* p, TRegJ4m& registro);
// Record code above 0, current scale above 1, power scale above 1 but not 16, or a period below 1.
bool RegistroCorrupto(const TRegJ4m& registro);

} // namespace fx::j4m

#pragma once
// The STD measurement file at the byte level: descriptors, widths, big-endian fields, the packed time word and
// the check byte. Pure functions, no file and no settings.

#include "platform/datetime.h"

#include <cstddef>
#include <cstdint>

namespace fx::stdfile {

// Value types of a descriptor (bits 12-15).
enum TipoDescriptor : int {
    kEntero = 0x0,
    kEnteroSinSigno = 0x1,
    kByte = 0x2,
    kByteSinSigno = 0x3,
    kCorto = 0x4,
    kCortoSinSigno = 0x5,
    kFlotante = 0x6,
    kDoble = 0x7,
    kReal = 0x8,      // whole part and thousandths, two int32
    kArrayCorto = 0xE, // 2^n bytes of big-endian 16-bit words
    kBloque = 0xF,     // 2^n bytes as they stand
};

inline int tipoDe(uint16_t descriptor) { return descriptor >> 12; }
// The 12-bit code; for arrays and blocks this still holds n in bits 8-11.
inline int codigoDe(uint16_t descriptor) { return descriptor & 0x0FFF; }
// The sub-code of an array or block (bits 0-7).
inline int subcodigoDe(uint16_t descriptor) { return descriptor & 0x00FF; }
inline int exponenteDe(uint16_t descriptor) { return (descriptor >> 8) & 0x0F; }

// Width of a descriptor's value [bytes], -1 for the invalid types 0x9 to 0xD. Types 0x0/0x1 with codes 46 to 51
// answer 8 (the devices' energies), although a record decodes them as 4 bytes.
int DameTamanyoTipo(int descriptor);

// Big-endian readers.
inline uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint64_t be64(const uint8_t* p);
float beFloat(const uint8_t* p);
double beDouble(const uint8_t* p);
// Copies a value of width 1, 2, 4 or 8 with its bytes reversed into host order.
void LeerBigEndian(const uint8_t* origen, void* destino, int ancho);

// True when byte n is the bitwise NOT of the 8-bit sum of bytes 0 to n-1.
bool ComprobarSuma(const uint8_t* bytes, size_t n);
uint8_t sumaControl(const uint8_t* bytes, size_t n);

// Fixed arrays of a record: the 13 wave-form sub-codes, in array order (a 14th array is never filled).
inline constexpr int kArraysFijos = 14;
// Index of the fixed array of a sub-code, or -1.
int arrayFijo(int subcodigo);
// The array count a record's wave form is stored with: 256, 128, 64, 32 or 16 as they stand, else the largest of
// these below the count; 16 or less unchanged.
int AjustarPotenciaDos(int cuenta);
// Nearest integer; an exact half goes toward zero.
double Redondear(double x);
// Resamples w words to `destino` with t = AjustarPotenciaDos(w) points (ends kept, linear in between).
void Remuestrear(const int16_t* origen, int w, int16_t* destino);

// Maximum-demand codes 1002-1005, 1102-1105, 1202-1205: their slot (1002, 1102, 1202, 1003, ... 1205), or -1.
int ranuraMaximaDemanda(int codigo);
inline constexpr int kRanurasMaximaDemanda = 12;

// Time words (bits 26-31 years after the base year, 22-25 month, 17-21 day, 12-16 hour, 6-11 minute, 0-5
// second). A base year below 200 counts from 1900.
inline int anyoBaseCompleto(int anyoBase) { return anyoBase < 200 ? anyoBase + 1900 : anyoBase; }
fx::datetime::Civil DescomprimirSystemTime(uint32_t palabra, int anyoBase);
uint32_t ComprimirSystemTime(const fx::datetime::Civil& fecha, int anyoBase);
// A time word below this is no time.
inline constexpr uint32_t kTiempoMinimo = 10000;
// The calendar check of a record's time word: month 1-12, day not 0, hour < 24, minute and second < 60.
bool fechaValida(uint32_t palabra);

} // namespace fx::stdfile

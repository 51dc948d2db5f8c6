/*
 * Turns raw STD bytes into host values and back at the level of single fields: widths, big-endian
 * numbers, the check byte, wave-form point counts and packed time words. The functions keep no
 * state, so they can be called in any order. Bounds are the caller's duty, as the readers take a
 * bare pointer and trust the width asked for.
 */
#include "drivers/std/reader/stdformat.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fx::stdfile {

int DameTamanyoTipo(int descriptor) {
    int tipo = (descriptor >> 12) & 0xF;
    switch (tipo) {
    // The energies (codes 46-51) too: the suite's own writers store them in four bytes.
    case kEntero:
    case kEnteroSinSigno:
        return 4;
    case kByte:
    case kByteSinSigno:
        return 1;
    case kCorto:
    case kCortoSinSigno:
        return 2;
    case kFlotante:
        return 4;
    case kDoble:
    case kReal:
        return 8;
    case kArrayCorto:
    case kBloque:
        // The exponent sits in bits 8-11: descriptor 0xE800 has n = 8, hence 256 bytes or 128
        // words.
        return 1 << ((descriptor >> 8) & 0xF);
    default:
        return -1;
    }
}

uint64_t be64(const uint8_t* p) { return uint64_t(be32(p)) << 32 | be32(p + 4); }

float beFloat(const uint8_t* p) {
    uint32_t u = be32(p);
    float f;
    // Copying the bit pattern avoids the aliasing breach that a pointer cast would bring.
    std::memcpy(&f, &u, 4);
    return f;
}

double beDouble(const uint8_t* p) {
    uint64_t u = be64(p);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

void LeerBigEndian(const uint8_t* origen, void* destino, int ancho) {
    auto* d = static_cast<uint8_t*>(destino);
    for (int i = 0; i < ancho; ++i)
        d[i] = origen[ancho - 1 - i];
}

uint8_t sumaControl(const uint8_t* bytes, size_t n) {
    uint64_t s = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Every record's check walks the whole file: sixteen bytes a step, summed into two 64-bit lanes.
    const __m128i cero = _mm_setzero_si128();
    __m128i a = cero, b = cero;
    // The sum of differences against zero adds eight bytes into each 64-bit lane, so no carry is
    // lost. Two accumulators take 16 bytes each per turn, and the scalar loop below finishes the
    // tail of under 32 bytes.
    for (; i + 32 <= n; i += 32) {
        a = _mm_add_epi64(a, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), cero));
        b = _mm_add_epi64(b, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16)), cero));
    }
    a = _mm_add_epi64(a, b);
    s = uint64_t(_mm_cvtsi128_si64(a)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a)));
#endif
    for (; i < n; ++i)
        s += bytes[i];
    // Just the low eight bits matter: bytes 1, 2 and 3 sum to 6 and give 0xF9.
    return static_cast<uint8_t>(~s);
}

// Reads byte n too, so the buffer must hold n + 1 bytes.
bool ComprobarSuma(const uint8_t* bytes, size_t n) { return bytes[n] == sumaControl(bytes, n); }

int arrayFijo(int subcodigo) {
    if (subcodigo >= 0 && subcodigo <= 5)
        return subcodigo;
    if (subcodigo == 143)
        return 6;
    if (subcodigo >= 156 && subcodigo <= 161)
        return subcodigo - 156 + 7;
    return -1;
}

int AjustarPotenciaDos(int cuenta) {
    if (cuenta <= 16)
        return cuenta;
    // The sizes run downwards, so the first that fits is the largest: 200 gives 128 and 300 gives
    // 256.
    for (int p : {256, 128, 64, 32, 16})
        if (cuenta >= p)
            return p;
    return cuenta;
}

double Redondear(double x) {
    double entero = std::trunc(x);
    double resto = x - entero;
    // The strict comparisons send halves toward zero: 2.5 gives 2, -2.5 gives -2, and 2.6 gives 3.
    if (resto > 0.5)
        return entero + 1;
    if (resto < -0.5)
        return entero - 1;
    return entero;
}

void Remuestrear(const int16_t* origen, int w, int16_t* destino) {
    int t = AjustarPotenciaDos(w);
    if (t == w) {
        std::memcpy(destino, origen, sizeof(int16_t) * static_cast<size_t>(w));
        return;
    }
    destino[0] = origen[0];
    destino[t - 1] = origen[w - 1];
    // The ends are already set, and x stays below w - 1 for the points between, so origen[k + 1]
    // is in range. With w = 20 and t = 16, point 1 lies at 19 / 15 = 1.267, between words 1 and 2.
    for (int i = 1; i < t - 1; ++i) {
        double x = double(int64_t(i) * (w - 1)) / (t - 1);
        int k = static_cast<int>(x);
        double y = origen[k] + (x - k) * (origen[k + 1] - origen[k]);
        destino[i] = static_cast<int16_t>(Redondear(y));
    }
}

int ranuraMaximaDemanda(int codigo) {
    int grupo = codigo / 100 - 10; // 1002 -> 0, 1102 -> 1, 1202 -> 2
    int clase = codigo % 100 - 2;  // 1002 -> 0 ... 1005 -> 3
    if (codigo < 1000 || grupo < 0 || grupo > 2 || clase < 0 || clase > 3)
        return -1;
    // Code 1103 has grupo 1 and clase 1, so its slot is 1 * 3 + 1 = 4.
    return clase * 3 + grupo;
}

fx::datetime::Civil DescomprimirSystemTime(uint32_t palabra, int anyoBase) {
    fx::datetime::Civil c;
    c.year = int(palabra >> 26) + anyoBaseCompleto(anyoBase);
    c.month = (palabra >> 22) & 0x0F;
    c.day = (palabra >> 17) & 0x1F;
    c.hour = (palabra >> 12) & 0x1F;
    c.minute = (palabra >> 6) & 0x3F;
    c.second = palabra & 0x3F;
    return c;
}

uint32_t ComprimirSystemTime(const fx::datetime::Civil& fecha, int anyoBase) {
    uint32_t anyos = static_cast<uint32_t>(fecha.year - anyoBaseCompleto(anyoBase));
    // The fields are not masked, so each must fit its width, and the year must lie 0 to 63 after
    // the base year.
    return anyos << 26 | uint32_t(fecha.month) << 22 | uint32_t(fecha.day) << 17 | uint32_t(fecha.hour) << 12 |
           uint32_t(fecha.minute) << 6 | uint32_t(fecha.second);
}

bool fechaValida(uint32_t palabra) {
    unsigned mes = (palabra >> 22) & 0x0F, dia = (palabra >> 17) & 0x1F, hora = (palabra >> 12) & 0x1F;
    unsigned minuto = (palabra >> 6) & 0x3F, segundo = palabra & 0x3F;
    // Five bits hold at most 31, so the day needs testing against 0 alone.
    return mes >= 1 && mes <= 12 && dia != 0 && hora < 24 && minuto < 60 && segundo < 60;
}

} // namespace fx::stdfile

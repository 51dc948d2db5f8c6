#pragma once
// One kept record of an STD file: a view of its bytes as they stand in the file (owned by the file object) read
// through the file's record layout, built when the record is asked for; values are decoded when asked for.

#include "drivers/common/TFileMem.h"

#include <cstdint>
#include <span>
#include <vector>

class TValor;

namespace fx::stdfile {
struct Disposicion;
}

class TRegSTD final : public TRegistroFichero {
public:
    TRegSTD() = default;
    TRegSTD(const uint8_t* bytes, const fx::stdfile::Disposicion* disposicion, uint32_t tiempo, uint8_t informacion,
            uint32_t extraLongitud = 0)
        : bytes_(bytes), disposicion_(disposicion), extraLongitud_(extraLongitud), tiempo_(tiempo),
          informacion_(informacion) {}

    // The time word (local time once a UTC file is loaded).
    uint32_t DameTiempo() const { return tiempo_; }
    // Bit 0 incomplete record; bits 1-3 event marks; bits 4-6 bad-voltage marks; bit 7 as the file gives it.
    uint8_t DameInformacion() const { return informacion_; }

    // One value per record descriptor.
    int DameNumeroValores() const;
    // Value i into the caller's value (an empty value for a descriptor whose content went to the time word, a
    // maximum-demand slot or a fixed array); nothing when i is out of range.
    void DameValor(int i, TValor& destino) const;
    // Value i as TValor::DameDouble(0) reads it; the "no value" answer when the record has none there.
    double DameDouble(int i) const;
    // Whether value i holds something (false for the empty places and out of range).
    bool TieneValor(int i) const;

    // The 12 maximum-demand slots (codes 1002, 1102, 1202, 1003, ... 1205): false when the record has none.
    bool DameMaximaDemanda(int32_t (&ranuras)[12]) const;
    // Fixed array k (0-5 the cycle of VL1..IL3, 6 neutral current, 7-12 two cycles of VL1..IL3, 13 never): its
    // point count, -1 when absent.
    int DamePuntosArray(int k) const;
    // Its points, resampled to that count; empty when absent.
    std::vector<int16_t> DameArray(int k) const;
    // The same into `puntos`, `palabras` holding the stored words on the way: buffers a caller reading many
    // records keeps, so that no read allocates once they have grown. False, both untouched, when absent.
    bool DameArray(int k, std::vector<int16_t>& puntos, std::vector<int16_t>& palabras) const;
    // The extra block that follows the record in the file; empty when there is none.
    std::span<const uint8_t> DameDatosExtra() const;
    // The extra block as a value of bytes (type 0x3000), an empty value when there is none.
    void DameDatosExtra(TValor& destino) const;
    // The record's bytes as they stand in the file, and the layout they follow.
    const uint8_t* DameBytes() const { return bytes_; }
    const fx::stdfile::Disposicion* DameDisposicion() const { return disposicion_; }

private:
    // The extra block follows the record's bytes.
    const uint8_t* bytes_ = nullptr;
    const fx::stdfile::Disposicion* disposicion_ = nullptr;
    uint32_t extraLongitud_ = 0;
    uint32_t tiempo_ = 0;
    uint8_t informacion_ = 0;
};

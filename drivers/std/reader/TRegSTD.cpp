/*
 * Decodes a record's values on demand from its big-endian bytes, the layout telling where each
 * field lies and how it reads. The layout is consulted before the bytes are touched, so a
 * default-built record, which has none, answers zero values, false or -1. The array reads rest on
 * the point count, whose -1 doubles as the sign of absence.
 */
#include "drivers/std/reader/TRegSTD.h"

#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/stdlayout.h"
#include "framework/values/TValor.h" // the "no value" answer

using namespace fx::stdfile;

int TRegSTD::DameNumeroValores() const {
    return disposicion_ ? static_cast<int>(disposicion_->campos.size()) : 0;
}

double TRegSTD::DameDouble(int i) const {
    // Without a layout the count is 0, so this test also keeps the null pointer from being
    // followed.
    if (i < 0 || i >= DameNumeroValores())
        return VALOR_INEXISTENTE;
    return numeroCampo(disposicion_->campos[i], bytes_);
}

bool TRegSTD::TieneValor(int i) const {
    return i >= 0 && i < DameNumeroValores() && !sinValor(disposicion_->campos[i].clase);
}

bool TRegSTD::DameMaximaDemanda(int32_t (&ranuras)[12]) const {
    if (!disposicion_ || !disposicion_->hayMaximaDemanda)
        return false;
    for (int r = 0; r < kRanurasMaximaDemanda; ++r) {
        int i = disposicion_->ranuras[r];
        // A slot with no descriptor reads 0, the same as a stored 0.
        ranuras[r] = i < 0 ? 0 : static_cast<int32_t>(be32(bytes_ + disposicion_->campos[i].offset));
    }
    return true;
}

int TRegSTD::DamePuntosArray(int k) const {
    if (!disposicion_ || k < 0 || k >= kArraysFijos || disposicion_->arrays[k] < 0)
        return -1;
    // An array of 200 words answers 128.
    return AjustarPotenciaDos(static_cast<int>(disposicion_->campos[disposicion_->arrays[k]].palabras));
}

bool TRegSTD::DameArray(int k, std::vector<int16_t>& puntos, std::vector<int16_t>& palabras) const {
    int t = DamePuntosArray(k);
    if (t < 0)
        return false;
    const Campo& c = disposicion_->campos[disposicion_->arrays[k]];
    palabras.resize(c.palabras);
    for (uint32_t j = 0; j < c.palabras; ++j)
        palabras[j] = static_cast<int16_t>(be16(bytes_ + c.offset + 2 * j));
    puntos.assign(static_cast<size_t>(t), 0);
    // An array of zero words still returns true, with both buffers empty.
    if (t > 0)
        Remuestrear(palabras.data(), static_cast<int>(c.palabras), puntos.data());
    return true;
}

std::vector<int16_t> TRegSTD::DameArray(int k) const {
    std::vector<int16_t> puntos, palabras;
    DameArray(k, puntos, palabras);
    return puntos;
}

// Values of headers and records as TValor, built only when a caller asks for one.
#include "drivers/std/reader/TCabSTD.h"
#include "drivers/std/reader/TRegSTD.h"
#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/stdlayout.h"
#include "framework/values/TValor.h"

#include <cstring>
#include <vector>

namespace fx::stdfile {

// Turns one field, found at c.offset from base, into a TValor. The first switch settles the
// classes that come out the same in headers and records; what is left is a plain number, whose
// type depends on enRegistro.
void valorCampo(const Campo& c, const uint8_t* base, bool enRegistro, TValor& destino) {
    const uint8_t* p = base + c.offset;
    switch (c.clase) {
    case Clase::Tiempo:
    case Clase::MaximaDemanda:
    case Clase::ArrayFijo:
        // These classes have no single value to give, so whatever destino held before is replaced
        // by an empty TValor.
        destino = TValor();
        return;
    case Clase::Byte:
        destino.EntrarValor(p, 1, 1, TIPO_TEXTO);
        return;
    case Clase::ByteSinSigno:
        destino.EntrarValor(p, 1, 1, TIPO_BYTE);
        return;
    case Clase::ArrayCorto: {
        std::vector<int16_t> w(c.palabras);
        // The words are big-endian in the file, so each one is converted into a local array before
        // it is handed over.
        for (uint32_t j = 0; j < c.palabras; ++j)
            w[j] = static_cast<int16_t>(be16(p + 2 * j));
        destino.EntrarValor(w.data(), 2, static_cast<int>(c.palabras), TIPO_ARRAY_CORTO);
        return;
    }
    case Clase::Bloque:
        destino.EntrarValor(p, 1, static_cast<int>(c.ancho), TIPO_ARRAY_CARACTER);
        return;
    default:
        break;
    }
    // In a record every remaining numeric class becomes an 8-byte double, so a 16-bit and a 32-bit
    // field reach the caller with the same type.
    if (enRegistro) {
        double d = numeroCampo(c, base);
        destino.EntrarValor(&d, 8, 1, TIPO_DOBLE);
        return;
    }
    // A header keeps its numbers in their own type.
    switch (c.clase) {
    case Clase::Entero: {
        int32_t v = static_cast<int32_t>(be32(p));
        destino.EntrarValor(&v, 4, 1, TIPO_ENTERO);
        break;
    }
    case Clase::EnteroSinSigno: {
        uint32_t v = be32(p);
        destino.EntrarValor(&v, 4, 1, TIPO_ENTERO_SIN_SIGNO);
        break;
    }
    case Clase::Corto: {
        int16_t v = static_cast<int16_t>(be16(p));
        destino.EntrarValor(&v, 2, 1, TIPO_CORTO);
        break;
    }
    case Clase::CortoSinSigno: {
        uint16_t v = be16(p);
        destino.EntrarValor(&v, 2, 1, TIPO_CORTO_SIN_SIGNO);
        break;
    }
    case Clase::Flotante: {
        float v = beFloat(p);
        destino.EntrarValor(&v, 4, 1, TIPO_FLOTANTE);
        break;
    }
    default: {
        double v = numeroCampo(c, base);
        destino.EntrarValor(&v, 8, 1, TIPO_DOBLE);
        break;
    }
    }
}

} // namespace fx::stdfile

void TCabSTD::DameValor(int i, TValor& destino) const {
    // An index out of range leaves destino as it was; it is not emptied.
    if (i >= 0 && i < static_cast<int>(valores_.size()))
        fx::stdfile::valorCampo(valores_[i], bytes_.data(), false, destino);
}

void TRegSTD::DameValor(int i, TValor& destino) const {
    if (i >= 0 && i < DameNumeroValores())
        fx::stdfile::valorCampo(disposicion_->campos[i], bytes_, true, destino);
}

std::span<const uint8_t> TRegSTD::DameDatosExtra() const {
    // The extra block starts right after the fixed part of the record, at disposicion_->tamanyo.
    // The span points into the record's own bytes and lasts no longer than they do.
    if (extraLongitud_ == 0 || !bytes_ || !disposicion_)
        return {};
    return {bytes_ + disposicion_->tamanyo, extraLongitud_};
}

void TRegSTD::DameDatosExtra(TValor& destino) const {
    const auto extra = DameDatosExtra();
    // Unlike DameValor with a bad index, a record without an extra block does reset destino.
    if (extra.empty())
        destino = TValor();
    else
        destino.EntrarValor(extra.data(), 1, static_cast<int>(extra.size()), TIPO_BYTE);
}

/*
 * Reads one field of a header or record as a double, its class choosing the decoder and its offset
 * counted from the base given. The base must reach the whole field, since no length is checked.
 */
#include "drivers/std/reader/stdlayout.h"

#include "drivers/std/reader/stdformat.h"
#include "framework/values/TValor.h"

namespace fx::stdfile {

double numeroCampo(const Campo& c, const uint8_t* base) {
    const uint8_t* p = base + c.offset;
    switch (c.clase) {
    case Clase::Entero: return static_cast<int32_t>(be32(p));
    case Clase::EnteroSinSigno: return be32(p);
    case Clase::Byte: return static_cast<int8_t>(p[0]);
    case Clase::ByteSinSigno: return p[0];
    case Clase::Corto: return static_cast<int16_t>(be16(p));
    case Clase::CortoSinSigno: return be16(p);
    case Clase::Flotante: return beFloat(p);
    case Clase::Doble: return beDouble(p);
    case Clase::Real:
        // Both halves are signed: 12 and 345 give 12.345, -1 and -500 give -1.5.
        return static_cast<int32_t>(be32(p)) + static_cast<int32_t>(be32(p + 4)) * 0.001;
    case Clase::ArrayCorto:
        // A lone element has no numeric reading.
        return c.palabras >= 2 ? static_cast<int16_t>(be16(p)) : VALOR_INEXISTENTE;
    case Clase::Bloque:
        return c.ancho >= 2 ? static_cast<int8_t>(p[0]) : VALOR_INEXISTENTE;
    case Clase::Tiempo:
    case Clase::MaximaDemanda:
    case Clase::ArrayFijo:
        break;
    }
    return VALOR_INEXISTENTE;
}

} // namespace fx::stdfile

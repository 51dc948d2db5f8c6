/*
 * Maps the 200 bytes of a standard record to members and back to numbered fields. Decodificar
 * fills a record from raw bytes, and RegistroCorrupto judges the result by its scale codes and
 * period. CazarValor and MemorizarValor read and write one field as a generic value; both take its
 * size, count and type from CalcularSizeNumeroTipo, so the three must agree on the numbering.
 */
#include "drivers/analyser/j4m/TRegJ4m.h"

#include "framework/values/TValor.h"

#include <cstring>

int TRegJ4m::DameCodigo(int i) const { return i >= 0 && i < 3 ? Codigos[i] : 0; }

void TRegJ4m::ModCodigo(int i, uint8_t c) {
    if (i >= 0 && i < 3)
        Codigos[i] = c;
}

int TRegJ4m::DameReservado(int i) const { return i >= 0 && i < 5 ? Reservados[i] : 0; }

void TRegJ4m::ModReservado(int i, uint8_t c) {
    if (i >= 0 && i < 5)
        Reservados[i] = c;
}

namespace fx::j4m {

bool CalcularSizeNumeroTipo(int tipo, Campo& campo) {
    if (tipo < 1 || tipo > TRegJ4m::kCampos)
        return false;
    // The sizes add up to the record: 46 fields of 4 bytes, two of 2, one of 5 and seven single
    // bytes make 200. Changing a size here also changes which branch the read and write functions
    // take.
    if (tipo == 1 || (tipo >= 10 && tipo <= 54))
        campo = {4, 1, TIPO_ENTERO};
    else if (tipo == 6 || tipo == 7)
        campo = {2, 1, TIPO_CORTO};
    else if (tipo == 9)
        campo = {1, 5, TIPO_TEXTO};
    else
        campo = {1, 1, TIPO_TEXTO};
    return true;
}

bool CazarValor(const TRegJ4m& r, int tipo, TValor& valor) {
    Campo c;
    if (!CalcularSizeNumeroTipo(tipo, c))
        return false;
    if (c.tamanyo == 4) {
        // Field 10 is Valores[0] and field 54 is Valores[44], the last one. The time word keeps
        // its bits when passed as signed.
        const int32_t v = tipo == 1 ? static_cast<int32_t>(r.Tiempo) : r.Valores[tipo - 10];
        valor.EntrarValor(&v, 4, 1, c.tipo);
    } else if (c.tamanyo == 2) {
        const int16_t v = tipo == 6 ? r.Periodo : r.Segunda;
        valor.EntrarValor(&v, 2, 1, c.tipo);
    } else if (tipo == 9) {
        uint8_t b[5];
        for (int i = 0; i < 5; ++i)
            b[i] = static_cast<uint8_t>(r.DameReservado(i));
        valor.EntrarValor(b, 1, 5, c.tipo);
    } else {
        uint8_t b = 0;
        switch (tipo) {
        case 2: case 3: case 4: b = static_cast<uint8_t>(r.DameCodigo(tipo - 2)); break;
        case 5: b = r.Sentido; break;
        case 8: b = r.Tipo; break;
        case 55: b = r.Flags; break;
        // Only field 56 gets here, as the size lookup has sorted out the rest.
        default: b = r.Ultimo; break;
        }
        valor.EntrarValor(&b, 1, 1, c.tipo);
    }
    return true;
}

bool MemorizarValor(TRegJ4m& r, int tipo, const TValor& valor) {
    Campo c;
    if (!CalcularSizeNumeroTipo(tipo, c))
        return false;
    const size_t bytes = size_t(c.tamanyo) * size_t(c.numero);
    const auto* p = static_cast<const uint8_t*>(valor.DamePuntero());
    // Requires the whole field before anything is written, so field 9 needs five bytes and a short
    // value changes nothing. Extra bytes are ignored.
    if (!p || valor.DameBytes() < bytes)
        return false;
    if (c.tamanyo == 4) {
        int32_t v;
        // Copied bytewise because the value's buffer need not be aligned for an int32.
        std::memcpy(&v, p, 4);
        if (tipo == 1)
            r.Tiempo = static_cast<uint32_t>(v);
        else
            r.Valores[tipo - 10] = v;
    } else if (c.tamanyo == 2) {
        int16_t v;
        std::memcpy(&v, p, 2);
        (tipo == 6 ? r.Periodo : r.Segunda) = v;
    } else if (tipo == 9) {
        for (int i = 0; i < 5; ++i)
            r.ModReservado(i, p[i]);
    } else {
        switch (tipo) {
        case 2: case 3: case 4: r.ModCodigo(tipo - 2, p[0]); break;
        case 5: r.Sentido = p[0]; break;
        case 8: r.Tipo = p[0]; break;
        case 55: r.Flags = p[0]; break;
        default: r.Ultimo = p[0]; break;
        }
    }
    return true;
}

// Reads 200 bytes at p without a length check, so the caller must pass a whole record.
void Decodificar(const uint8_t* p, TRegJ4m& r) {
    r.Tiempo = TFileMem::LeerTiempo32(p);
    for (int i = 0; i < 3; ++i)
        r.ModCodigo(i, p[4 + i]);
    r.Sentido = p[7];
    r.Periodo = static_cast<int16_t>(TFileMem::LeerEntero16(p + 8));
    r.Segunda = static_cast<int16_t>(TFileMem::LeerEntero16(p + 10));
    r.Tipo = p[12];
    for (int i = 0; i < 5; ++i)
        r.ModReservado(i, p[13 + i]);
    // The 45 values start at byte 18; the last begins at 18 + 4 * 44 = 194 and ends just before
    // the flags at 198.
    for (int k = 0; k < 45; ++k)
        r.Valores[k] = TFileMem::LeerEntero32(p + 18 + 4 * k);
    r.Flags = p[198];
    r.Ultimo = p[199];
}

bool RegistroCorrupto(const TRegJ4m& r) {
    // The codes are compared as signed bytes, so 0x80 to 0xFF count as negative and pass these
    // upper limits. A period word with its top bit set is negative too, and fails the test for at
    // least 1.
    const int potencia = r.EscalaPotencia();
    return r.CodigoRegistro() > 0 || r.EscalaCorriente() > 1 || (potencia > 1 && potencia != 16) || r.Periodo < 1;
}

} // namespace fx::j4m

/*
 * Maps the one-based field numbers of a harmonics record to its members, and fills those members
 * from raw bytes. clasificar alone decides what a number means; the size, read and write functions
 * all go through it, so they agree on each field. Numbers up to kCampos pass on to the j4m
 * functions. Decodificar loads a whole record, while CheckCorrecto works on the raw bytes and
 * needs no record. The sample count, block length and field count all follow from Tipo, so Tipo
 * has to be set before any of them is used.
 */
#include "drivers/analyser/j4i/TRegJ4i.h"

#include "framework/values/TValor.h"

#include <cstring>

// The -1 for an out-of-range request is also a possible sample value, so a caller that must tell
// them apart checks the index against DameMuestras() first.
int TRegJ4i::DameMuestra(int canal, int i) const {
    if (canal < 0 || canal > 5 || i < 0 || i >= DameMuestras())
        return -1;
    return muestras_[canal][i];
}

void TRegJ4i::ModMuestra(int canal, int i, int16_t v) {
    if (canal >= 0 && canal <= 5 && i >= 0 && i < DameMuestras())
        muestras_[canal][i] = v;
}

int TRegJ4i::DameBloque(int i) const { return i >= 0 && i < DameBytesBloque() ? bloque_[i] : 0; }

void TRegJ4i::ModBloque(int i, uint8_t b) {
    if (i >= 0 && i < DameBytesBloque())
        bloque_[i] = b;
}

namespace fx::j4i {

namespace {

enum class Clase { Base, Muestra, Numerador, Denominador, Factor, Bloque, Check, Fuera };

// What field t of a record of n samples per channel is; for a sample, its channel and index.
Clase clasificar(int t, int n, int& canal, int& indice) {
    if (t < 1)
        return Clase::Fuera;
    if (t <= TRegJ4m::kCampos)
        return Clase::Base;
    const int muestras = 6 * n; // fields 57 .. 6n + 56
    if (t <= muestras + 56) {
        // Samples go phase by phase, voltage and current alternating, so one phase takes 2n
        // fields. With n = 64, field 186 gives u = 129, fase 1 and dentro 1: index 0 of channel 4,
        // the current of phase 2.
        const int u = t - 57;
        const int fase = u / (2 * n);
        const int dentro = u % (2 * n);
        indice = dentro / 2;
        canal = dentro % 2 == 0 ? fase : fase + 3;
        return Clase::Muestra;
    }
    // Five single fields follow the samples: 441 to 445 for n = 64, 825 to 829 for n = 128.
    switch (t - muestras - 56) {
    case 1: return Clase::Numerador;
    case 2: return Clase::Denominador;
    case 3: return Clase::Factor;
    case 4: return Clase::Bloque;
    case 5: return Clase::Check;
    default: return Clase::Fuera;
    }
}

int muestrasDe(int clase) { return clase == 1 ? 128 : clase == 0 ? 64 : 0; }

} // namespace

bool CalcularSizeNumeroTipo(int tipo, int clase, Campo& campo) {
    const int n = muestrasDe(clase);
    if (n == 0)
        return false;
    int canal = 0, indice = 0;
    switch (clasificar(tipo, n, canal, indice)) {
    case Clase::Base: return fx::j4m::CalcularSizeNumeroTipo(tipo, campo);
    case Clase::Muestra: campo = {2, 1, TIPO_CORTO}; return true;
    case Clase::Numerador:
    case Clase::Denominador:
    case Clase::Factor: campo = {4, 1, TIPO_ENTERO}; return true;
    case Clase::Bloque: campo = {1, clase == 1 ? 51 : 19, TIPO_TEXTO}; return true;
    case Clase::Check: campo = {1, 1, TIPO_TEXTO}; return true;
    case Clase::Fuera: break;
    }
    return false;
}

bool CazarValor(const TRegJ4i& r, int tipo, TValor& valor) {
    const int n = r.DameMuestras();
    if (n == 0)
        return false;
    int canal = 0, indice = 0;
    switch (clasificar(tipo, n, canal, indice)) {
    case Clase::Base: return fx::j4m::CazarValor(r, tipo, valor);
    case Clase::Muestra: {
        const int16_t v = static_cast<int16_t>(r.DameMuestra(canal, indice));
        valor.EntrarValor(&v, 2, 1, TIPO_CORTO);
        return true;
    }
    case Clase::Numerador: valor.EntrarValor(&r.Numerador, 4, 1, TIPO_ENTERO); return true;
    case Clase::Denominador: valor.EntrarValor(&r.Denominador, 4, 1, TIPO_ENTERO); return true;
    case Clase::Factor: valor.EntrarValor(&r.FactorCorriente, 4, 1, TIPO_ENTERO); return true;
    case Clase::Bloque: {
        // Sized for the longer block of kind 1; kind 0 fills and sends only its first 19 bytes.
        uint8_t b[51];
        for (int i = 0; i < r.DameBytesBloque(); ++i)
            b[i] = static_cast<uint8_t>(r.DameBloque(i));
        valor.EntrarValor(b, 1, r.DameBytesBloque(), TIPO_TEXTO);
        return true;
    }
    case Clase::Check: valor.EntrarValor(&r.Check, 1, 1, TIPO_TEXTO); return true;
    case Clase::Fuera: break;
    }
    return false;
}

bool MemorizarValor(TRegJ4i& r, int tipo, const TValor& valor) {
    const int n = r.DameMuestras();
    Campo campo;
    if (n == 0 || !CalcularSizeNumeroTipo(tipo, r.Tipo, campo))
        return false;
    const auto* p = static_cast<const uint8_t*>(valor.DamePuntero());
    // A value shorter than the field is refused before anything is written; a longer one is
    // accepted and its extra bytes are ignored.
    if (!p || valor.DameBytes() < size_t(campo.tamanyo) * size_t(campo.numero))
        return false;
    int canal = 0, indice = 0;
    switch (clasificar(tipo, n, canal, indice)) {
    case Clase::Base: return fx::j4m::MemorizarValor(r, tipo, valor);
    case Clase::Muestra: {
        int16_t v;
        std::memcpy(&v, p, 2);
        r.ModMuestra(canal, indice, v);
        return true;
    }
    case Clase::Numerador: std::memcpy(&r.Numerador, p, 4); return true;
    case Clase::Denominador: std::memcpy(&r.Denominador, p, 4); return true;
    case Clase::Factor: std::memcpy(&r.FactorCorriente, p, 4); return true;
    case Clase::Bloque:
        for (int i = 0; i < campo.numero; ++i)
            r.ModBloque(i, p[i]);
        return true;
    case Clase::Check: r.Check = p[0]; return true;
    case Clase::Fuera: break;
    }
    return false;
}

void Decodificar(const uint8_t* p, TRegJ4i& r) {
    // The base part goes first: the sample count and block length used below depend on Tipo, which
    // nothing else here sets.
    fx::j4m::Decodificar(p, r);
    const int n = r.DameMuestras();
    for (int fase = 0; fase < 3; ++fase)
        for (int h = 0; h < n; ++h) {
            const uint8_t* q = p + 200 + 4 * n * fase + 4 * h;
            r.ModMuestra(fase, h, static_cast<int16_t>(TFileMem::LeerEntero16(q)));
            r.ModMuestra(fase + 3, h, static_cast<int16_t>(TFileMem::LeerEntero16(q + 2)));
        }
    // The samples take 12n bytes from offset 200, so q is at 968 for n = 64. Three 4-byte factors
    // reach 980, the 19 block bytes reach 999, and the check is byte 999 of 1000. For n = 128 the
    // same steps give 1736, 1748 and 1799.
    const uint8_t* q = p + 200 + 12 * n;
    r.Numerador = TFileMem::LeerEntero32(q);
    r.Denominador = TFileMem::LeerEntero32(q + 4);
    r.FactorCorriente = TFileMem::LeerEntero32(q + 8);
    for (int i = 0; i < r.DameBytesBloque(); ++i)
        r.ModBloque(i, q[12 + i]);
    r.Check = p[r.DameBytes() - 1];
}

// The sum wraps at 256. If the other bytes add up to 0x34, the check byte has to be 0xCA.
bool CheckCorrecto(const uint8_t* p, int bytes) {
    uint8_t suma = 0;
    for (int i = 0; i < bytes; ++i)
        suma = static_cast<uint8_t>(suma + p[i]);
    return suma == 0xFE;
}

} // namespace fx::j4i

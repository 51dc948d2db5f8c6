/*
 * Reads a J4D file into records and gives access to their fields by variable number. Cargar passes
 * the file's bytes to LeerRegistros, which walks them record by record, each length following from
 * its own sample count. The samples stay raw counts until ConvertirMuestras rewrites them in place
 * as volts. DameNumeroVariables, DameValor and ModValor share one numbering, so a change to it
 * must be made in all three.
 */
#include "drivers/analyser/j4d/TFileJ4d.h"

#include "drivers/analyser/j4d/textos.h"
#include "framework/values/TValor.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <new>

using namespace fx::analyser;

void TRegJ4d::ConvertirMuestra(int i) {
    if (i < 0 || size_t(i) >= Muestras.size())
        return;
    // Bit 15 is masked off because it tells the kind of capture and is no part of the scale.
    const int base = Escala & 0x7FFF;
    int m = base;
    if (!EsMonofasico()) {
        // The second and third channels subtract their own signed correction from the base: a byte
        // of 0xFE is -2 and raises the scale by 2.
        if (i % 3 == 1)
            m = base - int8_t(uint32_t(Escala) >> 16);
        else if (i % 3 == 2)
            m = base - int8_t(uint32_t(Escala) >> 24);
    }
    const int g = Referencia >= 150 ? 8 : 4;
    double& x = Muestras[size_t(i)];
    // Raw 512 is the zero line. With raw 612, base 100 and a reference of 230 V the result is 100
    // * 100 * 8 * 0.0001 = 8 V.
    x = x > 0 ? (x - 512) * m * g * 0.0001 : 0.0;
}

void TRegJ4d::ConvertirMuestras() {
    for (int i = 0; i < DameNumeroMuestras(); ++i)
        ConvertirMuestra(i);
}

namespace fx::j4d {

Fallo LeerRegistros(std::span<const uint8_t> bytes, std::vector<TRegJ4d>& registros) {
    registros.clear();
    try {
        registros.reserve(256);
        size_t p = 0;
        // Six bytes are enough to reach the sample count at offset 4. The subtraction cannot wrap,
        // as p moves on only by lengths already checked to fit.
        while (bytes.size() - p >= 6) {
            const uint8_t* b = bytes.data() + p;
            const size_t n = size_t(TFileMem::LeerEntero16(b + 4));
            const size_t L = 13 + 2 * n;
            if (bytes.size() - p < L)
                break;
            TRegJ4d r;
            r.Tiempo = TFileMem::LeerTiempo32(b);
            r.Escala = TFileMem::LeerEntero32(b + 6);
            r.Referencia = int16_t(TFileMem::LeerEntero16(b + 10));
            r.Etiqueta = int8_t(b[12]);
            r.Muestras.resize(n);
            // Samples start at the odd offset 13, so they are put together from bytes instead of
            // being read through a cast pointer.
            for (size_t i = 0; i < n; ++i)
                r.Muestras[i] = int16_t(TFileMem::LeerEntero16(b + 13 + 2 * i));
            registros.push_back(std::move(r));
            p += L;
        }
    } catch (const std::bad_alloc&) {
        // Drops the records read so far, so that a failure leaves no partial list.
        registros.clear();
        registros.shrink_to_fit();
        return {kCategoriaMemoria, kSinMemoria, kFnAnadirNuevoRegistro};
    }
    if (registros.empty())
        return corrupto();
    return {};
}

} // namespace fx::j4d

TFileJ4d::~TFileJ4d() = default;

int TFileJ4d::DameNumeroVariables(int registro) const {
    const TRegJ4d* r = DameRegistro(registro);
    return r ? r->DameNumeroMuestras() + 5 : -1;
}

int TFileJ4d::DameSizeRegistro(int registro) const {
    const TRegJ4d* r = DameRegistro(registro);
    return r ? r->DameBytes() : -1;
}

// Returns a newly allocated value that the caller takes over, or null for an unknown record or
// variable.
TValor* TFileJ4d::DameValor(int registro, int v) const {
    const TRegJ4d* r = DameRegistro(registro);
    if (!r || v < 1 || v > r->DameNumeroMuestras() + 5)
        return nullptr;
    auto* x = new TValor;
    if (v == 1) {
        const int32_t t = int32_t(r->Tiempo);
        x->EntrarValor(&t, 4, 1, TIPO_ENTERO);
    } else if (v == 2) {
        const int16_t n = int16_t(r->DameNumeroMuestras());
        x->EntrarValor(&n, 2, 1, TIPO_CORTO);
    } else if (v == 3) {
        x->EntrarValor(&r->Escala, 4, 1, TIPO_ENTERO);
    } else if (v == 4) {
        x->EntrarValor(&r->Referencia, 2, 1, TIPO_CORTO);
    } else if (v == 5) {
        x->EntrarValor(&r->Etiqueta, 1, 1, TIPO_TEXTO);
    } else {
        const double m = r->DameMuestra(v - 6);
        x->EntrarValor(&m, 8, 1, TIPO_DOBLE);
    }
    return x;
}

// Variable 2 is left unchanged, because the sample count follows from the size of Muestras.
void TFileJ4d::ModValor(int registro, int v, const TValor* valor) {
    if (!valor || registro < 0 || size_t(registro) >= registros_.size())
        return;
    TRegJ4d& r = registros_[size_t(registro)];
    if (v < 1 || v > r.DameNumeroMuestras() + 5)
        return;
    const double x = valor->DameDouble(0);
    // DameValor hands the time out as a signed integer, so late times come back negative; going
    // through int64_t restores the bits, -1 becoming 0xFFFFFFFF.
    if (v == 1)
        r.Tiempo = uint32_t(int64_t(x));
    else if (v == 3)
        r.Escala = int32_t(x);
    else if (v == 4)
        r.Referencia = int16_t(x);
    else if (v == 5)
        r.Etiqueta = int8_t(x);
    else if (v >= 6)
        r.ModMuestra(v - 6, x);
}

// The old records go first and the count is set last, so after a failure the object is empty with
// a count of 0.
Fallo TFileJ4d::Cargar(const std::string& nombre) {
    registros_.clear();
    NumeroRegistros = 0;
    const Fallo f =
        CargarBytes(nombre, [&](std::span<const uint8_t> b) { return fx::j4d::LeerRegistros(b, registros_); });
    if (f) {
        registros_.clear();
        return f;
    }
    NumeroRegistros = int32_t(registros_.size());
    return {};
}

std::string TFileJ4d::AvisoCarga(const std::string& ruta) const {
    // Each record's size is worked out from its sample count, which the conversion to volts leaves
    // alone, so the sum still equals the bytes read.
    int64_t leidos = 0;
    for (const TRegJ4d& r : registros_)
        leidos += r.DameBytes();
    return TextoBytesOmitidos(fx::dipfile::textos(), ruta, leidos, fx::dipfile::kAvisoOmitidos);
}

/*
 * Turns the bytes of an event log into a header and a list of records, and gives access to both.
 * Cargar hands the file's bytes to LeerFichero, which uses the check kind in the header to find
 * the header and record sizes, then walks the records at that fixed stride. The accessors work on
 * the stored result: cabecera_ is null and registros_ empty until a load succeeds. What a load
 * skipped is counted in omitidos_, from which AvisoCarga makes its message.
 */
#include "drivers/analyser/eve/TFileEVE.h"

#include "drivers/analyser/eve/textos.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

using namespace fx::analyser;

// The first 32 bytes are common to the three kinds. Kinds 0 and 1 add two more (an extra byte and
// a check byte, or a 16-bit value), kind 2 a 32-bit value.
int TCabEVE::DameSizeCabecera() const { return TipoControl == 0 || TipoControl == 1 ? 34 : TipoControl == 2 ? 36 : -1; }

// Four bytes of time and one of code, then one check byte for kind 0 (6). Kinds 1 and 2 have one
// more byte, which is not read, before a value of two or four bytes (8 and 10).
int TCabEVE::DameSizeRegistro() const {
    return TipoControl == 0 ? 6 : TipoControl == 1 ? 8 : TipoControl == 2 ? 10 : -1;
}

namespace fx::eve {

namespace {

// Every failure of this format is told in the files category, from the load.
Fallo corrupto() { return {kCategoriaFicheros, kRegistrosCorruptos, kFnCargarFichero}; }

// A text field: up to its width or an earlier zero byte.
std::string texto(const uint8_t* p, size_t ancho) {
    // A field that fills its whole width has no terminator, so the search for the zero byte must
    // be bounded by the width.
    const auto* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, ancho));
}

// Big-endian, for at most 4 bytes: 07 C8 gives 7 x 256 + 200 = 1992.
uint32_t be(const uint8_t* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// 255 less the 8-bit sum of the bytes before the check byte.
bool sumaCorrecta(const uint8_t* p, size_t n, uint8_t control) {
    // A sum of 300 leaves 300 % 256 = 44, so the check byte must be 211.
    uint32_t s = 0;
    for (size_t i = 0; i < n; ++i)
        s += p[i];
    return control == uint8_t(255 - (s % 256));
}

} // namespace

// `omitidos` is written only once the record pass has ended; a header failure or lack of memory
// leaves the caller's value untouched.
Fallo LeerFichero(std::span<const uint8_t> bytes, TCabEVE& cab, std::vector<TRegEVE>& registros,
                  fx::analyser::Omitidos* omitidos) {
    registros.clear();
    cab = TCabEVE();
    // The check kind lies in bytes 28 and 29 and must be read before the real header size is
    // known.
    if (bytes.size() < 30)
        return corrupto();
    const uint8_t* h = bytes.data();
    cab.TipoControl = int32_t(be(h + 28, 2));
    const int H = cab.DameSizeCabecera();
    // The sign is tested first: -1 converted to size_t would be a huge size.
    if (H < 0 || bytes.size() < size_t(H))
        return corrupto();
    cab.NumeroSerie = texto(h, 10);
    cab.Version = texto(h + 10, 6);
    cab.Texto = texto(h + 16, 12);
    cab.AnyoBase = int32_t(be(h + 30, 2));
    if (cab.TipoControl == 0) {
        cab.ByteExtra = h[32];
        cab.Control = h[33];
        cab.ControlVerificado = true;
        // The sum covers bytes 0 to 32, the extra byte included; byte 33 is the check byte itself.
        if (!sumaCorrecta(h, 33, h[33]))
            return corrupto();
    } else {
        cab.Control = be(h + 32, cab.TipoControl == 1 ? 2 : 4);
    }
    const size_t L = size_t(cab.DameSizeRegistro());
    fx::analyser::Omitidos fuera;
    // In a kind 0 file of 105 bytes, 71 follow the header: 11 records of 6 bytes and 5 left over.
    fuera.bytes = (bytes.size() - size_t(H)) % L;
    try {
        // The advance reservation stops at 1,048,576 records; a longer log still loads, as
        // push_back grows the list.
        registros.reserve(std::min<size_t>((bytes.size() - size_t(H)) / L, 1u << 20));
        for (size_t p = size_t(H); p + L <= bytes.size(); p += L) {
            const uint8_t* b = bytes.data() + p;
            TRegEVE r;
            r.Tiempo = be(b, 4);
            r.Codigo = b[4];
            if (cab.TipoControl == 0) {
                r.Control = b[5];
                r.ControlVerificado = true;
                if (!sumaCorrecta(b, 5, b[5])) {
                    // A bad record is counted and skipped. The stride is fixed, so the records
                    // after it are still found at their places.
                    ++fuera.registros;
                    continue;
                }
            } else {
                r.Control = be(b + 6, cab.TipoControl == 1 ? 2 : 4);
            }
            registros.push_back(r);
        }
    } catch (const std::bad_alloc&) {
        // clear alone keeps the capacity, so shrink_to_fit follows to ask for the memory back.
        registros.clear();
        registros.shrink_to_fit();
        return {kCategoriaMemoria, kSinMemoria, kFnCargarFichero};
    }
    // Reported before the test for an empty list, so the counts also reach the caller when every
    // record was dropped.
    if (omitidos)
        *omitidos = fuera;
    if (registros.empty())
        return corrupto();
    return {};
}

} // namespace fx::eve

TFileEVE::~TFileEVE() = default;

const std::string& TFileEVE::DameTextoEvento(int registro) const {
    // The function returns a reference, so the empty text must outlive the call.
    static const std::string nada;
    const TRegEVE* r = DameRegistro(registro);
    return r ? fx::incidex::TextoEvento(r->Codigo) : nada;
}

// Each call makes a new TValor and this class keeps no pointer to it. The time word is passed as a
// signed integer with the same bits, and the text by its length, without a terminator.
TValor* TFileEVE::DameValor(int registro, int variable) const {
    const TRegEVE* r = DameRegistro(registro);
    if (!r || (variable != 0 && variable != 1))
        return nullptr;
    auto* v = new TValor;
    if (variable == 0) {
        const int32_t t = int32_t(r->Tiempo);
        v->EntrarValor(&t, 4, 1, TIPO_ENTERO);
    } else {
        const std::string& s = DameTextoEvento(registro);
        v->EntrarValor(s.data(), 1, int(s.size()), TIPO_TEXTO);
    }
    return v;
}

void TFileEVE::Reservado(std::unique_ptr<TCabeceraFichero> cabecera) {
    if (auto* c = dynamic_cast<TCabEVE*>(cabecera.get())) {
        // Ownership leaves the base pointer before cabecera_ takes it, so the header never has two
        // owners.
        cabecera.release();
        cabecera_.reset(c);
    }
}

// Variable 1 is the numeric code here, whereas DameValor gives its text; variable 2 is the check
// value, which changes to the other two do not recompute. Going through int64_t lets a negative
// number wrap: -1 becomes 4294967295.
void TFileEVE::ModValor(int registro, int variable, const TValor* valor) {
    if (!valor || !cabecera_ || registro < 0 || size_t(registro) >= registros_.size())
        return;
    TRegEVE& r = registros_[size_t(registro)];
    if (variable == 0)
        r.Tiempo = uint32_t(int64_t(valor->DameDouble(0)));
    else if (variable == 1)
        r.Codigo = uint8_t(int(valor->DameDouble(0)));
    else if (variable == 2)
        r.Control = uint32_t(int64_t(valor->DameDouble(0)));
}

Fallo TFileEVE::Cargar(const std::string& nombre) {
    registros_.clear();
    omitidos_ = {};
    cabecera_.reset();
    NumeroRegistros = 0;
    auto cabecera = std::make_unique<TCabEVE>();
    const Fallo f = CargarBytes(
        nombre, [&](std::span<const uint8_t> b) {
            // The records go straight into registros_, so a failure has to clear them again below;
            // the header waits in a local and is stored only on success.
            return fx::eve::LeerFichero(b, *cabecera, registros_, &omitidos_);
        });
    if (f) {
        registros_.clear();
        return f;
    }
    cabecera_ = std::move(cabecera);
    NumeroRegistros = int32_t(registros_.size());
    return {};
}

std::string TFileEVE::AvisoCarga(const std::string& ruta) const {
    return TextoOmitidos(fx::incidex::textos(), ruta, {{50012, omitidos_.registros}, {50013, omitidos_.bytes}});
}

void TFileEVE::LeerCabecera(TValorMultiple* resultado) const {
    if (!resultado || !cabecera_)
        return;
    const auto& t = fx::incidex::textos();
    auto entrar = [&](const std::string& s) { resultado->EntrarValor(s.data(), 1, int(s.size()), TIPO_TEXTO); };
    using fx::numbers::formatInt;
    const int H = cabecera_->DameSizeCabecera(), L = cabecera_->DameSizeRegistro();
    entrar(t.load(15001, 98));
    entrar(cabecera_->NumeroSerie);
    entrar(t.load(15002, 98));
    entrar(cabecera_->Version);
    entrar(t.load(15003, 98));
    // The names of the check kinds are consecutive strings, 1387 to 1389 for kinds 0 to 2.
    entrar(t.load(1387 + cabecera_->TipoControl, 38));
    entrar(t.load(15004, 98));
    entrar(formatInt(H));
    entrar(t.load(15005, 98));
    entrar(formatInt(L));
    entrar(t.load(15009, 98));
    // Computed from the records kept, not from the file's length: ten kind 0 records give 6 x 10 +
    // 34 = 94. The product is taken in 64 bits.
    entrar(formatInt(int64_t(L) * NumeroRegistros + H));
    entrar(t.load(15006, 98));
    entrar("5");
    entrar(t.load(15007, 98));
    entrar("2");
    entrar(t.load(15008, 98));
    entrar(formatInt(NumeroRegistros));
}

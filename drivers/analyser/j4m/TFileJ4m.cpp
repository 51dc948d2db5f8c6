/*
 * Turns the bytes of a J4M file into decoded records and gives access to their fields by number.
 * Cargar empties the object, then hands LeerRegistros to the shared loader, which reads the file,
 * has the records decoded and checked, and normalises their scales. The field methods rely on the
 * record functions for types and ranges; some report a bad field by their return value and others
 * raise. Writes to the flags field also keep the file-wide neutral flag up to date.
 */
#include "drivers/analyser/j4m/TFileJ4m.h"

#include "drivers/analyser/j4m/cargar.h"
#include "drivers/analyser/j4m/textos.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <algorithm>
#include <new>

using namespace fx::analyser;

namespace fx::j4m {

Fallo LeerRegistros(std::span<const uint8_t> bytes, std::vector<TRegJ4m>& registros, bool& neutro) {
    registros.clear();
    neutro = false;
    // Integer division drops an incomplete tail: 399 bytes give one record, 199 bytes give none
    // and count as an empty file.
    const size_t n = bytes.size() / TRegJ4m::kBytes;
    if (n == 0)
        return {kCategoriaFicheros, kFicheroVacio, kFnLeerFichero};
    try {
        // Reserving at least n places means emplace_back never reallocates in the loop. It stands
        // inside the try because this is where a large file can run out of memory.
        registros.reserve(std::max<size_t>(n, 256));
        for (size_t i = 0; i < n; ++i) {
            // A record is checked once the next one has arrived whole: the last is taken as it stands.
            if (i > 0 && RegistroCorrupto(registros.back())) {
                registros.clear();
                return corrupto();
            }
            registros.emplace_back();
            Decodificar(bytes.data() + i * TRegJ4m::kBytes, registros.back());
            // One record with bit 0 set is enough to mark the whole file as carrying the neutral
            // current.
            neutro = neutro || (registros.back().Flags & 0x01);
        }
    } catch (const std::bad_alloc&) {
        registros.clear();
        // clear() alone keeps the capacity; this asks for the memory to be given back after the
        // failed allocation.
        registros.shrink_to_fit();
        return {kCategoriaMemoria, kSinMemoria, kFnAnadirNuevoRegistro};
    }
    return {};
}

} // namespace fx::j4m

TFileJ4m::~TFileJ4m() = default;

void TFileJ4m::vaciar() {
    registros_.clear();
    neutro_ = false;
    NumeroRegistros = 0;
}

// The value is created with new and not kept here, so the caller has to release it. A record or
// field out of range gives null.
TValor* TFileJ4m::DameValor(int registro, int variable) const {
    const TRegJ4m* r = DameRegistro(registro);
    if (!r || variable < 1 || variable > TRegJ4m::kCampos)
        return nullptr;
    auto* v = new TValor;
    fx::j4m::CazarValor(*r, variable, *v);
    return v;
}

void TFileJ4m::ModValor(int registro, int variable, const TValor* valor) {
    if (!valor || registro < 0 || static_cast<size_t>(registro) >= registros_.size())
        return;
    TRegJ4m& r = registros_[static_cast<size_t>(registro)];
    // The flag is only ever raised here: clearing bit 0 in one record does not lower it, since
    // other records may still carry the bit.
    if (fx::j4m::MemorizarValor(r, variable, *valor) && variable == 55 && (r.Flags & 0x01))
        neutro_ = true;
}

std::string TFileJ4m::AvisoCarga(const std::string& ruta) const {
    // Counts whole records only, so a file of 450 bytes has 400 read and 50 left out.
    const int64_t leidos = static_cast<int64_t>(registros_.size()) * TRegJ4m::kBytes;
    return TextoBytesOmitidos(fx::meanfile::textos(), ruta, leidos, 50013);
}

Fallo TFileJ4m::Cargar(const std::string& nombre) {
    vaciar();
    Fallo f = fx::j4m::CargarRegistros<TRegJ4m>(nombre, &fx::j4m::LeerRegistros, registros_, neutro_);
    // Taken from the vector after the load, so it is 0 after a failure, when the loader has
    // emptied the records.
    NumeroRegistros = static_cast<int32_t>(registros_.size());
    return f;
}

void TFileJ4m::CalcularSizeNumeroTipo(int tipo, int* tamanyo, int* numero, int* clase) const {
    fx::j4m::Campo c;
    if (!fx::j4m::CalcularSizeNumeroTipo(tipo, c))
        lanzar(fx::meanfile::textos(), {kCategoriaCampo, kOffsetInvalido, kFnCalcularSizeNumeroTipo});
    *tamanyo = c.tamanyo;
    *numero = c.numero;
    *clase = c.tipo;
}

void TFileJ4m::CazarValor(const TRegJ4m* registro, int tipo, TValor* valor) const {
    if (!fx::j4m::CazarValor(*registro, tipo, *valor))
        lanzar(fx::meanfile::textos(), {kCategoriaCampo, kOffsetInvalido, kFnCazarValor});
}

void TFileJ4m::MemorizarValor(TRegJ4m* registro, int tipo, const TValor* valor) {
    // The field number is checked apart because a false from the record function also covers a
    // value with too few bytes. That second case leaves the record unchanged and raises nothing.
    if (tipo < 1 || tipo > TRegJ4m::kCampos)
        lanzar(fx::meanfile::textos(), {kCategoriaCampo, kOffsetInvalido, kFnMemorizarValor});
    if (fx::j4m::MemorizarValor(*registro, tipo, *valor) && tipo == 55 && (registro->Flags & 0x01))
        neutro_ = true;
}

bool TFileJ4m::ObtValor(int registro, int tipo, TValor* valor) const {
    const TRegJ4m* r = DameRegistro(registro);
    // The two null checks must precede the call, which dereferences both pointers.
    return r && valor && fx::j4m::CazarValor(*r, tipo, *valor);
}

int TFileJ4m::DamePeriodoMaximo() const { return fx::j4m::PeriodoMaximo(registros_); }

void TFileJ4m::DameInfoCabecera(TValorMultiple* resultado) const {
    // Widened to 64 bits before multiplying, so the byte count of a very long file does not
    // overflow an int.
    fx::analyser::ListarFichero(fx::meanfile::textos(), *resultado, "200", "62", NumeroRegistros,
                                int64_t(NumeroRegistros) * TRegJ4m::kBytes);
}

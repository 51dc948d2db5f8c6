/*
 * Cuts the bytes of a J4I file into records of 1000 or 1800 bytes and gives access to their fields
 * by record index and variable number, counted from 1. Cargar empties the object, lets
 * CargarRegistros fill registros_ through LeerRegistros, and then sets the record count. A record
 * that fails its check is passed over, while one that passes it with impossible contents makes the
 * whole file refused. The header and warning texts are worked out from the decoded records.
 */
#include "drivers/analyser/j4i/TFileJ4i.h"

#include "drivers/analyser/j4i/textos.h"
#include "drivers/analyser/j4m/cargar.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <algorithm>
#include <new>

using namespace fx::analyser;

namespace fx::j4i {

namespace {
// 0 means that the byte is no record kind. It must not become the step of the reading loop, which
// would then stand still.
int longitud(uint8_t clase) { return clase == 0 ? 1000 : clase == 1 ? 1800 : 0; }
} // namespace

Fallo LeerRegistros(std::span<const uint8_t> bytes, std::vector<TRegJ4i>& registros, bool& neutro) {
    registros.clear();
    neutro = false;
    // A record's length comes from its own kind byte; one that is neither kind keeps the length before it.
    if (bytes.size() < 13 || longitud(bytes[12]) == 0)
        return corrupto();
    size_t L = size_t(longitud(bytes[12]));
    size_t posicion = 0;
    try {
        // No record is shorter than 1000 bytes, so this is room enough for all of them. It stands
        // inside the try so that a failed reservation is reported like any other lack of memory.
        registros.reserve(std::max<size_t>(bytes.size() / 1000, 256));
        while (posicion + L <= bytes.size()) {
            const uint8_t* p = bytes.data() + posicion;
            const bool sano = CheckCorrecto(p, static_cast<int>(L));
            if (sano) {
                // Kind and byte 5 are judged only once the check has passed: bad values there
                // cannot be put down to transfer damage, so the file is refused.
                if (longitud(p[12]) == 0 || (p[5] != 0 && p[5] != 1)) {
                    registros.clear();
                    return corrupto();
                }
                registros.emplace_back();
                Decodificar(p, registros.back());
                // One decoded record with bit 0 set is enough for the whole file.
                neutro = neutro || (registros.back().Flags & 0x01);
            }
            posicion += L;
            // The next record's kind is read before the test below, which needs the new length to
            // tell whether that record is whole. After a first record of 1000 bytes, a 1 at byte
            // 1012 sets the step to 1800, and the file must reach 2800.
            if (posicion + 13 <= bytes.size() && longitud(bytes[posicion + 12]) != 0)
                L = size_t(longitud(bytes[posicion + 12]));
            // A decoded record is checked once another whole record has arrived after it.
            if (sano && posicion + L <= bytes.size() && fx::j4m::RegistroCorrupto(registros.back())) {
                registros.clear();
                return corrupto();
            }
        }
    } catch (const std::bad_alloc&) {
        // Clearing alone would keep the capacity, so shrink_to_fit asks for the memory to be given
        // back as well.
        registros.clear();
        registros.shrink_to_fit();
        return {kCategoriaMemoria, kSinMemoria, kFnAnadirNuevoRegistro};
    }
    // A file without a single sound record has nothing to show: it is refused rather than loaded empty.
    if (registros.empty())
        return corrupto();
    return {};
}

} // namespace fx::j4i

TFileJ4i::~TFileJ4i() = default;

void TFileJ4i::vaciar() {
    registros_.clear();
    neutro_ = false;
    NumeroRegistros = 0;
}

int TFileJ4i::DameNumeroVariables(int registro) const {
    const TRegJ4i* r = DameRegistro(registro);
    return r ? r->DameCampos() : 0;
}

int TFileJ4i::DameSizeRegistro(int registro) const {
    const TRegJ4i* r = DameRegistro(registro);
    // -1 marks a missing record here, where DameNumeroVariables answers 0.
    return r ? r->DameBytes() : -1;
}

TValor* TFileJ4i::DameValor(int registro, int variable) const {
    const TRegJ4i* r = DameRegistro(registro);
    if (!r || variable < 1 || variable > r->DameCampos())
        return nullptr;
    // The caller owns the returned object and has to delete it; ObtValor fills one of the caller's
    // instead.
    auto* v = new TValor;
    fx::j4i::CazarValor(*r, variable, *v);
    return v;
}

void TFileJ4i::ModValor(int registro, int variable, const TValor* valor) {
    if (!valor || registro < 0 || static_cast<size_t>(registro) >= registros_.size())
        return;
    TRegJ4i& r = registros_[static_cast<size_t>(registro)];
    if (variable > r.DameCampos())
        return;
    // Writing variable 55 can set bit 0 of Flags, so the file-wide mark is brought up to date
    // after a successful write. It is only raised here, as in LeerRegistros.
    if (fx::j4i::MemorizarValor(r, variable, *valor) && variable == 55 && (r.Flags & 0x01))
        neutro_ = true;
}

bool TFileJ4i::ObtValor(int registro, int tipo, TValor* valor) const {
    const TRegJ4i* r = DameRegistro(registro);
    return r && valor && tipo <= r->DameCampos() && fx::j4i::CazarValor(*r, tipo, *valor);
}

std::string TFileJ4i::AvisoCarga(const std::string& ruta) const {
    int64_t leidos = 0;
    // Records passed over while loading are not in registros_, so this sum covers the decoded
    // bytes only.
    for (const TRegJ4i& r : registros_)
        leidos += r.DameBytes();
    return TextoBytesOmitidos(fx::harmonix::textos(), ruta, leidos, fx::harmonix::kAvisoOmitidos);
}

Fallo TFileJ4i::Cargar(const std::string& nombre) {
    vaciar();
    Fallo f = fx::j4m::CargarRegistros<TRegJ4i>(nombre, &fx::j4i::LeerRegistros, registros_, neutro_);
    // Set after a failed load too, so that the count always matches the vector.
    NumeroRegistros = static_cast<int32_t>(registros_.size());
    return f;
}

int TFileJ4i::DamePeriodoMaximo() const { return fx::j4m::PeriodoMaximo(registros_); }

void TFileJ4i::DameInfoCabecera(TValorMultiple* resultado) const {
    bool corto = false, largo = false;
    int64_t total = 0;
    for (const auto& r : registros_) {
        (r.Tipo == 1 ? largo : corto) = true;
        total += r.DameBytes();
    }
    // The length text names the kinds found: "1000, 1800" when both occur, and "1000" also when
    // there are no records.
    fx::analyser::ListarFichero(fx::harmonix::textos(), *resultado,
                                corto && largo ? "1000, 1800" : largo ? "1800" : "1000", "66", NumeroRegistros, total);
}

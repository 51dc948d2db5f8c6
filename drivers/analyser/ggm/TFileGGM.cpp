/*
 * Turns the bytes of a GGM file into records of 22 texts and hands them out through an index of
 * positions. Cargar empties the object, has LeerRegistros split the bytes at each LF and
 * Decodificar cut each line by width or comma, then sets orden_ to file order. A row number given
 * to the readers is a place in orden_, not in registros_, so OrdenarRegistros sorts without moving
 * a record. The sorted indexes in ordenes_ are reused until a record is added or changed, which
 * clears them.
 */
#include "drivers/analyser/ggm/TFileGGM.h"

#include "drivers/analyser/ggm/textos.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <algorithm>
#include <new>
#include <numeric>

using namespace fx::analyser;

namespace {

// Rooms of the 22 fields, terminator included.
constexpr int kSalas[TRegGGM::kCampos] = {33, 34, 34, 52, 26, 22, 19, 21, 18, 24, 26,
                                          19, 20, 26, 26, 26, 26, 21, 21, 18, 20, 22};
// Widths in the line; -1 runs up to the next comma.
constexpr int kAnchos[TRegGGM::kCampos] = {17, 18, 18, 36, 10, -1, -1, -1, 2, 8, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1, 2, -1, -1};

// False when a fixed-width field is not whole and followed by its comma: a line shifted by a stray or a lost
// character, whose fields would read from the wrong places.
bool Decodificar(std::string_view linea, TRegGGM& r) {
    size_t p = 0;
    // Only the fixed-width fields can clear this flag; a field that runs up to a comma is taken at
    // whatever length it has.
    bool enSuSitio = true;
    for (int v = 1; v <= TRegGGM::kCampos; ++v) {
        // After the last field present p stands one past the end. Without the clamp the
        // subtraction below would wrap round and substr would throw.
        const size_t desde = std::min(p, linea.size());
        size_t n = 0;
        if (kAnchos[v - 1] >= 0) {
            n = std::min(size_t(kAnchos[v - 1]), linea.size() - desde);
            enSuSitio = enSuSitio && n == size_t(kAnchos[v - 1]) && desde + n < linea.size() &&
                        linea[desde + n] == ',';
        } else {
            const size_t fin = linea.find_first_of(",\r", desde);
            n = (fin == std::string_view::npos ? linea.size() : fin) - desde;
        }
        // A field longer than its room keeps what fits.
        r.Campos[size_t(v - 1)] = std::string(linea.substr(desde, std::min(n, size_t(TRegGGM::Capacidad(v)))));
        // Moves on by the length found in the line, not by the length kept, so a field cut to its
        // room does not shift the next. Field 1 is 17 wide, so field 2 starts at 18 and field 3 at
        // 18 + 18 + 1 = 37.
        p = desde + n + 1;
    }
    return enSuSitio;
}

constexpr std::string_view kMarcaOrden = "\xEF\xBB\xBF"; // what a text editor may put before the first line

} // namespace

// Field 1 has a room of 33 and so keeps 32 characters; a number outside 1-22 gives 0.
int TRegGGM::Capacidad(int campo) { return campo >= 1 && campo <= kCampos ? kSalas[campo - 1] - 1 : 0; }

namespace fx::ggm {

Fallo LeerRegistros(std::span<const uint8_t> bytes, std::vector<TRegGGM>& registros, Omitidos* omitidos) {
    registros.clear();
    fx::analyser::Omitidos fuera;
    std::string_view todo(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (todo.starts_with(kMarcaOrden))
        todo.remove_prefix(kMarcaOrden.size());
    try {
        registros.reserve(256);
        size_t p = 0;
        for (size_t fin = todo.find('\n'); fin != std::string_view::npos; p = fin + 1, fin = todo.find('\n', p)) {
            std::string_view linea = todo.substr(p, fin - p);
            if (!linea.empty() && linea.back() == '\r')
                linea.remove_suffix(1);
            if (linea.empty())
                continue;
            // The line is decoded straight into the list, so one out of step has to be taken off
            // again.
            registros.emplace_back();
            if (!Decodificar(linea, registros.back())) {
                registros.pop_back();
                ++fuera.registros;
            }
        }
        // Here p stands just after the last LF. "a\nb" leaves p = 2 of 3 bytes, so 1 byte is
        // counted; a text ending in LF leaves 0.
        fuera.bytes = todo.size() - p;
    } catch (const std::bad_alloc&) {
        // A read that runs out of memory hands over no partial list.
        registros.clear();
        registros.shrink_to_fit();
        return {kCategoriaMemoria, kSinMemoria, kFnAnadirNuevoRegistro};
    }
    // Filled in even when no record was kept; only the out-of-memory return leaves the caller's
    // counts as they were.
    if (omitidos)
        *omitidos = fuera;
    if (registros.empty())
        return corrupto();
    return {};
}

// For a field in 1-22 the result has at least one character, so an empty string can only mean a
// wrong field number.
std::string Texto(const TRegGGM& r, int campo) {
    if (campo < 1 || campo > TRegGGM::kCampos)
        return {};
    const std::string& s = r.Campos[size_t(campo - 1)];
    const size_t i = s.find_first_not_of(' ');
    return i == std::string::npos ? std::string(" ") : s.substr(i);
}

namespace {
int comparar(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    // Compared as unsigned bytes, so characters from 0x80 up sort after the ASCII letters even
    // where char is signed.
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return uint8_t(a[i]) < uint8_t(b[i]) ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string_view pieza(std::string_view s, size_t desde) {
    // substr throws when it starts beyond the end. A date too short for a piece gives an empty
    // one, which sorts before any digits.
    return desde < s.size() ? s.substr(desde, 2) : std::string_view();
}
} // namespace

bool Antes(const TRegGGM& a, const TRegGGM& b, int campo) {
    const std::string x = Texto(a, campo), y = Texto(b, campo);
    if (campo != 1)
        return comparar(x, y) < 0;
    // Characters 7-8 the year, 4-5 the month, 1-2 the day, 10-11 the hour, 13-14 the minute, 16-17 the second.
    for (size_t desde : {6, 3, 0, 9, 12, 15}) {
        std::string_view px = pieza(x, desde), py = pieza(y, desde);
        // '.' is 0x2E and '0' is 0x30, so ".." comes before "00": the years run 99, 00, 01 and on
        // to 98.
        if (desde == 6) {
            // Year 99 is the last of the previous century.
            if (px == "99")
                px = "..";
            if (py == "99")
                py = "..";
        }
        if (const int c = comparar(px, py))
            return c < 0;
    }
    // Equal keys must give false both ways round, as stable_sort requires of its comparison.
    return false;
}

} // namespace fx::ggm

TFileGGM::~TFileGGM() = default;

void TFileGGM::vaciar() {
    registros_.clear();
    omitidos_ = {};
    orden_.clear();
    // An old order with as many entries as the next file has records would pass the size test in
    // OrdenarRegistros and be taken for its own.
    for (auto& o : ordenes_)
        o.clear();
    NumeroRegistros = 0;
}

const TRegGGM* TFileGGM::DameRegistro(int registro) const {
    if (registro < 0 || size_t(registro) >= orden_.size())
        return nullptr;
    return &registros_[size_t(orden_[size_t(registro)])];
}

// The record is copied and the original freed on return. It goes to the end of the current order,
// even a sorted one, until OrdenarRegistros is called again.
void TFileGGM::AfegRegistro(std::unique_ptr<TRegistroFichero> registro) {
    if (auto* r = dynamic_cast<TRegGGM*>(registro.get())) {
        registros_.push_back(*r);
        orden_.push_back(int(registros_.size()) - 1);
        for (auto& o : ordenes_)
            o.clear();
        NumeroRegistros = int32_t(registros_.size());
    }
}

void TFileGGM::ModValor(int registro, int variable, const TValor* valor) {
    if (!valor || variable < 1 || variable > TRegGGM::kCampos || registro < 0 || size_t(registro) >= orden_.size())
        return;
    const auto* p = static_cast<const char*>(valor->DamePuntero());
    // The length is the smaller of the value's bytes and its count, a negative count being 0; the
    // field's capacity then cuts it further.
    const size_t n = p ? std::min(valor->DameBytes(), size_t(std::max(valor->DameNumero(), 0))) : 0;
    registros_[size_t(orden_[size_t(registro)])].Campos[size_t(variable - 1)] =
        std::string(p ? p : "", std::min(n, size_t(TRegGGM::Capacidad(variable))));
    // The changed text may be the key of a kept order, so all are dropped. orden_ stays, and the
    // row keeps its place until the next sort.
    for (auto& o : ordenes_)
        o.clear();
}

void TFileGGM::CalcularSizeNumeroTipo(int variable, int* tamanyo, int* ancho, int* tipo) const {
    if (variable < 1 || variable > TRegGGM::kCampos)
        LanzarExcepcion(fx::meterlog::textos(), kCategoriaCampo, kOffsetInvalido, kFnCalcularSizeNumeroTipo);
    if (tamanyo)
        *tamanyo = 1;
    if (ancho)
        *ancho = kAnchos[variable - 1];
    if (tipo)
        *tipo = TIPO_TEXTO;
}

std::string TFileGGM::DameTexto(int registro, int variable) const {
    const TRegGGM* r = DameRegistro(registro);
    return r ? fx::ggm::Texto(*r, variable) : std::string();
}

void TFileGGM::ObtValor(int registro, int variable, TValor* valor) const {
    const TRegGGM* r = DameRegistro(registro);
    if (!valor || !r || variable < 1 || variable > TRegGGM::kCampos)
        return;
    const std::string s = fx::ggm::Texto(*r, variable);
    valor->EntrarValor(s.data(), 1, int(s.size()), TIPO_TEXTO);
}

void TFileGGM::OrdenarRegistros(int variable) {
    if (variable < 1 || variable > TRegGGM::kCampos)
        return;
    auto& o = ordenes_[size_t(variable)];
    // A cleared order differs in size from registros_ and is built again; a matching size means it
    // is still good.
    if (o.size() != registros_.size()) {
        o.resize(registros_.size());
        std::iota(o.begin(), o.end(), 0);
        std::stable_sort(o.begin(), o.end(), [&](int a, int b) {
            return fx::ggm::Antes(registros_[size_t(a)], registros_[size_t(b)], variable);
        });
    }
    orden_ = o;
}

Fallo TFileGGM::Cargar(const std::string& nombre) {
    vaciar();
    const Fallo f = CargarBytes(
        nombre, [&](std::span<const uint8_t> b) { return fx::ggm::LeerRegistros(b, registros_, &omitidos_); });
    if (f) {
        vaciar();
        return f;
    }
    orden_.resize(registros_.size());
    std::iota(orden_.begin(), orden_.end(), 0);
    NumeroRegistros = int32_t(registros_.size());
    return {};
}

std::string TFileGGM::AvisoCarga(const std::string& ruta) const {
    return TextoOmitidos(fx::meterlog::textos(), ruta,
                         {{fx::meterlog::kAvisoDesfasadas, omitidos_.registros},
                          {fx::meterlog::kAvisoCortada, omitidos_.bytes}});
}

void TFileGGM::DameInfoCabecera(TValorMultiple* resultado) const {
    if (!resultado)
        return;
    const auto& t = fx::meterlog::textos();
    auto texto = [&](const std::string& s) { resultado->EntrarValor(s.data(), 1, int(s.size()), TIPO_TEXTO); };
    texto(t.load(15005, 98));
    texto("225");
    texto(t.load(15007, 98));
    texto("22");
    texto(t.load(15008, 98));
    texto(fx::numbers::formatInt(NumeroRegistros));
    texto(t.load(15009, 98));
    // Widened before multiplying, because the product passes the 32-bit range from 9,544,372
    // records on. It is a nominal size, 225 per record, so 10 records give 2250 whatever their
    // lines measure.
    texto(fx::numbers::formatInt(int64_t(NumeroRegistros) * 225));
}

/*
 * Keeps the chart's properties in a map from a property number and an axis to a value that may be
 * an integer, a string or an array. Setters and getters go through clave(), which picks the axis,
 * and the array calls first ask kTipos which element type a raw buffer holds. Reads don't convert
 * between types: a missing value or one of another type mostly comes back as zero or empty. Each
 * setter raises a version counter, so a reader can tell that the model has changed. The current
 * axis must be set before a per-axis property that is addressed without an axis.
 */
#include "platform/chart/Modelo.h"

#include "platform/chart/propiedades.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace fx::chart {

namespace {

// Pairs an array property with the type of its elements, which decides how the untyped buffers of
// setArray, getArray, setCell and getCell are read and written.
struct Tipo {
    int propiedad;
    Elemento elemento;
};

// Every array property the chart windows set or read.
constexpr Tipo kTipos[] = {
    {2125, Elemento::Texto},    {2130, Elemento::Texto},  {2190, Elemento::Entero}, {2612, Elemento::Entero},
    {2624, Elemento::Entero},   {2630, Elemento::Texto},  {2631, Elemento::Texto},
    {2634, Elemento::Flotante}, {3001, Elemento::Entero}, {3002, Elemento::Entero},
    {3003, Elemento::Entero},   {3007, Elemento::Flotante}, {3013, Elemento::Doble},  {3014, Elemento::Doble},
    {3055, Elemento::Doble},    {3060, Elemento::Doble},  {3080, Elemento::Entero},
    {3212, Elemento::Doble},    {3213, Elemento::Doble},  {3214, Elemento::Texto},
    {3216, Elemento::Entero},   {3217, Elemento::Entero}, {3218, Elemento::Doble},
    {3219, Elemento::Texto},
    {3221, Elemento::Entero},   {3222, Elemento::Entero}, {3236, Elemento::Entero},
    {3246, Elemento::Entero},   {3248, Elemento::Doble},  {3249, Elemento::Doble},
    {3258, Elemento::Entero},   {3268, Elemento::Doble},  {3270, Elemento::Entero},
    {3271, Elemento::Entero},   {3284, Elemento::Doble},  {3285, Elemento::Doble},
    {3291, Elemento::Doble},    {3292, Elemento::Doble},  {3403, Elemento::Entero}, {3620, Elemento::Doble},
    {3625, Elemento::Doble},    {3656, Elemento::Doble},
};

// Properties stored once per axis. 3055 and 3060 are also in kTipos, so each axis can have its own
// array of them.
constexpr int kPorEje[] = {3005, 3045, 3050, 3055, 3060, 3090};

// Always gives numero strings: "A\tB" with 3 gives "A", "B" and "", and with 1 gives just "A".
std::vector<std::string> partirTextos(const char* texto, int numero) {
    std::vector<std::string> v;
    v.reserve(static_cast<size_t>(numero));
    const char* p = texto;
    for (int k = 0; k < numero; ++k) {
        const char* fin = p;
        while (*fin != '\0' && *fin != '\t')
            ++fin;
        v.emplace_back(p, fin);
        // At the terminator p stays put, so the remaining strings come out empty instead of
        // reading past the end.
        p = *fin == '\t' ? fin + 1 : fin;
    }
    return v;
}

// A tab follows each string, the last one too: {"A", "B"} becomes "A\tB\t", which partirTextos
// splits back when given 2.
std::string unirTextos(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& t : v) {
        s += t;
        s += '\t';
    }
    return s;
}

// Returns how many elements are held, not how many were copied, so a null buffer asks for the size
// and a result above capacidad means the copy was cut short.
template <typename T> int copiar(const std::vector<T>& v, void* buffer, int capacidad) {
    if (buffer != nullptr && capacidad > 0 && !v.empty())
        std::memcpy(buffer, v.data(), sizeof(T) * std::min<size_t>(v.size(), static_cast<size_t>(capacidad)));
    return static_cast<int>(v.size());
}

// Written once, into the storage the property already holds when it is of this type: a series set again (each
// regrouping, each interval) is neither zero-filled first nor held twice while it is copied.
template <typename T, typename Valor> void leer(Valor& v, const void* datos, int numero) {
    std::vector<T>* destino = std::get_if<std::vector<T>>(&v);
    // A value of another type is discarded here, and the property becomes an array of T.
    if (destino == nullptr) destino = &v.template emplace<std::vector<T>>();
    const size_t n = static_cast<size_t>(numero);
    // Nor kept at a size far beyond what it now holds.
    if (n > destino->capacity() || n < destino->capacity() / 2) std::vector<T>().swap(*destino);
    // Only an aligned address may be read as T directly; any other goes through memcpy.
    if (reinterpret_cast<uintptr_t>(datos) % alignof(T) == 0) {
        const auto* primero = static_cast<const T*>(datos);
        destino->assign(primero, primero + n);
    } else { // a caller's packed bytes
        destino->resize(n);
        std::memcpy(static_cast<void*>(destino->data()), datos, sizeof(T) * n);
    }
}

// Grows the array to reach indice, filling the gap with zeros or empty strings: setting cell 4 of
// a 2-element array leaves 5 elements, with 2 and 3 blank.
template <typename T> bool ponerCelda(std::vector<T>& v, int indice, const T& e) {
    if (static_cast<size_t>(indice) >= v.size()) v.resize(static_cast<size_t>(indice) + 1);
    v[static_cast<size_t>(indice)] = e;
    return true;
}

} // namespace

// No value means that the property isn't an array one, and the raw array and cell calls refuse it.
std::optional<Elemento> elementoDe(int propiedad) {
    for (const Tipo& t : kTipos)
        if (t.propiedad == propiedad) return t.elemento;
    return std::nullopt;
}

bool porEje(int propiedad) {
    return std::find(std::begin(kPorEje), std::end(kPorEje), propiedad) != std::end(kPorEje);
}

// versionDatos_ moves only for the x values, y values and point colours, so a change of data can
// be told from one of any other property.
void Modelo::cambio(int propiedad) {
    ++version_;
    if (propiedad == kDatosX || propiedad == kDatosY || propiedad == kColoresPunto) ++versionDatos_;
}

// Properties outside kPorEje share axis -1 whatever eje is. For the others a negative eje means
// the current axis: with kEjeActual at 2, property 3005 gets the key {3005, 2}.
Modelo::Clave Modelo::clave(int propiedad, int eje) const {
    if (!porEje(propiedad)) return {propiedad, -1};
    return {propiedad, eje >= 0 ? eje : getInt(kEjeActual)};
}

const Modelo::Valor* Modelo::buscar(const Clave& c) const {
    const auto it = valores_.find(c);
    return it == valores_.end() ? nullptr : &it->second;
}

void Modelo::setInt(int propiedad, int32_t valor) {
    ++version_;
    valores_[clave(propiedad)] = valor;
}

int32_t Modelo::getInt(int propiedad) const {
    return getInt(propiedad, -1);
}

int32_t Modelo::getInt(int propiedad, int eje) const {
    // clave() itself reads kEjeActual through this method, so its key is built directly here and
    // the two don't call each other in a circle.
    const Clave c = propiedad == kEjeActual ? Clave{kEjeActual, -1} : clave(propiedad, eje);
    const Valor* v = buscar(c);
    if (v == nullptr) return 0;
    if (const auto* i = std::get_if<int32_t>(v)) return *i;
    // An integer array read as a single value gives its first element.
    if (const auto* a = std::get_if<std::vector<int32_t>>(v)) return a->empty() ? 0 : a->front();
    return 0;
}

// Tells a stored 0 from a missing value, which getInt can't. An integer array gives false, though
// getInt reads its first element.
bool Modelo::hasInt(int propiedad) const {
    const Valor* v = buscar(clave(propiedad));
    return v != nullptr && std::holds_alternative<int32_t>(*v);
}

void Modelo::setText(int propiedad, std::string_view texto) {
    ++version_;
    valores_[clave(propiedad)] = std::string(texto);
}

std::string Modelo::text(int propiedad) const {
    return text(propiedad, -1);
}

std::string Modelo::text(int propiedad, int eje) const {
    const Valor* v = buscar(clave(propiedad, eje));
    if (v == nullptr) return {};
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    // An array of strings is returned joined, with a tab after each.
    if (const auto* t = std::get_if<std::vector<std::string>>(v)) return unirTextos(*t);
    return {};
}

// numero counts elements, or strings for a text property, whose datos must be one terminated,
// tab-separated string. Null datos is accepted only with numero 0, which empties the array. A
// refused call leaves the stored value as it was, but the version has already moved.
bool Modelo::setArray(int propiedad, const void* datos, int numero) {
    cambio(propiedad);
    const auto e = elementoDe(propiedad);
    if (!e || numero < 0 || numero > kMaxElementos || (datos == nullptr && numero > 0)) return false;
    Valor& v = valores_[clave(propiedad)];
    switch (*e) {
    case Elemento::Doble:
        leer<double>(v, datos, numero);
        break;
    case Elemento::Flotante:
        leer<float>(v, datos, numero);
        break;
    case Elemento::Entero:
        leer<int32_t>(v, datos, numero);
        break;
    case Elemento::Texto:
        v = numero > 0 ? partirTextos(static_cast<const char*>(datos), numero) : std::vector<std::string>{};
        break;
    }
    return true;
}

// Numeric properties return a count of elements, text ones a count of bytes with the terminator,
// and a property not in kTipos returns -1.
int Modelo::getArray(int propiedad, void* buffer, int capacidad) const {
    const auto e = elementoDe(propiedad);
    if (!e) return -1;
    switch (*e) {
    case Elemento::Doble:
        return copiar(doubles(propiedad), buffer, capacidad);
    case Elemento::Flotante:
        return copiar(floats(propiedad), buffer, capacidad);
    case Elemento::Entero:
        return copiar(ints(propiedad), buffer, capacidad);
    case Elemento::Texto: {
        const std::string s = unirTextos(texts(propiedad));
        if (buffer != nullptr && capacidad > 0) {
            // One byte is kept for the terminator: "A\tB\t" in a buffer of 3 gives "A\t", while
            // the result is still 5, the size needed for all of it.
            const size_t n = std::min(s.size(), static_cast<size_t>(capacidad) - 1);
            std::memcpy(buffer, s.data(), n);
            static_cast<char*>(buffer)[n] = '\0';
        }
        return static_cast<int>(s.size()) + 1;
    }
    }
    return -1;
}

bool Modelo::setCell(int propiedad, int indice, const void* elemento) {
    cambio(propiedad);
    const auto e = elementoDe(propiedad);
    if (!e || indice < 0 || indice >= kMaxElementos || elemento == nullptr) return false;
    // The lambda takes the array by value: the getters return const references, possibly to the
    // shared empty vector, so a copy is changed and then moved into the map. Each call therefore
    // costs a copy of the whole array.
    auto poner = [&](auto vector) {
        using T = typename decltype(vector)::value_type;
        T x;
        if constexpr (std::is_same_v<T, std::string>)
            x = static_cast<const char*>(elemento);
        else
            std::memcpy(&x, elemento, sizeof x);
        ponerCelda(vector, indice, x);
        valores_[clave(propiedad)] = std::move(vector);
        return true;
    };
    switch (*e) {
    case Elemento::Doble:
        return poner(doubles(propiedad));
    case Elemento::Flotante:
        return poner(floats(propiedad));
    case Elemento::Entero:
        return poner(ints(propiedad));
    case Elemento::Texto:
        return poner(texts(propiedad));
    }
    return false;
}

// Unlike setCell, never grows the array: an index past the end returns false and leaves elemento
// untouched. For numbers elemento must have room for one element; capacidadTexto limits only text,
// in bytes with the terminator, so "Enero" with 4 gives "Ene".
bool Modelo::getCell(int propiedad, int indice, void* elemento, int capacidadTexto) const {
    const auto e = elementoDe(propiedad);
    if (!e || indice < 0 || elemento == nullptr) return false;
    const auto i = static_cast<size_t>(indice);
    auto leerCelda = [&](const auto& v) {
        if (i >= v.size()) return false;
        std::memcpy(elemento, &v[i], sizeof v[i]);
        return true;
    };
    switch (*e) {
    case Elemento::Doble:
        return leerCelda(doubles(propiedad));
    case Elemento::Flotante:
        return leerCelda(floats(propiedad));
    case Elemento::Entero:
        return leerCelda(ints(propiedad));
    case Elemento::Texto: {
        const auto& v = texts(propiedad);
        if (i >= v.size() || capacidadTexto < 1) return false;
        const size_t n = std::min(v[i].size(), static_cast<size_t>(capacidadTexto) - 1);
        std::memcpy(elemento, v[i].data(), n);
        static_cast<char*>(elemento)[n] = '\0';
        return true;
    }
    }
    return false;
}

// The reference is to the stored array itself, or to a shared empty one when the property is
// missing or holds another type. Don't keep it across a setter, which may replace the storage.
const std::vector<double>& Modelo::doubles(int propiedad, int eje) const {
    const Valor* v = buscar(clave(propiedad, eje));
    const auto* a = v ? std::get_if<std::vector<double>>(v) : nullptr;
    static const std::vector<double> vacio;
    return a ? *a : vacio;
}

const std::vector<float>& Modelo::floats(int propiedad, int eje) const {
    const Valor* v = buscar(clave(propiedad, eje));
    const auto* a = v ? std::get_if<std::vector<float>>(v) : nullptr;
    static const std::vector<float> vacio;
    return a ? *a : vacio;
}

const std::vector<int32_t>& Modelo::ints(int propiedad, int eje) const {
    const Valor* v = buscar(clave(propiedad, eje));
    const auto* a = v ? std::get_if<std::vector<int32_t>>(v) : nullptr;
    static const std::vector<int32_t> vacio;
    return a ? *a : vacio;
}

const std::vector<std::string>& Modelo::texts(int propiedad, int eje) const {
    const Valor* v = buscar(clave(propiedad, eje));
    const auto* a = v ? std::get_if<std::vector<std::string>>(v) : nullptr;
    static const std::vector<std::string> vacio;
    return a ? *a : vacio;
}

// Takes the vector by value so that a caller can move it in. kTipos and kMaxElementos aren't
// consulted, but getArray will return these values only if the table lists the property as Doble.
void Modelo::setDoubles(int propiedad, std::vector<double> v) {
    cambio(propiedad);
    valores_[clave(propiedad)] = std::move(v);
}

void Modelo::setInts(int propiedad, std::vector<int32_t> v) {
    cambio(propiedad);
    valores_[clave(propiedad)] = std::move(v);
}

} // namespace fx::chart

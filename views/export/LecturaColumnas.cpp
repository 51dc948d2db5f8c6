/*
 * Reads numbers and parts of names from the drivers' answers. Numeros reaches an entry through
 * datos, which positions the list and limits the count to the bytes present, and Entero picks one
 * element from the result of Numeros. Reading therefore moves the list's current position.
 */
#include "views/export/LecturaColumnas.h"

#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace fx::exportar {
namespace {

// The data of entry i with its element size and a count its bytes hold.
const unsigned char* datos(TValorMultiple& lista, int i, int& tamanyo, int& numero) {
    if (i < 0 || i >= lista.ObtNumArrays()) return nullptr;
    lista.Posicionar(i);
    const auto* p = static_cast<const unsigned char*>(lista.DamePuntero(&tamanyo, &numero));
    if (!p || tamanyo <= 0 || numero <= 0) return nullptr;
    // Limits the count to whole elements: 10 declared elements of 8 bytes over 60 bytes become 60
    // / 8 = 7.
    numero = static_cast<int>(std::min<size_t>(static_cast<size_t>(numero), lista.DameBytes() / tamanyo));
    return p;
}

} // namespace

std::vector<double> Numeros(TValorMultiple& lista, int i) {
    int tamanyo = 0, numero = 0;
    const unsigned char* p = datos(lista, i, tamanyo, numero);
    if (!p) return {};
    // Has to follow datos, which positions the list on entry i.
    const int tipo = lista.DameTipo();
    std::vector<double> v;
    v.reserve(static_cast<size_t>(numero));
    for (int k = 0; k < numero; ++k) {
        const unsigned char* e = p + static_cast<size_t>(k) * tamanyo;
        if (tipo == TIPO_DOBLE && tamanyo == 8) {
            double d;
            // Copied with memcpy because the entry's bytes need not be aligned for the type.
            std::memcpy(&d, e, 8);
            v.push_back(d);
        } else if (tipo == TIPO_ENTERO && tamanyo == 4) {
            int32_t n;
            std::memcpy(&n, e, 4);
            v.push_back(n);
        } else {
            v.push_back(lista.DameDouble(k));
        }
    }
    return v;
}

// Converts the whole entry to reach element k. NaN, infinities and magnitudes above 2147483647
// give `defecto`, since casting what does not fit an int is undefined; 2.7 reads as 2 and -2.7 as
// -2.
int Entero(TValorMultiple& lista, int i, int k, int defecto) {
    const std::vector<double> v = Numeros(lista, i);
    if (k < 0 || k >= static_cast<int>(v.size()) || !std::isfinite(v[k]) || std::fabs(v[k]) > 2147483647.0)
        return defecto;
    return static_cast<int>(v[k]);
}

std::optional<std::string> AntesParentesis(const std::string& nombre) {
    const size_t p = nombre.find(" (");
    if (p == std::string::npos) return std::nullopt;
    return nombre.substr(0, p);
}

std::optional<std::string> DentroParentesis(const std::string& nombre) {
    const size_t p = nombre.find(" (");
    if (p == std::string::npos) return std::nullopt;
    const size_t desde = p + 2;
    // In "Voltage (Phase 1)" p is 7, desde 9 and the size 17, so 17 - 9 - 1 = 7 characters remain.
    // The test on desde covers a name that ends in " (", where the subtraction would wrap around.
    return desde < nombre.size() ? nombre.substr(desde, nombre.size() - desde - 1) : std::string();
}

} // namespace fx::exportar

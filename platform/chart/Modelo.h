#pragma once
// The chart model: every numbered property a chart window sets, kept by number and read back as it was set.
// Integer properties take any number; array properties have an element type per number (the table in
// Modelo.cpp), so that a raw PEvset can be copied safely; per-axis properties are kept per y axis, the one
// that property 3006 selects. No drawing here (Grafico draws it).

#include "platform/export.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace fx::chart {

enum class Elemento { Doble, Flotante, Entero, Texto };

// The element type of an array property; nullopt for a number this layer keeps no array for.
FX_EXPORT std::optional<Elemento> elementoDe(int propiedad);
// Whether the property is kept per y axis.
FX_EXPORT bool porEje(int propiedad);

class FX_EXPORT Modelo {
public:
    // The most elements an array property takes; larger counts are refused.
    static constexpr int kMaxElementos = 64 * 1024 * 1024;

    void setInt(int propiedad, int32_t valor);
    // 0 for a property never set (the first element of an integer array when it is one).
    int32_t getInt(int propiedad) const;
    bool hasInt(int propiedad) const;

    void setText(int propiedad, std::string_view texto);
    std::string text(int propiedad) const;

    // `datos` holds `numero` elements of the property's type; texts are one text of `numero` entries, each
    // ended by a tab (the last tab may be left out). false, and nothing changed, for an unknown property, a
    // negative or absurd count, or null data with a count.
    bool setArray(int propiedad, const void* datos, int numero);
    // Copies at most `capacidad` elements (texts: bytes, the entries each ended by a tab, then a zero) and
    // answers how many the property holds (texts: the bytes it needs, zero included); -1 for an unknown
    // property.
    int getArray(int propiedad, void* buffer, int capacidad) const;
    // One element; the array grows (zeros, empty texts) to hold `indice`. A text element is a C text.
    bool setCell(int propiedad, int indice, const void* elemento);
    // false for an element the array does not hold.
    bool getCell(int propiedad, int indice, void* elemento, int capacidadTexto = 0) const;

    // Typed views for the renderer and the tests; empty when unset. `eje` -1: the axis 3006 selects.
    const std::vector<double>& doubles(int propiedad, int eje = -1) const;
    const std::vector<float>& floats(int propiedad, int eje = -1) const;
    const std::vector<int32_t>& ints(int propiedad, int eje = -1) const;
    const std::vector<std::string>& texts(int propiedad, int eje = -1) const;
    int32_t getInt(int propiedad, int eje) const;
    std::string text(int propiedad, int eje) const;

    void setDoubles(int propiedad, std::vector<double> v);
    void setInts(int propiedad, std::vector<int32_t> v);

    // Grows with every change, so that a drawing built from the model knows whether it still shows it.
    uint64_t version() const { return version_; }
    // Grows with every change of the points or of their colours (3013, 3014, 3258), so that a drawing rebuilt
    // for anything else keeps the points it built.
    uint64_t versionDatos() const { return versionDatos_; }

private:
    using Valor = std::variant<int32_t, std::string, std::vector<double>, std::vector<float>,
                               std::vector<int32_t>, std::vector<std::string>>;
    using Clave = std::pair<int, int>; // property, axis (-1 for one kept once)
    Clave clave(int propiedad, int eje = -1) const;
    const Valor* buscar(const Clave& c) const;

    std::map<Clave, Valor> valores_;
    uint64_t version_ = 0;
    uint64_t versionDatos_ = 0;
    void cambio(int propiedad);
};

} // namespace fx::chart

#pragma once
// The ten columns of a series set, in the order in which the graph and table builders gather them and the
// windows take them over. Entry i of the first six columns and of the decimals belongs to series i; the record
// times, labels and sources have their own positions (see the gathering).

#include "framework/values/TValorMultiple.h"

namespace fx::views {

enum Columna : int {
    kValores = 0,       // 10001
    kTiempos = 1,       // 10002
    kUnidades = 2,      // 10003
    kNombres = 3,       // 10004
    kDefiniciones = 4,  // 10013
    kIntervalos = 5,    // 10014
    kTiemposPagina = 6, // 10002 of page -1
    kEtiquetas = 7,     // 10015
    kFuentes = 8,       // the source words of each series (page, property, driver handle[, level, interval])
    kDecimales = 9,     // 10021
};
inline constexpr int kColumnas = 10;

// A set of columns by bit (1 << Columna).
inline constexpr unsigned kTodasColumnas = (1u << kColumnas) - 1;

struct ColumnasSeries {
    TValorMultiple columna[kColumnas];

    TValorMultiple& operator[](int k) { return columna[k]; }
    const TValorMultiple& operator[](int k) const { return columna[k]; }
    void vaciar() {
        for (auto& c : columna)
            c.DeleteAll();
    }
    // Empties the columns outside `mascara`, so that a window receives only those its kind takes.
    void conservar(unsigned mascara) {
        for (int k = 0; k < kColumnas; ++k)
            if (!(mascara & (1u << k)))
                columna[k].DeleteAll();
    }
};

} // namespace fx::views

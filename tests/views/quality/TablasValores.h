#pragma once
// The result window's tables as the value windows read them, built by hand: series of n records 600 s apart.

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "tests/views/quality/Estudio.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace fxtest {

struct Tablas {
    TValorMultiple parametros, valores, tiempos, decimales, marcas, definiciones, nombres;
    int n;
    explicit Tablas(int registros) : n(registros) {}
    // One Parametros entry, padded to its 21 header words.
    void entrada(std::vector<int32_t> w) {
        w.resize(std::max<size_t>(w.size(), 21), 0);
        parametros.EntrarValor(w.data(), 4, static_cast<int>(w.size()), TIPO_ENTERO);
    }
    void serie(const std::vector<double>& v, int fase = 0, std::vector<uint8_t> m = {}, int decimal = 1,
               const std::string& nombre = "") {
        valores.EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
        const std::vector<TTiempo> t = fxtest::serie(T(2006, 3, 1, 0, 10), 600, n);
        tiempos.EntrarValor(t.data(), sizeof(TTiempo), n, TIPO_TIEMPO);
        m.resize(static_cast<size_t>(n), 0);
        marcas.EntrarValor(m.data(), 1, n, TIPO_BYTE);
        const int32_t d = decimal;
        decimales.EntrarValor(&d, 4, 1, TIPO_ENTERO);
        int32_t def[13] = {};
        def[2] = 600;
        def[11] = fase;
        definiciones.EntrarValor(def, 4, 13, TIPO_ENTERO);
        nombres.EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size() + 1), TIPO_TEXTO);
    }
};

} // namespace fxtest

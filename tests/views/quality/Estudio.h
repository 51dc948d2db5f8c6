#pragma once
// Builders of quality studies for the tests: stamps, Parametros entries and study variables.

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "views/quality/EstudioCalidad.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fxtest {

inline TTiempo T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return TTiempo(y, mo, d, h, mi, s, -1);
}

// n stamps from `inicio`, `paso` seconds apart.
inline std::vector<TTiempo> serie(TTiempo inicio, int paso, int n) {
    std::vector<TTiempo> t;
    for (int i = 0; i < n; ++i) {
        t.push_back(inicio);
        inicio.SumarSegundos(paso);
    }
    return t;
}

// One Parametros entry: 21 header words (the study bounds and grouping set by `estudio`), `triples` triplets.
struct Cabecera {
    std::vector<int32_t> w = std::vector<int32_t>(21, 0);
    Cabecera& en(int i, int32_t v) {
        w[i] = v;
        return *this;
    }
};

inline void limites(Cabecera& c, const TTiempo& b, const TTiempo& e, int agrupacion) {
    const int32_t v[] = {b.Dia, b.Mes, b.Anyo, b.Hora, b.Minuto, b.Segundo,
                         e.Dia, e.Mes, e.Anyo, e.Hora, e.Minuto, e.Segundo};
    for (int i = 0; i < 12; ++i)
        c.w[8 + i] = v[i];
    c.w[20] = agrupacion;
}

// Fills Parametros with four entries, each `cabeceras[u]` followed by `triples[u]` dummy triplets.
inline void parametros(EstudioCalidad& m, const Cabecera (&cabeceras)[4], const int (&triples)[4]) {
    m.Parametros.DeleteAll();
    for (int u = 0; u < 4; ++u) {
        std::vector<int32_t> w = cabeceras[u].w;
        for (int k = 0; k < triples[u]; ++k)
            w.insert(w.end(), {0, k, 1});
        m.Parametros.EntrarValor(w.data(), 4, static_cast<int>(w.size()), TIPO_ENTERO);
    }
}

struct Variable {
    std::vector<double> valores;
    std::vector<TTiempo> tiempos;
    std::string unidad = "V";
    int intervalo = 600; // [s]
    int finIntervalo = 0;
    int fase = 0;
    std::vector<uint8_t> marcas; // empty: none at all
};

inline void anadir(EstudioCalidad& m, const Variable& v) {
    m.Valores.EntrarValor(v.valores.data(), 8, static_cast<int>(v.valores.size()), TIPO_DOBLE);
    m.Tiempos.EntrarValor(v.tiempos.data(), sizeof(TTiempo), static_cast<int>(v.tiempos.size()), TIPO_TIEMPO);
    m.Unidades.EntrarValor(v.unidad.c_str(), 1, static_cast<int>(v.unidad.size() + 1), TIPO_TEXTO);
    int32_t def[13] = {};
    def[1] = 5;
    def[2] = v.intervalo;
    def[10] = v.finIntervalo;
    def[11] = v.fase;
    m.Definiciones.EntrarValor(def, 4, 13, TIPO_ENTERO);
    std::vector<uint8_t> marcas = v.marcas.empty() ? std::vector<uint8_t>(v.tiempos.size(), 0) : v.marcas;
    m.MarcasRegistro.EntrarValor(marcas.data(), 1, static_cast<int>(marcas.size()), TIPO_BYTE);
}

} // namespace fxtest

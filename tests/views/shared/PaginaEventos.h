#pragma once
// An events-history page as the gathering hands it over: one series of event records (value, times, the four
// label entries duration, phase, average and previous value), definition levels 110 %, 90 % and 10 %, the
// recording intervals and one source.

#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "views/shared/ColumnasSeries.h"

#include <string>
#include <vector>

namespace fxtest {

// 10 May 2024 10:00:00.000 plus `s` seconds and `ms` milliseconds.
inline TTiempo instante(int s, int ms = 0) {
    TTiempo t(2024, 5, 10, 10, 0, 0, 0);
    t.SumarSegundos(s);
    t.SumarMilesimas(ms);
    return t;
}

struct RegistroEvento {
    TTiempo t;
    double valor, duracion_ms, fase, medio = 100, previo = 100;
};

inline fx::views::ColumnasSeries paginaEventos(const std::vector<RegistroEvento>& r, std::vector<TTiempo> intervalos,
                                               std::vector<int32_t> fuente) {
    using namespace fx::views;
    ColumnasSeries c;
    std::vector<double> v, d, f, m, p;
    std::vector<TTiempo> t;
    for (const RegistroEvento& x : r) {
        v.push_back(x.valor);
        d.push_back(x.duracion_ms);
        f.push_back(x.fase);
        m.push_back(x.medio);
        p.push_back(x.previo);
        t.push_back(x.t);
    }
    c[kValores].EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
    c[kTiempos].EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
    for (auto* a : {&d, &f, &m, &p})
        c[kEtiquetas].EntrarValor(a->data(), 8, static_cast<int>(a->size()), TIPO_DOBLE);
    const std::string nombre = "Events (Meter 7)";
    c[kNombres].EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size() + 1), TIPO_TEXTO);
    std::vector<int32_t> def(13, 0);
    def[6] = 100;
    def[7] = 900;
    def[8] = 1100;
    c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
    c[kIntervalos].EntrarValor(intervalos.data(), sizeof(TTiempo), static_cast<int>(intervalos.size()), TIPO_TIEMPO);
    fx::enterWords(&c[kFuentes], fuente);
    return c;
}

} // namespace fxtest

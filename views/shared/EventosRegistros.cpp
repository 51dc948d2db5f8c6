/*
 * Turns the gathered columns of a series set into events. RegistrosDeColumnas lays the entries end
 * to end as parallel vectors, one position per record, and CrearEventos classifies each usable
 * record with TipoEvento and adds it to the list.
 */
#include "views/shared/EventosRegistros.h"

#include "views/shared/CListaEventos.h"
#include "views/shared/ReunionSeries.h"

#include <algorithm>
#include <cmath>

namespace fx::views::eventos {

char TipoEvento(double v, double o, double s, double i) {
    // The order matters: with levels 110, 90 and 10, a value of 5 is also below 90 and must be
    // caught as 'I' first.
    if (v >= o) return 'S';
    if (v < i) return 'I';
    if (v <= s) return 'H';
    // Between the levels the nearest one wins, ties going to 'S' and then 'H': with 110, 90 and
    // 10, 104 gives 'S' and 95 gives 'H'.
    const double dO = std::fabs(v - o), dI = std::fabs(v - i), dS = std::fabs(v - s);
    if (dO <= dI && dO <= dS) return 'S';
    if (dS <= dI) return 'H';
    return 'I';
}

RegistrosEventos RegistrosDeColumnas(ColumnasSeries& c) {
    RegistrosEventos r;
    for (int i = 0; i < c[kValores].ObtNumArrays(); ++i) {
        const std::vector<double> v = DoblesEntrada(c[kValores], i);
        r.valores.insert(r.valores.end(), v.begin(), v.end());
    }
    const size_t n = r.valores.size();
    std::vector<double>* destino[4] = {&r.duraciones, &r.fases, &r.medios, &r.previos};
    for (auto* d : destino)
        d->assign(n, 0.0);
    size_t desplazamiento = 0;
    // Labels come in groups of four entries, one per target vector. With sets of 3 and 2 records,
    // entries 0 to 3 fill positions 0 to 2 and entries 4 to 7 fill positions 3 and 4. Only the
    // fourth entry moves the offset, so the entries of a group must be equally long.
    for (int k = 0; k < c[kEtiquetas].ObtNumArrays(); ++k) {
        const std::vector<double> v = DoblesEntrada(c[kEtiquetas], k);
        for (size_t j = 0; j < v.size() && desplazamiento + j < n; ++j)
            (*destino[k % 4])[desplazamiento + j] = v[j];
        if (k % 4 == 3) desplazamiento += v.size();
    }
    r.tiempos = TiemposEntradas(c[kTiempos]);
    // Missing times repeat the last one, keeping one time per value.
    r.tiempos.resize(n, r.tiempos.empty() ? TTiempo() : r.tiempos.back());
    return r;
}

std::vector<int32_t> DefinicionEventos(TValorMultiple& definiciones) {
    std::vector<int32_t> def;
    // Converting a NaN or an out-of-range double to an integer is undefined, so such words become
    // 0.
    for (double d : DoblesEntrada(definiciones, 0))
        def.push_back(std::isfinite(d) && std::fabs(d) < 2e9 ? static_cast<int32_t>(d) : 0);
    // Callers can read words 0 to 8 without checking the size.
    def.resize(std::max<size_t>(def.size(), 9), 0);
    return def;
}

std::vector<int32_t> CrearEventos(CListaEventos& lista, const RegistrosEventos& r, int32_t nivelS, int32_t nivelH,
                                  int32_t nivelI) {
    const double o = nivelS * 0.1, s = nivelH * 0.1, i = nivelI * 0.1;
    // `previos` and `medios` do not limit the count, since `de` answers 0 for what they lack.
    const size_t n = std::min({r.tiempos.size(), r.duraciones.size(), r.fases.size(), r.valores.size()});
    auto de = [](const std::vector<double>& a, size_t k) { return k < a.size() && std::isfinite(a[k]) ? a[k] : 0.0; };
    std::vector<int32_t> registros;
    for (size_t k = 0; k < n; ++k) {
        const double f = r.fases[k], v = r.valores[k], d = r.duraciones[k];
        if (!std::isfinite(f) || f < 1 || f >= 4 || !std::isfinite(v) || !std::isfinite(d)) continue;
        const int fase = static_cast<int>(f);
        // The sign of the duration is a flag: -20 enters as 20 with a last argument of 0. Only
        // accepted records are noted in `registros`.
        if (lista.AnadirEvento(r.tiempos[k], std::fabs(d), static_cast<uint8_t>(fase),
                               static_cast<uint8_t>(TipoEvento(v, o, s, i)), de(r.previos, k), de(r.medios, k), v,
                               d >= 0 ? 1 : 0) == 1)
            registros.push_back(static_cast<int32_t>(k));
    }
    return registros;
}

} // namespace fx::views::eventos

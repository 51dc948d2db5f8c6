/*
 * Turns ascending time stamps into inclusive (first, last) index ranges, one per page of a chart
 * or table. The ranges come either from start and end pairs, where LimitesDeFronteras completes an
 * odd list and hands it to CalcularLimites, or from LimitesPorNivel, which compares neighbouring
 * stamps through otroPeriodo. PaginaDeAncla then leads from a stamp back to a page number after
 * the ranges have been rebuilt. Nothing is kept between calls.
 */
#include "views/shared/IntervalosGrafica.h"

#include "framework/values/TTiempo.h"
#include "views/shared/RutinasVista.h"

#include <stdexcept>

namespace fx::views {

std::vector<Limite> CalcularLimites(const TTiempo* t, int n, const TTiempo* pares, int numPares) {
    std::vector<Limite> l;
    if (t == nullptr || pares == nullptr)
        return l;
    int pos = 0;
    for (int k = 0; k < numPares && pos < n; ++k) {
        const TTiempo& inicio = pares[2 * k];
        const TTiempo& fin = pares[2 * k + 1];
        // By range, not by equal stamps: event records start between the bounds, never on them.
        int i = pos;
        while (i < n && t[i] < inicio)
            ++i;
        // An empty pair leaves pos alone, so the points stepped over here are still offered to the
        // next pair.
        if (i == n || fin < t[i])
            continue;
        if (inicio == fin) {
            l.push_back({i, i});
            pos = i + 1;
            continue;
        }
        int j = i;
        // With stamps 1, 3, 5, 9 and the pair (2, 6), i is 1 and j stops at 2; the next pair
        // searches from index 3.
        while (j + 1 < n && !(t[j + 1] < inicio) && !(fin < t[j + 1]))
            ++j;
        l.push_back({i, j});
        pos = j + 1;
    }
    return l;
}

std::vector<Limite> LimitesDeFronteras(const TTiempo* t, int n, const TTiempo* fronteras, int numFronteras) {
    if (fronteras == nullptr || numFronteras <= 0)
        return {};
    std::vector<TTiempo> pares(fronteras, fronteras + numFronteras);
    // Halving an odd count would drop the last begin, so a stamp later than real dates closes it.
    if (pares.size() % 2 != 0)
        pares.push_back(TTiempo(0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF));
    return CalcularLimites(t, n, pares.data(), static_cast<int>(pares.size() / 2));
}

namespace {

int diaSemana(const TTiempo& t) {
    try {
        return TTiempo::ObtenerDiaSemana(t.Anyo, t.Mes, t.Dia);
    } catch (const std::invalid_argument&) {
        // An impossible date counts as weekday 0, so OtraSemana then sees the next six days as the
        // same week.
        return 0;
    }
}

bool mismaFecha(const TTiempo& a, const TTiempo& b) { return a.Anyo == b.Anyo && a.Mes == b.Mes && a.Dia == b.Dia; }

bool otroPeriodo(const TTiempo& a, const TTiempo& b, int nivel) {
    switch (nivel) {
    case 0: return a.Mes != b.Mes || a.Anyo != b.Anyo;
    case 1: return OtraSemana(a, b);
    case 2: return !mismaFecha(a, b);
    case 3: return !mismaFecha(a, b) || a.Hora != b.Hora;
    default: return false;
    }
}

} // namespace

bool OtraSemana(const TTiempo& a, const TTiempo& b) {
    if (mismaFecha(a, b))
        return false;
    const int dias = DiasEntreFechas(b.Anyo, b.Mes, b.Dia, a.Anyo, a.Mes, a.Dia);
    if (dias < 0 || dias > 6)
        return true;
    const int desplazamiento = diaSemana(a);
    // The weekday wraps when the week changes: from weekday 4, three days on give 7 % 7 = 0, below
    // 4, so a new week; two days on give 6, the same week.
    return (dias + desplazamiento) % 7 < desplazamiento;
}

std::vector<Limite> LimitesPorNivel(const TTiempo* t, int n, int nivel) {
    std::vector<Limite> l;
    if (n <= 0)
        return l;
    int inicio = 0;
    for (int i = 1; i < n; ++i)
        if (otroPeriodo(t[i - 1], t[i], nivel)) {
            l.push_back({inicio, i - 1});
            inicio = i;
        }
    l.push_back({inicio, n - 1});
    return l;
}

int PaginaDeAncla(const TTiempo* t, int n, const std::vector<Limite>& paginas, int nivel, const TTiempo& ancla) {
    if (t == nullptr)
        return 0;
    for (int i = 0; i < n; ++i) {
        const TTiempo& r = t[i];
        bool igual;
        switch (nivel) {
        case 0: igual = r.Anyo == ancla.Anyo && r.Mes == ancla.Mes; break;
        case 1:
        case 2: igual = mismaFecha(r, ancla); break;
        case 3: igual = mismaFecha(r, ancla) && r.Hora == ancla.Hora; break;
        default: igual = r == ancla; break;
        }
        if (!igual)
            continue;
        for (int k = 0; k < static_cast<int>(paginas.size()); ++k)
            if (i >= paginas[k].primero && i <= paginas[k].ultimo)
                return k;
        return 0;
    }
    return 0;
}

} // namespace fx::views

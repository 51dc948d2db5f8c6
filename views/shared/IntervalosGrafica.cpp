#include "views/shared/IntervalosGrafica.h"

#include "framework/values/TTiempo.h"
#include "views/shared/RutinasVista.h"

#include <stdexcept>

namespace fx::views {

std::vector<Limite> CalcularLimites(const TTiempo* t, int n, const TTiempo* pares, int numPares) {
    std::vector<Limite> l;
    int pos = 0;
    for (int k = 0; k < numPares && pos < n; ++k) {
        const TTiempo& inicio = pares[2 * k];
        const TTiempo& fin = pares[2 * k + 1];
        int i = pos;
        while (i < n && !(t[i] == inicio))
            ++i;
        if (i == n)
            continue;
        if (inicio == fin) {
            l.push_back({i, i});
            pos = i + 1;
            continue;
        }
        int j = i + 1;
        while (j < n && !(t[j] == fin))
            ++j;
        if (j == n) {
            l.push_back({i, n - 1});
            pos = n;
            continue;
        }
        while (j + 1 < n && t[j + 1] == fin)
            ++j;
        l.push_back({i, j});
        pos = j + 1;
    }
    return l;
}

namespace {

int diaSemana(const TTiempo& t) {
    try {
        return TTiempo::ObtenerDiaSemana(t.Anyo, t.Mes, t.Dia);
    } catch (const std::invalid_argument&) {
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

} // namespace fx::views

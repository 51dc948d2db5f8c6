/*
 * Counts events into a grid of rows, columns and phases and writes the grid and its captions as
 * text. For each event, ContarPagina asks UbicadorRegistros for the record it starts on, drops it
 * when that record is off the page, and adds it to a Conteo at the row and column its classifier
 * answers. TextoCelda then reads the same three slots per cell. Iniciar must size the grid first,
 * because Anadir ignores cells outside it. Durations are summed in milliseconds and become seconds
 * only for display.
 */
#include "views/shared/ConteoEventos.h"

#include "platform/strings.h"
#include "views/shared/CurvasTolerancia.h"
#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace fx::tables {
namespace {

namespace fxr = fx::views::fxr;

// Holds 255 characters and the closing zero; snprintf cuts a longer text instead of writing past
// the buffer.
std::string formato(const char* f, auto... a) {
    char b[256];
    std::snprintf(b, sizeof b, f, a...);
    return b;
}

std::string conSuma(int32_t c, double s_s, const std::string& u) {
    // Screen texts keep the '.' of the printouts whatever the locale.
    return formato("%d (%s %s)", c, FormatearValor(s_s, 4).c_str(), u.c_str());
}

} // namespace

UbicadorRegistros::UbicadorRegistros(const std::vector<TTiempo>& t, const std::vector<double>& f)
    : tiempos(t), fases(f), orden(t.size()) {
    // The sort and Registro read a phase for every record, so a short phase list is filled with 0,
    // which matches none of the phases 1 to 3.
    fases.resize(t.size(), 0);
    std::iota(orden.begin(), orden.end(), 0);
    // Ties keep the index order, so among records of equal time and phase Registro answers the
    // lowest index.
    std::stable_sort(orden.begin(), orden.end(), [&](int32_t a, int32_t b) {
        if (tiempos[static_cast<size_t>(a)] != tiempos[static_cast<size_t>(b)])
            return tiempos[static_cast<size_t>(a)] < tiempos[static_cast<size_t>(b)];
        return fases[static_cast<size_t>(a)] < fases[static_cast<size_t>(b)];
    });
}

// For records 0, 1, 2 at times 10, 20, 20 with phases 1, 1, 2: start 20 phase 2 gives record 2,
// start 20 phase 3 gives record 1, start 15 gives record 0 and start 5 gives -1.
int UbicadorRegistros::Registro(const TTiempo& inicio, int fase) const {
    const auto antes = [&](int32_t r, const TTiempo& t) { return tiempos[static_cast<size_t>(r)] < t; };
    const auto desde = std::lower_bound(orden.begin(), orden.end(), inicio, antes);
    auto hasta = desde;
    while (hasta != orden.end() && tiempos[static_cast<size_t>(*hasta)] == inicio) {
        if (fases[static_cast<size_t>(*hasta)] == fase) return *hasta;
        ++hasta;
    }
    // `hasta` has moved only if some record has this very start, so the first of them stands in
    // for the missing phase.
    if (desde != hasta) return *desde;
    return desde == orden.begin() ? -1 : *(desde - 1);
}

void Conteo::Iniciar(int f, int c) {
    filas = std::max(f, 0);
    columnas = std::max(c, 0);
    // assign also clears the counts of an earlier use, so the same object can be filled again for
    // another page.
    cuentas.assign(static_cast<size_t>(filas) * static_cast<size_t>(columnas) * 3, 0);
    sumas.assign(cuentas.size(), 0.0);
}

void Conteo::Anadir(int fila, int columna, int fase, double duracion_ms) {
    // An event whose phase is not 1, 2 or 3 is dropped without notice; this test is what keeps the
    // index below inside both vectors.
    if (fila < 0 || fila >= filas || columna < 0 || columna >= columnas || fase < 1 || fase > 3) return;
    // With 4 columns, row 1, column 2 and phase 3 give (1 * 4 + 2) * 3 + 2 = 20.
    const size_t k = (static_cast<size_t>(fila) * static_cast<size_t>(columnas) + static_cast<size_t>(columna)) * 3 +
                     static_cast<size_t>(fase - 1);
    ++cuentas[k];
    sumas[k] += duracion_ms;
}

std::array<int, 2> ClasificarED(const std::vector<fxr::Banda>& bandas, const std::vector<fxr::Intervalo>& intervalos,
                                double valor, double duracion_ms) {
    const int k = fxr::ClasificarDuracion(intervalos, duracion_ms);
    const int b = fxr::ClasificarValor(bandas, valor);
    // Both must be found: a half answer would still be skipped by ContarPagina, which wants row
    // and column at 0 or more.
    if (k < 0 || b < 0) return {-1, -1};
    return {b, k};
}

int ClasificarCurva(int curva, double valor, double duracion_ms) {
    // The curve rule takes seconds: 100 ms at 40% on curve 2 is asked as 0.1 s, where more than
    // 50% is needed, so the answer is 1.
    switch (fx::views::curvas::Clasificar(curva, duracion_ms * 0.001, valor)) {
    case fx::views::curvas::Prueba::Dentro: return 0;
    case fx::views::curvas::Prueba::Fuera: return 1;
    default: return -1;
    }
}

std::string TextoCelda(const Conteo& c, int fila, int columna, int32_t vista, bool sumar,
                       const fx::strings::Table& textos) {
    if (fila < 0 || fila >= c.filas || columna < 0 || columna >= c.columnas) return {};
    const size_t k = (static_cast<size_t>(fila) * static_cast<size_t>(c.columnas) + static_cast<size_t>(columna)) * 3;
    const int32_t* n = &c.cuentas[k];
    const double s[3] = {c.sumas[k] * 0.001, c.sumas[k + 1] * 0.001, c.sumas[k + 2] * 0.001};
    if (n[0] == 0 && n[1] == 0 && n[2] == 0) return {};
    const std::string u = textos.text(50574);
    switch (vista) {
    case 1:
    case 2:
    case 4: {
        // The view codes 1, 2 and 4 are single bits, turned here into the phase positions 0, 1 and
        // 2.
        const int f = vista == 1 ? 0 : vista == 2 ? 1 : 2;
        if (n[f] == 0) return {};
        return sumar ? conSuma(n[f], s[f], u) : formato("%d", n[f]);
    }
    case 8: {
        if (!sumar) return formato("%d, %d, %d", n[0], n[1], n[2]);
        std::string t;
        for (int f = 0; f < 3; ++f) {
            // A phase without events shows a bare 0 with no sum, so that the three positions stay
            // readable; counts 2, 0, 1 without sums read "2, 0, 1".
            t += n[f] != 0 ? conSuma(n[f], s[f], u) : formato("%d", n[f]);
            if (f < 2) t += ", ";
        }
        return t;
    }
    // Every other view code adds the three phases together, so counts 2, 0, 1 show 3.
    default: {
        const int32_t total = n[0] + n[1] + n[2];
        return sumar ? conSuma(total, s[0] + s[1] + s[2], u) : formato("%d", total);
    }
    }
}

std::string FormatearDuracion(double x, const fx::strings::Table& textos) {
    // Negative, infinite and NaN input becomes 0, which also keeps the integer conversions below
    // within range.
    if (!std::isfinite(x) || x < 0) x = 0;
    const double entero = std::trunc(x);
    int64_t ms = static_cast<int64_t>(std::trunc(x * 1000)) % 1000;
    // A remainder under one millisecond is raised to 1, so 0.0004 s reads as 1 ms and not as 0.
    if (ms == 0 && x != entero) ms = 1;
    const int64_t total = static_cast<int64_t>(entero);
    const int64_t horas = total / 3600, minutos = (total % 3600) / 60, segundos = total % 60;
    const std::string tms = textos.text(50560), ts = textos.text(50574), tmin = textos.text(50575),
                      th = textos.text(50576);
    auto parte = [](int64_t v, const std::string& u) { return formato(" %lld %s", static_cast<long long>(v), u.c_str()); };
    if (x < 1) return formato("%lld %s", static_cast<long long>(ms), tms.c_str());
    // Parts that are zero are left out: 3605.25 s gives 1 hour, 5 seconds and 250 ms, without the
    // minutes.
    std::string t;
    if (x < 60) {
        t = formato("%lld %s", static_cast<long long>(segundos), ts.c_str());
    } else if (x < 3600) {
        t = formato("%lld %s", static_cast<long long>(minutos), tmin.c_str());
        if (segundos >= 1) t += parte(segundos, ts);
    } else {
        t = formato("%lld %s", static_cast<long long>(horas), th.c_str());
        if (minutos > 0) t += parte(minutos, tmin);
        if (segundos >= 1) t += parte(segundos, ts);
    }
    if (ms > 0) t += parte(ms, tms);
    return t;
}

std::string TituloIntervalo(const fxr::Intervalo& i, const fx::strings::Table& textos, bool ultimo) {
    // Each bound carries its own unit, so both are converted before they are formatted as seconds.
    return "[" + FormatearDuracion(fxr::ConvertirDuracion(i.desde, i.unidadDesde, true), textos) + " " +
           textos.text(62003) + " " + FormatearDuracion(fxr::ConvertirDuracion(i.hasta, i.unidadHasta, true), textos) +
           (ultimo ? "]" : ")");
}

std::string TituloBanda(const fxr::Banda& b, const fx::strings::Table& textos) {
    // The lower bound is in, the upper out (fxr::ClasificarValor), as the duration intervals' titles write it.
    return "[" + FormatearValor(b.inferior, 1) + "% " + textos.text(62003) + " " + FormatearValor(b.superior, 1) + "%)";
}

std::string TituloCurva(int curva, const fx::strings::Table& textos) {
    return textos.text(curva == 1 ? 62163 : curva == 2 ? 62165 : 62164);
}

std::string TextoPropiedades(const AjustesEventos& a, const fx::strings::Table& textos) {
    // Code 8 has no test of its own: it shares 62138 with every code not listed.
    const int id = a.fases == 1 ? 50100 : a.fases == 2 ? 50101 : a.fases == 4 ? 50102 : a.fases == 16 ? 62139
                   : a.fases == 32 ? 50103 : 62138;
    const std::string fase = textos.text(id);
    if (a.compactar != 0)
        return formato("%s (%d %s), %s : %s", textos.text(62141).c_str(), a.histeresis, textos.text(50560).c_str(),
                       textos.text(62143).c_str(), fase.c_str());
    return formato("%s, %s : %s", textos.text(62142).c_str(), textos.text(62143).c_str(), fase.c_str());
}

std::string NombreEventos(const std::vector<std::string>& nombres) {
    if (nombres.empty()) return {};
    if (nombres.size() == 1) return nombres[0];
    const std::string& n = nombres[0];
    const size_t p = n.find(" (");
    if (p == std::string::npos) return n;
    std::string t = n.substr(p + 2);
    const size_t c = t.find(')');
    if (c != std::string::npos) t.erase(c);
    return t;
}

} // namespace fx::tables

/*
 * Works out, from plain numbers and strings, how the harmonics windows label their bars, share
 * their series among y axes, mark limits and clip ranges. The functions keep no state between
 * calls; the one static is a constant table of policies. Results come back by value or are
 * appended to a structure of the caller.
 */
#include "views/graphs/harmonics/ReglasArmonicos.h"

#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <cmath>

namespace fx::graphs {

const PoliticaArmonicos& politicaDe(Variante v) {
    static const PoliticaArmonicos kPoliticas[] = {
        {Variante::ARM, 50013, 55, Filtro::Ofrecido, ReglaEjes::PorUnidad, true, true, {"DECIMALESV", "DECIMALESA"}},
        {Variante::ARMAN, 50072, 55, Filtro::Oculto, ReglaEjes::CorrienteYResto, true, true,
         {"DECIMALESA", "DECIMALESAN"}},
        {Variante::IARM, 50074, 55, Filtro::Ninguno, ReglaEjes::PorUnidad, true, true, {"DECIMALESV", "DECIMALESA"}},
        {Variante::ARMH24, 50013, 66, Filtro::Ninguno, ReglaEjes::DosGrupos, false, false,
         {"DECIMALESV", "DECIMALESA"}},
    };
    // The variant's value is the row index, so the rows must stay in the order of the Variante
    // enumerators.
    return kPoliticas[static_cast<int>(v)];
}

int DecimalesPaso(double w) {
    // Written as a negation so that NaN also ends here with 1.
    if (!(w > 0)) return 1;
    int k = 1;
    // A width of 0.25 gives 1 and 0.05 gives 2. The small factor keeps a width that rounding left
    // just under 0.01 from getting a third decimal.
    while (k < 15 && std::pow(10.0, -k) > w * (1 + 1e-12))
        ++k;
    return k;
}

std::string EtiquetaBarra(Variante v, int tipo, int i, int n, double x, double w) {
    if (v == Variante::IARM) {
        // Labels run 1.5, 2.5, 3.5; past 40 bars every second one is left blank.
        if (n > 40 && i % 2 == 1) return "|h";
        return "|h" + FormatearValor(i + 1.5, 1);
    }
    if (v == Variante::ARMH24 && tipo == 17) {
        const int d = DecimalesPaso(w);
        return "|B" + FormatearValor(x - w, d) + " - " + FormatearValor(x, d) + " V";
    }
    // Two-digit orders at every bar run together: past 30 bars only the odd orders are labelled.
    if (n > 30 && i % 2 == 0) return "|h";
    return "|h" + std::to_string(i + 2);
}

std::string EtiquetaPorUnidad(const std::string& unidad, bool& hay) {
    hay = !unidad.empty() && (unidad.back() == 'A' || unidad.back() == 'V');
    if (!hay) return {};
    return unidad.back() == 'A' ? "%In" : "%Vn";
}

Ejes RepartirEjes(ReglaEjes regla, const std::vector<int>& mostradas, const std::vector<std::string>& unidades) {
    auto unidad = [&](int e) { return e >= 0 && e < static_cast<int>(unidades.size()) ? unidades[e] : std::string(); };
    Ejes r;
    auto abrir = [&](const std::string& u, bool propia) {
        r.series.push_back(0);
        r.unidad.push_back(u);
        r.etiquetaPropia.push_back(propia);
    };
    switch (regla) {
    case ReglaEjes::PorUnidad:
        for (int e : mostradas) {
            // Only neighbours share an axis: the units V, V, A, V give three axes with 2, 1 and 1
            // series.
            if (r.series.empty() || unidad(e) != r.unidad.back()) abrir(unidad(e), false);
            ++r.series.back();
        }
        break;
    case ReglaEjes::CorrienteYResto:
        // Axis 0 always holds the phases and reads "%In"; the first later entry opens axis 1 with its unit.
        abrir("%In", true);
        for (int e : mostradas) {
            if (e >= 3 && r.series.size() == 1) abrir(unidad(e), true);
            ++r.series.back();
        }
        break;
    case ReglaEjes::DosGrupos:
        abrir(unidad(0), true);
        for (int e : mostradas) {
            // Axis 1 waits until axis 0 holds a series, so entries 0, 1, 3, 4 are split two and
            // two.
            if (e >= 3 && r.series.size() == 1 && r.series[0] >= 1) abrir(unidad(e), true);
            ++r.series.back();
        }
        break;
    }
    // With nothing shown there is still one axis, with no series and no unit.
    if (r.series.empty()) abrir(std::string(), true);
    return r;
}

int32_t ColorContraste(int32_t fondo) {
    return fondo == 0 ? 0xFFFFFF : 0;
}

void AnadirLimites(Anotaciones& a, const LimitesGrupo& g, const std::vector<double>& ordenes, int barras,
                   int32_t fondo, int eje) {
    // The shortest of the three bounds L, which also keeps the look at bar j + 1 below inside both
    // arrays.
    const int L = std::min({static_cast<int>(g.limites.size()), barras, static_cast<int>(ordenes.size())});
    const int32_t contraste = ColorContraste(fondo);
    auto punto = [&](double x, double y, int tipo) {
        a.x.push_back(x);
        a.y.push_back(y);
        a.tipo.push_back(tipo);
        a.color.push_back(contraste);
        a.eje.push_back(eje);
    };
    for (int j = 0; j < L; ++j) {
        const double x = ordenes[j], y = g.limites[j];
        // Limits 5 and 3 at orders 2 and 3 run from 1.75 to 2.25 at height 5, then on to 2.75 at
        // height 3. The right edge is pushed twice, as the end of one stroke and the start of the
        // next; the last limit runs on to x + 0.5.
        punto(x - 0.25, y, 38);
        punto(x + 0.25, y, 45);
        punto(x + 0.25, y, 38);
        if (j == L - 1)
            punto(x + 0.5, y, 45);
        else
            punto(ordenes[j + 1] - 0.25, g.limites[j + 1], 45);
    }
}

int BarrasConDatos(const std::vector<double>& y, size_t series, size_t paso, int primero, int n) {
    // Searching from the last bar down makes the first hit the answer: 50 bars with values only in
    // the first 25 give 25. Offsets past the end of y count as no data.
    for (int i = n; i > 0; --i)
        for (size_t k = 0; k < series; ++k) {
            const size_t o = k * paso + static_cast<size_t>(primero + i - 1);
            if (o < y.size() && y[o] != kSinValor && std::isfinite(y[o])) return i;
        }
    return 0;
}

std::pair<int, int> RecortarPar(double primero, double ultimo, int n) {
    if (!std::isfinite(primero) || !std::isfinite(ultimo) || n <= 0) return {0, -1};
    // Clamping comes before the cast so that huge values fit an int. With n = 50, 45 to 60 becomes
    // 45 to 49, and 60 to 70 becomes the empty 50 to 49.
    const int a = static_cast<int>(std::clamp(primero, 0.0, static_cast<double>(n)));
    const int b = static_cast<int>(std::clamp(ultimo, -1.0, static_cast<double>(n - 1)));
    return {a, b};
}

} // namespace fx::graphs

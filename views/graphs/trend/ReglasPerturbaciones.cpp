/*
 * Finds voltage dips and steep steps in a disturbance record, either to colour its chart points or
 * to judge the whole record good or bad. Both uses go through the same two walkers, which report
 * what they find to callbacks, so colouring and judging agree on what counts as a dip or a step.
 * Samples lie series after series in one vector and are addressed by a base offset plus a sample
 * index. The rest converts the settings to and from their stored form and checks and looks up
 * record bounds.
 */
#include "views/graphs/trend/ReglasPerturbaciones.h"

#include "views/shared/RutinasVista.h"

#include <cmath>

namespace fx::trend {

namespace {
constexpr double kPi = 3.14159265358979323846;
} // namespace

// The positions are the stored format: DeRegistro reads the same ten indexes, so a change of order
// has to be made in both.
std::vector<double> FiltroPerturbacion::Registro() const {
    return {2.0,
            rampa ? 1.0 : 0.0,
            disparo,
            static_cast<double>(colorRampa),
            static_cast<double>(frecuencia),
            baja ? 1.0 : 0.0,
            porcentaje,
            static_cast<double>(colorBaja),
            ciclos ? 1.0 : 0.0,
            soloMalos ? 1.0 : 0.0};
}

// A record that is too short or of another kind leaves f untouched. Flags count as set only when
// exactly 1.0.
bool FiltroPerturbacion::DeRegistro(const std::vector<double>& r, FiltroPerturbacion& f) {
    if (r.size() < 10 || r[0] != 2.0) return false;
    f.rampa = r[1] == 1.0;
    f.disparo = r[2];
    f.colorRampa = static_cast<int32_t>(r[3]);
    f.frecuencia = static_cast<int>(r[4]);
    f.baja = r[5] == 1.0;
    f.porcentaje = r[6];
    f.colorBaja = static_cast<int32_t>(r[7]);
    f.ciclos = r[8] == 1.0;
    f.soloMalos = r[9] == 1.0;
    return true;
}

// Integer division drops the fraction: 50 Hz gives 40 and 20 samples, 60 Hz gives 33 and 16. A
// frequency of zero or less gives 0 and avoids the division.
int MuestrasIntervalo(int frecuencia, bool ciclos) {
    if (frecuencia <= 0) return 0;
    return (ciclos ? 2000 : 1000) / frecuencia;
}

// With 230 V, 50 Hz and a factor of 1 the threshold is about 50.9 V. The kNoFijado factor lifts it
// beyond ordinary steps.
double UmbralRampa(double vn, int frecuencia, double disparo) {
    return std::sqrt(2.0) * vn * std::sin(frecuencia * kPi / 1000.0) * disparo;
}

namespace {

// Calls marca(first, count) for every run of at least `ventana` in-band samples of series k, fuera(j) for a
// sample that closes a shorter run.
template <class Marca, class Fuera>
void recorrerBajas(const std::vector<double>& y, size_t base, int primero, int ultimo, double nivel, int ventana,
                   Marca marca, Fuera fuera) {
    int r = 0;
    for (int j = primero; j <= ultimo; ++j) {
        const double v = base + j < y.size() ? y[base + j] : kSinDato;
        // Both bounds are strict, so a sample exactly at the level ends the run.
        if (v > -nivel && v < nivel) {
            ++r;
            continue;
        }
        // Here j is the sample after the run: 40 low samples from 10 to 49 close at j = 50 and
        // give marca(10, 40).
        if (r >= ventana)
            marca(j - r, r);
        else
            fuera(j);
        r = 0;
    }
    // A run that lasts to the end of the record has no closing sample and is reported here.
    if (r >= ventana) marca(ultimo + 1 - r, r);
}

// Calls marca(j + 1) for every step from j that reaches the threshold; steps from or to a missing sample
// are not steps.
template <class Marca>
void recorrerRampas(const std::vector<double>& y, size_t base, int primero, int ultimo, double umbral, Marca marca) {
    for (int j = primero; j < ultimo; ++j) {
        if (base + j + 1 >= y.size()) break;
        const double a = y[base + j], b = y[base + j + 1];
        if (a == kSinDato || b == kSinDato) continue;
        if (std::fabs(b - a) >= umbral) marca(j + 1);
    }
}

} // namespace

void AplicarFiltro(std::vector<int32_t>& colores, int enPantalla, const std::vector<double>& y, int puntos,
                   int series, int primero, int ultimo, double vn, const std::vector<int32_t>& coloresSerie,
                   const FiltroPerturbacion& f) {
    const int n = enPantalla;
    if (n < 1 || puntos < 1 || ultimo < primero) return;
    auto poner = [&](int k, int j, int32_t color) {
        // Chart points are spaced by n per series, data by puntos. With n = 400 and primero =
        // 1000, sample 1010 of series 1 is chart point 410.
        const size_t i = static_cast<size_t>(k) * static_cast<size_t>(n) + static_cast<size_t>(j - primero);
        if (i < colores.size()) colores[i] = color;
    };
    for (int k = 0; k < series; ++k) {
        const size_t base = static_cast<size_t>(k) * static_cast<size_t>(puntos);
        if (f.baja) {
            const double nivel = std::sqrt(2.0) * vn * f.porcentaje * 0.01;
            const int32_t serie = static_cast<size_t>(k) < coloresSerie.size() ? coloresSerie[k] : 0;
            recorrerBajas(
                y, base, primero, ultimo, nivel, MuestrasIntervalo(f.frecuencia, f.ciclos),
                [&](int desde, int cuenta) {
                    for (int j = desde; j < desde + cuenta; ++j)
                        poner(k, j, f.colorBaja);
                },
                [&](int j) { poner(k, j, serie); });
        }
        // Runs second, so the ramp colour wins on a point that both tests mark.
        if (f.rampa)
            recorrerRampas(y, base, primero, ultimo, UmbralRampa(vn, f.frecuencia, f.disparo),
                           [&](int j) { poner(k, j, f.colorRampa); });
    }
}

bool RegistroCorrecto(const std::vector<double>& y, int puntos, int series, int primero, int ultimo, double vn,
                      const FiltroPerturbacion& f) {
    if (!f.baja && !f.rampa) return true;
    bool malo = false;
    for (int k = 0; k < series && !malo; ++k) {
        // A negative count would turn into a huge offset when converted to size_t.
        const size_t base = static_cast<size_t>(k) * static_cast<size_t>(std::max(0, puntos));
        if (f.baja)
            recorrerBajas(
                y, base, primero, ultimo, std::sqrt(2.0) * vn * f.porcentaje * 0.01,
                MuestrasIntervalo(f.frecuencia, f.ciclos), [&](int, int) { malo = true; }, [](int) {});
        if (f.rampa)
            recorrerRampas(y, base, primero, ultimo, UmbralRampa(vn, f.frecuencia, f.disparo), [&](int) { malo = true; });
    }
    return !malo;
}

// With 200 samples, the limits 0, 99, 100.5, 200, 100, 199 keep the pairs (0, 99) and (100, 199),
// with origins 0 and 2.
TablaRegistros ValidarRegistros(const std::vector<double>& limites, int puntos) {
    TablaRegistros t;
    for (size_t i = 0; i + 1 < limites.size(); i += 2) {
        const double a = limites[i], b = limites[i + 1];
        if (!std::isfinite(a) || !std::isfinite(b) || a != std::trunc(a) || b != std::trunc(b)) continue;
        if (a < 0 || b < a || b >= puntos) continue;
        t.pares.emplace_back(static_cast<int>(a), static_cast<int>(b));
        t.origen.push_back(static_cast<int>(i / 2));
    }
    return t;
}

PosicionesRegistro::PosicionesRegistro(const std::vector<std::pair<int, int>>& tabla) {
    // emplace leaves an existing key alone, so the first of several equal pairs keeps its
    // position.
    for (size_t i = 0; i < tabla.size(); ++i)
        mapa_.emplace(tabla[i], static_cast<int>(i));
}

int PosicionesRegistro::Posicion(const std::pair<int, int>& par) const {
    const auto it = mapa_.find(par);
    return it == mapa_.end() ? -1 : it->second;
}

} // namespace fx::trend

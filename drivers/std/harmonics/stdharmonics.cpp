#include "drivers/std/harmonics/stdharmonics.h"

#include "drivers/common/sinvalor.h"
#include "drivers/common/TFileMem.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/textos.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

using fx::filebase::kSinValor;

using namespace fx::stdfile;

namespace {

constexpr double kPi = 3.141592653589793;
// The fundamental's RMS value is its peak over this, as the instruments have always divided it.
constexpr double kRaizDos = 1.414213;
// Bins below this magnitude are noise of the transform.
constexpr double kUmbral = 0.001;
constexpr int kCategoriaIntegridad = 13;
constexpr int kArrays = 13; // 0-6 one cycle, 7-12 two cycles

int arrayDe(int serie, Familia f) { return f == Familia::UnCiclo ? serie : 7 + serie; }

// Below this band on every point a voltage [10] or current [20] array carries no signal; the neutral has none.
double banda(int serie) { return serie < 3 ? 10 : 20; }

// Turn by turn (not fmod), as the instruments' software did, so that the last bits agree; fmod only first brings
// absurd angles near, so that a garbage factor cannot stall the loop. `hasta360` keeps 360 itself.
double enVuelta(double x, bool hasta360) {
    if (!std::isfinite(x))
        return 0;
    if (std::fabs(x) > 1e6)
        x = std::fmod(x, 360.0);
    while (x < 0)
        x += 360;
    while (hasta360 ? x > 360 : x >= 360)
        x -= 360;
    return x;
}

// Into [0, 360); from 359.95 up it is 0.
double normalizar(double x) {
    x = enVuelta(x, false);
    return x >= 359.95 ? 0 : x;
}

// Into [0, 360], 360 itself kept.
double normalizarCerrado(double x) { return enVuelta(x, true); }

// Phase p [rad] of order h referred to r [deg], in degrees.
double grados(double p, int h, double r) { return normalizar(p * 180 / kPi - h * r); }

double dDe(double f1, double s) {
    const double total = f1 * f1 + s;
    return total == 0 ? 100 : std::sqrt(s / total) * 100;
}

double thdDe(double d) {
    if (d == kSinValor)
        return kSinValor;
    const double resto = 10000 - d * d;
    if (resto <= 0)
        return 1000;
    const double thd = std::sqrt(d * d * 10000 / resto);
    return thd > 1000 ? 1000 : thd;
}

// FFTW's planner is not reentrant; execution on a plan's own buffers is.
std::mutex& planificador() {
    static std::mutex m;
    return m;
}

} // namespace

double fx::stdfile::AnguloEnVuelta(double x) { return enVuelta(x, false); }

int FuenteSTD::DameNumeroRegistros() const { return static_cast<int>(fichero_.DameRegistros().size()); }
int FuenteSTD::DamePuntosOnda() const { return fichero_.DamePuntosOnda(); }

bool FuenteSTD::TieneArray(int array) const {
    for (int subcodigo = 0; subcodigo < 256; ++subcodigo)
        if (arrayFijo(subcodigo) == array)
            return fichero_.IndiceArray(subcodigo) >= 0;
    return false;
}

size_t FuenteSTD::LeerArray(int array, int registro, std::span<double> destino) const {
    return fichero_.LeerArmonicos(array, registro, destino);
}

double FuenteSTD::DamePrimarioTension() const { return fichero_.DamePrimarioTension(); }
double FuenteSTD::DameSecundarioTension() const { return fichero_.DameSecundarioTension(); }
double FuenteSTD::DamePrimarioCorriente() const { return fichero_.DamePrimarioCorriente(); }
double FuenteSTD::DameSecundarioCorriente() const { return fichero_.DameSecundarioCorriente(); }
double FuenteSTD::DamePrimarioNeutro() const { return fichero_.DamePrimarioNeutro(); }
double FuenteSTD::DameSecundarioNeutro() const { return fichero_.DameSecundarioNeutro(); }

bool fx::stdfile::TieneOndas(const FuenteOndas& fuente) {
    for (int a = 0; a < kArrays; ++a)
        if (fuente.TieneArray(a))
            return true;
    return false;
}

int fx::stdfile::ArmonicosPorPuntos(int puntos) {
    switch (puntos) {
    case 32:
        return 17;
    case 64:
        return 31;
    case 128:
        return 51;
    default:
        return 0;
    }
}

struct TArmonicos::Datos {
    // What one record of one series gives besides its blocks. `fase` is the fundamental's phase before the
    // alignment to VL1, which the other series' phases refer to. THD follows from d.
    struct Escalares {
        double rms = 0;
        double d = 0;
        double fundamental = 0;
        double fase = 0;
    };
    // Where one record's blocks go (g entries each); null pointers are not wanted.
    struct Bloques {
        double* magnitudes = nullptr;
        double* interarmonicos = nullptr;
        double* fases = nullptr;
        double* relativas = nullptr;
    };

    explicit Datos(const FuenteOndas& f) : fuente(f) {}
    ~Datos() {
        if (plan) {
            std::lock_guard<std::mutex> l(planificador());
            fftw_destroy_plan(plan);
        }
        fftw_free(entrada);
        fftw_free(salida);
    }

    double relacionDe(int serie) const { return relacion[serie < 3 ? 0 : serie < 6 ? 1 : 2]; }
    bool valido(int registro) const { return registro >= 0 && registro < R; }

    // The record's array of one family into `puntos` (P points, zeros past what the file has); whether every
    // point lies inside the no-signal band.
    bool leer(int serie, Familia f, int registro) const {
        std::fill(puntos.begin(), puntos.end(), 0.0);
        fuente.LeerArray(arrayDe(serie, f), registro, std::span<double>(puntos.data(), puntos.size()));
        if (serie >= 6 || P == 0)
            return false;
        const double b = banda(serie);
        return std::all_of(puntos.begin(), puntos.end(), [b](double p) { return p >= -b && p <= b; });
    }

    // Bins 0 to n-1 of the points times the ratio: magnitudes (noise zeroed) and phases of a sine [rad], of
    // every bin or of bin `solo` alone.
    void espectro(double ratio, int solo) const {
        for (int i = 0; i < P; ++i)
            entrada[i] = puntos[static_cast<size_t>(i)] * ratio;
        fftw_execute(plan);
        for (int i = 0; i < n; ++i) {
            const double re = salida[i][0];
            const double im = salida[i][1];
            const double a = std::hypot(re, im);
            double m = i == 0 ? a / P : a / (P / 2);
            if (i > 0 && m < kUmbral)
                m = 0;
            magnitudes[static_cast<size_t>(i)] = m;
            if (solo < 0 || i == solo)
                fases[static_cast<size_t>(i)] = re == 0 && im == 0 ? 0 : std::atan2(re, -im);
        }
    }

    // One record of one series. `v` is the fundamental phase (unaligned) of the voltage that the relative
    // phases of a current refer to.
    Escalares analizar(int serie, int registro, double v, const Bloques& b) const;
    // One record's wanted blocks, the phases aligned to VL1 and the relative phases referred to their voltage.
    // `voltaje` and `vl1`, where given, are this record's unaligned fundamental phases of the series' voltage and
    // of VL1 (as faseSinAlinear would give them).
    Escalares bloques(int serie, int registro, const Bloques& b, const double* voltaje = nullptr,
                      const double* vl1 = nullptr) const;
    const std::vector<Escalares>& escalares(int serie) const;
    double faseSinAlinear(int serie, int registro) const;
    // The reference of the alignment at a record: VL1's fundamental phase, or none.
    bool referencia(int registro, double& b) const;

    const FuenteOndas& fuente;
    int R = 0;
    int P = 0;
    int n = 0; // bins worked out per array
    int g = 0; // entries per record of the per-order tables
    Familia familia[kSeriesOnda] = {};
    bool arrays[kArrays] = {};
    double relacion[3] = {0, 0, 0}; // voltage, current, neutral

    double* entrada = nullptr;
    fftw_complex* salida = nullptr;
    fftw_plan plan = nullptr;
    mutable std::vector<double> puntos;
    mutable std::vector<double> magnitudes;
    mutable std::vector<double> fases;
    mutable std::vector<double> grad; // phases of one record in degrees, per bin or per entry
    mutable std::vector<Escalares> cache[kSeriesOnda];
    mutable bool calculado[kSeriesOnda] = {};
};

TArmonicos::Datos::Escalares TArmonicos::Datos::analizar(int serie, int registro, double v,
                                                       const Bloques& b) const {
    const Familia f = familia[serie];
    const double ratio = relacionDe(serie);
    const size_t gs = static_cast<size_t>(g);
    auto vaciar = [&](double* p) {
        if (p)
            std::fill(p, p + gs, 0.0);
    };
    vaciar(b.magnitudes);
    vaciar(b.interarmonicos);
    vaciar(b.fases);
    vaciar(b.relativas);

    // A record without signal is zeros throughout, whatever its spectrum would say.
    if (leer(serie, f, registro))
        return {};

    Escalares e;
    double suma = 0;
    for (double p : puntos)
        suma += p * p;
    e.rms = P > 0 ? ratio * std::sqrt(suma / P) : kSinValor;
    if (n == 0) {
        // No transform for this size: the RMS value is all there is.
        e.d = e.fundamental = e.fase = kSinValor;
        return e;
    }
    // Order h sits in bin h of a one-cycle array and in bin 2h of a two-cycle one, whose odd bins are the
    // interharmonics; the bin between 0 and a two-cycle fundamental keeps its absolute magnitude.
    const size_t paso = f == Familia::UnCiclo ? 1 : 2;
    const size_t fundamental = paso;
    // The phases of the orders only where a block wants them; the fundamental's always.
    const bool todas = b.fases || b.relativas;
    espectro(ratio, todas ? -1 : static_cast<int>(fundamental));
    std::vector<double>& m = magnitudes;
    const double f1 = m[fundamental];
    double s = 0;
    for (size_t i = fundamental + 1; i < m.size(); ++i)
        s += m[i] * m[i];
    e.fundamental = f1 / kRaizDos;
    e.d = dDe(f1, s);
    if (serie < 6) {
        for (size_t i = 0; i < m.size(); ++i) {
            if (i == fundamental)
                m[i] = 100;
            else if (i == 0 || i > fundamental)
                m[i] = f1 == 0 ? 100 : m[i] * 100 / f1;
        }
    }
    const size_t ordenes = (m.size() - 1) / paso + 1;
    grad[1] = grados(fases[fundamental], 0, 0);
    e.fase = grad[1];
    if (todas) {
        grad[0] = grados(fases[0], 0, 0);
        for (size_t h = 2; h < ordenes; ++h)
            grad[h] = grados(fases[paso * h], static_cast<int>(h), grad[1]);
    }
    const int entradas = std::min(g, static_cast<int>(ordenes));
    for (int h = 0; h < entradas; ++h) {
        const size_t k = static_cast<size_t>(h);
        if (b.magnitudes)
            b.magnitudes[h] = m[paso * k];
        if (b.interarmonicos && paso == 2 && h > 0)
            b.interarmonicos[h] = m[2 * k - 1];
        if (b.fases)
            b.fases[h] = grad[k];
    }
    if (b.relativas && serie < 6) {
        // Voltages refer their orders to their own fundamental once more, currents to their voltage's.
        const double referencia = serie < 3 ? e.fase : v - e.fase;
        for (int h = 0; h < entradas; ++h)
            b.relativas[h] = h < 2 ? normalizarCerrado(grad[static_cast<size_t>(h)])
                                   : normalizarCerrado(grad[static_cast<size_t>(h)] - h * referencia);
    }
    return e;
}

const std::vector<TArmonicos::Datos::Escalares>& TArmonicos::Datos::escalares(int serie) const {
    if (!calculado[serie]) {
        std::vector<Escalares>& c = cache[serie];
        c.resize(static_cast<size_t>(R));
        for (int k = 0; k < R; ++k)
            c[static_cast<size_t>(k)] = analizar(serie, k, 0, Bloques{});
        calculado[serie] = true;
    }
    return cache[serie];
}

double TArmonicos::Datos::faseSinAlinear(int serie, int registro) const {
    if (familia[serie] == Familia::Ninguna)
        return 0; // an absent voltage counts as 0
    if (calculado[serie])
        return cache[serie][static_cast<size_t>(registro)].fase;
    return analizar(serie, registro, 0, Bloques{}).fase;
}

bool TArmonicos::Datos::referencia(int registro, double& b) const {
    if (familia[0] == Familia::Ninguna || n == 0)
        return false;
    b = faseSinAlinear(0, registro);
    return true;
}

TArmonicos::TArmonicos(const FuenteOndas& fuente) : d_(std::make_unique<Datos>(fuente)) {
    Datos& d = *d_;
    d.R = std::max(0, fuente.DameNumeroRegistros());
    const long long p = std::llabs(static_cast<long long>(fuente.DamePuntosOnda()));
    d.P = static_cast<int>(std::min<long long>(p, 1 << 20));
    d.n = ArmonicosPorPuntos(d.P);
    for (int a = 0; a < kArrays; ++a)
        d.arrays[a] = fuente.TieneArray(a);
    for (int s = 0; s < kSeriesOnda; ++s)
        d.familia[s] = d.arrays[s]                  ? Familia::UnCiclo
                       : s < 6 && d.arrays[7 + s] ? Familia::DosCiclos
                                                  : Familia::Ninguna;
    const bool unCicloTension = d.arrays[0] || d.arrays[1] || d.arrays[2];
    d.g = unCicloTension ? d.n : d.n / 2;

    const bool hay[3] = {d.arrays[0] || d.arrays[1] || d.arrays[2] || d.arrays[7] || d.arrays[8] || d.arrays[9],
                         d.arrays[3] || d.arrays[4] || d.arrays[5] || d.arrays[10] || d.arrays[11] || d.arrays[12],
                         d.arrays[6]};
    const double primario[3] = {fuente.DamePrimarioTension(), fuente.DamePrimarioCorriente(),
                                fuente.DamePrimarioNeutro()};
    const double secundario[3] = {fuente.DameSecundarioTension(), fuente.DameSecundarioCorriente(),
                                  fuente.DameSecundarioNeutro()};
    for (int i = 0; i < 3; ++i) {
        if (hay[i] && (primario[i] == 0 || secundario[i] == 0))
            TFileMem::LanzarExcepcion(fx::rekord::textos(), kCategoriaIntegridad, fx::rekord::kRegistrosCorruptos,
                                      fx::rekord::kFnCalculosArmonicos);
        d.relacion[i] = secundario[i] != 0 ? primario[i] / secundario[i] : 0;
    }

    d.puntos.assign(static_cast<size_t>(d.P), 0.0);
    if (d.n > 0) {
        d.magnitudes.assign(static_cast<size_t>(d.n), 0.0);
        d.fases.assign(static_cast<size_t>(d.n), 0.0);
        d.grad.assign(static_cast<size_t>(d.n), 0.0);
        d.entrada = fftw_alloc_real(static_cast<size_t>(d.P));
        d.salida = fftw_alloc_complex(static_cast<size_t>(d.P / 2 + 1));
        std::lock_guard<std::mutex> l(planificador());
        d.plan = fftw_plan_dft_r2c_1d(d.P, d.entrada, d.salida, FFTW_ESTIMATE);
    }
}

TArmonicos::~TArmonicos() = default;

int TArmonicos::DameNumeroRegistros() const { return d_->R; }
int TArmonicos::DamePuntos(int registro) const { return d_->valido(registro) ? d_->P : -1; }
int TArmonicos::DameNumeroArmonicos(int registro) const { return d_->valido(registro) ? d_->g : -1; }
double TArmonicos::DameRelacionTension(int registro) const { return d_->valido(registro) ? d_->relacion[0] : -1; }
double TArmonicos::DameRelacionCorriente(int registro) const {
    return d_->valido(registro) ? d_->relacion[1] : -1;
}
double TArmonicos::DameRelacionNeutro(int registro) const { return d_->valido(registro) ? d_->relacion[2] : -1; }

Familia TArmonicos::DameFamilia(int serie) const {
    return serie >= 0 && serie < kSeriesOnda ? d_->familia[serie] : Familia::Ninguna;
}

bool TArmonicos::DameBloque(TablaOrdenes t, int serie, int registro, std::span<double> destino) const {
    const Datos& d = *d_;
    if (!TieneSerie(serie) || !d.valido(registro) || destino.size() < static_cast<size_t>(d.g))
        return false;
    Datos::Bloques b;
    switch (t) {
    case TablaOrdenes::Magnitudes:
        b.magnitudes = destino.data();
        break;
    case TablaOrdenes::Interarmonicos:
        b.interarmonicos = destino.data();
        break;
    case TablaOrdenes::Fases:
        b.fases = destino.data();
        break;
    case TablaOrdenes::FasesRelativas:
        b.relativas = destino.data();
        break;
    }
    d.bloques(serie, registro, b);
    return true;
}

TArmonicos::Datos::Escalares TArmonicos::Datos::bloques(int serie, int registro, const Bloques& b,
                                                      const double* voltaje, const double* vl1) const {
    double v = 0;
    if (b.relativas && serie >= 3 && serie < 6)
        v = voltaje ? *voltaje : faseSinAlinear(serie - 3, registro);
    // VL1 aligns to itself: its reference is the phase this very analysis gives, not a second transform.
    double ref = 0;
    const bool propia = serie == 0 && !calculado[0];
    const bool alinear = b.fases && !propia && (vl1 ? (ref = *vl1, true) : referencia(registro, ref));
    const Escalares e = analizar(serie, registro, v, b);
    if (b.fases && (alinear || (propia && n != 0))) {
        if (propia)
            ref = e.fase;
        // Orders from 2 that the record's family holds move with VL1's fundamental.
        const int hasta = familia[serie] == Familia::UnCiclo ? g : std::min(g, n / 2 + 1);
        for (int h = 2; h < hasta; ++h)
            b.fases[h] = normalizar(b.fases[h] - ref);
    }
    return e;
}

void TArmonicos::RecorrerTablas(int serie, const std::function<void(int, const TablasRegistro&)>& visita) const {
    const int series[] = {serie};
    RecorrerTablas(series, kTodas, [&visita](int k, std::span<const TablasRegistro> t) { visita(k, t[0]); });
}

void TArmonicos::RecorrerTablas(std::span<const int> series, Tablas tablas,
                                const std::function<void(int, std::span<const TablasRegistro>)>& visita) const {
    const Datos& d = *d_;
    const bool fases = tablas & Tabla(TablaOrdenes::Fases);
    const bool relativas = tablas & Tabla(TablaOrdenes::FasesRelativas);
    // Which present series walk; voltages before currents within a record, so a current finds its voltage's
    // phase, and VL1 first of all.
    bool camina[kSeriesOnda] = {};
    bool alguna = false;
    for (int s : series)
        if (TieneSerie(s))
            camina[s] = alguna = true;
    if (!alguna)
        return;
    // A reference that does not walk is worked out once for all records, as DameTabla does.
    for (int s = 0; s < kSeriesOnda; ++s) {
        if (!camina[s])
            continue;
        if (relativas && s >= 3 && s < 6 && d.familia[s - 3] != Familia::Ninguna && !camina[s - 3])
            d.escalares(s - 3);
        if (fases && s != 0 && d.familia[0] != Familia::Ninguna && !camina[0])
            d.escalares(0);
    }
    const size_t g = static_cast<size_t>(d.g);
    std::vector<double> espacio(4 * g * kSeriesOnda);
    Datos::Bloques b[kSeriesOnda];
    TablasRegistro t[kSeriesOnda];
    for (int s = 0; s < kSeriesOnda; ++s) {
        double* base = espacio.data() + 4 * g * static_cast<size_t>(s);
        auto quiere = [&](TablaOrdenes x, size_t k) { return tablas & Tabla(x) ? base + k * g : nullptr; };
        b[s] = {quiere(TablaOrdenes::Magnitudes, 0), quiere(TablaOrdenes::Interarmonicos, 1),
                quiere(TablaOrdenes::Fases, 2), quiere(TablaOrdenes::FasesRelativas, 3)};
        auto vista = [g](const double* p) { return p ? std::span<const double>(p, g) : std::span<const double>(); };
        t[s] = {vista(b[s].magnitudes), vista(b[s].interarmonicos), vista(b[s].fases), vista(b[s].relativas)};
    }
    std::vector<TablasRegistro> respuesta(series.size());
    // The per-record values come out of the same transforms and are kept, as a first value read keeps them.
    bool guardar[kSeriesOnda] = {};
    for (int s = 0; s < kSeriesOnda; ++s)
        if (camina[s] && !d.calculado[s]) {
            guardar[s] = true;
            d.cache[s].resize(static_cast<size_t>(d.R));
        }
    const bool vl1 = camina[0] && d.n != 0;
    double fase[kSeriesOnda] = {};
    for (int k = 0; k < d.R; ++k) {
        for (int s = 0; s < kSeriesOnda; ++s) {
            if (!camina[s])
                continue;
            const double* voltaje = s >= 3 && s < 6 && camina[s - 3] ? &fase[s - 3] : nullptr;
            const Datos::Escalares e = d.bloques(s, k, b[s], voltaje, s != 0 && vl1 ? &fase[0] : nullptr);
            fase[s] = e.fase;
            if (guardar[s])
                d.cache[s][static_cast<size_t>(k)] = e;
        }
        for (size_t i = 0; i < series.size(); ++i)
            respuesta[i] = series[i] >= 0 && series[i] < kSeriesOnda && camina[series[i]] ? t[series[i]]
                                                                                         : TablasRegistro{};
        visita(k, respuesta);
    }
    for (int s = 0; s < kSeriesOnda; ++s)
        if (guardar[s])
            d.calculado[s] = true;
}

std::vector<double> TArmonicos::DameTabla(TablaOrdenes t, int serie) const {
    const Datos& d = *d_;
    if (!TieneSerie(serie))
        return {};
    // What the phases refer to, worked out once for all records.
    if (t == TablaOrdenes::Fases && d.familia[0] != Familia::Ninguna)
        d.escalares(0);
    if (t == TablaOrdenes::FasesRelativas && serie >= 3 && serie < 6 && d.familia[serie - 3] != Familia::Ninguna)
        d.escalares(serie - 3);
    const size_t g = static_cast<size_t>(d.g);
    std::vector<double> tabla(static_cast<size_t>(d.R) * g);
    for (int k = 0; k < d.R; ++k)
        DameBloque(t, serie, k, std::span<double>(tabla.data() + static_cast<size_t>(k) * g, g));
    return tabla;
}

std::vector<double> TArmonicos::DameValores(ValorRegistro v, int serie) const {
    const Datos& d = *d_;
    if (!TieneSerie(serie))
        return {};
    const auto& e = d.escalares(serie);
    std::vector<double> valores(static_cast<size_t>(d.R));
    for (int k = 0; k < d.R; ++k) {
        const Datos::Escalares& x = e[static_cast<size_t>(k)];
        double& y = valores[static_cast<size_t>(k)];
        switch (v) {
        case ValorRegistro::RMS:
            y = x.rms;
            break;
        case ValorRegistro::D:
            y = x.d;
            break;
        case ValorRegistro::THD:
            y = thdDe(x.d);
            break;
        case ValorRegistro::Fundamental:
            y = x.fundamental;
            break;
        case ValorRegistro::FaseFundamental: {
            double ref = 0;
            y = !d.referencia(k, ref) ? x.fase : serie == 0 ? 0 : normalizar(x.fase - ref);
            break;
        }
        }
    }
    return valores;
}

bool TArmonicos::DamePuntosOnda(int serie, Familia familia, int registro, std::vector<double>& puntos) const {
    const Datos& d = *d_;
    if (serie < 0 || serie >= kSeriesOnda || familia == Familia::Ninguna || !d.valido(registro))
        return false;
    if (familia == Familia::DosCiclos && serie == 6)
        return false;
    if (!d.arrays[arrayDe(serie, familia)])
        return false;
    const bool sinSenal = d.leer(serie, familia, registro);
    puntos = d.puntos;
    if (sinSenal)
        std::fill(puntos.begin(), puntos.end(), 0.0);
    return true;
}

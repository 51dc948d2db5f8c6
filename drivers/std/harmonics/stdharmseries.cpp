/*
 * Builds the numeric series and text labels of the harmonics, wave-form and statistics pages from
 * whatever a ContextoArmonicos offers. Two sources compete for the harmonics: the wave-form
 * analysis and the codes recorded in the file; the priority setting, the point count and the codes
 * present decide which is used. Series run record by record with a fixed number of values each,
 * and gaps hold the missing value so that positions stay aligned. LeerValoresArmonicos picks the
 * series of a page and appends them to the answer. A range of records is first tried on the
 * recorded codes alone, by rules that must match those of the whole-series functions.
 */
#include "drivers/std/harmonics/stdharmseries.h"

#include "drivers/common/sinvalor.h"
#include "drivers/std/harmonics/stdharmonics.h"
#include "drivers/std/harmonics/stdrespuesta.h"
#include "drivers/std/reader/TCabSTD.h"
#include "drivers/std/catalogue/stdcatalogue.h"
#include "drivers/std/series/stdescala.h"
#include "drivers/std/catalogue/stdqueries.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <new>
#include <cmath>
#include <cstdio>

using fx::filebase::esSinValor;
using fx::filebase::kSinValor;

namespace fx::stdfile {

namespace {

// Series the per-order tables give, or the recorded codes, one value per order from 2.
constexpr int kOrdenInicial = 2;
// Every label takes this fixed width, padded with blanks, so label i starts at i times 17 without
// separators.
constexpr int kAnchoEtiqueta = 17;

using Serie = std::vector<double>;

Serie sinValores(size_t n) { return Serie(n, kSinValor); }

// The destination is called once with the final size and returns the room to fill, so the caller
// decides where the values live.
void sinValores(size_t n, const Destino& destino) {
    const std::span<double> s = destino(n);
    std::fill(s.begin(), s.end(), kSinValor);
}

// A destination that is the vector itself.
Destino enVector(Serie& s) {
    // The vector is captured by reference and must outlive the destination. It is zeroed on each
    // call, so places that are not written later read as 0.
    return [&s](size_t n) {
        s.assign(n, 0.0);
        return std::span<double>(s);
    };
}

// The unit choices and the file's exponents the series scale by.
struct Unidades {
    // The choices are a copy, but the parameters are a reference into the context, which has to
    // outlive this object.
    Elecciones e;
    const Parametros& p;
    explicit Unidades(const ContextoArmonicos& c) : e(c.DameElecciones()), p(c.DameParametros()) {}
};

// The voltage series' own rule (stdseries).
void factorTension(const Unidades& u, Serie& s) {
    multiplicar(s, PotenciaMostrada(u.p.exponenteTension, u.e.UNIDADV));
}

// The wave-form currents are worked out in mA: to the file's unit (an absent exponent is the ampere, where the
// literal rule would make every value 0) or to the chosen one.
void factorCorriente(int exponente, int unidad, Serie& s) {
    const int e = exponente == 1000 ? 0 : exponente;
    // The second argument is a power of ten. Without a choice, exponent 0 gives -3, from mA to A,
    // and exponent -3 gives 0. Choices 1, 2 and 3 give 3, 0 and -3.
    multiplicar(s, unidad <= 0 ? -e - 3 : 6 - 3 * unidad);
}

// Sets the numbering of series used throughout: 0 to 2 are the voltages, 3 to 5 the currents and 6
// the neutral current, each group with its own exponent and unit choice.
void factorSerie(const Unidades& u, int k, Serie& s) {
    if (k < 3)
        factorTension(u, s);
    else if (k < 6)
        factorCorriente(u.p.exponenteCorriente, u.e.UNIDADA, s);
    else
        factorCorriente(u.p.exponenteNeutro, u.e.UNIDADAN, s);
}

// The analysis counts its table from order 0, so orders 0 and 1 are taken off: a table of 51
// entries leaves 49, orders 2 to 50. The first record's count stands for all records, which keeps
// the rows equally long.
int ordenesPorRegistro(const TArmonicos& a) {
    return a.DameNumeroRegistros() > 0 ? std::max(0, a.DameNumeroArmonicos(0) - kOrdenInicial) : 0;
}

std::span<const double> tablaDe(const TArmonicos::TablasRegistro& b, TablaOrdenes t) {
    switch (t) {
    case TablaOrdenes::Magnitudes:
        return b.magnitudes;
    case TablaOrdenes::Interarmonicos:
        return b.interarmonicos;
    case TablaOrdenes::Fases:
        return b.fases;
    case TablaOrdenes::FasesRelativas:
        // Leaves the switch for the return below it, so the function also ends with a value for
        // the last table.
        break;
    }
    return b.relativas;
}

// Table t of series k of the analysis, orders from 2 of every record; -9999.9 for an absent series.
void porOrdenes(const TArmonicos& a, TablaOrdenes t, int k, const Destino& destino) {
    const int registros = a.DameNumeroRegistros();
    const size_t porRegistro = static_cast<size_t>(ordenesPorRegistro(a));
    // Room is asked for before checking that the series exists, so an absent series is as long as
    // a present one.
    const std::span<double> s = destino(static_cast<size_t>(registros) * porRegistro);
    if (!a.TieneSerie(k)) {
        std::fill(s.begin(), s.end(), kSinValor);
        return;
    }
    // One walk: the phases' references are worked out once, and the series' per-record values kept for the
    // pages that read them next.
    const int series[] = {k};
    a.RecorrerTablas(series, TArmonicos::Tabla(t), [&](int r, std::span<const TArmonicos::TablasRegistro> b) {
        const std::span<const double> bloque = tablaDe(b[0], t);
        // A wave of a points count without orders gives an empty table: nothing to copy.
        if (bloque.size() < static_cast<size_t>(kOrdenInicial) + porRegistro)
            return;
        // Skips orders 0 and 1 of the table and writes at the record's own row: with 49 orders,
        // record 2 starts at index 98.
        std::copy(bloque.begin() + kOrdenInicial, bloque.begin() + kOrdenInicial + static_cast<ptrdiff_t>(porRegistro),
                  s.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(r) * porRegistro));
    });
}

Serie porOrdenes(const TArmonicos& a, TablaOrdenes t, int k) {
    Serie s;
    porOrdenes(a, t, k, enVector(s));
    return s;
}

Serie valoresAnalisis(const TArmonicos& a, ValorRegistro v, int k) {
    // An absent series gives one missing value per record, so callers can rely on the length.
    return a.TieneSerie(k) ? a.DameValores(v, k) : sinValores(static_cast<size_t>(a.DameNumeroRegistros()));
}

// The record code's values as its variable, then its unit scaling.
Serie serieCodigo(const ContextoArmonicos& c, int codigo) {
    // Works in two steps that must keep this order: each record's value is fetched first, and the
    // whole series is then brought to its display unit.
    Serie s(static_cast<size_t>(c.DameNumeroRegistros()));
    for (size_t r = 0; r < s.size(); ++r)
        s[r] = c.ValorEscalado(static_cast<int>(r), codigo);
    c.EscalarSerie(codigo, s);
    return s;
}

bool algunaVariable(const ContextoArmonicos& c, int desde, int hasta) {
    for (int codigo = desde; codigo <= hasta; ++codigo)
        if (c.EsVariable(codigo))
            return true;
    return false;
}

// The recorded harmonic codes of phase k: m values per record, orders 2 to m + 1.
void armonicosRegistrados(const ContextoArmonicos& c, int k, int m, const Destino& destino) {
    const int n = c.DameNumeroRegistros();
    // Each phase owns a block of 50 codes: for k = 3 the base is 651, which holds order 2, and
    // base + l holds order l + 2.
    const int base = 501 + 50 * k;
    const std::span<double> s = destino(static_cast<size_t>(n) * static_cast<size_t>(m));
    std::fill(s.begin(), s.end(), kSinValor);
    // The room is already filled with missing values, so a phase without a single recorded order
    // can stop here.
    if (!algunaVariable(c, base, base + 48))
        return;
    const int eH = c.DameParametros().exponenteArmonicos;
    for (int l = 0; l < m; ++l) {
        // An order that was not recorded leaves its column missing in every record, and the orders
        // after it keep their places.
        if (!c.EsVariable(base + l))
            continue;
        for (int r = 0; r < n; ++r) {
            const double v = c.ValorEscalado(r, base + l);
            s[static_cast<size_t>(r) * static_cast<size_t>(m) + static_cast<size_t>(l)] =
                esSinValor(v) ? v : porPotencia10(v, eH);
        }
    }
}

double suma(const Serie& h) {
    double n = 0;
    for (double x : h)
        n += x;
    return n;
}

void entrar(TValorMultiple& r, const Serie& s) {
    // An empty vector may have a null data pointer, so the address of this static is handed over
    // with a count of 0 instead.
    static const double vacio = 0;
    r.EntrarValor(s.empty() ? &vacio : s.data(), 8, static_cast<int>(s.size()), TIPO_DOBLE);
}

// No series and an empty series differ: the first appends nothing, the second appends an entry
// with no values.
void entrar(TValorMultiple& r, const std::optional<Serie>& s) {
    if (s)
        entrar(r, *s);
}

} // namespace

// Category 57 uses the three blocks after those of the other categories: position 1 gives 1350 for
// category 56 and 1500 for category 57.
int BaseMaximosArmonicos(int categoria, int s) { return 1300 + 50 * (categoria == 57 ? s + 3 : s); }

// The highest order recorded in any of the six phases, so that all phases share one row length.
// The remainder by 50 is the order less one: 501 gives 1, and 549 gives 49 for orders 2 to 50.
// With no recorded code it is 0.
int OrdenesRegistrados(const ContextoArmonicos& c) {
    int m = 0;
    for (int k = 0; k < 6; ++k)
        for (int codigo = 501 + 50 * k; codigo <= 549 + 50 * k; ++codigo)
            if (c.EsVariable(codigo))
                m = std::max(m, codigo % 50);
    return m;
}

int OrdenesArmonicos(const ContextoArmonicos& c) {
    const TArmonicos* a = c.DameArmonicos();
    return a && c.DamePuntosOnda() != 0 ? ordenesPorRegistro(*a) : 0;
}

// Counts up to the highest code present, gaps included: with codes 1300 and 1304 the answer is 5,
// with none it is 0. The base must be a multiple of 50, or the remainder would not be the offset
// within the block.
int ContarOrdenes(const ContextoArmonicos& c, int base) {
    int maximo = -1;
    for (int codigo = base; codigo < base + 50; ++codigo)
        if (c.EsVariable(codigo))
            maximo = std::max(maximo, codigo % 50);
    return maximo + 1;
}

// The amplitudes come from the analysis when it exists and either has priority or has no recorded
// order to compete with. Amplitudes, neutral and page order counts share this test, so they agree
// on the source and the row length.
bool ArmonicosDelAnalisis(const ContextoArmonicos& c) {
    return c.DameArmonicos() && c.DamePuntosOnda() >= 0 &&
           (c.DamePrioridadArmonicos() != 0 || OrdenesRegistrados(c) <= 0);
}

int OrdenesPagina(const ContextoArmonicos& c) {
    return ArmonicosDelAnalisis(c) ? ordenesPorRegistro(*c.DameArmonicos()) : OrdenesRegistrados(c);
}

void SerieArmonicos(const ContextoArmonicos& c, int k, const Destino& destino) {
    if (ArmonicosDelAnalisis(c))
        return porOrdenes(*c.DameArmonicos(), TablaOrdenes::Magnitudes, k, destino);
    const int m = OrdenesRegistrados(c);
    // With neither source the page still gets one missing value per record instead of an empty
    // series.
    if (m <= 0)
        return sinValores(static_cast<size_t>(c.DameNumeroRegistros()), destino);
    armonicosRegistrados(c, k, m, destino);
}

Serie SerieArmonicos(const ContextoArmonicos& c, int k) {
    Serie s;
    SerieArmonicos(c, k, enVector(s));
    return s;
}

// Returns no series at all without an analysis. With triple set, the neutral is the middle of
// three equal-length columns and the outer two hold missing values.
std::vector<Serie> SerieArmonicosNeutro(const ContextoArmonicos& c, bool triple) {
    const TArmonicos* a = c.DameArmonicos();
    if (!a || c.DamePuntosOnda() < 0)
        return {};
    // Beside the recorded harmonics the neutral has none of its own: the page keeps one shape.
    Serie s = ArmonicosDelAnalisis(c)
                  ? porOrdenes(*a, TablaOrdenes::Magnitudes, 6)
                  : sinValores(static_cast<size_t>(c.DameNumeroRegistros()) * size_t(OrdenesRegistrados(c)));
    factorSerie(Unidades(c), 6, s);
    if (!triple)
        return {s};
    const Serie vacia = sinValores(s.size());
    return {vacia, s, vacia};
}

// Interharmonics are not recorded as codes, so without an analysis and a positive point count
// there is no series, not one of missing values.
std::optional<Serie> SerieInterarmonicos(const ContextoArmonicos& c, int k) {
    const TArmonicos* a = c.DameArmonicos();
    if (!a || c.DamePuntosOnda() <= 0)
        return std::nullopt;
    return porOrdenes(*a, TablaOrdenes::Interarmonicos, k);
}

namespace {
// Phase angles exist only in the analysis. Without it, recorded orders still give missing values
// in the same shape as the amplitudes; with no orders either there is no series.
std::optional<Serie> fasesPorOrdenes(const ContextoArmonicos& c, TablaOrdenes t, int k) {
    const TArmonicos* a = c.DameArmonicos();
    if (a && c.DamePuntosOnda() != 0)
        return porOrdenes(*a, t, k);
    const int m = OrdenesRegistrados(c);
    if (m >= 1)
        return sinValores(static_cast<size_t>(c.DameNumeroRegistros()) * static_cast<size_t>(m));
    return std::nullopt;
}
} // namespace

std::optional<Serie> SerieDesfases(const ContextoArmonicos& c, int k) {
    return fasesPorOrdenes(c, TablaOrdenes::Fases, k);
}

std::optional<Serie> SerieAngulos(const ContextoArmonicos& c, int k) {
    return fasesPorOrdenes(c, TablaOrdenes::FasesRelativas, k);
}

// Tries the sources in turn: the analysis if it has priority and holds the series, the recorded
// code if the priority is the file's, then the analysis, then the code, and last missing values.
// The unit choice selects between the analysis's two distortion values, THD and D; it does not
// affect which source is taken.
Serie SerieTHD(const ContextoArmonicos& c, int k) {
    const TArmonicos* a = c.DameArmonicos();
    // Voltages use codes 52 to 54 and the rest continue from 1012, so k = 3 is 1012 and k = 6 is
    // 1015.
    const int codigo = k < 3 ? 52 + k : 1009 + k;
    const ValorRegistro v = c.DameElecciones().UNIDADDISTORSION != 0 ? ValorRegistro::THD : ValorRegistro::D;
    const bool prioridad = c.DamePrioridadArmonicos() != 0;
    if (prioridad && a && a->TieneSerie(k))
        return a->DameValores(v, k);
    if (!prioridad && c.EsVariable(codigo))
        return serieCodigo(c, codigo);
    if (a && c.DamePuntosOnda() >= 0)
        return valoresAnalisis(*a, v, k);
    if (c.EsVariable(codigo))
        return serieCodigo(c, codigo);
    return sinValores(static_cast<size_t>(c.DameNumeroRegistros()));
}

Serie SerieAnguloFundamental(const ContextoArmonicos& c, int k) {
    const TArmonicos* a = c.DameArmonicos();
    if (a && c.DamePuntosOnda() != 0)
        return valoresAnalisis(*a, ValorRegistro::FaseFundamental, k);
    return sinValores(static_cast<size_t>(c.DameNumeroRegistros()));
}

// The analysis gives unscaled values that factorSerie converts, while a recorded code gets its
// scaling inside serieCodigo; applying both would scale twice.
Serie SerieFundamental(const ContextoArmonicos& c, int k) {
    const TArmonicos* a = c.DameArmonicos();
    if (a && c.DamePuntosOnda() != 0) {
        Serie s = valoresAnalisis(*a, ValorRegistro::Fundamental, k);
        factorSerie(Unidades(c), k, s);
        return s;
    }
    // The recorded fundamental sits just below the phase's order codes: k = 4 gives 700. The
    // neutral has no such code and stays missing without an analysis.
    if (k < 6 && c.EsVariable(500 + 50 * k))
        return serieCodigo(c, 500 + 50 * k);
    return sinValores(static_cast<size_t>(c.DameNumeroRegistros()));
}

// The RMS value comes from the analysis alone. No recorded code is tried in its place, so a file
// without wave forms gives missing values.
Serie SerieRMS(const ContextoArmonicos& c, int k) {
    const TArmonicos* a = c.DameArmonicos();
    if (!a || c.DamePuntosOnda() == 0)
        return sinValores(static_cast<size_t>(c.DameNumeroRegistros()));
    Serie s = valoresAnalisis(*a, ValorRegistro::RMS, k);
    factorSerie(Unidades(c), k, s);
    return s;
}

namespace {
// The points of series k for record r times its ratio, appended; the one-cycle array first, else the
// two-cycle one, else P values of -9999.9.
void anadirPuntos(const TArmonicos& a, int k, int r, double relacion, Serie& s, Serie& puntos) {
    // The point count pads a phase that has no wave in this record, which keeps the following
    // phases and records aligned. The puntos buffer belongs to the caller and is reused between
    // calls to save allocations.
    const size_t p = static_cast<size_t>(std::max(0, a.DamePuntos(r)));
    if (a.DamePuntosOnda(k, Familia::UnCiclo, r, puntos) || a.DamePuntosOnda(k, Familia::DosCiclos, r, puntos)) {
        for (double x : puntos)
            s.push_back(x * relacion);
        return;
    }
    s.insert(s.end(), p, kSinValor);
}
} // namespace

std::optional<Serie> SerieOnda(const ContextoArmonicos& c, bool corriente) {
    const TArmonicos* a = c.DameArmonicos();
    if (!a)
        return std::nullopt;
    const int primera = corriente ? 3 : 0;
    Serie s, puntos;
    // Order of the result: all points of the first phase, then the second and the third, and then
    // the next record. Each record is multiplied by its own ratio, and the unit scaling is applied
    // once at the end.
    for (int r = 0; r < a->DameNumeroRegistros(); ++r) {
        const double relacion = corriente ? a->DameRelacionCorriente(r) : a->DameRelacionTension(r);
        for (int k = primera; k < primera + 3; ++k)
            anadirPuntos(*a, k, r, relacion, s, puntos);
    }
    factorSerie(Unidades(c), primera, s);
    return s;
}

std::optional<Serie> SerieOndaNeutro(const ContextoArmonicos& c) {
    const TArmonicos* a = c.DameArmonicos();
    if (!a)
        return std::nullopt;
    Serie s, puntos;
    for (int r = 0; r < a->DameNumeroRegistros(); ++r) {
        const size_t p = static_cast<size_t>(std::max(0, a->DamePuntos(r)));
        // The neutral wave fills the middle third of each record, with missing values on either
        // side, so the series is as long as a three-phase one. Only the one-cycle array is tried
        // for it.
        s.insert(s.end(), p, kSinValor);
        if (a->DamePuntosOnda(6, Familia::UnCiclo, r, puntos))
            for (double x : puntos)
                s.push_back(x * a->DameRelacionNeutro(r));
        else
            s.insert(s.end(), p, kSinValor);
        s.insert(s.end(), p, kSinValor);
    }
    factorSerie(Unidades(c), 6, s);
    return s;
}

Serie LeerMaxArmonicos(const ContextoArmonicos& c, int categoria, int s) {
    const int base = BaseMaximosArmonicos(categoria, s);
    const size_t n = static_cast<size_t>(c.DameNumeroRegistros());
    // The count includes gaps, and a code missing in between leaves its column at the missing
    // value.
    const int cuenta = ContarOrdenes(c, base);
    Serie serie = sinValores(n * static_cast<size_t>(cuenta));
    const Unidades u(c);
    const int f = PotenciaMostrada(u.p.exponenteTension, u.e.UNIDADV, false);
    for (int l = 0; l < cuenta; ++l) {
        if (!c.EsVariable(base + l))
            continue;
        for (size_t r = 0; r < n; ++r) {
            double v = c.ValorEscalado(static_cast<int>(r), base + l);
            // Without a unit choice the value stays as ValorEscalado gave it; a missing value is
            // never multiplied.
            if (!esSinValor(v) && u.e.UNIDADV >= 1)
                v = porPotencia10(v, f);
            serie[r * static_cast<size_t>(cuenta) + static_cast<size_t>(l)] = v;
        }
    }
    return serie;
}

Serie SerieDesviacion(const ContextoArmonicos& c, int s) {
    const int cuenta = ContarOrdenes(c, BaseMaximosArmonicos(54, s));
    const size_t n = static_cast<size_t>(c.DameNumeroRegistros());
    const Unidades u(c);
    const int eH = u.p.exponenteArmonicos;
    // A chosen unit sets the power of ten: choice 1 gives 6, choice 2 gives 3 and choice 3 gives
    // 0.
    const int f = u.e.UNIDADV >= 1 ? 9 - 3 * u.e.UNIDADV : 0;
    Serie serie = sinValores(n * static_cast<size_t>(cuenta));
    Serie h;
    for (size_t r = 0; r < n; ++r)
        for (int i = 0; i < cuenta; ++i) {
            double ancho = 0;
            // Both the histogram and its class width are needed. If either is absent the order
            // keeps its missing value, and h is not used.
            if (!c.LeerArray(static_cast<int>(r), SubcodigoHistograma(s, i), h) ||
                !c.ValorCodigo(static_cast<int>(r), 1600 + 50 * s + i, ancho))
                continue;
            const double w = porPotencia10(ancho, eH);
            const double total = suma(h);
            if (total == 0)
                continue; // no population: no deviation
            double media = 0;
            // Class j stands for the value (j + 1) times the width. With counts 1 and 3 and width
            // 2 the mean is (2 + 12) / 4 = 3.5, the variance (2.25 + 0.75) / 4 = 0.75 and the
            // deviation about 0.87.
            for (size_t j = 0; j < h.size(); ++j)
                media += h[j] * w * static_cast<double>(j + 1);
            media /= total;
            double varianza = 0;
            for (size_t j = 0; j < h.size(); ++j) {
                const double x = static_cast<double>(j + 1) * w - media;
                varianza += h[j] * x * x;
            }
            varianza /= total;
            // Written as a negated test so that a result that is not a number also becomes 0
            // before the square root.
            if (!(varianza > 0))
                varianza = 0;
            serie[r * static_cast<size_t>(cuenta) + static_cast<size_t>(i)] =
                porPotencia10(std::sqrt(varianza), f);
        }
    return serie;
}

Serie SeriePercentil(const ContextoArmonicos& c, int categoria, int s) {
    // The nine categories from 58 run by percentile and then by phase: 62 gives group 1 and phase
    // 1, the 95 % value of L2.
    const int grupo = (categoria - 58) / 3; // 50 %, 95 %, 99 %
    const int fase = (categoria - 58) % 3;
    const double porcentaje = grupo == 0 ? 50 : grupo == 1 ? 95 : 99;
    const size_t n = static_cast<size_t>(c.DameNumeroRegistros());
    const int subcodigo = SubcodigoHistograma(fase, s);
    Serie serie = sinValores(n);
    // The series stays missing unless the file has both the order's maximum code and its
    // histogram.
    if (!c.EsVariable(BaseMaximosArmonicos(56, fase) + s) || !c.TieneArray(subcodigo))
        return serie;
    const Unidades u(c);
    const int eH = u.p.exponenteArmonicos;
    Serie h;
    for (size_t r = 0; r < n; ++r) {
        if (!c.LeerArray(static_cast<int>(r), subcodigo, h))
            continue;
        double ancho = 0;
        // Without a recorded width the classes count as 1 wide, so the result is then expressed in
        // classes.
        const double w =
            c.ValorCodigo(static_cast<int>(r), 1600 + 50 * fase + s, ancho) ? porPotencia10(ancho, eH) : 1;
        const double umbral = suma(h) * porcentaje * 0.01;
        double acumulado = 0;
        for (size_t j = 0; j < h.size(); ++j) {
            acumulado += h[j];
            if (acumulado >= umbral) {
                // The answer is the middle of the class where the running sum reaches the
                // threshold. Counts 2, 6 and 2 at 50 % have threshold 5, reached in the second
                // class, which gives 1.5 widths.
                serie[r] = w * static_cast<double>(2 * j + 1) * 0.5;
                break;
            }
        }
    }
    if (u.e.UNIDADV >= 1)
        multiplicar(serie, PotenciaMostrada(u.p.exponenteTension, u.e.UNIDADV, false));
    return serie;
}

Serie SerieDistribucion(const ContextoArmonicos& c, int categoria, int s) {
    const int subcodigo = SubcodigoHistograma(categoria - 67, s);
    const size_t n = static_cast<size_t>(c.DameNumeroRegistros());
    Serie h;
    // The first record's histogram sets the row length for all records. If it cannot be read, the
    // series is 32 missing values per record, the length the axis has.
    if (!c.TieneArray(subcodigo) || n == 0 || !c.LeerArray(0, subcodigo, h))
        return sinValores(32 * n);
    const size_t l = h.size();
    Serie serie(l * n, 0.0);
    for (size_t r = 0; r < n; ++r) {
        // The buffer still holds the previous record here, so it is cleared when the read fails;
        // that record then shows zeros.
        if (!c.LeerArray(static_cast<int>(r), subcodigo, h))
            h.clear();
        const double total = suma(h);
        // Each class as a percentage of the record's own total: counts 1 and 3 give 25 and 75. An
        // empty population gives 0 and avoids the division, and classes beyond the first record's
        // length are dropped.
        for (size_t i = 0; i < l && i < h.size(); ++i)
            serie[r * l + i] = total == 0 ? 0 : h[i] / total * 100;
    }
    return serie;
}

namespace {

// Three records of 49 orders take 3 * 49 * 17 = 2499 characters; a negative order count takes
// none.
size_t largoEtiquetas(size_t registros, int ordenes) {
    return registros * static_cast<size_t>(std::max(0, ordenes)) * kAnchoEtiqueta;
}

// Label i of `texto` (blank already): its order, and the sign of angle a against angle b where a is one.
void etiqueta(std::span<char> texto, size_t i, int ordenes, double a, double b) {
    // The order restarts at 2 with each record. The count must not be 0 here; with no orders the
    // text is empty and no label is asked for.
    const int orden = static_cast<int>(i % static_cast<size_t>(ordenes)) + kOrdenInicial;
    char e[32];
    int largo;
    if (!esSinValor(a)) {
        // The difference is first brought into one turn. The bounds are uneven: 90 counts as "+"
        // and 270 as "-".
        const double d = AnguloEnVuelta(a - b);
        // The current of the order flows with the voltage within a quarter turn either way.
        const char signo = d <= 90 || d > 270 ? '+' : '-';
        largo = std::snprintf(e, sizeof e, "%d (%c)", orden, signo);
    } else {
        largo = std::snprintf(e, sizeof e, "%d", orden);
    }
    // Only the printed characters are copied, without the terminating zero, so the blanks behind
    // them remain as padding.
    std::copy_n(e, largo, texto.begin() + static_cast<ptrdiff_t>(i * kAnchoEtiqueta));
}

// The labels into `texto` (largoEtiquetas long).
void componerEtiquetas(const Serie& propio, const Serie& otro, int ordenes, std::span<char> texto) {
    const size_t total = texto.size() / kAnchoEtiqueta;
    // Positions past the end of a series read as missing, so a short or empty series is allowed
    // and yields labels with the order alone.
    auto angulo = [](const Serie& s, size_t i) { return i < s.size() ? s[i] : kSinValor; };
    std::fill(texto.begin(), texto.end(), ' ');
    for (size_t i = 0; i < total; ++i)
        etiqueta(texto, i, ordenes, angulo(propio, i), angulo(otro, i));
}

// The labels from the relative phases of series k and of its counterpart, both worked out in one walk of the
// analysis and used as they come: the same labels as componerEtiquetas gives from their angle series (orders from 2
// of every record, one after another; -9999.9 throughout for an absent series), without building either.
void etiquetasDelAnalisis(const TArmonicos& a, int k, int ordenes, std::span<char> texto) {
    const size_t total = texto.size() / kAnchoEtiqueta;
    std::fill(texto.begin(), texto.end(), ' ');
    const size_t porRegistro = static_cast<size_t>(ordenesPorRegistro(a));
    // Pairs a phase's voltage with its current in either direction: 1 goes with 4, and 4 with 1.
    const int series[] = {k, k < 3 ? k + 3 : k - 3};
    size_t hecho = 0; // labels written
    // Without an angle of its own a label shows none, whatever its counterpart holds.
    if (porRegistro > 0 && a.TieneSerie(k))
        a.RecorrerTablas(series, TArmonicos::Tabla(TablaOrdenes::FasesRelativas),
                         [&](int r, std::span<const TArmonicos::TablasRegistro> b) {
                             const size_t desde = static_cast<size_t>(r) * porRegistro;
                             // The rows come from the analysis but the text was sized from a count
                             // chosen elsewhere, so each write is also held within the total.
                             for (size_t j = 0; j < porRegistro && desde + j < total; ++j) {
                                 auto angulo = [j](std::span<const double> x) {
                                     // An empty table means the series is absent. Otherwise the
                                     // first two entries, orders 0 and 1, are skipped.
                                     return x.empty() ? kSinValor : x[kOrdenInicial + j];
                                 };
                                 etiqueta(texto, desde + j, ordenes, angulo(b[0].relativas), angulo(b[1].relativas));
                             }
                             hecho = std::min(total, desde + porRegistro);
                         });
    // Labels the walk did not reach get the order number without a sign, so the block is complete
    // even when the walk never ran.
    for (size_t i = hecho; i < total; ++i)
        etiqueta(texto, i, ordenes, kSinValor, kSinValor);
}

// The labels of phase k into a block of the size asked for.
template <class Bloque> void etiquetasAngulos(const ContextoArmonicos& c, int k, Bloque&& bloque) {
    const bool analisis = c.DamePrioridadArmonicos() == 1;
    int ordenes = analisis ? OrdenesArmonicos(c) : OrdenesRegistrados(c);
    // If the preferred source has no orders, the other one's count is used, so labels appear
    // whenever either source has some.
    if (ordenes == 0)
        ordenes = analisis ? OrdenesRegistrados(c) : OrdenesArmonicos(c);
    // Without the analysis the angle series hold no angle: positions past an empty series have none either, so
    // that the labels come out the same without building them.
    const TArmonicos* a = c.DameArmonicos();
    const std::span<char> texto = bloque(largoEtiquetas(static_cast<size_t>(c.DameNumeroRegistros()), ordenes));
    if (a && c.DamePuntosOnda() != 0)
        return etiquetasDelAnalisis(*a, k, ordenes, texto);
    componerEtiquetas({}, {}, ordenes, texto);
}

} // namespace

std::string ComponerEtiquetas(const Serie& propio, const Serie& otro, size_t registros, int ordenes) {
    std::string texto(largoEtiquetas(registros, ordenes), ' ');
    componerEtiquetas(propio, otro, ordenes, texto);
    return texto;
}

// Returns the labels as one string of fixed-width pieces; the block callback sizes it once the
// order count is known.
std::string EtiquetasAngulos(const ContextoArmonicos& c, int k) {
    std::string texto;
    etiquetasAngulos(c, k, [&texto](size_t n) {
        texto.assign(n, ' ');
        return std::span<char>(texto);
    });
    return texto;
}

// The squared orders weighted by the squared amplitudes, divided by the plain sum of those
// squares. It covers the three currents only, and on false the output is left untouched.
bool FactorKArmonicos(const TArmonicos& a, int fase, int registro, double& valor) {
    const int serie = 3 + fase;
    const int m = a.DameNumeroArmonicos(registro);
    if (fase < 0 || fase > 2 || !a.TieneSerie(serie) || m < 2)
        return false;
    Serie bloque(static_cast<size_t>(m));
    a.DameBloque(TablaOrdenes::Magnitudes, serie, registro, bloque);
    double suma = 1, ponderada = 1; // the fundamental: y = 1, weight 1
    // Only odd orders from 3 on take part, and m is exclusive because the table starts at order 0.
    // Amplitudes are percentages, hence the factor 0.0001: a third harmonic of 20 % adds 0.04 to
    // one sum and 0.36 to the other, giving 1.36 / 1.04, about 1.31.
    for (int h = 3; h < m; h += 2) {
        const double y = bloque[static_cast<size_t>(h)] * bloque[static_cast<size_t>(h)] * 0.0001;
        suma += y;
        ponderada += double(h) * h * y;
    }
    valor = ponderada / suma;
    return true;
}

namespace {

// The export packs' series of the records of `t`, where they come from the recorded codes alone; false when
// the series comes from the analysis (or is not one of these), which is then read whole.
bool leerTramo(const ContextoArmonicos& c, int propiedad, const fx::filedriver::Tramo& t, TValorMultiple& r) {
    const size_t total = static_cast<size_t>(std::max(c.DameNumeroRegistros(), 0));
    // First record and number of records of the range. Everything below works on these n records,
    // with j counted from desde.
    const size_t desde = t.desde(total), n = t.numero(total);
    const int k = propiedad % 1000;
    const TArmonicos* a = c.DameArmonicos();
    const bool ondas = a && c.DamePuntosOnda() != 0;
    const auto ninguno = [&](size_t porRegistro) { entrar(r, sinValores(n * porRegistro)); };
    // The counterpart of serieCodigo for the range: the same two steps, fetch and then scale, on
    // fewer records.
    const auto codigo = [&](int cod) {
        Serie s(n);
        for (size_t j = 0; j < n; ++j)
            s[j] = c.ValorEscalado(static_cast<int>(desde + j), cod);
        c.EscalarSerie(cod, s);
        entrar(r, s);
    };
    // The neutral, k = 6, is left to the whole read. Each false here is returned before anything
    // is appended, so the caller can start afresh.
    if (k > 5)
        return false;
    switch (propiedad / 1000) {
    case 5: { // as armonicosRegistrados
        // The tests of source must stay equal to those of SerieArmonicos, or a range would show
        // other data than the whole series.
        if (ArmonicosDelAnalisis(c))
            return false;
        const int m = OrdenesRegistrados(c);
        if (m <= 0) {
            ninguno(1);
            return true;
        }
        const size_t mm = static_cast<size_t>(m);
        Serie s(n * mm, kSinValor);
        const int base = 501 + 50 * k;
        if (algunaVariable(c, base, base + 48)) {
            const int eH = c.DameParametros().exponenteArmonicos;
            for (int l = 0; l < m; ++l) {
                if (!c.EsVariable(base + l))
                    continue;
                for (size_t j = 0; j < n; ++j) {
                    const double v = c.ValorEscalado(static_cast<int>(desde + j), base + l);
                    s[j * mm + size_t(l)] = esSinValor(v) ? v : porPotencia10(v, eH);
                }
            }
        }
        entrar(r, s);
        return true;
    }
    case 8: { // as fasesPorOrdenes
        if (ondas)
            return false;
        const int m = OrdenesRegistrados(c);
        // Without recorded orders nothing is appended and the answer is still true, just as the
        // whole read appends nothing for a series that does not exist.
        if (m >= 1)
            ninguno(static_cast<size_t>(m));
        return true;
    }
    case 6: { // as SerieTHD
        const int cod = k < 3 ? 52 + k : 1009 + k;
        const bool prioridad = c.DamePrioridadArmonicos() != 0;
        // The branches follow SerieTHD step by step; those that end in the analysis return false
        // and leave the series to it.
        if (prioridad && a && a->TieneSerie(k))
            return false;
        if (!prioridad && c.EsVariable(cod))
            codigo(cod);
        else if (a && c.DamePuntosOnda() >= 0)
            return false;
        else if (c.EsVariable(cod))
            codigo(cod);
        else
            ninguno(1);
        return true;
    }
    case 2: // as SerieAnguloFundamental
    case 7: // as SerieRMS
        if (ondas)
            return false;
        ninguno(1);
        return true;
    case 3: // as SerieFundamental
        if (ondas)
            return false;
        if (c.EsVariable(500 + 50 * k))
            codigo(500 + 50 * k);
        else
            ninguno(1);
        return true;
    default:
        return false;
    }
}

} // namespace

bool LeerValoresArmonicos(const ContextoArmonicos& c, int pagina, int propiedad, int categoria, int posicion,
                          TValorMultiple& r, const fx::filedriver::Tramo& tramo) {
    // The shortcut is tried only for a partial range of page 13000. When it declines, the complete
    // series is read below.
    if (pagina == 13000 && !tramo.todo() && propiedad >= 1000 && propiedad <= 9006 &&
        leerTramo(c, propiedad, tramo, r))
        return true;
    auto enRango = [](int x, int base, int ultimo) { return x >= base && x <= base + ultimo; };
    // Takes a plain function pointer, so it serves the builders that return one series per phase,
    // and enters them voltages first.
    auto seis = [&](Serie (*serie)(const ContextoArmonicos&, int)) {
        for (int k = 0; k < 6; ++k)
            entrar(r, serie(c, k));
    };
    // The harmonic amplitudes go straight into the answer: the largest series of the driver.
    auto armonicos = [&](int k) { SerieArmonicos(c, k, [&r](size_t n) { return EntrarDobles(r, n); }); };
    if (pagina == 13000) {
        const int k = propiedad % 1000;
        const int grupo = propiedad / 1000;
        // Refuses properties outside the groups before anything is appended: 5007 fails on the
        // phase and 4002 on the group.
        if (propiedad < 1000 || propiedad > 9006 || k > 6 || grupo == 4)
            return false;
        switch (grupo) {
        case 8:
            entrar(r, SerieDesfases(c, k));
            break;
        case 9:
            entrar(r, SerieAngulos(c, k));
            break;
        case 5:
            if (k < 6)
                armonicos(k);
            else
                for (const Serie& s : SerieArmonicosNeutro(c, false))
                    entrar(r, s);
            break;
        case 1:
            // The neutral has no interharmonics; nothing is appended for it, yet the read counts
            // as answered.
            if (k < 6)
                entrar(r, SerieInterarmonicos(c, k));
            break;
        case 6:
            entrar(r, SerieTHD(c, k));
            break;
        case 2:
            entrar(r, SerieAnguloFundamental(c, k));
            break;
        case 3:
            entrar(r, SerieFundamental(c, k));
            break;
        case 7:
            entrar(r, SerieRMS(c, k));
            break;
        default:
            break;
        }
        return true;
    }
    if (pagina == 1001) {
        if (propiedad == 1) {
            for (int k = 0; k < 6; ++k)
                armonicos(k);
        } else if (propiedad == 2)
            seis(SerieTHD);
        return propiedad == 1 || propiedad == 2;
    }
    if (pagina == -3) {
        // On this page the property is the phase itself. The labels are composed directly in the
        // result's memory, seen as characters.
        etiquetasAngulos(c, propiedad, [&r](size_t n) {
            // The result takes its count as an int, so a larger size is refused before the
            // conversion could turn it into a wrong or negative number.
            if (n > static_cast<size_t>(INT_MAX))
                throw std::bad_alloc();
            const std::span<std::byte> b = EntrarBloque(r, 1, static_cast<int>(n), TIPO_TEXTO);
            return std::span<char>(reinterpret_cast<char*>(b.data()), b.size());
        });
        return true;
    }
    switch (categoria) {
    case 35:
        switch (posicion) {
        case 0:
            for (int k = 0; k < 6; ++k)
                armonicos(k);
            break;
        case 1:
            seis(SerieTHD);
            break;
        case 2:
            if (c.DameArmonicos()) {
                entrar(r, SerieOnda(c, false));
                entrar(r, SerieOnda(c, true));
            }
            break;
        case 3:
            seis(SerieRMS);
            break;
        case 4:
            if (c.DameArmonicos()) {
                entrar(r, SerieOnda(c, true));
                entrar(r, SerieOndaNeutro(c));
            }
            break;
        case 5:
            for (int k = 3; k < 6; ++k)
                entrar(r, SerieArmonicos(c, k));
            // After the three currents come three neutral columns, of which the middle one holds
            // data; without an analysis the currents stand alone.
            for (const Serie& s : SerieArmonicosNeutro(c, true))
                entrar(r, s);
            break;
        case 6:
            for (int k = 0; k < 6; ++k)
                entrar(r, SerieInterarmonicos(c, k));
            break;
        default:
            break;
        }
        return true;
    case 54:
        entrar(r, SerieDesviacion(c, posicion));
        return true;
    case 56:
    case 57:
        entrar(r, LeerMaxArmonicos(c, categoria, posicion));
        return true;
    default:
        break;
    }
    // The second number is an offset, not an end: this covers the nine percentile categories 58 to
    // 66, and the next test covers 67 to 69.
    if (enRango(categoria, 58, 8)) {
        entrar(r, SeriePercentil(c, categoria, posicion));
        return true;
    }
    if (enRango(categoria, 67, 2)) {
        entrar(r, SerieDistribucion(c, categoria, posicion));
        return true;
    }
    return false;
}

} // namespace fx::stdfile

/*
 * Answers the reads of the harmonics and statistics pages from a loaded STD file. ContextoSTD
 * presents the generator, its file and its ordinary series through the ContextoArmonicos
 * interface, so the series code can work without knowing the STD classes. Values go from the
 * page's category through that context to the series builder. The descriptive reads choose rows by
 * page, category, position or property and append one entry per series, so their counts and order
 * have to follow the values. AnalisisOndas owns the wave-form analysis together with the source it
 * reads from.
 */
#include "drivers/std/harmonics/stdharmreads.h"

#include "drivers/common/sinvalor.h"
#include "drivers/common/drivercommands.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/series/stdescala.h"
#include "drivers/std/harmonics/stdharmonics.h"
#include "drivers/std/harmonics/stdharmseries.h"
#include "drivers/std/series/stdnames.h"
#include "drivers/std/catalogue/stdqueries.h"
#include "drivers/std/series/stdseries.h"
#include "drivers/std/reader/textos.h"
#include "drivers/std/reader/textos_partes.h"
#include "drivers/std/series/stdtimes.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <algorithm>
#include <cmath>

using fx::filebase::kSinValor;

namespace fx::stdfile {

namespace {

// Lookups add a phase index to the first id of a run, so the L1, L2, L3 entries of a run must keep
// consecutive ids.
const fx::strings::Entry kTextos[] = {
    {14100, "Typical desviation L1"}, {14101, "Typical desviation L2"}, {14102, "Typical desviation L3"},
    {15817, "Harmonics 3 sec. L1"},   {15818, "Harmonics 3 sec. L2"},   {15819, "Harmonics 3 sec. L3"},
    {15820, "Harmonics 10 min. L1"},  {15821, "Harmonics 10 min. L2"},  {15822, "Harmonics 10 min. L3"},
    {17004, "Voltage L1,L2,L3"},      {17005, "Current L1,L2,L3"},
    {50562, "Vn L1"},                 {50563, "Vn L2"},                 {50564, "Vn L3"},
    {50565, "In L1"},                 {50566, "In L2"},                 {50567, "In L3"},
    {50568, "%Vn L1"},                {50569, "%Vn L2"},                {50570, "%Vn L3"},
    {50571, "%In L1"},                {50572, "%In L2"},                {50573, "%In L3"},
    {50588, "An"},
};

// Names are loaded as the catalogue's, into 58 characters.
std::string texto(int id) { return fx::rekord::textos().load(id, 59); }

constexpr int kTextoArmonicos = 30036;    // "Harmonics", the page name of category 35
constexpr int kTextoIndefinido = 30045;   // "Undefined"
// Six consecutive ids start here: adding k gives the voltages for k 0 to 2 and the currents for k
// 3 to 5, so k = 4 is 50566, "In L2".
constexpr int kTextoVn = 50562;           // "Vn L1" .. "In L3"
constexpr int kTextoPorcentajeFase = 50568; // "%Vn L1" .. "%In L3"
constexpr int kTextoAn = 50588;

// What the series read of the generator, its file and its ordinary series.
class ContextoSTD final : public ContextoArmonicos {
public:
    // The generator, its file and the series are held by reference and must outlive the context;
    // the choices are copied. The harmonics priority is read once here, so one whole read works
    // under a single priority.
    ContextoSTD(const TFileGenSTD& g, const SeriesSTD& series, const Elecciones& e)
        : g_(g), f_(g.Fichero()), series_(series), e_(e), prioridad_(TFileGenSTD::LeerPrioridadArmonicos()) {}

    int DameNumeroRegistros() const override { return f_.DameNumeroRegistros(); }
    int DamePuntosOnda() const override { return f_.DamePuntosOnda(); }
    const TArmonicos* DameArmonicos() const override { return g_.DameArmonicos(); }
    int DamePrioridadArmonicos() const override { return prioridad_; }
    Elecciones DameElecciones() const override { return e_; }
    const Parametros& DameParametros() const override { return f_.DameParametros(); }
    // A code counts as a variable when it maps to a valid category cell and the catalogue does not
    // mark that cell absent. The order counts of the series code rest on this test.
    bool EsVariable(int codigo) const override {
        const Celda c = g_.CodigoACategoria(codigo);
        return c.valida() && g_.DameCatalogo().DameCelda(c.categoria, c.posicion) != kAusente;
    }
    // A code without an index in the file is passed on with the variable count in place of the
    // index, so the series gets a non-negative index either way.
    double ValorEscalado(int registro, int codigo) const override {
        const int i = f_.IndiceCodigo(codigo);
        return series_.ValorEscalado(registro, i >= 0 ? i : f_.DameNumeroVariables(0), codigo);
    }
    void EscalarSerie(int codigo, std::vector<double>& serie) const override { series_.EscalarSerie(codigo, serie); }
    // The output is overwritten even when the answer is false, so callers must test the result
    // before using it.
    bool ValorCodigo(int registro, int codigo, double& valor) const override {
        valor = f_.DameValorCodigo(registro, codigo);
        return valor != VALOR_INEXISTENTE;
    }
    bool TieneArray(int subcodigo) const override { return f_.IndiceArray(subcodigo) >= 0; }
    // On false the caller's vector is left as it was, which matters to loops that reuse one
    // buffer: they must skip or clear it themselves.
    bool LeerArray(int registro, int subcodigo, std::vector<double>& valores) const override {
        const int i = f_.IndiceArray(subcodigo);
        const auto r = f_.Registro(registro);
        if (i < 0 || !r)
            return false;
        TValor v;
        r->DameValor(i, v);
        // Only arrays of short integers are accepted; a value of another type in that slot is
        // answered as if the array were not there.
        if (v.DameTipo() != TIPO_ARRAY_CORTO)
            return false;
        // A negative count becomes an empty vector, and the call still answers true.
        valores.resize(static_cast<size_t>(std::max(0, v.DameNumero())));
        for (size_t k = 0; k < valores.size(); ++k)
            valores[k] = v.DameDouble(static_cast<int>(k));
        return true;
    }

private:
    const TFileGenSTD& g_;
    const TFileSTD& f_;
    const SeriesSTD& series_;
    Elecciones e_;
    int prioridad_;
};

// The reads that name or place a series know the file's choices only when they reloaded them.
struct Contexto {
    // Built for one read: it makes its own ordinary series under the read's unit choices and hands
    // them to the harmonics context.
    explicit Contexto(const Lectura& l)
        : series(l.generador, l.elecciones), c(l.generador, series, l.elecciones), f(l.generador.Fichero()),
          n(f.DameNumeroRegistros()) {}
    // Must stay declared before the context below, which takes a reference to it: members are
    // built in declaration order. Copying the struct would leave the copy's context bound to the
    // series of the source object.
    SeriesSTD series;
    ContextoSTD c;
    const TFileSTD& f;
    int n;
};

// Orders per record of the Harmonics page's amplitudes, by the rule their values follow.
int ordenesPagina(const ContextoArmonicos& c) { return OrdenesPagina(c); }

// For each record the values desde, desde + 1, ..., `b` of them, `veces` times.
void entrarEje(TValorMultiple& r, int registros, int b, double desde, int veces) {
    // The axis is built once and entered as many times as there are series sharing it. With 2
    // records, b = 3 and desde = 2 it holds 2, 3, 4, 2, 3, 4. Negative counts reserve nothing and
    // give an empty axis.
    std::vector<double> eje;
    eje.reserve(static_cast<size_t>(std::max(0, registros)) * static_cast<size_t>(std::max(0, b)));
    for (int i = 0; i < registros; ++i)
        for (int k = 0; k < b; ++k)
            eje.push_back(desde + k);
    for (int v = 0; v < veces; ++v)
        fx::filedriver::entrarDobles(r, eje);
}

void entrarSerie(TValorMultiple& r, const std::vector<double>& s) { fx::filedriver::entrarDobles(r, s); }

} // namespace

// ---- The analysis ----

AnalisisOndas::AnalisisOndas(const TFileSTD& fichero)
    : fuente_(std::make_unique<FuenteSTD>(fichero)), armonicos_(std::make_unique<TArmonicos>(*fuente_)) {}

// Defined here and not in the header because the owned source and analysis are only forward
// declared there, and unique_ptr needs the complete types to delete them.
AnalisisOndas::~AnalisisOndas() = default;

// A temporary source tests for wave forms first, so nothing is built for a file that has none. The
// result refers to the given file, which must stay alive or be handed over through Conservar.
std::unique_ptr<AnalisisOndas> AnalisisOndas::Crear(const TFileSTD& fichero) {
    if (!TieneOndas(FuenteSTD(fichero)))
        return nullptr;
    // The constructor is private, so make_unique cannot reach it and the object is created with a
    // plain new.
    return std::unique_ptr<AnalisisOndas>(new AnalisisOndas(fichero));
}

// Takes ownership of the reader. Its member is declared first and therefore destroyed last, after
// the source and the analysis that still refer to it.
void AnalisisOndas::Conservar(std::unique_ptr<TFileSTD> fichero) { conservado_ = std::move(fichero); }

// ---- Values ----

bool LeerValoresArmonicos(const TFileGenSTD& g, const SeriesSTD& series, const Elecciones& e, int pagina,
                          int propiedad, TValorMultiple& resultado, const fx::filedriver::Tramo& tramo) {
    // The category decides whether the read belongs here at all, before any context is built. Once
    // it does, the answer is true whatever the inner overload returns.
    const int c = g.DameCategoria(pagina);
    if (!SeriesSTD::EsSerieArmonica(pagina, propiedad, c))
        return false;
    const ContextoSTD contexto(g, series, e);
    LeerValoresArmonicos(contexto, pagina, propiedad, c, g.DamePosicion(c, propiedad), resultado, tramo);
    return true;
}

// ---- Names, units, decimals ----

bool LecturasArmonicasSTD::LeerNombre(const Lectura& l, TValorMultiple& r) {
    // Each name is combined with the file's name by FormaXF, so that equal series of different
    // files can be told apart. Names are entered in the order of the values' series.
    const std::string f = NombreFichero(l.generador.Fichero().DameNombre());
    const int c = l.categoria, s = l.posicion;
    auto xf = [&](const std::string& x) { EntrarNombre(r, FormaXF(x, f)); };
    // Page 1001 gives a single name for both of its properties, whereas its units and decimals
    // come six times.
    if (l.pagina == 1001 && (l.propiedad == 1 || l.propiedad == 2)) {
        xf(texto(kTextoArmonicos));
        return true;
    }
    switch (c) {
    case 35:
        switch (s) {
        case 0:
        case 1:
        case 6:
            for (int k = 0; k < 6; ++k)
                xf(texto(kTextoPorcentajeFase + k));
            break;
        case 2:
            xf(texto(17004));
            xf(texto(17005));
            break;
        case 3:
            for (int k = 0; k < 6; ++k)
                xf(texto(kTextoVn + k));
            break;
        case 4:
            xf(texto(17005));
            xf(texto(kTextoIndefinido));
            break;
        case 5:
            // The three currents come first, then the same neutral text once for each of the three
            // neutral columns.
            for (int k = 3; k < 6; ++k)
                xf(texto(kTextoPorcentajeFase + k));
            for (int k = 0; k < 3; ++k)
                xf(texto(kTextoAn));
            break;
        default:
            break;
        }
        return true;
    case 54:
    case 56:
    case 57:
        // The category picks the first id of a run and the position the phase: category 56 with
        // position 1 gives 15818, "Harmonics 3 sec. L2". A position outside 0 to 2 appends no
        // name, but the read still counts as answered.
        if (s >= 0 && s <= 2)
            xf(texto((c == 54 ? 14100 : c == 56 ? 15817 : 15820) + s));
        return true;
    case 67:
    case 68:
    case 69:
        EntrarNombre(r, l.generador.DameNombrePagina(l.pagina) + ": " +
                            l.generador.DameNombreVariable(l.pagina, l.propiedad) + " (" + f + ")");
        return true;
    default:
        return false;
    }
}

// The three magnitude texts are worked out up front from the file's parameters and the unit
// choices; the branches then only decide how often each is entered, voltages before currents.
bool LecturasArmonicasSTD::LeerUnidades(const Lectura& l, TValorMultiple& r) {
    const Parametros& p = l.generador.Fichero().DameParametros();
    const Elecciones& e = l.elecciones;
    const std::string v = TextoMagnitud(Magnitud::Tension, p, e);
    const std::string i = TextoMagnitud(Magnitud::Corriente, p, e);
    const std::string n = TextoMagnitud(Magnitud::Neutro, p, e);
    auto veces = [&](const std::string& t, int k) {
        for (int j = 0; j < k; ++j)
            EntrarUnidad(r, t);
    };
    const int c = l.categoria, s = l.posicion, q = l.propiedad;
    // Property 1 holds amplitudes and takes the magnitudes' units; property 2 holds distortions
    // and takes the distortion texts, separately for voltages and currents.
    if (l.pagina == 1001 && (q == 1 || q == 2)) {
        veces(q == 1 ? v : TextoDistorsion(false, e), 3);
        veces(q == 1 ? i : TextoDistorsion(true, e), 3);
        return true;
    }
    if (c == 35) {
        switch (s) {
        case 0:
        case 3:
        case 6:
            veces(v, 3);
            veces(i, 3);
            break;
        case 1:
            veces(TextoDistorsion(false, e), 3);
            veces(TextoDistorsion(true, e), 3);
            break;
        case 2:
            veces(v, 1);
            veces(i, 1);
            break;
        case 4:
            veces(i, 1);
            veces(n, 1);
            break;
        case 5:
            veces(i, 3);
            veces(n, 3);
            break;
        default:
            break;
        }
        return true;
    }
    if (entre(c, 67, 69)) {
        EntrarUnidad(r, TextoUnidad(kTextoPorcentaje));
        return true;
    }
    if (l.pagina == 13000 && (entre(q, 3000, 3006) || entre(q, 7000, 7006))) {
        // The last three digits are the phase: 3001 is a voltage and 7004 a current.
        EntrarUnidad(r, q % 1000 < 3 ? v : i);
        return true;
    }
    if (c == 54 || entre(c, 56, 66)) {
        EntrarUnidad(r, v);
        return true;
    }
    return false;
}

// The tests run from the most specific to the most general: the per-phase properties of page 13000
// go first and the Harmonics category last, so moving a branch can change which rule a read gets.
bool LecturasArmonicasSTD::LeerDecimales(const Lectura& l, TValorMultiple& r) {
    const Parametros& p = l.generador.Fichero().DameParametros();
    const Elecciones& e = l.elecciones;
    const int c = l.categoria, s = l.posicion, q = l.propiedad;
    const bool armonicos = l.pagina == 13000;
    // A property is split into group and phase: 5003 is group 5, phase 3.
    const int k = q % 1000, grupo = q / 1000;
    auto veces = [&](int d, int n) {
        for (int j = 0; j < n; ++j)
            EntrarDecimales(r, d);
    };
    // The per-phase rule of the voltages (k 0-2), currents (3-5) and the neutral (6).
    auto porFase = [&](int fase) {
        return fase < 3 ? DecimalesTension(p, e) : fase < 6 ? DecimalesCorriente(p, e) : DecimalesNeutro(p, e);
    };
    // The fallback is the file's distortion exponent with its sign turned: an exponent of -2 gives
    // 2 decimals.
    const int distorsion = ConEleccion(e.DECIMALESDISTORSION, -p.exponenteDistorsion);
    // E'(eV) / 3 in the statistics rules, an absent exponent counting as volts.
    const int ev = AjustarExponente(p.exponenteTension) == Parametros::kAusente ? 0 : AjustarExponente(p.exponenteTension);
    if (armonicos && q >= 1000 && k <= 6) {
        switch (grupo) {
        case 8:
        case 9:
        case 2:
            veces(1, 1);
            return true;
        case 5:
            veces(k < 6 ? 3 : DecimalesNeutro(p, e), 1);
            return true;
        case 1:
            // The interharmonics stop at the third current; the neutral, k = 6, is refused.
            if (k > 5)
                return false;
            veces(3, 1);
            return true;
        case 6:
            veces(distorsion, 1);
            return true;
        case 3:
        case 7:
            veces(porFase(k), 1);
            return true;
        default:
            return false;
        }
    }
    if (c == 54) {
        // Each step to a larger unit adds three decimals: choice 2 gives -1 and choice 3 gives 2,
        // the same as when no unit is chosen.
        veces(ConEleccion(e.DECIMALESV, e.UNIDADV >= 1 ? 3 * e.UNIDADV - 7 : 2), 1);
        return true;
    }
    if (c == 56 || c == 57 || entre(c, 58, 66)) {
        const int base = c <= 57 ? 8 : 7, porDefecto = c <= 57 ? 1 : 2;
        // The chosen unit is counted from the file's own exponent. For choice 3 and a file in
        // volts (ev = 0), category 58 gives 9 - 7 = 2 and category 56 gives 9 - 8 = 1, which are
        // also the defaults; with ev = 3 each comes out three lower.
        veces(ConEleccion(e.DECIMALESV, e.UNIDADV >= 1 ? 3 * (e.UNIDADV - ev / 3) - base : porDefecto), 1);
        return true;
    }
    if (entre(c, 67, 69)) {
        veces(2, 1);
        return true;
    }
    if (l.pagina == -3) {
        veces(0, 1);
        return true;
    }
    if (l.pagina == 1001 && (q == 1 || q == 2)) {
        veces(q == 1 ? 3 : distorsion, 6);
        return true;
    }
    if (c != 35)
        return false;
    switch (s) {
    case 0:
    case 6:
        veces(3, 6);
        return true;
    case 1:
        veces(distorsion, 6);
        return true;
    case 2:
        veces(DecimalesOndaTension(p, e), 1);
        veces(DecimalesCorriente(p, e), 1);
        return true;
    case 3:
        veces(DecimalesTension(p, e), 3);
        veces(DecimalesCorriente(p, e), 3);
        return true;
    case 4:
        veces(DecimalesCorriente(p, e), 1);
        veces(DecimalesNeutro(p, e), 1);
        return true;
    case 5:
        veces(3, 3);
        veces(DecimalesNeutro(p, e), 3);
        return true;
    default:
        return false;
    }
}

// ---- Times, intervals, labels, definitions ----

bool LecturasArmonicasSTD::LeerTiempos(const Lectura& l, TValorMultiple& r) {
    // Gives the horizontal axis of each series, so its length has to equal that of the values.
    // Depending on the page the axis holds record times, harmonic orders, wave points or class
    // limits.
    const Contexto x(l);
    const ContextoArmonicos& c = x.c;
    const TFileSTD& f = x.f;
    const int n = x.n, s = l.posicion;
    switch (l.categoria) {
    case 35:
        switch (s) {
        case 1:
        case 3: {
            // The block is fetched once and entered for each of the six series, as they share the
            // records' times.
            const auto tiempos = l.generador.BloqueTiempos();
            for (int k = 0; k < 6; ++k)
                EntrarTiempos(r, tiempos);
            return true;
        }
        case 0:
        case 5:
            entrarEje(r, n, ordenesPagina(c), 2, 6);
            return true;
        case 6: // interharmonics: the analysis alone has them
            // The first interharmonic group is placed midway between two orders, so the axis runs
            // 1.5, 2.5, 3.5 and so on for each record.
            entrarEje(r, n, OrdenesArmonicos(c), 1.5, 6);
            return true;
        case 2:
        case 4:
            // The three phases follow one another within a record, so the axis counts from 0 to
            // three times the points less one. The first record's point count is used for all
            // records. Without an analysis nothing is entered and the read is still answered.
            if (const TArmonicos* a = c.DameArmonicos())
                entrarEje(r, a->DameNumeroRegistros(), 3 * std::max(0, a->DamePuntos(0)), 0, 2);
            return true;
        default:
            return false;
        }
    case 54:
    case 56:
    case 57:
        entrarEje(r, n, ContarOrdenes(c, BaseMaximosArmonicos(l.categoria, s)), 2, 1);
        return true;
    case 67:
    case 68:
    case 69: {
        // The code that holds the class width of this histogram: category 68 with position 3 gives
        // 1653.
        const int codigo = 1600 + 50 * (l.categoria - 67) + s;
        // Prefilled with the missing value, so a record without a width keeps 32 missing points
        // and the later records stay in place.
        std::vector<double> eje(32 * static_cast<size_t>(std::max(0, n)), kSinValor);
        if (f.IndiceCodigo(codigo) >= 0) {
            const double escala = std::pow(10.0, f.DameParametros().exponenteArmonicos);
            for (int i = 0; i < n; ++i) {
                double ancho = 0;
                if (!c.ValorCodigo(i, codigo, ancho))
                    continue;
                // Each point is the upper limit of its class. A width of 5 with exponent -1 gives
                // 0.5, 1.0 and so on up to 16.0.
                for (int k = 0; k < 32; ++k)
                    eje[static_cast<size_t>(i) * 32 + static_cast<size_t>(k)] = (k + 1) * ancho * escala;
            }
        }
        entrarSerie(r, eje);
        return true;
    }
    default:
        return false;
    }
}

bool LecturasArmonicasSTD::LeerIntervalos(const Lectura& l, TValorMultiple& r) {
    // Page 13000's order-per-record series take the Harmonics page's intervals; its others the file's range.
    const Contexto x(l);
    const TFileSTD& f = x.f;
    const int n = x.n;
    int categoria = l.categoria, s = l.posicion;
    if (l.pagina == 13000) {
        const int q = l.propiedad;
        const bool ordenes = entre(q, 1000, 1006) || entre(q, 5000, 5006) || entre(q, 8000, 8006) ||
                             entre(q, 9000, 9006) || q == 10000;
        if (!ordenes)
            return false;
        categoria = 35;
        // Only the interharmonics, 1000 to 1006, take their count from the analysis alone; the
        // other per-order properties use the amplitudes' count.
        s = entre(q, 1000, 1006) ? 6 : 0;
    }
    switch (categoria) {
    case 35:
        switch (s) {
        case 0:
        case 5:
        case 6:
            for (int k = 0; k < 6; ++k)
                EntrarIntervalos(r, n, s == 6 ? OrdenesArmonicos(x.c) : ordenesPagina(x.c), l.tramo);
            return true;
        case 1:
        case 3:
            // The range runs from the first record's time to the last one's, so a file without
            // records enters none and still answers true.
            if (n > 0) {
                const TTiempo extremos[2] = {f.Expandir(f.DameTiempoRegistro(0)),
                                             f.Expandir(f.DameTiempoRegistro(n - 1))};
                for (int k = 0; k < 6; ++k)
                    EntrarTiempos(r, extremos);
            }
            return true;
        case 2:
        case 4:
            for (int k = 0; k < 2; ++k)
                EntrarIntervalos(r, n, 3 * int64_t(std::max(0, f.DamePuntosOnda())));
            return true;
        default:
            return false;
        }
    case 54:
    case 56:
    case 57:
        EntrarIntervalos(r, n, ContarOrdenes(x.c, BaseMaximosArmonicos(categoria, s)));
        return true;
    case 67:
    case 68:
    case 69:
        EntrarIntervalos(r, n, 32);
        return true;
    default:
        return false;
    }
}

// Labels are series of numbers here, not text: the fundamentals and, on the wave-form pages, the
// distortions as well. One value per record goes with each label.
bool LecturasArmonicasSTD::LeerEtiquetas(const Lectura& l, TValorMultiple& r) {
    if (l.categoria != 35)
        return false;
    const Contexto x(l);
    const ContextoArmonicos& c = x.c;
    switch (l.posicion) {
    case 0:
    case 6:
        for (int k = 0; k < 6; ++k)
            entrarSerie(r, SerieFundamental(c, k));
        return true;
    case 2:
        for (int k = 0; k < 6; ++k)
            entrarSerie(r, SerieFundamental(c, k));
        // The six distortions follow all six fundamentals; the two are not interleaved.
        for (int k = 0; k < 6; ++k)
            entrarSerie(r, SerieTHD(c, k));
        return true;
    case 4:
    case 5: {
        // The currents, then the neutral current three times (for its three columns).
        const int fases[] = {3, 4, 5, 6, 6, 6};
        for (int k : fases)
            entrarSerie(r, SerieFundamental(c, k));
        // Only the wave-form page of the currents adds distortions. They repeat the order of the
        // fundamentals, neutral included.
        if (l.posicion == 4)
            for (int k : fases)
                entrarSerie(r, SerieTHD(c, k));
        return true;
    }
    default:
        return false;
    }
}

bool LecturasArmonicasSTD::LeerDefinicion(const Lectura& l, TValorMultiple& r) {
    TFileGenSTD& g = l.generador;
    int c = l.categoria, s = l.posicion, propiedad = l.propiedad;
    // Page 1001 is described as the Harmonics page: its properties start at 1 and those of
    // category 35 one lower, hence the subtraction before the position is looked up.
    if (l.pagina == 1001) {
        c = 35;
        propiedad = l.propiedad - 1;
        s = g.DamePosicion(35, propiedad);
    }
    Definicion d = DefinicionBase(g.Fichero());
    int veces = 1;
    if (c == 35) {
        // Indexed by the position within category 35, so the order of the entries must follow the
        // positions; any position outside them becomes a generic series.
        static constexpr int32_t kTipos[] = {kArmonicos, kTHD, kOnda, kRMS, kOndaCorriente, kArmonicosCorriente,
                                             kInterarmonicos};
        const bool onda = s == 2 || s == 4;
        d[kClase] = onda ? 0 : 1;
        d[kTipoDatos] = s >= 0 && s < 7 ? kTipos[s] : kGenerico;
        d[kFase] = -1;
        d[kIdentificador] = IdentificadorArmonicos(s, propiedad);
        // Wave-form pages are described as two series, one per column, and the rest as six. The
        // same definition is entered each time.
        veces = onda ? 2 : 6;
    } else if (c == 54 || c == 56 || c == 57 || entre(c, 67, 69)) {
        d[kClase] = 1;
        d[kTipoDatos] = c <= 57 ? kEstadisticaOrden : kCurvaDistribucion;
        d[kFase] = FaseCelda(c, s);
        d[kIdentificador] = IdentificadorCelda(c, s);
    } else {
        return false;
    }
    for (int k = 0; k < veces; ++k)
        EntrarDefinicion(r, d);
    return true;
}

} // namespace fx::stdfile

// The span points at a static array, so it stays valid for the whole run of the program.
std::span<const fx::strings::Entry> fx::rekord::textosArmonicos() { return fx::stdfile::kTextos; }

/*
 * Describes the twelve standard pages and turns records into the series, units and decimals shown
 * on them. One page table ties positions to field codes, phases, names and measurement codes;
 * PublicarPaginas copies it into the logical table, and callers later come back with a field code
 * and a direction. FuenteDe bundles the records with their scales, and Serie, the unit functions
 * and the decimals functions combine that with the user's settings. Scale, unit text and decimals
 * for a quantity depend on the same unit choice, so they have to be changed together.
 */
#include "drivers/analyser/j4m/estandar.h"

#include "drivers/analyser/j4m/TRegJ4m.h"

#include <algorithm>
#include "framework/values/TTablaLogica.h"
#include "framework/values/TValor.h"
#include "platform/strings.h"

using fx::analyser::Ajustes;

namespace fx::j4m {

namespace {

// Each row holds the variable count, the first name text, the field codes, the phases and the
// first measurement code. Names follow on from the first: position 2 of page 6 is 31023 + 2 =
// 31025, phase 2 positive. Phases are 0 to 2, with -1 for variables tied to no single phase. Pages
// split by direction repeat each code, positive then negative, and LeerValores depends on that
// order. Energy codes go up by two because the field after each one holds its thousandths.
constexpr PaginaEstandar kPaginas[kPaginasEstandar] = {
    {4, 31003, {10, 11, 12, 13}, {0, 1, 2, -1}, 37004},
    {3, 31007, {14, 15, 16}, {0, 1, 2}, 37012},
    {3, 31010, {17, 18, 19}, {0, 1, 2}, 37020},
    {5, 31013, {20, 21, 22, 23, 53}, {0, 1, 2, -1, -1}, 37045},
    {3, 31017, {24, 25, 26}, {0, 1, 2}, 37049},
    {3, 31020, {27, 28, 29}, {0, 1, 2}, 37053},
    {8, 31023, {30, 30, 31, 31, 32, 32, 33, 33}, {0, 0, 1, 1, 2, 2, -1, -1}, 37057},
    {8, 31031, {34, 34, 35, 35, 36, 36, 37, 37}, {0, 0, 1, 1, 2, 2, -1, -1}, 37081},
    {8, 31039, {38, 38, 39, 39, 40, 40, 41, 41}, {0, 0, 1, 1, 2, 2, -1, -1}, 37105},
    {8, 31047, {42, 42, 43, 43, 44, 44, 45, 45}, {0, 0, 1, 1, 2, 2, -1, -1}, 37130},
    {6, 31055, {46, 46, 48, 48, 50, 50}, {-1, -1, -1, -1, -1, -1}, 37176},
    {1, 31061, {52}, {-1}, 37154},
};

// Page, variable, unit and summary-page texts, the same in the J4M and J4I tables.
const fx::strings::Entry kTextos[] = {
    {1384, "Date"},
    {1385, "Period"},
    {30001, "Voltage"},
    {30002, "Maximum voltage"},
    {30003, "Minimum voltage"},
    {30004, "Current"},
    {30005, "Maximum current"},
    {30006, "Minimum current"},
    {30007, "Active power"},
    {30008, "Reactive power L"},
    {30009, "Reactive power C"},
    {30010, "Power factor"},
    {30011, "Energy"},
    {30012, "Frequency"},
    {31003, "Phase 1"},
    {31004, "Phase 2"},
    {31005, "Phase 3"},
    {31006, "Phase III"},
    {31007, "Phase 1"},
    {31008, "Phase 2"},
    {31009, "Phase 3"},
    {31010, "Phase 1"},
    {31011, "Phase 2"},
    {31012, "Phase 3"},
    {31013, "Phase 1"},
    {31014, "Phase 2"},
    {31015, "Phase 3"},
    {31016, "Phase III"},
    {31017, "Phase 1"},
    {31018, "Phase 2"},
    {31019, "Phase 3"},
    {31020, "Phase 1"},
    {31021, "Phase 2"},
    {31022, "Phase 3"},
    {31023, "Phase 1 +"},
    {31024, "Phase 1 -"},
    {31025, "Phase 2 +"},
    {31026, "Phase 2 -"},
    {31027, "Phase 3 +"},
    {31028, "Phase 3 -"},
    {31029, "Phase III +"},
    {31030, "Phase III -"},
    {31031, "Phase 1 +"},
    {31032, "Phase 1 -"},
    {31033, "Phase 2 +"},
    {31034, "Phase 2 -"},
    {31035, "Phase 3 +"},
    {31036, "Phase 3 -"},
    {31037, "Phase III +"},
    {31038, "Phase III -"},
    {31039, "Phase 1 +"},
    {31040, "Phase 1 -"},
    {31041, "Phase 2 +"},
    {31042, "Phase 2 -"},
    {31043, "Phase 3 +"},
    {31044, "Phase 3 -"},
    {31045, "Phase III +"},
    {31046, "Phase III -"},
    {31047, "Phase 1 +"},
    {31048, "Phase 1 -"},
    {31049, "Phase 2 +"},
    {31050, "Phase 2 -"},
    {31051, "Phase 3 +"},
    {31052, "Phase 3 -"},
    {31053, "Phase III +"},
    {31054, "Phase III -"},
    {31055, "Active energy +"},
    {31056, "Active energy -"},
    {31057, "Reactive energy L +"},
    {31059, "Reactive energy C +"},
    {31060, "Reactive energy C -"},
    {31061, "Frequency"},
    {50100, "Phase 1"},
    {50101, "Phase 2"},
    {50102, "Phase 3"},
    {50103, "Phase III"},
    {50200, "Voltage"},
    {50201, "Maximum Voltage"},
    {50202, "Minimum Voltage"},
    {50207, "Reactive P. L "},
    {50208, "Reactive P. C "},
    {50209, "Power factor"},
    {50210, "Energy"},
    {50211, "Frequency"},
    {50212, "Current"},
    {50213, "Maximum Current"},
    {50214, "Minimum Current"},
    {50215, "Power"},
    {50216, "Active"},
    {50217, "Reactive L"},
    {50218, "Reactive C"},
    {50227, "Neutral current"},
    {50300, "Positives"},
};

// The value of a field as a double; the no-value answer when the record has no such field.
double campo(const TRegJ4m& r, int f) {
    TValor v;
    CazarValor(r, f, v);
    return v.DameDouble(0);
}

// Choices up to 2 show 1 decimal, choice 3 shows 2, and higher ones show 3.
int decimalesPotencia(int eleccion) { return eleccion <= 2 ? 1 : eleccion == 3 ? 2 : 3; }

} // namespace

// The index is not checked; callers must keep it between 0 and kPaginasEstandar - 1.
const PaginaEstandar& Pagina(int pagina) { return kPaginas[pagina]; }

std::span<const fx::strings::Entry> textosEstandar() { return kTextos; }

void PublicarPaginas(TTablaLogica& tabla, const fx::strings::Table& t, bool neutro, int nombreNeutro) {
    for (int p = 0; p < kPaginasEstandar; ++p) {
        const PaginaEstandar& d = kPaginas[p];
        // The current page has its fifth variable, the neutral, only when the file carries it;
        // otherwise it ends after the three phases and the total.
        const int n = p == 3 && !neutro ? 4 : d.variables;
        TPagina pagina(n, 3, t.load(30001 + p, 59).c_str());
        for (int v = 0; v < n; ++v) {
            TVariable* variable = pagina.ObtVariable(v);
            // The neutral's name comes from the caller's text number, because 31013 + 4 = 31017 is
            // already the first name of the next page.
            variable->ModNombrevar(t.load(p == 3 && v == 4 ? nombreNeutro : d.primerNombre + v, 59).c_str());
            variable->ValorVar = d.codigos[size_t(v)];
        }
        tabla.ModPagina(&pagina, p);
    }
}

// The first record's scales stand for the whole file, which holds because loading brings the
// records to one current and one power scale. The span does not own the pointers, so their storage
// must outlive the result. Without records the scales keep their defaults.
Fuente FuenteDe(std::span<const TRegJ4m* const> registros, bool neutro) {
    Fuente x;
    x.registros = registros;
    x.neutro = neutro;
    if (!registros.empty()) {
        x.S = registros.front()->EscalaCorriente();
        x.P = registros.front()->EscalaPotencia();
    }
    return x;
}

// The exponent is 0 at choice 3 and falls by one with each higher choice; choice 0 leaves the
// recorded values as they are.
double EscalaTension(const Ajustes& a) { return a.UNIDADV > 0 ? fx::analyser::PotenciaMil(3 - a.UNIDADV) : 1; }

double EscalaCorriente(const Fuente& x, const Ajustes& a) {
    // The record scale S enters the exponent: with S 0, choice 2 gives 0 - 2 + 2 = 0 and no
    // change, while with S 1 the same choice gives 1.
    return a.UNIDADA > 0 ? fx::analyser::PotenciaMil(x.S - a.UNIDADA + 2) : 1;
}

double Escala(const Fuente& x, int f, const Ajustes& a) {
    // Shared by the power and energy settings: choice 0 means no conversion, otherwise the
    // exponent is the file's power scale less the choice.
    auto por = [&](int eleccion) { return eleccion > 0 ? fx::analyser::PotenciaMil(x.Pprima() - eleccion) : 1.0; };
    if (f >= 10 && f <= 19)
        return EscalaTension(a);
    // Field 53 is scaled as a current only when the file carries the neutral.
    if ((f >= 20 && f <= 29) || (f == 53 && x.neutro))
        return EscalaCorriente(x, a);
    if (f >= 30 && f <= 33)
        return por(a.UNIDADW);
    if (f >= 34 && f <= 41)
        return por(a.UNIDADVAR);
    if (f == 46 || f == 47)
        return por(a.UNIDADWH);
    if (f >= 48 && f <= 51)
        return por(a.UNIDADVARH);
    // Power factors and frequency end here: they have no unit choice, and Serie applies their
    // fixed factors itself.
    return 1;
}

// Builds the values of field f in file order; s is the wanted direction, 0 positive or 1 negative,
// and matters only for energies and for fields 30 to 45. Two paired records carry the two
// directions of one instant, so one of them is passed over. An unpaired record of the other
// direction still yields a value, to keep its place in the series.
std::vector<double> Serie(const Fuente& x, int f, int s, const Ajustes& a) {
    std::vector<double> v;
    v.reserve(x.registros.size());
    const bool energia = (f >= 46 && f <= 51) || f > 54;
    const bool porSentido = f >= 30 && f <= 45;
    const double factor = f >= 42 && f <= 45 ? 0.01 : f == 52 ? 0.1 : 1;
    double ultimo = 0;
    for (const TRegJ4m* r : x.registros) {
        const bool b0 = r->Negativo(), b1 = r->Emparejado();
        if (energia) {
            if (int(b0) == s) {
                // Energy is split over two fields, whole units and thousandths: 12 in f and 345 in
                // f + 1 give 12.345.
                ultimo = campo(*r, f) + campo(*r, f + 1) * 0.001;
                v.push_back(ultimo);
            } else if (!b1) {
                // An unpaired record of the other direction repeats the last reading, since an
                // energy total stands still while power flows the other way. Before the first
                // match this is 0.
                v.push_back(ultimo);
            }
        } else if (!porSentido) {
            // Quantities without direction take one value per pair, by dropping the paired record
            // marked negative.
            if (!(b0 && b1))
                v.push_back(campo(*r, f) * factor);
        } else if (int(b0) == s) {
            v.push_back(campo(*r, f) * factor);
        } else if (!b1) {
            // Unlike an energy, a power or power factor has no value in the direction that was not
            // flowing, so it is 0.
            v.push_back(0.0);
        }
    }
    const double k = Escala(x, f, a);
    for (double& e : v)
        e *= k;
    // Pads with zeros up to one value per record: four records forming two pairs give two values
    // and then two zeros. No records give an empty series.
    v.resize(std::max(v.size(), x.registros.size()), 0.0);
    return v;
}

Unidad UnidadTension(const fx::strings::Table& t, const Ajustes& a) {
    return {fx::analyser::TextoUnidad(t, fx::analyser::kTextosTension, a.UNIDADV, 2), 2};
}

Unidad UnidadCorriente(const fx::strings::Table& t, const Fuente& x, const Ajustes& a) {
    if (a.UNIDADA == 0) {
        // Without a choice the unit follows the file's own scale. The decimals agree with the
        // explicit choices below: S 0 shows 3 like choice 2, and S 1 shows 2 like choice 3.
        const int propio = x.S == 0 ? 1 : x.S == 1 ? 2 : -1;
        return {fx::analyser::TextoUnidad(t, fx::analyser::kTextosCorriente, 0, propio),
                x.S == 0 ? 3 : x.S == 1 ? 2 : 1};
    }
    const int u = a.UNIDADA;
    return {fx::analyser::TextoUnidad(t, fx::analyser::kTextosCorriente, u, -1), u == 2 ? 3 : u == 3 ? 2 : 1};
}

Unidad UnidadPotencia(const fx::strings::Table& t, int primerTexto, int eleccion, int P) {
    if (eleccion == 0) {
        // The file's power scale picks the text when the user has made no choice. Scales 0, 1 and
        // 16 are the known ones and show 2, 3 and 3 decimals; another scale passes -1 and shows 1.
        const int propio = P == 0 ? 2 : P == 1 ? 3 : P == 16 ? 4 : -1;
        return {fx::analyser::TextoUnidad(t, primerTexto, 0, propio), P == 0 ? 2 : propio < 0 ? 1 : 3};
    }
    return {fx::analyser::TextoUnidad(t, primerTexto, eleccion, -1), decimalesPotencia(eleccion)};
}

std::string UnidadPagina(const fx::strings::Table& t, const Fuente& x, int pagina, int variable, const Ajustes& a) {
    using namespace fx::analyser;
    switch (pagina) {
    case 0: case 1: case 2: return UnidadTension(t, a).texto;
    case 3: case 4: case 5: return UnidadCorriente(t, x, a).texto;
    case 6: return UnidadPotencia(t, kTextosPotencia, a.UNIDADW, x.P).texto;
    case 7: case 8: return UnidadPotencia(t, kTextosReactiva, a.UNIDADVAR, x.P).texto;
    // The energy page mixes two quantities: positions 0 and 1 are active energy, 2 to 5 reactive,
    // each with its own unit setting. The power factor page falls to the default and has no unit.
    case 10:
        if (variable == 0 || variable == 1)
            return UnidadPotencia(t, kTextosEnergia, a.UNIDADWH, x.P).texto;
        if (variable >= 2 && variable <= 5)
            return UnidadPotencia(t, kTextosEnergiaReactiva, a.UNIDADVARH, x.P).texto;
        return {};
    case 11: return t.text(kTextoHercios);
    default: return {};
    }
}

int DecimalesTension(const Ajustes& a) {
    // The decimals setting is stored plus one, so that 0 can mean not fixed: 3 asks for 2
    // decimals. If not fixed, each step of the unit above choice 3 adds three digits, so choice 4
    // gives 4 * 3 - 9 = 3.
    return a.DECIMALESV ? a.DECIMALESV - 1 : a.UNIDADV == 0 ? 0 : a.UNIDADV * 3 - 9;
}

int DecimalesCorriente(const Fuente& x, const Ajustes& a) {
    // Mirrors the exponent in EscalaCorriente: with S 0 and choice 3 the values shrink by one
    // step, and (3 - 0 - 2) * 3 = 3 decimals keep the lost digits.
    return a.DECIMALESA ? a.DECIMALESA - 1 : a.UNIDADA == 0 ? 0 : (a.UNIDADA - x.S - 2) * 3;
}

int DecimalesPotencia(const Fuente& x, int eleccion, int fijados) {
    return fijados ? fijados - 1 : eleccion == 0 ? 0 : (eleccion - x.Pprima()) * 3;
}

int DecimalesEnergia(const Fuente& x, int eleccion, int fijados) {
    // Three more decimals than for a power, because Serie adds the thousandths field; with no unit
    // choice those three are what remains.
    return fijados ? fijados - 1 : eleccion == 0 ? 3 : (eleccion - x.Pprima()) * 3 + 3;
}

} // namespace fx::j4m

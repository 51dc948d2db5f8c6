/*
 * Answers the commands sent to one open J4I file. CargarFichero builds the generator, and the
 * reading handlers then take a table and a property from the command and append their answer to
 * the reply, so a successful load has to come first. Tables below 12 go to the generator as they
 * are. Table 12 is spread over several generator calls, and values, times, definitions, units and
 * names of one property have to give the same number of entries in the same order, because the
 * reader can match them only by position.
 */
#include "drivers/analyser/j4i/TDFicheroJ4i.h"

#include "drivers/analyser/j4i/TFileGenJ4i.h"
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "drivers/analyser/j4i/textos.h"
#include "framework/driver/DrivFlex.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace fx::harmonix {

namespace fd = fx::filedriver;

namespace {

constexpr int kTablaArmonicos = 12;
constexpr int kReports = 4; // report pages and export packs the driver always offers

// Variables of each page, as table 12 and the transforms count them.
constexpr int kPropiedades[13] = {4, 3, 3, 5, 3, 3, 8, 8, 8, 8, 6, 1, 4};

struct PP {
    int t;
    int p;
};

PP tablaPropiedad(const Comando& c) { return {fd::entero(&c, 0, 0), fd::entero(&c, 1, 0)}; }

// The generator properties that property p of table 12 stands for.
std::vector<int> grupoArmonicos(int p) {
    // Voltage series come before current series in each group, and LeerUnidades relies on that
    // order. Property 2, for instance, becomes 6000 to 6005. Any other property gives an empty
    // list, so loops over it add nothing, and LeerDecimales tests for that emptiness.
    switch (p) {
    case 0: return {4000, 4001};
    case 1: return {5000, 5001, 5002, 5003, 5004, 5005};
    case 2: return {6000, 6001, 6002, 6003, 6004, 6005};
    case 3: return {7000, 7001, 7002, 7003, 7004, 7005};
    default: return {};
    }
}

// (13000, 10000) is how the reports name the orders of table 12.
PP armonicosDeInforme(PP x) { return x.t == fd::kPaginaArmonicos && x.p == 10000 ? PP{kTablaArmonicos, 1} : x; }

} // namespace

TDFicheroJ4i::TDFicheroJ4i(void* servidor) : TDFicheroComun(servidor, textos(), kTipoJ4i) {}

// Defined here because the header only declares TFileGenJ4i, and destroying an owned generator
// needs the complete type.
TDFicheroJ4i::~TDFicheroJ4i() = default;

void TDFicheroJ4i::Ajustar(std::vector<fd::Servicio>& servicios) {
    // 603 names its parameters table first.
    for (auto& s : servicios)
        if (s.codigo == fd::kNombreColumna && s.parametros.size() == 3)
            std::swap(s.parametros[0], s.parametros[1]);
    // A cell's unit and decimals come right after its label.
    auto en = [&](int codigo) {
        return std::find_if(servicios.begin(), servicios.end(),
                            [&](const fd::Servicio& s) { return s.codigo == codigo; });
    };
    // Moves the run from unit to decimals up to the place just after the label; whatever stood
    // between slides behind it. All three codes must be in the list, in the order label, unit,
    // decimals, or the iterators given to rotate do not form a range.
    std::rotate(std::next(en(fd::kEtiquetaCasilla)), en(fd::kUnidadCasilla), std::next(en(fd::kDecimalesCasilla)));
}

std::span<const TDFicheroJ4i::Manejador> TDFicheroJ4i::manejadores() {
    static const Manejador kTabla[] = {
        {fd::kCargarFichero, &TDFicheroJ4i::CargarFichero, false},
        {fd::kLeerValores, &TDFicheroJ4i::LeerValores},
        {fd::kLeerTiempos, &TDFicheroJ4i::LeerTiempos},
        {fd::kLeerUnidades, &TDFicheroJ4i::LeerUnidades},
        {fd::kLeerNombre, &TDFicheroJ4i::LeerNombre},
        {fd::kLeerDefinicion, &TDFicheroJ4i::LeerDefinicion},
        {fd::kLeerIntervalos, &TDFicheroJ4i::LeerIntervalos},
        {fd::kLeerEtiquetas, &TDFicheroJ4i::LeerEtiquetas},
        {fd::kLeerDecimales, &TDFicheroJ4i::LeerDecimales},
        {fd::kTransformar, &TDFicheroJ4i::Transformar},
        {fd::kTransformarTabla, &TDFicheroJ4i::TransformarCodigoTabla},
        {fd::kNombreTabla, &TDFicheroJ4i::NombreTabla, false},
        {fd::kNumeroGrupos, &TDFicheroJ4i::NumeroGrupos, false},
        {fd::kColumnas, &TDFicheroJ4i::Columnas, false},
        {fd::kFilas, &TDFicheroJ4i::Filas, false},
        {fd::kEtiquetaCasilla, &TDFicheroJ4i::EtiquetaCasilla, false},
        {fd::kCaracteristicasCasilla, &TDFicheroJ4i::CaracteristicasCasilla, false},
        {fd::kValoresCasilla, &TDFicheroJ4i::ValoresCasilla, false},
        {fd::kUnidadCasilla, &TDFicheroJ4i::UnidadCasilla},
        {fd::kDecimalesCasilla, &TDFicheroJ4i::DecimalesCasilla},
        {fd::kPropiedadesPack, &TDFicheroJ4i::PropiedadesPack, false},
        {fd::kNombrePack, &TDFicheroJ4i::NombrePack, false},
        {fd::kNombreColumna, &TDFicheroJ4i::NombreColumna, false},
        {fd::kValoresPack, &TDFicheroJ4i::ValoresPack, false},
        {fd::kIntervalosPack, &TDFicheroJ4i::IntervalosPack},
        {fd::kClaseColumna, &TDFicheroJ4i::ClaseColumna, false},
    };
    return kTabla;
}

fd::Comunes TDFicheroJ4i::comunes() {
    // Static, so the array outlives this call whatever the returned structure keeps of it.
    static constexpr int kCodigos[] = {
        fd::kFicherosMultiples, fd::kCabeceraFichero, fd::kLeerInfoRegistros, fd::kNumeroTablas, fd::kNumeroPacks,
    };
    return {.codigos = kCodigos, .sinTabla = 0, .porTabla = false, .tablas = kReports, .packs = kReports,
            .orden = fd::kOrdenMultiple, .formato = "J4I"};
}

void TDFicheroJ4i::CargarFichero(const Comando& c, TValorMultiple&) {
    // A second load replaces everything of the first; a failed one leaves the object without a file.
    generador_.reset();
    VaciarTablas();
    resumen_.Vaciar();
    fases_.Vaciar();
    for (auto& p : packs_)
        p = fx::analyser::Packet();
    // Built in a local first: if the constructor throws, the assignment is not reached and
    // generador_ stays null. The tables, the report layout and the packs come after it, since they
    // describe the loaded file.
    auto generador = std::make_unique<TFileGenJ4i>(DrivFlex::textParam(&c, 0));
    generador_ = std::move(generador);
    TTablaLogica tabla = generador_->DameTabla();
    GenerarTablas(&tabla);
    DefinirInforme();
    LlenarPacks();
}

void TDFicheroJ4i::LeerValores(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    if (t < kTablaArmonicos) {
        generador_->LeerValores(t, p, &r);
        return;
    }
    // One entry per series: property 0 gives two (4000, 4001), properties 1 to 3 give six each.
    for (int q : grupoArmonicos(p))
        generador_->LeerValores(t, q, &r);
}

namespace {
// Table 12 answers once per series of the group: six times for a property above 0, twice for property 0.
int vecesTabla12(int p) { return p > 0 ? 6 : p == 0 ? 2 : 0; }
} // namespace

void TDFicheroJ4i::LeerTiempos(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    // Repeats the same axis so that each series from LeerValores has its own: property 2 of table
    // 12 has six series and gets six equal time lists. The generator receives p itself here, not
    // the series codes.
    const int veces = t < kTablaArmonicos ? 1 : t == kTablaArmonicos ? vecesTabla12(p) : 0;
    for (int i = 0; i < veces; ++i)
        generador_->LeerTiempos(t, p, &r);
}

void TDFicheroJ4i::LeerDefinicion(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    // Same count as in LeerTiempos, so definitions and axes stay paired.
    const int veces = t < kTablaArmonicos ? 1 : t == kTablaArmonicos ? vecesTabla12(p) : 0;
    for (int i = 0; i < veces; ++i)
        generador_->LeerDefinicion(t, p, &r);
}

void TDFicheroJ4i::LeerUnidades(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    if (t < kTablaArmonicos) {
        generador_->LeerUnidades(t, p, &r);
        return;
    }
    // The generator picks a unit by the codes 6000 and 6001 or by a last digit of 0 (voltage) or 1
    // (current), so the codes of grupoArmonicos would not do here. Property 2 sends 6000 three
    // times and then 6001 three times, which matches the channel order of the values.
    if (p == 0) {
        generador_->LeerUnidades(t, 4000, &r);
        generador_->LeerUnidades(t, 4001, &r);
    } else if (p >= 1 && p <= 3) {
        // Three voltage channels, then three current channels.
        for (int q : {p * 1000 + 4000, p * 1000 + 4001})
            for (int i = 0; i < 3; ++i)
                generador_->LeerUnidades(t, q, &r);
    }
}

void TDFicheroJ4i::LeerNombre(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    if (t < kTablaArmonicos) {
        generador_->LeerNombre(t, p, &r);
        return;
    }
    for (int q : grupoArmonicos(p))
        generador_->LeerNombre(t, q, &r);
}

void TDFicheroJ4i::LeerIntervalos(const Comando& c, TValorMultiple& r) {
    // The translation has to precede the table tests: (13000, 10000) becomes (12, 1) and gets six
    // intervals, while untranslated it would match no branch.
    const auto [t, p] = armonicosDeInforme(tablaPropiedad(c));
    if (t < 0)
        generador_->LeerIntervalos(0, 0, &r);
    else if (t < kTablaArmonicos)
        generador_->LeerIntervalos(t, p, &r);
    else if (t == kTablaArmonicos)
        for (int i = 0; i < vecesTabla12(p); ++i)
            generador_->LeerIntervalos(t, p, &r);
}

void TDFicheroJ4i::LeerEtiquetas(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    // Only the first two properties of table 12 carry labels: the six fundamentals for both,
    // followed by the six distortions for property 0, so twelve entries against six.
    if (t != kTablaArmonicos || (p != 0 && p != 1))
        return;
    for (int q = 3000; q <= 3005; ++q)
        generador_->LeerEtiquetas(t, q, &r);
    if (p == 0)
        for (int q = 6000; q <= 6005; ++q)
            generador_->LeerEtiquetas(t, q, &r);
}

void TDFicheroJ4i::LeerDecimales(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = armonicosDeInforme(tablaPropiedad(c));
    if (t < 0) {
        generador_->LeerDecimales(0, 0, &r);
    } else if (t < kTablaArmonicos || grupoArmonicos(p).empty()) {
        generador_->LeerDecimales(t, p, &r);
    } else {
        // One number per series: the report's (13000, 10000) arrives here as (12, 1) and gives the
        // decimals of 5000 to 5005.
        for (int q : grupoArmonicos(p))
            generador_->LeerDecimales(t, q, &r);
    }
}

void TDFicheroJ4i::Transformar(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    int32_t par[2] = {-1, p};
    if (t >= 0 && t <= kTablaArmonicos) {
        // Table 3 has five variables, so (3, 4) stays as it is and (3, 5) becomes (3, -1). A table
        // outside 0 to 12 gives -1 with the property untouched: (20, 4) becomes (-1, 4). The range
        // test on t also guards the index into kPropiedades.
        par[0] = t;
        par[1] = p < 0 || p >= kPropiedades[t] ? -1 : p;
    }
    fd::entrarEnteros(r, par);
}

void TDFicheroJ4i::TransformarCodigoTabla(const Comando& c, TValorMultiple& r) {
    const int t = fd::entero(&c, 0, 0);
    // 1000 asks for the number of report pages and must be tested first, as it would otherwise
    // fall under t >= 4 and give -1. Codes below 4 come back unchanged, negative ones included.
    fd::entrarEntero(r, t == 1000 ? kReports : t >= 4 ? -1 : t);
}

} // namespace fx::harmonix

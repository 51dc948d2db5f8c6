/*
 * Answers the commands sent to a driver object that holds one J4M file. CargarFichero has to
 * succeed first: it creates the generator that reads the file, then the logical tables, two
 * summary pages and the export list. The report methods find a cell through Bloque, which gives
 * null while no file is loaded, and then ask the generator for that cell's series, unit or
 * decimals. The two Transformar methods only convert codes and need no file.
 */
#include "drivers/analyser/j4m/TDFicheroJ4m.h"

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/common/unidades.h"
#include "drivers/analyser/j4m/TFileGenJ4m.h"
#include "drivers/analyser/j4m/TFileJ4m.h"
#include "drivers/analyser/j4m/textos.h"
#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>

namespace fx::meanfile {

namespace fd = fx::filedriver;
using fx::analyser::CasillaInforme;
using fx::analyser::GraficaInforme;

namespace {

constexpr int kOrden[] = {
    fd::kCargarFichero,    fd::kLeerValores,     fd::kLeerTiempos,      fd::kLeerUnidades,       fd::kLeerNombre,
    fd::kLeerDefinicion,   fd::kLeerInfoRegistros, fd::kLeerIntervalos, fd::kLeerEtiquetas,      fd::kLeerDecimales,
    fd::kFicherosMultiples, fd::kCargarFicheroMultiple, fd::kCabeceraFichero, fd::kNumeroTablas, fd::kNombreTabla,
    fd::kNumeroGrupos,     fd::kColumnas,        fd::kFilas,            fd::kEtiquetaCasilla,    fd::kCaracteristicasCasilla,
    fd::kValoresCasilla,   fd::kUnidadCasilla,   fd::kDecimalesCasilla, fd::kTransformar,        fd::kTransformarTabla,
    fd::kPropiedadesPack,  fd::kNumeroPacks,     fd::kNombrePack,       fd::kNombreColumna,      fd::kValoresPack,
    fd::kIntervalosPack,   fd::kClaseColumna,
};

// Number of properties of each page from 0 to 11, which Transformar uses as an exclusive upper
// limit.
constexpr int kPropiedades[12] = {4, 3, 3, 5, 3, 3, 8, 8, 8, 8, 6, 1};
struct PP {
    int t;
    int p;
};
PP tablaPropiedad(const Comando& c) { return {fd::entero(&c, 0, 0), fd::entero(&c, 1, 0)}; }

struct Celda {
    int g, grupo, columna, fila;
};
// The command gives the column before the row, the reverse of the order Casilla expects.
Celda celda(const Comando& c) {
    return {fd::entero(&c, 0, 0), fd::entero(&c, 1, 0), fd::entero(&c, 2, 0), fd::entero(&c, 3, 0)};
}

} // namespace

TDFicheroJ4m::TDFicheroJ4m(void* servidor) : TDFicheroExportar(servidor, textos(), kTipoJ4m) {}

TDFicheroJ4m::~TDFicheroJ4m() = default;

fd::Comunes TDFicheroJ4m::comunes() { return comunesExportar(0, kOrden, "J4M"); }

void TDFicheroJ4m::CargarFichero(const Comando& c, TValorMultiple&) {
    // A second load replaces everything of the first; a failed one leaves the object without a file.
    generador_.reset();
    VaciarTablas();
    for (auto& b : informes_)
        b.Vaciar();
    exportar_.clear();
    // The generator is built in a local first, so if its constructor throws, generador_ stays null
    // and Bloque offers no pages.
    auto generador = std::make_unique<TFileGenJ4m>(DrivFlex::textParam(&c, 0));
    generador_ = std::move(generador);
    TTablaLogica tabla = generador_->DameTabla();
    GenerarTablas(&tabla);
    const bool neutro = generador_->Fichero().TieneNeutro();
    fx::analyser::DefinirResumen(informes_[0], textos(), neutro, 0, 50300, true);
    fx::analyser::DefinirResumen(informes_[1], textos(), neutro, 1, 50301, true);
    // The list is built from this object itself, so it comes after the generator and the tables
    // are in place.
    exportar_ = fx::analyser::ListaExportar(*this, 6);
}


void TDFicheroJ4m::Transformar(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    int32_t par[2] = {-1, p};
    // Page and property are checked apart: (3, 4) comes back unchanged, (3, 5) becomes (3, -1)
    // because page 3 has five properties, and (12, 2) becomes (-1, 2).
    if (t >= 0 && t <= 11) {
        par[0] = t;
        par[1] = p < 0 || p >= kPropiedades[t] ? -1 : p;
    }
    fd::entrarEnteros(r, par);
}

void TDFicheroJ4m::TransformarCodigoTabla(const Comando& c, TValorMultiple& r) {
    const int t = fd::entero(&c, 0, 0);
    // 1000 becomes 2; 0, 1 and negative codes pass unchanged; other codes above 1, 2 itself
    // included, give -1.
    fd::entrarEntero(r, t == 1000 ? 2 : t > 1 ? -1 : t);
}

// --- report pages ---

const GraficaInforme* TDFicheroJ4m::Bloque(int g) const {
    // Null without a generator or for a page other than 0 and 1. The cell methods below use
    // generador_ without a check of their own, so they must leave when this is null.
    return generador_ && g >= 0 && g <= 1 ? &informes_[g] : nullptr;
}

void TDFicheroJ4m::ValoresCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const GraficaInforme* b = Bloque(k.g);
    if (!b)
        return fx::analyser::VacioDobles(r);
    const CasillaInforme& x = b->Casilla(k.grupo, k.fila, k.columna);
    // A cell without a property holds no series and gets an empty entry of doubles, as an unknown
    // page does.
    if (x.propiedad < 0)
        return fx::analyser::VacioDobles(r);
    if (x.tabla == fd::kPaginaPeriodo)
        return fx::analyser::ValoresPorRegistro(generador_->Fichero(), x.propiedad, r);
    TValorMultiple m;
    generador_->LeerValores(x.tabla, x.propiedad, &m);
    fx::analyser::CopiarSerie(m, r);
}


void TDFicheroJ4m::UnidadCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const GraficaInforme* b = Bloque(k.g);
    if (!b)
        return fx::analyser::VacioTexto(r);
    const auto [t, p] = fx::analyser::FuenteUnidad(*b, k.grupo, k.columna, k.fila);
    generador_->LeerUnidades(t, p, &r);
}

void TDFicheroJ4m::DecimalesCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const GraficaInforme* b = Bloque(k.g);
    if (!b)
        return;
    const auto [t, p] = fx::analyser::FuenteUnidad(*b, k.grupo, k.columna, k.fila);
    // Without a source of decimals the answer stays without entries, as it does for an unknown
    // page.
    if (t >= 0 && p >= 0)
        generador_->LeerDecimales(t, p, &r);
}

} // namespace fx::meanfile

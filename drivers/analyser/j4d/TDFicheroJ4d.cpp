/*
 * Answers the commands for a J4D file, mostly by passing them to a TFileGenJ4d. manejadores() ties
 * five command codes to methods here, comunes() names the codes left to the shared base with their
 * settings, and Ajustar touches up the service list. CargarFichero creates generador_, which the
 * value, label and Transformar handlers use without a test of their own, so a load has to come
 * first.
 */
#include "drivers/analyser/j4d/TDFicheroJ4d.h"

#include "drivers/analyser/j4d/TFileGenJ4d.h"
#include "drivers/analyser/j4d/TFileJ4d.h"
#include "drivers/analyser/j4d/textos.h"
#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/TValorMultiple.h"

namespace fx::dipfile {

namespace fd = fx::filedriver;

namespace {

// Handed over as .orden in comunes(). It holds codes only, so a new command also needs an entry in
// manejadores() or among the codes of comunes().
constexpr int kOrden[] = {
    fd::kCargarFichero,     fd::kLeerValores,           fd::kLeerTiempos,      fd::kLeerUnidades,
    fd::kLeerNombre,        fd::kLeerDefinicion,        fd::kLeerInfoRegistros, fd::kLeerIntervalos,
    fd::kLeerEtiquetas,     fd::kLeerDecimales,         fd::kFicherosMultiples, fd::kCargarFicheroMultiple,
    fd::kCabeceraFichero,   fd::kNumeroTablas,          fd::kNombreTabla,      fd::kNumeroPacks,
    fd::kTransformar,       fd::kTransformarTabla,
};

struct PP {
    int t;
    int p;
};
PP tablaPropiedad(const Comando& c) { return {fd::entero(&c, 0, 0), fd::entero(&c, 1, 0)}; }

} // namespace

TDFicheroJ4d::TDFicheroJ4d(void* servidor) : TDFicheroComun(servidor, textos(), kTipoJ4d) {}

TDFicheroJ4d::~TDFicheroJ4d() = default;

void TDFicheroJ4d::Ajustar(std::vector<fd::Servicio>& servicios) {
    // 601 is listed under the name and description of 201.
    const fd::Servicio graficas = fd::servicio(fd::kNumeroTablas, "J4D", "J4D");
    for (auto& s : servicios)
        if (s.codigo == fd::kNumeroPacks) {
            // The code itself is not copied, so the entry keeps answering to its own command.
            s.nombre = graficas.nombre;
            s.descripcion = graficas.descripcion;
            s.parametros = graficas.parametros;
        }
}

std::span<const TDFicheroJ4d::Manejador> TDFicheroJ4d::manejadores() {
    // Static because the span returned only points at these entries.
    static const Manejador kTabla[] = {
        {fd::kCargarFichero, &TDFicheroJ4d::CargarFichero, false},
        {fd::kLeerValores, &TDFicheroJ4d::LeerValores},
        {fd::kLeerEtiquetas, &TDFicheroJ4d::LeerEtiquetas},
        {fd::kTransformar, &TDFicheroJ4d::Transformar},
        {fd::kTransformarTabla, &TDFicheroJ4d::TransformarCodigoTabla},
    };
    return kTabla;
}

fd::Comunes TDFicheroJ4d::comunes() {
    static constexpr int kCodigos[] = {
        fd::kLeerTiempos, fd::kLeerUnidades, fd::kLeerNombre, fd::kLeerDefinicion, fd::kLeerIntervalos,
        fd::kLeerDecimales, fd::kFicherosMultiples, fd::kCabeceraFichero, fd::kLeerInfoRegistros, fd::kNumeroTablas,
        fd::kNumeroPacks,
    };
    return {.codigos = kCodigos, .sinTabla = 0, .porTabla = true, .tablas = 0, .packs = 0,
            .orden = kOrden, .formato = "J4D", .formatoMultiple = "J4D"};
}

void TDFicheroJ4d::CargarFichero(const Comando& c, TValorMultiple&) {
    // A failed load leaves the object without a file.
    generador_.reset();
    // The old tables go before the new file is read: if the constructor below throws, neither they
    // nor the old generator remain.
    VaciarTablas();
    generador_ = std::make_unique<TFileGenJ4d>(DrivFlex::textParam(&c, 0));
    // The tables are generated from this local table, which lives only until the method returns.
    TTablaLogica tabla = generador_->DameTabla();
    GenerarTablas(&tabla);
}

void TDFicheroJ4d::LeerValores(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    generador_->LeerValores(t, p, &r);
}

void TDFicheroJ4d::LeerEtiquetas(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    // One request gives two sets of labels in a single answer, the 1000 set first: property 3 asks
    // for 1003 and then 2003.
    generador_->LeerEtiquetas(t, p + 1000, &r);
    generador_->LeerEtiquetas(t, p + 2000, &r);
}

void TDFicheroJ4d::Transformar(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    // The answer is a pair, page first and then property; both are worked out from the
    // untransformed t.
    const int32_t par[2] = {generador_->TransformarPagina(t), generador_->TransformarPropiedad(t, p)};
    fd::entrarEnteros(r, par);
}

void TDFicheroJ4d::TransformarCodigoTabla(const Comando& c, TValorMultiple& r) {
    // Only table code 1000 is known and becomes 0; any other gives -1. No generator is needed for
    // this.
    fd::entrarEntero(r, fd::entero(&c, 0, 0) == 1000 ? 0 : -1);
}

} // namespace fx::dipfile

// The file-driver commands of the STD driver object.
#include "drivers/common/TFileMem.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/reader/textos.h"
#include "drivers/std/series/stdunidades.h"
#include "drivers/std/plugin/TDFicheroSTD.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace fx::rekord {

namespace fd = fx::filedriver;

namespace {

// Page and property: the command's first two parameters.
struct PaginaPropiedad {
    int pagina;
    int propiedad;
};

// Nothing is validated here, so the handlers must expect negative and unknown numbers in both
// fields.
PaginaPropiedad paginaPropiedad(const Comando& c, int porDefecto = -1) {
    return {fd::entero(&c, 0, porDefecto), fd::entero(&c, 1, porDefecto)};
}

// The unit texts of page -4 are delivered in a 5-byte text.
constexpr size_t kBytesUnidad = 5;

} // namespace

// Pairs each command code with its handler; two codes may share one, as kLeerValores and
// kValoresPack do. The three rows marked false are the load and two counts, which do not need a
// generator to be present. Handlers such as LeerValores dereference generador_ without a check, so
// a new handler that does the same must keep the default.
std::span<const TDFicheroSTD::Manejador> TDFicheroSTD::manejadores() {
    static const Manejador kTabla[] = {
        {fd::kCargarFichero, &TDFicheroSTD::CargarFichero, false},
        {fd::kLeerValores, &TDFicheroSTD::LeerValores},
        {fd::kValoresPack, &TDFicheroSTD::LeerValores},
        {fd::kLeerTiempos, &TDFicheroSTD::LeerTiempos},
        {fd::kLeerUnidades, &TDFicheroSTD::LeerUnidades},
        {fd::kLeerNombre, &TDFicheroSTD::LeerNombre},
        {fd::kLeerDefinicion, &TDFicheroSTD::LeerDefinicion},
        {fd::kLeerIntervalos, &TDFicheroSTD::LeerIntervalos},
        {fd::kIntervalosPack, &TDFicheroSTD::LeerIntervalos},
        {fd::kLeerEtiquetas, &TDFicheroSTD::LeerEtiquetas},
        {fd::kCabeceraFichero, &TDFicheroSTD::CabeceraFichero},
        {fd::kLeerInfoRegistros, &TDFicheroSTD::LeerInfoRegistros},
        {fd::kLeerDecimales, &TDFicheroSTD::LeerDecimales},
        {fd::kTransformar, &TDFicheroSTD::Transformar},
        {fd::kTransformarTabla, &TDFicheroSTD::TransformarCodigoTabla},
        {fd::kNumeroTablas, &TDFicheroSTD::NumeroTablas, false},
        {fd::kNumeroPacks, &TDFicheroSTD::NumeroPacks, false},
        {fd::kNombreTabla, &TDFicheroSTD::NombreTabla},
        {fd::kNumeroGrupos, &TDFicheroSTD::NumeroGrupos},
        {fd::kColumnas, &TDFicheroSTD::Columnas},
        {fd::kFilas, &TDFicheroSTD::Filas},
        {fd::kEtiquetaCasilla, &TDFicheroSTD::EtiquetaCasilla},
        {fd::kCaracteristicasCasilla, &TDFicheroSTD::CaracteristicasCasilla},
        {fd::kValoresCasilla, &TDFicheroSTD::ValoresCasilla},
        {fd::kUnidadCasilla, &TDFicheroSTD::UnidadCasilla},
        {fd::kDecimalesCasilla, &TDFicheroSTD::DecimalesCasilla},
        {fd::kPropiedadesPack, &TDFicheroSTD::PropiedadesPack},
        {fd::kNombrePack, &TDFicheroSTD::NombrePack},
        {fd::kNombreColumna, &TDFicheroSTD::NombreColumna},
        {fd::kClaseColumna, &TDFicheroSTD::ClaseColumna},
    };
    return kTabla;
}

// Results travel only through `resultados`; the return value carries no information, and a null
// command or result ends the call before any dispatch.
int TDFicheroSTD::GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) {
    if (!comando || !resultados)
        return 0;
    try {
        // The third argument tells the dispatcher whether a file is loaded, a condition most
        // handlers rely on instead of testing it themselves.
        fd::despachar(manejadores(), *this, generador_ != nullptr, codigo, *comando, *resultados);
    } catch (const std::bad_alloc&) {
        // Only the suite's exception crosses the plug-in boundary.
        TFileMem::LanzarExcepcion(textos(), kCategoriaMemoria, kSinMemoria,
                                  codigo == fd::kCargarFichero ? kFnCargarFichero : kFnLeerFichero);
    }
    return 0;
}

void TDFicheroSTD::CargarFichero(const Comando& c, TValorMultiple&) {
    const std::string ruta = DrivFlex::textParam(&c, 0);
    // A second load replaces everything of the first; a failed one leaves the object without a file.
    Descargar();
    // Held in a local until the kind is known: if the constructor throws, generador_ is still null
    // from Descargar and TipoObjeto still 0.
    auto generador = std::make_unique<TFileGenSTD>(ruta);
    const TFileSTD& f = generador->Fichero();
    // The first test that holds decides, so the order matters: an event file that also has the
    // 1300 codes becomes kTipoEventos. `f` refers into the generator itself, not the pointer that
    // is moved below.
    if (f.EsFicheroEventos())
        TipoObjeto = kTipoEventos;
    else if (f.TieneCodigos1300())
        TipoObjeto = kTipoEstadisticas;
    else if (f.EsFicheroSemanal())
        TipoObjeto = kTipoSemanal;
    else
        TipoObjeto = kTipoSTD;
    // Ownership moves before the two builders run, because both read the table and the file
    // through generador_.
    generador_ = std::move(generador);
    ConstruirTablas(&generador_->DameTabla());
    informes_.Construir(*generador_);
}

// Pages from 0 up belong to the generator; two special negative pages are answered here, and any
// other negative page leaves `r` untouched.
void TDFicheroSTD::LeerValores(const Comando& c, TValorMultiple& r) {
    const auto [pagina, propiedad] = paginaPropiedad(c);
    // The range starts at parameter 2, after the page and the property.
    const fd::Tramo tramo = fd::tramo(&c, 2);
    if (pagina >= 0) {
        generador_->LeerValores(pagina, propiedad, tramo, &r);
    } else if (pagina == fd::kPaginaUnidades) {
        const auto& parametros = generador_->Fichero().DameParametros();
        const auto elecciones = fx::stdfile::LeerUnidadesDecimales();
        // Properties 1, 2 and 3 choose V, A and W; every other number, 0 and negatives included,
        // ends in DameUnidadAN.
        const fx::stdfile::Unidad u = propiedad == 1   ? fx::stdfile::DameUnidadV(parametros, elecciones)
                                      : propiedad == 2 ? fx::stdfile::DameUnidadA(parametros, elecciones)
                                      : propiedad == 3 ? fx::stdfile::DameUnidadW(parametros, elecciones)
                                                       : fx::stdfile::DameUnidadAN(parametros, elecciones);
        // Zero-filled, with at most 4 bytes copied, so the fifth is always the terminator: a unit
        // text of 6 bytes is cut to its first 4.
        char texto[kBytesUnidad] = {};
        std::memcpy(texto, u.texto.data(), std::min(u.texto.size(), kBytesUnidad - 1));
        r.EntrarValor(texto, 1, kBytesUnidad, TIPO_TEXTO);
    } else if (pagina == fd::kPaginaPeriodo) {
        // Whether to answer is decided after the series is computed: a request for everything is
        // answered even with an empty series, while an empty partial range enters nothing.
        const std::vector<double> periodo = fx::stdfile::SeriePeriodo(generador_->Fichero(), tramo);
        // A range past the last record has nothing to give.
        if (tramo.todo() || !periodo.empty())
            fd::entrarDobles(r, periodo);
    }
}

void TDFicheroSTD::LeerTiempos(const Comando& c, TValorMultiple& r) {
    // Only a call with both parameters names a page; two more name the records of page -1.
    PaginaPropiedad pp{-1, -1};
    const int n = fd::numeroParametros(&c);
    // Any other count, 3 included, keeps -1 for both page and property, whatever the parameters
    // hold.
    if (n == 2 || n == 4)
        pp = paginaPropiedad(c);
    // Four parameters with both numbers at kPaginaNinguna ask for the times of a range of records,
    // and that is the whole answer. With a real page the last two parameters are not read.
    if (n == 4 && pp.pagina == fd::kPaginaNinguna && pp.propiedad == fd::kPaginaNinguna) {
        generador_->LeerTiemposRegistros(fd::tramo(&c, 2), &r);
        return;
    }
    // The phases page repeats the same call six times with unchanged arguments, so its results are
    // appended to `r` six times over.
    const int veces = pp.pagina == fd::kPaginaFases ? 6 : 1;
    for (int i = 0; i < veces; ++i)
        generador_->LeerTiempos(pp.pagina, pp.propiedad, &r);
}

void TDFicheroSTD::LeerUnidades(const Comando& c, TValorMultiple& r) {
    const auto [pagina, propiedad] = paginaPropiedad(c);
    generador_->LeerUnidades(pagina, propiedad, &r);
}

void TDFicheroSTD::LeerNombre(const Comando& c, TValorMultiple& r) {
    const auto [pagina, propiedad] = paginaPropiedad(c);
    // The repeat count has to match the one in LeerTiempos, so that the phases page gets as many
    // calls for names as for times.
    const int veces = pagina == fd::kPaginaFases ? 6 : 1;
    for (int i = 0; i < veces; ++i)
        generador_->LeerNombre(pagina, propiedad, &r);
}

void TDFicheroSTD::LeerDefinicion(const Comando& c, TValorMultiple& r) {
    const auto [pagina, propiedad] = paginaPropiedad(c);
    generador_->LeerDefinicion(pagina, propiedad, &r);
}

void TDFicheroSTD::LeerIntervalos(const Comando& c, TValorMultiple& r) {
    const auto [pagina, propiedad] = paginaPropiedad(c);
    // As in LeerValores, parameters 2 and onwards give the range, but here the generator receives
    // every page number, negative ones included.
    generador_->LeerIntervalos(pagina, propiedad, fd::tramo(&c, 2), &r);
}

void TDFicheroSTD::LeerEtiquetas(const Comando& c, TValorMultiple& r) {
    const auto [pagina, propiedad] = paginaPropiedad(c);
    generador_->LeerEtiquetas(pagina, propiedad, &r);
}

void TDFicheroSTD::CabeceraFichero(const Comando&, TValorMultiple& r) {
    generador_->DescribirCabecera(r);
}

void TDFicheroSTD::LeerInfoRegistros(const Comando& c, TValorMultiple& r) {
    // Two parameters, when given, name the records.
    generador_->LeerInfoRegistros(fd::tramo(&c, 0), &r);
}

void TDFicheroSTD::LeerDecimales(const Comando& c, TValorMultiple& r) {
    const auto [pagina, propiedad] = paginaPropiedad(c);
    generador_->LeerDecimales(pagina, propiedad, &r);
}

void TDFicheroSTD::Transformar(const Comando& c, TValorMultiple& r) {
    // The parameters are a category and a slot of the catalogue.
    const auto [categoria, posicion] = paginaPropiedad(c);
    // The answer has two integers in every case, page first and variable second; an unoccupied
    // category leaves both at -1. The slot is handed to DameVariable as it came, only after the
    // category has been found occupied.
    int32_t par[2] = {-1, -1};
    if (generador_->CategoriaOcupada(categoria)) {
        par[0] = generador_->DamePagina(categoria);
        par[1] = generador_->DameVariable(categoria, posicion);
    }
    fd::entrarEnteros(r, par);
}

void TDFicheroSTD::TransformarCodigoTabla(const Comando& c, TValorMultiple& r) {
    // The fallback of -1 is not the 1000 that asks for the table count, so a call without a code
    // cannot be taken for that request.
    fd::entrarEntero(r, TransformarTabla(fd::entero(&c, 0, -1)));
}

void TDFicheroSTD::NumeroTablas(const Comando&, TValorMultiple& r) {
    fd::entrarEntero(r, informes_.DameNumeroTablas());
}

void TDFicheroSTD::NumeroPacks(const Comando&, TValorMultiple& r) {
    fd::entrarEntero(r, DameNumeroPacks());
}

} // namespace fx::rekord

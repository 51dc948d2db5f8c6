#include "drivers/analyser/j4t/TDFicheroJ4t.h"

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/common/unidades.h"
#include "drivers/analyser/j4t/TFileGenJ4t.h"
#include "drivers/analyser/j4t/TFileJ4t.h"
#include "drivers/analyser/j4t/textos.h"
#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>

namespace fx::tallyfile {

namespace fd = fx::filedriver;

namespace {

constexpr int kOrden[] = {
    fd::kCargarFichero,      fd::kLeerValores,       fd::kLeerTiempos,        fd::kLeerUnidades,
    fd::kLeerNombre,         fd::kLeerDefinicion,    fd::kLeerInfoRegistros,  fd::kLeerIntervalos,
    fd::kLeerEtiquetas,      fd::kLeerDecimales,     fd::kTransformar,        fd::kTransformarTabla,
    fd::kFicherosMultiples,  fd::kCargarFicheroMultiple, fd::kCabeceraFichero, fd::kNumeroTablas,
    fd::kNombreTabla,        fd::kNumeroGrupos,      fd::kColumnas,           fd::kFilas,
    fd::kEtiquetaCasilla,    fd::kCaracteristicasCasilla, fd::kValoresCasilla, fd::kPropiedadesPack,
    fd::kNumeroPacks,        fd::kNombrePack,        fd::kNombreColumna,      fd::kValoresPack,
    fd::kIntervalosPack,     fd::kClaseColumna,      fd::kUnidadCasilla,      fd::kDecimalesCasilla,
};

struct PP {
    int t;
    int p;
};
PP tablaPropiedad(const Comando& c) { return {fd::entero(&c, 0, 0), fd::entero(&c, 1, 0)}; }

std::string texto(int id) { return textos().load(id, 59); }

} // namespace

// The kind word stays 0 until a file is loaded.
TDFicheroJ4t::TDFicheroJ4t(void* servidor) : TDFicheroInformes(servidor, textos(), 0) {}

TDFicheroJ4t::~TDFicheroJ4t() = default;

std::span<const TDFicheroJ4t::Manejador> TDFicheroJ4t::manejadores() {
    static const Manejador kTabla[] = {
        {fd::kCargarFichero, &TDFicheroJ4t::CargarFichero, false},
        {fd::kLeerValores, &TDFicheroJ4t::LeerValores},
        {fd::kValoresPack, &TDFicheroJ4t::LeerValores},
        {fd::kTransformar, &TDFicheroJ4t::Transformar},
        {fd::kTransformarTabla, &TDFicheroJ4t::TransformarCodigoTabla},
        {fd::kNumeroTablas, &TDFicheroJ4t::NumeroTablas, false},
        {fd::kValoresCasilla, &TDFicheroJ4t::ValoresCasilla},
        {fd::kUnidadCasilla, &TDFicheroJ4t::UnidadCasilla},
        {fd::kDecimalesCasilla, &TDFicheroJ4t::DecimalesCasilla},
        {fd::kNombrePack, &TDFicheroJ4t::NombrePack, false},
    };
    return kTabla;
}

fd::Comunes TDFicheroJ4t::comunes() {
    static constexpr int kCodigos[] = {
        fd::kLeerTiempos, fd::kLeerUnidades, fd::kLeerNombre, fd::kLeerDefinicion, fd::kLeerIntervalos,
        fd::kIntervalosPack, fd::kFicherosMultiples, fd::kCabeceraFichero, fd::kLeerInfoRegistros, fd::kLeerDecimales,
        fd::kNumeroPacks,
    };
    return {.codigos = kCodigos, .sinTabla = -1, .porTabla = false, .tablas = 0, .packs = 1,
            .orden = kOrden, .formato = "J4T"};
}

std::span<const int> TDFicheroJ4t::informes() {
    static constexpr int kCodigos[] = {
        fd::kNombreTabla, fd::kNumeroGrupos, fd::kColumnas, fd::kFilas, fd::kEtiquetaCasilla,
        fd::kCaracteristicasCasilla, fd::kPropiedadesPack, fd::kNombreColumna, fd::kClaseColumna,
    };
    return kCodigos;
}

void TDFicheroJ4t::CargarFichero(const Comando& c, TValorMultiple&) {
    // A second load replaces everything of the first; a failed one leaves the object without a file.
    generador_.reset();
    VaciarTablas();
    for (auto& b : informes_)
        b.Vaciar();
    numeroInformes_ = 0;
    std::fill(std::begin(presentes_), std::end(presentes_), false);
    exportar_.clear();
    generador_ = std::make_unique<TFileGenJ4t>(DrivFlex::textParam(&c, 0));
    TTablaLogica tabla = generador_->DameTabla();
    GenerarTablas(&tabla);
    DefinirInformes();
    const auto& tamanos = generador_->DameTamanosPaginas();
    const bool flicker = std::all_of(tamanos.begin() + 28, tamanos.begin() + 36, [](int32_t n) { return n > 0; });
    TipoObjeto = flicker ? kTipoJ4tFlicker : kTipoJ4t;
    exportar_ = fx::analyser::ListaExportar(*this, 3);
}

void TDFicheroJ4t::LeerValores(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    if (t >= 0) {
        generador_->LeerValores(t, p, &r);
    } else if (t == fd::kPaginaUnidades) {
        const auto a = fx::analyser::LeerAjustes(fx::analyser::Conjunto::Aparente);
        const std::string u = p == 1   ? generador_->UnidadTension(a).texto
                              : p == 2 ? generador_->UnidadCorriente(a).texto
                                       : generador_->UnidadPotencia(a).texto;
        fx::analyser::EntrarUnidadCorta(r, u);
    } else if (t == fd::kPaginaPeriodo) {
        fx::analyser::ValoresPorRegistro(generador_->Fichero(), p, r);
    }
}

void TDFicheroJ4t::Transformar(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    generador_->Transformar(t, p, &r);
}

void TDFicheroJ4t::TransformarCodigoTabla(const Comando& c, TValorMultiple& r) {
    const int t = fd::entero(&c, 0, 0);
    int respuesta = -1;
    if (t == 1000)
        respuesta = numeroInformes_;
    else if (t >= 0 && t < kInformes && presentes_[t])
        respuesta = int(std::count(presentes_, presentes_ + t, true));
    fd::entrarEntero(r, respuesta);
}

// --- the export list ---

void TDFicheroJ4t::NombrePack(const Comando&, TValorMultiple& r) { fd::entrarTexto(r, texto(50219)); }

} // namespace fx::tallyfile

/*
 * Serves one open event-log file to the driver framework as a logical table and a single report
 * page. CargarFichero has to succeed first: it builds the generator that parses the file,
 * generates the tables from it and lays out informe_. The name and label handlers then answer from
 * that layout through Bloque, while ValoresCasilla goes back to the generator for the event texts.
 * The static functions hand the base class the command codes, their order and their handlers.
 */
#include "drivers/analyser/eve/TDFicheroEVE.h"

#include "drivers/analyser/eve/TFileGenEVE.h"
#include "drivers/analyser/eve/textos.h"
#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <string>

namespace fx::incidex {

namespace fd = fx::filedriver;
using fx::analyser::casilla;
using fx::analyser::GraficaInforme;
using fx::analyser::grupo;

namespace {

constexpr int kOrden[] = {
    fd::kCargarFichero,  fd::kLeerTiempos,         fd::kLeerDefinicion,         fd::kLeerInfoRegistros,
    fd::kLeerIntervalos, fd::kFicherosMultiples,   fd::kCargarFicheroMultiple,  fd::kCabeceraFichero,
    fd::kTransformar,    fd::kTransformarTabla,    fd::kNumeroTablas,           fd::kNombreTabla,
    fd::kNumeroGrupos,   fd::kColumnas,            fd::kFilas,                  fd::kEtiquetaCasilla,
    fd::kCaracteristicasCasilla, fd::kValoresCasilla, fd::kDecimalesCasilla,    fd::kNumeroPacks,
};

// Command parameters 0 to 3 in the order they arrive: page, group, column, row.
// GraficaInforme::Casilla takes the row before the column, so the handlers pass them by name and
// not by position.
struct Celda {
    int g, grupo, columna, fila;
};
Celda celda(const Comando& c) {
    return {fd::entero(&c, 0, 0), fd::entero(&c, 1, 0), fd::entero(&c, 2, 0), fd::entero(&c, 3, 0)};
}

} // namespace

TDFicheroEVE::TDFicheroEVE(void* servidor) : TDFicheroInformes(servidor, textos(), kTipoEVE) {}

TDFicheroEVE::~TDFicheroEVE() = default;

void TDFicheroEVE::Ajustar(std::vector<fd::Servicio>& servicios) {
    // The service is found by its code, so its position in the list does not matter, and a list
    // without it stays as it was.
    for (auto& s : servicios)
        if (s.codigo == fd::kNumeroPacks) {
            s.nombre = "Numero Export";
            s.descripcion = "Nos da el numero de grupos de datos";
        }
}

std::span<const TDFicheroEVE::Manejador> TDFicheroEVE::manejadores() {
    static const Manejador kTabla[] = {
        {fd::kCargarFichero, &TDFicheroEVE::CargarFichero, false},
        {fd::kTransformar, &TDFicheroEVE::Transformar, false},
        {fd::kTransformarTabla, &TDFicheroEVE::TransformarCodigoTabla},
        {fd::kNombreTabla, &TDFicheroEVE::NombreTabla, false},
        {fd::kEtiquetaCasilla, &TDFicheroEVE::EtiquetaCasilla, false},
        {fd::kValoresCasilla, &TDFicheroEVE::ValoresCasilla},
    };
    return kTabla;
}

fd::Comunes TDFicheroEVE::comunes() {
    static constexpr int kCodigos[] = {
        fd::kLeerTiempos, fd::kLeerDefinicion, fd::kFicherosMultiples, fd::kCabeceraFichero, fd::kLeerInfoRegistros,
        fd::kNumeroTablas, fd::kNumeroPacks,
    };
    // The single page is stated in three places that must agree: .tablas here, the reply to code
    // 1000 in TransformarCodigoTabla, and the page number Bloque accepts.
    return {.codigos = kCodigos, .sinTabla = -1, .porTabla = false, .tablas = 1, .packs = 0,
            .orden = kOrden, .formato = "EVE", .formatoMultiple = "EVE"};
}

std::span<const int> TDFicheroEVE::informes() {
    static constexpr int kCodigos[] = {fd::kNumeroGrupos, fd::kColumnas, fd::kFilas, fd::kCaracteristicasCasilla};
    return kCodigos;
}

void TDFicheroEVE::CargarFichero(const Comando& c, TValorMultiple&) {
    // A failed load leaves the object without a file; the report page keeps the last layout.
    generador_.reset();
    // The generator is held in a local until its constructor has returned: if the parse throws,
    // neither VaciarTablas nor the new layout is reached.
    auto generador = std::make_unique<TFileGenEVE>(DrivFlex::textParam(&c, 0));
    VaciarTablas();
    generador_ = std::move(generador);
    TTablaLogica tabla = generador_->DameTabla();
    GenerarTablas(&tabla);
    GraficaInforme& b = informe_;
    b.Vaciar();
    b.nombre = textos().load(51100, 38);
    b.numeroGrupos = 3;
    grupo(b, 0, {1, 1, 1}, {100});
    casilla(b, 0, 0, 0, textos().load(1384, 38), {0, 2, 1});
    grupo(b, 1, {0, 0, 0}, {100});
    // Replaces the width of 100 just given, so that the blank group between the heading and the
    // event texts takes no width.
    b.ModGrupo(1)->anchos[0] = 0;
    casilla(b, 1, 0, 0, "", {});
    grupo(b, 2, {1, 1, 1}, {100});
    casilla(b, 2, 0, 0, "", {0, 2, 101}, 0, 1);
}

const GraficaInforme* TDFicheroEVE::Bloque(int g) const { return g == 0 ? &informe_ : nullptr; }

void TDFicheroEVE::Transformar(const Comando&, TValorMultiple& r) {
    const int32_t par[2] = {-1, -1};
    fd::entrarEnteros(r, par);
}

void TDFicheroEVE::TransformarCodigoTabla(const Comando& c, TValorMultiple& r) {
    // Code 1000 asks for the number of pages, 1. Page 0 maps to itself, and another code, say 3,
    // gives -1.
    const int t = fd::entero(&c, 0, 0);
    fd::entrarEntero(r, t == 1000 ? 1 : t == 0 ? 0 : -1);
}

void TDFicheroEVE::NombreTabla(const Comando& c, TValorMultiple& r) {
    const GraficaInforme* b = Bloque(fd::entero(&c, 0, 0));
    fd::entrarTexto(r, b ? b->nombre : std::string());
}

void TDFicheroEVE::EtiquetaCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const GraficaInforme* b = Bloque(k.g);
    // One arm is a stored label and the other a temporary, so the result is a temporary string in
    // both cases; binding it to the const reference keeps it alive to the end of the function.
    const std::string& e = b ? b->Casilla(k.grupo, k.fila, k.columna).etiqueta : std::string();
    if (e.empty())
        return fx::analyser::VacioTexto(r);
    fd::entrarTexto(r, e);
}

void TDFicheroEVE::ValoresCasilla(const Comando&, TValorMultiple& r) {
    TValorMultiple m;
    generador_->LeerValores(0, 1, &m);
    // LeerValores enters nothing for a file without records, so the array count is tested before
    // an array is selected; the reply is then an entry of zero elements.
    if (m.ObtNumArrays() == 0) {
        static const char nada = 0;
        r.EntrarValor(&nada, 1, 0, TIPO_ENTERO);
        return;
    }
    // Three records make 3 x 101 = 303 one-byte elements, in file order.
    m.Posicionar(0);
    // The event block travels with type code 0, as the views read it by size and count.
    r.EntrarValor(m.DamePuntero(), 1, m.DameNumero(), TIPO_ENTERO);
}

} // namespace fx::incidex

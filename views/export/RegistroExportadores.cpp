/*
 * Finds, for a data kind, the function that creates its exporter and thereby runs the export.
 * exportadorDeTipo looks in a map of registrations first and falls back on the fixed switch in
 * propio. That switch answers instances of small templates, which build the rules or the class of
 * a kind into a function of their own, so that each fits the plain pointer type CrearExportador.
 */
#include "views/export/RegistroExportadores.h"

#include "views/export/TWExportarCapturas.h"
#include "views/export/TWExportarMedida.h"
#include "views/export/TWMiExportarArmonicos.h"
#include "views/export/TWMiExportarCBEMA.h"
#include "views/export/TWMiExportarED.h"
#include "views/export/TWMiExportarEH.h"
#include "views/export/TWMiExportarTES.h"
#include "views/export/TextosOutmill.h"

#include <map>

namespace fx::exportar {
namespace {

// Built on first use, so a registration made during static initialisation of another file already
// finds the map.
std::map<int, CrearExportador>& registro() {
    static std::map<int, CrearExportador> r;
    return r;
}

// The rules are template arguments because a plain function pointer cannot carry captured values.
// Fields not set here keep the defaults of ReglasMedida.
template <int Titulo, bool Seis, ReglasMedida::Unidad U, bool Periodo>
std::unique_ptr<TWExportarGenerica> medida(const ContextoExportacion& contexto,
                                           fx::views::ColumnasSeries& c) {
    ReglasMedida r;
    r.titulo = Titulo;
    r.seisConDatos = Seis;
    r.unidad = U;
    r.periodoDeDatos = Periodo;
    return std::make_unique<TWExportarMedida>(contexto, c, r);
}

// Separate from medida because it sets tituloVarios and plt, which that template leaves at their
// defaults.
std::unique_ptr<TWExportarGenerica> plt(const ContextoExportacion& contexto, fx::views::ColumnasSeries& c) {
    ReglasMedida r;
    r.unidad = ReglasMedida::Unidad::SalvoBlancoInterrogacion;
    r.periodoDeDatos = false;
    r.tituloVarios = kTextoFlicker;
    r.plt = true;
    return std::make_unique<TWExportarMedida>(contexto, c, r);
}

// E must be constructible from the context and the columns, and its pointer must convert to
// TWExportarGenerica*.
template <class E>
std::unique_ptr<TWExportarGenerica> eventos(const ContextoExportacion& contexto, fx::views::ColumnasSeries& c) {
    return std::make_unique<E>(contexto, c);
}

template <TWMiExportarArmonicos::Clase K>
std::unique_ptr<TWExportarGenerica> armonicos(const ContextoExportacion& contexto, fx::views::ColumnasSeries& c) {
    return std::make_unique<TWMiExportarArmonicos>(contexto, c, K);
}

template <TWExportarCapturas::Forma F>
std::unique_ptr<TWExportarGenerica> capturas(const ContextoExportacion& contexto,
                                             fx::views::ColumnasSeries& c) {
    return std::make_unique<TWExportarCapturas>(contexto, c, F);
}

CrearExportador propio(int tipo) {
    using U = ReglasMedida::Unidad;
    using F = TWExportarCapturas::Forma;
    // clang-format off
    switch (tipo) {
    case 0: return &medida<-1, false, U::SalvoVaciaBlancoInterrogacion, true>;
    case 1: return &medida<-1, false, U::Ninguna, false>;
    case 4: return &medida<kTextoTHD, true, U::SalvoInterrogacion, false>;
    case 5: return &medida<kTextoRMS, true, U::SalvoInterrogacion, false>;
    case 14: return &plt;
    // Already has the signature of CrearExportador, so it needs no wrapper.
    case 10: return &CrearExportadorEH;
    case 2: return &capturas<F::Onda>;
    case 6: return &capturas<F::Perturbacion>;
    case 15: return &capturas<F::OndaCorriente>;
    case 20: return &capturas<F::Rafagas>;
    case 3: return &armonicos<TWMiExportarArmonicos::Clase::ARM>;
    case 21: return &armonicos<TWMiExportarArmonicos::Clase::IARM>;
    case 16: return &armonicos<TWMiExportarArmonicos::Clase::ARMAN>;
    case 13:
    case 17: return &armonicos<TWMiExportarArmonicos::Clase::ARMH24>;
    case 11: return &eventos<TWMiExportarED>;
    case 18: return &eventos<TWMiExportarTES>;
    case 19: return &eventos<TWMiExportarCBEMA>;
    // Null makes TExportar::Exportar leave the group without an export.
    default: return nullptr;
    }
    // clang-format on
}

} // namespace

// A second registration of a kind replaces the first. Null uncovers the plug-in's own exporter
// again and does nothing for a kind that was not registered.
void registrarExportador(int tipo, CrearExportador crear) {
    if (crear)
        registro()[tipo] = crear;
    else
        registro().erase(tipo);
}

CrearExportador exportadorDeTipo(int tipo) {
    // Uses find because operator[] would insert a null entry, which would then hide the plug-in's
    // own exporter.
    const auto it = registro().find(tipo);
    return it != registro().end() ? it->second : propio(tipo);
}

} // namespace fx::exportar

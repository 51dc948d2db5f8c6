/*
 * Loads a J4T file into the plug-in object and translates fixed report and variable numbers into
 * those of the loaded file. CargarFichero has to succeed before the other requests, because it
 * creates the generator, from which the tables, the report pages and the export list are then
 * built in that order.
 */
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

struct PP {
    int t;
    int p;
};
PP tablaPropiedad(const Comando& c) { return {fd::entero(&c, 0, 0), fd::entero(&c, 1, 0)}; }

} // namespace

// The kind word stays 0 until a file is loaded.
TDFicheroJ4t::TDFicheroJ4t(void* servidor) : TDFicheroExportar(servidor, textos(), 0) {}

TDFicheroJ4t::~TDFicheroJ4t() = default;

fd::Comunes TDFicheroJ4t::comunes() { return comunesExportar(-1, fd::kOrdenMultiple, "J4T"); }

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
    // Each of the kinds 28 to 35 needs at least one variable in the file; a single empty one gives
    // kTipoJ4t.
    const bool flicker = std::all_of(tamanos.begin() + 28, tamanos.begin() + 36, [](int32_t n) { return n > 0; });
    TipoObjeto = flicker ? kTipoJ4tFlicker : kTipoJ4t;
    exportar_ = fx::analyser::ListaExportar(*this, 3);
}

void TDFicheroJ4t::Transformar(const Comando& c, TValorMultiple& r) {
    const auto [t, p] = tablaPropiedad(c);
    generador_->Transformar(t, p, &r);
}

// Answers with the rank of report t among the present ones, or -1 when it is absent or out of
// range. With presentes_ starting true, false, true, report 2 has one present report before it and
// gives 1. The code 1000 asks for the number of report pages instead.
void TDFicheroJ4t::TransformarCodigoTabla(const Comando& c, TValorMultiple& r) {
    const int t = fd::entero(&c, 0, 0);
    int respuesta = -1;
    if (t == 1000)
        respuesta = numeroInformes_;
    else if (t >= 0 && t < kInformes && presentes_[t])
        respuesta = int(std::count(presentes_, presentes_ + t, true));
    fd::entrarEntero(r, respuesta);
}

} // namespace fx::tallyfile

/*
 * Builds a list of voltage events from recorded samples and writes the visible ones as text, one
 * line per event. The constructor runs the whole export: it loads the columns, fills lista_, works
 * out the pages, asks for file and format, and ends in EscribirFichero. A window's state of more
 * than three words supplies the settings, grouping and page; without it the settings dialog is
 * asked. CalcularPaginas and Agrupar set paginas_ and NumIntervalos together, because
 * IntervaloActual is checked against both.
 */
#include "views/export/TWMiExportarEH.h"

#include "framework/driver/DrivFlex.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/export/EscritorTexto.h"
#include "views/export/TWConfigurarExportarEH.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/EventosRegistros.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/eventsettings/TextosTablas.h"

#include <QWidget>

#include <algorithm>

namespace fx::exportar {

namespace hi = fx::views::historial;
namespace {

bool dialogoPorDefecto(TValorMultiple* ajustes, int32_t s, int32_t h, int32_t i) {
    TWConfigurarExportarEH d(static_cast<QWidget*>(formaPrincipal()), ajustes, s, h, i);
    return d.exec() == QDialog::Accepted;
}

} // namespace

// Can be replaced by assigning another function; an empty one ends the export just as a cancelled
// dialog does.
std::function<bool(TValorMultiple*, int32_t, int32_t, int32_t)> TWMiExportarEH::dialogoAjustes = dialogoPorDefecto;

TWMiExportarEH::TWMiExportarEH(const ContextoExportacion& contexto, fx::views::ColumnasSeries& c)
    : TWExportarGenerica(contexto) {
    using namespace fx::views;
    const eventos::RegistrosEventos registros = eventos::RegistrosDeColumnas(c);
    filas_ = registros.tiempos;
    NumFilas = static_cast<int>(filas_.size());
    NumColumnas = 3;
    definicion_ = eventos::DefinicionEventos(c[kDefiniciones]);
    pares_ = TiemposEntradas(c[kIntervalos]);
    CalcularPaginas();
    RetenerDrivers(c[kFuentes]);
    const std::vector<int32_t> estado = PrimeraFuente(c[kFuentes]);
    HayEstado = estado.size() > 3;
    // Words 8, 7 and 6 of the definition are the overvoltage, sag and interruption levels; the
    // dialog below takes them in the same order.
    eventos::CrearEventos(lista_, registros, definicion_[8], definicion_[7], definicion_[6]);
    ajustes_ = hi::LeerConfiguracion(estado, definicion_);
    if (HayEstado) {
        // A step of -1 or -2 is turned into a level here, because Agrupar returns before
        // rebuilding the pages when it is given a negative number.
        const int nivel = CambiarAgrupacion(estado[3], NivelAgrupacion);
        NivelAgrupacion = nivel;
        if (Padre) Padre->SetProperty(0, 3, nivel);
        Agrupar(nivel);
        // Has to follow Agrupar, which can change NumIntervalos. With 3 pages a stored 7 becomes
        // 2; with no pages the upper bound is held at 0, since clamp needs a range that is not
        // reversed.
        IntervaloActual = std::clamp(estado.size() > 4 ? estado[4] : 0, 0, std::max(NumIntervalos - 1, 0));
    }

    if (!PedirFichero(fx::strings::cp1252ToUtf8(TextoEntrada(c[kNombres], 0))) || !PedirFormato()) return;
    if (!HayEstado) {
        TValorMultiple registro;
        const std::vector<int32_t> w = hi::Palabras(ajustes_);
        registro.EntrarValor(w.data(), 4, hi::kPalabrasAjustes, 0);
        if (!dialogoAjustes || !dialogoAjustes(&registro, definicion_[8], definicion_[7], definicion_[6])) return;
        // The dialog edits the words of value 0 in place. They are taken back only if they are
        // still 4 bytes wide and numerous enough; otherwise ajustes_ keeps what LeerConfiguracion
        // gave.
        registro.Posicionar(0);
        int tamanyo = 0, numero = 0;
        if (const auto* r = static_cast<const int32_t*>(registro.DamePuntero(&tamanyo, &numero));
            r && tamanyo == 4 && numero >= hi::kPalabrasAjustes)
            ajustes_ = hi::DePalabras(r);
    }
    EscribirFichero();
}

void TWMiExportarEH::CalcularPaginas() {
    // Begin and end take one entry each, so 6 times make 3 intervals and an odd last entry is
    // ignored. With one interval or none there is nothing to page: paginas_ is emptied and
    // EscribirFichero then sets no time limits.
    const int intervalos = static_cast<int>(pares_.size() / 2);
    if (intervalos <= 1) {
        paginas_.reset();
        NumIntervalos = 1;
        return;
    }
    paginas_ = fx::views::CalcularLimites(filas_.data(), NumFilas, pares_.data(), intervalos);
    NumIntervalos = static_cast<int>(paginas_->size());
}

void TWMiExportarEH::Agrupar(int nivel) {
    NivelAgrupacion = CambiarAgrupacion(nivel, NivelAgrupacion);
    if (nivel < 0) return;
    if (NivelAgrupacion >= 0 && NivelAgrupacion <= 3) {
        paginas_ = fx::views::LimitesPorNivel(filas_.data(), NumFilas, NivelAgrupacion);
        NumIntervalos = static_cast<int>(paginas_->size());
    } else if (NivelAgrupacion == 5) {
        CalcularPaginas();
    } else {
        // Level 4, like any value without a case above, means one single group, so the page index
        // has to return to 0 as well.
        paginas_.reset();
        NumIntervalos = 1;
        IntervaloActual = 0;
    }
}

void TWMiExportarEH::EscribirFichero() {
    // Without records the method ends before Guardar is reached.
    if (filas_.empty()) return;
    {
        fx::messages::Busy espera;
        // Comes before EventosVisibles, so that the rows are chosen from the list with the
        // settings already applied.
        hi::AplicarAjustes(lista_, ajustes_);
    }
    const bool trifasico = hi::Trifasico(ajustes_);
    EscritorTexto f;
    f << textoFichero(kTextoFecha) << (UnaColumna ? ' ' : Separador) << textoFichero(kTextoHora);
    f << Separador << celda(textoFichero(60026), Separador) << Separador << celda(textoFichero(60027), Separador);
    if (trifasico) f << Separador << celda(textoFichero(50103), Separador);
    for (int p : hi::FasesMostradas(ajustes_))
        f << Separador << celda(textoFichero(60027 + p), Separador);
    f.finLinea();

    // A table's page when it gave one; every event shown otherwise (of every interval).
    TTiempo desde, hasta;
    // The index is checked against paginas_ before it is used, and a page whose first row is
    // negative has no start time to look up. If one condition fails, desde and hasta stay unset
    // and acotar tells EventosVisibles not to limit by time.
    const bool acotar = HayEstado && paginas_ && IntervaloActual >= 0 &&
                        IntervaloActual < static_cast<int>(paginas_->size()) &&
                        (*paginas_)[static_cast<size_t>(IntervaloActual)].primero >= 0;
    if (acotar) {
        const fx::views::Limite& l = (*paginas_)[static_cast<size_t>(IntervaloActual)];
        desde = filas_[static_cast<size_t>(l.primero)];
        // The last row is held to the last record: with 100 records, a limit of 100 becomes 99.
        hasta = filas_[static_cast<size_t>(std::min(l.ultimo, NumFilas - 1))];
    }
    const fx::strings::Table& t = textosOutmill();
    CEvento e;
    for (int i : hi::EventosVisibles(lista_, ajustes_, acotar, desde, hasta)) {
        if (!lista_.DameEvento(i, e, false)) continue;
        // Text 62165, "Ok", stands for Otro, whose case leaves it unchanged.
        int categoria = 62165;
        switch (hi::CategoriaEvento(ajustes_, e, trifasico)) {
        case hi::Categoria::Sobretension: categoria = 62162; break;
        case hi::Categoria::Hueco: categoria = 62163; break;
        case hi::Categoria::Interrupcion: categoria = 62164; break;
        case hi::Categoria::Otro: break;
        }
        f << DameTextoTiempo(e.Inicio, -1, false, 0, false) << Separador << celda(textoFichero(categoria), Separador)
          << Separador << celda(fx::strings::utf8ToCp1252(hi::TextoDuracion(e, t)), Separador);
        const std::string v = celda(hi::TextoValores(e, SeparadorDecimal), Separador);
        if (trifasico) {
            f << Separador << v;
        } else {
            // Three fields whatever the phases shown, the value in its phase's column.
            const int columna = hi::ColumnaFase(ajustes_, e.Fase);
            // A column of 1 gives an empty field, the value and another empty field; a column
            // outside 0 to 2 leaves all three empty.
            for (int k = 0; k < 3; ++k)
                f << Separador << (k == columna ? v : std::string());
        }
        f.finLinea();
    }
    Guardar(f);
}

std::unique_ptr<TWExportarGenerica> CrearExportadorEH(const ContextoExportacion& contexto,
                                                      fx::views::ColumnasSeries& columnas) {
    return std::make_unique<TWMiExportarEH>(contexto, columnas);
}

const std::vector<fx::strings::Entry>& textosExportarEH() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The exporter's own entries come first, and a dialog text with an id already present
    // is dropped.
    static const std::vector<fx::strings::Entry> t = [] {
        std::vector<fx::strings::Entry> e = {
            {50103, "Phase III"},   {50560, "ms"},          {50574, "s"},
            {50575, "min"},         {50576, "h"},           {60026, "Event"},
            {60027, "Duration"},    {60028, "Phase 1"},     {60029, "Phase 2"},
            {60030, "Phase 3"},     {62162, "Overvoltage"}, {62163, "Sag"},
            {62164, "Interruption"}, {62165, "Ok"},
        };
        // The settings dialog's texts, but for those Outmill names otherwise.
        for (const fx::strings::Entry& x : fx::views::eventos::textosAjustesTablas())
            if (std::none_of(e.begin(), e.end(), [&](const fx::strings::Entry& y) { return y.id == x.id; }))
                e.push_back(x);
        return e;
    }();
    return t;
}

} // namespace fx::exportar

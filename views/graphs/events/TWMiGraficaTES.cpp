/*
 * Turns the series handed over in the lists into one set of samples, finds the voltage events in
 * it and charts them one at a time. Events live in lista. AplicarPropiedades reshapes that list by
 * the settings, derives tablas from it and then has the current event shown. CargarEvento copies
 * that event's rows into the chart and leaves its first row in primeraFila, from which point times
 * and extremes are later worked out. The index intervalo ties the parts together: lines, line
 * types and text rows all use the event it selects.
 */
#include "views/graphs/events/TWMiGraficaTES.h"

#include "platform/chart/propiedades.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "views/shared/eventsettings/TWConfigurarTES.h"

#include <algorithm>
#include <cmath>

namespace {

namespace c = fx::chart;
namespace ev = fx::graphs::eventos;
namespace pe = fx::views::eventos;
using ev::kSinValor;

// One format for the line labels and the text rows, so an event's start reads the same in both.
std::string hora(const TTiempo& t) {
    return t.ObtTexto(' ', '.', 0, 0, -1);
}

} // namespace

TWMiGraficaTES::TWMiGraficaTES(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_,
                               const fx::graphs::ListasEventos& l, DrivFlex* llamador_,
                               const fx::strings::Table& textos_)
    : TWGraficaMuestras(pe::Tipo::TES, owner, grafica_, servidor_, l, llamador_, textos_) {
    setObjectName(QStringLiteral("WMiGraficaTES"));
    numSeries = ev::kSeries;
    std::vector<ev::SerieTES> series;
    const int n = l.Valores != nullptr ? l.Valores->ObtNumArrays() : 0;
    // The lists run in parallel by k, except Etiquetas, which is flat: with six entries per
    // series, series 2 takes entries 12 to 17. Without Valores the loop does not run and the
    // window is built with no samples.
    for (int k = 0; k < n; ++k) {
        ev::SerieTES s;
        s.tiempos = fx::graphs::tiemposDe(l.Tiempos, k);
        s.valores = fx::graphs::doblesDe(l.Valores, k);
        s.intervalos = fx::graphs::doblesDe(l.Intervalos, k);
        s.tiemposRegistro = fx::graphs::tiemposDe(l.TiemposRegistro, k);
        // Six property entries per series.
        for (int j = 0; j < ev::kPropiedadesTES; ++j)
            s.propiedades[static_cast<size_t>(j)] =
                fx::graphs::doblesDe(l.Etiquetas, ev::kPropiedadesTES * k + j);
        series.push_back(std::move(s));
    }
    datos = ev::ConcatenarSeries(series);
    series.clear();
    numPuntos = static_cast<int>(datos.tiempos.size());
    GuardarTitulo(l.Nombres);
    TomarDrivers();
    const ev::NivelesTES niveles = ev::LeerNiveles(definicion);
    // Needs datos already joined, since the events are sought in the whole set of samples against
    // the three levels read from definicion.
    ev::CrearEventos(datos, niveles.sobretension, niveles.hueco, niveles.interrupcion, lista);
    InicializarExtremos();
    rotulos = {textos.text(60028), textos.text(60029), textos.text(60030)};

    CrearGrafica();
    EjeUnico();
    ConfigurarGrafica();
    AplicarColores();
    AplicarTiposLinea();
    AplicarColoresFondo();
    AplicarTiposPunto();
    PonerTitulos();
    LeerPropiedades();
    AplicarPropiedades(true);
    // The starting event is chosen only now because AplicarPropiedades(true) sets intervalo back
    // to 0 and works out numIntervalos, which EventoInicial takes. Done earlier, the choice would
    // be lost.
    if (longitudPrimera > 3) {
        intervalo = ev::EventoInicial(PalabrasSeleccion(0)[4], numIntervalos);
        HabilitarIntervalos();
    }
    Redibujar();
    TerminarConstruccion();
}

TWMiGraficaTES::~TWMiGraficaTES() = default;

void TWMiGraficaTES::GuardarTitulo(TValorMultiple* nombres) {
    if (nombres == nullptr || nombres->ObtNumArrays() == 0) return;
    Nombres = *nombres;
    std::string titulo = DameNombre(0);
    // Several series: what their names share after the variable's own, as "file.std)".
    if (Nombres.ObtNumArrays() > 1) {
        // For a name such as "V1 (file.std)" p is 2, and cutting at p + 2 drops the space and the
        // opening parenthesis but keeps the closing one. A name without " (" stays whole.
        const size_t p = titulo.find(" (");
        if (p != std::string::npos) titulo = titulo.substr(p + 2);
    }
    Nombres.DeleteAll();
    // The length passed is one more than the text's, to take in its terminating null.
    Nombres.EntrarValor(titulo.c_str(), 1, static_cast<int>(titulo.size()) + 1, 0x3000);
}

void TWMiGraficaTES::PonerTitulos() {
    const std::string titulo = DameNombre(0);
    setWindowTitle(QString::fromStdString(titulo));
    PEszset(hGrafica, c::kTitulo, titulo.c_str());
    std::string r;
    for (const std::string& x : rotulos)
        r += x + "\t";
    PEvset(hGrafica, c::kEtiquetasSeries, r.c_str(), static_cast<int>(rotulos.size()));
    PEszset(hGrafica, c::kSubtitulo, "");
    PEszset(hGrafica, c::kEtiquetaX, textos.text(62000).c_str());
}

// Does nothing without settings. With recargar the list itself is reshaped, compaction before the
// three-phase calculation, and the view returns to the first event; otherwise only phases, colours
// and tables are renewed. The tables are built from lista, so they must follow every change to it.
void TWMiGraficaTES::AplicarPropiedades(bool recargar) {
    const int32_t* a = Ajustes();
    if (a == nullptr) return;
    fx::messages::Busy espera;
    const pe::Disposicion& d = pe::disposicion(pe::Tipo::TES);
    lista.SetHisteresis(a[d.histeresis]);
    if (recargar) {
        if (a[d.compactar] != 0)
            lista.Compactar();
        else
            lista.Descompactar();
        lista.Trifasico = a[d.trifasicos] != 0;
        if (lista.Trifasico) lista.CalcularTrifasicos();
        intervalo = 0;
    }
    const ev::FasesVisibles f =
        ev::AplicarFases({a[pe::resaltar(0)], a[pe::resaltar(1)], a[pe::resaltar(2)]},
                         {a[pe::colorPunto(0)], a[pe::colorPunto(1)], a[pe::colorPunto(2)]}, colorFondo);
    PEvset(hGrafica, c::kSeriesVisibles, f.indices.data(), static_cast<int>(f.indices.size()));
    PEvset(hGrafica, c::kColoresSeries, f.colores.data(), 3);
    tablas = ev::PrepararEventos(datos, lista);
    numIntervalos = tablas.numIntervalos;
    // The inner max keeps the upper bound at 0 when there are no events; std::clamp with a bound
    // of -1 below its lower one would be undefined.
    intervalo = std::clamp(intervalo, 0, std::max(0, numIntervalos - 1));
    MarcarInicioFin();
    MostrarIntervalo();
}

// Returns false on an empty list, leaving e untouched. Otherwise intervalo is clamped into the
// list, so an index past the end gives the last event.
bool TWMiGraficaTES::EventoActual(CEvento& e) const {
    const int n = static_cast<int>(lista.DameNumeroEventos());
    if (n <= 0) return false;
    return lista.DameEvento(std::clamp(intervalo, 0, n - 1), e, false);
}

void TWMiGraficaTES::CargarEvento(int e) {
    const int64_t T = tablas.Filas();
    int64_t primera = 0, ultima = -1;
    // Each event owns two entries of filas, its first and last row, both inclusive: event 2 reads
    // entries 4 and 5, and rows 40 to 99 make 60 points. An index without a full pair keeps 0 and
    // -1, which gives no points.
    if (e >= 0 && 2 * static_cast<size_t>(e) + 1 < tablas.filas.size()) {
        primera = static_cast<int64_t>(tablas.filas[2 * static_cast<size_t>(e)]);
        ultima = std::min<int64_t>(static_cast<int64_t>(tablas.filas[2 * static_cast<size_t>(e) + 1]), T - 1);
    }
    // An empty view shows nothing rather than the last event it had.
    numPuntos = static_cast<int>(std::max<int64_t>(0, ultima - primera + 1));
    primeraFila = static_cast<int>(primera);
    const size_t n = static_cast<size_t>(numPuntos) * static_cast<size_t>(numSeries);
    InicializarExtremos();
    // The three columns of a row share its time: one serial date a row.
    std::vector<double> fechas;
    fechas.reserve(static_cast<size_t>(numPuntos));
    for (int r = 0; r < numPuntos; ++r)
        fechas.push_back(DameFechaSerial(tablas.Tiempo(0, primera + r), &desde, &hasta, &desde, &hasta));
    std::vector<double> xs, ys;
    xs.reserve(n);
    ys.reserve(n);
    // Both arrays are series-major: all the points of one column, then the next. The same dates
    // are therefore repeated for each column.
    for (int col = 0; col < numSeries; ++col) {
        xs.insert(xs.end(), fechas.begin(), fechas.end());
        for (int r = 0; r < numPuntos; ++r) {
            double y = tablas.Valor(col, primera + r);
            // Values closer to zero than 0.00001 are drawn, and counted in the extremes, as
            // exactly 0.
            if (std::fabs(y) < 0.00001) y = 0;
            ys.push_back(y);
            ActualizarExtremos(col, y);
        }
    }
    PEnset(hGrafica, c::kPuntos, numPuntos);
    PonerPasoTiempo();
    PEvset(hGrafica, c::kDatosX, xs.data(), static_cast<int>(n));
    PEvset(hGrafica, c::kDatosY, ys.data(), static_cast<int>(n));
    CEvento ev;
    const bool hay = EventoActual(ev);
    // The rows above follow e while the line types follow intervalo, so both must name the same
    // event. Phase 0 stands in when there is none.
    const std::array<int, 3> tipos = ev::TiposLineaFases(lista.Trifasico, hay ? ev.Fase : 0);
    PEvset(hGrafica, c::kTiposLinea, tipos.data(), 3);
}

// Takes p relative to the event shown: with several events and primeraFila at 40, point 5 is row
// 45. A row outside the table gives a default TTiempo.
TTiempo TWMiGraficaTES::TiempoPunto(int, int p) {
    const int64_t r = static_cast<int64_t>(numIntervalos >= 2 ? primeraFila : 0) + p;
    if (r < 0 || r >= tablas.Filas()) return TTiempo();
    return tablas.Tiempo(0, r);
}

// Rebuilds the extremes from the rows on show. Every column counts for the values, but the time
// range widens only at rows where series s has a value, so kSinValor gaps do not stretch it.
void TWMiGraficaTES::RecalcularExtremos(int s) {
    InicializarExtremos();
    const int64_t T = tablas.Filas();
    for (int col = 0; col < numSeries; ++col)
        for (int r = 0; r < numPuntos && primeraFila + r < T; ++r) {
            const double v = tablas.Valor(col, primeraFila + r);
            ActualizarExtremos(col, v);
            if (col == s && v != kSinValor) Ensanchar(tablas.Tiempo(col, primeraFila + r));
        }
}

void TWMiGraficaTES::MarcarInicioFin() {
    CEvento e;
    // All four vectors are cleared together, otherwise the lines of an earlier event would stay on
    // the chart.
    if (!EventoActual(e)) {
        // No event, no lines.
        for (int p : {c::kLineasVPosicion, c::kLineasVColor, c::kLineasVTipo, c::kLineasVTexto})
            PEvset(hGrafica, p, nullptr, 0);
        return;
    }
    const TTiempo fin = e.DameFinal();
    const double x[2] = {DameFechaSerial(e.Inicio, nullptr, nullptr, nullptr, nullptr),
                         DameFechaSerial(fin, nullptr, nullptr, nullptr, nullptr)};
    const int32_t colores[2] = {0x0A640A, 0x0A640A}, tipos[2] = {2, 2};
    const std::string rotulos_ = "|t" + hora(e.Inicio) + "\t|b" + hora(fin) + "\t";
    PEvset(hGrafica, c::kLineasVPosicion, x, 2);
    PEvset(hGrafica, c::kLineasVColor, colores, 2);
    PEvset(hGrafica, c::kLineasVTipo, tipos, 2);
    PEvset(hGrafica, c::kLineasVTexto, rotulos_.c_str(), 2);
}

// Appends two rows, cells parted by "|" and each row closed by a tab, and returns how many it
// added. With no event, texto is unchanged and the result is 0.
int TWMiGraficaTES::AnadirFilas(std::string& texto) {
    CEvento e;
    if (!EventoActual(e)) return 0;
    auto celda = [this](int id, double v) { return textos.text(id) + " " + fx::numbers::formatFixed(v, 1); };
    texto += celda(62149, e.ValorExtremo) + "|" + celda(62012, e.ValorMedio) + "|" +
             celda(62013, e.ValorPrevio) + "\t";
    // Types other than I, H and S fall back to the text 60026.
    const int nombre = e.Tipo == 'I' ? 62146 : e.Tipo == 'H' ? 62147 : e.Tipo == 'S' ? 62148 : 60026;
    const std::string fase = lista.Trifasico ? std::string("III") : "L" + std::to_string(e.Fase);
    // The duration loses its decimals without rounding: 12.9 shows as 12.
    texto += textos.text(nombre) + " (" + fase + ")|" + textos.text(62001) + ": " + hora(e.Inicio) + "|" +
             textos.text(62011) + " " + std::to_string(static_cast<long long>(std::trunc(e.Duracion))) + "\t";
    return 2;
}

bool TWMiGraficaTES::EjecutarDialogo() {
    TWConfigurarTES dialogo(this, &ajustes, textos);
    return dialogo.exec() == QDialog::Accepted;
}

// After OK the events are regrouped, so the view goes back to the first one. The chart is rebuilt
// and takes the focus again even when the dialog is cancelled.
void TWMiGraficaTES::Propiedades() {
    if (hGrafica == 0 || Ajustes() == nullptr) return;
    if (EjecutarDialogo()) {
        AplicarPropiedades(true);
        PonerTitulos();
    }
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    Repintar();
    if (QWidget* w = ventanaGrafica()) w->setFocus();
}

void TWMiGraficaTES::LiberarTrabajo() {
    tablas = {};
    datos = {};
    ajustes.DeleteAll();
}

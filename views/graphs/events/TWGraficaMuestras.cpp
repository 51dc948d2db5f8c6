/*
 * Common base of the event windows that plot samples: it sets up the chart, its axes and the
 * cursor annotation, and follows the window through its intervals. The constructor copies the
 * lists it needs, and the configuration methods pass the counts, colours and axis shares to the
 * chart. When the interval changes, its data is loaded first, then zoom, cursor and annotation are
 * brought in line with it. The extremes and the time range are shared state, reset by
 * InicializarExtremos and widened value by value, which the annotation then prints. For the list
 * and the text export, the window hands over records built from the selection instead of the
 * plotted data.
 */
#include "views/graphs/events/TWGraficaMuestras.h"

#include "framework/driver/Fabricas.h"
#include "platform/chart/propiedades.h"
#include "platform/messages.h"
#include "views/shared/ReglasEventos.h"
#include "views/shared/TablasTES.h"
#include "views/shared/eventsettings/AlmacenEventos.h"
#include "views/shared/RutinasVista.h"

#include <QAction>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

namespace c = fx::chart;
namespace ev = fx::graphs::eventos;
namespace pe = fx::views::eventos;
using ev::kSinValor;

// Starting value of a minimum, and negated that of a maximum, so the first ordinary sample
// replaces both.
constexpr double kMinimoInicial = 1.23456789e13;

// Sets all six fields to one value, giving a stamp beyond any real date: 32767 to start a search
// for the earliest, -32768 for the latest.
TTiempo tiempoExtremo(int16_t v) {
    TTiempo t;
    t.Anyo = t.Mes = t.Dia = t.Hora = t.Minuto = t.Segundo = v;
    return t;
}

std::string hora(const TTiempo& t) {
    return t.ObtTexto(' ', '.', 0, 0, -1);
}

} // namespace

TWGraficaMuestras::TWGraficaMuestras(pe::Tipo tipo, QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_,
                                     const fx::graphs::ListasEventos& l, DrivFlex* llamador_,
                                     const fx::strings::Table& textos_)
    : TWMarcoGrafica(owner, grafica_, servidor_, llamador_, textos_,
                     fx::graphs::PoliticaMarco{66, false, false, false}),
      tipoAjustes(tipo) {
    // These windows do not group.
    SinAgrupar();
    // A list that was not given leaves its member empty.
    if (l.Unidades != nullptr) Unidades = *l.Unidades;
    LeerDefinicionesYDecimales(l);
    if (l.Seleccion != nullptr) Seleccion = *l.Seleccion;
    longitudPrimera = static_cast<int>(PalabrasSeleccion(0).size());
    desde = tiempoExtremo(32767);
    hasta = tiempoExtremo(-32768);
}

TWGraficaMuestras::~TWGraficaMuestras() = default;

void TWGraficaMuestras::LeerDefinicionesYDecimales(const fx::graphs::ListasEventos& l) {
    // A value that is not finite becomes 0 instead of being dropped, since the definitions are
    // addressed by position. Truncation goes towards zero: 1.9 gives 1 and -1.9 gives -1.
    for (double x : fx::graphs::doblesDe(l.Definiciones, 0))
        definicion.push_back(std::isfinite(x) ? static_cast<int32_t>(std::trunc(x)) : 0);
    pasoTiempo_s = Definicion(2);
    if (l.Decimales != nullptr)
        for (int i = 0; i < l.Decimales->ObtNumArrays(); ++i) {
            // Only the first number of each array counts. An empty array still adds an entry, so
            // that index i remains series i.
            const std::vector<double> d = fx::graphs::doblesDe(l.Decimales, i);
            // A negative count is kept; the readout writes it with 0 decimals.
            decimales.push_back(d.empty() || !std::isfinite(d[0]) ? 0 : static_cast<int>(d[0]));
        }
}

void TWGraficaMuestras::ConfigurarGrafica() {
    const std::pair<int, int> antes[] = {{2115, numSeries}, {2120, numPuntos}, {2155, 1},
                                         {3269, 0},         {2335, 0},         {3242, 80},
                                         {3244, 80},        {3243, 80},        {2435, 1}};
    for (const auto& [p, v] : antes)
        PEnset(hGrafica, p, v);
    // The legend shrinks with the number of series: 0.95 for one, 0.87 for three, and the floor of
    // 0.6 from ten on.
    const float leyenda = std::max(0.6f, 0.95f - 0.04f * static_cast<float>(numSeries - 1));
    PEvset(hGrafica, c::kTamanyoLeyenda, &leyenda, 1);
    const std::pair<int, int> despues[] = {
        {2240, 0}, {2165, 0}, {2180, 0}, {2632, 0}, {3282, 3}, {3652, 1}, {3069, 1}, {3057, 0}, {3642, 0},
        {3210, 1}, {2605, 0}, {3231, 0}, {3232, 0}, {3205, 0}, {2170, 0}, {2600, 0}, {3233, 0}, {3234, 0},
        {2622, 1}, {2620, 0}, {2617, 2}, {3064, 0}, {2623, 0}, {3290, 1}, {3223, 1}, {3227, 0}, {3226, 0},
        {3228, 1}, {3016, 1}, {3017, 1}, {3018, 2}, {3100, 3}, {3032, 2}, {3046, 3}};
    for (const auto& [p, v] : despues)
        PEnset(hGrafica, p, v);
    // The limits read here are kept, and DameTextoPunto writes them back to every axis.
    PEvget(hGrafica, c::kMinimoY, &guardadoMinimo, 1);
    PEvget(hGrafica, c::kMaximoY, &guardadoMaximo, 1);
    PEnset(hGrafica, 3111, 1);
    // The same marker is set for both coordinates; ActualizarExtremos and Redibujar also treat
    // kSinValor as no value.
    PEvset(hGrafica, c::kSinDatoY, &kSinValor, 1);
    PEvset(hGrafica, c::kSinDatoX, &kSinValor, 1);
    const int32_t colores[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    // Held between 0 and 3, the size of the array; further series get no colour here.
    PEvset(hGrafica, c::kColoresSeries, colores, std::min(3, std::max(0, numSeries)));
}

// The axis must be made current first, because the properties set after it apply to the current
// axis.
void TWGraficaMuestras::ConfigurarEje(int eje, const std::string& unidad) {
    PEnset(hGrafica, c::kEjeActual, eje);
    PEnset(hGrafica, 3045, 1);
    PEnset(hGrafica, c::kEstiloEje, Definicion(0));
    std::string rotulo = unidad;
    // A unit starting with '?' leaves the axis without a label, and one starting with '%' keeps
    // two characters. DameTextoPunto reads this label back, so a change here shows in the cursor
    // text too.
    if (!rotulo.empty() && rotulo[0] == '?')
        rotulo.clear();
    else if (rotulo.size() > 1 && rotulo[0] == '%')
        rotulo.resize(2);
    PEszset(hGrafica, c::kEtiquetaY, rotulo.c_str());
}

// Gives each run of neighbouring series with the same unit its own axis, as high as its share of
// the series. Units V, V, A give the counts 2 and 1 and the shares 2/3 and 1/3. Only neighbours
// are joined: V, A, V takes three axes.
void TWGraficaMuestras::RepartirEjes() {
    std::vector<int32_t> cuentas;
    std::string u = DameUnidad(0);
    int enEje = 0;
    for (int s = 0; s < numSeries; ++s) {
        const std::string v = DameUnidad(s);
        if (s > 0 && !MismaUnidad(v, u)) {
            ConfigurarEje(static_cast<int>(cuentas.size()), u);
            cuentas.push_back(enEje);
            u = v;
            enEje = 0;
        }
        ++enEje;
    }
    // The loop closes a run only when the unit changes, so the last one is closed here. Without
    // series this still leaves one axis, with count 1 and share 1.
    ConfigurarEje(static_cast<int>(cuentas.size()), u);
    cuentas.push_back(std::max(1, enEje));
    numEjes = static_cast<int>(cuentas.size());
    std::vector<float> partes;
    for (const int32_t n : cuentas)
        partes.push_back(static_cast<float>(n) / static_cast<float>(std::max(1, numSeries)));
    PEvset(hGrafica, c::kProporcionEjes, partes.data(), numEjes);
    PEvset(hGrafica, c::kSeriesPorEje, cuentas.data(), numEjes);
}

// The alternative to RepartirEjes: all series share one axis, labelled with the unit of the first.
void TWGraficaMuestras::EjeUnico() {
    numEjes = 1;
    ConfigurarEje(0, DameUnidad(0));
    const float parte = 1.0f;
    const int32_t cuenta = numSeries;
    PEvset(hGrafica, c::kProporcionEjes, &parte, 1);
    PEvset(hGrafica, c::kSeriesPorEje, &cuenta, 1);
}

void TWGraficaMuestras::PonerPasoTiempo() {
    const double hueco = ev::PasoTiempoDias(pasoTiempo_s);
    PEvset(hGrafica, c::kAnchoHueco, &hueco, 1);
}

// Adds to each enabled button the interval it leads to, so the enabled states must be up to date
// before the call. The index counts from 0 and the text from 1: at index 2 of 5 intervals,
// Previous shows (2/5) and Next (4/5).
void TWGraficaMuestras::ActualizarSugerencias() {
    auto poner = [this](const char* nombre, int id, int numero) {
        QAction* a = findChild<QAction*>(QLatin1String(nombre));
        if (a == nullptr) return;
        std::string t = textos.text(id);
        if (a->isEnabled())
            t += " (" + std::to_string(numero) + "/" + std::to_string(ultimoIntervalo + 1) + ")";
        a->setToolTip(QString::fromStdString(t));
        a->setText(a->toolTip());
    };
    poner("Previous", 62018, intervalo);
    poner("Next", 62019, intervalo + 2);
}

void TWGraficaMuestras::InicializarExtremos() {
    // Both vectors get one entry per series; ActualizarExtremos ignores an index outside them.
    minimo.assign(static_cast<size_t>(std::max(0, numSeries)), kMinimoInicial);
    maximo.assign(minimo.size(), -kMinimoInicial);
    desde = tiempoExtremo(32767);
    hasta = tiempoExtremo(-32768);
}

void TWGraficaMuestras::ActualizarExtremos(int s, double y) {
    if (y == kSinValor || !std::isfinite(y) || s < 0 || static_cast<size_t>(s) >= minimo.size()) return;
    const size_t i = static_cast<size_t>(s);
    if (y < minimo[i]) minimo[i] = y;
    if (y > maximo[i]) maximo[i] = y;
}

// Two separate tests, not an else: after a reset the first stamp has to become both the start and
// the end.
void TWGraficaMuestras::Ensanchar(const TTiempo& t) {
    if (t < desde) desde = t;
    if (t > hasta) hasta = t;
}

void TWGraficaMuestras::LeerPropiedades() {
    pe::Defectos d;
    d.nivelS = Definicion(8);
    d.nivelH = Definicion(7);
    d.nivelI = Definicion(6);
    // Called without a buffer, PEvget answers how many entries there are; the chart's point types
    // replace the defaults only if all three can be read.
    if (PEvget(hGrafica, c::kTiposPunto, nullptr, 0) >= 3) PEvget(hGrafica, c::kTiposPunto, d.tiposPunto, 3);
    const std::vector<int32_t> primera = PalabrasSeleccion(0);
    // Without the registry the defaults serve in memory, so that the window and its dialog always have them.
    const pe::Lectura l = pe::leerPropiedades(tipoAjustes, d, primera);
    // The old settings go first, so that the list holds only the record just read.
    ajustes.DeleteAll();
    ajustes.EntrarValor(l.propiedades.data(), 4, static_cast<int>(l.propiedades.size()), 0);
}

// The result can be null, which RegistrosLista checks before using it.
int32_t* TWGraficaMuestras::Ajustes() {
    return pe::registroDe(&ajustes, pe::disposicion(tipoAjustes).longitud);
}

void TWGraficaMuestras::PonerTextoPunto() {
    std::string texto;
    const int filas =
        DameTextoPunto(texto, PEnget(hGrafica, c::kSerieCursor), PEnget(hGrafica, c::kPuntoCursor), 0);
    // A count of 0 with an empty text removes the annotation.
    PEvset(hGrafica, c::kAnotacionCursor, filas > 0 ? texto.c_str() : "", std::max(0, filas));
}

void TWGraficaMuestras::MostrarIntervalo() {
    CargarIntervalo(intervalo);
    ActualizarZoom(false, false);
    // The bounds first: Next is enabled, with its count, by the last index.
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    HabilitarIntervalos();
    PonerTextoPunto();
    ActualizarSugerencias();
}

// Builds the annotation from the bottom up: each step puts its row in front of the text so far.
// Cells are separated by '|', rows end with a tab, and the result is the number of rows, which
// must grow with each one added. It also has effects on the chart: it may move the cursor point,
// and it changes the current axis.
int TWGraficaMuestras::DameTextoPunto(std::string& texto, int s, int p, int) {
    const int cuenta = PEnget(hGrafica, c::kPuntos);
    texto = " | | \t";
    int filas = 1;
    if (numSeries <= 0) return filas;
    s = std::clamp(s, 0, numSeries - 1);
    // Without a division into intervals, the extremes of the series under the cursor are worked
    // out at this point.
    if (numIntervalos < 2) RecalcularExtremos(s);
    if (numSeries > 1 && PEnget(hGrafica, c::kModoCursor) != 0) {
        const std::string rotulo =
            static_cast<size_t>(s) < rotulos.size() ? rotulos[static_cast<size_t>(s)] : "";
        texto = " | " + textos.text(62009) + rotulo + " | \t" + texto;
        ++filas;
    }
    // Without points there is no time or value to show, only the rows of AnadirFilas.
    if (cuenta <= 0) {
        filas += AnadirFilas(texto);
        return filas;
    }
    if (p >= cuenta) {
        p = cuenta - 1;
        PEnset(hGrafica, c::kPuntoCursor, p);
    }
    p = std::max(0, p);
    texto = textos.text(62001) + " : " + hora(TiempoPunto(s, p)) + "|" + textos.text(62002) + " : " +
            hora(desde) + "|" + textos.text(62003) + " : " + hora(hasta) + "\t" + texto;
    ++filas;
    const size_t si = static_cast<size_t>(s);
    // A series without an entry of its own uses the decimals of the first, or 0 when there are
    // none.
    const int d = si < decimales.size() ? decimales[si] : decimales.empty() ? 0 : decimales[0];
    double v = kSinValor;
    // One cell of the chart, not the whole array, on every cursor move.
    if (!PEvgetcellEx(hGrafica, c::kDatosY, s, p, &v)) v = kSinValor;
    const bool hayUnidad = !(s < Unidades.ObtNumArrays() ? DameUnidad(s) : DameUnidad(0)).empty();
    std::string u = s < Unidades.ObtNumArrays() ? DameUnidad(s) : DameUnidad(0);
    std::vector<int32_t> porEje(static_cast<size_t>(std::max(1, numEjes)), 0);
    PEvget(hGrafica, c::kSeriesPorEje, porEje.data(), static_cast<int>(porEje.size()));
    // Selects the axis that holds series s, so that the label read next is its own.
    PEnset(hGrafica, c::kEjeActual,
           std::max(0, DameGrupo(s, porEje.data(), static_cast<int>(porEje.size()))));
    char eje[256] = {};
    PEszget(hGrafica, c::kEtiquetaY, eje, sizeof eje);
    const std::string rotulo = eje;
    // If the unit does not match the axis label, the label is shown instead, cut to 19 characters.
    if (!MismaUnidad(u, rotulo)) u = rotulo.substr(0, 19);
    const bool conUnidad = hayUnidad && !rotulo.empty() && (u.empty() || u[0] != '?');
    const std::string fin = conUnidad ? " (" + u + ")" : std::string();
    const size_t i = si < minimo.size() ? si : 0;
    texto = textos.text(62001) + " : " + FormatearValor(v, d) + fin + "|" + textos.text(62004) + " : " +
            FormatearValor(maximo.empty() ? kMinimoInicial : maximo[i], d) + fin + "|" + textos.text(62005) +
            " : " + FormatearValor(minimo.empty() ? kMinimoInicial : minimo[i], d) + fin + "\t" + texto;
    ++filas;
    filas += AnadirFilas(texto);
    // Restores the saved limits on all axes; the last one is left as the current axis.
    for (int e = 0; e < numEjes; ++e) {
        PEnset(hGrafica, c::kEjeActual, e);
        PEvset(hGrafica, c::kMinimoY, &guardadoMinimo, 1);
        PEvset(hGrafica, c::kMaximoY, &guardadoMaximo, 1);
    }
    return filas;
}

void TWGraficaMuestras::CargarGrafica(int32_t*) {}

void TWGraficaMuestras::Agrupar(int) {}

void TWGraficaMuestras::Redibujar() {
    if (hGrafica == 0) return;
    fx::messages::Busy espera;
    // With a single interval the data stays as it is, and only the titles and the image are
    // renewed.
    if (numIntervalos > 1) {
        redibujando = true;
        CargarIntervalo(intervalo);
        int s = PEnget(hGrafica, c::kSerieCursor), p = PEnget(hGrafica, c::kPuntoCursor);
        const int cuenta = PEnget(hGrafica, c::kPuntos);
        // The cursor follows to the last point of a shorter interval.
        if (p >= cuenta && cuenta > 0) PEnset(hGrafica, c::kPuntoCursor, cuenta - 1);
        if (p >= cuenta) p = cuenta - 1;
        p = std::max(0, p);
        double v = kSinValor;
        // If the cursor's series has no value at this point, the cursor goes to the first series
        // that has one there. If none has, it stays where it is.
        if (!PEvgetcellEx(hGrafica, c::kDatosY, s, p, &v) || v == kSinValor) {
            for (int k = 0; k < numSeries; ++k) {
                double w = kSinValor;
                if (PEvgetcellEx(hGrafica, c::kDatosY, k, p, &w) && w != kSinValor) {
                    PEnset(hGrafica, c::kSerieCursor, k);
                    PEnset(hGrafica, c::kPuntoCursor, p);
                    s = k;
                    break;
                }
            }
        }
        MarcarIntervalo();
        // A zoom belongs to the interval it was made in, so it is dropped before the new one is
        // shown.
        if (PEnget(hGrafica, c::kHayZoom) != 0) PEnset(hGrafica, c::kHayZoom, 0);
        ActualizarZoom(false, false);
        std::string texto;
        // Only now, because the text depends on the series and point settled above.
        const int filas = DameTextoPunto(texto, s, p, 0);
        PEvset(hGrafica, c::kAnotacionCursor, texto.c_str(), std::max(0, filas));
        ActualizarSugerencias();
        redibujando = false;
    }
    PonerTitulos();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    Repintar();
    if (QWidget* w = ventanaGrafica()) w->setFocus();
}

// One record for each selected element, carrying the current settings and interval. Elements with
// fewer than three words are left out, as all three are needed.
std::vector<std::vector<int32_t>> TWGraficaMuestras::RegistrosLista() {
    std::vector<std::vector<int32_t>> r;
    const int32_t* a = Ajustes();
    if (a == nullptr) return r;
    for (int e = 0; e < Seleccion.ObtNumArrays(); ++e) {
        const std::vector<int32_t> w = PalabrasSeleccion(e);
        if (w.size() < 3) continue;
        r.push_back(pe::registroGrafica(tipoAjustes, a, w[0], w[1], w[2], 0, intervalo));
    }
    return r;
}

// Unlike RegistrosLista, this needs no settings: a record is the three words, a 0 and the
// interval.
std::vector<std::vector<int32_t>> TWGraficaMuestras::RegistrosExportar() {
    std::vector<std::vector<int32_t>> r;
    for (int e = 0; e < Seleccion.ObtNumArrays(); ++e) {
        const std::vector<int32_t> w = PalabrasSeleccion(e);
        if (w.size() < 3) continue;
        r.push_back({w[0], w[1], w[2], 0, intervalo});
    }
    return r;
}

void TWGraficaMuestras::MostrarLista() {
    // With no records the plug-in is not called at all.
    const auto r = RegistrosLista();
    if (!r.empty()) Entregar(libTablas, "Gridmill.qlx", r);
}

void TWGraficaMuestras::ExportarTexto() {
    const auto r = RegistrosExportar();
    if (!r.empty()) Entregar(libExportar, "Outmill.qlx", r);
}

void TWGraficaMuestras::Imprimir() {
    QPrinter impresora(QPrinter::ScreenResolution);
    // Nothing is printed unless PedirImpresora agrees.
    if (PedirImpresora(impresora)) ImprimirEn(impresora);
}

void TWGraficaMuestras::ImprimirEn(QPrinter& impresora) {
    std::vector<int32_t> porEje(static_cast<size_t>(std::max(1, numEjes)), 0);
    PEvget(hGrafica, c::kSeriesPorEje, porEje.data(), static_cast<int>(porEje.size()));
    // The axis of the cursor's series, found before printing starts; a negative answer falls back
    // to axis 0.
    const int32_t eje = std::max(
        0, DameGrupo(PEnget(hGrafica, c::kSerieCursor), porEje.data(), static_cast<int>(porEje.size())));
    // After the page the point keeps an annotation of type 0, which draws nothing.
    ImprimirMarcado(impresora, [this, eje](const double* x, const double* y, int32_t tipo, bool) {
        // A null x means there is no point to mark: every array is then passed with count 0.
        const int32_t n = x != nullptr ? 1 : 0, negro = 0;
        PEvset(hGrafica, c::kAnotacionEje, &eje, n);
        PEvset(hGrafica, c::kAnotacionX, x, n);
        PEvset(hGrafica, c::kAnotacionY, y, n);
        PEvset(hGrafica, c::kAnotacionTipo, &tipo, n);
        PEvset(hGrafica, c::kAnotacionColor, &negro, n);
    });
}

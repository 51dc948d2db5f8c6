/*
 * Shows a three-phase record of voltage events in one of three windows picked by the kind: values
 * against time, against a scaled duration axis, or against seconds under a tolerance curve.
 * LeerListas flattens the incoming lists into arrays with one running record index, and
 * CrearEventos turns them into the event list. From there CargarEventos writes the events into X,
 * Y and the labels, CopiarIntervalo hands one interval of them to the chart, and the readout reads
 * the chart back. X, Y and Yeventos hold three runs of N records, one per phase. The settings must
 * be read before AplicarPropiedades, which draws events only when Ajustes returns a record.
 */
#include "views/graphs/events/TWMiGraficaEventos.h"

#include "views/graphs/events/TWConfigurarED.h"
#include "views/graphs/TextosPlotmill.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "platform/chart/propiedades.h"
#include "platform/messages.h"
#include "views/shared/eventsettings/AlmacenEventos.h"
#include "views/shared/eventsettings/TWConfigurarCBEMA.h"
#include "views/shared/eventsettings/TWConfigurarEH.h"
#include "views/shared/CurvasTolerancia.h"
#include "views/shared/RutinasVista.h"

#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace fx::graphs {

// Built on the first call and kept until the program ends, so the reference can be held. The ids
// are the ones passed to textos.text further down, 62000 for the time axis label for example, so
// both sides have to change together.
const std::vector<fx::strings::Entry>& textosVentanasEventos() {
    static const std::vector<fx::strings::Entry> t = {
        {50001, "MULTIGRAPHIC"},       {60026, "Event"},
        {kTextoAviso, "Warning"},
        {62009, "Selected Variable: "}, {62018, "Previous interval"},
        {62019, "Next interval"},      {62146, "Interruption"},
        {62147, "Sag"},                {62148, "Overvoltage"},
        {62149, "Value (% Vn):"},
        {50014, "EVENTS HISTORY"},     {50058, "Months"},
        {50059, "Weeks"},              {50060, "Days"},
        {50061, "Hours"},              {50064, "Default"},
        {60028, "Phase 1"},            {60029, "Phase 2"},
        {60030, "Phase 3"},            {62000, "Date of sample"},
        {62001, "Act"},                {62002, "From"},
        {62003, "To"},                 {62004, "Maximum"},
        {62005, "Minimum"},            {62010, "Phase: "},
        {62011, "Duration (ms): "},    {62012, "Average (% Vn): "},
        {62013, "Previous (% Vn): "},  {62133, "Seconds"},
        {62137, "Duration"},           {62129, "Properties for events duration graph"},
        {62131, "Intervals"},          {62132, "Miliseconds"},
        {62134, "Minutes"},            {62135, "Hours"},
        {62136, "Days"},               {33006, "&New"},
        {33007, "&Modify"},            {33008, "&Delete"},
        {45003, "Error reading intervals file. No intervals loaded."},
        {45004, "There aren't intervals. At least one is required."},
        {45005, "There are one or more incorrect intervals. First value must be lower than second value."},
        {45006, "Two or more consecutive intervals are incompatible. Every interval must be greater than previous "
                "interval."},
    };
    return t;
}

} // namespace fx::graphs

namespace {

namespace c = fx::chart;
namespace ev = fx::graphs::eventos;
namespace pe = fx::views::eventos;
using ev::kSinValor;

// Start value of the running extremes: the minimum starts at plus and the maximum at minus this
// number, so the first real value replaces both. A series without values keeps a minimum above its
// maximum.
constexpr double kMinimoInicial = 1.23456789e13;
constexpr int kTransformar = 10022;
// Serial dates count in days, so a duration in milliseconds is divided by this before it is added
// to one.
constexpr int kMilisegundosDia = 86400000;
// Must stay above zero because a logarithmic axis has no zero, and below the 0.001 s where that
// axis starts, which leaves such a record outside the plot.
constexpr double kSinDuracion = 0.0001; // [s] x of a record without a shown event on the logarithmic axis

// The exact comparison works because gaps are filled with this very constant and not with a
// computed value.
bool valido(double v) {
    return v != kSinValor && std::isfinite(v);
}

// Every entry's time stamps one after another.
std::vector<TTiempo> tiemposDe(TValorMultiple* lista) {
    // A null list gives an empty vector, so callers need no check of their own.
    std::vector<TTiempo> t;
    for (int i = 0; lista != nullptr && i < lista->ObtNumArrays(); ++i) {
        const std::vector<TTiempo> e = fx::graphs::tiemposDe(lista, i);
        t.insert(t.end(), e.begin(), e.end());
    }
    return t;
}

// Puts the first entry of origen into destino as many times as asked, for lists looked up by
// series when all series share one entry. An empty or null origen leaves destino as it was. The
// pointer is taken once and used through the loop, so the two lists must be different objects.
void copiarPrimera(TValorMultiple& destino, TValorMultiple* origen, int veces) {
    if (origen == nullptr || origen->ObtNumArrays() == 0) return;
    origen->Posicionar(0);
    int t = 0, n = 0;
    const void* p = origen->DamePuntero(&t, &n);
    for (int i = 0; i < veces; ++i)
        destino.EntrarValor(p, t, n, origen->DameTipo());
}

// Gives a time with the same number in all its fields. With 32767 it lies after any real time and
// with -32768 before any, which makes the pair usable as seeds for a search of the first and last
// time.
TTiempo tiempoExtremo(int16_t v) {
    TTiempo t;
    t.Anyo = t.Mes = t.Dia = t.Hora = t.Minuto = t.Segundo = t.Milisegundo = v;
    return t;
}

} // namespace

// The kind fixes three flags for the life of the window: ED sets duracion, CBEMA sets curva, and
// either one sets ejeDuracion. With EH all three are false and x holds serial dates.
TWMiGraficaEventos::TWMiGraficaEventos(pe::Tipo tipo_, QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_,
                                       const fx::graphs::ListasEventos& l, DrivFlex* llamador_,
                                       const fx::strings::Table& textos_)
    : TWMarcoGrafica(owner, grafica_, servidor_, llamador_, textos_,
                     fx::graphs::PoliticaMarco{tipo_ == pe::Tipo::EH ? 50 : 53, true, tipo_ == pe::Tipo::CBEMA, true}),
      tipo(tipo_), duracion(tipo_ == pe::Tipo::ED), curva(tipo_ == pe::Tipo::CBEMA), ejeDuracion(duracion || curva) {
    setObjectName(duracion ? QStringLiteral("WMiGraficaED")
                           : curva ? QStringLiteral("WMiGraficaCBEMA") : QStringLiteral("WMiGraficaEH"));
    // Has to come first, as it sets N, the times, the phases, the interval list and the definition
    // that the following steps rely on.
    LeerListas(l);
    numSeries = ev::kSeries;
    numPuntos = N;
    nivel = CambiarAgrupacion(ev::kDefecto, nivel);
    tabla = ev::TablaIntervalos(intervalos, tiempos);
    // The list holds a start and an end per interval, so six times make three intervals. The count
    // never drops below one, and an empty table means a single interval over the whole data.
    numIntervalos = std::max(1, static_cast<int>(intervalos.size() / 2));
    if (tabla.empty()) numIntervalos = 1;
    ultimoIntervalo = numIntervalos - 1;
    if (l.Seleccion != nullptr) Seleccion = *l.Seleccion;
    TomarDrivers();
    CrearEventos();
    // The extremes need their seeds before the loop below feeds values into them.
    InicializarExtremos();

    CrearGrafica();
    const std::vector<int32_t> primera = PalabrasSeleccion(0);
    // A first selection entry long enough to carry the caller's state decides, further down,
    // whether the grouping and the interval come from that entry or from the chart driver.
    estadoLlamador = primera.size() >= static_cast<size_t>(pe::registro::kPalabrasEstado);
    // The records' magnitudes and start times as the chart's arrays.
    Y.assign(static_cast<size_t>(3 * N), kSinValor);
    serial.assign(Y.size(), 0.0);
    for (int s = 0; s < 3; ++s)
        for (int j = 0; j < N; ++j) {
            // Phase s and record j sit at s * N + j: with four records, the second record of phase
            // 2 is element 1 * 4 + 1 = 5.
            Y[static_cast<size_t>(s * N + j)] = valores[static_cast<size_t>(s)][static_cast<size_t>(j)];
            ActualizarExtremos(Y[static_cast<size_t>(s * N + j)], s);
            serial[static_cast<size_t>(s * N + j)] =
                DameFechaSerial(tiempos[static_cast<size_t>(j)], &primero, &ultimo, &primero, &ultimo);
        }
    Yeventos = Y;
    // The duration window's x values come with the events.
    X = duracion ? std::vector<double>(Y.size(), kSinValor) : curva ? std::vector<double>(Y.size(), kSinDuracion) : serial;
    // One vertical axis: the three phases share their unit.
    numEjes = 1;
    // The axis properties that follow act on the axis selected here.
    PEnset(hGrafica, c::kEjeActual, 0);
    PEnset(hGrafica, 3045, 1);
    PEnset(hGrafica, c::kEstiloEje, definicion.empty() ? 0 : definicion[0]);
    const std::string unidad = DameUnidad(0);
    PEszset(hGrafica, c::kEtiquetaY, unidad.c_str());
    // A single axis takes all three series and the full height.
    const int32_t porEje = 3;
    const float parte = 1.0f;
    PEvset(hGrafica, c::kSeriesPorEje, &porEje, 1);
    PEvset(hGrafica, c::kProporcionEjes, &parte, 1);
    ConfigurarGrafica();
    AplicarTiposLinea();
    AplicarColoresFondo();
    PonerTitulos();
    // After ConfigurarGrafica, because the default point types are read back from the chart.
    LeerPropiedades();
    AplicarPropiedades(true);
    Mostrar();

    // Without the caller's state the level comes from property 3 of the chart driver. If that call
    // fails, n is put back to the current level.
    if (!estadoLlamador) {
        int n = nivel;
        if (grafica != nullptr && grafica->GetProperty(0, 3, &n) < 0) n = nivel;
        Agrupar(n);
    } else {
        // With the caller's state the direction is reversed: the level is taken from the entry and
        // written to the driver.
        nivel = CambiarAgrupacion(primera[pe::registro::kAgrupacion], nivel);
        if (grafica != nullptr) grafica->SetProperty(0, 3, nivel);
        Agrupar(nivel);
        // The stored interval is applied only after Agrupar, which sets the number of intervals
        // and chooses an interval itself. A stored 7 with four intervals becomes 3, the last valid
        // index.
        if (primera.size() > static_cast<size_t>(pe::registro::kIntervalo)) {
            intervalo = std::clamp(primera[pe::registro::kIntervalo], 0, std::max(0, numIntervalos - 1));
            HabilitarIntervalos();
            Redibujar();
        }
    }
    TerminarConstruccion();
}

TWMiGraficaEventos::~TWMiGraficaEventos() = default;

// Brings all lists to one record index r, so that tiempos[r], each label row at r and the value of
// the record's phase at r describe the same event. A record missing from a label list keeps
// kSinValor there.
void TWMiGraficaEventos::LeerListas(const fx::graphs::ListasEventos& l) {
    // The values of every entry, one running record index.
    std::vector<double> todos;
    if (l.Valores != nullptr)
        for (int i = 0; i < l.Valores->ObtNumArrays(); ++i) {
            const std::vector<double> v = fx::graphs::doblesDe(l.Valores, i);
            todos.insert(todos.end(), v.begin(), v.end());
        }
    N = static_cast<int>(todos.size());
    const size_t n = todos.size();
    // Labels come four entries per series (duration, phase, average, previous).
    for (auto& e : etiquetasOriginales)
        e.assign(n, kSinValor);
    if (l.Etiquetas != nullptr) {
        // Offset of the current series within the running index. With two series of five and three
        // records, entries 0 to 3 fill records 0 to 4 and entries 4 to 7 fill records 5 to 7.
        size_t desplazamiento = 0;
        for (int k = 0; k < l.Etiquetas->ObtNumArrays(); ++k) {
            const std::vector<double> v = fx::graphs::doblesDe(l.Etiquetas, k);
            auto& destino = etiquetasOriginales[static_cast<size_t>(k % 4)];
            // The second condition drops labels beyond the last value, so a label list that is too
            // long cannot write past the end.
            for (size_t j = 0; j < v.size() && desplazamiento + j < n; ++j)
                destino[desplazamiento + j] = v[j];
            // Moves on only after the fourth entry of a series, by that entry's length, so the
            // four entries of one series have to be equally long.
            if (k % 4 == 3) desplazamiento += v.size();
        }
    }
    etiquetas = etiquetasOriginales;
    for (auto& v : valores)
        v.assign(n, kSinValor);
    // Each value goes to the series of its phase label and the other two keep kSinValor: phase 2
    // writes valores[1] only. A record whose phase is not 1 to 3 gets no value in any series.
    for (size_t i = 0; i < n; ++i) {
        const double f = etiquetasOriginales[1][i];
        // A NaN or an infinity must not reach the conversion to int, whose result would be
        // undefined.
        if (!std::isfinite(f)) continue;
        const int fase = static_cast<int>(f);
        if (fase >= 1 && fase <= 3) valores[static_cast<size_t>(fase - 1)][i] = todos[i];
    }
    tiempos = tiemposDe(l.Tiempos);
    // A record without its start takes the last one known, so the time order holds.
    tiempos.resize(n, tiempos.empty() ? TTiempo() : tiempos.back());
    tiempos.resize(n);
    // Three copies, so that looking up the unit by series finds one for each phase.
    copiarPrimera(Unidades, l.Unidades, 3);
    if (l.Nombres != nullptr && l.Nombres->ObtNumArrays() > 0) {
        TValorMultiple nombres;
        copiarPrimera(nombres, l.Nombres, 1);
        // DameNombre works on the member, so the raw name is put there first and replaced below by
        // the final one.
        Nombres = nombres;
        std::string nombre = DameNombre(0);
        if (l.Nombres->ObtNumArrays() > 1) {
            const size_t p = nombre.find(" (");
            if (p != std::string::npos) nombre = nombre.substr(p + 2);
        }
        Nombres.DeleteAll();
        // The length includes the terminating zero of the string.
        Nombres.EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size()) + 1, 0x2000);
    }
    if (l.Definiciones != nullptr && l.Definiciones->ObtNumArrays() > 0) {
        const std::vector<double> d = fx::graphs::doblesDe(l.Definiciones, 0);
        for (double x : d)
            definicion.push_back(std::isfinite(x) ? static_cast<int32_t>(x) : 0);
    }
    // Padding to nine words with zeros lets the rest of the class read elements 0 and 6 to 8
    // without checking the size.
    definicion.resize(std::max<size_t>(definicion.size(), 9), 0);
    intervalos = tiemposDe(l.Intervalos);
}

// Fills the event list from the records that have a usable phase, value and duration, leaving out
// the others. The thresholds are stored in tenths, so a word of 900 stands for 90.0 when the event
// is classified.
void TWMiGraficaEventos::CrearEventos() {
    const double o = definicion[8] * 0.1, s = definicion[7] * 0.1, i = definicion[6] * 0.1;
    for (size_t r = 0; r < static_cast<size_t>(N); ++r) {
        const double f = etiquetasOriginales[1][r];
        if (!std::isfinite(f)) continue;
        const int fase = static_cast<int>(f);
        if (fase < 1 || fase > 3) continue;
        const double v = valores[static_cast<size_t>(fase - 1)][r];
        // The sign carries the state of the event: -250 is entered as 250 ms with the completeness
        // flag 0, and 250 with the flag 1. CargarEventos writes the sign back the same way.
        const double d = etiquetasOriginales[0][r];
        if (!std::isfinite(v) || !std::isfinite(d)) continue;
        lista.AnadirEvento(tiempos[r], std::fabs(d), static_cast<uint8_t>(fase),
                           static_cast<uint8_t>(ev::TipoEvento(v, o, s, i)), etiquetasOriginales[3][r],
                           etiquetasOriginales[2][r], v, d >= 0 ? 1 : 0);
    }
}

// Seeds the limits crosswise, the first time at the latest and the last time at the earliest
// possible, so any record moves both.
void TWMiGraficaEventos::InicializarExtremos() {
    primero = tiempoExtremo(32767);
    ultimo = tiempoExtremo(-32768);
    minimo.fill(kMinimoInicial);
    maximo.fill(-kMinimoInicial);
}

// Gaps and series numbers outside 0 to 2 are ignored, which lets callers pass every cell of an
// array without looking at it.
void TWMiGraficaEventos::ActualizarExtremos(double v, int s) {
    if (!valido(v) || s < 0 || s > 2) return;
    minimo[static_cast<size_t>(s)] = std::min(minimo[static_cast<size_t>(s)], v);
    maximo[static_cast<size_t>(s)] = std::max(maximo[static_cast<size_t>(s)], v);
}

// Covers all N records, whereas CopiarIntervalo leaves behind the extremes of the interval it
// loads. The same members hold both results, so the last call decides what the readout shows.
void TWMiGraficaEventos::CalcularExtremos() {
    InicializarExtremos();
    for (int s = 0; s < 3; ++s)
        for (int j = 0; j < N; ++j)
            ActualizarExtremos(Y[static_cast<size_t>(s * N + j)], s);
    for (const TTiempo& t : tiempos) {
        if (t < primero) primero = t;
        if (t > ultimo) ultimo = t;
    }
}

// Sets the fixed look of the chart in two tables common to the three kinds, then lets the kind
// override parts of it. The order counts: property 3018 is set to 2 in the table and back to 0 for
// the windows with a duration axis.
void TWMiGraficaEventos::ConfigurarGrafica() {
    const std::pair<int, int> enteros1[] = {{2115, numSeries}, {2120, numPuntos}, {2155, 1}, {3269, 0}, {2335, 0},
                                            {3242, 80}, {3244, 80}, {3243, 80}, {2435, 1}};
    for (const auto& [p, v] : enteros1)
        PEnset(hGrafica, p, v);
    const float leyenda = 0.95f;
    PEvset(hGrafica, c::kTamanyoLeyenda, &leyenda, 1);
    const std::pair<int, int> enteros2[] = {
        {2240, 0}, {2165, 0}, {2180, 0}, {2632, 0}, {3282, 3}, {3652, 1}, {3069, 1}, {3057, 0}, {3642, 3},
        {3210, 1}, {2605, 1}, {3231, 1}, {3232, 1}, {3205, 0}, {2170, 0}, {2600, 0}, {3233, 0}, {3234, 0},
        {2622, 1}, {2620, 0}, {2617, 2}, {3064, 0}, {3416, 1}, {2623, 0}, {3290, 1}, {3223, 1}, {3227, 1},
        {3226, 1}, {3016, 1}, {3017, 1}, {3018, 2}, {3100, 3}, {3032, 2}, {3046, 3}, {3111, 1}};
    for (const auto& [p, v] : enteros2)
        PEnset(hGrafica, p, v);
    if (ejeDuracion) {
        PEnset(hGrafica, 3228, 1);
        PEnset(hGrafica, 3208, 0);
        PEnset(hGrafica, 3018, 0);
    }
    if (curva) {
        // Durations in seconds on a logarithmic axis from 1 ms, magnitudes from just below 0 %.
        PEnset(hGrafica, c::kModoCursor, 3);
        // Mode 1 goes with a minimum alone and leaves the upper end to the chart. The duration
        // window below uses mode 3 and gives both ends.
        PEnset(hGrafica, c::kEscalaManualX, 1);
        const double desde = 0.001, abajo = -0.0001;
        PEvset(hGrafica, c::kMinimoX, &desde, 1);
        PEnset(hGrafica, c::kEjeActual, 0);
        PEnset(hGrafica, c::kEscalaManualY, 1);
        PEvset(hGrafica, c::kMinimoY, &abajo, 1);
        PEnset(hGrafica, c::kEscalaX, 2);
    }
    if (duracion) {
        // Durations run 0 to 1000 on a fixed x axis, with room for the mark of the longest event at its end.
        PEnset(hGrafica, c::kEscalaManualX, 3);
        const double desde = 0.0, hasta = ev::kFinEjeDuracion + ev::kMargenEjeDuracion;
        PEvset(hGrafica, c::kMinimoX, &desde, 1);
        PEvset(hGrafica, c::kMaximoX, &hasta, 1);
    }
    // The chart leaves out points equal to this value, so it has to be the constant that fills the
    // gaps in X and Y.
    PEvset(hGrafica, c::kSinDatoY, &kSinValor, 1);
    PEvset(hGrafica, c::kSinDatoX, &kSinValor, 1);
    const int32_t tipos[3] = {3, 5, 7};
    PEvset(hGrafica, c::kTiposPunto, tipos, 3);
    // The low byte is red, as in the brightness sum of DibujarDuraciones, so phases 1 to 3 start
    // as red, green and blue until AplicarFases sets the chosen colours.
    const int32_t colores[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    PEvset(hGrafica, c::kColoresSeries, colores, 3);
    // Each label ends in a tab, the last one too.
    const std::string rotulos = textos.text(60028) + "\t" + textos.text(60029) + "\t" + textos.text(60030) + "\t";
    PEvset(hGrafica, c::kEtiquetasSeries, rotulos.c_str(), numSeries);
}

// The subtitle appears only with two or more intervals and counts from one: level 2 with the
// second of seven intervals reads "Days (2/7)". Level 4 has no name, so only the numbers are
// shown. It depends on nivel, intervalo and numIntervalos, which must be up to date before the
// call.
void TWMiGraficaEventos::PonerTitulos() {
    const std::string nombre = DameNombre(0);
    setWindowTitle(QString::fromStdString(nombre));
    PEszset(hGrafica, c::kTitulo, nombre.c_str());
    std::string sub;
    if (numIntervalos >= 2) {
        static constexpr int kNombres[] = {50058, 50059, 50060, 50061, 0, 50064};
        const int id = nivel >= 0 && nivel <= 5 ? kNombres[nivel] : 0;
        sub = (id != 0 ? textos.text(id) : std::string()) + " (" + std::to_string(intervalo + 1) + "/" +
              std::to_string(numIntervalos) + ")";
    }
    PEszset(hGrafica, c::kSubtitulo, sub.c_str());
    PEszset(hGrafica, c::kEtiquetaX, ejeDuracion ? "" : textos.text(62000).c_str());
}

// Builds the defaults from the levels in the definition and the point types in the chart, then
// lets the first selection entry decide the settings. When the reading yields no record, ajustes
// stays empty.
void TWMiGraficaEventos::LeerPropiedades() {
    pe::Defectos d;
    d.nivelS = definicion[8];
    d.nivelH = definicion[7];
    d.nivelI = definicion[6];
    int32_t tipos[3] = {3, 5, 7};
    // The first call passes no buffer and only asks for the element count, so the array is read
    // only when the chart holds at least three.
    if (PEvget(hGrafica, c::kTiposPunto, nullptr, 0) >= 3) PEvget(hGrafica, c::kTiposPunto, tipos, 3);
    std::copy(std::begin(tipos), std::end(tipos), d.tiposPunto);
    const std::vector<int32_t> primera = PalabrasSeleccion(0);
    const pe::Lectura l = pe::leerPropiedades(tipo, d, primera);
    ajustes.DeleteAll();
    if (!l.registro) return;
    ajustes.EntrarValor(l.propiedades.data(), 4, static_cast<int>(l.propiedades.size()), 0);
}

// Callers test the result for null before indexing it. Fetch it again after ajustes has been
// refilled instead of keeping it.
int32_t* TWMiGraficaEventos::Ajustes() {
    return pe::registroDe(&ajustes, pe::disposicion(tipo).longitud);
}

// Applies the settings in a fixed order and ends by loading the interval, since the chart sees a
// change in X or Y only through CopiarIntervalo. With recargar the event list is also compacted or
// expanded again, which is needed only when the settings themselves may have changed.
void TWMiGraficaEventos::AplicarPropiedades(bool recargar) {
    if (const int32_t* a = Ajustes()) {
        DibujarUmbrales(a);
        if (curva) DibujarDuraciones(a);
        AplicarFases(a);
        CargarEventos(a, recargar);
        // After CargarEventos, because the duration lines of the history window are built from the
        // Y and the labels it has just rewritten.
        if (!duracion) DibujarDuraciones(a);
        CopiarIntervalo(intervalo);
    }
    if (ejeDuracion)
        PEnset(hGrafica, c::kModoPuntos, curva ? 2 : 1);
    else
        PEnset(hGrafica, c::kModoPuntos, PEnget(hGrafica, c::kPuntos) == 1 ? 4 : 0);
}

// Gathers the thresholds that are switched on into parallel arrays of equal length, one element
// per line. With none switched on, the calls go out with a count of zero.
void TWMiGraficaEventos::DibujarUmbrales(const int32_t* a) {
    std::vector<double> v;
    std::vector<int32_t> colores, tipos;
    // Each row gives the positions in the settings of the show flag, the level in tenths, the line
    // type and the colour index.
    const int lineas[3][4] = {{pe::kVerS, pe::kUmbralS, pe::kTipoLineaS, pe::kColorLineaS},
                              {pe::kVerH, pe::kUmbralH, pe::kTipoLineaH, pe::kColorLineaH},
                              {pe::kVerI, pe::kUmbralI, pe::kTipoLineaI, pe::kColorLineaI}};
    for (const auto& l : lineas) {
        if (a[l[0]] == 0) continue;
        v.push_back(a[l[1]] * 0.1);
        tipos.push_back(a[l[2]]);
        colores.push_back(ev::ColorTabla(a[l[3]]));
    }
    const std::string rotulos = ev::EtiquetasUmbrales(v);
    const int32_t n = static_cast<int32_t>(v.size());
    PEszset(hGrafica, 3054, "xxxxxxx");
    PEvset(hGrafica, c::kLineasHValor, v.data(), n);
    PEvset(hGrafica, c::kLineasHColor, colores.data(), n);
    PEvset(hGrafica, c::kLineasHTipo, tipos.data(), n);
    PEvset(hGrafica, c::kLineasHTexto, rotulos.c_str(), n);
}

// A phase that is switched off is left out of the visible series and also takes the background
// colour, while its point type stays as the chart had it.
void TWMiGraficaEventos::AplicarFases(const int32_t* a) {
    int32_t colores[3] = {colorFondo, colorFondo, colorFondo};
    int32_t tipos[3] = {3, 5, 7};
    if (PEvget(hGrafica, c::kTiposPunto, nullptr, 0) >= 3) PEvget(hGrafica, c::kTiposPunto, tipos, 3);
    std::vector<int32_t> mostradas;
    for (int f = 0; f < 3; ++f) {
        if (a[pe::resaltar(f)] == 0) continue;
        colores[f] = ev::ColorTabla(a[pe::colorPunto(f)]);
        tipos[f] = a[pe::tipoPunto(f)];
        mostradas.push_back(f);
    }
    PEvset(hGrafica, c::kSeriesVisibles, mostradas.data(), static_cast<int32_t>(mostradas.size()));
    PEvset(hGrafica, c::kColoresSeries, colores, 3);
    PEvset(hGrafica, c::kTiposPunto, tipos, 3);
}

// Rebuilds X, Y, Yeventos and the labels from the event list under the settings in a. Changes made
// by compacting or by joining phases live in the list, so a call without recargar repeats the last
// result for them.
void TWMiGraficaEventos::CargarEventos(const int32_t* a, bool recargar) {
    fx::messages::Busy espera;
    const pe::Disposicion& d = pe::disposicion(tipo);
    // A negative position in the layout means that this kind has no such setting, so each position
    // is tested before it indexes a.
    lista.SetHisteresis(d.histeresis >= 0 ? a[d.histeresis] : 0);
    if (recargar) {
        if (d.compactar >= 0 && a[d.compactar] != 0)
            lista.Compactar();
        else
            lista.Descompactar();
        // Three-phase events are computed after the compacting choice, so they are formed from the
        // list as it will be shown.
        trifasico = d.trifasicos >= 0 && a[d.trifasicos] != 0;
        if (trifasico) lista.CalcularTrifasicos();
        lista.Trifasico = trifasico;
    }
    double mayor = 0;
    // The longest duration over the three phases is needed before any event is placed, because the
    // class lines and PosicionDuracion share it as their scale.
    if (duracion) {
        for (int f = 0; f < 3; ++f)
            mayor = std::max(mayor, lista.DameDuracionMaxima(f));
        clases.clear();
        std::string error;
        // Events shown as none for want of the file would read as a week without events: said once.
        if (!fx::views::fxr::LeerIntervalos(clases, &error)) {
            clases.clear();
            // The message appears only when it differs from the one of the previous load. Without
            // this every redraw would show it again.
            if (error != avisoClases)
                fx::messages::show(error, textos.text(fx::graphs::kTextoAviso), fx::messages::Kind::Warning);
        }
        avisoClases = error;
        const ev::LineasClases l = ev::DibujarClases(clases, mayor);
        const int32_t n = static_cast<int32_t>(l.posiciones.size());
        // Red 10, green 100 and blue 10, a dark green for all the class lines.
        const std::vector<int32_t> colores(l.posiciones.size(), 10 | (100 << 8) | (10 << 16));
        const std::vector<int32_t> tipos(l.posiciones.size(), 2);
        PEvset(hGrafica, c::kLineasVPosicion, l.posiciones.data(), n);
        PEvset(hGrafica, c::kLineasVColor, colores.data(), n);
        PEvset(hGrafica, c::kLineasVTipo, tipos.data(), n);
        PEvset(hGrafica, c::kLineasVTexto, l.etiquetas.c_str(), n);
        std::fill(X.begin(), X.end(), kSinValor);
    }
    // Each view starts from the records as read, so that what a view changed never reaches another.
    std::fill(Y.begin(), Y.end(), kSinValor);
    if (curva) std::fill(X.begin(), X.end(), kSinDuracion);
    Yeventos = Y;
    etiquetas = etiquetasOriginales;
    std::vector<char> usados;
    const unsigned n = lista.DameNumeroEventos();
    CEvento e;
    for (unsigned i = 0; i < n; ++i) {
        if (!lista.DameEvento(static_cast<int>(i), e, false)) continue;
        const int k = ev::UbicarEvento(tiempos, etiquetasOriginales[1], e.Inicio, e.Fase, trifasico, usados);
        // An event for which no record is found is left out.
        if (k < 0) continue;
        // Three-phase events all go into the first series. With ten records, a phase 3 event at
        // record 4 lands at 2 * 10 + 4 = 24, a three-phase one at 4.
        const size_t s = trifasico ? 0 : static_cast<size_t>(std::clamp<int>(e.Fase, 1, 3) - 1);
        const size_t o = s * static_cast<size_t>(N) + static_cast<size_t>(k);
        // Yeventos keeps the value whatever the curve filter does to Y afterwards, and
        // IndiceEvento counts on that.
        Y[o] = Yeventos[o] = e.ValorExtremo;
        // The curve axis is in seconds, so 250 ms becomes 0.25. X must be written first because
        // the filter compares the value at that duration.
        if (curva) {
            // The show filter holds for three-phase points too.
            X[o] = e.Duracion * 0.001;
            Y[o] = fx::views::curvas::ValorSegunCurva(a[d.curva], a[d.verOk], a[d.verNoOk], e.ValorExtremo, X[o]);
        }
        if (duracion) X[s * static_cast<size_t>(N) + static_cast<size_t>(k)] = ev::PosicionDuracion(clases, e.Duracion, mayor);
        const size_t r = static_cast<size_t>(k);
        // An event that is not complete is stored with a negative duration, so readers of this
        // label take the absolute value where they need a length.
        etiquetas[0][r] = e.Completo ? e.Duracion : -e.Duracion;
        etiquetas[1][r] = e.Fase;
        etiquetas[3][r] = e.ValorPrevio;
        etiquetas[2][r] = e.ValorMedio;
    }
    if (ejeDuracion) {
        const int32_t menos[3] = {-1, -1, -1};
        PEvset(hGrafica, 2624, trifasico ? menos : nullptr, trifasico ? 3 : 0);
    }
}

// Sends the complete set of annotations each time, since every call replaces the previous set: the
// tolerance curve or the duration lines, plus an optional mark at mx, my. With a null a only the
// mark remains.
void TWMiGraficaEventos::DibujarDuraciones(const int32_t* a, const double* mx, const double* my, int32_t marca) {
    std::vector<double> x, y;
    std::vector<int32_t> colores, tipos;
    const pe::Disposicion& d = pe::disposicion(tipo);
    if (curva && a != nullptr) {
        // The curve in the contrast of the background.
        const int32_t f = colorFondo;
        // Weighted brightness of the background, from 0 to 255000, with the cut near the middle.
        // White gives 255000 and a black curve, black gives 0 and a white curve.
        const int luz = (f & 0xFF) * 299 + ((f >> 8) & 0xFF) * 587 + ((f >> 16) & 0xFF) * 114;
        const int32_t color = luz < 128000 ? 0xFFFFFF : 0;
        for (const fx::views::curvas::Punto& p : fx::views::curvas::Puntos(a[d.curva])) {
            x.push_back(p.duracion_s);
            y.push_back(p.magnitud);
            colores.push_back(color);
            tipos.push_back(p.tipo);
        }
    }
    if (!curva && a != nullptr && d.verDuraciones >= 0 && a[d.verDuraciones] != 0) {
        for (int i = 0; i < N; ++i) {
            for (int s = 0; s < 3; ++s) {
                const double v = Y[static_cast<size_t>(s * N + i)];
                if (!valido(v)) continue;
                // The first run of serial is enough, since a record has the same start time in the
                // three phases.
                const double x0 = serial[static_cast<size_t>(i)];
                const double dur = std::fabs(etiquetas[0][static_cast<size_t>(i)]);
                const int32_t color = ev::ColorTabla(a[pe::colorPunto(s)]);
                // A line from the start to the end of the event, at its value. A duration of
                // 43200000 ms adds 0.5 days, and one that is not finite gives a line of length
                // zero.
                x.insert(x.end(), {x0, x0 + (std::isfinite(dur) ? dur : 0) / kMilisegundosDia});
                y.insert(y.end(), {v, v});
                colores.insert(colores.end(), {color, color});
                tipos.insert(tipos.end(), {c::kAnotacionInicio, c::kAnotacionSigue});
                // One line per record, taken from the first series with a value there.
                break;
            }
        }
    }
    // The mark goes last, so it follows the other annotations in all the arrays.
    if (mx != nullptr && my != nullptr) {
        x.push_back(*mx);
        y.push_back(*my);
        tipos.push_back(marca);
        colores.push_back(0);
    }
    const int32_t n = static_cast<int32_t>(x.size());
    const std::vector<int32_t> ejes(x.size(), 0);
    PEvset(hGrafica, c::kAnotacionX, x.data(), n);
    PEvset(hGrafica, c::kAnotacionY, y.data(), n);
    PEvset(hGrafica, c::kAnotacionColor, colores.data(), n);
    PEvset(hGrafica, c::kAnotacionEje, ejes.data(), n);
    PEvset(hGrafica, c::kAnotacionTipo, tipos.data(), n);
    // For the curve window CargarEventos has already set property 2624. The history window gets it
    // only here.
    if (curva) return;
    if (trifasico) {
        const int32_t menos[3] = {-1, -1, -1};
        PEvset(hGrafica, 2624, menos, 3);
    } else {
        PEvset(hGrafica, 2624, nullptr, 0);
    }
}

// Rebuilds just the annotations, so that the curve takes the contrast of a new background. The
// events stay loaded and repainting is left to the caller.
void TWMiGraficaEventos::RedibujarCurva() {
    if (curva && hGrafica != 0 && Ajustes() != nullptr) DibujarDuraciones(Ajustes());
}

// Returns the first and last record of interval k, both included, from the pair at 2k and 2k + 1
// of the table. Without a table, with a single interval or with k out of range it gives the whole
// data. An empty interval is the pair 0, -1, whose length works out as zero.
std::pair<int, int> TWMiGraficaEventos::LimitesIntervalo(int k) const {
    if (tabla.empty() || numIntervalos < 2 || k < 0 || 2 * static_cast<size_t>(k) + 1 >= tabla.size())
        return {0, N - 1};
    const int a = static_cast<int>(tabla[2 * static_cast<size_t>(k)]);
    const int b = static_cast<int>(tabla[2 * static_cast<size_t>(k) + 1]);
    // An interval of the data that no record starts holds nothing.
    if (a < 0 || b < a || b >= N) return {0, -1};
    return {a, b};
}

// Points count from the start of the interval shown: point 3 of an interval that begins at record
// 40 is record 43.
int TWMiGraficaEventos::RegistroDe(int punto) const {
    return LimitesIntervalo(intervalo).first + punto;
}

// Copies one interval into the chart with the three phases packed again by the interval's own
// length, and leaves its extremes and its first and last time for the readout. An empty interval
// sends no points and leaves the seeds in place.
void TWMiGraficaEventos::CopiarIntervalo(int k) {
    // Passing -1 makes LimitesIntervalo return the whole data when there is only one interval.
    const auto [desde, hasta] = LimitesIntervalo(numIntervalos >= 2 ? k : -1);
    const int n = std::max(0, hasta - desde + 1);
    primero = tiempoExtremo(32767);
    ultimo = tiempoExtremo(-32768);
    std::vector<double> xs(static_cast<size_t>(3 * n)), ys(xs.size());
    for (int s = 0; s < 3; ++s) {
        minimo[static_cast<size_t>(s)] = kMinimoInicial;
        maximo[static_cast<size_t>(s)] = -kMinimoInicial;
        for (int i = 0; i < n; ++i) {
            // The source steps by N and the target by n. With N = 100, an interval of ten records
            // from 40, phase 2 and i = 3, element 143 goes to 13.
            const size_t o = static_cast<size_t>(s * N + desde + i), d = static_cast<size_t>(s * n + i);
            double y = Y[o];
            // Values below 0.00001, negative ones included, are drawn as zero. The gap constant is
            // tested first so that it remains a gap.
            if (y != kSinValor && y < 0.00001) y = 0;
            xs[d] = X[o];
            ys[d] = y;
            ActualizarExtremos(y, s);
            const TTiempo& t = tiempos[static_cast<size_t>(desde + i)];
            if (t < primero) primero = t;
            if (t > ultimo) ultimo = t;
        }
    }
    PEnset(hGrafica, c::kPuntos, n);
    PEvset(hGrafica, c::kDatosX, xs.data(), static_cast<int32_t>(xs.size()));
    PEvset(hGrafica, c::kDatosY, ys.data(), static_cast<int32_t>(ys.size()));
    // Holds the largest load so far and never shrinks.
    mayorCarga = std::max(mayorCarga, static_cast<int>(xs.size()));
}

// Reads back what the chart holds, which is the interval packed by CopiarIntervalo. Index the
// result with the chart's point count and not with N.
std::vector<double> TWMiGraficaEventos::ValoresGrafica() {
    const int n = PEvget(hGrafica, c::kDatosY, nullptr, 0);
    std::vector<double> y(static_cast<size_t>(std::max(0, n)));
    if (n > 0) PEvget(hGrafica, c::kDatosY, y.data(), n);
    return y;
}

// The count returned by DameTextoPunto has to match the rows in the text, as the chart receives
// both.
void TWMiGraficaEventos::PonerInformacion(int serie, int punto) {
    std::string texto;
    const int filas = DameTextoPunto(texto, serie, punto, intervalo);
    PEvset(hGrafica, c::kAnotacionCursor, texto.c_str(), std::max(0, filas));
}

void TWMiGraficaEventos::Mostrar() {
    CopiarIntervalo(intervalo);
    PonerInformacion(PEnget(hGrafica, c::kSerieCursor), PEnget(hGrafica, c::kPuntoCursor));
}

// Loads the current interval and resets what belonged to the previous one, such as the zoom. The
// readout is filled after AplicarPropiedades because it reads the values back from the chart and
// the labels from the arrays rewritten there. The colour argument is not used.
void TWMiGraficaEventos::CargarGrafica(int32_t*) {
    if (hGrafica == 0) return;
    CopiarIntervalo(intervalo);
    const int serie = PEnget(hGrafica, c::kSerieCursor);
    int punto = PEnget(hGrafica, c::kPuntoCursor);
    // Agrupar leaves here the point of the event that was selected before regrouping. It is used
    // once and then cleared, so later loads leave the cursor alone.
    if (pendiente >= 0) {
        punto = pendiente;
        PEnset(hGrafica, c::kPuntoCursor, punto);
        pendiente = -1;
    }
    if (PEnget(hGrafica, c::kHayZoom) != 0) PEnset(hGrafica, c::kHayZoom, 0);
    ActualizarZoom(false, false);
    AplicarPropiedades(false);
    PonerInformacion(serie, punto);
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    Repintar();
    if (QWidget* w = ventanaGrafica()) w->setFocus();
}

// With a single interval the data, the zoom and the readout are left alone, and only the settings
// and titles are applied again before repainting.
void TWMiGraficaEventos::Redibujar() {
    if (hGrafica == 0) return;
    fx::messages::Busy espera;
    if (numIntervalos > 1) {
        redibujando = true;
        CopiarIntervalo(intervalo);
        if (PEnget(hGrafica, c::kHayZoom) != 0) PEnset(hGrafica, c::kHayZoom, 0);
        ActualizarZoom(false, false);
        PonerInformacion(PEnget(hGrafica, c::kSerieCursor), PEnget(hGrafica, c::kPuntoCursor));
        redibujando = false;
    }
    AplicarPropiedades(false);
    PonerTitulos();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    Repintar();
    if (QWidget* w = ventanaGrafica()) w->setFocus();
}

// Remembers the phase and start time under the cursor, so that Agrupar can find the same event in
// the new grouping. When there is no point or its date cannot be read, hay is left unset by this
// method and only the phase is filled in.
ev::Seleccionado TWMiGraficaEventos::Capturar() {
    ev::Seleccionado s;
    s.fase = PEnget(hGrafica, c::kSerieCursor) + 1;
    const int punto = PEnget(hGrafica, c::kPuntoCursor);
    double x = 0;
    if (PEnget(hGrafica, c::kPuntos) <= 0 || PEdecipherserialdate == nullptr) return s;
    // Two of the windows have durations on x, so the date comes from serial through the record
    // number. In the time window the chart's own x value is the date.
    if (ejeDuracion) {
        // The x axis shows durations: the record's own start.
        const int r = RegistroDe(std::max(0, punto));
        if (r < 0 || r >= N) return s;
        x = serial[static_cast<size_t>(r)];
    } else if (!PEvgetcellEx(hGrafica, c::kDatosX, 0, punto, &x)) {
        return s;
    }
    int32_t f[6] = {};
    PEdecipherserialdate(&x, f, 2);
    int ms = ev::MilisegundosSerial(x, f[3], f[4], f[5]);
    // A negative remainder means that the decoded second lies after the real instant. Going back
    // one second and adding 1000 corrects it: -3 ms becomes 997 ms of the second before.
    if (ms < 0) {
        x -= ev::kUnSegundo;
        PEdecipherserialdate(&x, f, 2);
        ms += 1000;
    }
    s.hay = true;
    // The decoded fields come as month, day, years since 1900, hour, minute and second, hence the
    // mixed order.
    s.inicio = TTiempo(f[2] + 1900, f[0], f[1], f[3], f[4], f[5], ms);
    return s;
}

// Regroups the records at a new level while keeping the selected event in view. A negative accion,
// or a level outside 0 to 5, stops before the table is touched, though nivel has already been
// updated.
void TWMiGraficaEventos::Agrupar(int accion) {
    nivel = CambiarAgrupacion(accion, nivel);
    if (accion < 0 || nivel < 0 || nivel > 5 || hGrafica == 0) return;
    // Must run before the table is replaced, because Capturar resolves the cursor through the
    // current table and interval.
    const ev::Seleccionado s = Capturar();
    const ev::Grupos g = ev::Agrupar(nivel, tiempos, etiquetasOriginales[1], intervalos, s);
    tabla = g.tabla;
    numIntervalos = std::max(1, g.numIntervalos);
    if (tabla.empty()) numIntervalos = 1;
    pendiente = g.pendiente;
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    // The interval proposed by the grouping is held within range, and one interval leaves only
    // index 0.
    intervalo = numIntervalos >= 2 ? std::clamp(g.actual, 0, numIntervalos - 1) : 0;
    PonerTitulos();
    HabilitarIntervalos();
    // Takes up intervalo, the new table and the pending point, so all three have to be set by now.
    CargarGrafica(nullptr);
    AjustarGrafica();
}

// Each dialog receives the address of ajustes, and the result is true only when it was accepted.
bool TWMiGraficaEventos::EjecutarDialogo() {
    if (duracion) {
        TWConfigurarED dialogo(this, &ajustes, definicion[8], definicion[7], definicion[6], textos);
        return dialogo.exec() == QDialog::Accepted;
    }
    if (curva) {
        TWConfigurarCBEMA dialogo(this, &ajustes, definicion[8], definicion[7], definicion[6], textos);
        return dialogo.exec() == QDialog::Accepted;
    }
    TWConfigurarEH dialogo(this, &ajustes, definicion[8], definicion[7], definicion[6], textos);
    return dialogo.exec() == QDialog::Accepted;
}

void TWMiGraficaEventos::Propiedades() {
    if (Ajustes() == nullptr || hGrafica == 0) return;
    if (EjecutarDialogo()) {
        AplicarPropiedades(true);
        // The time window also goes through CargarGrafica, which resets the zoom and refreshes the
        // readout.
        if (!ejeDuracion) CargarGrafica(nullptr);
    }
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    Repintar();
    if (QWidget* w = ventanaGrafica()) w->setFocus();
}

// Builds the readout from the bottom up by putting each new row in front of the text, then appends
// the event rows at the end. A bar separates cells and a tab ends a row. The return value is the
// number of rows: one without points, five in the time window and six with a duration axis.
int TWMiGraficaEventos::DameTextoPunto(std::string& texto, int serie, int punto, int) {
    texto = " | | \t";
    int filas = 1;
    const int cuenta = PEnget(hGrafica, c::kPuntos);
    if (cuenta <= 0) return filas;
    // Moving to a shorter interval can leave the cursor past its end, so point 12 of 8 becomes 7,
    // in the chart as well.
    if (punto >= cuenta) {
        punto = cuenta - 1;
        PEnset(hGrafica, c::kPuntoCursor, punto);
    }
    punto = std::max(0, punto);
    const int r = std::clamp(RegistroDe(punto), 0, std::max(0, N - 1));
    if (N == 0) return filas;
    auto hora = [](const TTiempo& t) { return t.ObtTexto(' ', '.', 0, 0, -1); };
    texto = textos.text(62001) + " : " + hora(tiempos[static_cast<size_t>(r)]) + "|" + textos.text(62002) + " : " +
            hora(primero) + "|" + textos.text(62003) + " : " + hora(ultimo) + "\t" + texto;
    ++filas;
    const std::vector<double> y = ValoresGrafica();
    serie = std::clamp(serie, 0, 2);
    auto valorEn = [&](int s) {
        const size_t i = static_cast<size_t>(s * cuenta + punto);
        return i < y.size() ? y[i] : kSinValor;
    };
    double v = valorEn(serie);
    // When the selected phase has no value at this point, the first phase that has one is taken
    // and the cursor moves to it, so the row shows a real event.
    for (int s = 0; s < 3 && v == kSinValor; ++s) {
        v = valorEn(s);
        if (v != kSinValor) {
            serie = s;
            PEnset(hGrafica, c::kSerieCursor, s);
        }
    }
    std::string unidad = DameUnidad(serie);
    PEnset(hGrafica, c::kEjeActual, 0);
    char eje[256] = {};
    PEszget(hGrafica, c::kEtiquetaY, eje, sizeof eje);
    // The label of the chart's axis takes precedence over the series' unit, so the readout and the
    // axis agree.
    if (unidad != eje) unidad = eje;
    const std::string sufijo = unidad.empty() ? std::string() : " (" + unidad + ")";
    const size_t s = static_cast<size_t>(serie);
    texto = textos.text(62001) + " : " + FormatearValor(v, 1) + sufijo + "|" + textos.text(62004) + " : " +
            FormatearValor(maximo[s], 1) + sufijo + "|" + textos.text(62005) + " : " + FormatearValor(minimo[s], 1) +
            sufijo + "\t" + texto;
    ++filas;
    const size_t rr = static_cast<size_t>(r);
    const double fase = etiquetas[1][rr];
    texto += ev::TextoEvento(etiquetas[3][rr], etiquetas[2][rr], etiquetas[0][rr],
                             std::isfinite(fase) ? static_cast<int>(fase) : 0, trifasico,
                             {textos.text(62013), textos.text(62012), textos.text(62010), textos.text(62011)});
    if (ejeDuracion) {
        texto += "|" + textos.text(62137) + " (" + textos.text(62133) + ")|\t";
        return filas + 3;
    }
    return filas + 2;
}

// Gives the position, from zero, of an event among all events in record order and by phase within
// a record. If record 0 has phase 1 and record 1 has phases 2 and 3, phase 3 of record 1 gets 2.
int TWMiGraficaEventos::IndiceEvento(int serie, int punto) {
    int n = 0;
    if (Yeventos.size() != Y.size()) return n; // no events placed without settings
    // First the events in the records before the current interval, in the three phases.
    if (numIntervalos > 1 && intervalo >= 1) {
        const int desde = LimitesIntervalo(intervalo).first;
        for (int s = 0; s < 3; ++s)
            for (int j = 0; j < desde && j < N; ++j)
                if (Yeventos[static_cast<size_t>(s * N + j)] != kSinValor) ++n;
    }
    // Events the show filter hides count too, so that the ordinal is the clicked event's.
    const int desde = RegistroDe(0);
    const int cuenta = PEnget(hGrafica, c::kPuntos);
    for (int j = 0; j <= punto && j < cuenta && desde + j < N; ++j)
        for (int s = 0; s < 3; ++s) {
            // In the clicked record only the phases before the clicked one count, which leaves the
            // event itself out.
            if (j == punto && s >= serie) break;
            if (Yeventos[static_cast<size_t>(s * N + desde + j)] != kSinValor) ++n;
        }
    return n;
}

// Opens the graph of the event under the cursor through the chart plug-in. Each missing piece,
// from the settings to the driver's answer, ends the method without a message and leaves the
// window unchanged.
void TWMiGraficaEventos::GraficaDelEvento() {
    const int32_t* a = Ajustes();
    if (a == nullptr || hGrafica == 0) return;
    const int serie = PEnget(hGrafica, c::kSerieCursor);
    int punto = PEnget(hGrafica, c::kPuntoCursor);
    const int cuenta = PEnget(hGrafica, c::kPuntos);
    if (cuenta <= 0) return;
    if (punto >= cuenta) punto = cuenta - 1;
    const std::vector<double> y = ValoresGrafica();
    const size_t i = static_cast<size_t>(serie * cuenta + punto);
    if (serie < 0 || punto < 0 || i >= y.size() || y[i] == kSinValor) return;
    // Loaded on first use and kept in the member, so later calls skip this step.
    if (!libGraficas.isLoaded()) libGraficas = fx::loader::Library::load("Plotmill.qlx");
    if (!libGraficas.isLoaded()) return;
    DrivFlex* driver = fx::entryDriver(PalabrasSeleccion(0));
    if (driver == nullptr) return;
    Comando orden(kTransformar);
    const int32_t p[2] = {37, 2};
    for (const int32_t& v : p) {
        const TValor t(&v, 4, 1, 0);
        orden.EntrarParam(&t);
    }
    TValorMultiple r;
    driver->ProgCom(&orden, &r, 0, nullptr);
    if (r.ObtNumArrays() < 1) return;
    // The list has to be positioned on its first entry before the array is taken, which the comma
    // expression does in that order.
    const std::vector<int32_t> pp = fx::wordsOf((r.Posicionar(0), r.ObtArray()));
    if (pp.size() < 2 || pp[0] == -1 || pp[1] == -1) return;
    const int n = IndiceEvento(serie, punto);
    std::vector<std::vector<int32_t>> registros;
    for (int e = 0; e < Seleccion.ObtNumArrays(); ++e) {
        // The first two words come from the driver's answer instead of the selection. Level 0 and
        // the event's ordinal fill the places where RegistrosEntrega puts the level and the
        // interval.
        const std::vector<int32_t> w = PalabrasSeleccion(e);
        // The graph of one event gets the event's own records and its ordinal, without a tolerance curve.
        std::vector<int32_t> r = pe::registroGrafica(tipo, a, pp[0], pp[1], w.size() > 2 ? w[2] : 0, 0, n);
        r.resize(pe::registro::kPalabras);
        registros.push_back(std::move(r));
    }
    Entregar(libGraficas, "Plotmill.qlx", registros);
}

// One record per selection entry, with the current level and interval, so the receiver can open on
// the same view. Entries with fewer than three words are skipped, and without settings the result
// is empty, which makes the callers stop.
std::vector<std::vector<int32_t>> TWMiGraficaEventos::RegistrosEntrega() {
    std::vector<std::vector<int32_t>> r;
    const int32_t* a = Ajustes();
    if (a == nullptr) return r;
    for (int e = 0; e < Seleccion.ObtNumArrays(); ++e) {
        const std::vector<int32_t> w = PalabrasSeleccion(e);
        if (w.size() < 3) continue;
        r.push_back(pe::registroGrafica(tipo, a, w[0], w[1], w[2], nivel, intervalo));
    }
    return r;
}

// Only the duration window writes the levels. They are passed as stored in the settings, in
// tenths, each with its show flag.
void TWMiGraficaEventos::GuardarUmbrales() {
    const int32_t* a = Ajustes();
    if (!duracion || a == nullptr) return;
    // The table or export finds the window's levels there; without the file the hand-off goes on.
    fx::views::fxr::GuardarTexto(fx::views::fxr::kUmbrales,
                                 fx::views::fxr::TextoUmbralesGrafica(a[pe::kUmbralS], a[pe::kUmbralH], a[pe::kUmbralI],
                                                                      a[pe::kVerS] != 0, a[pe::kVerH] != 0,
                                                                      a[pe::kVerI] != 0));
}

void TWMiGraficaEventos::MostrarLista() {
    const auto r = RegistrosEntrega();
    if (r.empty()) return;
    // Before Entregar, because the plug-in looks for the levels once it starts.
    GuardarUmbrales();
    Entregar(libTablas, "Gridmill.qlx", r);
}

void TWMiGraficaEventos::ExportarTexto() {
    const auto r = RegistrosEntrega();
    if (r.empty()) return;
    GuardarUmbrales();
    Entregar(libExportar, "Outmill.qlx", r);
}

void TWMiGraficaEventos::Imprimir() {
    QPrinter impresora(QPrinter::ScreenResolution);
    if (PedirImpresora(impresora)) ImprimirEn(impresora);
}

// The print routine calls back with pagina true to draw the annotations with the mark of the
// selected point, and with pagina false to draw them again without it.
void TWMiGraficaEventos::ImprimirEn(QPrinter& impresora) {
    ImprimirMarcado(impresora, [this](const double* x, const double* y, int32_t tipo, bool pagina) {
        if (pagina)
            DibujarDuraciones(Ajustes(), x, y, tipo);
        else
            DibujarDuraciones(Ajustes());
    });
}

// Empties the working arrays but leaves N and the interval count as they were, so nothing that
// indexes these arrays by N may run afterwards.
void TWMiGraficaEventos::LiberarTrabajo() {
    serial.clear();
    X.clear();
    Y.clear();
    Yeventos.clear();
    clases.clear();
    tabla.clear();
    ajustes.DeleteAll();
}

/*
 * Shows harmonic values of up to kSeriesMaximas phases as a chart, one interval at a time. The
 * constructor takes over the driver lists, finds which phases hold data and turns the interval
 * list into index pairs; X and Y then keep the numbers of the whole period, and a slice of them
 * goes to the chart for the current interval. Moving to another interval, applying a limits filter
 * and printing a range all reload such a slice, then recolour the points and rewrite the readout.
 * The filter never touches X or Y: it narrows the list of shown intervals and adds limit
 * annotations and highlight colours. The chart must exist, and the phase and point counts be
 * known, before anything is loaded into it.
 */
#include "views/graphs/harmonics/TWMiGraficaArmonicos.h"

#include "framework/driver/DrivFlex.h"
#include "platform/chart/propiedades.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/forms/TGestionNormasDlg.h"
#include "views/shared/forms/TMenuRang.h"
#include "views/shared/forms/ImpresionPDF.h"

#include <QAction>
#include <QPainter>
#include <QPicture>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

namespace c = fx::chart;
using fx::graphs::kMaximoInicial;
using fx::graphs::kMinimoInicial;
using fx::graphs::kSinValor;

const char* const kProducto = "Software\\Tessaly\\Fluxara";
// Fourth word of each record that RegistrosEntrega builds for the table and export plug-ins.
constexpr int kSinAgrupar = 4;
constexpr int kTipoDobles = 0x7000;

// A number counts as data only when it is neither the no-value marker nor NaN or infinite.
// Extremes and colouring skip the rest, so one infinite cell cannot swallow a phase's maximum.
bool valido(double v) {
    return v != kSinValor && std::isfinite(v);
}

std::string textoCelda(const fx::strings::Table& t, int id, double v, int d) {
    return t.text(id) + " : " + FormatearValor(v, d);
}

// A null source leaves the destination as it is, so a list the caller does not supply simply stays
// without entries.
void copiar(TValorMultiple& destino, TValorMultiple* origen) {
    if (origen != nullptr) destino = *origen;
}

// Gives the element size in bytes of entry i, 0 when there is no such entry. Callers compare it
// with 8 or sizeof(TTiempo) to learn what a list holds. It moves the list's position to i, so a
// caller that was reading another entry must position again.
int anchoDe(TValorMultiple& lista, int i) {
    if (i < 0 || i >= lista.ObtNumArrays()) return 0;
    lista.Posicionar(i);
    int t = 0, n = 0;
    lista.DameTamanyo(&t, &n);
    return t;
}

} // namespace

// The order of the steps matters: the lists come first, then the counts drawn from them, then the
// chart, then the data and its decoration. RepartirEjes has to precede ConfigurarGrafica, which
// loops over numEjes, and MostrarIntervalo has to precede MarcarFiltro, which sizes its colours by
// the point count the chart then holds.
TWMiGraficaArmonicos::TWMiGraficaArmonicos(fx::graphs::Variante variante, QWidget* owner, DrivFlex* grafica_,
                                           DrivFlex* servidor_, const fx::graphs::ListasGrafica& l,
                                           DrivFlex* llamador_, const fx::strings::Table& textos_)
    : TWMarcoGrafica(owner, grafica_, servidor_, llamador_, textos_,
                     fx::graphs::PoliticaMarco{fx::graphs::politicaDe(variante).temaAyuda, false, false,
                                               variante != fx::graphs::Variante::ARMH24}),
      politicaArm(fx::graphs::politicaDe(variante)) {
    using fx::graphs::Filtro;
    setObjectName(QStringLiteral("WMiGrafica%1").arg(variante == fx::graphs::Variante::ARM      ? "ARM"
                                                     : variante == fx::graphs::Variante::ARMAN  ? "ARMAN"
                                                     : variante == fx::graphs::Variante::IARM   ? "IARM"
                                                                                                : "ARMH24"));
    SinAgrupar();
    QAction* mega = findChild<QAction*>(QStringLiteral("MegaConfig"));
    QAction* megaMenu = findChild<QAction*>(QStringLiteral("megaconfigurar1"));
    // A filter policy other than Ofrecido and Ninguno hides both actions, yet the dialog is still
    // made below and Propiedades still works when something else calls it.
    if (politicaArm.filtro != Filtro::Ofrecido) {
        mega->setVisible(false);
        megaMenu->setVisible(false);
    }
    LeerDecimales();

    copiar(Valores_, l.Valores);
    // Must follow the copy of the values at once: it sets N, against which the interval pairs are
    // clipped further down.
    ContarSeries();
    copiar(Tiempos_, l.Tiempos);
    copiar(Unidades, l.Unidades);
    copiar(Nombres, l.Nombres);
    copiar(Decimales_, l.Decimales);
    copiar(Definiciones_, l.Definiciones);
    if (politicaArm.filtro != Filtro::Ninguno) {
        megaMenu->setText(QString::fromStdString(textos.text(30005)));
        mega->setToolTip(QString::fromStdString(textos.text(62023)));
        mega->setText(mega->toolTip());
        NormasDLG = std::make_unique<TGestionNormasDlg>();
        NormasDLG->SetFicheroNormas("FILTROS.NRM");
        NormasDLG->hayVerSoloMalos = true;
        NormasDLG->hayResaltarMalos = true;
    }

    // Records: pairs of value indices, clipped to the values there are.
    copiar(Intervalos_, l.Intervalos);
    anchoIntervalos = anchoDe(Intervalos_, 0);
    int numero = 0;
    if (Intervalos_.ObtNumArrays() > 0) {
        Intervalos_.Posicionar(0);
        numero = std::max(0, Intervalos_.DameNumero());
    }
    // Two numbers make one interval, so 24 numbers give R = 12, and an odd one left over is
    // dropped by the integer division.
    R = numero / 2;
    int conPares = -1;
    // ARMH24 takes the first entry whose elements are 8 bytes wide, wherever it lies in the list;
    // the other variants accept index pairs in entry 0 only. With conPares still -1 the whole
    // value range acts as a single interval.
    if (politicaArm.variante == fx::graphs::Variante::ARMH24) {
        for (int i = 0; i < Intervalos_.ObtNumArrays() && conPares < 0; ++i)
            if (anchoDe(Intervalos_, i) == 8) conPares = i;
    } else if (anchoIntervalos == 8) {
        conPares = 0;
    }
    if (conPares >= 0) {
        hayPares = true;
        const std::vector<double> d = fx::graphs::doblesDe(&Intervalos_, conPares);
        for (size_t i = 0; i + 1 < d.size(); i += 2)
            registros.push_back(fx::graphs::RecortarPar(d[i], d[i + 1], N));
        // registros keeps every interval for good, while mostrados is the list on display, which
        // FiltrarRegistros may cut down and later restore from registros.
        mostrados = registros;
    }
    if (l.TiemposRegistro != nullptr && l.TiemposRegistro->ObtNumArrays() > 0) {
        l.TiemposRegistro->Posicionar(0);
        int t = 0, n = 0;
        const void* p = l.TiemposRegistro->DamePuntero(&t, &n);
        TiemposRegistro_.EntrarValor(p, t, n, l.TiemposRegistro->DameTipo());
        // The stamps are copied as raw bytes, which is only right when the element size matches
        // TTiempo exactly; otherwise tiempos stays empty and no interval date is shown.
        if (p != nullptr && t == static_cast<int>(sizeof(TTiempo)) && n > 0) {
            tiempos.resize(static_cast<size_t>(n));
            std::memcpy(static_cast<void*>(tiempos.data()), p, sizeof(TTiempo) * static_cast<size_t>(n));
        }
        tiemposMostrados = tiempos;
    }
    // Without these labels DameTextoPunto adds no phase rows to the ARMH24 readout.
    if (politicaArm.variante != fx::graphs::Variante::ARMH24) copiar(Etiquetas_, l.Etiquetas);
    copiar(Seleccion, l.Seleccion);
    TomarDrivers();
    // CargarValores only narrows these extremes and never resets them, so they need their starting
    // values before it runs.
    minY.assign(fases.size(), kMinimoInicial);
    maxY.assign(fases.size(), kMaximoInicial);

    // Every loading and styling call below writes through hGrafica, so the chart has to be made
    // first.
    CrearGrafica();
    numSeries = static_cast<int>(fases.size());
    numPuntos = N;
    numIntervalos = R;
    CargarValores();
    CargarOrdenes();
    RepartirEjes();
    ConfigurarGrafica();
    AplicarColores();
    AplicarTiposLinea();
    AplicarColoresFondo();
    AplicarTiposPunto();
    PonerTitulos();
    MostrarIntervalo();
    MarcarFiltro();

    // The fifth word of the first selection entry is the interval to open at, the same place where
    // RegistrosEntrega puts the current one. It is clamped to the intervals there are: with R = 12
    // a word of 40 opens interval 11, and with no intervals the result is 0.
    const std::vector<int32_t> primera = PalabrasSeleccion(0);
    if (primera.size() >= 5) {
        intervalo = std::clamp(primera[4], 0, std::max(0, R - 1));
        Redibujar();
    }
    TerminarConstruccion();
}

TWMiGraficaArmonicos::~TWMiGraficaArmonicos() = default;

// Decimals the driver gives for one entry, truncated to a whole number; a missing entry or a NaN
// or infinite one reads as 0, since converting such a double to int is undefined.
int TWMiGraficaArmonicos::decimalesDe(int entrada) {
    if (entrada < 0 || entrada >= Decimales_.ObtNumArrays()) return 0;
    Decimales_.Posicionar(entrada);
    const double d = Decimales_.DameDouble(0);
    return std::isfinite(d) ? static_cast<int>(d) : 0;
}

// Value of a phase at a position in the full interval list, not in the filtered one; callers map
// the position with DamePosicionRegistro. Outside either range the answer is the no-value marker.
double TWMiGraficaArmonicos::etiquetaDe(int fase, int registro) {
    if (fase < 0 || fase >= Etiquetas_.ObtNumArrays()) return kSinValor;
    Etiquetas_.Posicionar(fase);
    if (registro < 0 || registro >= Etiquetas_.DameNumero()) return kSinValor;
    return Etiquetas_.DameDouble(registro);
}

// Second number of the first definitions entry, 0 without definitions; the first number is the
// axis style that RepartirEjes reads. The const_cast is there because reading a list means moving
// its position.
int TWMiGraficaArmonicos::tipoDatos() const {
    auto& d = const_cast<TValorMultiple&>(Definiciones_);
    if (d.ObtNumArrays() == 0) return 0;
    d.Posicionar(0);
    return static_cast<int>(d.DameDouble(1));
}

// The stored number is one more than the decimals to show, so that 0 can mean "use what the driver
// says": a stored 3 shows 2 decimals. A key that was only just created reads as 0, and both values
// are written back so that they exist from then on.
void TWMiGraficaArmonicos::LeerDecimales() {
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
    for (int i = 0; i < 2; ++i) {
        decimalesRegistro[i] = k.isOpen() && !k.createdNow() ? k.dword(politicaArm.decimales[i], 0) : 0;
        if (k.isOpen()) k.writeDword(politicaArm.decimales[i], decimalesRegistro[i]);
    }
}

// A phase is shown as soon as one of its values differs from the no-value marker. fases lists the
// shown phases in ascending order, so a subset number k of the chart stands for phase fases[k]. If
// only phases 0 and 2 hold data, with 50 and 40 values, fases is {0, 2} and N is 50.
void TWMiGraficaArmonicos::ContarSeries() {
    fases.clear();
    N = 0;
    for (int f = 0; f < fx::graphs::kSeriesMaximas; ++f) {
        const std::vector<double> v = fx::graphs::doblesDe(&Valores_, f);
        mostradas[f] = std::any_of(v.begin(), v.end(), [](double x) { return x != kSinValor; });
        if (mostradas[f]) {
            fases.push_back(f);
            // Every shown phase is drawn whole, the longest deciding the points per subset.
            N = std::max(N, static_cast<int>(v.size()));
        }
    }
}

// Y holds one block of N numbers per shown phase, so point i of subset k is Y[k * N + i]; with N =
// 50, point 3 of subset 1 is Y[53]. A phase shorter than N is padded with the no-value marker, and
// only real data moves the extremes.
void TWMiGraficaArmonicos::CargarValores() {
    const size_t n = static_cast<size_t>(N);
    Y.assign(fases.size() * n, kSinValor);
    for (size_t k = 0; k < fases.size(); ++k) {
        const std::vector<double> v = fx::graphs::doblesDe(&Valores_, fases[k]);
        for (size_t i = 0; i < n && i < v.size(); ++i) {
            Y[k * n + i] = v[i];
            if (!valido(v[i])) continue;
            minY[k] = std::min(minY[k], v[i]);
            maxY[k] = std::max(maxY[k], v[i]);
        }
    }
}

// X has the same layout as Y, which lets one index address both. The axis limits come from the two
// ends of the first block, and a chart without phases leaves them alone.
void TWMiGraficaArmonicos::CargarOrdenes() {
    const size_t n = static_cast<size_t>(N);
    X.assign(fases.size() * n, kSinValor);
    for (size_t k = 0; k < fases.size(); ++k) {
        const std::vector<double> v = fx::graphs::doblesDe(&Tiempos_, fases[k]);
        for (size_t i = 0; i < n && i < v.size(); ++i)
            X[k * n + i] = v[i];
    }
    if (!X.empty()) {
        minX = X.front();
        maxX = X[n - 1];
    }
}

// First and last value index of shown interval r, both inclusive. Without pairs, r is ignored and
// the whole range is given; an r out of range gives {0, -1}, whose length last - first + 1 is 0,
// so callers load nothing.
std::pair<int, int> TWMiGraficaArmonicos::parDe(int r) const {
    if (!hayPares) return {0, N - 1};
    if (r < 0 || r >= static_cast<int>(mostrados.size())) return {0, -1};
    return mostrados[static_cast<size_t>(r)];
}

// Hands the chart the slice of X and Y for one shown interval, packed at n points per series
// instead of N. For the pair (100, 149) with data up to the 40th bar, n is 40 and point 0 of
// subset k is Y[k * N + 100]. The extremes are worked out afresh, so the readout's maximum and
// minimum belong to this interval alone.
void TWMiGraficaArmonicos::CargarRegistro(int r) {
    const auto [primero, ultimo] = parDe(r);
    const size_t series = fases.size(), nn = static_cast<size_t>(N);
    // The axis runs to the last order that holds a value, not to the end of the order range.
    const int todas = std::max(0, ultimo - primero + 1);
    const int conDatos = fx::graphs::BarrasConDatos(Y, series, nn, primero, todas);
    // When no bar holds data the full width is kept, so the interval still shows its orders.
    const int n = conDatos > 0 ? conDatos : todas;
    minX = kMinimoInicial;
    maxX = kMaximoInicial;
    std::fill(minY.begin(), minY.end(), kMinimoInicial);
    std::fill(maxY.begin(), maxY.end(), kMaximoInicial);
    std::vector<double> xs(series * static_cast<size_t>(n)), ys(xs.size());
    for (size_t k = 0; k < series; ++k)
        for (int i = 0; i < n; ++i) {
            const size_t o = k * nn + static_cast<size_t>(primero + i);
            const size_t d = k * static_cast<size_t>(n) + static_cast<size_t>(i);
            double y = Y[o];
            // Under this policy a magnitude below 0.00001 becomes a plain 0 before it reaches the
            // chart and the extremes, so 0.000004 is drawn and read out as 0. Y itself keeps the
            // original.
            if (politicaArm.cerosPequenyos && std::fabs(y) < 0.00001) y = 0;
            xs[d] = X[o];
            ys[d] = y;
            if (valido(y)) {
                minY[k] = std::min(minY[k], y);
                maxY[k] = std::max(maxY[k], y);
            }
            minX = std::min(minX, X[o]);
            maxX = std::max(maxX, X[o]);
        }
    // The count must be n, matching how xs and ys were packed above; with N here the series would
    // no longer start where the chart expects them.
    PEnset(hGrafica, c::kPuntos, n);
    PEvset(hGrafica, c::kDatosX, xs.data(), static_cast<int32_t>(xs.size()));
    PEvset(hGrafica, c::kDatosY, ys.data(), static_cast<int32_t>(ys.size()));
    PonerEtiquetasPuntos(xs.data(), n);
    // The colour buffer only grows, so it may be longer than the points in use; its users count by
    // series times points and not by its size.
    if (colores.size() < xs.size()) colores.resize(xs.size());
}

// Writes the bar labels as vertical line annotations that show text alone, one at each x. Texts
// and types are emptied first because they are then filled cell by cell, and an earlier interval
// with more bars would otherwise leave its last labels behind.
void TWMiGraficaArmonicos::PonerEtiquetasPuntos(const double* x, int n) {
    PEvset(hGrafica, c::kLineasVPosicion, x, n);
    PEvset(hGrafica, c::kLineasVTexto, "", 0);
    PEvset(hGrafica, c::kLineasVTipo, nullptr, 0);
    const int tipo = tipoDatos();
    double w = 0;
    if (politicaArm.variante == fx::graphs::Variante::ARMH24) {
        if (tipo == 17) {
            // Bar width taken from the first two positions: x of 10 and 12 give 2. A single bar
            // has no neighbour to measure against and gets 0.
            w = n >= 2 ? x[1] - x[0] : 0;
            PEnset(hGrafica, 3244, 80);
            PEszset(hGrafica, 3056, "xxxxxxxxxx");
        } else {
            PEnset(hGrafica, 3244, 90);
        }
    }
    const int32_t soloEtiqueta = c::kSoloEtiqueta;
    for (int i = 0; i < n; ++i) {
        const std::string e = fx::graphs::EtiquetaBarra(politicaArm.variante, tipo, i, n, x[i], w);
        PEvsetcell(hGrafica, c::kLineasVTexto, i, e.c_str());
        PEvsetcell(hGrafica, c::kLineasVTipo, i, &soloEtiqueta);
    }
}

// Spreads the shown phases over the chart's axes according to the policy and their units, and
// leaves numEjes set for the later per-axis loops. The per-axis properties apply to whichever axis
// is current, so kEjeActual is set at the start of each pass.
void TWMiGraficaArmonicos::RepartirEjes() {
    std::vector<std::string> unidades;
    for (int e = 0; e < fx::graphs::kSeriesMaximas; ++e)
        unidades.push_back(DameUnidad(e));
    const fx::graphs::Ejes ejes = fx::graphs::RepartirEjes(politicaArm.ejes, fases, unidades);
    numEjes = static_cast<int>(ejes.series.size());
    Definiciones_.Posicionar(0);
    const int metodo = Definiciones_.ObtNumArrays() > 0 ? static_cast<int>(Definiciones_.DameDouble(0)) : 0;
    for (int a = 0; a < numEjes; ++a) {
        PEnset(hGrafica, c::kEjeActual, a);
        PEnset(hGrafica, 3045, 1);
        PEnset(hGrafica, c::kEstiloEje, metodo);
        if (ejes.etiquetaPropia[a]) {
            PEszset(hGrafica, c::kEtiquetaY, ejes.unidad[a].c_str());
        } else {
            // When the unit has no label of its own in EtiquetaPorUnidad, hay stays false and the
            // axis label is not written.
            bool hay = false;
            const std::string e = fx::graphs::EtiquetaPorUnidad(ejes.unidad[a], hay);
            if (hay) PEszset(hGrafica, c::kEtiquetaY, e.c_str());
        }
    }
    // Each axis takes a share of the height in proportion to its series: two axes of 3 and 3 out
    // of 6 phases get 0.5 each. The check for no phases avoids a division by zero.
    std::vector<float> partes;
    for (int32_t n : ejes.series)
        partes.push_back(fases.empty() ? 0.0f : static_cast<float>(n) / static_cast<float>(fases.size()));
    PEvset(hGrafica, c::kProporcionEjes, partes.data(), numEjes);
    PEvset(hGrafica, c::kSeriesPorEje, ejes.series.data(), numEjes);
}

// Sets the fixed look of the chart, the scales and the missing-data marker. It needs the phase
// count, N and numEjes, so it runs after ContarSeries and RepartirEjes.
void TWMiGraficaArmonicos::ConfigurarGrafica() {
    const int subsets = static_cast<int>(fases.size());
    const bool h24 = politicaArm.variante == fx::graphs::Variante::ARMH24;
    struct Valor {
        int propiedad, valor;
    };
    auto poner = [this](std::initializer_list<Valor> v) {
        for (const Valor& x : v)
            PEnset(hGrafica, x.propiedad, x.valor);
    };
    poner({{2115, subsets}, {2120, N}, {2155, 1}, {3269, 0}, {2335, 0}, {3242, 80}});
    if (!h24) poner({{3244, 90}});
    poner({{3243, 80}, {2435, 1}});
    // The legend text shrinks by 0.04 for each series after the first and stops at 0.6: one series
    // gives 0.95, three 0.87 and six 0.75.
    const float leyenda = std::max(0.6f, 0.95f - 0.04f * static_cast<float>(subsets - 1));
    PEvset(hGrafica, c::kTamanyoLeyenda, &leyenda, 1);
    poner({{2240, 0}, {2165, 0}, {2180, 0}, {2632, 0}, {3282, 3}, {3652, 1}, {3210, 1}, {3205, 0}, {2170, 0},
           {2600, 0}, {3233, 0}, {3234, 0}, {2622, 1}, {2620, 0}, {2617, 2}, {3064, 0}, {3416, 1}, {3290, 1},
           {3223, 1}, {3227, 1}, {3226, 1}, {3016, 1}, {3017, 1}, {3100, 3}, {3032, 2}, {3046, 3}, {3111, 1},
           {3029, 3}, {3228, 1}});
    if (h24) poner({{3057, 0}, {3045, 1}});
    // Each axis gets a manual minimum of 0, so the bars stand on zero instead of on the smallest
    // value shown.
    const double cero = 0.0, sinValor = kSinValor;
    for (int a = 0; a < numEjes; ++a) {
        PEnset(hGrafica, c::kEjeActual, a);
        PEnset(hGrafica, c::kEscalaManualY, 1);
        PEvset(hGrafica, c::kMinimoY, &cero, 1);
    }
    // The chart has to know the same marker that pads X and Y, or the padding would be drawn as
    // real points.
    PEvset(hGrafica, c::kSinDatoY, &sinValor, 1);
    PEvset(hGrafica, c::kSinDatoX, &sinValor, 1);
}

// Names are cut at the first " (": the part before it names the phase and the rest is common to
// the window. A single phase shows its whole name; several show the policy's title followed by the
// bracketed part, so "Va (Site 1)" gives the title plus " (Site 1)". A name without brackets is
// appended whole.
void TWMiGraficaArmonicos::PonerTitulos() {
    const std::string nombre = DameNombre(0);
    const size_t p = nombre.find(" (");
    const std::string titulo =
        fases.size() == 1 ? nombre : textos.text(politicaArm.titulo) + (p == std::string::npos ? nombre : nombre.substr(p));
    setWindowTitle(QString::fromStdString(titulo));
    PEszset(hGrafica, c::kTitulo, titulo.c_str());
    if (fases.size() > 1) {
        std::string etiquetas;
        for (int f : fases) {
            const std::string n = DameNombre(f);
            const size_t q = n.find(" (");
            // The label keeps the space before the bracket. A name without one adds an empty
            // label, but still its tab, so that later labels stay with their own series.
            etiquetas += (q == std::string::npos ? std::string() : n.substr(0, q + 1)) + "\t";
        }
        PEvset(hGrafica, c::kEtiquetasSeries, etiquetas.c_str(), static_cast<int32_t>(fases.size()));
    }
    PEszset(hGrafica, c::kSubtitulo, "");
    PEszset(hGrafica, c::kEtiquetaX, anchoIntervalos == static_cast<int>(sizeof(TTiempo)) ? textos.text(62000).c_str() : "");
}

// Writes the stamp of a shown interval under the title. It does nothing when the intervals are not
// index pairs or have no stamp for r, and the line then keeps its previous text. r indexes the
// filtered list, like mostrados.
void TWMiGraficaArmonicos::PonerFechaRegistro(int r) {
    if (anchoIntervalos != 8 || r < 0 || r >= static_cast<int>(tiemposMostrados.size())) return;
    const std::string t = "|" + tiemposMostrados[static_cast<size_t>(r)].ObtTexto(' ', '.', 0, 0, -1) + "|\t";
    PEvset(hGrafica, c::kLineaSubtitulo, t.c_str(), 1);
}

// Adds to both navigation hints the number, counted from one, of the interval each would lead to.
// At the zero-based interval 4 of 10, Previous says (4/10) and Next says (6/10). A disabled action
// gets the bare text, so HabilitarIntervalos must have run before.
void TWMiGraficaArmonicos::ActualizarSugerencias() {
    auto poner = [this](const char* nombre, int id, int actual) {
        QAction* a = findChild<QAction*>(QLatin1String(nombre));
        std::string t = textos.text(id);
        if (a->isEnabled()) t += " (" + std::to_string(actual) + "/" + std::to_string(ultimoIntervalo + 1) + ")";
        a->setToolTip(QString::fromStdString(t));
        a->setText(a->toolTip());
    };
    poner("Previous", 62018, intervalo);
    poner("Next", 62019, intervalo + 2);
}

// Rebuilds the cursor readout for shown interval r. The row count is passed as the annotation's
// element count, so DameTextoPunto has to count exactly the rows it ends with a tab.
void TWMiGraficaArmonicos::PonerTextoPunto(int r) {
    std::string texto;
    const int filas = DameTextoPunto(texto, PEnget(hGrafica, c::kSerieCursor), PEnget(hGrafica, c::kPuntoCursor), r);
    PEvset(hGrafica, c::kAnotacionCursor, texto.c_str(), std::max(0, filas));
}

// Loads the first interval and resets the navigation range. The stored arrays go to the chart
// whole only when there are fewer than two intervals and the last order holds data; otherwise
// CargarRegistro cuts the slice. With one interval, N = 50 and data up to 40, the second route is
// taken and 40 bars are shown.
void TWMiGraficaArmonicos::MostrarIntervalo() {
    const bool recortar = N > 0 && fx::graphs::BarrasConDatos(Y, fases.size(), static_cast<size_t>(N), 0, N) < N;
    if (R < 2 && !recortar) {
        PEnset(hGrafica, c::kPuntos, N);
        PEvset(hGrafica, c::kDatosX, X.data(), static_cast<int32_t>(X.size()));
        PEvset(hGrafica, c::kDatosY, Y.data(), static_cast<int32_t>(Y.size()));
        PonerEtiquetasPuntos(X.data(), X.empty() ? 0 : N);
        if (colores.size() < X.size()) colores.resize(X.size());
    } else {
        CargarRegistro(0);
    }
    primerIntervalo = 0;
    ultimoIntervalo = R - 1;
    PonerTextoPunto(0);
    // Has to come before the hints, which read whether each action is enabled.
    HabilitarIntervalos();
    ActualizarSugerencias();
    PonerFechaRegistro(0);
}

// Gives each point with data its series colour. The exception is a point right after a missing one
// that is painted in the background colour: it takes the background too. Cells without data keep
// the colour they had. With zero points the total is 0, so the division by puntos is never
// reached.
void TWMiGraficaArmonicos::ColorearPuntos(int series, int puntos) {
    std::vector<int32_t> propios(static_cast<size_t>(std::max(0, series)));
    PEvget(hGrafica, c::kColoresSeries, propios.data(), series);
    const size_t total = static_cast<size_t>(std::max(0, series)) * static_cast<size_t>(std::max(0, puntos));
    std::vector<double> ys(total, kSinValor);
    PEvget(hGrafica, c::kDatosY, ys.data(), static_cast<int32_t>(total));
    if (colores.size() < total) colores.resize(total);
    for (size_t i = 0; i < total; ++i) {
        if (!valido(ys[i])) continue;
        const int32_t propio = propios[i / static_cast<size_t>(puntos)];
        colores[i] = i > 0 && !valido(ys[i - 1]) && colores[i - 1] == colorFondo ? colorFondo : propio;
    }
}

// Recolours the points the chart now holds, so it must run after every load of data. The colours
// are read back, set to the series colours, overridden where a limit is exceeded and written once
// at the end. Until a filter has been chosen only the series colours apply.
void TWMiGraficaArmonicos::MarcarFiltro() {
    const int series = PEnget(hGrafica, c::kSeries);
    const int puntos = PEnget(hGrafica, c::kPuntos);
    const size_t total = static_cast<size_t>(std::max(0, series)) * static_cast<size_t>(std::max(0, puntos));
    if (colores.size() < total) colores.resize(total);
    PEvget(hGrafica, c::kColoresPunto, colores.data(), static_cast<int32_t>(total));
    ColorearPuntos(series, puntos);
    if (politicaArm.filtro != fx::graphs::Filtro::Ninguno && filtro) {
        DibujarLimites();
        ResaltarMalos();
    }
    PEvset(hGrafica, c::kColoresPunto, colores.data(), static_cast<int32_t>(total));
}

// Replaces the chart's annotations with the limit marks of the chosen filter. Phases fall into
// groups by f / 3: 0 to 2 use the tension limits and 3 to 5 the corriente ones, so phase 4 belongs
// to group 1.
void TWMiGraficaArmonicos::DibujarLimites() {
    const int puntos = PEnget(hGrafica, c::kPuntos);
    const std::vector<double> ordenes(X.begin(), X.begin() + std::min<size_t>(X.size(), static_cast<size_t>(N)));
    fx::graphs::Anotaciones a;
    // A group with no phase shown has no axis of its own to hold its limits.
    for (int grupo = 0; grupo < 2; ++grupo)
        if (std::any_of(fases.begin(), fases.end(), [grupo](int f) { return f / 3 == grupo; }))
            fx::graphs::AnadirLimites(a, grupo == 0 ? filtro->tension : filtro->corriente, ordenes, puntos,
                                      colorFondo, grupo);
    const int32_t n = static_cast<int32_t>(a.x.size());
    PEvset(hGrafica, c::kAnotacionX, a.x.data(), n);
    PEvset(hGrafica, c::kAnotacionY, a.y.data(), n);
    PEvset(hGrafica, c::kAnotacionColor, a.color.data(), n);
    PEvset(hGrafica, c::kAnotacionEje, a.eje.data(), n);
    PEvset(hGrafica, c::kAnotacionTipo, a.tipo.data(), n);
}

// Paints the points above their limit in the group's highlight colour and the others in the series
// colour. Limit j belongs to the j-th point of the interval. The two arrays are indexed
// differently: colores is packed at the chart's point count, Y at N and offset by the interval's
// first index.
void TWMiGraficaArmonicos::ResaltarMalos() {
    const int series = static_cast<int>(fases.size());
    const int puntos = PEnget(hGrafica, c::kPuntos);
    std::vector<int32_t> propios(static_cast<size_t>(series));
    PEvget(hGrafica, c::kColoresSeries, propios.data(), series);
    const auto [primero, ultimo] = parDe(intervalo);
    const int n = std::min(puntos, ultimo - primero + 1);
    for (int grupo = 0; grupo < 2; ++grupo) {
        const fx::graphs::LimitesGrupo& g = grupo == 0 ? filtro->tension : filtro->corriente;
        // Without highlighting, L is 0, so no point counts as exceeding and the loop only puts
        // back series colours.
        const int L = g.resaltar ? std::min(static_cast<int>(g.limites.size()), n) : 0;
        for (int k = 0; k < series; ++k) {
            if (fases[static_cast<size_t>(k)] / 3 != grupo) continue;
            // The last point is visited only when a limit reaches it: with n = 40, 25 limits stop
            // the loop after j = 38, while 40 limits take it to 39.
            for (int j = 0; j < n - 1 || (j < L && j < n); ++j) {
                int32_t& color = colores[static_cast<size_t>(k) * static_cast<size_t>(puntos) + static_cast<size_t>(j)];
                if (color == 0xFFFFFF) continue;
                const double y = Y[static_cast<size_t>(k) * static_cast<size_t>(N) + static_cast<size_t>(primero + j)];
                // The comparison is strict: with a limit of 5.0, a value of 5.0 keeps the series
                // colour and 5.1 is highlighted.
                color = j < L && y > g.limites[static_cast<size_t>(j)] ? g.colorMalos : propios[static_cast<size_t>(k)];
            }
        }
    }
}

// Tells whether all shown phases stay within their limits between two value indices, both
// inclusive. Orders beyond the end of the limit list are not tested, so a group without limits
// passes. The negated >= makes a NaN count as outside, which a plain < would let through.
bool TWMiGraficaArmonicos::RegistroDentroLimites(int primero, int ultimo) const {
    for (size_t k = 0; k < fases.size(); ++k) {
        const std::vector<double>& limites = fases[k] < 3 ? filtro->tension.limites : filtro->corriente.limites;
        for (int j = 0; primero + j <= ultimo && j < static_cast<int>(limites.size()); ++j)
            if (!(limites[static_cast<size_t>(j)] >= Y[k * static_cast<size_t>(N) + static_cast<size_t>(primero + j)]))
                return false;
    }
    return true;
}

// Rebuilds the list of shown intervals from the full one, so changing the filter never works on an
// already narrowed list. With 10 intervals of which 2, 5 and 7 exceed a limit, three are shown and
// ultimoIntervalo becomes 2. R keeps the full count. When none exceeds, a warning appears and the
// list on display is left alone.
void TWMiGraficaArmonicos::FiltrarRegistros() {
    if (filtro->verSoloMalos && (!filtro->tension.limites.empty() || !filtro->corriente.limites.empty())) {
        std::vector<std::pair<int, int>> malos;
        std::vector<TTiempo> tiemposMalos;
        for (size_t r = 0; r < registros.size(); ++r)
            if (!RegistroDentroLimites(registros[r].first, registros[r].second)) {
                malos.push_back(registros[r]);
                // Stamps are picked in step with the pairs, so that one index serves both lists;
                // the check covers a driver that gave fewer stamps than intervals.
                if (r < tiempos.size()) tiemposMalos.push_back(tiempos[r]);
            }
        if (malos.empty()) {
            fx::messages::show(textos.text(33025), textos.text(400), fx::messages::Kind::Warning);
        } else {
            mostrados = std::move(malos);
            tiemposMostrados = std::move(tiemposMalos);
            ultimoIntervalo = static_cast<int>(mostrados.size()) - 1;
        }
    } else {
        mostrados = registros;
        tiemposMostrados = tiempos;
        ultimoIntervalo = R - 1;
    }
    // A shorter list may end before the current interval: from 6, with three left, it moves to 2.
    // The inner max keeps it at 0 when there are no intervals.
    intervalo = std::min(intervalo, std::max(0, ultimoIntervalo));
    HabilitarIntervalos();
}

// Fills f from the dialog; false, with f untouched, when there is no dialog or it was cancelled.
// The highlight switch and colour are shared by both groups, while the limits and thd are read for
// each group separately.
bool TWMiGraficaArmonicos::ElegirFiltro(fx::graphs::FiltroElegido& f) {
    if (!NormasDLG || !NormasDLG->Execute(this)) return false;
    const TGestionNormasDlg& d = *NormasDLG;
    f.nombre = d.GetNormaSeleccionada();
    f.verSoloMalos = d.GetVerSoloMalos();
    for (int g = 0; g < 2; ++g) {
        fx::graphs::LimitesGrupo& l = g == 0 ? f.tension : f.corriente;
        l.resaltar = d.GetResaltarMalos();
        l.colorMalos = static_cast<int32_t>(d.GetColorMalos());
        l.thd = g == 0 ? d.GetTHDVn() : d.GetTHDIn();
        const int n = g == 0 ? d.GetNFiltrosVn() : d.GetNFiltrosIn();
        for (int j = 0; j < n; ++j)
            l.limites.push_back(g == 0 ? d.GetFiltroVn(j) : d.GetFiltroIn(j));
    }
    return true;
}

// The choice goes into a local first, so cancelling keeps the filter in force. The interval list
// must be rebuilt before Redibujar, which loads whatever interval is then current.
void TWMiGraficaArmonicos::Propiedades() {
    if (politicaArm.filtro == fx::graphs::Filtro::Ninguno || hGrafica == 0) return;
    fx::graphs::FiltroElegido f;
    if (!ElegirFiltro(f)) return;
    filtro = std::move(f);
    FiltrarRegistros();
    PEszset(hGrafica, c::kSubtitulo, filtro->nombre.c_str());
    Redibujar();
}

// Zoom window as minimum and maximum Y, then minimum and maximum X; four times -1 means not
// zoomed.
std::array<double, 4> TWMiGraficaArmonicos::LeerZoom() {
    std::array<double, 4> z{-1, -1, -1, -1};
    if (PEnget(hGrafica, c::kHayZoom) == 0) return z;
    PEvget(hGrafica, c::kZoomMinY, &z[0], 1);
    PEvget(hGrafica, c::kZoomMaxY, &z[1], 1);
    PEvget(hGrafica, c::kZoomMinX, &z[2], 1);
    PEvget(hGrafica, c::kZoomMaxX, &z[3], 1);
    return z;
}

// Takes the array from LeerZoom; a -1 in any place means there is nothing to restore and the chart
// is left alone.
void TWMiGraficaArmonicos::RestaurarZoom(const std::array<double, 4>& z) {
    if (std::find(z.begin(), z.end(), -1.0) != z.end()) return;
    PEnset(hGrafica, c::kHayZoom, 1);
    PEvset(hGrafica, c::kZoomMinY, &z[0], 1);
    PEvset(hGrafica, c::kZoomMaxY, &z[1], 1);
    PEvset(hGrafica, c::kZoomMinX, &z[2], 1);
    PEvset(hGrafica, c::kZoomMaxX, &z[3], 1);
}

// Shows the current interval again with the filter applied. The zoom is read before the data
// changes and put back before PEreinitialize, so the user keeps the same view. With fewer than two
// intervals the data is already in the chart and only colours and limits are renewed.
void TWMiGraficaArmonicos::Redibujar() {
    if (hGrafica == 0) return;
    fx::messages::Busy espera;
    const std::array<double, 4> z = LeerZoom();
    if (R >= 2) {
        redibujando = true;
        CargarRegistro(intervalo);
        PonerFechaRegistro(intervalo);
        PonerTextoPunto(intervalo);
        ActualizarSugerencias();
        redibujando = false;
    }
    MarcarFiltro();
    RestaurarZoom(z);
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    Repintar();
    if (QWidget* w = ventanaGrafica()) w->setFocus();
}

// Reloads the data and redraws, optionally starting from new series colours. coloresSerie must
// hold one colour for each series in the chart.
void TWMiGraficaArmonicos::CargarGrafica(int32_t* coloresSerie) {
    if (hGrafica == 0) return;
    const std::array<double, 4> z = LeerZoom();
    if (coloresSerie != nullptr) {
        const int series = PEnget(hGrafica, c::kSeries), puntos = std::max(1, PEnget(hGrafica, c::kPuntos));
        std::vector<int32_t> p(static_cast<size_t>(std::max(0, series)) * static_cast<size_t>(puntos));
        // One colour per series is spread over its points: with 40 points, i = 45 takes colour 1.
        // The lower bound of 1 on puntos keeps this division valid for an empty chart.
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = coloresSerie[i / static_cast<size_t>(puntos)];
        PEvset(hGrafica, c::kColoresPunto, p.data(), static_cast<int32_t>(p.size()));
    }
    if (R < 2) {
        // The single-interval route goes through CargarValores again, which only narrows the
        // extremes, so old ones would survive without this reset.
        minY.assign(fases.size(), kMinimoInicial);
        maxY.assign(fases.size(), kMaximoInicial);
        CargarValores();
        CargarOrdenes();
        MostrarIntervalo();
    } else {
        CargarRegistro(intervalo);
        PonerFechaRegistro(intervalo);
        PonerTextoPunto(intervalo);
    }
    MarcarFiltro();
    RestaurarZoom(z);
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    Repintar();
    if (R >= 2) ActualizarSugerencias();
}

// Turns a shown interval number into its position in the full list, because the labels are stored
// for all intervals. If the filter left 2, 5 and 7, shown interval 1 answers 5. Equal pairs answer
// the first of them, and without pairs or out of range the answer is 0.
int TWMiGraficaArmonicos::DamePosicionRegistro(int r) const {
    if (!hayPares || r < 0 || r >= static_cast<int>(mostrados.size())) return 0;
    const auto it = std::find(registros.begin(), registros.end(), mostrados[static_cast<size_t>(r)]);
    return it == registros.end() ? 0 : static_cast<int>(it - registros.begin());
}

// Phase number within its group is f % 3 + 1, so phase 4 reads "In F2: " in most variants. The
// first phase of a group starts with 20 spaces as the row's left margin. ARMAN names its first
// three phases "In" and gives the rest the fixed label "An: ".
std::string TWMiGraficaArmonicos::DameEtiquetaFase(int f) const {
    std::string s;
    if (politicaArm.variante == fx::graphs::Variante::ARMAN && f >= 3) return "An: ";
    if (f % 3 == 0) s.assign(20, ' ');
    s += politicaArm.variante == fx::graphs::Variante::ARMAN || f >= 3 ? "In" : "Vn";
    return s + " F" + std::to_string(f % 3 + 1) + ": ";
}

// The third phase of a group closes the row with a tab and the others close their cell with "|",
// so three calls in order make one complete row.
std::string TWMiGraficaArmonicos::DameTextoFase(int f, int cpos, int decimales) {
    return DameEtiquetaFase(f) + FormatearValor(etiquetaDe(f, cpos), decimales) + " (" + DameUnidad(f) +
           (f % 3 == 2 ? ")       \t" : ")|");
}

// Appends the phase rows to the readout and counts each one in filas. If one phase of a group is
// shown, all three are written, as the row needs its three cells. A stored decimal setting wins
// over the given one after subtracting 1, as LeerDecimales explains.
void TWMiGraficaArmonicos::AnadirTextoFases(std::string& texto, int& filas, int cpos, int d) {
    auto algun = [this](int desde) { return mostradas[desde] || mostradas[desde + 1] || mostradas[desde + 2]; };
    auto fila = [&](int desde, int dec) {
        for (int f = desde; f < desde + 3; ++f)
            texto += DameTextoFase(f, cpos, dec);
        ++filas;
    };
    if (politicaArm.variante == fx::graphs::Variante::ARMAN) {
        if (mostradas[4]) {
            const int dec = decimalesRegistro[1] != 0 ? decimalesRegistro[1] - 1 : decimalesDe(4);
            // The leading "|" leaves the first cell empty, and phase 4 ends its own cell with "|",
            // so its text stands in the middle of three.
            texto += "|" + DameTextoFase(4, cpos, dec) + "\t";
            ++filas;
        }
        if (algun(0)) {
            for (int f = 0; f < 3; ++f)
                texto += DameTextoFase(f, cpos, decimalesRegistro[0] != 0 ? decimalesRegistro[0] - 1 : decimalesDe(f));
            ++filas;
        }
    } else {
        if (algun(3)) fila(3, decimalesRegistro[1] != 0 ? decimalesRegistro[1] - 1 : d);
        if (algun(0)) fila(0, decimalesRegistro[0] != 0 ? decimalesRegistro[0] - 1 : d);
    }
    texto += " | | \t";
    ++filas;
}

// Builds the readout from the bottom up: each new row is put in front of the text, so the value
// row made last comes first, and only the phase rows are appended at the end. filas follows each
// row, which keeps the early returns consistent too. It also changes the chart: it may move the
// cursor point and it changes the current axis.
int TWMiGraficaArmonicos::DameTextoPunto(std::string& texto, int s, int p, int r) {
    texto = " | | \t";
    int filas = 1;
    const int subsets = PEnget(hGrafica, c::kSeries);
    if (s < 0 || s >= static_cast<int>(fases.size())) return filas;
    // The current harmonics take the decimals of the entry the subset shows.
    const int d = politicaArm.variante == fx::graphs::Variante::ARMAN ? decimalesDe(fases[static_cast<size_t>(s)]) : decimalesDe(0);
    if (subsets > 1 && PEnget(hGrafica, c::kModoCursor) != 0) {
        std::string etiqueta;
        int32_t e = 0;
        char celda[256] = {};
        if (PEvgetcell(hGrafica, c::kEtiquetasSeries, s, celda) != 0) etiqueta = celda;
        (void)e;
        texto = " | " + textos.text(62009) + etiqueta + " | \t" + texto;
        ++filas;
    }
    const int puntos = PEnget(hGrafica, c::kPuntos);
    if (puntos <= 0) return filas;
    // A shorter interval can leave the cursor beyond its last bar, so the point is pulled into
    // range and the chart's cursor moved with it.
    if (p >= puntos || p < 0) {
        p = std::clamp(p, 0, puntos - 1);
        PEnset(hGrafica, c::kPuntoCursor, p);
    }
    if (anchoDe(Tiempos_, 0) == 8) {
        double x = kSinValor;
        PEvgetcell(hGrafica, c::kDatosX, p, &x);
        std::string fila;
        if (politicaArm.variante == fx::graphs::Variante::ARMH24 && tipoDatos() == 17) {
            double x0 = 0, x1 = 0;
            PEvgetcell(hGrafica, c::kDatosX, 0, &x0);
            PEvgetcell(hGrafica, c::kDatosX, 1, &x1);
            // In this mode a bar stands for a band ending at its x: with a step of 2, an x of 12
            // reads as 10 - 12 V. The step also decides how many decimals the limits need.
            const double w = puntos >= 2 ? x1 - x0 : 0;
            const int k = fx::graphs::DecimalesPaso(w);
            auto banda = [&](int id, double v) {
                return textos.text(id) + " : " + FormatearValor(v - w, k) + " - " + FormatearValor(v, k) + " V";
            };
            fila = banda(62001, x) + "|" + banda(62002, minX) + "|" + banda(62003, maxX) + "\t";
        } else {
            fila = textoCelda(textos, 62001, x, 0) + "|" + textoCelda(textos, 62002, minX, 0) + "|" +
                   textoCelda(textos, 62003, maxX, 0) + "\t";
        }
        texto = fila + texto;
        ++filas;
    }
    double v = kSinValor;
    PEvgetcellEx(hGrafica, c::kDatosY, s, p, &v);
    std::string unidad = DameUnidad(fases[static_cast<size_t>(s)]);
    std::vector<int32_t> porEje(static_cast<size_t>(std::max(1, numEjes)));
    PEvget(hGrafica, c::kSeriesPorEje, porEje.data(), static_cast<int32_t>(porEje.size()));
    // Finds the axis of the subset from the series count per axis: with {3, 3}, subset 4 lies on
    // axis 1. It must be made current before its label can be read.
    PEnset(hGrafica, c::kEjeActual, DameGrupo(s, porEje.data(), static_cast<int>(porEje.size())));
    char etiqueta[128] = {};
    PEszget(hGrafica, c::kEtiquetaY, etiqueta, sizeof etiqueta);
    const std::string eje = etiqueta;
    // The axis label wins over the phase's own unit, and an empty label leaves the values without
    // any unit.
    if (eje != unidad) unidad = eje;
    const bool conUnidad = !unidad.empty();
    const std::string fin1 = conUnidad ? " (" + unidad + ")|" : "|";
    const std::string fin3 = conUnidad ? " (" + unidad + ")\t" : "\t";
    texto = textoCelda(textos, 62001, v, d) + fin1 + textoCelda(textos, 62004, maxY[static_cast<size_t>(s)], d) + fin1 +
            textoCelda(textos, 62005, minY[static_cast<size_t>(s)], d) + fin3 + texto;
    ++filas;
    // r counts within the filtered list while the labels cover all intervals, hence the mapping.
    if (politicaArm.filasFases && Etiquetas_.ObtNumArrays() > 0) AnadirTextoFases(texto, filas, DamePosicionRegistro(r), d);
    return filas;
}

// Builds one record per selection entry for ARMH24 and one per six entries for the other variants,
// so 12 entries give 2 records there. Entries with fewer than three words are skipped. The current
// interval goes last, so the receiver can start at the same one.
std::vector<std::vector<int32_t>> TWMiGraficaArmonicos::RegistrosEntrega() {
    const int entradas = Seleccion.ObtNumArrays();
    const int n = politicaArm.variante == fx::graphs::Variante::ARMH24 ? entradas : entradas / 6;
    std::vector<std::vector<int32_t>> r;
    for (int i = 0; i < n; ++i) {
        const std::vector<int32_t> w = PalabrasSeleccion(i);
        if (w.size() < 3) continue;
        r.push_back({w[0], w[1], w[2], kSinAgrupar, DameRegistroActual()});
    }
    return r;
}

// The records are built anew on each call, so they carry the interval on display at that moment.
void TWMiGraficaArmonicos::MostrarLista() {
    Entregar(libTablas, "Gridmill.qlx", RegistrosEntrega());
}

void TWMiGraficaArmonicos::ExportarTexto() {
    Entregar(libExportar, "Outmill.qlx", RegistrosEntrega());
}

// Asks for the printer and, with several intervals, for the range to print. Both bounds stay at -1
// when no range is asked for, which ImprimirEn takes as one page of the current interval.
// Cancelling either dialog prints nothing.
void TWMiGraficaArmonicos::Imprimir() {
    QPrinter impresora(QPrinter::ScreenResolution);
    if (!PedirImpresora(impresora)) return;
    int desde = -1, hasta = -1;
    if (R >= 2) {
        // One stamp per shown record, whatever the driver gave (a missing one reads as no date).
        std::vector<TTiempo> sellos = tiemposMostrados;
        sellos.resize(static_cast<size_t>(ultimoIntervalo + 1));
        auto* rango = new TMenuRang(this, sellos.data(), ultimoIntervalo + 1, &desde, &hasta, textos);
        if (rango->exec() != QDialog::Accepted) return;
    }
    ImprimirEn(impresora, desde, hasta);
}

// Prints by loading each interval into the live chart, drawing it and finally putting the screen
// state back. intervalo itself is never changed, so it tells what to restore. The chart window is
// disabled meanwhile, and nothing is altered if the page cannot be started.
void TWMiGraficaArmonicos::ImprimirEn(QPrinter& impresora, int desde, int hasta) {
    QWidget* w = ventanaGrafica();
    if (w == nullptr) return;
    QPainter pintor;
    if (!EmpezarPagina(pintor, impresora)) return;
    w->setEnabled(false);
    // Both bounds are inclusive: 2 to 4 makes three pages.
    const bool rango = desde >= 0 && hasta >= desde;
    const int paginas = rango ? hasta - desde + 1 : 1;
    // The annotations as they were, to which each page adds the mark of the current point.
    const int marcas = PEvget(hGrafica, c::kAnotacionEje, nullptr, 0);
    std::vector<double> ax(static_cast<size_t>(marcas)), ay(ax.size());
    std::vector<int32_t> aeje(ax.size()), atipo(ax.size()), acolor(ax.size());
    PEvget(hGrafica, c::kAnotacionX, ax.data(), marcas);
    PEvget(hGrafica, c::kAnotacionY, ay.data(), marcas);
    PEvget(hGrafica, c::kAnotacionEje, aeje.data(), marcas);
    PEvget(hGrafica, c::kAnotacionTipo, atipo.data(), marcas);
    PEvget(hGrafica, c::kAnotacionColor, acolor.data(), marcas);
    auto ponerAnotaciones = [&](const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>& e,
                                const std::vector<int32_t>& t, const std::vector<int32_t>& co) {
        const int32_t n = static_cast<int32_t>(x.size());
        PEvset(hGrafica, c::kAnotacionX, x.data(), n);
        PEvset(hGrafica, c::kAnotacionY, y.data(), n);
        PEvset(hGrafica, c::kAnotacionEje, e.data(), n);
        PEvset(hGrafica, c::kAnotacionTipo, t.data(), n);
        PEvset(hGrafica, c::kAnotacionColor, co.data(), n);
    };
    const int serie = PEnget(hGrafica, c::kSerieCursor);
    std::vector<int32_t> porEje(static_cast<size_t>(std::max(1, numEjes)));
    PEvget(hGrafica, c::kSeriesPorEje, porEje.data(), static_cast<int32_t>(porEje.size()));
    // DameGrupo answers -1 for a negative series, and the mark then goes to the first axis.
    const int ejeSerie = std::max(0, DameGrupo(serie, porEje.data(), static_cast<int>(porEje.size())));
    PEresetimage(hGrafica, 0, 0);
    RangoImpresion elegidas(pintor, impresora);
    for (int pagina = 0; pagina < paginas; ++pagina) {
        const int r = rango ? desde + pagina : intervalo;
        if (rango) {
            CargarRegistro(r);
            PonerFechaRegistro(r);
            PonerTextoPunto(r);
            MarcarFiltro();
        }
        // Each page starts from the saved annotations, so the mark of one page does not pile up on
        // the next.
        std::vector<double> x = ax, y = ay;
        std::vector<int32_t> e = aeje, t = atipo, co = acolor;
        double mx = 0, my = 0;
        const int punto = PEnget(hGrafica, c::kPuntoCursor);
        // The mark is added only when the chart gives both coordinates of the cursor's point;
        // otherwise the page has the saved annotations alone.
        if (PEvgetcellEx(hGrafica, c::kDatosX, serie, punto, &mx) && PEvgetcellEx(hGrafica, c::kDatosY, serie, punto, &my)) {
            x.push_back(mx);
            y.push_back(my);
            e.push_back(ejeSerie);
            t.push_back(c::kAnotacionMarca);
            co.push_back(0);
        }
        ponerAnotaciones(x, y, e, t, co);
        PEreinitialize(hGrafica);
        PEresetimage(hGrafica, 0, 0);
        PintarPagina(pintor, impresora.width(), impresora.height());
        NumerarPagina(pintor, PiePagina(impresora), pagina + 1, paginas);
        // Called only between pages, so no blank page follows the last one.
        if (pagina + 1 < paginas) elegidas.siguiente();
    }
    pintor.end();
    PEresetimageEx(hGrafica, 0, 0, 0, 0);
    // After a range the chart still holds the last printed interval, so the one on screen is
    // loaded again; a single page never replaced the data.
    if (rango) {
        CargarRegistro(intervalo);
        PonerFechaRegistro(intervalo);
        PonerTextoPunto(intervalo);
        MarcarFiltro();
    }
    // Comes after MarcarFiltro, which may write annotations of its own, so that the saved set is
    // what remains and the print mark is gone.
    ponerAnotaciones(ax, ay, aeje, atipo, acolor);
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    w->setEnabled(true);
    Repintar();
    w->setFocus();
}

// Empties the work arrays for the close. fases and N keep their values while X and Y are empty, so
// CargarRegistro, which indexes them by those counts, must not run afterwards.
void TWMiGraficaArmonicos::LiberarTrabajo() {
    minY.clear();
    maxY.clear();
    X.clear();
    Y.clear();
    tiempos.clear();
    tiemposMostrados.clear();
    registros.clear();
    mostrados.clear();
    colores.clear();
    for (TValorMultiple* l : {&Valores_, &Tiempos_, &Definiciones_, &Intervalos_, &TiemposRegistro_, &Etiquetas_, &Decimales_})
        l->DeleteAll();
}

namespace fx::graphs {

// Makes the window for a graph type; 13 and 17 share one class, which tells them apart by the data
// type in its definitions. An unknown type gives null, so the caller has to check the result.
TWMiGraficaArmonicos* CrearVentanaArmonicos(int tipo, QWidget* owner, DrivFlex* grafica, DrivFlex* servidor,
                                            const ListasGrafica& listas, DrivFlex* llamador,
                                            const fx::strings::Table& textos) {
    switch (tipo) {
    case 3:
        return new TWMiGraficaARM(owner, grafica, servidor, listas, llamador, textos);
    case 16:
        return new TWMiGraficaARMAN(owner, grafica, servidor, listas, llamador, textos);
    case 21:
        return new TWMiGraficaIARM(owner, grafica, servidor, listas, llamador, textos);
    case 13:
    case 17:
        return new TWMiGraficaARMH24(owner, grafica, servidor, listas, llamador, textos);
    default:
        return nullptr;
    }
}

} // namespace fx::graphs

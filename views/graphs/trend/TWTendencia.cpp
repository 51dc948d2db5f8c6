/*
 * Runs a trend window from its data columns to the chart control. The columns are copied, read
 * into series and laid out in the flat arrays x and y, and then either the whole arrays or the
 * slice of one page go to the chart. Construir fixes the order of these steps and calls virtual
 * hooks where derived windows change them. Grouping, page changes and redraws load data again and
 * then refresh the extremes, the cursor text and the titles, which must match what the chart
 * holds. Closing or destroying the window drops the columns and the references taken on other
 * objects.
 */
#include "views/graphs/trend/TWTendencia.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "platform/chart/propiedades.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/shared/ReglasGrafica.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/shared/forms/ImagenVentana.h"
#include "views/shared/forms/ImpresionPDF.h"
#include "views/shared/RutinasVista.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <QWhatsThis>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

using fx::trend::kCentinela;

// Reading moves the current position of the column, so code that relies on a position must set it
// again, as LeerColumnas does before asking for the point count. An index out of range gives an
// empty vector, which the callers turn into their defaults.
std::vector<double> dobles(TValorMultiple& c, int i) {
    std::vector<double> v;
    if (i < 0 || i >= c.ObtNumArrays()) return v;
    c.Posicionar(i);
    const int n = c.DameNumero();
    for (int j = 0; j < n; ++j)
        v.push_back(c.DameDouble(j));
    return v;
}

// The data of value i with its element size and count; null when there is none.
const void* datos(TValorMultiple& c, int i, int* tam, int* num) {
    *tam = *num = -1;
    if (i < 0 || i >= c.ObtNumArrays()) return nullptr;
    c.Posicionar(i);
    const void* p = c.DamePuntero(tam, num);
    // Returns a pointer into the data of the column, so the helpers below copy from it at once.
    return p != nullptr && *tam > 0 && *num > 0 ? p : nullptr;
}

std::vector<TTiempo> tiempos(TValorMultiple& c, int i) {
    int tam, num;
    const void* p = datos(c, i, &tam, &num);
    std::vector<TTiempo> v;
    // The bytes are copied straight into TTiempo objects, which is valid only if the elements have
    // exactly that size; any other size counts as no times.
    if (p == nullptr || tam != static_cast<int>(sizeof(TTiempo))) return v;
    v.resize(static_cast<size_t>(num));
    std::memcpy(v.data(), p, v.size() * sizeof(TTiempo));
    return v;
}

// A text read by its size and count, up to its first zero.
std::string texto(TValorMultiple& c, int i) {
    int tam, num;
    const auto* p = static_cast<const char*>(datos(c, i, &tam, &num));
    if (p == nullptr) return {};
    // The search for the zero stops at size times count, so a text without a terminator is not
    // read past its end.
    return std::string(p, strnlen(p, static_cast<size_t>(tam) * static_cast<size_t>(num)));
}

std::vector<int32_t> enteros(TValorMultiple& c, int i) {
    std::vector<int32_t> v;
    // Converts by cutting the fraction: 2.9 becomes 2.
    for (double d : dobles(c, i))
        v.push_back(static_cast<int32_t>(d));
    return v;
}

std::vector<uint8_t> bytes(TValorMultiple& c, int i) {
    int tam, num;
    const auto* p = static_cast<const uint8_t*>(datos(c, i, &tam, &num));
    if (p == nullptr) return {};
    // Takes the raw memory whatever the element type is: ten elements of 4 bytes give 40 bytes.
    return std::vector<uint8_t>(p, p + static_cast<size_t>(tam) * static_cast<size_t>(num));
}

void copiar(TValorMultiple& destino, const TValorMultiple* origen) {
    // A column that was not given stays empty, and the readers above then return empty results.
    if (origen != nullptr) destino = *origen;
}

// Start value for a search of the earliest time: each field is at the top of its 16-bit range, so
// a real time compares lower and replaces it.
TTiempo minimoTiempo() {
    TTiempo t;
    t.Anyo = t.Mes = t.Dia = t.Hora = t.Minuto = t.Segundo = 32767;
    return t;
}
// The counterpart for the latest time, with each field at the bottom of its range.
TTiempo maximoTiempo() {
    TTiempo t;
    t.Anyo = t.Mes = t.Dia = t.Hora = t.Minuto = t.Segundo = -32768;
    return t;
}

std::string fecha(const TTiempo& t) {
    return t.ObtTexto(' ', '.', 0, 0, -1);
}


} // namespace

// Only copies the columns and sets the look. The chart is made later in Construir, because the
// hooks called there are virtual and need the derived object.
TWTendencia::TWTendencia(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_, const ColumnasTendencia& c,
                         DrivFlex* llamador_, const fx::strings::Table& textos_)
    : TWGraficaGenerica(owner, grafica_, textos_), servidor(servidor_), llamador(llamador_) {
    copiar(cValores, c.valores);
    copiar(cTiempos, c.tiempos);
    copiar(cUnidades, c.unidades);
    copiar(cNombres, c.nombres);
    copiar(cDefiniciones, c.definiciones);
    copiar(cIntervalos, c.intervalos);
    copiar(cEtiquetas, c.etiquetas);
    copiar(cFuentes, c.fuentes);
    copiar(cDecimales, c.decimales);
    tMin = minimoTiempo();
    tMax = maximoTiempo();
    // The window's own ground only: its tool bar keeps the style's colours. A tool bar draws no ground of its
    // own, so it fills one in the style's colours instead of showing the black through.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("TWTendencia { background-color: black; }"));
    if (Botones != nullptr) {
        Botones->setPalette(QApplication::palette(Botones));
        Botones->setAutoFillBackground(true);
    }
}

TWTendencia::~TWTendencia() {
    // Covers a window destroyed without being closed. After FormClose the driver and viewer lists
    // are already empty, so no reference is released twice.
    Liberar();
}

// To be called once, at the end of the constructor of the derived class. The steps depend on each
// other: data before pages, arrays and axes, the chart before any property, and the first load
// before the stored view is restored.
void TWTendencia::Construir() {
    if (!libGrafica.isLoaded()) Fallar(11, 45000);
    // The methods below use many of these entry points without checking them again, so all are
    // checked here before the chart is created.
    if (PEcreate == nullptr || PEszset == nullptr || PEszget == nullptr || PEgetmeta == nullptr ||
        PEvgetcellEx == nullptr || PEnset == nullptr || PEnget == nullptr || PEvset == nullptr || PEvget == nullptr ||
        PEreinitialize == nullptr || PEresetimage == nullptr || PEresetimageEx == nullptr ||
        PEcreateserialdate == nullptr || PEdecipherserialdate == nullptr)
        Fallar(1000, 45001);

    if (OcultarPropiedades())
        for (const char* n : {"MegaConfig", "megaconfigurar1"})
            if (QAction* a = findChild<QAction*>(QLatin1String(n))) a->setVisible(false);
    LeerColumnas();
    // A hook that may replace the values and change the number of points, for example by merging
    // the series. The counts are therefore taken only after it.
    PrepararDatos();
    numSeries = static_cast<int>(series.size());
    numPuntos = puntos;

    PrepararPaginas();

    for (int r = 0; r < cFuentes.ObtNumArrays(); ++r) {
        const std::vector<int32_t> f = enteros(cFuentes, r);
        // Position 2 of a source record is an object handle. Each distinct handle is counted once,
        // so six records naming the same object take one reference, and Liberar gives back one.
        if (f.size() < 3 || std::find(drivers.begin(), drivers.end(), f[2]) != drivers.end()) continue;
        if (auto* d = dynamic_cast<DrivFlex*>(ObjGen::fromHandle(f[2]))) {
            d->IncRef();
            drivers.push_back(f[2]);
        }
    }
    // Sizes the extremes to one entry per series; ConstruirArrays indexes them and would otherwise
    // write outside the vectors.
    resetExtremos();

    const PERect r{0, 0, width(), height()};
    // From here on nset, vset and the other wrappers take effect; while hGrafica is 0 they do
    // nothing.
    hGrafica = PEcreate(fx::chart::kTipoGrafico, 0, &r, this, 1);
    conectarGrafica();

    ConstruirArrays();
    nset(fx::chart::kSeries, numSeries);
    // The full number of points. A paged load replaces it with the number of points of the page.
    nset(fx::chart::kPuntos, puntos);
    ConstruirEjes();
    AplicarConfiguracion();
    AplicarColores();
    AplicarTiposLinea();
    AplicarColoresFondo();
    AplicarTiposPunto();
    PonerTitulos();
    PonerSubtitulo();
    EtiquetaX();
    PrimeraCarga();
    TrasCargar();
    // Applies the grouping and page of the hand-off record, which loads the chart again through
    // Agrupar.
    RestaurarVista();
    HabilitarIntervalos();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    AjustarGrafica();
    MostrarVentana();
    if (QWidget* w = ventanaGrafica()) w->setFocus();
}

void TWTendencia::Fallar(int categoria, int texto) {
    // A window that cannot be made leaves no empty MDI frame behind.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->deleteLater();
    TSYExcepcion::LanzarExcepcion(textos.text(0).c_str(), categoria, textos.text(texto).c_str(),
                                  textos.text(20000).c_str());
}

void TWTendencia::PrepararPaginas() {
    nivel = CambiarAgrupacion(fx::graphs::kIntervalosPropios, nivel);
    paginas = fx::trend::PaginasIntervalos(tiempos0, pares);
    // No page list counts as one interval, which is what the tests for numIntervalos > 1 rely on.
    numIntervalos = paginas.empty() ? 1 : static_cast<int>(paginas.size());
}

// Builds one Serie per usable column. The slot keeps the column number, so after an empty column
// is skipped the position in series and the slot are no longer equal.
void TWTendencia::LeerColumnas() {
    const int n = cValores.ObtNumArrays();
    for (int i = 0; i < n; ++i) {
        if (!TodasLasSeries() && i >= fx::trend::kMaxSlots) break;
        Serie s;
        s.slot = i;
        s.valores = dobles(cValores, i);
        // An empty column also satisfies none_of and is skipped. Windows that take all series keep
        // such columns.
        if (!TodasLasSeries() && std::none_of(s.valores.begin(), s.valores.end(), [](double v) { return v != kSinDato; }))
            continue;
        s.tiempos = tiempos(cTiempos, i);
        s.unidad = texto(cUnidades, i);
        s.nombre = texto(cNombres, i);
        s.definicion = enteros(cDefiniciones, i);
        const std::vector<double> d = dobles(cDecimales, i);
        // A missing or negative number of decimals counts as 0.
        s.decimales = d.empty() ? 0 : std::max(0, static_cast<int>(d[0]));
        s.marcas = bytes(cEtiquetas, i);
        series.push_back(std::move(s));
    }
    // The times of column 0 serve as the common time base for paging, even when that column gave
    // no series.
    tiempos0 = tiempos(cTiempos, 0);
    pares = tiempos(cIntervalos, 0);
    cValores.Posicionar(0);
    // The length of column 0 sets the number of points for all series; ConstruirArrays pads or
    // cuts the others to it.
    puntos = n > 0 ? std::max(0, cValores.DameNumero()) : 0;
    cDefiniciones.Posicionar(0);
    periodo = cDefiniciones.ObtNumArrays() > 0 ? cDefiniciones.DameDouble(2) : 0.0;
    huecoSegundos = static_cast<int>(periodo + 2.0);
}

void TWTendencia::resetExtremos() {
    // The start values lie at opposite ends, so the first real value replaces both the minimum and
    // the maximum.
    minimo.assign(series.size(), kCentinela);
    maximo.assign(series.size(), -kCentinela);
    tMin = minimoTiempo();
    tMax = maximoTiempo();
}

double TWTendencia::fechaSerial(const TTiempo& t) const {
    // The const_cast only lets this const method call DameFechaSerial. The four null arguments
    // stand where ConstruirArrays passes tMin and tMax.
    return const_cast<TWTendencia*>(this)->DameFechaSerial(t, nullptr, nullptr, nullptr, nullptr);
}

// Lays the series one after the other, puntos entries each: with 100 points, point 5 of series 2
// is at 205. Cells without a sample keep kSinDato. The extremes are only widened here and not
// reset, so old ones remain until a load recomputes them.
void TWTendencia::ConstruirArrays() {
    const size_t s = series.size(), p = static_cast<size_t>(puntos);
    x.assign(s * p, kSinDato);
    y.assign(s * p, kSinDato);
    for (size_t k = 0; k < s; ++k) {
        const Serie& e = series[k];
        for (size_t j = 0; j < p; ++j) {
            if (j < e.valores.size()) {
                const double v = e.valores[j];
                y[k * p + j] = v;
                // The no-data value must stay out of the extremes, or it would appear as a minimum
                // or maximum in the cursor text.
                if (v != kSinDato) {
                    minimo[k] = std::min(minimo[k], v);
                    maximo[k] = std::max(maximo[k], v);
                }
            }
            if (j < e.tiempos.size()) {
                x[k * p + j] = DameFechaSerial(e.tiempos[j], &tMin, &tMax, &tMin, &tMax);
            }
        }
    }
}

// Series are grouped on axes by unit, and each axis gets a share of the height equal to its share
// of the series: one holding 4 of 6 series gets about 0.67. seriesPorEje is kept because
// EjeDeSerie later needs it to find the axis of a series.
void TWTendencia::ConstruirEjes() {
    std::vector<std::string> unidades;
    for (const Serie& s : series)
        unidades.push_back(Unidades() ? s.unidad : std::string());
    std::vector<fx::trend::Eje> ejes = fx::trend::EjesPorUnidad(unidades);
    // At least one axis is described even without series, so the arrays sent below are never
    // empty.
    if (ejes.empty()) ejes.push_back({});
    const int32_t estilo = series.empty() || series[0].definicion.empty() ? 0 : series[0].definicion[0];
    seriesPorEje.clear();
    std::vector<float> proporciones;
    for (size_t k = 0; k < ejes.size(); ++k) {
        // The axis properties that follow act on the current axis, so it must be selected first.
        nset(fx::chart::kEjeActual, static_cast<int32_t>(k));
        nset(3045, 1);
        nset(fx::chart::kEstiloEje, estilo);
        // In windows that take all series, a unit starting with '?' is not shown as an axis label.
        szset(fx::chart::kEtiquetaY, ejes[k].unidad.size() > 0 && ejes[k].unidad[0] == '?' && TodasLasSeries()
                                         ? std::string()
                                         : ejes[k].unidad);
        seriesPorEje.push_back(ejes[k].series);
        proporciones.push_back(series.empty() ? 1.0f
                                              : static_cast<float>(ejes[k].series) / static_cast<float>(series.size()));
    }
    numEjes = static_cast<int>(ejes.size());
    vset(fx::chart::kProporcionEjes, proporciones.data(), numEjes);
    vset(fx::chart::kSeriesPorEje, seriesPorEje.data(), numEjes);
}

void TWTendencia::AplicarConfiguracion() {
    const std::pair<int, int32_t> lista[] = {
        {2155, 1}, {3269, 0}, {2335, 0}, {3242, 80}, {3244, 80}, {3243, 80}, {2435, 1},
    };
    for (const auto& [p, v] : lista)
        nset(p, v);
    const float leyenda = fx::trend::TamanyoLeyenda(numSeries);
    vset(fx::chart::kTamanyoLeyenda, &leyenda, 1);
    const std::pair<int, int32_t> resto[] = {
        {2240, 0}, {2165, 0}, {2180, 0}, {2632, 0}, {3282, 3}, {3652, 1}, {3057, 0}, {3642, 3},
        {3210, 1}, {2605, 1}, {3231, 1}, {3232, 1}, {3205, 0}, {2170, 0}, {2600, 0}, {3233, 0},
        {3234, 0}, {2622, 1}, {2620, 0}, {2617, 2}, {3064, 0}, {2623, 0}, {3290, 1},
        {3223, 1}, {3227, 1}, {3226, 1}, {3016, 1}, {3017, 1}, {3018, 2}, {3100, 3}, {3032, 2},
    };
    for (const auto& [p, v] : resto)
        nset(p, v);
    if (MarcaCursorRapida()) nset(3416, 1);
    if (EjesExtra()) {
        nset(3046, 3);
        nset(3111, 1);
    }
    // Placed after the common lists so that the values of a derived window replace them.
    AjustarConfiguracion();
    // Tells the chart which value means no data. It must be the one ConstruirArrays uses to fill
    // empty cells.
    const double nulo = kSinDato;
    vset(fx::chart::kSinDatoY, &nulo, 1);
    vset(fx::chart::kSinDatoX, &nulo, 1);
}

void TWTendencia::PonerTitulos() {
    const std::string titulo = textos.text(50012);
    setWindowTitle(QString::fromStdString(titulo));
    szset(fx::chart::kTitulo, titulo);
    std::vector<std::string> nombres;
    for (const Serie& s : series)
        nombres.push_back(s.nombre);
    textos2125(nombres);
}

void TWTendencia::PonerTitulosPorNombre() {
    // A single series gives its own name to the window and the chart; with several, a general
    // title is used and the names become the series labels.
    const std::string titulo = series.size() == 1 ? series[0].nombre : textos.text(50001);
    setWindowTitle(QString::fromStdString(titulo));
    szset(fx::chart::kTitulo, titulo);
    if (series.size() >= 2) {
        std::vector<std::string> nombres;
        for (const Serie& s : series)
            nombres.push_back(s.nombre);
        textos2125(nombres);
    }
}

// This method and the next three let derived windows use the readers that are local to this file.
std::string TWTendencia::TextoColumna(TValorMultiple& columna, int i) {
    return texto(columna, i);
}

std::vector<double> TWTendencia::DoblesColumna(TValorMultiple& columna, int i) {
    return dobles(columna, i);
}

std::vector<TTiempo> TWTendencia::TiemposColumna(TValorMultiple& columna, int i) {
    return tiempos(columna, i);
}

std::vector<int32_t> TWTendencia::EnterosColumna(TValorMultiple& columna, int i) {
    return enteros(columna, i);
}

void TWTendencia::textos2125(const std::vector<std::string>& entradas) {
    std::string t;
    // Each label ends in a tab, the last one too. EscribirInformacion counts these tabs to find
    // the label of a series.
    for (const std::string& e : entradas)
        t += e + "\t";
    vset(fx::chart::kEtiquetasSeries, t.c_str(), static_cast<int>(entradas.size()));
}

void TWTendencia::PonerSubtitulo() {
    if (numIntervalos > 1) {
        static constexpr int kNombres[] = {50058, 50059, 50060, 50061, 50062, 50064};
        // A level outside 0 to 5 falls back to the last text, so the table is not read out of
        // bounds. The page number is shown from 1: interval 2 of 7 reads "(3/7)".
        const int id = nivel >= 0 && nivel <= 5 ? kNombres[nivel] : 50064;
        szset(fx::chart::kSubtitulo, textos.text(id) + " (" + std::to_string(intervalo + 1) + "/" +
                                         std::to_string(numIntervalos) + ")");
    } else {
        szset(fx::chart::kSubtitulo, "");
    }
}

void TWTendencia::EtiquetaX() {
    std::string t = textos.text(62000);
    // With a single point on screen the axis label also gives the time of that sample, taken at
    // the first index of the page.
    if (nget(fx::chart::kPuntos) == 1) {
        const int f = paginas.empty() || intervalo >= static_cast<int>(paginas.size()) ? 0 : paginas[intervalo].primero;
        const std::vector<TTiempo>& ts = series.empty() ? tiempos0 : series[0].tiempos;
        if (f < static_cast<int>(ts.size())) t += " (" + fecha(ts[f]) + ")";
    }
    szset(fx::chart::kEtiquetaX, t);
}

// Brings the series to a common time axis. The vectors are moved into the form the free function
// expects and moved back afterwards, so nothing is copied. A single series needs no merging, and
// its own times give the number of points.
void TWTendencia::FusionarSeries() {
    std::vector<fx::trend::SerieTemporal> t(series.size());
    for (size_t k = 0; k < series.size(); ++k) {
        t[k].valores = std::move(series[k].valores);
        t[k].tiempos = std::move(series[k].tiempos);
        t[k].marcas = std::move(series[k].marcas);
    }
    puntos = series.size() == 1 ? static_cast<int>(t[0].tiempos.size()) : ::FusionarSeries(t);
    for (size_t k = 0; k < series.size(); ++k) {
        series[k].valores = std::move(t[k].valores);
        series[k].tiempos = std::move(t[k].tiempos);
        series[k].marcas = std::move(t[k].marcas);
    }
    // The pages are computed from tiempos0, so it has to follow the merged times.
    if (!series.empty()) tiempos0 = series[0].tiempos;
}

// Spreads one colour per series over its points: with 100 points each, entry 250 takes colores[2].
// The caller must supply a colour for each series in the chart; null leaves the present colours in
// place.
void TWTendencia::ColoresDePuntos(const int32_t* colores) {
    if (colores == nullptr) return;
    const int a = nget(fx::chart::kSeries), b = nget(fx::chart::kPuntos);
    if (a < 1 || b < 1) return;
    std::vector<int32_t> c(static_cast<size_t>(a) * static_cast<size_t>(b));
    for (size_t k = 0; k < c.size(); ++k)
        c[k] = colores[k / static_cast<size_t>(b)];
    vset(fx::chart::kColoresPunto, c.data(), static_cast<int>(c.size()));
}

void TWTendencia::EnviarHueco() {
    const double hueco = fx::trend::AnchoHueco(huecoSegundos);
    vset(fx::chart::kAnchoHueco, &hueco, 1);
}

void TWTendencia::PrimeraCarga() {
    // The full point count was already set in Construir, so the unpaged case only sends the
    // arrays.
    if (paginas.size() < 2) {
        EnviarHueco();
        vset(fx::chart::kDatosX, x.data(), static_cast<int>(x.size()));
        vset(fx::chart::kDatosY, y.data(), static_cast<int>(y.size()));
    } else {
        CargarPagina(0);
    }
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    EscribirInformacion();
}

// Sends one page, cutting the same range of samples out of each series. With 100 points per series
// and a page from 20 to 29, series 1 gives entries 120 to 129. A page number out of range changes
// nothing.
void TWTendencia::CargarPagina(int pagina) {
    if (pagina < 0 || pagina >= static_cast<int>(paginas.size()) || series.empty()) return;
    const int f = paginas[pagina].primero, l = paginas[pagina].ultimo;
    const int porSerie = std::max(0, l - f + 1);
    std::vector<double> bx, by;
    bx.reserve(static_cast<size_t>(porSerie) * series.size());
    by.reserve(bx.capacity());
    // The extremes are rebuilt from the page alone, so the cursor text shows the maximum and
    // minimum of what is on screen.
    resetExtremos();
    for (size_t k = 0; k < series.size(); ++k) {
        for (int j = f; j <= l; ++j) {
            const size_t i = k * static_cast<size_t>(puntos) + static_cast<size_t>(j);
            double v = i < y.size() ? y[i] : kSinDato;
            // Values smaller than 0.00001 in size are sent as exactly 0, and the extremes see them
            // as 0 too.
            if (std::fabs(v) < 0.00001) v = 0.0;
            bx.push_back(i < x.size() ? x[i] : kSinDato);
            by.push_back(v);
            if (v != kSinDato) {
                minimo[k] = std::min(minimo[k], v);
                maximo[k] = std::max(maximo[k], v);
            }
            const Serie& e = series[k];
            if (j < static_cast<int>(e.tiempos.size())) {
                if (e.tiempos[j] < tMin) tMin = e.tiempos[j];
                if (e.tiempos[j] > tMax) tMax = e.tiempos[j];
            }
        }
    }
    // The count is set before the data, because the arrays now hold porSerie entries per series
    // instead of puntos.
    nset(fx::chart::kPuntos, porSerie);
    EnviarHueco();
    vset(fx::chart::kDatosX, bx.data(), static_cast<int>(bx.size()));
    vset(fx::chart::kDatosY, by.data(), static_cast<int>(by.size()));
}

void TWTendencia::RecalcularExtremos() {
    // Needed when a whole load follows a paged one, whose extremes covered only the page.
    resetExtremos();
    const size_t p = static_cast<size_t>(puntos);
    for (size_t k = 0; k < series.size(); ++k) {
        for (size_t j = 0; j < p; ++j) {
            const double v = y[k * p + j];
            // This skips the time as well as the value, so a sample without data does not widen
            // tMin and tMax here. CargarPagina does count its time.
            if (v == kSinDato) continue;
            minimo[k] = std::min(minimo[k], v);
            maximo[k] = std::max(maximo[k], v);
            const Serie& e = series[k];
            if (j < e.tiempos.size()) {
                if (e.tiempos[j] < tMin) tMin = e.tiempos[j];
                if (e.tiempos[j] > tMax) tMax = e.tiempos[j];
            }
        }
    }
}

bool TWTendencia::SeleccionEnTexto() const {
    return nget(fx::chart::kModoCursor) != 0 && (!TodasLasSeries() || series.size() > 1);
}

bool TWTendencia::UnidadEnTexto(const std::string& unidad, const std::string& eje) const {
    return !unidad.empty() && !eje.empty();
}

// Rebuilds the text shown for the cursor from the state of the chart. It must run after each load,
// since the extremes, the page and the cursor range may all have changed. Derived windows change
// the result through SeleccionEnTexto, TextosPosicion, LineaFinal and TrasInformacion.
void TWTendencia::EscribirInformacion() {
    if (series.empty()) return;
    int a = nget(fx::chart::kSerieCursor);
    if (a < 0 || a >= static_cast<int>(series.size())) a = 0;
    int p = nget(fx::chart::kPuntoCursor);
    const int enPantalla = nget(fx::chart::kPuntos);
    // The new page may be shorter than the old one: with 50 points on screen, a cursor at 80 is
    // moved to 49 and written back to the chart.
    if (p >= enPantalla) {
        p = std::max(0, enPantalla - 1);
        nset(fx::chart::kPuntoCursor, p);
    }
    if (p < 0) p = 0;
    const Serie& e = series[static_cast<size_t>(a)];
    fx::trend::Informacion info;
    info.seleccion = SeleccionEnTexto();
    if (info.seleccion) {
        const std::string todas = szget(fx::chart::kEtiquetasSeries);
        size_t inicio = 0;
        // Skips one tab per earlier series. For series 1 of "A", tab, "B", tab, the search starts
        // at "B". If there are too few labels, the result stays empty.
        for (int k = 0; k < a && inicio != std::string::npos; ++k) {
            inicio = todas.find('\t', inicio);
            if (inicio != std::string::npos) ++inicio;
        }
        if (inicio != std::string::npos) info.etiqueta = todas.substr(inicio, todas.find('\t', inicio) - inicio);
        info.textoSeleccion = textos.text(62009);
    }
    info.act = textos.text(62001);
    info.desde = textos.text(62002);
    info.hasta = textos.text(62003);
    info.maximo = textos.text(62004);
    info.minimo = textos.text(62005);
    TextosPosicion(info, a, p);
    double valor = kSinDato;
    // The value is read from the chart and not from y, because p counts from the start of the
    // loaded page.
    PEvgetcellEx(hGrafica, fx::chart::kDatosY, a, p, &valor);
    info.valor = FormatearValor(ValorMostrado(valor), e.decimales);
    info.vMaximo = FormatearValor(ValorMostrado(maximo[a]), e.decimales);
    info.vMinimo = FormatearValor(ValorMostrado(minimo[a]), e.decimales);
    if (Unidades()) {
        // Selecting the axis of the series is needed before reading its label, which supplies the
        // unit for the text.
        nset(fx::chart::kEjeActual, fx::trend::EjeDeSerie(seriesPorEje, a));
        const std::string eje = szget(fx::chart::kEtiquetaY);
        info.unidad = eje != e.unidad ? eje : e.unidad;
        info.conUnidad = UnidadEnTexto(e.unidad, eje) && !(TodasLasSeries() && !info.unidad.empty() && info.unidad[0] == '?');
    }
    fx::trend::BloqueTexto b = fx::trend::TextoInformacion(info);
    // The last change to the text block before it is sent; b.lineas must agree with the text by
    // then.
    LineaFinal(b, a);
    vset(fx::chart::kAnotacionCursor, b.texto.c_str(), b.lineas);
    TrasInformacion();
}

void TWTendencia::TextosPosicion(fx::trend::Informacion& info, int a, int p) {
    const Serie& e = series[static_cast<size_t>(a)];
    // The cursor counts within the page, the times over the whole series: on a page starting at
    // sample 20, cursor 5 is sample 25.
    const int indice =
        p + (numIntervalos > 1 && intervalo < static_cast<int>(paginas.size()) ? paginas[intervalo].primero : 0);
    info.cursor = indice < static_cast<int>(e.tiempos.size()) ? fecha(e.tiempos[indice]) : std::string();
    info.primero = fecha(tMin);
    info.ultimo = fecha(tMax);
}

void TWTendencia::AjustarEstilo() {
    // The chart mode depends on the number of points, so it is set again after each load.
    nset(fx::chart::kModoPuntos, nget(fx::chart::kPuntos) == 1 ? 4 : 0);
}

// Loads the current page, or everything when there are fewer than two pages, and then refreshes
// what depends on it. The argument is not used here; overrides that want colours send them with
// ColoresDePuntos first.
void TWTendencia::CargarGrafica(int32_t*) {
    if (paginas.size() < 2) {
        nset(fx::chart::kPuntos, puntos);
        vset(fx::chart::kDatosX, x.data(), static_cast<int>(x.size()));
        vset(fx::chart::kDatosY, y.data(), static_cast<int>(y.size()));
        RecalcularExtremos();
    } else {
        CargarPagina(intervalo);
    }
    // Agrupar leaves here the cursor position within the new page. It is used once; -1 means there
    // is nothing to restore.
    if (restaurar >= 0) {
        nset(fx::chart::kPuntoCursor, restaurar);
        restaurar = -1;
    }
    // A zoom belongs to the data shown before, so it is dropped with the load.
    if (nget(fx::chart::kHayZoom) != 0) nset(fx::chart::kHayZoom, 0);
    ActualizarZoom(false, false);
    AjustarEstilo();
    EtiquetaX();
    EscribirInformacion();
    // Comes before the chart is reinitialised, so the colours and lines set by the hook appear in
    // the same redraw.
    TrasCargar();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    if (QWidget* w = ventanaGrafica()) {
        w->update();
        w->setFocus();
    }
    if (paginas.size() >= 2) EscribirInformacion();
}

// Changes the grouping level, splits the samples into pages again and keeps the cursor on the same
// sample where possible. The time under the cursor has to be read first, while the chart still
// holds the old page.
void TWTendencia::Agrupar(int accion) {
    const int anterior = nivel;
    const int nuevo = CambiarAgrupacion(accion, nivel);
    if (accion < 0) {
        // The graph object calls back with the new level (SetProperty with level + 100).
        if (grafica != nullptr) return;
    }
    (void)anterior;
    nivel = nuevo;

    // The sample under the cursor, to be found again on its new page.
    double serial = 0.0;
    int punto = nget(fx::chart::kPuntoCursor);
    TTiempo cursor;
    // Takes the time from series 0. If the cell has no data, the view starts at the first page
    // with no cursor to restore.
    bool hayCursor = PEvgetcellEx(hGrafica, fx::chart::kDatosX, 0, punto, &serial) != 0 && serial != kSinDato;
    if (hayCursor) {
        int32_t c[6] = {};
        hayCursor = PEdecipherserialdate(&serial, c, 2) != 0;
        auto campos = [&cursor](const int32_t* f) {
            cursor.Mes = static_cast<int16_t>(f[0]);
            cursor.Dia = static_cast<int16_t>(f[1]);
            // The control delivers month, day, years since 1900, hour, minute and second, in that
            // order: 124 is the year 2024.
            cursor.Anyo = static_cast<int16_t>(f[2] + 1900);
            cursor.Hora = static_cast<int16_t>(f[3]);
            cursor.Minuto = static_cast<int16_t>(f[4]);
            cursor.Segundo = static_cast<int16_t>(f[5]);
        };
        campos(c);
        if (MilisegundosCursor()) {
            const double fraccion = serial - std::floor(serial);
            // The serial counts days. Subtracting the whole seconds from its day fraction leaves
            // the milliseconds: a quarter of a second after noon gives about 250.
            int ms = static_cast<int>((fraccion - (c[3] * 3600 + c[4] * 60 + c[5]) / 86400.0) * 86400000.0);
            // The control may round up to the next second: 10:00:00.700 read as 10:00:01 gives
            // -300. Reading again one second earlier gives 10:00:00, and adding 1000 gives 700.
            if (ms < 0) {
                const double antes = serial - 1.0 / 86400.0;
                if (PEdecipherserialdate(&antes, c, 2) != 0) campos(c);
                ms += 1000;
            }
            cursor.Milisegundo = static_cast<int16_t>(ms);
        }
    }

    paginas = fx::trend::PaginasPorNivel(nivel, tiempos0, pares);
    // A single page is handled as no paging, so the rest of the code has only two cases to tell
    // apart.
    if (paginas.size() < 2) paginas.clear();
    numIntervalos = paginas.empty() ? 1 : static_cast<int>(paginas.size());
    intervalo = 0;
    restaurar = -1;
    if (hayCursor) {
        const int muestra = fx::trend::BuscarMuestra(tiempos0, cursor, MilisegundosCursor());
        if (!paginas.empty()) {
            // If the exact sample is not found, the page is chosen by date and the cursor position
            // is not restored.
            intervalo = muestra >= 0 ? 0 : fx::trend::PaginaDeFecha(paginas, tiempos0, cursor);
            if (muestra >= 0)
                for (size_t g = 0; g < paginas.size(); ++g)
                    if (muestra >= paginas[g].primero && muestra <= paginas[g].ultimo) {
                        intervalo = static_cast<int>(g);
                        // Positions are relative to the page: sample 25 on a page from 20 to 29 is
                        // restored as point 5.
                        restaurar = muestra - paginas[g].primero;
                    }
        } else {
            // Without pages the sample index is the point index itself.
            restaurar = muestra;
        }
    }
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    PonerTitulos();
    PonerSubtitulo();
    EtiquetaX();
    HabilitarIntervalos();
    CargarGrafica(nullptr);
    AjustarGrafica();
}

// Reads the level and page that RegistroLista wrote at positions 3 and 4. With a shorter record,
// the level comes from property 3 of the graph object, or is kSinAgrupar without such an object.
void TWTendencia::RestaurarVista() {
    const std::vector<int32_t> f = enteros(cFuentes, 0);
    if (f.size() < 5) {
        int n = fx::graphs::kSinAgrupar;
        if (grafica != nullptr) grafica->GetProperty(0, 3, &n);
        Agrupar(n);
        return;
    }
    nivel = CambiarAgrupacion(f[3], nivel);
    if (grafica != nullptr) grafica->SetProperty(0, 3, nivel);
    Agrupar(nivel);
    // The stored page may not exist in these data: page 9 of 4 becomes 3, the last one. Agrupar
    // has to run first because it sets numIntervalos.
    intervalo = std::clamp(f[4], 0, std::max(0, numIntervalos - 1));
    Redibujar();
}

// Refreshes the view after a change of page or settings. Only a paged view loads its data again;
// otherwise the data in the chart are kept and just the hooks, titles and image are renewed.
void TWTendencia::Redibujar() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (numIntervalos > 1) {
        // While this is set, GestionarMensaje ignores cursor notifications, so the text is not
        // rebuilt in the middle of a load.
        redibujando = true;
        CargarPagina(intervalo);
        if (nget(fx::chart::kHayZoom) != 0) nset(fx::chart::kHayZoom, 0);
        ActualizarZoom(false, false);
        AjustarEstilo();
        EscribirInformacion();
        redibujando = false;
    }
    TrasCargar();
    PonerTitulos();
    PonerSubtitulo();
    EtiquetaX();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    if (QWidget* w = ventanaGrafica()) {
        w->update();
        w->setFocus();
    }
    QApplication::restoreOverrideCursor();
}

void TWTendencia::DeshacerZoom() {
    nset(fx::chart::kHayZoom, 0);
    if (QWidget* w = ventanaGrafica()) w->update();
    ActualizarZoom(false, false);
    // Going back to the full view also empties the list, so UltimoZoom finds no earlier step
    // afterwards.
    zooms.Vaciar();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    if (QWidget* w = ventanaGrafica()) w->setFocus();
}

void TWTendencia::UltimoZoom() {
    if (zooms.Numero() == 0 || nget(fx::chart::kHayZoom) == 0) return;
    // With one stored zoom, the step back is the full view. With more, the bounds taken from the
    // list are applied to both axes.
    if (zooms.Numero() == 1) {
        nset(fx::chart::kHayZoom, 0);
        ActualizarZoom(false, false);
    } else {
        CZoom z;
        zooms.SacarZoom(&z);
        vset(fx::chart::kZoomMinY, &z.MinY, 1);
        vset(fx::chart::kZoomMaxY, &z.MaxY, 1);
        vset(fx::chart::kZoomMinX, &z.MinX, 1);
        vset(fx::chart::kZoomMaxX, &z.MaxX, 1);
    }
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    if (QWidget* w = ventanaGrafica()) {
        w->update();
        w->setFocus();
    }
}

void TWTendencia::GestionarMensaje(int codigo) {
    switch (codigo) {
    case fx::chart::kNotificaCursor:
        if (redibujando) return;
        EscribirInformacion();
        if (QWidget* w = ventanaGrafica()) w->update();
        return;
    case fx::chart::kNotificaPulsado:
        nset(fx::chart::kNotificacionFlag, 0);
        return;
    case fx::chart::kNotificaSoltado:
        nset(fx::chart::kNotificacionFlag, 1);
        return;
    case fx::chart::kNotificaZoom:
        ActualizarZoom(true, true);
        return;
    case fx::chart::kNotificaBotonDerecho:
        MostrarMenu();
        return;
    case fx::chart::kNotificaTecla: {
        opcionMenu = nget(fx::chart::kTecla);
        if (opcionMenu == 112)
            QWhatsThis::showText(QCursor::pos(), QStringLiteral("Help topic %1").arg(ContextoAyuda()), this);
        else if (opcionMenu == 90)
            DeshacerZoom();
        return;
    }
    default:
        return;
    }
}

// Marks the cursor point for printing and removes the mark afterwards. Each call with true needs a
// later one with false, as ImprimirEn does. Without a cursor mode, the value sent to 3246 is 0 in
// both cases.
void TWTendencia::MarcaImpresion(bool poner) {
    const int32_t cero = 0;
    if (poner) {
        const int32_t marca = nget(fx::chart::kModoCursor) == 0 ? 0 : 25;
        const int a = nget(fx::chart::kSerieCursor), p = nget(fx::chart::kPuntoCursor);
        double cx = 0, cy = 0;
        // Reads the coordinates from the chart, where the cursor indices refer to the loaded page.
        PEvgetcellEx(hGrafica, fx::chart::kDatosY, a, p, &cy);
        PEvgetcellEx(hGrafica, fx::chart::kDatosX, a, p, &cx);
        if (Unidades()) {
            const int32_t eje = fx::trend::EjeDeSerie(seriesPorEje, a);
            vset(3002, &eje, 1);
        }
        vset(3291, &cx, 1);
        vset(3292, &cy, 1);
        vset(3246, &marca, 1);
    } else {
        vset(3246, &cero, 1);
    }
    vset(3236, &cero, 1);
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
}

bool TWTendencia::EmpezarPagina(QPainter& pintor, QPrinter& impresora) {
    return EmpezarImpresion(pintor, impresora, textos.text(fx::graphs::kTextoNoEscrito),
                            textos.text(fx::graphs::kTextoError));
}

// Draws the chart inside margins of 8 percent: a page 1000 pixels wide leaves 840 between margins
// of 80. The recorded picture keeps the proportions of that area: 840 by 560 is recorded as 1200
// by 800.
void TWTendencia::PintarPagina(QPainter& pintor, QPrinter& impresora, int n, int total) {
    const QRect pagina = impresora.pageLayout().paintRectPixels(impresora.resolution());
    const int ml = pagina.width() * 8 / 100, mt = pagina.height() * 8 / 100;
    const int w = pagina.width() - 2 * ml, h = pagina.height() - 2 * mt;
    // The chart is recorded at a screen-like size of the page's shape and scaled onto the page.
    const int ancho = 1200, alto = std::max(1, ancho * h / std::max(1, w));
    PEreinitialize(hGrafica);
    PEresetimageEx(hGrafica, ancho, alto, ml, mt);
    if (auto* pic = static_cast<const QPicture*>(PEgetmeta(hGrafica))) {
        pintor.save();
        pintor.translate(ml, mt);
        // Replaying a picture scales it by the two devices' resolutions already.
        const double rx = static_cast<double>(impresora.logicalDpiX()) / std::max(1, pic->logicalDpiX());
        const double ry = static_cast<double>(impresora.logicalDpiY()) / std::max(1, pic->logicalDpiY());
        pintor.scale(static_cast<double>(w) / ancho / rx, static_cast<double>(h) / alto / ry);
        pintor.drawPicture(0, 0, *pic);
        pintor.restore();
    }
    PEresetimageEx(hGrafica, 0, 0, 0, 0);
    NumerarPagina(pintor, PiePagina(impresora), n, total);
}

void TWTendencia::ImprimirEn(QPrinter& impresora) {
    // A disabled widget takes no mouse or keyboard input, so the cursor cannot be moved by hand
    // while the page is made.
    if (QWidget* w = ventanaGrafica()) w->setEnabled(false);
    MarcaImpresion(true);
    QPainter pintor;
    if (EmpezarPagina(pintor, impresora)) {
        PintarPagina(pintor, impresora);
        pintor.end();
    }
    // Outside the test, so the mark is also removed when printing could not start.
    MarcaImpresion(false);
    if (QWidget* w = ventanaGrafica()) {
        w->setEnabled(true);
        w->update();
        w->setFocus();
    }
}

bool TWTendencia::ElegirImpresora(QPrinter& impresora) {
    PrepararImpresoraPDF(impresora, windowTitle());
    impresora.setPageOrientation(QPageLayout::Landscape);
    // The leading :: is needed because this method hides the free function of the same name.
    return ::ElegirImpresora(this, impresora);
}

void TWTendencia::Imprimir() {
    QPrinter impresora(QPrinter::HighResolution);
    if (!ElegirImpresora(impresora)) {
        if (QWidget* w = ventanaGrafica()) w->setFocus();
        return;
    }
    ImprimirEn(impresora);
}

// For windows that step through records instead of time pages: the number of intervals is then the
// number of records, at least 1, while the page list stays empty.
void TWTendencia::SinAgrupacion(int registros) {
    CambiarAgrupacion(fx::graphs::kSinNiveles, 0);
    SinAgrupar();
    paginas.clear();
    numIntervalos = std::max(1, registros);
}

void TWTendencia::TextosPropiedades(int item, int hint) {
    if (QAction* a = findChild<QAction*>(QStringLiteral("megaconfigurar1"))) a->setText(QString::fromStdString(textos.text(item)));
    if (QAction* a = findChild<QAction*>(QStringLiteral("MegaConfig"))) {
        a->setToolTip(QString::fromStdString(textos.text(hint)));
        a->setText(a->toolTip());
    }
}

// Replaces the records whose first number is one of tipos. Records of other kinds keep their order
// and come first: kinds 5, 0 and 1 with tipos {0, 1} leave 5, followed by the new records.
void TWTendencia::ReemplazarRegistros(TValorMultiple& columna, const std::vector<double>& tipos,
                                      const std::vector<std::vector<double>>& nuevos) {
    TValorMultiple resto;
    for (int k = 0; k < columna.ObtNumArrays(); ++k) {
        columna.Posicionar(k);
        if (std::find(tipos.begin(), tipos.end(), columna.DameDouble(0)) != tipos.end()) continue;
        int tam = -1, num = -1;
        const void* d = columna.DamePuntero(&tam, &num);
        // Size, count and type are passed on as read, so the kept records do not change their
        // format.
        resto.EntrarValor(d, tam, num, columna.DameTipo());
    }
    for (const std::vector<double>& r : nuevos)
        resto.EntrarValor(r.data(), 8, static_cast<int>(r.size()), 0x7000);
    columna.DeleteAll();
    // The result is built apart, because the old records are still being read from columna during
    // the loop.
    columna = resto;
}

// Returns whether an image was written, so refusing to overwrite gives false. A function in
// reemplazar takes the place of the question box.
bool TWTendencia::GuardarBMP(std::string fichero, bool (*reemplazar)(QWidget*, const std::string&)) {
    if (fichero.empty()) return false;
    // Only the file name is searched for a dot; one in a folder name does not count as an
    // extension.
    if (QFileInfo(QString::fromStdString(fichero)).fileName().indexOf(QLatin1Char('.')) < 0) fichero += ".BMP";
    repaint();
    bool escrito = false;
    const bool existe = QFileInfo::exists(QString::fromStdString(fichero));
    if (!existe || (reemplazar != nullptr ? reemplazar(this, textos.text(40006))
                                          : fx::messages::askYesNo(textos.text(40006), textos.text(400),
                                                                   fx::messages::Kind::Warning)))
        escrito = GuardarImagen(0, fichero);
    if (QWidget* w = ventanaGrafica()) w->setFocus();
    return escrito;
}

void TWTendencia::ExportarBMP() {
    if (Salvar->exec() != QDialog::Accepted || Salvar->selectedFiles().isEmpty()) {
        if (QWidget* w = ventanaGrafica()) w->setFocus();
        return;
    }
    GuardarBMP(Salvar->selectedFiles().first().toStdString(), nullptr);
}

void TWTendencia::CopiarPortapapeles() {
    GuardarImagen(1, "");
}

void TWTendencia::Configurar() {
    // The library is loaded at the first use and kept in the member, because the viewer made from
    // it goes on running its code.
    if (!libViewers.isLoaded()) libViewers = fx::loader::Library::load("Lensdock.qlx");
    auto* fabrica = libViewers.isLoaded() ? libViewers.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica)
                                          : nullptr;
    if (fabrica == nullptr)
        TSYExcepcion::LanzarExcepcion(textos.text(0).c_str(), 11, textos.text(45002).c_str(),
                                      textos.text(20001).c_str());
    DrivFlex* visor = fabrica(servidor, parentWidget(), 5, grafica);
    if (visor == nullptr) return;
    Comando c(402);
    const std::string titulo = textos.text(40004);
    // The length includes the terminating zero.
    const TValor t(titulo.c_str(), 1, static_cast<int>(titulo.size()) + 1, 0x2000);
    c.EntrarParam(&t);
    TValorMultiple vacio;
    visor->ProgCom(&c, &vacio, 0, nullptr);
    // The viewer is kept until Liberar releases it.
    configuradores.push_back(visor);
}

// The common part of the hand-off record: the first three fields of the source, 0 where missing,
// then the current level and page. Derived windows may only append, since RestaurarVista reads
// positions 3 and 4.
std::vector<int32_t> TWTendencia::RegistroLista(const std::vector<int32_t>& f) const {
    return {f.size() > 0 ? f[0] : 0, f.size() > 1 ? f[1] : 0, f.size() > 2 ? f[2] : 0, nivel, intervalo};
}

// Gives the sources of this window to a factory in another library, for listing or exporting. If
// the library or its factory cannot be found, nothing happens.
void TWTendencia::Entregar(const char* libreria, fx::loader::Library& lib) {
    if (!lib.isLoaded()) lib = fx::loader::Library::load(libreria);
    auto* fabrica = lib.isLoaded() ? lib.entry<std::remove_pointer_t<FabricaSeleccion>>(kSimboloFabricaSeleccion)
                                   : nullptr;
    if (fabrica == nullptr) return;
    TValorMultiple registros;
    // Every source record: one per series (the first n / divisor would leave a short list empty), but a source
    // that gives several series (the six distortions of one page) once, or it would be listed or exported once
    // per series.
    std::vector<std::vector<int32_t>> entregados;
    for (int r = 0; r < RegistrosEntrega(cFuentes.ObtNumArrays()); ++r) {
        const std::vector<int32_t> rec = RegistroLista(enteros(cFuentes, r));
        if (std::find(entregados.begin(), entregados.end(), rec) != entregados.end()) continue;
        entregados.push_back(rec);
        registros.EntrarValor(rec.data(), 4, static_cast<int>(rec.size()), 0);
    }
    DrivFlex* objeto = fabrica(nullptr, servidor, llamador, &registros);
    // This method only gives back its own reference; the object is deleted just when DecRef
    // reports that it was the last one.
    if (objeto != nullptr && objeto->DecRef()) delete objeto;
}

void TWTendencia::MostrarLista() {
    Entregar("Gridmill.qlx", libTablas);
}

void TWTendencia::ExportarTexto() {
    Entregar("Outmill.qlx", libExportar);
}

void TWTendencia::closeEvent(QCloseEvent* evento) {
    FormClose();
    evento->accept();
}

void TWTendencia::FormClose() {
    // Closing can be asked for more than once, but the graph object must be told and the resources
    // released a single time.
    if (cerrada) return;
    cerrada = true;
    BorrarRegistroArmonicos();
    if (grafica != nullptr) {
        Comando c(1234);
        TValorMultiple vacio;
        // The graph object is notified before Liberar clears the data and references of the
        // window.
        grafica->ProgCom(&c, &vacio, 0, nullptr);
    }
    Liberar();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMinimized();
}

// Gives back what Construir and Configurar took. It may run twice, at closing and at destruction,
// so each list is cleared after its references are released.
void TWTendencia::Liberar() {
    minimo.clear();
    maximo.clear();
    x.clear();
    y.clear();
    paginas.clear();
    // Handles are resolved again here instead of keeping pointers; one that no longer leads to a
    // driver is skipped.
    for (int32_t h : drivers)
        if (auto* d = dynamic_cast<DrivFlex*>(ObjGen::fromHandle(h)))
            if (d->DecRef()) delete d;
    drivers.clear();
    for (DrivFlex* v : configuradores)
        if (v->DecRef()) delete v;
    configuradores.clear();
    for (TValorMultiple* c : {&cValores, &cTiempos, &cUnidades, &cNombres, &cDefiniciones, &cIntervalos, &cEtiquetas,
                              &cDecimales, &cFuentes})
        c->DeleteAll();
    LiberarRecursos();
}

// This and the next wrappers do nothing without a chart, and the readers then return 0 or an empty
// text, so callers need no check of their own.
void TWTendencia::nset(int propiedad, int32_t valor) {
    if (PEnset != nullptr && hGrafica != 0) PEnset(hGrafica, propiedad, valor);
}
int32_t TWTendencia::nget(int propiedad) const {
    return PEnget != nullptr && hGrafica != 0 ? PEnget(hGrafica, propiedad) : 0;
}
void TWTendencia::vset(int propiedad, const void* datos, int numero) {
    if (PEvset != nullptr && hGrafica != 0) PEvset(hGrafica, propiedad, datos, numero);
}
void TWTendencia::szset(int propiedad, const std::string& t) {
    if (PEszset != nullptr && hGrafica != 0) PEszset(hGrafica, propiedad, t.c_str());
}
std::string TWTendencia::szget(int propiedad) {
    if (PEszget == nullptr || hGrafica == 0) return {};
    std::vector<char> b(4096, '\0');
    PEszget(hGrafica, propiedad, b.data(), static_cast<int32_t>(b.size()));
    // Forces an end within the buffer, so a text of 4096 characters or more is cut to 4095.
    b.back() = '\0';
    return std::string(b.data());
}

std::vector<int32_t> TWTendencia::coloresSeries() {
    // One entry per series, so callers may index by series; the colours stay 0 when they cannot be
    // read.
    std::vector<int32_t> c(series.size(), 0);
    if (!c.empty() && PEvget != nullptr) PEvget(hGrafica, fx::chart::kColoresSeries, c.data(), static_cast<int32_t>(c.size()));
    return c;
}

// Returns the values the chart holds now, which in a paged view are only those of the page. Their
// order matches the point colours, so both can be walked with the same index.
std::vector<double> TWTendencia::yEnGrafica() {
    const int n = nget(fx::chart::kSeries) * nget(fx::chart::kPuntos);
    std::vector<double> v(static_cast<size_t>(std::max(0, n)), kSinDato);
    if (!v.empty() && PEvget != nullptr) PEvget(hGrafica, fx::chart::kDatosY, v.data(), n);
    return v;
}

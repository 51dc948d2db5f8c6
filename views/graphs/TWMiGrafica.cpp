/*
 * Draws data series over time in one chart window, with an axis per run of equal units and the
 * data optionally cut into intervals. The constructor takes over the input columns, merges the
 * series onto common stamps and lays them out as rows of numPuntos in datos and fechas. With one
 * interval the chart holds everything and the window's copy is dropped, to be read back from the
 * chart when needed; with several, the copy stays and one slice at a time is loaded. Grouping,
 * navigation and chart notifications then refresh extremes, annotation and point colours.
 * CerrarVentana releases it all once.
 */
#include "views/graphs/TWMiGrafica.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/driver/TextosComunes.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/driver/Lensdock.h"
#include "platform/chart/propiedades.h"
#include "platform/messages.h"
#include "views/graphs/RegistroVentanas.h"
#include "views/shared/ReglasGrafica.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/shared/FusionSeries.h"
#include "views/shared/EntregaVistas.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/forms/ImpresionPDF.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// Whether entries a and b of a list hold the same bytes.
bool mismosBytes(TValorMultiple& lista, int a, int b) {
    int ta = 0, na = 0, tb = 0, nb = 0;
    // Posicionar moves the list's own position, so the list is left on entry b when this returns.
    lista.Posicionar(a);
    const void* pa = lista.DamePuntero(&ta, &na);
    const size_t ba = lista.DameBytes();
    lista.Posicionar(b);
    const void* pb = lista.DamePuntero(&tb, &nb);
    const size_t bb = lista.DameBytes();
    // Series of one file read one block of stamps.
    return pa && pb && ta == tb && na == nb && ba == bb && (pa == pb || std::memcmp(pa, pb, ba) == 0);
}


// Marks a missing point, in the values and in the dates alike. It is compared with exact equality,
// so rows must be padded with this same constant.
constexpr double kSinDatoY = -9999.9;
// Starting minimum, with its negative as the starting maximum. A series without a single value
// keeps a minimum above its maximum.
constexpr double kMinimoInicial = 1.23456789e13;
constexpr int kTextoMultigrafica = 50001;
constexpr int kTextoFechaMuestra = 62000;
constexpr int kTextoActual = 62001, kTextoDesde = 62002, kTextoHasta = 62003, kTextoMaximo = 62004,
              kTextoMinimo = 62005, kTextoSeleccionada = 62009;
constexpr int kTextoSinLibreria = 45000, kTextoSinEntradas = 45001, kFuncionVentana = 20000;
constexpr int kFuncionConfigurar = 20001;
constexpr int kTextoConfigurador = 40004;
constexpr int kTextoYaExiste = 40006;
// Indexed by grouping level, 0 to 5; an entry of 0 means the level has no period name and so gets
// no subtitle.
constexpr int kNombresPeriodo[6] = {50058, 50059, 50060, 50061, 0, 50064};

// One serial day [days].
constexpr double kSegundosDia = 86400.0;

// A range starts reversed, its beginning at the highest time and its end at the lowest, so the
// first stamp replaces both. A range that is still reversed means that no stamp was found.
TTiempo maximoTiempo() { return TTiempo(32767, 32767, 32767, 32767, 32767, 32767, 32767); }
TTiempo minimoTiempo() { return TTiempo(-32768, -32768, -32768, -32768, -32768, -32768, -32768); }


// Reads field k of entry i as an int, with 0 for a missing entry, an absent value or a non-finite
// one. The 2e9 limit lies under the largest int, 2147483647, because converting a double beyond it
// is undefined. Fractions are cut: 2.9 gives 2.
int entero(TValorMultiple& l, int i, int k) {
    if (i < 0 || i >= l.ObtNumArrays())
        return 0;
    l.Posicionar(i);
    const double d = l.DameDouble(k);
    if (!std::isfinite(d) || d == VALOR_INEXISTENTE || std::fabs(d) > 2e9)
        return 0;
    return static_cast<int>(d);
}

} // namespace

// Held in a replaceable function so that printing can run without a modal dialog; true means go on
// and print.
std::function<bool(QPrinter&, QWidget*)> TWMiGrafica::dialogoImpresion = [](QPrinter& impresora, QWidget* padre) {
    QPrintDialog dialogo(&impresora, padre);
    dialogo.setObjectName(QStringLiteral("PrintDialog1"));
    return dialogo.exec() == QDialog::Accepted;
};

// Empty at first; while it stays empty ExportarBMP uses the window's own file dialog.
std::function<std::string(QWidget*)> TWMiGrafica::dialogoGuardar;

// Takes the contents out of the columns in c, so the caller must not expect to find its data there
// afterwards. The window shows itself at the end.
TWMiGrafica::TWMiGrafica(QWidget* owner, DrivFlex* grafica_, ServidorMonitores* monitores_,
                         fx::views::ColumnasSeries& c, DrivFlex* listaDrivers_)
    : TWGraficaGenerica(owner, grafica_, fx::graphs::textosPlotmill()), desde(maximoTiempo()), hasta(minimoTiempo()),
      listaDrivers(listaDrivers_), monitores(monitores_) {
    setObjectName(QStringLiteral("WMiGrafica"));
    resize(620, 148);
    // Raising an error from here skips this class's destructor but still runs the base's, which
    // releases the libraries.
    if (!libGrafica.isLoaded())
        fx::driver::lanzarDe(textos, 11, kTextoSinLibreria, kFuncionVentana);
    // The methods below call such pointers without a null test of their own, so a window lacking
    // one of these is refused here.
    if (!PEcreate || !PEszset || !PEszget || !PEprintgraph || !PEvgetcellEx || !PEvsetcell || !PEvgetcell ||
        !PEgetmeta || !PEnset || !PEnget || !PEvset || !PEvget || !PEreinitialize || !PEresetimage)
        fx::driver::lanzarDe(textos, 1000, kTextoSinEntradas, kFuncionVentana);

    if (QAction* a = findChild<QAction*>(QStringLiteral("MegaConfig")))
        a->setVisible(false);
    if (QAction* a = findChild<QAction*>(QStringLiteral("megaconfigurar1")))
        a->setVisible(false);

    using namespace fx::views;
    // The stamps of page -1 are no part of this window: a long recording's go at once.
    c[kTiemposPagina].DeleteAll();
    valores.Intercambiar(c[kValores]);
    numSeries = valores.ObtNumArrays();
    tiempos.Intercambiar(c[kTiempos]);
    intervalos.Intercambiar(c[kIntervalos]);
    // From here on numPuntos is the length of each series' row in datos and fechas, and shorter
    // series are padded up to it.
    numPuntos = FusionarSeries(&tiempos, &valores, &intervalos);
    unidades.Intercambiar(c[kUnidades]);
    nombres.Intercambiar(c[kNombres]);
    decimales.Intercambiar(c[kDecimales]);
    definiciones.Intercambiar(c[kDefiniciones]);
    // Taken from the first series' definition; AnchoPunto derives the allowed gap between points
    // from it.
    intervaloSegundos = entero(definiciones, 0, 2);
    for (int i = 0; i < numSeries; ++i) {
        unidadesSerie.push_back(fx::views::TextoEntrada(unidades, i));
        nombresSerie.push_back(fx::views::TextoEntrada(nombres, i));
        decimalesSerie.push_back(entero(decimales, i, 0));
    }

    nivel = CambiarAgrupacion(5, nivel);
    // After the merge the first series' stamps stand for the whole window, so position j in sellos
    // belongs to point j of each row.
    sellos = fx::views::TiemposEntrada(tiempos, 0);
    {
        const std::vector<TTiempo> pares = fx::views::TiemposEntrada(intervalos, 0);
        // The list holds two stamps per interval, a start and an end: 6 stamps make 3 intervals.
        const int numPares = static_cast<int>(pares.size() / 2);
        if (numPares > 1)
            limitesIntervalo = CalcularLimites(sellos.data(), static_cast<int>(sellos.size()), pares.data(), numPares);
        // Rule kept from here on: limitesIntervalo is either empty, with numIntervalos at 1, or
        // has two or more entries and numIntervalos is its size. Other methods test just one of
        // the two.
        numIntervalos = limitesIntervalo.size() > 1 ? static_cast<int>(limitesIntervalo.size()) : 1;
        if (numIntervalos == 1)
            limitesIntervalo.clear();
    }

    fuentes.Intercambiar(c[kFuentes]);
    // The drivers retained here are released by LiberarDrivers in CerrarVentana.
    drivers = fx::views::RetenerDrivers(fuentes);

    minimos.assign(numSeries, kMinimoInicial);
    maximos.assign(numSeries, -kMinimoInicial);

    const QRect r = rect();
    const PERect area{0, 0, r.width(), r.height()};
    // The chart must exist before conectarGrafica, which finds the widget by this handle.
    hGrafica = PEcreate(fx::chart::kTipoGrafico, 0, &area, this, 1);
    conectarGrafica();
    // Position 1 is between the tool bar and the stretch item that the base class added; the
    // factor of 1 lets the chart take the free height.
    if (auto* capa = qobject_cast<QVBoxLayout*>(layout()))
        if (QWidget* g = ventanaGrafica())
            capa->insertWidget(1, g, 1);

    // Negative counts become 0 and the product is made in size_t, since series times points may
    // pass the range of int.
    const size_t porSerie = static_cast<size_t>(std::max(numPuntos, 0));
    const size_t total = static_cast<size_t>(std::max(numSeries, 0)) * porSerie;
    // Each series' points written once, in order, its missing tail as no data.
    datos.clear();
    fechas.clear();
    datos.reserve(total);
    fechas.reserve(total);
    for (int i = 0; i < numSeries; ++i) {
        valores.Posicionar(i);
        // A series may have fewer points than the merged length, or more; only the ones that fit
        // in its row are read.
        const int n = std::min(valores.DameNumero(), numPuntos);
        int tamanyo = 0, numero = 0;
        const void* bloque = valores.DamePuntero(&tamanyo, &numero);
        const size_t primero = datos.size();
        // The block is copied whole only when it really holds doubles of 8 bytes and at least n of
        // them. Otherwise DameDouble converts the points one at a time.
        if (n > 0 && bloque && valores.DameTipo() == TIPO_DOBLE && tamanyo == 8 &&
            valores.DameBytes() >= static_cast<size_t>(n) * sizeof(double)) {
            // Doubles as DameDouble reads them, taken whole.
            datos.resize(primero + static_cast<size_t>(n));
            std::memcpy(datos.data() + primero, bloque, static_cast<size_t>(n) * sizeof(double));
        } else {
            for (int j = 0; j < n; ++j)
                datos.push_back(valores.DameDouble(j));
        }
        for (size_t k = primero; k < datos.size(); ++k) {
            const double v = datos[k];
            // The marker for missing data is far below usual readings and would become the minimum
            // if it were counted.
            if (v != kSinDatoY) {
                minimos[i] = std::min(minimos[i], v);
                maximos[i] = std::max(maximos[i], v);
            }
        }
        // Padding to the end of the row keeps the layout fixed: with 100 points, series 2 starts
        // at index 200 whatever the lengths of the ones before it.
        datos.resize(static_cast<size_t>(i + 1) * porSerie, kSinDatoY);
        // The merged series share their stamps: a series whose stamps are the first's bytes takes the first's
        // dates again; the first's stamps are the window's own.
        if (i > 0 && mismosBytes(tiempos, 0, i)) {
            const int m = std::min<int>(numPuntos, static_cast<int>(sellos.size()));
            // The range in desde and hasta needs no update on this path, as the same stamps
            // already went through DameFechaSerial for series 0.
            for (int j = 0; j < m; ++j)
                fechas.push_back(fechas[static_cast<size_t>(j)]);
        } else {
            const std::vector<TTiempo> otros = i == 0 ? std::vector<TTiempo>() : fx::views::TiemposEntrada(tiempos, i);
            const std::vector<TTiempo>& t = i == 0 ? sellos : otros;
            const int m = std::min<int>(numPuntos, static_cast<int>(t.size()));
            for (int j = 0; j < m; ++j)
                fechas.push_back(DameFechaSerial(t[j], &desde, &hasta, &desde, &hasta));
        }
        fechas.resize(static_cast<size_t>(i + 1) * porSerie, kSinDatoY);
        // Each series' gathered values and stamps go once its points are written (the first's stamps last):
        // a long recording's would otherwise stay beside them.
        TValorMultiple escritos;
        escritos.TomarValor(valores, i);
        // The list escritos dies at the end of each pass and frees what it took. Series 0 keeps
        // its stamps until the loop is over because mismosBytes compares the later series with
        // them.
        if (i > 0)
            escritos.TomarValor(tiempos, i);
    }
    valores.DeleteAll();
    tiempos.DeleteAll();
    // The extremes of the whole data are those just found while writing it.
    minimosTodos = minimos;
    maximosTodos = maximos;
    // Time ranges start reversed and are worked out per series at the first request; rangoValido
    // tells which ones are done.
    rangos.assign(numSeries, {maximoTiempo(), minimoTiempo()});
    rangoValido.assign(numSeries, false);
    // Set by hand since the loop above already found the extremes; RecalcularExtremos then skips
    // its walk over the data.
    extremosValidos = true;
    RecalcularExtremos(PEnget(hGrafica, fx::chart::kSerieCursor));

    CrearEjes();
    ConfigurarGrafica();
    // ColorearPuntos, further down, reads the series colours back from the chart and uses
    // colorFondo, so the colours and the background have to be applied before it runs.
    AplicarColores();
    AplicarTiposLinea();
    AplicarColoresFondo();
    AplicarTiposPunto();
    PonerTitulos();

    if (numIntervalos < 2) {
        AnchoPunto();
        PEvset(hGrafica, fx::chart::kDatosX, fechas.data(), static_cast<int32_t>(fechas.size()));
        // The chart holds the dates: the window's copy goes at once (the values stay for the point colours).
        fechas = std::vector<double>();
        PEvset(hGrafica, fx::chart::kDatosY, datos.data(), static_cast<int32_t>(datos.size()));
        // Records that the chart holds every point, a condition for SoltarDatos to drop the
        // window's copy.
        graficaCompleta = true;
    } else {
        CargarIntervalo(0);
    }
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    PonerAnotacion();
    ColorearPuntos();

    std::vector<int32_t> primera;
    if (fuentes.ObtNumArrays() > 0) {
        fuentes.Posicionar(0);
        primera = fx::wordsOf(&fuentes);
    }
    // With fewer than four words the source carries no grouping, so the level comes from the graph
    // object's property, or from the window's present level if that gives none.
    if (primera.size() < 4) {
        int n = nivel;
        if (grafica && grafica->GetProperty(0, 3, &n))
            Agrupar(n);
        else
            Agrupar(nivel);
    } else {
        nivel = CambiarAgrupacion(primera[3], nivel);
        if (grafica)
            grafica->SetProperty(0, 3, nivel);
        Agrupar(nivel);
        // Agrupar chooses an interval from the cursor, so the requested one is set after it. It is
        // then kept within range: with 3 intervals, a request for 7 shows index 2.
        intervalo = primera.size() >= 5 ? primera[4] : 0;
        if (intervalo >= numIntervalos)
            intervalo = numIntervalos - 1;
        if (intervalo < 0)
            intervalo = 0;
        Redibujar();
    }
    // The interval may have changed since Agrupar set the buttons, so their state is worked out
    // again.
    HabilitarIntervalos();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    // Comes after the last step that reads datos or fechas directly.
    SoltarDatos();
    AjustarGrafica();
    MostrarVentana();
}

// Covers a window that is destroyed without a close event; after a normal close, CerrarVentana
// returns at once.
TWMiGrafica::~TWMiGrafica() { CerrarVentana(); }

void TWMiGrafica::CrearEjes() {
    numEjes = 0;
    std::vector<int32_t> cuentas;
    if (numSeries == 0)
        return;
    // Labels one axis with the unit of its first series. A unit starting with '?' gives a blank
    // label, and a longer one starting with '%' keeps two characters, so "%THD" becomes "%T".
    auto etiquetar = [this](int eje, int serie) {
        // Selects the axis that the property calls after it apply to, so it has to come first.
        PEnset(hGrafica, fx::chart::kEjeActual, eje);
        PEnset(hGrafica, 3045, 1);
        PEnset(hGrafica, fx::chart::kEstiloEje, entero(definiciones, serie, 0));
        std::string u = unidadesSerie[serie];
        if (!u.empty() && u[0] == '?')
            u.clear();
        else if (u.size() > 1 && u[0] == '%')
            u = u.substr(0, 2);
        PEszset(hGrafica, fx::chart::kEtiquetaY, u.c_str());
    };
    int inicioEje = 0;
    cuentas.push_back(0);
    for (int i = 0; i < numSeries; ++i) {
        // The comparison is with the first series of the open axis, not with the previous series,
        // because that first one supplies the label.
        if (i > 0 && !MismaUnidad(unidadesSerie[i], unidadesSerie[inicioEje])) {
            etiquetar(static_cast<int>(cuentas.size()) - 1, inicioEje);
            inicioEje = i;
            cuentas.push_back(0);
        }
        ++cuentas.back();
    }
    // An axis is labelled when the next one begins, so the last one has to be closed after the
    // loop.
    etiquetar(static_cast<int>(cuentas.size()) - 1, inicioEje);
    numEjes = static_cast<int>(cuentas.size());
    std::vector<float> proporciones;
    for (int32_t n : cuentas)
        proporciones.push_back(static_cast<float>(n) / static_cast<float>(numSeries));
    PEvset(hGrafica, fx::chart::kProporcionEjes, proporciones.data(), numEjes);
    // ejeDeSerie reads these counts back from the chart to find the axis of a series.
    PEvset(hGrafica, fx::chart::kSeriesPorEje, cuentas.data(), numEjes);
}

void TWMiGrafica::ConfigurarGrafica() {
    const int h = hGrafica;
    PEnset(h, fx::chart::kSeries, numSeries);
    PEnset(h, fx::chart::kPuntos, numPuntos);
    const std::pair<int, int> antes[] = {{2155, 1}, {3269, 0}, {2335, 0}, {3242, 80}, {3244, 80}, {3243, 80},
                                         {2435, 1}};
    for (const auto& [p, v] : antes)
        PEnset(h, p, v);
    // The legend shrinks as series are added: 0.95 for one, 0.79 for five, and the floor of 0.6
    // from ten on, where the formula would give 0.59.
    const float leyenda = std::max(0.6f, 0.95f - 0.04f * static_cast<float>(numSeries - 1));
    PEvset(h, fx::chart::kTamanyoLeyenda, &leyenda, 1);
    const std::pair<int, int> despues[] = {
        {2240, 0}, {2165, 0}, {2180, 0}, {2632, 0}, {3282, 3}, {3652, 1}, {3069, 1}, {3057, 0}, {3642, 0},
        {3210, 1}, {2605, 0}, {3231, 0}, {3232, 0}, {3205, 0}, {2170, 0}, {2600, 0}, {3233, 0}, {3234, 0},
        {2622, 1}, {2620, 0}, {2617, 2}, {3064, 0}, {2623, 0}, {3290, 0}, {3223, 0}, {3227, 0}, {3226, 0},
        {3016, 1}, {3017, 1}, {3018, 2}, {3100, 3}, {3032, 2}, {3046, 3},
    };
    for (const auto& [p, v] : despues)
        PEnset(h, p, v);
    // Keeps the Y range the chart has at this point; TextoCursor writes it back to the axes.
    PEvgetcell(h, fx::chart::kMinimoY, 0, &rangoY[0]);
    PEvgetcell(h, fx::chart::kMaximoY, 0, &rangoY[1]);
    PEnset(h, 3111, 1);
    const double sinDato = kSinDatoY;
    // Tells the chart which number stands for a missing point, in both directions, matching the
    // padding of datos and fechas.
    PEvset(h, fx::chart::kSinDatoY, &sinDato, 1);
    PEvset(h, fx::chart::kSinDatoX, &sinDato, 1);
}

// Depends on nivel, intervalo and the chart's point count, so it has to run again after any of
// them changes.
void TWMiGrafica::PonerTitulos() {
    const std::string titulo = numSeries == 1 ? nombresSerie[0] : textos.text(kTextoMultigrafica);
    setWindowTitle(QString::fromStdString(titulo));
    PEszset(hGrafica, fx::chart::kTitulo, titulo.c_str());
    if (numSeries > 1) {
        std::string etiquetas;
        // Names go over as one string with a tab after each, and numSeries tells the chart how
        // many there are.
        for (const std::string& n : nombresSerie)
            etiquetas += n + '\t';
        PEvset(hGrafica, fx::chart::kEtiquetasSeries, etiquetas.c_str(), numSeries);
    }
    std::string subtitulo;
    // The limits on nivel also protect the index into kNombresPeriodo, which has six entries.
    if (numIntervalos >= 2 && nivel >= 0 && nivel <= 5 && kNombresPeriodo[nivel] != 0) {
        char b[160];
        // Interval numbers are shown from 1: intervalo 1 of 3 reads "(2/3)". A text too long for
        // the buffer is cut, not overrun.
        std::snprintf(b, sizeof b, "%s (%d/%d)", textos.text(kNombresPeriodo[nivel]).c_str(), intervalo + 1,
                      numIntervalos);
        subtitulo = b;
    }
    PEszset(hGrafica, fx::chart::kSubtitulo, subtitulo.c_str());
    std::string x = textos.text(kTextoFechaMuestra);
    // When the chart shows one point, its date is written into the axis label. The index is the
    // interval's first point, held to the last stamp in case there are fewer stamps than points.
    if (PEnget(hGrafica, fx::chart::kPuntos) == 1 && !sellos.empty()) {
        const int p = limitesIntervalo.empty() ? 0 : limitesIntervalo[intervalo].primero;
        x += " (" + sellos[std::min<size_t>(p, sellos.size() - 1)].ObtTexto(' ', '.', 0, 0, -1) + ")";
    }
    PEszset(hGrafica, fx::chart::kEtiquetaX, x.c_str());
}

// Gives each point its series' colour, and the background colour to points without data so that
// they do not show. Needs the chart's data and series colours to be in place.
void TWMiGrafica::ColorearPuntos() {
    const int puntos = PEnget(hGrafica, fx::chart::kPuntos);
    PEnset(hGrafica, fx::chart::kModoPuntos, puntos == 1 ? 4 : 0);
    PonerTitulos();
    if (numSeries <= 0 || puntos <= 0)
        return;
    std::vector<int32_t> colores(numSeries, 0);
    // Read back from the chart and not from the settings, so the points follow what AplicarColores
    // last sent.
    PEvget(hGrafica, fx::chart::kColoresSeries, colores.data(), numSeries);
    const size_t total = static_cast<size_t>(numSeries) * puntos;
    // Without intervals the chart holds the window's own values; else they are read once into memory never
    // zero-filled, and the points the chart lacks count as values.
    std::unique_ptr<double[]> leidosGrafica;
    const double* y = datos.data();
    size_t leidos = total;
    if (numIntervalos >= 2 || datos.size() != total) {
        leidosGrafica.reset(new double[total]);
        y = leidosGrafica.get();
        leidos = std::min<size_t>(total, static_cast<size_t>(std::max(
                                             PEvget(hGrafica, fx::chart::kDatosY, leidosGrafica.get(),
                                                    static_cast<int32_t>(total)), 0)));
    }
    std::vector<int32_t> puntosColor;
    puntosColor.reserve(total);
    // Points lie series after series, so k / puntos is the series: with 100 points, k 250 belongs
    // to series 2.
    for (size_t k = 0; k < total; ++k)
        puntosColor.push_back(k < leidos && y[k] == kSinDatoY ? colorFondo : colores[k / puntos]);
    PEvset(hGrafica, fx::chart::kColoresPunto, puntosColor.data(), static_cast<int32_t>(total));
}

// Sets the width beyond which the distance between two points counts as a gap, taken from the
// record interval.
void TWMiGrafica::AnchoPunto() {
    // A record interval of 0 s would divide by zero: one second then.
    int s = intervaloSegundos;
    // A negative interval is taken as 23:59:59, which is 86399 s.
    if (s < 0)
        s = 23 * 3600 + 59 * 60 + 59;
    if (s == 0)
        s = 1;
    const double d = s / kSegundosDia;
    // The second term is half a second in days, since d / (2s) equals 0.5 / 86400. Records every
    // 600 s thus get a width of 600.5 s, leaving room for rounding in the dates.
    const double ancho = d + d / (2.0 * std::abs(s));
    PEvset(hGrafica, fx::chart::kAnchoHueco, &ancho, 1);
}

// Replaces the chart's contents with interval k alone and makes the extremes and the time range
// those of that interval. An index out of range, or no intervals at all, changes nothing.
void TWMiGrafica::CargarIntervalo(int k) {
    if (limitesIntervalo.empty() || k < 0 || k >= static_cast<int>(limitesIntervalo.size()))
        return;
    // The slice will overwrite the chart's data, so the whole of it must be in datos and fechas
    // first. If SoltarDatos dropped them, this is the last moment they can be read back.
    RecuperarDatos();
    const fx::views::Limite l = limitesIntervalo[k];
    // Both ends belong to the interval: 100 to 149 is 50 points.
    const int n = l.ultimo - l.primero + 1;
    desde = maximoTiempo();
    hasta = minimoTiempo();
    minimos.assign(numSeries, kMinimoInicial);
    maximos.assign(numSeries, -kMinimoInicial);
    std::vector<double> x(static_cast<size_t>(numSeries) * n), y(x.size());
    for (int i = 0; i < numSeries; ++i)
        for (int j = 0; j < n; ++j) {
            // Row start plus position: with 1000 points per series, series 2, an interval starting
            // at 100 and j 5 give index 2105.
            const size_t origen = static_cast<size_t>(i) * numPuntos + l.primero + j;
            double v = datos[origen];
            // Tiny values are set to exactly 0, so neither the chart nor the extremes show
            // rounding remains.
            if (std::fabs(v) < 0.00001)
                v = 0;
            x[static_cast<size_t>(i) * n + j] = fechas[origen];
            y[static_cast<size_t>(i) * n + j] = v;
            if (v != kSinDatoY) {
                minimos[i] = std::min(minimos[i], v);
                maximos[i] = std::max(maximos[i], v);
            }
        }
    // The range covers the interval's stamps whether or not a series has a value there. The second
    // test matters when there are fewer stamps than points.
    for (int j = l.primero; j <= l.ultimo && j < static_cast<int>(sellos.size()); ++j) {
        desde = std::min(desde, sellos[j]);
        hasta = std::max(hasta, sellos[j]);
    }
    // The point count goes first, because the arrays that follow are laid out in rows of n.
    PEnset(hGrafica, fx::chart::kPuntos, n);
    AnchoPunto();
    PEvset(hGrafica, fx::chart::kDatosX, x.data(), static_cast<int32_t>(x.size()));
    PEvset(hGrafica, fx::chart::kDatosY, y.data(), static_cast<int32_t>(y.size()));
    // The chart holds just a slice now, so SoltarDatos must keep the window's copy and
    // CargarGrafica must send everything again for the full view.
    graficaCompleta = false;
}

// Puts the whole data's extremes back in minimos and maximos, and the time range of series s in
// desde and hasta. If s is no series, the range stays reversed and the annotation shows empty
// dates.
void TWMiGrafica::RecalcularExtremos(int s) {
    // The whole data never changes: its extremes and each series' time range are computed once and kept, so a
    // cursor move does not walk every point again.
    if (!extremosValidos) {
        // Dates are not asked for, since the time ranges are built from sellos.
        RecuperarDatos(false);
        minimosTodos.assign(numSeries, kMinimoInicial);
        maximosTodos.assign(numSeries, -kMinimoInicial);
        for (int i = 0; i < numSeries; ++i)
            for (int j = 0; j < numPuntos; ++j) {
                const double v = datos[static_cast<size_t>(i) * numPuntos + j];
                if (v == kSinDatoY)
                    continue;
                minimosTodos[i] = std::min(minimosTodos[i], v);
                maximosTodos[i] = std::max(maximosTodos[i], v);
            }
        rangos.assign(numSeries, {maximoTiempo(), minimoTiempo()});
        rangoValido.assign(numSeries, false);
        extremosValidos = true;
    }
    minimos = minimosTodos;
    maximos = maximosTodos;
    desde = maximoTiempo();
    hasta = minimoTiempo();
    if (s < 0 || s >= numSeries)
        return;
    if (!rangoValido[s]) {
        RecuperarDatos(false);
        const int m = std::min(numPuntos, static_cast<int>(sellos.size()));
        // Taken after RecuperarDatos, which may resize datos and would leave an earlier pointer
        // dangling.
        const double* d = datos.data() + static_cast<size_t>(s) * numPuntos;
        // A negative value means not examined yet. The check for strictly rising stamps runs once
        // and serves all series, as they share sellos.
        if (sellosCrecientes < 0) {
            sellosCrecientes = 1;
            for (size_t j = 1; j < sellos.size() && sellosCrecientes; ++j)
                sellosCrecientes = sellos[j - 1] < sellos[j];
        }
        if (sellosCrecientes) {
            // Rising stamps: the series' first and last points with a value are its ends.
            int a = 0, b = m - 1;
            while (a < m && d[a] == kSinDatoY)
                ++a;
            while (b > a && d[b] == kSinDatoY)
                --b;
            // When a reaches m the series has no value at all and its range stays reversed.
            if (a < m) {
                rangos[s].first = std::min(rangos[s].first, sellos[a]);
                rangos[s].second = std::max(rangos[s].second, sellos[b]);
            }
        } else {
            // Stamps out of order may have their earliest or latest time anywhere, so each point
            // with a value is looked at.
            for (int j = 0; j < m; ++j)
                if (d[j] != kSinDatoY) {
                    rangos[s].first = std::min(rangos[s].first, sellos[j]);
                    rangos[s].second = std::max(rangos[s].second, sellos[j]);
                }
        }
        rangoValido[s] = true;
    }
    desde = rangos[s].first;
    hasta = rangos[s].second;
}

// Frees the window's copy of the points when the chart holds all of them. With several intervals,
// a partial chart or a different point count it does nothing, because the data could not be read
// back.
void TWMiGrafica::SoltarDatos() {
    const size_t total = static_cast<size_t>(std::max(numSeries, 0)) * static_cast<size_t>(std::max(numPuntos, 0));
    if (!graficaCompleta || numIntervalos >= 2 || PEnget(hGrafica, fx::chart::kPuntos) != numPuntos)
        return;
    if (datos.size() == total) {
        // Every series' time range found first, the window's state left as it was.
        const std::vector<double> antesMinimos = minimos, antesMaximos = maximos;
        const TTiempo antesDesde = desde, antesHasta = hasta;
        // Once each range is known, a later cursor move finds its answer in rangos and does not
        // have to fetch the points again.
        for (int s = 0; s < numSeries; ++s)
            RecalcularExtremos(s);
        minimos = antesMinimos;
        maximos = antesMaximos;
        desde = antesDesde;
        hasta = antesHasta;
    }
    // Assigning a new vector gives the memory back, whereas clear would keep the capacity.
    datos = std::vector<double>();
    fechas = std::vector<double>();
}

// Reads dropped points back from the chart. The size serves as the sign that a copy is present,
// and the chart must still hold the whole data whenever a copy is missing.
void TWMiGrafica::RecuperarDatos(bool conFechas) {
    const size_t total = static_cast<size_t>(std::max(numSeries, 0)) * static_cast<size_t>(std::max(numPuntos, 0));
    if (total == 0)
        return;
    if (datos.size() != total) {
        // Filled with the marker first, so a point the chart does not deliver reads as missing and
        // not as 0.
        datos.resize(total, kSinDatoY);
        PEvget(hGrafica, fx::chart::kDatosY, datos.data(), static_cast<int32_t>(total));
    }
    if (conFechas && fechas.size() != total) {
        fechas.resize(total, kSinDatoY);
        PEvget(hGrafica, fx::chart::kDatosX, fechas.data(), static_cast<int32_t>(total));
    }
}

// Adds up the series per axis until the sum passes s: with counts 2, 1 and 1, series 2 is not
// under 2 but is under 3, so it is on axis 1. A series beyond the counts gets the last axis.
int TWMiGrafica::ejeDeSerie(int s) {
    std::vector<int32_t> cuentas(std::max(numEjes, 1), 0);
    PEvget(hGrafica, fx::chart::kSeriesPorEje, cuentas.data(), static_cast<int32_t>(cuentas.size()));
    int acumulado = 0;
    for (int e = 0; e < static_cast<int>(cuentas.size()); ++e) {
        acumulado += cuentas[e];
        if (s < acumulado)
            return e;
    }
    return std::max(numEjes - 1, 0);
}

// Formats a stamp by the shortest record interval among the series: 604800 s is a week and 86400 s
// a day, and both show a date without the time. Other intervals show the full text.
std::string TWMiGrafica::fechaPunto(const TTiempo& t0, int serie) const {
    int menor = 0;
    for (int i = 0; i < numSeries; ++i) {
        const int s = entero(const_cast<TValorMultiple&>(definiciones), i, 2);
        if (i == 0 || s < menor)
            menor = s;
    }
    TTiempo t = t0;
    if (menor == 604800 || menor == 86400) {
        // A non-zero field 10 makes the date shown the day before the stamp.
        if (entero(const_cast<TValorMultiple&>(definiciones), serie, 10) != 0)
            t.RestarDias(1);
        char b[40];
        if (menor == 604800) {
            int semana = 0;
            try {
                // If no week number can be worked out, the date is still shown, with week 0.
                semana = TTiempo::ObtenerNumeroSemana(t.Anyo, t.Mes, t.Dia);
            } catch (const std::exception&) {
            }
            std::snprintf(b, sizeof b, "(%d) %02d/%02d/%04d", semana, t.Dia, t.Mes, t.Anyo);
        } else {
            std::snprintf(b, sizeof b, "%02d/%02d/%04d", t.Dia, t.Mes, t.Anyo);
        }
        return b;
    }
    return t.ObtTexto(' ', '.', 0, 0, -1);
}

// Builds the cursor's annotation from the bottom up, each new row put in front of the text so far.
// Rows end in a tab and cells are split by '|'. The result has 3 rows, or 4 with the selected
// series' row; from the top they are values, dates, selection and a blank.
std::string TWMiGrafica::TextoCursor(int s, int p, int* filas) {
    std::string texto = " | | \t";
    int n = 1;
    if (s < 0 || s >= numSeries)
        s = 0;
    if (numSeries > 1 && PEnget(hGrafica, fx::chart::kModoCursor) != 0) {
        texto = " | " + textos.text(kTextoSeleccionada) + nombresSerie[s] + " | \t" + texto;
        ++n;
    }
    const int puntos = PEnget(hGrafica, fx::chart::kPuntos);
    // The cursor may still hold a position from a longer interval, so it is pulled back to the
    // last point, in the chart as well.
    if (p >= puntos) {
        p = std::max(puntos - 1, 0);
        PEnset(hGrafica, fx::chart::kPuntoCursor, p);
    }
    if (p < 0)
        p = 0;
    // sellos covers the whole data while p counts within the shown interval: first point 100 and p
    // 5 give stamp 105.
    const int global = (limitesIntervalo.empty() ? 0 : limitesIntervalo[intervalo].primero) + p;
    const std::string fecha = global < static_cast<int>(sellos.size()) ? fechaPunto(sellos[global], s) : "";
    // A reversed range means no data was found, and both dates are then left blank.
    const bool conDatos = hasta >= desde;
    texto = textos.text(kTextoActual) + " : " + fecha + "|" + textos.text(kTextoDesde) + " : " +
            (conDatos ? fechaPunto(desde, s) : "") + "|" + textos.text(kTextoHasta) + " : " +
            (conDatos ? fechaPunto(hasta, s) : "") + "\t" + texto;
    ++n;
    // Starts as the missing marker, which remains if the chart gives no value for the cell.
    double v = kSinDatoY;
    PEvgetcellEx(hGrafica, fx::chart::kDatosY, s, p, &v);
    std::string unidad = unidadesSerie[s];
    const int eje = ejeDeSerie(s);
    PEnset(hGrafica, fx::chart::kEjeActual, eje);
    char etiqueta[64] = {};
    // One byte less than the buffer is offered, so the zeroed array still ends in a terminator.
    PEszget(hGrafica, fx::chart::kEtiquetaY, etiqueta, sizeof etiqueta - 1);
    const bool vaciaUnidad = unidad.empty();
    // When the series' own unit differs from the axis label, the label is what the reader sees on
    // the chart, so the text uses it too.
    if (!MismaUnidad(unidad, etiqueta))
        unidad = etiqueta;
    std::string parte;
    // Brackets are left out when the series has no unit, the axis has no label or the unit starts
    // with '?'.
    if (!vaciaUnidad && etiqueta[0] != 0 && (unidad.empty() || unidad[0] != '?'))
        parte = " (" + unidad + ")";
    const int dec = decimalesSerie[s];
    texto = textos.text(kTextoActual) + " : " + FormatearValor(v, dec) + parte + "|" + textos.text(kTextoMaximo) +
            " : " + FormatearValor(maximos[s], dec) + parte + "|" + textos.text(kTextoMinimo) + " : " +
            FormatearValor(minimos[s], dec) + parte + "\t" + texto;
    ++n;
    // Puts back the Y range read in ConfigurarGrafica. The loop leaves kEjeActual on its last
    // index, so code that follows has to select its own axis.
    for (int j = 0; j < numSeries; ++j) {
        PEnset(hGrafica, fx::chart::kEjeActual, j);
        PEvset(hGrafica, fx::chart::kMinimoY, &rangoY[0], 1);
        PEvset(hGrafica, fx::chart::kMaximoY, &rangoY[1], 1);
    }
    if (filas)
        *filas = n;
    return texto;
}

// The row count must agree with the text, which is why TextoCursor counts the rows while building
// them.
void TWMiGrafica::PonerAnotacion() {
    int filas = 0;
    const std::string t =
        TextoCursor(PEnget(hGrafica, fx::chart::kSerieCursor), PEnget(hGrafica, fx::chart::kPuntoCursor), &filas);
    PEvset(hGrafica, fx::chart::kAnotacionCursor, t.c_str(), filas);
}

// Changes the grouping and keeps the cursor on the same record. Takes a level or a button code,
// which CambiarAgrupacion resolves; a negative one refreshes the level and buttons but leaves the
// intervals alone.
void TWMiGrafica::Agrupar(int nuevo) {
    // The cursor's point over the whole data, to find it again in the new intervals.
    const int cursor = std::max(PEnget(hGrafica, fx::chart::kPuntoCursor), 0) +
                       (limitesIntervalo.empty() ? 0 : limitesIntervalo[intervalo].primero);
    nivel = CambiarAgrupacion(nuevo, nivel);
    if (nuevo < 0)
        return;
    const int n = static_cast<int>(sellos.size());
    // Calendar levels cut the stamps themselves, the window's own intervals come from the input
    // list, and any other level leaves the list empty, which shows the whole data.
    limitesIntervalo.clear();
    if (nivel >= fx::graphs::kMeses && nivel <= fx::graphs::kHoras) {
        limitesIntervalo = fx::views::LimitesPorNivel(sellos.data(), n, nivel);
    } else if (nivel == fx::graphs::kIntervalosPropios) {
        const std::vector<TTiempo> pares = fx::views::TiemposEntrada(intervalos, 0);
        if (pares.size() / 2 > 1)
            limitesIntervalo =
                fx::views::CalcularLimites(sellos.data(), n, pares.data(), static_cast<int>(pares.size() / 2));
    }
    // A single interval is the same as none; clearing it keeps the rule that the list is empty or
    // has two or more entries.
    if (limitesIntervalo.size() < 2)
        limitesIntervalo.clear();
    numIntervalos = limitesIntervalo.empty() ? 1 : static_cast<int>(limitesIntervalo.size());
    intervalo = 0;
    // Held until CargarGrafica has loaded the new points. A cursor at 130, for example, becomes
    // point 30 of an interval that runs from 100 to 199.
    puntoCursor = cursor;
    for (int k = 0; k < static_cast<int>(limitesIntervalo.size()); ++k)
        if (cursor >= limitesIntervalo[k].primero && cursor <= limitesIntervalo[k].ultimo) {
            intervalo = k;
            puntoCursor = cursor - limitesIntervalo[k].primero;
            break;
        }
    // With several intervals CargarIntervalo sets this width itself.
    if (numIntervalos == 1)
        AnchoPunto();
    primerIntervalo = 0;
    ultimoIntervalo = numIntervalos - 1;
    PonerTitulos();
    HabilitarIntervalos();
    CargarGrafica(nullptr);
    AjustarGrafica();
}

// Brings the chart in line with the present grouping: data first, then cursor, zoom, annotation
// and point colours, and the rebuild of the drawing last.
void TWMiGrafica::CargarGrafica(int32_t* colores) {
    if (colores) {
        const int puntos = PEnget(hGrafica, fx::chart::kPuntos);
        std::vector<int32_t> c(static_cast<size_t>(numSeries) * std::max(puntos, 0));
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = colores[i / puntos];
        PEvset(hGrafica, fx::chart::kColoresPunto, c.data(), static_cast<int32_t>(c.size()));
    }
    if (numIntervalos < 2) {
        // A chart that holds the whole data keeps it: set again, it would be copied and its drawing rebuilt.
        if (!graficaCompleta) {
            RecuperarDatos();
            PEnset(hGrafica, fx::chart::kPuntos, numPuntos);
            PEvset(hGrafica, fx::chart::kDatosX, fechas.data(), static_cast<int32_t>(fechas.size()));
            PEvset(hGrafica, fx::chart::kDatosY, datos.data(), static_cast<int32_t>(datos.size()));
            graficaCompleta = true;
        }
        RecalcularExtremos(PEnget(hGrafica, fx::chart::kSerieCursor));
    } else {
        CargarIntervalo(intervalo);
    }
    // The position refers to the points just loaded, so it cannot be set earlier. A value of -1
    // means that none is waiting.
    if (puntoCursor >= 0) {
        PEnset(hGrafica, fx::chart::kPuntoCursor, puntoCursor);
        puntoCursor = -1;
    }
    // The old zoom belongs to the previous range. It is switched off in the chart, and
    // ActualizarZoom then greys the actions and empties the history.
    if (PEnget(hGrafica, fx::chart::kHayZoom))
        PEnset(hGrafica, fx::chart::kHayZoom, 0);
    ActualizarZoom(false, false);
    PonerAnotacion();
    ColorearPuntos();
    // Before the chart builds its drawing: the copy is not held beside it.
    SoltarDatos();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    if (QWidget* g = ventanaGrafica()) {
        g->update();
        g->setFocus();
    }
}

// Redraws after a move to another interval. With one interval the data is already in place, so
// just the colours, the titles and the drawing are renewed.
void TWMiGrafica::Redibujar() {
    fx::messages::Busy espera;
    if (numIntervalos > 1) {
        // While this is set GestionarMensaje ignores cursor notifications, so one raised during
        // the load does not build an annotation from half-changed state.
        redibujando = true;
        CargarIntervalo(intervalo);
        if (PEnget(hGrafica, fx::chart::kHayZoom))
            PEnset(hGrafica, fx::chart::kHayZoom, 0);
        ActualizarZoom(false, false);
        PonerAnotacion();
        redibujando = false;
    }
    ColorearPuntos();
    PonerTitulos();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    if (QWidget* g = ventanaGrafica()) {
        g->update();
        g->setFocus();
    }
}

void TWMiGrafica::GestionarMensaje(int codigo) {
    switch (codigo) {
    case fx::chart::kNotificaCursor: {
        if (redibujando)
            return;
        const int s = PEnget(hGrafica, fx::chart::kSerieCursor);
        // With several intervals the extremes belong to the shown one, and CargarIntervalo has set
        // them already; recalculating here would replace them with those of the whole data.
        if (numIntervalos < 2)
            RecalcularExtremos(s);
        PonerAnotacion();
        if (QWidget* g = ventanaGrafica())
            g->update();
        return;
    }
    // The press clears the flag and the release sets it again, so the two cases have to stay
    // paired.
    case fx::chart::kNotificaPulsado: PEnset(hGrafica, fx::chart::kNotificacionFlag, 0); return;
    case fx::chart::kNotificaSoltado: PEnset(hGrafica, fx::chart::kNotificacionFlag, 1); return;
    // Both flags true append the new zoom to the history that UltimoZoom goes back through.
    case fx::chart::kNotificaZoom: ActualizarZoom(true, true); return;
    case fx::chart::kNotificaBotonDerecho: MostrarMenu(); return;
    case fx::chart::kNotificaTecla:
        // 112 asks for the help topic; no help files are installed with the suite.
        opcionMenu = PEnget(hGrafica, fx::chart::kTecla);
        // Key code 90 does the same as the full zoom-out button.
        if (opcionMenu == 90)
            DeshacerZoom();
        return;
    default: return;
    }
}

// Leaves the zoom entirely, whatever the depth of the history; UltimoZoom goes back one step.
void TWMiGrafica::DeshacerZoom() {
    PEnset(hGrafica, fx::chart::kHayZoom, 0);
    if (QWidget* g = ventanaGrafica())
        g->update();
    ActualizarZoom(false, false);
    zooms.Vaciar();
    // The axes keep the zoomed ranges until the chart is built again from its model.
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    if (QWidget* g = ventanaGrafica())
        g->setFocus();
}

void TWMiGrafica::UltimoZoom() {
    if (zooms.Numero() == 0 || !PEnget(hGrafica, fx::chart::kHayZoom))
        return;
    // With one entry there is no earlier zoom to return to, so the zoom is switched off. With
    // more, the ranges that SacarZoom hands over are set on the chart again.
    if (zooms.Numero() == 1) {
        PEnset(hGrafica, fx::chart::kHayZoom, 0);
        ActualizarZoom(false, false);
    } else {
        CZoom z;
        zooms.SacarZoom(&z);
        PEvset(hGrafica, fx::chart::kZoomMinY, &z.MinY, 1);
        PEvset(hGrafica, fx::chart::kZoomMaxY, &z.MaxY, 1);
        PEvset(hGrafica, fx::chart::kZoomMinX, &z.MinX, 1);
        PEvset(hGrafica, fx::chart::kZoomMaxX, &z.MaxX, 1);
    }
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    if (QWidget* g = ventanaGrafica()) {
        g->update();
        g->setFocus();
    }
}

void TWMiGrafica::ExportarBMP() {
    std::string nombre;
    // A supplied function takes the place of the file dialog. An empty name from either way means
    // cancelled, and nothing is written.
    if (dialogoGuardar) {
        nombre = dialogoGuardar(this);
    } else if (Salvar->exec() == QDialog::Accepted && !Salvar->selectedFiles().isEmpty()) {
        nombre = Salvar->selectedFiles().front().toStdString();
    }
    // A name such as "datos.v2/curva" still gets the extension, as its dot is in the folder.
    if (!nombre.empty()) {
        // Only the file's own name decides whether it has an extension.
        if (QFileInfo(QString::fromStdString(nombre)).fileName().indexOf(QLatin1Char('.')) < 0)
            nombre += ".BMP";
        // Checked after the extension was added, so the question is about the file that would
        // really be replaced.
        if (!QFileInfo::exists(QString::fromStdString(nombre)) ||
            fx::messages::askYesNo(textos.text(kTextoYaExiste), textos.text(fx::graphs::kTextoAviso),
                                   fx::messages::Kind::Warning))
            GuardarImagen(0, nombre);
    }
    if (QWidget* g = ventanaGrafica())
        g->setFocus();
}

void TWMiGrafica::CopiarPortapapeles() { GuardarImagen(1, ""); }

// Prints one landscape page with the chart, changing the chart's properties and size for the page
// and setting it up for the screen again afterwards.
void TWMiGrafica::Imprimir() {
    QPrinter impresora(QPrinter::ScreenResolution);
    PrepararImpresoraPDF(impresora, windowTitle());
    impresora.setPageOrientation(QPageLayout::Landscape);
    QWidget* g = ventanaGrafica();
    if (dialogoImpresion(impresora, this)) {
        // Keeps the chart from taking mouse and key input while it is set up for the page; the end
        // of the method enables it again whether or not the page was printed.
        if (g)
            g->setEnabled(false);
        const int tipoAnotacion = PEnget(hGrafica, fx::chart::kModoCursor) == 0 ? 0 : 25;
        // The cursor's series, point and axis are read before the chart is changed for printing.
        const int s = PEnget(hGrafica, fx::chart::kSerieCursor);
        const int p = PEnget(hGrafica, fx::chart::kPuntoCursor);
        const int32_t eje = ejeDeSerie(s);
        PEresetimage(hGrafica, 0, 0);
        QPainter pintor;
        if (EmpezarImpresion(pintor, impresora, textos.text(fx::graphs::kTextoNoEscrito), textos.text(fx::graphs::kTextoError))) {
            PEvset(hGrafica, 3002, &eje, 1);
            double x = 0, y = 0;
            PEvgetcellEx(hGrafica, fx::chart::kDatosX, s, p, &x);
            PEvgetcellEx(hGrafica, fx::chart::kDatosY, s, p, &y);
            PEvset(hGrafica, 3291, &x, 1);
            PEvset(hGrafica, 3292, &y, 1);
            const int32_t cero = 0;
            PEvset(hGrafica, 3246, &tipoAnotacion, 1);
            PEvset(hGrafica, 3236, &cero, 1);
            PEreinitialize(hGrafica);
            PEresetimage(hGrafica, 0, 0);
            const QRect pagina = impresora.pageLayout().paintRectPixels(impresora.resolution());
            const int ancho = pagina.width(), alto = pagina.height();
            // Leaves 8 percent free on each side: a page 1000 wide gives an area of 840 starting
            // at 80.
            const int areaAncho = ancho - ancho * 16 / 100, areaAlto = alto - alto * 16 / 100;
            PEresetimageEx(hGrafica, areaAncho, areaAlto, ancho * 8 / 100, alto * 8 / 100);
            // Without a picture the page still gets its number and footer.
            if (auto* imagen = static_cast<QPicture*>(PEgetmeta(hGrafica))) {
                pintor.translate(ancho * 8 / 100, alto * 8 / 100);
                pintor.drawPicture(0, 0, *imagen);
            }
            NumerarPagina(pintor, PiePagina(impresora), 1, 1);
            pintor.end();
            // The image was sized for the page, so it is built again for the widget, and 3246 and
            // 3236 go back to 0.
            PEresetimage(hGrafica, 0, 0);
            PEvset(hGrafica, 3291, &x, 1);
            PEvset(hGrafica, 3292, &y, 1);
            PEvset(hGrafica, 3246, &cero, 1);
            PEvset(hGrafica, 3236, &cero, 1);
        }
    }
    if (g) {
        g->setEnabled(true);
        g->update();
        g->setFocus();
    }
}

// Opens the new configurator before letting go of the old one. If its library is missing the error
// is raised first and the present one is kept. The window holds one at a time, and CerrarVentana
// releases the last.
void TWMiGrafica::Configurar() {
    bool falta = false;
    DrivFlex* nuevo =
        fx::views::AbrirConfigurador(libViewers, parentWidget(), grafica, textos.text(kTextoConfigurador), falta);
    if (falta)
        fx::driver::lanzarDe(textos, 11, fx::graphs::kTextoSinLensdock, kFuncionConfigurar);
    if (configurador)
        fx::views::Soltar(configurador);
    configurador = nuevo;
}

// Describes the shown selection by its sources, level and interval, and hands it to another view
// library. That library is held in a member so that it stays loaded until LiberarRecursos frees
// it.
void TWMiGrafica::Entregar(const char* libreria, fx::loader::Library& lib) {
    TValorMultiple lista;
    fx::views::DescriptoresEntrega(fuentes, -1, nivel, intervalo, lista);
    fx::views::EntregarSeleccion(lib, libreria, monitores, listaDrivers, lista);
}

void TWMiGrafica::MostrarLista() { Entregar("Gridmill.qlx", libTablas); }
void TWMiGrafica::ExportarTexto() { Entregar("Outmill.qlx", libExportar); }

// Runs once, from the close event or from the destructor, whichever comes first.
void TWMiGrafica::CerrarVentana() {
    if (cerrada)
        return;
    // Set before the work begins, so a call that comes back here during the release returns at
    // once.
    cerrada = true;
    BorrarRegistroArmonicos();
    fx::views::AvisarCierre(grafica);
    if (configurador)
        fx::views::Soltar(configurador);
    configurador = nullptr;
    fechas.clear();
    datos.clear();
    limitesIntervalo.clear();
    fx::views::LiberarDrivers(drivers);
    for (TValorMultiple* l : {&valores, &tiempos, &unidades, &nombres, &definiciones, &intervalos, &fuentes, &decimales})
        l->DeleteAll();
    // Comes last because it destroys the chart and frees the libraries.
    LiberarRecursos();
}

void TWMiGrafica::closeEvent(QCloseEvent* evento) {
    // Releases the data at the moment of closing, even if the window object itself lives a little
    // longer; the destructor's later call then finds nothing to do.
    CerrarVentana();
    TWGraficaGenerica::closeEvent(evento);
}

namespace {

// The table of texts passed in is not used, because the window always takes its texts from
// textosPlotmill. The constructor already shows the window, so the pointer returned refers to a
// window the user can close at any time.
TWGraficaGenerica* crearGenerica(QWidget* owner, DrivFlex* grafica, ServidorMonitores* servidor,
                                 fx::views::ColumnasSeries& columnas, DrivFlex* lista, const fx::strings::Table&) {
    return new TWMiGrafica(owner, grafica, servidor, columnas, lista);
}

} // namespace

// Kind 0, and every kind no family shows, is the generic window's; its texts are Plotmill's own.
const fx::graphs::RegistroVentana kRegistroGenerica{0, &crearGenerica, {}};

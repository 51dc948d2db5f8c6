/*
 * Draws several series against time in one chart, an interval at a time. The constructor copies
 * the values and time stamps once into two flat arrays, series after series, with the stamps
 * turned into serial dates. Showing an interval then means cutting the same slice of points out of
 * each series and handing it to the chart. Limites turns an interval number into that slice, and
 * both the copying and the time lookup for a point go through it, so the drawn points and their
 * stamps agree.
 */
#include "views/graphs/events/TWMiGraficaVEF.h"

#include "platform/chart/propiedades.h"
#include "platform/messages.h"
#include "views/shared/ReglasEventos.h"
#include "views/shared/TablasTES.h"

#include <QAction>

#include <algorithm>
#include <cmath>

namespace {

namespace c = fx::chart;
namespace pe = fx::views::eventos;
using fx::graphs::eventos::kSinValor;

} // namespace

TWMiGraficaVEF::TWMiGraficaVEF(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_,
                               const fx::graphs::ListasEventos& l, DrivFlex* llamador_,
                               const fx::strings::Table& textos_)
    : TWGraficaMuestras(pe::Tipo::VEF, owner, grafica_, servidor_, l, llamador_, textos_) {
    setObjectName(QStringLiteral("WMiGraficaVEF"));
    // Nothing here to set up.
    findChild<QAction*>(QStringLiteral("MegaConfig"))->setVisible(false);
    findChild<QAction*>(QStringLiteral("megaconfigurar1"))->setVisible(false);
    numSeries = l.Valores != nullptr ? l.Valores->ObtNumArrays() : 0;
    if (l.Nombres != nullptr) Nombres = *l.Nombres;
    for (int k = 0; k < numSeries; ++k)
        tiempos.push_back(fx::graphs::tiemposDe(l.Tiempos, k));
    // The first series sets the point count for all: longer series are cut to it and shorter ones
    // padded with kSinValor.
    numPuntos = tiempos.empty() ? 0 : static_cast<int>(tiempos[0].size());
    const std::vector<double> pares = fx::graphs::doblesDe(l.Intervalos, 0);
    numIntervalos = std::max<int>(1, static_cast<int>(pares.size() / 2));
    // The table is kept only when it holds more than one pair. Two values leave it empty, and
    // Limites then answers with the whole series; five values give two intervals and the odd fifth
    // value is dropped.
    if (pares.size() > 2) tabla.assign(pares.begin(), pares.begin() + 2 * numIntervalos);
    TomarDrivers();
    InicializarExtremos();

    CrearGrafica();
    // Values and abscissas once, for every interval.
    valores.assign(static_cast<size_t>(numSeries) * static_cast<size_t>(numPuntos), kSinValor);
    abscisas.assign(valores.size(), kSinValor);
    for (int k = 0; k < numSeries; ++k) {
        const std::vector<double> v = fx::graphs::doblesDe(l.Valores, k);
        // Positions past the series' own values keep the kSinValor set above.
        const int n = std::min<int>(numPuntos, static_cast<int>(v.size()));
        for (int j = 0; j < n; ++j) {
            Valor(k, j) = v[static_cast<size_t>(j)];
            ActualizarExtremos(k, v[static_cast<size_t>(j)]);
        }
    }
    for (int k = 0; k < numSeries; ++k) {
        const std::vector<TTiempo>& t = tiempos[static_cast<size_t>(k)];
        const int n = std::min<int>(numPuntos, static_cast<int>(t.size()));
        for (int j = 0; j < n; ++j)
            Abscisa(k, j) = DameFechaSerial(t[static_cast<size_t>(j)], &desde, &hasta, &desde, &hasta);
        // Points past a shorter series' own time stamps are not drawn.
        for (int j = n; j < numPuntos; ++j)
            Valor(k, j) = kSinValor;
    }
    // The loop above may have blanked points already counted into the extremes, so they are
    // computed afresh here.
    RecalcularExtremos(PEnget(hGrafica, c::kSerieCursor));
    // PonerTitulos joins these labels, so they must be filled before it runs.
    for (int k = 0; k < numSeries; ++k)
        rotulos.push_back(DameNombre(k));

    RepartirEjes();
    ConfigurarGrafica();
    AplicarColores();
    AplicarTiposLinea();
    AplicarColoresFondo();
    AplicarTiposPunto();
    PonerTitulos();
    LeerPropiedades();
    {
        fx::messages::Busy espera;
        MostrarIntervalo();
    }
    if (longitudPrimera > 3) {
        intervalo = fx::graphs::eventos::EventoInicial(PalabrasSeleccion(0)[4], numIntervalos);
        HabilitarIntervalos();
    }
    Redibujar();
    TerminarConstruccion();
}

TWMiGraficaVEF::~TWMiGraficaVEF() = default;

void TWMiGraficaVEF::PonerTitulos() {
    const std::string titulo = numSeries == 1 ? DameNombre(0) : textos.text(50001);
    setWindowTitle(QString::fromStdString(titulo));
    PEszset(hGrafica, c::kTitulo, titulo.c_str());
    if (numSeries > 1) {
        // Each label is followed by a tab, the last one too: two series give "A", tab, "B", tab.
        std::string r;
        for (const std::string& x : rotulos)
            r += x + "\t";
        PEvset(hGrafica, c::kEtiquetasSeries, r.c_str(), numSeries);
    }
    PEszset(hGrafica, c::kSubtitulo, "");
    PEszset(hGrafica, c::kEtiquetaX, textos.text(62000).c_str());
}

std::pair<int, int> TWMiGraficaVEF::Limites(int i) const {
    if (tabla.empty() || i < 0 || 2 * static_cast<size_t>(i) + 1 >= tabla.size()) return {0, numPuntos - 1};
    const double a = tabla[2 * static_cast<size_t>(i)], b = tabla[2 * static_cast<size_t>(i) + 1];
    // A pair that is not finite gives an empty interval. This comes before the casts below because
    // converting NaN to int is undefined.
    if (!std::isfinite(a) || !std::isfinite(b)) return {0, -1};
    // An interval reaching past the points is cut to them.
    const int primero = static_cast<int>(std::clamp(std::trunc(a), 0.0, double(numPuntos)));
    // The clamps let an interval outside the points come out empty. With 100 points the pair 90,
    // 120 gives 90 to 99, while 150, 160 gives 100 to 99, which CopiarIntervalo counts as 0
    // points.
    const int ultimo = static_cast<int>(std::clamp(std::trunc(b), -1.0, double(numPuntos - 1)));
    return {primero, ultimo};
}

void TWMiGraficaVEF::CopiarIntervalo(int i) {
    const auto [primero, ultimo] = Limites(i);
    const int n = std::max(0, ultimo - primero + 1);
    const size_t total = static_cast<size_t>(n) * static_cast<size_t>(std::max(0, numSeries));
    std::vector<double> xs(total), ys(total);
    InicializarExtremos();
    for (int k = 0; k < numSeries; ++k) {
        const std::vector<TTiempo>& t = tiempos[static_cast<size_t>(k)];
        for (int j = 0; j < n; ++j) {
            // The chart's arrays are packed with n values per series, unlike the stored ones with
            // numPuntos per series. With n = 50, point 2 of series 1 goes to offset 52.
            const size_t o = static_cast<size_t>(k) * static_cast<size_t>(n) + static_cast<size_t>(j);
            xs[o] = Abscisa(k, primero + j);
            double y = Valor(k, primero + j);
            // Tiny values of either sign are drawn, and counted in the extremes, as exactly 0.
            if (std::fabs(y) < 0.00001) y = 0;
            ys[o] = y;
            ActualizarExtremos(k, y);
            if (static_cast<size_t>(primero + j) < t.size()) Ensanchar(t[static_cast<size_t>(primero + j)]);
        }
    }
    // The arrays below are laid out by n, so the chart learns the point count before it gets them.
    PEnset(hGrafica, c::kPuntos, n);
    PonerPasoTiempo();
    PEvset(hGrafica, c::kDatosX, xs.data(), static_cast<int>(total));
    PEvset(hGrafica, c::kDatosY, ys.data(), static_cast<int>(total));
}

// p counts from the start of the interval shown, so that interval's first point is added: if it
// starts at 90, p = 4 reads stamp 94. An index past the end gives the last stamp, and a series
// without stamps gives a default TTiempo.
TTiempo TWMiGraficaVEF::TiempoPunto(int s, int p) {
    if (s < 0 || static_cast<size_t>(s) >= tiempos.size() || tiempos[static_cast<size_t>(s)].empty())
        return TTiempo();
    const std::vector<TTiempo>& t = tiempos[static_cast<size_t>(s)];
    const size_t j =
        static_cast<size_t>(std::max(0, (numIntervalos >= 2 ? Limites(intervalo).first : 0) + p));
    return t[std::min(j, t.size() - 1)];
}

void TWMiGraficaVEF::RecalcularExtremos(int s) {
    InicializarExtremos();
    for (int k = 0; k < numSeries; ++k)
        for (int j = 0; j < numPuntos; ++j) {
            const double v = Valor(k, j);
            ActualizarExtremos(k, v);
            // Only series s widens the time range. The test on v also keeps the index in range,
            // since the constructor blanks each point that has no stamp.
            if (k == s && v != kSinValor) Ensanchar(tiempos[static_cast<size_t>(k)][static_cast<size_t>(j)]);
        }
}

// numSeries and numPuntos keep their values here, so Valor, Abscisa and the methods that loop over
// them must not be called afterwards.
void TWMiGraficaVEF::LiberarTrabajo() {
    valores.clear();
    abscisas.clear();
    tabla.clear();
    tiempos.clear();
    ajustes.DeleteAll();
}

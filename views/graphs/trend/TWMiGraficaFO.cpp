/*
 * Plots recorded captures of exactly two series, one capture at a time, each split into three
 * phases that are scaled to a common height. PrepararDatos cuts the samples into captures,
 * ConstruirArrays lays them out series by series in x and y, and CargarCaptura copies one capture
 * to the chart. That copy also fills the extremes, their positions and the scale factors, which
 * the table and cursor texts read later, so those texts must be built after the capture is loaded.
 * Mostrar keeps that order for display, paging and printing. The flag corriente_ selects the
 * second form, which has its own labels and shows the whole series when there are fewer than two
 * captures.
 */
#include "views/graphs/trend/TWMiGraficaFO.h"

#include "platform/chart/propiedades.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/shared/ReglasGrafica.h"
#include "views/graphs/trend/ReglasPerturbaciones.h"
#include "views/shared/forms/TMenuRang.h"

#include <QAction>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <limits>

using fx::trend::kCentinela;

namespace {

const std::string kVeinte(20, ' ');
const std::string kSiete(7, ' ');

// Joins the parts with "|" between them and none at either end; an empty list gives an empty
// string.
std::string unir(const std::vector<std::string>& partes) {
    std::string s;
    for (size_t k = 0; k < partes.size(); ++k)
        s += (k ? "|" : "") + partes[k];
    return s;
}

// A table line: its first part begins with 20 blanks and its last part ends with 7.
std::string linea(const std::vector<std::string>& partes) {
    std::string s = unir(partes);
    // A part made by DameEtiquetaFase for k = 0 may already carry the 20 blanks, so they are added
    // only when absent; otherwise those lines would be indented twice.
    if (s.compare(0, kVeinte.size(), kVeinte) != 0) s = kVeinte + s;
    return s + kSiete;
}

} // namespace

TWMiGraficaFO::TWMiGraficaFO(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_, const TValorMultiple* valores,
                             const TValorMultiple* tiempos_, const TValorMultiple* unidades,
                             const TValorMultiple* nombres, const TValorMultiple* definiciones,
                             const TValorMultiple* intervalos, const TValorMultiple* capturas,
                             const TValorMultiple* etiquetas, const TValorMultiple* fuentes,
                             const TValorMultiple* decimales, DrivFlex* llamador_, const fx::strings::Table& textos_)
    : TWMiGraficaFO(owner, grafica_, servidor_,
                    {valores, tiempos_, unidades, nombres, definiciones, intervalos, etiquetas, fuentes, decimales},
                    capturas, llamador_, textos_, false) {}

// Both public constructors end here. Virtual calls made while this body runs go no further down
// than TWMiGraficaFO, so the form is chosen by corriente_, which is set in the initializer list
// and is valid before Iniciar starts.
TWMiGraficaFO::TWMiGraficaFO(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_, const ColumnasTendencia& c,
                             const TValorMultiple* capturas, DrivFlex* llamador_, const fx::strings::Table& textos_,
                             bool corriente)
    : TWTendencia(owner, grafica_, servidor_, c, llamador_, textos_), corriente_(corriente) {
    setObjectName(corriente ? QStringLiteral("WMiGraficaFOAN") : QStringLiteral("WMiGraficaFO"));
    resize(538, 371);
    Iniciar(capturas);
}

// Differs from the base form only in the true passed for corriente_; the capture dates travel
// apart from the other columns in both.
TWMiGraficaFOAN::TWMiGraficaFOAN(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_,
                                 const TValorMultiple* valores, const TValorMultiple* tiempos_,
                                 const TValorMultiple* unidades, const TValorMultiple* nombres,
                                 const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                                 const TValorMultiple* capturas, const TValorMultiple* etiquetas,
                                 const TValorMultiple* fuentes, const TValorMultiple* decimales, DrivFlex* llamador_,
                                 const fx::strings::Table& textos_)
    : TWMiGraficaFO(owner, grafica_, servidor_,
                    {valores, tiempos_, unidades, nombres, definiciones, intervalos, etiquetas, fuentes, decimales},
                    capturas, llamador_, textos_, true) {}

void TWMiGraficaFO::Iniciar(const TValorMultiple* capturas) {
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    if (k.isOpen()) {
        unidadDistorsion_ = k.dword("UNIDADDISTORSION", 0);
        // A stored 1 gives no decimals and a stored 3 gives two. If the key does not open, both
        // distortion members keep the values they had.
        const int d = k.dword("DECIMALESDISTORSION", 0);
        // 0 (or below) one decimal, n above it n - 1.
        decimalesDistorsion_ = d <= 0 ? 1 : d - 1;
    }
    // Loaded ahead of Construir because PrepararDatos expects fechas_ to hold one date per source
    // record.
    if (capturas != nullptr) {
        TValorMultiple copia = *capturas;
        fechas_ = TiemposColumna(copia, 0);
    }
    Construir();
}

// Capture k comes from record origen[k], and dates and labels are picked through that index, so
// they stay in step when records are skipped: with origen {0, 2}, capture 1 takes date 2 and label
// row 2. Afterwards fechas_ is indexed by capture and no longer by record.
void TWMiGraficaFO::PrepararDatos() {
    // The texts, factors and markers have room for a record and its companion only.
    if (series.size() != 2) Fallar(1000, 45001);
    xs_.clear();
    for (size_t k = 0; k < series.size(); ++k)
        xs_.push_back(DoblesColumna(cTiempos, static_cast<int>(k)));
    const fx::trend::TablaRegistros t = fx::trend::ValidarRegistros(DoblesColumna(cIntervalos, 0), puntos);
    capturas_ = t.pares;
    std::vector<TTiempo> fechas;
    std::vector<int> origen = t.origen;
    for (int o : origen)
        fechas.push_back(o < static_cast<int>(fechas_.size()) ? fechas_[o] : TTiempo());
    // Without a valid record the whole series becomes one capture, 0 to puntos - 1, with the date
    // and labels of record 0. With no samples either, capturas_ stays empty and the loading
    // methods return early on their range check.
    if (capturas_.empty() && puntos > 0) {
        capturas_.emplace_back(0, puntos - 1);
        origen.push_back(0);
        fechas.push_back(fechas_.empty() ? TTiempo() : fechas_[0]);
    }
    fechas_ = fechas;
    etiquetas_.clear();
    // Arrays 0 to 5 feed the phase values and 6 to 11 the distortion texts. Rows absent from a
    // column become no-data, so each array has one entry per capture.
    for (int k = 0; k < 12; ++k) {
        const std::vector<double> todos = DoblesColumna(cEtiquetas, k);
        std::vector<double> v;
        for (int o : origen)
            v.push_back(o < static_cast<int>(todos.size()) ? todos[o] : kSinDato);
        etiquetas_.push_back(v);
    }
}

void TWMiGraficaFO::PrepararPaginas() {
    SinAgrupacion(static_cast<int>(capturas_.size()));
}

// Sample j of series k sits at k * puntos + j in both arrays. They start as no-data, so a series
// or time column shorter than puntos leaves a no-data tail and does not shift the next series.
void TWMiGraficaFO::ConstruirArrays() {
    const size_t s = series.size(), p = static_cast<size_t>(puntos);
    x.assign(s * p, kSinDato);
    y.assign(s * p, kSinDato);
    for (size_t k = 0; k < s; ++k)
        for (size_t j = 0; j < p; ++j) {
            if (j < series[k].valores.size()) y[k * p + j] = series[k].valores[j];
            if (j < xs_[k].size()) x[k * p + j] = xs_[k][j];
        }
}

// With corriente_ each series gets its own axis even if the units are equal; otherwise neighbours
// with the same unit share one. Heights follow the series count: two axes get 0.5 each, a shared
// one gets 1.0.
void TWMiGraficaFO::ConstruirEjes() {
    std::vector<fx::trend::Eje> ejes;
    if (corriente_) {
        for (const Serie& s : series)
            ejes.push_back({s.unidad, 1});
    } else {
        std::vector<std::string> unidades;
        for (const Serie& s : series)
            unidades.push_back(s.unidad);
        ejes = fx::trend::EjesPorUnidad(unidades);
    }
    const int32_t estilo = series.empty() || series[0].definicion.empty() ? 0 : series[0].definicion[0];
    seriesPorEje.clear();
    std::vector<float> proporciones;
    for (size_t k = 0; k < ejes.size(); ++k) {
        // The axis properties that follow apply to the axis selected here, so the selection must
        // come first in each pass.
        nset(fx::chart::kEjeActual, static_cast<int32_t>(k));
        nset(3045, 1);
        nset(fx::chart::kEstiloEje, estilo);
        nset(3027, 3);
        szset(fx::chart::kEtiquetaY, ejes[k].unidad);
        seriesPorEje.push_back(ejes[k].series);
        proporciones.push_back(static_cast<float>(ejes[k].series) / static_cast<float>(series.size()));
    }
    numEjes = static_cast<int>(ejes.size());
    vset(fx::chart::kProporcionEjes, proporciones.data(), numEjes);
    vset(fx::chart::kSeriesPorEje, seriesPorEje.data(), numEjes);
    nset(3111, 1);
}

void TWMiGraficaFO::AjustarConfiguracion() {
    nset(2435, 2);
    const float leyenda = 1.25f;
    vset(fx::chart::kTamanyoLeyenda, &leyenda, 1);
    nset(3066, 1);
}

// Splits the names at " (": for "Abc (1)" the title ends in " (1)" and the series label is "Abc "
// with its blank kept. A name without " (" adds nothing to the title and gives an empty label.
void TWMiGraficaFO::PonerTitulos() {
    const std::string& nombre = series[0].nombre;
    const size_t p = nombre.find(" (");
    const std::string titulo =
        textos.text(corriente_ ? 50073 : 50014) + (p == std::string::npos ? std::string() : nombre.substr(p));
    setWindowTitle(QString::fromStdString(titulo));
    szset(fx::chart::kTitulo, titulo);
    std::vector<std::string> etiquetas;
    for (const Serie& s : series) {
        const size_t q = s.nombre.find(" (");
        etiquetas.push_back(q == std::string::npos ? std::string() : s.nombre.substr(0, q + 1));
    }
    textos2125(etiquetas);
}

void TWMiGraficaFO::PonerSubtitulo() {
    szset(fx::chart::kSubtitulo, "");
}

void TWMiGraficaFO::EtiquetaX() {
    szset(fx::chart::kEtiquetaX, "");
}

// Slot s * 3 + f holds the extremes, positions and factor of phase f of series s. The extremes
// stay in real units while only the plotted copy is scaled, so x and y remain untouched and a
// capture can be loaded again. An index out of range changes nothing, and the previous capture's
// values remain.
void TWMiGraficaFO::CargarCaptura(int c) {
    if (c < 0 || c >= static_cast<int>(capturas_.size())) return;
    const auto [inicio, fin] = capturas_[c];
    const int n = fin - inicio + 1, r = n / 3;
    const size_t S = series.size(), N = static_cast<size_t>(puntos);
    std::vector<double> bx(S * static_cast<size_t>(n)), by(S * static_cast<size_t>(n));
    for (size_t s = 0; s < S; ++s) {
        for (int f = 0; f < 3; ++f) {
            minimos_[s * 3 + f] = kCentinela;
            maximos_[s * 3 + f] = -kCentinela;
            posMin_[s * 3 + f] = posMax_[s * 3 + f] = 0;
            factores_[s * 3 + f] = 1.0;
        }
        for (int i = inicio; i <= fin; ++i) {
            const int p = i - inicio;
            const size_t o = s * static_cast<size_t>(n) + static_cast<size_t>(p);
            bx[o] = x[s * N + i];
            double v = y[s * N + i];
            // Magnitudes below 0.001 are plotted and counted as exact zeros.
            if (std::fabs(v) < 0.001) v = 0.0;
            // A gap between the phases; a capture too short for phases has none.
            const bool borde = r > 0 && (p % r == 0 || p % r == r - 1 || p % r == r - 2) && i != inicio && i != fin &&
                               i != fin - 1;
            // With 30 samples r is 10, and positions 8, 9, 10, 18, 19 and 20 are blanked, while
            // the first and the last two samples are kept. Blanked samples also stay out of the
            // extremes, because the loop moves on before comparing them.
            if (borde) v = kSinDato;
            by[o] = v;
            if (v == kSinDato) continue;
            // The min gives leftover samples to the last phase: with 11 samples r is 3, and
            // positions 9 and 10 would otherwise fall in a fourth phase. Under three samples
            // everything goes to the first slot.
            const size_t e = s * 3 + static_cast<size_t>(r > 0 ? std::min(p / r, 2) : 0);
            // The strict comparisons keep the first position at which an extreme occurs; positions
            // count from the start of the capture.
            if (v < minimos_[e]) {
                minimos_[e] = v;
                posMin_[e] = p;
            }
            if (v > maximos_[e]) {
                maximos_[e] = v;
                posMax_[e] = p;
            }
        }
        if (r > 0) {
            // Each phase scaled up to the largest amplitude of its record; on a tie the earlier phase leads.
            double a[3];
            int mayor = 0;
            for (int f = 0; f < 3; ++f) {
                const double mx = maximos_[s * 3 + f], mn = minimos_[s * 3 + f];
                // Amplitude is the height above zero plus the depth below it: a maximum of 100 and
                // a minimum of -90 give 190. A phase with no samples still has its sentinels,
                // whose signs make both terms 0.
                a[f] = (mx >= 0 ? mx : 0) + (mn < 0 ? -mn : 0);
                if (a[f] > a[mayor]) mayor = f;
            }
            // Amplitudes 190, 95 and 0 give factors 1, 2 and 1. The test for 0 avoids a division
            // by zero for an empty or flat phase, and no factor is below 1.
            for (int f = 0; f < 3; ++f)
                factores_[s * 3 + f] = f == mayor || a[f] == 0 ? 1.0 : a[mayor] / a[f];
            // Scaling needs a second pass, since the factors are known only once all three phases
            // have been measured. No-data samples are skipped so that they keep their exact marker
            // value.
            for (int q = 0; q < n; ++q) {
                double& v = by[s * static_cast<size_t>(n) + static_cast<size_t>(q)];
                const double fct = factores_[s * 3 + static_cast<size_t>(std::min(q / r, 2))];
                if (v != kSinDato && fct != 1.0) v *= fct;
            }
        }
    }
    szset(3052, "xxxxxxx");
    // One grey line at zero for each of axes 0 and 1.
    const double ceros[2] = {0.0, 0.0};
    const int32_t gris[2] = {fx::trend::Rgb(80, 80, 80), fx::trend::Rgb(80, 80, 80)}, tipos[2] = {0, 0}, ejes[2] = {0, 1};
    vset(3213, ceros, 2);
    vset(3217, gris, 2);
    vset(3216, tipos, 2);
    vset(3003, ejes, 2);
    vset(3214, "|L0.0\t|L0.0", 2);
    nset(fx::chart::kPuntos, n);
    vset(fx::chart::kDatosX, bx.data(), static_cast<int>(bx.size()));
    vset(fx::chart::kDatosY, by.data(), static_cast<int>(by.size()));
    // The cursor code limits the cursor and finds its phase by this count, so it must follow each
    // change of the points in the chart.
    enPantalla_ = n;

    // Two series by three phases by maximum and minimum. Mark 7, for instance, is the minimum of
    // slot 3, the first phase of series 1, on axis 1. Heights are multiplied by the factor so that
    // the marks sit on the scaled curve.
    const int marcas = r > 0 ? 12 : 0;
    std::vector<int32_t> eje(marcas), tipo(marcas, 14), color(marcas, fondo() == 0 ? 0xFFFFFF : 0);
    std::vector<double> mx(marcas), my(marcas);
    for (int m = 0; m < marcas; ++m) {
        const int e = m / 2;
        const bool maximo = m % 2 == 0;
        eje[m] = m / 6;
        mx[m] = maximo ? posMax_[e] : posMin_[e];
        my[m] = (maximo ? maximos_[e] : minimos_[e]) * factores_[e];
        // A phase without usable samples (a neutral's thirds that the device leaves empty) keeps the sentinel as
        // its extremes: its marks stay off the chart rather than stretching the axis to the sentinel.
        if (minimos_[e] == kCentinela || maximos_[e] == -kCentinela)
            mx[m] = my[m] = std::numeric_limits<double>::quiet_NaN();
    }
    vset(3002, eje.data(), marcas);
    vset(3246, tipo.data(), marcas);
    vset(3291, mx.data(), marcas);
    vset(3292, my.data(), marcas);
    vset(3236, color.data(), marcas);
}

// Sends the complete arrays in place of one capture. Nothing is scaled here, so the factors go
// back to 1 and the cursor readout divides by nothing left over from an earlier capture.
void TWMiGraficaFO::CargarTodo() {
    nset(fx::chart::kPuntos, puntos);
    vset(fx::chart::kDatosX, x.data(), static_cast<int>(x.size()));
    vset(fx::chart::kDatosY, y.data(), static_cast<int>(y.size()));
    enPantalla_ = puntos;
    minimos_.fill(kCentinela);
    maximos_.fill(-kCentinela);
    factores_.fill(1.0);
    const size_t N = static_cast<size_t>(puntos);
    for (size_t s = 0; s < series.size(); ++s)
        for (size_t j = 0; j < N; ++j) {
            const double v = y[s * N + j];
            if (v == kSinDato) continue;
            minimos_[s] = std::min(minimos_[s], v);
            maximos_[s] = std::max(maximos_[s], v);
        }
}

void TWMiGraficaFO::DibujarSeparadores(int c) {
    if (c < 0 || c >= static_cast<int>(capturas_.size())) return;
    const auto [inicio, fin] = capturas_[c];
    const int n = fin - inicio + 1;
    const int cuenta = n / 3 > 0 ? 2 : 0;
    // Integer division puts the lines inside the blanked gaps: 30 samples give 58 / 3 = 19 and 29
    // / 3 = 9, between the phases. A capture under three samples has no phases and sends a count
    // of 0.
    const double lineas[2] = {static_cast<double>(((fin - inicio) * 2) / 3), static_cast<double>((fin - inicio) / 3)};
    const int32_t color[2] = {fondo() == 0 ? 0xFFFFFF : 0, fondo() == 0 ? 0xFFFFFF : 0}, tipo[2] = {6, 6};
    vset(3218, lineas, cuenta);
    vset(3222, color, cuenta);
    vset(3221, tipo, cuenta);
}

// An array or capture index out of range is formatted as no-data, so callers need not check c.
std::string TWMiGraficaFO::Etiqueta(int arreglo, int c, int decimales) const {
    const double v = arreglo >= 0 && arreglo < static_cast<int>(etiquetas_.size()) && c >= 0 &&
                             c < static_cast<int>(etiquetas_[arreglo].size())
                         ? etiquetas_[arreglo][c]
                         : kSinDato;
    return FormatearValor(v, decimales);
}

std::string TWMiGraficaFO::Distorsion(int arreglo, int c) const {
    return (unidadDistorsion_ == 0 ? "THD: " : "d: ") + Etiqueta(arreglo, c, decimalesDistorsion_) + " %";
}

// Labels 0 and 3 open a table line and therefore bring the 20 blanks themselves. Without
// corriente_, k = 4 gives "In F2: "; with it, any k above 2 gives "An: ".
std::string TWMiGraficaFO::DameEtiquetaFase(int k) const {
    if (corriente_) {
        if (k > 2) return "An: ";
        return (k == 0 ? kVeinte : std::string()) + "In F" + std::to_string(k + 1) + ": ";
    }
    return (k == 0 || k == 3 ? kVeinte : std::string()) + (k < 3 ? "Vn" : "In") + " F" + std::to_string(k % 3 + 1) +
           ": ";
}

std::string TWMiGraficaFO::DameTextoFase(int k, int serie, int c, int decimales) const {
    return DameEtiquetaFase(k) + Etiqueta(k, c, decimales) + " (" + series[serie].unidad + ")";
}

// Takes the extremes of slots 0 to 2 as they stand, so capture c must be the one loaded last.
void TWMiGraficaFO::PonerTablaSuperior(int c) {
    const int d = series[0].decimales;
    const std::string& u = series[0].unidad;
    std::vector<std::string> v, t, mx, mn;
    for (int k = 0; k < 3; ++k) {
        v.push_back(DameTextoFase(k, 0, c, d));
        t.push_back(Distorsion(6 + k, c));
        mx.push_back(textos.text(62004) + ": " + FormatearValor(maximos_[k], d) + " (" + u + ")");
        mn.push_back(textos.text(62005) + ": " + FormatearValor(minimos_[k], d) + " (" + u + ")");
    }
    const std::string fecha =
        c >= 0 && c < static_cast<int>(fechas_.size()) ? fechas_[c].ObtTexto(' ', '.', 0, 0, -1) : std::string();
    // Six lines, each closed by a tab, to match the count passed below: date, blank, values,
    // distortion, maxima and minima. A line added here needs that count raised.
    const std::string texto = "|" + fecha + "|\t | | \t" + linea(v) + "\t" + linea(t) + "\t" + linea(mx) + "\t" +
                              linea(mn) + "\t";
    vset(2630, texto.c_str(), 6);
}

// Builds the lower block from the slots of series 1. The cursor readout puts two lines in front,
// so without corriente_ the block has 7 lines with it and 5 without, the counts its two callers
// pass. With conCursor it also acts on the chart: it may move the cursor and it changes the
// selected axis.
std::vector<std::string> TWMiGraficaFO::DameTextoCursor(int c, bool conCursor) {
    std::vector<std::string> s;
    const int S = static_cast<int>(series.size());
    const int d1 = series[1].decimales;
    const std::string& u1 = series[1].unidad;
    if (conCursor) {
        const int a = std::clamp(nget(fx::chart::kSerieCursor), 0, S - 1);
        int p = nget(fx::chart::kPuntoCursor);
        // The cursor can lie past the end after a change to a shorter capture: point 250 with 200
        // on screen moves to 199, and the chart is told so.
        if (p >= enPantalla_) {
            p = std::max(0, enPantalla_ - 1);
            nset(fx::chart::kPuntoCursor, p);
        }
        p = std::max(0, p);
        const int tercio = enPantalla_ / 3;
        // Same phase rule as in CargarCaptura, so the factor and extremes belong to the phase
        // under the cursor.
        const int e = a * 3 + (tercio > 0 ? std::min(p / tercio, 2) : 0);
        double v = kSinDato;
        PEvgetcellEx(hGrafica, fx::chart::kDatosY, a, p, &v);
        // The chart holds scaled samples, so the factor is taken out again: 200 read in a phase
        // with factor 2 shows as 100.
        if (v != kSinDato && factores_[e] != 0) v /= factores_[e];
        // The label read next is that of the selected axis, so the cursor series' axis has to be
        // selected first.
        nset(fx::chart::kEjeActual, fx::trend::EjeDeSerie(seriesPorEje, a));
        const std::string eje = szget(fx::chart::kEtiquetaY).substr(0, 19);
        const std::string u = eje != series[a].unidad ? eje : series[a].unidad;
        const int d = series[a].decimales;
        s.push_back(textos.text(62001) + " : " + FormatearValor(v, d) + " (" + u + ")|" + textos.text(62004) + " : " +
                    FormatearValor(maximos_[e], d) + " (" + u + ")|" + textos.text(62005) + " : " +
                    FormatearValor(minimos_[e], d) + " (" + u + ")");
        s.push_back(" | | ");
    }
    // Series 1 is described by its middle phase alone: slot 4 is 1 * 3 + 1.
    if (corriente_) {
        s.push_back("|" + textos.text(62005) + ": " + FormatearValor(minimos_[4], d1) + " (" + u1 + ")|");
        s.push_back("|" + textos.text(62004) + ": " + FormatearValor(maximos_[4], d1) + " (" + u1 + ")|");
        s.push_back("|" + Distorsion(9, c) + "|");
        s.push_back("|" + DameTextoFase(4, 1, c, d1) + "|");
    } else {
        std::vector<std::string> mn, mx, t, v;
        // Here k serves as the slot of series 1 and as the index of its value array, while 6 + k
        // reaches distortion arrays 9 to 11.
        for (int k = 3; k < 6; ++k) {
            mn.push_back(textos.text(62005) + ": " + FormatearValor(minimos_[k], d1) + " (" + u1 + ")");
            mx.push_back(textos.text(62004) + ": " + FormatearValor(maximos_[k], d1) + " (" + u1 + ")");
            t.push_back(Distorsion(6 + k, c));
            v.push_back(DameTextoFase(k, 1, c, d1));
        }
        s.push_back(linea(mn));
        s.push_back(linea(mx));
        s.push_back(linea(t));
        s.push_back(linea(v));
        s.push_back("");
    }
    return s;
}

void TWMiGraficaFO::EscribirInformacion() {
    const std::vector<std::string> s = DameTextoCursor(CapturaActual(), true);
    std::string t;
    for (size_t k = 0; k < s.size(); ++k)
        t += s[k] + (corriente_ && k + 1 == s.size() ? "" : "\t");
    vset(fx::chart::kAnotacionCursor, t.c_str(), 7);
}

// Since intervalo counts from 0 and the texts from 1, the previous capture is number intervalo and
// the next is intervalo + 2: at intervalo 1 of 5 they read (1/5) and (3/5). A disabled action
// shows no number, so the actions must be enabled or disabled before this runs.
void TWMiGraficaFO::ActualizarHints() {
    const int c = static_cast<int>(capturas_.size());
    auto hint = [&](const char* nombre, int texto, int numero) {
        QAction* a = findChild<QAction*>(QLatin1String(nombre));
        if (a == nullptr) return;
        const std::string t = a->isEnabled()
                                  ? textos.text(texto) + " (" + std::to_string(numero) + "/" + std::to_string(c) + ")"
                                  : textos.text(texto);
        a->setToolTip(QString::fromStdString(t));
        a->setText(a->toolTip());
    };
    hint("Previous", 62018, intervalo);
    hint("Next", 62019, intervalo + 2);
}

// The table and the cursor text use what CargarCaptura computes and must follow it; the separators
// need only the capture bounds.
void TWMiGraficaFO::Mostrar(int c, bool cursor) {
    DibujarSeparadores(c);
    CargarCaptura(c);
    PonerTablaSuperior(c);
    if (cursor) EscribirInformacion();
}

void TWMiGraficaFO::PrimeraCarga() {
    nset(3046, 3);
    nset(2240, 0);
    if (corriente_ && capturas_.size() < 2)
        CargarTodo();
    else
        CargarCaptura(0);
    primerIntervalo = 0;
    ultimoIntervalo = static_cast<int>(capturas_.size()) - 1;
    EscribirInformacion();
    const int32_t menos[2] = {-1, -1};
    vset(2624, menos, 2);
    nset(fx::chart::kModoPuntos, 1);
    DibujarSeparadores(CapturaActual());
    // Comes before ActualizarHints, which looks at whether the actions are enabled.
    HabilitarIntervalos();
    ActualizarHints();
    PonerTablaSuperior(0);
}

// Reads back the list written by RegistroLista, whose element 4 is the capture; another length is
// ignored. The clamp covers data with fewer captures than when the list was saved: a stored 7 with
// 4 captures becomes 3, and with none it becomes 0.
void TWMiGraficaFO::RestaurarVista() {
    const std::vector<int32_t> f = EnterosColumna(cFuentes, 0);
    if (f.size() == 5) {
        intervalo = std::clamp(f[4], 0, std::max(0, static_cast<int>(capturas_.size()) - 1));
        HabilitarIntervalos();
        Redibujar();
        ActualizarHints();
    }
}

namespace {
// The zoom window, kept over a reload when the chart has one.
struct Zoom {
    bool hay = false;
    double v[4] = {-1, -1, -1, -1};
};
constexpr int kZoom[4] = {fx::chart::kZoomMinY, fx::chart::kZoomMaxY, fx::chart::kZoomMinX, fx::chart::kZoomMaxX};
} // namespace

// The zoom bounds are read before the capture is reloaded and written back before PEreinitialize,
// so the chart is rebuilt with them. With fewer than two captures the data is not reloaded, and
// the caller must have done it.
void TWMiGraficaFO::Redibujar() {
    const fx::messages::Busy ocupado;
    Zoom z;
    if (nget(fx::chart::kHayZoom) != 0)
        for (int k = 0; k < 4; ++k)
            PEvget(hGrafica, kZoom[k], &z.v[k], 1);
    // -1 marks a bound that was not read, so the zoom is restored only when none of the four holds
    // it.
    z.hay = std::none_of(std::begin(z.v), std::end(z.v), [](double v) { return v == -1; });
    if (capturas_.size() >= 2) {
        redibujando = true;
        Mostrar(intervalo, true);
        ActualizarHints();
        redibujando = false;
    }
    if (z.hay) {
        nset(fx::chart::kHayZoom, 1);
        for (int k = 0; k < 4; ++k)
            vset(kZoom[k], &z.v[k], 1);
    }
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    if (QWidget* w = ventanaGrafica()) {
        w->update();
        w->setFocus();
    }
}

void TWMiGraficaFO::CargarGrafica(int32_t* colores) {
    ColoresDePuntos(colores);
    // In this case the chart shows the complete series, so Mostrar must not run: it would replace
    // the series with a scaled capture split into phases.
    if (corriente_ && capturas_.size() < 2) {
        CargarTodo();
        EscribirInformacion();
        PEreinitialize(hGrafica);
        PEresetimage(hGrafica, 0, 0);
        return;
    }
    // With captures to page through, the redraw reloads the current one.
    if (capturas_.size() < 2) Mostrar(0, true);
    Redibujar();
    ActualizarHints();
}

// Prints captures desde to hasta, both counted from 0 and included, after limiting them to the
// existing ones. Each is loaded into the chart on screen itself, so the window is disabled
// meanwhile and the current capture is put back at the end, even when painting could not start.
void TWMiGraficaFO::ImprimirCapturas(QPrinter& impresora, int desde, int hasta) {
    if (QWidget* w = ventanaGrafica()) w->setEnabled(false);
    QPainter pintor;
    const int primera = std::max(0, desde), ultima = std::min(hasta, static_cast<int>(capturas_.size()) - 1);
    if (EmpezarPagina(pintor, impresora)) {
        for (int c = primera; c <= ultima; ++c) {
            // QPrinter opens its first page when painting begins, so the capture at desde needs no
            // newPage.
            if (c > desde) impresora.newPage();
            // Refreshes the extremes that DameTextoCursor reads next, and leaves the cursor alone.
            Mostrar(c, false);
            // The printed lower block has no cursor readout.
            const std::vector<std::string> s = DameTextoCursor(c, false);
            std::string t;
            for (size_t k = 0; k < s.size(); ++k)
                t += s[k] + (corriente_ && k + 1 == s.size() ? "" : "\t");
            vset(fx::chart::kAnotacionCursor, t.c_str(), 5);
            PintarPagina(pintor, impresora, c - primera + 1, ultima - primera + 1);
        }
        pintor.end();
    }
    Mostrar(CapturaActual(), true);
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
    if (QWidget* w = ventanaGrafica()) {
        w->setEnabled(true);
        w->setFocus();
    }
}

void TWMiGraficaFO::Imprimir() {
    QPrinter impresora(QPrinter::HighResolution);
    if (!ElegirImpresora(impresora)) return;
    // With a single capture, or none, the chart already holds all there is to print, so no range
    // is asked for.
    if (capturas_.size() <= 1) {
        QPainter pintor;
        if (EmpezarPagina(pintor, impresora)) PintarPagina(pintor, impresora);
        return;
    }
    int desde = 0, hasta = 0;
    // The dialog hands back its range through the two locals, which are used only if exec returns
    // Accepted.
    auto* rango =
        new TMenuRang(this, fechas_.data(), static_cast<int>(fechas_.size()), &desde, &hasta, textos);
    if (rango->exec() != QDialog::Accepted) return;
    ImprimirCapturas(impresora, desde, hasta);
}

// Missing leading elements become 0: {7} at capture 2 gives {7, 0, 0, 4, 2}. RestaurarVista
// depends on the length of five and on the capture being last.
std::vector<int32_t> TWMiGraficaFO::RegistroLista(const std::vector<int32_t>& f) const {
    return {f.size() > 0 ? f[0] : 0, f.size() > 1 ? f[1] : 0, f.size() > 2 ? f[2] : 0, 4, CapturaActual()};
}

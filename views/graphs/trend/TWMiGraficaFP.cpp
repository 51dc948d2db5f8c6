/*
 * Plots power factor in a transformed coordinate and supplies the horizontal grid lines and their
 * labels itself. PrepararDatos merges the series and converts the samples, so the extremes and the
 * zoom limits are chart coordinates too, and ValorMostrado converts a reading for display.
 * LineasRejilla depends on the range on screen, so loading and the zoom methods call it again.
 */
#include "views/graphs/trend/TWMiGraficaFP.h"

#include "platform/chart/propiedades.h"
#include "platform/strings.h"

#include <algorithm>
#include <cmath>

namespace {
using fx::trend::kCentinela;
} // namespace

TWMiGraficaFP::TWMiGraficaFP(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_, const TValorMultiple* valores,
                             const TValorMultiple* tiempos_, const TValorMultiple* nombres,
                             const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                             const TValorMultiple* fuentes, const TValorMultiple* decimales, DrivFlex* llamador_,
                             const fx::strings::Table& textos_)
    : TWTendencia(owner, grafica_, servidor_,
                  {valores, tiempos_, nullptr, nombres, definiciones, intervalos, nullptr, fuentes, decimales},
                  llamador_, textos_) {
    setObjectName(QStringLiteral("WMiGraficaFP"));
    resize(538, 371);
    // Construir comes before LineasRejilla, which writes to the chart and reads the series
    // extremes.
    Construir();
    LineasRejilla();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
}

void TWMiGraficaFP::PrepararDatos() {
    FusionarSeries();
    huecoSegundos = static_cast<int>(periodo);
    // Chart coordinates from here on; the minimum and maximum follow them.
    for (Serie& s : series)
        for (double& v : s.valores)
            v = fx::trend::CoordenadaFP(v);
}

void TWMiGraficaFP::AjustarConfiguracion() {
    const float leyenda = 0.95f;
    vset(fx::chart::kTamanyoLeyenda, &leyenda, 1);
    nset(3069, 1);
    nset(3027, 1);
}

void TWMiGraficaFP::PonerTitulos() {
    PonerTitulosPorNombre();
}

// The function that converted the samples also converts them back, so this relies on CoordenadaFP
// being its own inverse.
double TWMiGraficaFP::ValorMostrado(double y) const {
    return fx::trend::CoordenadaFP(y);
}

void TWMiGraficaFP::ColoresPuntos(const int32_t* colores) {
    ColoresDePuntos(colores);
}

void TWMiGraficaFP::TrasCargar() {
    AjustarEstilo();
    EtiquetaX();
    const std::vector<int32_t> c = coloresSeries();
    ColoresDePuntos(c.data());
    LineasRejilla();
}

void TWMiGraficaFP::CargarGrafica(int32_t* colores) {
    ColoresPuntos(colores);
    TWTendencia::CargarGrafica(nullptr);
}

// Takes the zoom window if there is one, otherwise the extremes over all series. With minima of
// -0.2 and 0.1, y1 becomes -0.2; entries as large as kCentinela are skipped.
void TWMiGraficaFP::LineasRejilla() {
    double y1 = kCentinela, y2 = -kCentinela;
    if (nget(fx::chart::kHayZoom) != 0) {
        PEvget(hGrafica, fx::chart::kZoomMinY, &y1, 1);
        PEvget(hGrafica, fx::chart::kZoomMaxY, &y2, 1);
    } else {
        for (double v : minimo)
            if (std::fabs(v) < kCentinela) y1 = std::min(y1, v);
        for (double v : maximo)
            if (std::fabs(v) < kCentinela) y2 = std::max(y2, v);
        // With no usable extreme the limits keep their crossed starting values, and the lines
        // already in the chart stay.
        if (y1 > y2) return;
    }
    const std::vector<fx::trend::Linea> lineas = fx::trend::LineasFP(y1, y2);
    std::vector<double> valores;
    std::vector<int32_t> colores, tipos;
    std::string etiquetas;
    for (const fx::trend::Linea& l : lineas) {
        valores.push_back(l.valor);
        colores.push_back(l.color);
        tipos.push_back(l.tipo);
        etiquetas += l.etiqueta + "\t";
    }
    const int n = static_cast<int>(lineas.size());
    szset(3052, "xxxxxxx");
    vset(3213, valores.data(), n);
    vset(3217, colores.data(), n);
    vset(3216, tipos.data(), n);
    vset(3214, etiquetas.c_str(), n);
}

void TWMiGraficaFP::DeshacerZoom() {
    // The base call goes first because LineasRejilla reads the zoom state it leaves.
    TWTendencia::DeshacerZoom();
    LineasRejilla();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
}

void TWMiGraficaFP::UltimoZoom() {
    TWTendencia::UltimoZoom();
    LineasRejilla();
    PEreinitialize(hGrafica);
    PEresetimage(hGrafica, 0, 0);
}

void TWMiGraficaFP::GestionarMensaje(int codigo) {
    // The new lines are in place before the base class handles the zoom notification.
    if (codigo == fx::chart::kNotificaZoom) LineasRejilla();
    TWTendencia::GestionarMensaje(codigo);
}

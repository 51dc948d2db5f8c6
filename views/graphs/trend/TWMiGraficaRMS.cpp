/*
 * Sets up a trend window that keeps the default behaviour of the base class and changes only the
 * object name and the initial size.
 */
#include "views/graphs/trend/TWMiGraficaRMS.h"

TWMiGraficaRMS::TWMiGraficaRMS(QWidget* owner, DrivFlex* grafica_, DrivFlex* servidor_,
                               const TValorMultiple* valores, const TValorMultiple* tiempos_,
                               const TValorMultiple* unidades, const TValorMultiple* nombres,
                               const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                               const TValorMultiple* etiquetas, const TValorMultiple* fuentes,
                               const TValorMultiple* decimales, DrivFlex* llamador_,
                               const fx::strings::Table& textos_)
    : TWTendencia(owner, grafica_, servidor_,
                  {valores, tiempos_, unidades, nombres, definiciones, intervalos, etiquetas, fuentes, decimales},
                  llamador_, textos_) {
    setObjectName(QStringLiteral("WMiGraficaRMS"));
    resize(538, 371);
    // Comes last because it creates the chart with the current width and height, so the resize
    // must already be done.
    Construir();
}

#pragma once
// The RMS trend window (graph kind 5): up to six series of a time axis, grouped into pages.

#include "views/graphs/trend/TWTendencia.h"

class TWMiGraficaRMS : public TWTendencia {
    Q_OBJECT

public:
    // Columns in the graph core's order; `textos`: the plug-in's string table.
    TWMiGraficaRMS(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor, const TValorMultiple* valores,
                   const TValorMultiple* tiempos, const TValorMultiple* unidades, const TValorMultiple* nombres,
                   const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                   const TValorMultiple* etiquetas, const TValorMultiple* fuentes,
                   const TValorMultiple* decimales, DrivFlex* llamador, const fx::strings::Table& textos);
};

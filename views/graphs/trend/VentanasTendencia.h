#pragma once
// The one place the graphs plug-in asks for a trend or waveform window by graph kind.

#include "views/graphs/trend/TWTendencia.h"

// A new window of graph kind `tipo` over the gathered columns (`capturas`: the times of page -1, for the
// waveform and disturbance kinds; the disturbance kind takes its record levels in `etiquetas`), visible and focused; null for a kind these windows do not show. Throws
// TSYExcepcion as the windows do.
TWGraficaGenerica* CrearVentanaTendencia(int tipo, QWidget* owner, DrivFlex* grafica, DrivFlex* servidor,
                                         const ColumnasTendencia& columnas, const TValorMultiple* capturas,
                                         DrivFlex* llamador, const fx::strings::Table& textos);

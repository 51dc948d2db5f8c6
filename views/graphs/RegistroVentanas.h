#pragma once
// The chart windows by data kind, in Plotmill's view registry (views/shared/RegistroVistas.h). Each window
// family registers the constructor of every kind it shows; the per-graph object asks for the one of its
// chart's kind. A kind that no family registered gets no window, as a kind the suite does not list.
//
// A family registers from one of its own source files with a static object that names, beside the
// constructor, the texts its windows and the dialogs they open read from Plotmill's table:
//     static const fx::graphs::RegistroVentana registro{5, &crearVentanaRMS, {kTextosTendencia,
//     textosFiltros()}};
// so that no window reaches the plug-in without its texts.
// and hands its sources to Plotmill as a CMake OBJECT library with fluxara_plotmill_windows(<library>)
// (views/graphs/CMakeLists.txt), so that the linker keeps those objects.

#include "platform/strings.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/RegistroVistas.h"

class DrivFlex;
class QWidget;
class ServidorMonitores;
class TWGraficaGenerica;

namespace fx::strings {
class Table;
}

namespace fx::graphs {

// `owner`: the main form (the monitor server's owner) or null; `grafica`: the per-graph object, which the
// window keeps and sends 1234 when it closes; `columnas`: the chart's columns, only those of the kind filled:
// the window takes what it needs (by TValorMultiple::Intercambiar, or copies) and the caller empties them
// afterwards; `lista`: the driver list, null for charts of an automation list; `textos`: Plotmill's strings.
// A constructor may throw TSYExcepcion (no chart library); it must then leave no window behind.
using CrearVentana = TWGraficaGenerica* (*)(QWidget* owner, DrivFlex* grafica, ServidorMonitores* servidor,
                                            fx::views::ColumnasSeries& columnas, DrivFlex* lista,
                                            const fx::strings::Table& textos);

// A later registration of a kind replaces the earlier one (tests put fakes in place of the real windows).
// Null removes the kind.
void registrarVentana(int tipo, CrearVentana crear);
// Null when nothing is registered for the kind.
CrearVentana ventanaDeTipo(int tipo);

// The columns that a window of the kind receives, as bits of fx::views::Columna.
unsigned columnasDeTipo(int tipo);

using TextosFamilia = fx::views::TextosFamilia;

// Registers the kind's texts in Plotmill's table (the first registration of an identifier holds), then the
// kind.
void registrarVentana(int tipo, CrearVentana crear, TextosFamilia textos);

struct RegistroVentana {
    RegistroVentana(int tipo, CrearVentana crear, TextosFamilia textos) {
        registrarVentana(tipo, crear, textos);
    }
};

} // namespace fx::graphs

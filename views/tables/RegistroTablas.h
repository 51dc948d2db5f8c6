#pragma once
// The table windows by data kind, in Gridmill's view registry (views/shared/RegistroVistas.h). Each window
// family registers the constructor of every kind it shows; the per-table object asks for the one of its
// series' kind, and a kind that no family registered yet is shown by the generic window of kind 0, as a kind
// the suite does not list. The table windows read Gridmill's one table, so a family registers no texts.
//
// A family registers from one of its own source files with a static object:
//     static const fx::tables::RegistroTabla registro{5, &crearTablaRMS};
// and hands its sources to Gridmill as a CMake OBJECT library, so that the linker keeps those objects.

#include "views/shared/ColumnasSeries.h"

#include <vector>

class DrivFlex;
class QWidget;
class ServidorMonitores;
class TWTablaGenerica;

namespace fx::tables {

// `owner`: the main form or null; `tabla`: the per-table object, which the window keeps and sends 1234 when
// it closes; `columnas`: the group's columns, only those of the kind filled (the window takes what it keeps,
// the caller empties them afterwards); `lista`: the driver list, null for tables of an automation list. A
// constructor may throw TSYExcepcion; it must then leave no window behind.
using CrearTabla = TWTablaGenerica* (*)(QWidget* owner, DrivFlex* tabla, ServidorMonitores* servidor,
                                        fx::views::ColumnasSeries& columnas, DrivFlex* lista);

// A later registration of a kind replaces the earlier one (tests put fakes in place of the real windows).
// Null removes the kind.
void registrarTabla(int tipo, CrearTabla crear);
// The constructor of the kind; that of kind 0 when the kind has none; null when neither is registered.
CrearTabla tablaDeTipo(int tipo);

// The columns a table window of the kind takes, in the order its constructor reads them.
std::vector<fx::views::Columna> ordenColumnas(int tipo);
// The same as bits of fx::views::Columna.
unsigned columnasDeTipo(int tipo);

// The constructor of a window class with the registry's arguments.
template <class Ventana>
TWTablaGenerica* CrearVentana(QWidget* owner, DrivFlex* tabla, ServidorMonitores* servidor,
                              fx::views::ColumnasSeries& columnas, DrivFlex* lista) {
    return new Ventana(owner, tabla, servidor, columnas, lista);
}

struct RegistroTabla {
    RegistroTabla(int tipo, CrearTabla crear) { registrarTabla(tipo, crear); }
};

} // namespace fx::tables

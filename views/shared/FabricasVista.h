#pragma once
// The three factories of the chart and table plug-ins' builder objects: through the picker, from a list of
// series, from a selection of the open files. Each makes the object and runs one sequence on it: the picker
// (first factory only), then under the wait cursor the print service, the reading of the chosen series and
// their split into per-view objects. A step that throws deletes the object and passes on.

#include <functional>

class DrivFlex;
class ServidorMonitores;
class TValorMultiple;

namespace fx::views {

struct SeriesReunidas;

enum class OrigenSeries { Selector, Lista, Seleccion };

// The builder object's own steps.
struct PasosConstructor {
    std::function<void(TValorMultiple*)> seleccionar; // the picker, into its result
    std::function<void()> registrarImprimir;
    std::function<void(SeriesReunidas&)> crear; // the split into per-view objects
};

// Runs the sequence; `series`: the list (Lista) or the selection of `lista` (Seleccion). A picker that chose
// nothing creates nothing.
void construirVistas(OrigenSeries origen, DrivFlex* lista, TValorMultiple* series, const PasosConstructor& pasos);

// A base of the builder class `Objeto`, which makes it its friend and has a constructor (servidor, lista) and
// SeleccionarVariables, registrarImprimir and CrearVistas for the steps.
template <class Objeto>
class FabricasVista {
public:
    // `lista`: the driver list (the main program's open files).
    static Objeto* CrearSelector(ServidorMonitores* servidor, DrivFlex* lista) {
        return construir(new Objeto(servidor, lista), OrigenSeries::Selector, lista, nullptr);
    }
    static Objeto* CrearLista(ServidorMonitores* servidor, TValorMultiple* series) {
        return construir(new Objeto(servidor, nullptr), OrigenSeries::Lista, nullptr, series);
    }
    static Objeto* CrearSeleccion(ServidorMonitores* servidor, DrivFlex* lista, TValorMultiple* seleccion) {
        return construir(new Objeto(servidor, lista), OrigenSeries::Seleccion, lista, seleccion);
    }

private:
    static Objeto* construir(Objeto* o, OrigenSeries origen, DrivFlex* lista, TValorMultiple* series) {
        try {
            construirVistas(origen, lista, series,
                            {[o](TValorMultiple* r) { o->SeleccionarVariables(r); }, [o] { o->registrarImprimir(); },
                             [o](SeriesReunidas& r) { o->CrearVistas(r); }});
        } catch (...) {
            delete o;
            throw;
        }
        return o;
    }
};

} // namespace fx::views

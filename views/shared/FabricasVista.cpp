/*
 * Runs a builder object's steps in a fixed order; the origin decides which reader fills the one
 * SeriesReunidas that the last step receives.
 */
#include "views/shared/FabricasVista.h"

#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/SeleccionSeries.h"

namespace fx::views {

void construirVistas(OrigenSeries origen, DrivFlex* lista, TValorMultiple* series, const PasosConstructor& pasos) {
    TValorMultiple seleccion;
    if (origen == OrigenSeries::Selector)
        pasos.seleccionar(&seleccion);
    fx::messages::Busy espera;
    pasos.registrarImprimir();
    // An empty pick leaves only after the print step, so just the reading and the creation are
    // skipped.
    if (origen == OrigenSeries::Selector && !HaySeleccion(seleccion))
        return;
    SeriesReunidas r;
    switch (origen) {
    case OrigenSeries::Selector: LeerDatos(&seleccion, lista, r); break;
    case OrigenSeries::Lista: LeerDatosLista(series, r); break;
    case OrigenSeries::Seleccion: LeerDatosSeleccion(series, lista, r); break;
    }
    pasos.crear(r);
}

} // namespace fx::views

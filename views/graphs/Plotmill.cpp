// The factories of Plotmill.qlx: the Graphs menu (picker), the automation list and other plug-ins.
#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/export.h"
#include "views/graphs/TGrafica.h"

namespace {
// Gives null when the driver is null or is not a monitor server, and the factories pass that on to
// TGrafica unchecked.
ServidorMonitores* servidorDe(DrivFlex* d) { return dynamic_cast<ServidorMonitores*>(d); }
} // namespace

// The labels fix the exported symbols, which differ only in their ending; the C++ names are free.
extern "C" FX_EXPORT DrivFlex* plotmillDameObjeto(void*, DrivFlex* servidor, DrivFlex* lista)
    __asm__("_DameObjeto");
extern "C" FX_EXPORT DrivFlex* plotmillDameObjeto1(void*, DrivFlex* servidor, TValorMultiple* series)
    __asm__("_DameObjeto1");
extern "C" FX_EXPORT DrivFlex* plotmillDameObjeto2(void*, DrivFlex* servidor, DrivFlex* lista,
                                                   TValorMultiple* seleccion) __asm__("_DameObjeto2");

DrivFlex* plotmillDameObjeto(void*, DrivFlex* servidor, DrivFlex* lista) {
    return TGrafica::CrearSelector(servidorDe(servidor), lista);
}
// Takes the series ready-made, without a driver list.
DrivFlex* plotmillDameObjeto1(void*, DrivFlex* servidor, TValorMultiple* series) {
    return TGrafica::CrearLista(servidorDe(servidor), series);
}
// Takes both the driver list and a selection.
DrivFlex* plotmillDameObjeto2(void*, DrivFlex* servidor, DrivFlex* lista, TValorMultiple* seleccion) {
    return TGrafica::CrearSeleccion(servidorDe(servidor), lista, seleccion);
}

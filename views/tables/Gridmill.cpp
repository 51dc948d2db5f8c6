// The factories of Gridmill.qlx: the Tables menu (picker), the automation list and other plug-ins.
#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/export.h"
#include "views/tables/TTabla.h"

namespace {
// Null when the object passed in is null or is no ServidorMonitores; the three factories pass the
// result on to TTabla as it is.
ServidorMonitores* servidorDe(DrivFlex* d) { return dynamic_cast<ServidorMonitores*>(d); }
} // namespace

// The asm label fixes the exported symbol's name independently of the C++ name. GCC takes such a
// label on a declaration but not on a definition, so each factory is declared here first and its
// body follows below.
extern "C" FX_EXPORT DrivFlex* gridmillDameObjeto(void*, DrivFlex* servidor, DrivFlex* lista)
    __asm__("_DameObjeto");
extern "C" FX_EXPORT DrivFlex* gridmillDameObjeto1(void*, DrivFlex* servidor, TValorMultiple* series)
    __asm__("_DameObjeto1");
extern "C" FX_EXPORT DrivFlex* gridmillDameObjeto2(void*, DrivFlex* servidor, DrivFlex* lista,
                                                   TValorMultiple* seleccion) __asm__("_DameObjeto2");

DrivFlex* gridmillDameObjeto(void*, DrivFlex* servidor, DrivFlex* lista) {
    return TTabla::CrearSelector(servidorDe(servidor), lista);
}
DrivFlex* gridmillDameObjeto1(void*, DrivFlex* servidor, TValorMultiple* series) {
    return TTabla::CrearLista(servidorDe(servidor), series);
}
DrivFlex* gridmillDameObjeto2(void*, DrivFlex* servidor, DrivFlex* lista, TValorMultiple* seleccion) {
    return TTabla::CrearSeleccion(servidorDe(servidor), lista, seleccion);
}

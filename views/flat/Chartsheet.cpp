// The data table's factories: the object opens its window (or none) and comes back with its creator's
// reference, which the caller drops at once; the window's reference keeps it alive.
#include "framework/driver/Fabricas.h"
#include "platform/export.h"
#include "views/flat/TGraficaTabla.h"

#include <type_traits>

extern "C" FX_EXPORT DrivFlex* dameObjetoChartsheet(void* propietario, DrivFlex* servidor, DrivFlex* lista)
    __asm__("_DameObjeto");
extern "C" FX_EXPORT DrivFlex* dameObjetoChartsheet1(void* propietario, DrivFlex* servidor, TValorMultiple* peticion)
    __asm__("_DameObjeto1");

DrivFlex* dameObjetoChartsheet(void*, DrivFlex* servidor, DrivFlex* lista) {
    static_assert(std::is_same_v<decltype(&dameObjetoChartsheet), FabricaObjeto>);
    return new TGrafica(servidor, lista);
}

DrivFlex* dameObjetoChartsheet1(void*, DrivFlex* servidor, TValorMultiple* peticion) {
    static_assert(std::is_same_v<decltype(&dameObjetoChartsheet1), FabricaEntradas>);
    return new TGrafica(servidor, peticion);
}

// The energy study's factory: a builder that runs the selection and makes the windows, returned with one
// reference that the main program drops at once.
#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/export.h"
#include "views/energy/TEnergias.h"

extern "C" FX_EXPORT DrivFlex* dameObjetoJoulebook(void* propietario, DrivFlex* servidor, DrivFlex* lista)
    __asm__("_DameObjeto");

DrivFlex* dameObjetoJoulebook(void*, DrivFlex* servidor, DrivFlex* lista) {
    static_assert(std::is_same_v<decltype(&dameObjetoJoulebook), FabricaObjeto>);
    return new TEnergias(dynamic_cast<ServidorMonitores*>(servidor), lista);
}

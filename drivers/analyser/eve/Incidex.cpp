// The EVE driver's factory.
#include "drivers/analyser/eve/TDFicheroEVE.h"

#include "framework/driver/Fabricas.h"
#include "platform/export.h"

#include <new>
#include <type_traits>

// A new driver object without a file, holding one reference for the caller: (owner, the monitor server, unused).
// Null when it cannot be allocated.
extern "C" FX_EXPORT DrivFlex* dameObjetoIncidex(void* propietario, DrivFlex* servidor, DrivFlex* datos)
    __asm__("_DameObjeto");

DrivFlex* dameObjetoIncidex(void*, DrivFlex* servidor, DrivFlex*) {
    static_assert(std::is_same_v<decltype(&dameObjetoIncidex), FabricaObjeto>);
    try {
        return new fx::incidex::TDFicheroEVE(servidor);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

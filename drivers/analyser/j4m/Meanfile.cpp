// The J4M driver's factory.
#include "drivers/analyser/j4m/TDFicheroJ4m.h"

#include "framework/driver/Fabricas.h"
#include "platform/export.h"

#include <new>
#include <type_traits>

// A new driver object without a file, holding one reference for the caller: (owner, the monitor server, unused).
// Null when it cannot be allocated.
extern "C" FX_EXPORT DrivFlex* dameObjetoMeanfile(void* propietario, DrivFlex* servidor, DrivFlex* datos)
    __asm__("_DameObjeto");

DrivFlex* dameObjetoMeanfile(void*, DrivFlex* servidor, DrivFlex*) {
    static_assert(std::is_same_v<decltype(&dameObjetoMeanfile), FabricaObjeto>);
    try {
        return new fx::meanfile::TDFicheroJ4m(servidor);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

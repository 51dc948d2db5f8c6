// The J4D driver's factory.
#include "drivers/analyser/j4d/TDFicheroJ4d.h"

#include "framework/driver/Fabricas.h"
#include "platform/export.h"

#include <new>
#include <type_traits>

// A new driver object without a file, holding one reference for the caller: (owner, the monitor server, unused).
// Null when it cannot be allocated.
extern "C" FX_EXPORT DrivFlex* dameObjetoDipfile(void* propietario, DrivFlex* servidor, DrivFlex* datos)
    __asm__("_DameObjeto");

DrivFlex* dameObjetoDipfile(void*, DrivFlex* servidor, DrivFlex*) {
    static_assert(std::is_same_v<decltype(&dameObjetoDipfile), FabricaObjeto>);
    try {
        return new fx::dipfile::TDFicheroJ4d(servidor);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The J4T driver's factory.
#include "drivers/analyser/j4t/TDFicheroJ4t.h"

#include "framework/driver/Fabricas.h"
#include "platform/export.h"

#include <new>
#include <type_traits>

// A new driver object without a file, holding one reference for the caller: (owner, the monitor server, unused).
// Null when it cannot be allocated.
extern "C" FX_EXPORT DrivFlex* dameObjetoTallyfile(void* propietario, DrivFlex* servidor, DrivFlex* datos)
    __asm__("_DameObjeto");

DrivFlex* dameObjetoTallyfile(void*, DrivFlex* servidor, DrivFlex*) {
    static_assert(std::is_same_v<decltype(&dameObjetoTallyfile), FabricaObjeto>);
    try {
        return new fx::tallyfile::TDFicheroJ4t(servidor);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

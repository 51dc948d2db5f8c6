// The portable-devices plug-in's factory.
#include "portables/plugin/TPortatiles.h"

#include "framework/driver/Fabricas.h"
#include "platform/export.h"

#include <new>
#include <type_traits>

// Runs the whole exchange with the device inside the object's construction; the caller owns the one reference.
extern "C" FX_EXPORT DrivFlex* dameObjetoFieldkit(void* propietario, DrivFlex* servidor, DrivFlex* datos)
    __asm__("_DameObjeto");

DrivFlex* dameObjetoFieldkit(void*, DrivFlex*, DrivFlex*) {
    static_assert(std::is_same_v<decltype(&dameObjetoFieldkit), FabricaObjeto>);
    try {
        return new fieldkit::TPortatiles();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

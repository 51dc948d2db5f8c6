// The driver list's factory.
#include "framework/viewers/Folderscan/ListaDFlex.h"

#include "framework/driver/Fabricas.h"
#include "platform/export.h"

#include <type_traits>

// A new, empty driver list holding one reference for the caller: (owner, the monitor server, unused).
extern "C" FX_EXPORT DrivFlex* dameObjetoFolderscan(void* propietario, DrivFlex* servidor,
                                                    DrivFlex* datos) __asm__("_DameObjeto");

DrivFlex* dameObjetoFolderscan(void*, DrivFlex* servidor, DrivFlex*) {
    static_assert(std::is_same_v<decltype(&dameObjetoFolderscan), FabricaObjeto>);
    return new fx::folderscan::ListaDFlex(servidor);
}

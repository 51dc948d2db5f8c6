// The viewers shell's factory.
#include "framework/viewers/Lensdock/TCapViewer.h"

#include "platform/export.h"

#include <memory>
#include <type_traits>

// A new shell for viewer `numero` (modal when negative) over `datos`, holding one reference for the caller,
// with its form made; throws TSYExcepcion when it cannot be made, and then leaves nothing behind.
extern "C" FX_EXPORT DrivFlex* dameObjetoLensdock(DrivFlex* monitores, void* propietario, int numero,
                                                  DrivFlex* datos) __asm__("_DameObjeto");

DrivFlex* dameObjetoLensdock(DrivFlex* monitores, void* propietario, int numero, DrivFlex* datos) {
    static_assert(std::is_same_v<decltype(&dameObjetoLensdock), FabricaVisor>);
    auto shell = std::make_unique<fx::viewers::TCapViewer>(monitores, numero);
    shell->CrearForma(propietario, datos);
    return shell.release();
}

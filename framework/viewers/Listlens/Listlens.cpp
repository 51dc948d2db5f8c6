// The list viewer's library: its string table and its entry points for the viewers shell.
#include "framework/viewers/Lensbase/Excepciones.h"
#include "framework/viewers/Lensbase/TViewerG.h"
#include "framework/viewers/Listlens/TSourceViewer.h"
#include "platform/export.h"

#include <type_traits>

const fx::strings::Table& fx::viewers::textosLibreria() {
    static const auto tabla = tablaViewer("Listlens.qlx", {
        {0, "VOre Dodoru"},
        {1500, "Files"},
        {20000, "Creadora del TSourceViewer(TComponent*,ObjGen*)"},
        {20001, "TSourceViewer::RefrescarLista()"},
    });
    return *tabla;
}

// The "Files" window over the driver list (owner widget, the driver list, the shell), visible at once; throws
// TSYExcepcion without a driver list, or over an object without a page of elements.
extern "C" FX_EXPORT fx::ViewerForm* dameViewerListlens(void* propietario, DrivFlex* datos,
                                                        DrivFlex* shell) __asm__("_DameViewer");
extern "C" FX_EXPORT void lanzarListlens(fx::ViewerForm* forma) __asm__("_Lanzar");

fx::ViewerForm* dameViewerListlens(void* propietario, DrivFlex* datos, DrivFlex* shell) {
    static_assert(std::is_same_v<decltype(&dameViewerListlens), CreadorViewer>);
    return fx::viewers::crearVisor<TSourceViewer>(propietario, datos, shell);
}

void lanzarListlens(fx::ViewerForm* forma) {
    static_assert(std::is_same_v<decltype(&lanzarListlens), LanzadorViewer>);
    fx::viewers::lanzarVisor(forma);
}

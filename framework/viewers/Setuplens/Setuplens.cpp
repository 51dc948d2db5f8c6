// The configuration viewer's library: its string table and its entry points for the viewers shell.
#include "framework/viewers/Lensbase/Excepciones.h"
#include "framework/viewers/Lensbase/TViewerG.h"
#include "framework/viewers/Setuplens/TConfViewer.h"
#include "platform/export.h"

#include <type_traits>

const fx::strings::Table& fx::viewers::textosLibreria() {
    static const auto tabla = tablaViewer("Setuplens.qlx", {
        {20000, "Creadora del TConfViewer(TComponent*,ObjGen*)"},
        {20002, "MontarViewer()"},
    });
    return *tabla;
}

// The window over `datos` (owner widget, the data object, the shell), visible at once; throws TSYExcepcion
// without a data object.
extern "C" FX_EXPORT fx::ViewerForm* dameViewerSetuplens(void* propietario, DrivFlex* datos,
                                                         DrivFlex* shell) __asm__("_DameViewer");
extern "C" FX_EXPORT void lanzarSetuplens(fx::ViewerForm* forma) __asm__("_Lanzar");

fx::ViewerForm* dameViewerSetuplens(void* propietario, DrivFlex* datos, DrivFlex* shell) {
    static_assert(std::is_same_v<decltype(&dameViewerSetuplens), CreadorViewer>);
    return fx::viewers::crearVisor<TConfViewer>(propietario, datos, shell);
}

void lanzarSetuplens(fx::ViewerForm* forma) {
    static_assert(std::is_same_v<decltype(&lanzarSetuplens), LanzadorViewer>);
    fx::viewers::lanzarVisor(forma);
}

// The selection viewer's library: its string table and its entry points for the viewers shell.
#include "framework/viewers/Lensbase/Excepciones.h"
#include "framework/viewers/Lensbase/TViewerG.h"
#include "framework/viewers/Picklens/TSelViewer.h"
#include "platform/export.h"

#include <type_traits>

const fx::strings::Table& fx::viewers::textosLibreria() {
    static const auto tabla = tablaViewer("Picklens.qlx", {
        {0, "File Viewer"},
        {1310, "&OK"},
        {1320, "&Cancel"},
        {20000, "Creadora del TSelViewer(TComponent*,ObjGen*)"},
        {20001, "MontarSelViewer()"},
        {20002, "Select viewer"},
        {20003, "There are no elements to select"},
        {20004, "Select all"},
    });
    return *tabla;
}

// The dialog over `datos` (owner widget, the data object, the shell), hidden; throws TSYExcepcion without a
// data object or without elements to choose.
extern "C" FX_EXPORT fx::ViewerForm* dameMViewerPicklens(void* propietario, DrivFlex* datos,
                                                         DrivFlex* shell) __asm__("_DameMViewer");
// Runs the dialog and answers its modal result.
extern "C" FX_EXPORT int lanzarModalPicklens(fx::ViewerForm* forma) __asm__("_LanzarModal");
// Shows it without waiting (the shell makes this viewer only modally).
extern "C" FX_EXPORT void lanzarPicklens(fx::ViewerForm* forma) __asm__("_Lanzar");

fx::ViewerForm* dameMViewerPicklens(void* propietario, DrivFlex* datos, DrivFlex* shell) {
    static_assert(std::is_same_v<decltype(&dameMViewerPicklens), CreadorViewer>);
    return fx::viewers::crearVisorModal<TSelViewer>(propietario, datos, shell);
}

int lanzarModalPicklens(fx::ViewerForm* forma) {
    static_assert(std::is_same_v<decltype(&lanzarModalPicklens), LanzadorViewerModal>);
    return fx::viewers::lanzarVisorModal(forma);
}

void lanzarPicklens(fx::ViewerForm* forma) {
    static_assert(std::is_same_v<decltype(&lanzarPicklens), LanzadorViewer>);
    fx::viewers::lanzarVisor(forma);
}

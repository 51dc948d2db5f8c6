// The variable viewer's library: its string table and its entry points for the viewers shell.
#include "framework/viewers/Lensbase/Excepciones.h"
#include "framework/viewers/Lensbase/TViewerG.h"
#include "framework/viewers/Varlens/TMVarViewer.h"
#include "platform/export.h"

#include <type_traits>

const fx::strings::Table& fx::viewers::textosLibreria() {
    static const auto tabla = tablaViewer("Varlens.qlx", {
        {0, "VOre Dodoru"},
        {400, "Warning"},
        {1310, "&OK"},
        {1320, "&Cancel"},
        {1340, "E&rase"},
        {1383, "A&dd"},
        {20000, "Creadora del TVarViewer(TComponent*,ObjGen*)"},
        {40000, "Group files of same device"},
        {40001, "Category"},
        {40002, "Variable"},
        {40003, "From"},
        {40004, "To"},
        {40005, "Selected"},
        {41002, "There is not any element to show"},
        {41003, "This selection already exists\nDo you want insert it?"},
    });
    return *tabla;
}

// The dialog over the driver list (owner widget, the driver list, the shell), hidden; throws TSYExcepcion
// without a driver list.
extern "C" FX_EXPORT fx::ViewerForm* dameMViewerVarlens(void* propietario, DrivFlex* datos,
                                                        DrivFlex* shell) __asm__("_DameMViewer");
// Runs the dialog and answers its modal result; 2 (cancel) at once when there is no file to choose from.
extern "C" FX_EXPORT int lanzarModalVarlens(fx::ViewerForm* forma) __asm__("_LanzarModal");

fx::ViewerForm* dameMViewerVarlens(void* propietario, DrivFlex* datos, DrivFlex* shell) {
    static_assert(std::is_same_v<decltype(&dameMViewerVarlens), CreadorViewer>);
    return fx::viewers::crearVisorModal<TMVarViewer>(propietario, datos, shell);
}

int lanzarModalVarlens(fx::ViewerForm* forma) {
    static_assert(std::is_same_v<decltype(&lanzarModalVarlens), LanzadorViewerModal>);
    auto* visor = dynamic_cast<TMVarViewer*>(forma);
    if (!visor || !visor->HayElementos()) return TViewerG::kResultadoCancelar;
    return visor->LanzarModal();
}

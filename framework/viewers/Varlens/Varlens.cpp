// The variable viewer's library: its string table and its entry points for the viewers shell.
#include "framework/viewers/Lensbase/Excepciones.h"
#include "framework/viewers/Varlens/TMVarViewer.h"
#include "platform/export.h"

#include <type_traits>
#include <vector>

const fx::strings::Table& fx::viewers::textosLibreria() {
    static const std::vector<fx::strings::Entry> entradas = textosViewer({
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
    static const fx::strings::Table tabla("Varlens.qlx", entradas.data(), entradas.size());
    return tabla;
}

// The dialog over the driver list (owner widget, the driver list, the shell), hidden; throws TSYExcepcion
// without a driver list.
extern "C" FX_EXPORT fx::ViewerForm* dameMViewerVarlens(void* propietario, DrivFlex* datos,
                                                        DrivFlex* shell) __asm__("_DameMViewer");
// Runs the dialog and answers its modal result; 2 (cancel) at once when there is no file to choose from.
extern "C" FX_EXPORT int lanzarModalVarlens(fx::ViewerForm* forma) __asm__("_LanzarModal");

fx::ViewerForm* dameMViewerVarlens(void* propietario, DrivFlex* datos, DrivFlex* shell) {
    static_assert(std::is_same_v<decltype(&dameMViewerVarlens), CreadorViewer>);
    return new TMVarViewer(static_cast<QWidget*>(propietario), shell, datos);
}

int lanzarModalVarlens(fx::ViewerForm* forma) {
    static_assert(std::is_same_v<decltype(&lanzarModalVarlens), LanzadorViewerModal>);
    auto* visor = dynamic_cast<TMVarViewer*>(forma);
    if (!visor || !visor->HayElementos()) return TViewerG::kResultadoCancelar;
    return visor->LanzarModal();
}

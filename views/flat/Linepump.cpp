// The text export's factories: the object does the whole export in its constructor and comes back with one
// reference for the caller.
#include "framework/driver/Fabricas.h"
#include "platform/export.h"
#include "views/flat/FormasLinepump.h"
#include "views/flat/TExport.h"
#include "views/shared/forms/TExpMenu.h"

#include <QLocale>

#include <type_traits>

namespace {

// The locale defaults of the export settings, as the export format dialog reads the user's locale.
void fijarLocale() { fx::flat::FijarLocaleExportacion(fx::views::localeExportacion(QLocale())); }

void instalarFormas() {
    static fx::flat::DialogosQt formas;
    if (fx::flat::dialogosLinepump() == nullptr) fx::flat::instalarDialogos(&formas);
}

} // namespace

extern "C" FX_EXPORT DrivFlex* dameObjetoLinepump(void* propietario, DrivFlex* servidor, DrivFlex* lista)
    __asm__("_DameObjeto");
extern "C" FX_EXPORT DrivFlex* dameObjetoLinepump1(void* propietario, DrivFlex* servidor, TValorMultiple* peticion)
    __asm__("_DameObjeto1");

DrivFlex* dameObjetoLinepump(void*, DrivFlex* servidor, DrivFlex* lista) {
    static_assert(std::is_same_v<decltype(&dameObjetoLinepump), FabricaObjeto>);
    instalarFormas();
    fijarLocale();
    return new TExport(servidor, lista);
}

DrivFlex* dameObjetoLinepump1(void*, DrivFlex* servidor, TValorMultiple* peticion) {
    static_assert(std::is_same_v<decltype(&dameObjetoLinepump1), FabricaEntradas>);
    fijarLocale();
    return new TExport(servidor, peticion);
}

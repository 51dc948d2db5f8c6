// The DBF export's factory: its object runs the whole dialog chain in its constructor and comes back with one
// reference, which the main program drops at once.
#include "framework/driver/DrivFlexBasico.h"
#include "framework/driver/Fabricas.h"
#include "platform/export.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/flat/ExportadorDBF.h"
#include "views/flat/TWExportDBF.h"
#include "views/flat/TextosXbasepump.h"

#include <type_traits>

namespace {

class TExportarDBF : public DrivFlexBasico {
public:
    explicit TExportarDBF(DrivFlex* lista) {
        TipoObjeto = 5;
        if (HayFicheros(lista)) {
            // The dialog lives on the stack and is destroyed before the constructor returns, so
            // the object keeps no pointer to the list.
            TWExportDBF dialogo(nullptr, lista);
            dialogo.exec();
        } else {
            const fx::strings::Table& t = fx::flat::textosXbasepump();
            fx::messages::show(t.text(52110), t.text(400), fx::messages::Kind::Warning);
        }
    }

private:
    // Stops at the first exportable file, walking the same pages as the dialog's RellenarLista. A
    // null list counts as having no files and leads to the warning.
    static bool HayFicheros(DrivFlex* lista) {
        if (lista == nullptr) return false;
        for (int p = 0; p < lista->GetPagesNumber(); ++p) {
            if (lista->GetPageCat(p) != 4) continue;
            for (int n = 0; n < lista->GetPropertyNumber(p); ++n)
                if (FicheroExportable(lista, n)) return true;
        }
        return false;
    }
    static bool FicheroExportable(DrivFlex* lista, int posicion) {
        // The qualified name is needed: unqualified, the call would find this method instead of
        // the function in fx::flat.
        return fx::flat::FicheroExportable(DrivFlex::fromHandle(fx::flat::DriverDeLista(lista, posicion)));
    }
};

} // namespace

// The assembler label sets the exported symbol, so the C++ name can differ from plug-in to
// plug-in.
extern "C" FX_EXPORT DrivFlex* dameObjetoXbasepump(void* propietario, DrivFlex* servidor, DrivFlex* lista)
    __asm__("_DameObjeto");

DrivFlex* dameObjetoXbasepump(void*, DrivFlex*, DrivFlex* lista) {
    // Stops the build if the signature drifts from the factory type.
    static_assert(std::is_same_v<decltype(&dameObjetoXbasepump), FabricaObjeto>);
    return new TExportarDBF(lista);
}

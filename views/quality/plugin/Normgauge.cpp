// The quality study's factory and string table.
#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/export.h"
#include "views/quality/forms/TextosNormas.h"
#include "views/quality/forms/TextosValores.h"
#include "views/shared/forms/TExpMenu.h"
#include "views/quality/plugin/TCalidad.h"

#include <new>
#include <type_traits>
#include <vector>

extern "C" FX_EXPORT DrivFlex* dameObjetoNormgauge(void* propietario, DrivFlex* servidor,
                                                   DrivFlex* datos) __asm__("_DameObjeto");

// A builder that has run the input form and, with a request, opened the study; the caller releases it at
// once.
DrivFlex* dameObjetoNormgauge(void*, DrivFlex* servidor, DrivFlex* lista) {
    static_assert(std::is_same_v<decltype(&dameObjetoNormgauge), FabricaObjeto>);
    try {
        return new TCalidad(dynamic_cast<ServidorMonitores*>(servidor), lista);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const fx::strings::Table& fx::views::textosLibreria() {
    static const std::vector<fx::strings::Entry> e = [] {
        std::vector<fx::strings::Entry> v = fx::quality::textosFormularios();
        v.insert(v.begin(), {0, "Normgauge"});
        return v;
    }();
    static const fx::strings::Table t("Normgauge.qlx", e.data(), e.size());
    return t;
}

/*
 * Loads and stores the unit and decimals choices as one array, whose index i means the same value
 * in kNombresUnidades, kMayoresUnidades and ValoresUnidades. A new or moved entry must therefore
 * change in all of them alike.
 */
#include "main/unidades.h"

#include "main/registro.h"
#include "platform/settings.h"

namespace fx::fluxara {

const std::array<const char*, kValoresUnidades> kNombresUnidades = {
    "UNIDADV",     "UNIDADA",     "UNIDADW",      "UNIDADVAR",     "UNIDADVA",     "UNIDADWH",
    "UNIDADVARH",  "UNIDADAN",    "UNIDADDISTORSION", "DECIMALESV", "DECIMALESA", "DECIMALESW",
    "DECIMALESVAR", "DECIMALESVA", "DECIMALESWH", "DECIMALESVARH", "DECIMALESAN", "DECIMALESDISTORSION"};

const ValoresUnidades kMayoresUnidades = {5, 5, 5, 5, 5, 5, 5, 5, 1, 7, 7, 7, 7, 7, 7, 7, 7, 7};

// `fuera` is left untouched when every value fits, so a caller can start with an empty string and
// test it afterwards.
ValoresUnidades LeerUnidades(std::string* fuera) {
    ValoresUnidades valores{};
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    std::string nombres;
    for (int i = 0; i < kValoresUnidades; ++i) {
        const int32_t v = clave.dword(kNombresUnidades[i], 0);
        // A stored UNIDADV of 6 is above its limit of 5, so it becomes 0 and is reported as
        // "UNIDADV (6)".
        valores[i] = v >= 0 && v <= kMayoresUnidades[i] ? v : 0;
        if (valores[i] != v)
            nombres += std::string(nombres.empty() ? "" : ", ") + kNombresUnidades[i] + " (" + std::to_string(v) + ")";
    }
    if (fuera && !nombres.empty())
        *fuera = "In " + fx::settings::scopeFile(fx::settings::Scope::User) + ", " + nombres +
                 " is none of the choices: \"By default\" is used instead.";
    return valores;
}

void GuardarUnidades(const ValoresUnidades& valores) {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    // Only negative values are replaced here; the upper limits are applied by LeerUnidades.
    for (int i = 0; i < kValoresUnidades; ++i)
        clave.writeDword(kNombresUnidades[i], valores[i] < 0 ? 0 : valores[i]);
}

} // namespace fx::fluxara

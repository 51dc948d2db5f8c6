#include "main/unidades.h"

#include "main/registro.h"
#include "platform/settings.h"

namespace fx::fluxara {

const std::array<const char*, kValoresUnidades> kNombresUnidades = {
    "UNIDADV",     "UNIDADA",     "UNIDADW",      "UNIDADVAR",     "UNIDADVA",     "UNIDADWH",
    "UNIDADVARH",  "UNIDADAN",    "UNIDADDISTORSION", "DECIMALESV", "DECIMALESA", "DECIMALESW",
    "DECIMALESVAR", "DECIMALESVA", "DECIMALESWH", "DECIMALESVARH", "DECIMALESAN", "DECIMALESDISTORSION"};

ValoresUnidades LeerUnidades() {
    ValoresUnidades valores{};
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    for (int i = 0; i < kValoresUnidades; ++i)
        valores[i] = clave.dword(kNombresUnidades[i], 0);
    return valores;
}

void GuardarUnidades(const ValoresUnidades& valores) {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    for (int i = 0; i < kValoresUnidades; ++i)
        clave.writeDword(kNombresUnidades[i], valores[i] < 0 ? 0 : valores[i]);
}

} // namespace fx::fluxara

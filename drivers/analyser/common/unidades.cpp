#include "drivers/analyser/common/unidades.h"

#include "platform/settings.h"
#include "platform/strings.h"

namespace fx::analyser {

namespace {
constexpr const char* kClave = "Software\\Tessaly\\Fluxara";
} // namespace

Ajustes LeerAjustes() {
    Ajustes a;
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClave);
    if (!clave)
        return a;
    struct Valor {
        const char* nombre;
        int32_t Ajustes::*campo;
        bool unidad;
    };
    static constexpr Valor kValores[] = {
        {"UNIDADV", &Ajustes::UNIDADV, true},
        {"UNIDADA", &Ajustes::UNIDADA, true},
        {"UNIDADW", &Ajustes::UNIDADW, true},
        {"UNIDADVAR", &Ajustes::UNIDADVAR, true},
        {"UNIDADWH", &Ajustes::UNIDADWH, true},
        {"UNIDADVARH", &Ajustes::UNIDADVARH, true},
        {"UNIDADDISTORSION", &Ajustes::UNIDADDISTORSION, false},
        {"DECIMALESV", &Ajustes::DECIMALESV, false},
        {"DECIMALESA", &Ajustes::DECIMALESA, false},
        {"DECIMALESW", &Ajustes::DECIMALESW, false},
        {"DECIMALESVAR", &Ajustes::DECIMALESVAR, false},
        {"DECIMALESWH", &Ajustes::DECIMALESWH, false},
        {"DECIMALESVARH", &Ajustes::DECIMALESVARH, false},
        {"DECIMALESDISTORSION", &Ajustes::DECIMALESDISTORSION, false},
    };
    for (const Valor& v : kValores) {
        int32_t x = clave.dword(v.nombre, 0);
        // A choice the units dialog never writes would scale the values while the text kept the file's unit.
        if (v.unidad && (x < 1 || x > 5))
            x = 0;
        a.*v.campo = x;
    }
    return a;
}

int LeerUnidadDistorsion() {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClave);
    return clave ? clave.dword("UNIDADDISTORSION", 0) : 0;
}

std::string TextoUnidad(const fx::strings::Table& textos, int primerTexto, int eleccion, int propio) {
    if (eleccion >= 1 && eleccion <= 5)
        return textos.load(primerTexto + eleccion - 1, 38);
    return propio >= 0 && propio <= 4 ? textos.load(primerTexto + propio, 38) : std::string();
}

double PotenciaMil(int pasos) {
    double f = 1;
    for (int i = 0; i < pasos; ++i)
        f *= 1000;
    for (int i = 0; i > pasos; --i)
        f /= 1000;
    return f;
}

} // namespace fx::analyser

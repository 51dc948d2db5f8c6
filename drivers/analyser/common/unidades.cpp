/*
 * Provides what showing values in the user's chosen units takes: the unit texts, the stored unit
 * and decimals choices, and powers of a thousand for scaling. LeerAjustes reads the choices, and
 * TextoUnidad turns one into its text, where 0 stands for the file's own unit.
 */
#include "drivers/analyser/common/unidades.h"

#include "platform/settings.h"
#include "platform/strings.h"

#include <span>

namespace fx::analyser {

namespace {
constexpr const char* kClave = "Software\\Tessaly\\Fluxara";

// From 50515 to 50549 the texts run in blocks of five, in the order micro, milli, plain, kilo,
// mega. TextoUnidad adds an offset to a block's first number, so neither the order nor the
// numbering may have gaps.
const fx::strings::Entry kUnidades[] = {
    {50219, "General Data"},
    {50511, "Unit V"},
    {50512, "Unit A"},
    {50513, "Unit W"},
    {50515, "uV"},
    {50516, "mV"},
    {50517, "V"},
    {50518, "kV"},
    {50519, "MV"},
    {50520, "uA"},
    {50521, "mA"},
    {50522, "A"},
    {50523, "kA"},
    {50524, "MA"},
    {50525, "uW"},
    {50526, "mW"},
    {50527, "W"},
    {50528, "kW"},
    {50529, "MW"},
    {50530, "uvar"},
    {50531, "mvar"},
    {50532, "var"},
    {50533, "kvar"},
    {50534, "Mvar"},
    {50535, "uVA"},
    {50536, "mVA"},
    {50537, "VA"},
    {50538, "kVA"},
    {50539, "MVA"},
    {50540, "uWh"},
    {50541, "mWh"},
    {50542, "Wh"},
    {50543, "kWh"},
    {50544, "MWh"},
    {50545, "uvarh"},
    {50546, "mvarh"},
    {50547, "varh"},
    {50548, "kvarh"},
    {50549, "Mvarh"},
    {50558, "Hz"},
};
} // namespace

std::span<const fx::strings::Entry> textosUnidades() { return kUnidades; }

// Fills just the fields in the list chosen by conjunto; the others keep the defaults of Ajustes,
// as do all of them when the key cannot be had.
Ajustes LeerAjustes(Conjunto conjunto) {
    Ajustes a;
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClave);
    if (!clave)
        return a;
    // The member pointer lets one loop fill any field, and unidad marks the values limited to the
    // choices 1 to 5.
    struct Valor {
        const char* nombre;
        int32_t Ajustes::*campo;
        bool unidad;
    };
    // UNIDADDISTORSION is not marked as a unit, so its stored number passes through unchanged,
    // like the decimals.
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
    // The apparent-power pair in the places of the distortion pair, in the order the J4T driver reads them.
    static constexpr Valor kAparente[] = {
        {"UNIDADV", &Ajustes::UNIDADV, true},
        {"UNIDADA", &Ajustes::UNIDADA, true},
        {"UNIDADW", &Ajustes::UNIDADW, true},
        {"UNIDADVAR", &Ajustes::UNIDADVAR, true},
        {"UNIDADVA", &Ajustes::UNIDADVA, true},
        {"UNIDADWH", &Ajustes::UNIDADWH, true},
        {"UNIDADVARH", &Ajustes::UNIDADVARH, true},
        {"DECIMALESV", &Ajustes::DECIMALESV, false},
        {"DECIMALESA", &Ajustes::DECIMALESA, false},
        {"DECIMALESW", &Ajustes::DECIMALESW, false},
        {"DECIMALESVAR", &Ajustes::DECIMALESVAR, false},
        {"DECIMALESVA", &Ajustes::DECIMALESVA, false},
        {"DECIMALESWH", &Ajustes::DECIMALESWH, false},
        {"DECIMALESVARH", &Ajustes::DECIMALESVARH, false},
    };
    static constexpr Valor kTension[] = {
        {"UNIDADV", &Ajustes::UNIDADV, true},
        {"DECIMALESV", &Ajustes::DECIMALESV, false},
    };
    // Any set other than Aparente and Tension gets the distortion list.
    const std::span<const Valor> valores = conjunto == Conjunto::Aparente  ? std::span<const Valor>(kAparente)
                                           : conjunto == Conjunto::Tension ? std::span<const Valor>(kTension)
                                                                           : std::span<const Valor>(kValores);
    for (const Valor& v : valores) {
        // A value that is not stored reads as 0. For a unit, a stored 7 also becomes 0, while 4 is
        // kept.
        int32_t x = clave.dword(v.nombre, 0);
        // A choice the units dialog never writes would scale the values while the text kept the file's unit.
        if (v.unidad && (x < 1 || x > 5))
            x = 0;
        a.*v.campo = x;
    }
    return a;
}

// Reads this one value afresh at each call, without a range check, and gives 0 when the key or the
// value is absent.
int LeerUnidadDistorsion() {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClave);
    return clave ? clave.dword("UNIDADDISTORSION", 0) : 0;
}

// The two indexes have different bases: eleccion counts from 1, propio from 0. With primerTexto
// 50515, eleccion 4 gives 50518, "kV"; eleccion 0 with propio 2 gives 50517, "V". If neither is in
// range the text is empty.
std::string TextoUnidad(const fx::strings::Table& textos, int primerTexto, int eleccion, int propio) {
    if (eleccion >= 1 && eleccion <= 5)
        return textos.load(primerTexto + eleccion - 1, 38);
    return propio >= 0 && propio <= 4 ? textos.load(primerTexto + propio, 38) : std::string();
}

// At most one of the loops runs, depending on the sign: 2 gives 1000000, -1 gives 0.001 and 0
// gives 1. Negative steps divide because 0.001 has no exact double, and multiplying by it would
// add its rounding at each step.
double PotenciaMil(int pasos) {
    double f = 1;
    for (int i = 0; i < pasos; ++i)
        f *= 1000;
    for (int i = 0; i > pasos; --i)
        f /= 1000;
    return f;
}

} // namespace fx::analyser

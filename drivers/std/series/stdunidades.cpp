/*
 * Turns the unit and decimals choices kept in the user's settings into unit texts, and into the
 * powers of ten that scale a file's values to match. LeerUnidadesDecimales produces an Elecciones;
 * a caller passes it with the file's Parametros to the DameUnidadV family for the text, and passes
 * a single choice to PotenciaMostrada for the scaling. Both sides number the units the same way, 1
 * for micro to 5 for mega, so text and scale agree only if they get the same choice. The last full
 * reading of the settings is shared between threads under a mutex.
 */
#include "drivers/std/series/stdunidades.h"

#include "drivers/std/reader/TCabSTD.h"
#include "drivers/std/catalogue/stdqueries.h"
#include "drivers/std/reader/textos.h"
#include "drivers/std/reader/textos_partes.h"
#include "platform/settings.h"

#include <mutex>
#include <optional>
#include <utility>

namespace fx::stdfile {

namespace {

// Texts of a magnitude's five prefixes, from micro to mega.
constexpr int kTextosTension = 50515;
constexpr int kTextosCorriente = 50520;
constexpr int kTextosPotencia = 50525;
// Text for a choice above 5, which has no entry among a magnitude's five. LeerUnidadesDecimales
// lets no such unit choice through, so it takes an Elecciones filled some other way to reach it.
constexpr int kTextoDesconocida = 50999;
constexpr size_t kBufferUnidad = 38;

// DameUnidad finds a text by adding 0 to 4 to the first identifier of a magnitude, so each group
// of five must stay consecutive and in the order micro, milli, base, kilo, mega: 50520 + 3 is
// 50523, "kA".
const fx::strings::Entry kTextos[] = {
    {50515, "uV"}, {50516, "mV"}, {50517, "V"}, {50518, "kV"}, {50519, "MV"},
    {50520, "uA"}, {50521, "mA"}, {50522, "A"}, {50523, "kA"}, {50524, "MA"},
    {50525, "uW"}, {50526, "mW"}, {50527, "W"}, {50528, "kW"}, {50529, "MW"},
    {50530, "uvar"}, {50531, "mvar"}, {50532, "var"}, {50533, "kvar"}, {50534, "Mvar"},
    {50535, "uVA"}, {50536, "mVA"}, {50537, "VA"}, {50538, "kVA"}, {50539, "MVA"},
    {50540, "uWh"}, {50541, "mWh"}, {50542, "Wh"}, {50543, "kWh"}, {50544, "MWh"},
    {50545, "uvarh"}, {50546, "mvarh"}, {50547, "varh"}, {50548, "kvarh"}, {50549, "Mvarh"},
    {50550, "%"},
    {50551, "%VL1"}, {50552, "%VL2"}, {50553, "%VL3"}, {50554, "%IL1"}, {50555, "%IL2"}, {50556, "%IL3"},
    {50558, "Hz"},
    {50559, "Pst"},
    {50561, "%Vn"},
    {50577, "Plt"},
    {50578, "%V THD"}, {50579, "%V d"}, {50580, "%I THD"}, {50581, "%I d"},
    {1708, "Sec"},
    {50999, "?"},
};

} // namespace

std::string TextoUnidad(int id) { return fx::rekord::textos().load(id, kBufferUnidad); }

// With a choice, its text; without, the text of the file's power of ten.
Unidad DameUnidad(int textos, int eleccion, int exponente) {
    // Choice 4 on voltage loads 50515 + 3, "kV", with power 3 * 4 - 9 = 3. The file's own exponent
    // plays no part here.
    if (eleccion >= 1)
        return {TextoUnidad(eleccion <= 5 ? textos + eleccion - 1 : kTextoDesconocida), 3 * eleccion - 9};
    int prefijo = 2; // the base unit
    switch (exponente) {
    case -6: prefijo = 0; break;
    case -3: prefijo = 1; break;
    case 3: prefijo = 3; break;
    case 6: prefijo = 4; break;
    }
    // The exponent goes back unchanged even when no prefix matched it: the absent exponent 1000 on
    // voltage gives "V" with 1000.
    return {TextoUnidad(textos + prefijo), exponente};
}


Elecciones LeerUnidadesDecimales() {
    Elecciones e;
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    // Without a key the defaults are answered and the kept reading is left alone, so a later call
    // can still use it.
    if (!clave)
        return e;
    // Every read of a series asks for these: one value read tells whether the settings were parsed or written
    // since the last full reading (the store checks its file on each read), and if not, that reading holds.
    static std::mutex mutex;
    static std::optional<std::pair<fx::settings::Stats, Elecciones>> ultima;
    const auto iguales = [](const fx::settings::Stats& a, const fx::settings::Stats& b) {
        return a.loads == b.loads && a.writes == b.writes;
    };
    // Has to come before the counters are taken: this read makes the store check its file, and
    // counters taken earlier could miss the reload it causes.
    const int32_t leida = clave.dword("UNIDADV", 0);
    const int32_t primera = leida >= 0 && leida <= 5 ? leida : 0; // as kValores takes it below
    const fx::settings::Stats antes = fx::settings::stats();
    {
        // The lock covers only the comparison and the copy returned, not the reading of the
        // settings below; two threads may therefore both do a full reading, and the later one to
        // finish is kept.
        std::lock_guard lock(mutex);
        if (ultima && iguales(ultima->first, antes) && ultima->second.UNIDADV == primera)
            return ultima->second;
    }
    struct Valor {
        const char* nombre;
        // A pointer to member lets one loop fill every field; a new choice needs its field in
        // Elecciones and a row in kValores with its own upper limit.
        int32_t Elecciones::*campo;
        int32_t mayor; // the dialog's last choice
    };
    constexpr int32_t kUnidad = 5, kDistorsion = 1, kDecimales = 7;
    static constexpr Valor kValores[] = {
        {"UNIDADV", &Elecciones::UNIDADV, kUnidad},
        {"UNIDADA", &Elecciones::UNIDADA, kUnidad},
        {"UNIDADW", &Elecciones::UNIDADW, kUnidad},
        {"UNIDADVAR", &Elecciones::UNIDADVAR, kUnidad},
        {"UNIDADVA", &Elecciones::UNIDADVA, kUnidad},
        {"UNIDADWH", &Elecciones::UNIDADWH, kUnidad},
        {"UNIDADVARH", &Elecciones::UNIDADVARH, kUnidad},
        {"UNIDADAN", &Elecciones::UNIDADAN, kUnidad},
        {"UNIDADDISTORSION", &Elecciones::UNIDADDISTORSION, kDistorsion},
        {"DECIMALESV", &Elecciones::DECIMALESV, kDecimales},
        {"DECIMALESA", &Elecciones::DECIMALESA, kDecimales},
        {"DECIMALESW", &Elecciones::DECIMALESW, kDecimales},
        {"DECIMALESVAR", &Elecciones::DECIMALESVAR, kDecimales},
        {"DECIMALESVA", &Elecciones::DECIMALESVA, kDecimales},
        {"DECIMALESWH", &Elecciones::DECIMALESWH, kDecimales},
        {"DECIMALESVARH", &Elecciones::DECIMALESVARH, kDecimales},
        {"DECIMALESAN", &Elecciones::DECIMALESAN, kDecimales},
        {"DECIMALESDISTORSION", &Elecciones::DECIMALESDISTORSION, kDecimales},
    };
    // A value no choice gives (a hand edit, another version) would scale every value read: the default holds.
    for (const Valor& v : kValores) {
        // The limit is the row's own: 5 is kept for UNIDADW but becomes 0 for UNIDADDISTORSION,
        // whose last choice is 1.
        const int32_t x = clave.dword(v.nombre, 0);
        e.*v.campo = x >= 0 && x <= v.mayor ? x : 0;
    }
    // Kept only when nothing was parsed or written while it was read.
    if (iguales(antes, fx::settings::stats())) {
        std::lock_guard lock(mutex);
        ultima.emplace(antes, e);
    }
    return e;
}

// Puts a power of ten on the scale of the choices: -6 gives 1, 0 gives 3, 6 gives 5. The division
// drops the remainder, so the exponent should already be a multiple of three.
int IndiceUnidad(int exponente) {
    return exponente == Parametros::kAusente ? 3 : exponente / 3 + 3;
}

// Index and choice share one scale, so three times their difference is the power between the two
// units. With exponent 4, an adjusted step of 3 and choice 5 (mega), the step adds 1 and the
// choice 3 * 4 - 3 * 5 = -3, in total -2: 1 x 10^4 V is shown as 0.01 MV.
int PotenciaMostrada(int exponente, int eleccion, bool pasoExponente) {
    const int ajustado = AjustarExponente(exponente);
    int r = pasoExponente && exponente != Parametros::kAusente ? exponente - ajustado : 0;
    if (eleccion >= 1)
        r += 3 * IndiceUnidad(ajustado) - 3 * eleccion;
    return r;
}

Unidad DameUnidadV(const Parametros& p, const Elecciones& e) {
    return DameUnidad(kTextosTension, e.UNIDADV, AjustarExponente(p.exponenteTension));
}

Unidad DameUnidadA(const Parametros& p, const Elecciones& e) {
    return DameUnidad(kTextosCorriente, e.UNIDADA, AjustarExponente(p.exponenteCorriente));
}

Unidad DameUnidadW(const Parametros& p, const Elecciones& e) {
    return DameUnidad(kTextosPotencia, e.UNIDADW, AjustarExponente(p.exponentePotencia));
}

// The neutral current shares the texts of the phase currents but has its own choice and its own
// exponent, so the two can be shown in different units.
Unidad DameUnidadAN(const Parametros& p, const Elecciones& e) {
    return DameUnidad(kTextosCorriente, e.UNIDADAN, AjustarExponente(p.exponenteNeutro));
}

} // namespace fx::stdfile

// The span points at a static array, so it stays valid for the whole run and the caller has
// nothing to free.
std::span<const fx::strings::Entry> fx::rekord::textosUnidades() { return fx::stdfile::kTextos; }

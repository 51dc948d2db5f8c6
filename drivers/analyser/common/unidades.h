#pragma once
// The unit and decimals choices the analyser drivers read (HKCU Software\Tessaly\Fluxara), and the unit texts
// that go with them.

#include <cstdint>
#include <span>
#include <string>

namespace fx::strings {
class Table;
struct Entry;
}

namespace fx::analyser {

// A unit choice 0 keeps the file's unit; 1 to 5 choose micro, milli, the base unit, kilo, mega. A decimals choice
// 0 is the computed count; n shows n - 1 decimals. UNIDADDISTORSION 0 shows distortion as THD, else as d.
struct Ajustes {
    int32_t UNIDADV = 0;
    int32_t UNIDADA = 0;
    int32_t UNIDADW = 0;
    int32_t UNIDADVAR = 0;
    int32_t UNIDADWH = 0;
    int32_t UNIDADVARH = 0;
    int32_t UNIDADDISTORSION = 0;
    int32_t DECIMALESV = 0;
    int32_t DECIMALESA = 0;
    int32_t DECIMALESW = 0;
    int32_t DECIMALESVAR = 0;
    int32_t DECIMALESWH = 0;
    int32_t DECIMALESVARH = 0;
    int32_t DECIMALESDISTORSION = 0;
    int32_t UNIDADVA = 0;     // J4T files only
    int32_t DECIMALESVA = 0;
};

// Which fourteen choices a driver reads: the J4I and J4M drivers the distortion pair, the J4T driver the
// apparent-power pair in its place; the J4D driver only the voltage pair (UNIDADV, DECIMALESV).
enum class Conjunto { Distorsion, Aparente, Tension };

// Reads the fourteen choices once, creating the key and any missing value as 0; a present value is never
// rewritten. A unit choice outside 1-5 reads as 0, so that values, texts and decimals agree. A key that cannot
// be opened leaves every choice 0.
Ajustes LeerAjustes(Conjunto conjunto = Conjunto::Distorsion);

// Texts of a magnitude's five prefixes, micro to mega, in every analyser plug-in's table.
inline constexpr int kTextosTension = 50515;
inline constexpr int kTextosCorriente = 50520;
inline constexpr int kTextosPotencia = 50525;
inline constexpr int kTextosReactiva = 50530;
inline constexpr int kTextosAparente = 50535;
inline constexpr int kTextosEnergia = 50540;
inline constexpr int kTextosEnergiaReactiva = 50545;
inline constexpr int kTextoHercios = 50558;

// The unit texts above, the export columns' unit names (50511-50513) and the export list's name (50219), the same
// in every analyser plug-in's table.
std::span<const fx::strings::Entry> textosUnidades();

// The text of choice 1-5 of a magnitude, or of its prefix `propio` (0 micro .. 4 mega, -1 none) for choice 0.
std::string TextoUnidad(const fx::strings::Table& textos, int primerTexto, int eleccion, int propio);

// UNIDADDISTORSION alone, read the same way: 0 names distortion THD, any other value d.
int LeerUnidadDistorsion();

// The key of a (table, property) pair in a pack's name map.
constexpr int ClaveNombre(int tabla, int propiedad) { return tabla * 1000 + propiedad; }

// 10^(3 x pasos).
double PotenciaMil(int pasos);

} // namespace fx::analyser

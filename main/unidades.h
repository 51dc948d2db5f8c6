#pragma once
// The unit and decimals choices of the nine magnitudes, eighteen DWORDs under HKCU Software\Tessaly\Fluxara.

#include <array>
#include <cstdint>
#include <string>

namespace fx::fluxara {

inline constexpr int kMagnitudes = 9;
inline constexpr int kValoresUnidades = 2 * kMagnitudes;

// The value names in the dialog's order: the nine UNIDAD values, then the DECIMALES values of the same magnitudes.
extern const std::array<const char*, kValoresUnidades> kNombresUnidades;

using ValoresUnidades = std::array<int32_t, kValoresUnidades>;

// The last choice of each value's list: five units after "By default" (two forms for the distortion), and 0 to 6
// decimals after it.
extern const ValoresUnidades kMayoresUnidades;

// Every value read over 0 and written back at once, so that all eighteen exist afterwards. A value none of its
// list's choices gives reads as 0, "By default" (the file keeps it until the choices are stored); `fuera`, when
// given, gets a text naming each such value and the settings file.
ValoresUnidades LeerUnidades(std::string* fuera = nullptr);
// All eighteen written, whatever changed. A list without a selection (-1) is stored as 0, "By default".
void GuardarUnidades(const ValoresUnidades& valores);

} // namespace fx::fluxara

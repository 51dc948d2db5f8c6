#pragma once
// The unit and decimals choices of the nine magnitudes, eighteen DWORDs under HKCU Software\Tessaly\Fluxara.

#include <array>
#include <cstdint>

namespace fx::fluxara {

inline constexpr int kMagnitudes = 9;
inline constexpr int kValoresUnidades = 2 * kMagnitudes;

// The value names in the dialog's order: the nine UNIDAD values, then the DECIMALES values of the same magnitudes.
extern const std::array<const char*, kValoresUnidades> kNombresUnidades;

using ValoresUnidades = std::array<int32_t, kValoresUnidades>;

// Every value read over 0 and written back at once, so that all eighteen exist afterwards.
ValoresUnidades LeerUnidades();
// All eighteen written, whatever changed. A list without a selection (-1) is stored as 0, "By default".
void GuardarUnidades(const ValoresUnidades& valores);

} // namespace fx::fluxara

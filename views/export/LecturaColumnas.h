#pragma once
// Checked reads of the entries the drivers answered: a wrong type, size or count reads as nothing, never past
// an entry's data.

#include <optional>
#include <string>
#include <vector>

class TValorMultiple;

namespace fx::exportar {

// Entry i as numbers (any numeric type, converted); empty when it is not one.
std::vector<double> Numeros(TValorMultiple& lista, int i);
// Element 0 of entry i truncated, or `defecto` when there is none.
int Entero(TValorMultiple& lista, int i, int k, int defecto);

// "Voltage (Phase 1)": "Voltage" before the first " (", "Phase 1" inside (the name's last character dropped);
// nullopt for a name without " (".
std::optional<std::string> AntesParentesis(const std::string& nombre);
std::optional<std::string> DentroParentesis(const std::string& nombre);

} // namespace fx::exportar

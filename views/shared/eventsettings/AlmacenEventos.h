#pragma once
// How an event window reads its settings array when it is created, and what a settings dialog writes on OK:
// defaults, the caller's record, then the registry (HKCU Software\Tessaly\Fluxara and the kind's sub-key).

#include "views/shared/PropiedadesEventos.h"

#include <cstdint>
#include <span>
#include <vector>

namespace fx::views::eventos {

// What the window knows before it reads: the recording's levels (tenths of a percent, from elements 8, 7, 6
// of the series' definition) and the chart's dot types of the three series.
struct Defectos {
    int32_t nivelS = 0;
    int32_t nivelH = 0;
    int32_t nivelI = 0;
    int32_t tiposPunto[3] = {3, 5, 7};
};

// The kind's array before the caller and the registry have their say.
std::vector<int32_t> valoresPorDefecto(Tipo tipo, const Defectos& defectos);

struct Lectura {
    std::vector<int32_t> propiedades; // always the kind's full length
    bool registro = false;            // the registry keys could be opened
};

// `primeraEntrada`: the first selection entry's words (page, property, driver and, from another view, its
// record). The compaction values shared by every kind are read, and written only where they are missing, so
// that what another kind stored stays. A stored list index outside its list reads as the default.
Lectura leerPropiedades(Tipo tipo, const Defectos& defectos, std::span<const int32_t> primeraEntrada);

// What the kind's settings dialog stores on OK, from the updated array. false when a value could not be
// written (the array stays updated).
bool escribirPropiedades(Tipo tipo, std::span<const int32_t> propiedades);

} // namespace fx::views::eventos

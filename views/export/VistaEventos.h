#pragma once
// The view of an event list that an event export writes: compacted within a hysteresis or raw, and the
// three-phase events or the events of each phase.

#include <cstdint>

class CListaEventos;

namespace fx::exportar {

void AplicarVista(CListaEventos& lista, int32_t histeresis_ms, bool compactar, bool trifasicos);

} // namespace fx::exportar

/*
 * Sets the hysteresis before compacting, which works within it, and computes three-phase events
 * last, from the list as compacted or raw.
 */
#include "views/export/VistaEventos.h"

#include "views/shared/CListaEventos.h"

namespace fx::exportar {

void AplicarVista(CListaEventos& lista, int32_t histeresis_ms, bool compactar, bool trifasicos) {
    lista.SetHisteresis(histeresis_ms);
    if (compactar)
        lista.Compactar();
    else
        lista.Descompactar();
    if (trifasicos) lista.CalcularTrifasicos();
    lista.Trifasico = trifasicos;
}

} // namespace fx::exportar

#pragma once
// The tolerance-curve export (kind 19): the events counted as inside (OK) or outside (Not OK) the ITIC or
// SEMI F47 curve, per phase, one line per interval of the grouping; a view's export gives the line of the
// interval it shows.

#include "views/export/TWExportarEventos.h"

namespace fx::exportar {

class TWMiExportarCBEMA : public TWExportarEventos {
public:
    static constexpr int kPalabras = 8;

    TWMiExportarCBEMA(const ContextoExportacion& contexto, fx::views::ColumnasSeries& columnas);

private:
    // Every event classified once, counted in the interval of its entry.
    void ClasificarEventos();
    void EscribirFichero();

    fx::tables::Conteo conteo_; // one row per interval, cells 0 OK and 1 Not OK
};

} // namespace fx::exportar

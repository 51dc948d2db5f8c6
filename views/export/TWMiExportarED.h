#pragma once
// The events-duration export (kind 11): per group of records (the whole selection, a month, week, day, hour or
// recording interval) one line with, for every duration interval of INTERVALS.FXR and every voltage band of
// UMBRALES.FXR, the events of the chosen phases whose duration and value fall into both; a view's export gives
// the line of the group it shows.

#include "views/export/TWExportarEventos.h"
#include "views/shared/FicherosFXR.h"

#include <vector>

namespace fx::exportar {

class TWMiExportarED : public TWExportarEventos {
public:
    static constexpr int kPalabras = 7;

    TWMiExportarED(const ContextoExportacion& contexto, fx::views::ColumnasSeries& columnas);

private:
    // Reads both parameter files, then counts every event once, in the group of its record.
    void ContarTabla();
    void EscribirFichero();

    std::vector<fx::views::fxr::Intervalo> intervalos_;
    std::vector<fx::views::fxr::Banda> bandas_;
    fx::tables::Conteo conteo_; // row group x bands + band, column interval
};

} // namespace fx::exportar

#pragma once
// The tolerance-curve export (kind 19): the events counted as inside (OK) or outside (Not OK) the ITIC or
// SEMI F47 curve, per phase, one line per interval of the grouping; a view's export gives the line of the
// interval it shows.

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "views/export/TWExportarGenerica.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/EventosRegistros.h"
#include "views/shared/IntervalosGrafica.h"
#include "views/tables/ConteoEventos.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fx::exportar {

class TWMiExportarCBEMA : public TWExportarGenerica {
public:
    static constexpr int kPalabras = 8;
    static constexpr int kFases = 3, kCompactar = 4, kHisteresis = 5, kSumar = 6, kCurva = 7;

    TWMiExportarCBEMA(const ContextoExportacion& contexto, fx::views::ColumnasSeries& columnas);

    // -1 / -2 step the level, 0-3 a calendar grouping, 4 none, 5 the file's intervals.
    void Agrupar(int nivel) override;

private:
    void CargarEntradas(fx::views::ColumnasSeries& c);
    void LeerPropiedades(const std::vector<int32_t>& estado);
    void CalcularFilasIntervalos();
    // Compacts and joins as the record says, then counts every event once, in the interval of its entry.
    void ClasificarEventos();
    std::string DameTituloIntervalo(int i) const;
    std::string DameTextoCelda(int intervalo, int celda) const;
    void EscribirFichero();

    fx::views::eventos::RegistrosEventos entradas_; // every column's entries, stably in time order
    std::vector<TTiempo> pares_;                    // the file's intervals, start and end
    std::vector<int32_t> definicion_;
    std::string NombreTitulo;
    TValorMultiple Configuracion; // value 0: the 8-word record
    TValorMultiple Fuentes;
    CListaEventos Eventos;
    int NivelAgrupacion = 4;
    std::optional<std::vector<fx::views::Limite>> FilasIntervalo;
    fx::tables::Conteo conteo_; // one row per interval, cells 0 OK and 1 Not OK
};

} // namespace fx::exportar

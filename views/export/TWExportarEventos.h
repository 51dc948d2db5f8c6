#pragma once
// What the events-duration and tolerance-curve exports share: the records of the event columns (one event
// each), the settings record of the view, the registry or the defaults, the grouping of the records into
// intervals and the intervals' titles, and the interval an event of the list belongs to.

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "views/export/TWExportarGenerica.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/EventosRegistros.h"
#include "views/shared/IntervalosGrafica.h"
#include "views/shared/ConteoEventos.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fx::exportar {

class TWExportarEventos : public TWExportarGenerica {
public:
    // Words of the settings record; the tolerance-curve record adds the curve.
    static constexpr int kFases = 3, kCompactar = 4, kHisteresis = 5, kSumar = 6, kCurva = 7;

    // -1 / -2 step the level, 0-3 a calendar grouping, 4 none, 5 the file's intervals.
    void Agrupar(int nivel) override;

protected:
    // Reads the columns (records in time order, stable across columns), the sources and the first column's
    // definition, makes the events, reads the settings record under `subclave` and groups as the view does
    // (or by the export object's answer).
    TWExportarEventos(const ContextoExportacion& contexto, fx::views::ColumnasSeries& c, const char* subclave,
                      bool curva);

    const int32_t* Registro() const;
    // Applies the record's view to the list, then hands every event of that view that lies in an interval to
    // `anotar`(event, interval): each event once, in the interval of its record.
    template <class F>
    void ContarEventos(F&& anotar);
    // The group's title in the Date column (quoted when needed) and the empty Time column after it.
    std::string DameTituloIntervalo(int i) const;
    // A cell of `conteo` with the decimal separator, quoted when it holds the field separator.
    std::string TextoCelda(const fx::tables::Conteo& conteo, int fila, int columna) const;

    fx::views::eventos::RegistrosEventos registros_;
    std::string NombreTitulo;
    CListaEventos Eventos;
    TValorMultiple Configuracion; // value 0: the settings record

private:
    void AplicarVistaRegistro();
    // The interval of a record (one before every record is the first's); -1 when none holds it.
    int IntervaloDe(int registro) const;
    void CargarRegistros(fx::views::ColumnasSeries& c);
    void LeerPropiedades(const std::vector<int32_t>& estado, const char* subclave, bool curva);

    std::vector<TTiempo> pares_; // the file's intervals, start and end
    std::vector<int32_t> definicion_;
    TValorMultiple Fuentes;
    int NivelAgrupacion = 4;
    std::optional<std::vector<fx::views::Limite>> FilasIntervalo;
};

template <class F>
void TWExportarEventos::ContarEventos(F&& anotar) {
    AplicarVistaRegistro();
    const fx::tables::UbicadorRegistros ubicador(registros_.tiempos, registros_.fases);
    const int n = static_cast<int>(Eventos.DameNumeroEventos());
    CEvento e;
    for (int k = 0; k < n; ++k) {
        if (!Eventos.DameEvento(k, e, false)) continue;
        const int i = FilasIntervalo ? IntervaloDe(ubicador.Registro(e.Inicio, e.Fase)) : 0;
        if (i >= 0) anotar(static_cast<const CEvento&>(e), i);
    }
}

} // namespace fx::exportar

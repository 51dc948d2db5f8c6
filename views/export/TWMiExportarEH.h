#pragma once
// The events-history exporter (kind 10): the events the events-history table would list, one line each with
// the start, the category, the duration and, in the field of the event's phase, the value with Vm and Va. A
// table window's export writes its page with its settings; the main program's asks for the settings and
// writes every event shown.

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"
#include "views/export/TWExportarGenerica.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/HistorialEventos.h"
#include "views/shared/IntervalosGrafica.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fx::exportar {

class TWMiExportarEH : public TWExportarGenerica {
public:
    TWMiExportarEH(const ContextoExportacion& contexto, fx::views::ColumnasSeries& columnas);

    // -1 / -2 step the level, 0-3 a calendar grouping, 4 none, 5 the file's intervals.
    void Agrupar(int nivel) override;

    const fx::views::historial::AjustesEH& DameAjustes() const { return ajustes_; }

    // The settings dialog over the settings list, with the recording's overvoltage, sag and interruption
    // levels: false when cancelled.
    static std::function<bool(TValorMultiple*, int32_t, int32_t, int32_t)> dialogoAjustes;

private:
    void CalcularPaginas();
    void EscribirFichero();

    std::vector<TTiempo> filas_; // the records' times
    std::vector<TTiempo> pares_; // the recording intervals, begin and end
    std::vector<int32_t> definicion_;
    CListaEventos lista_;
    fx::views::historial::AjustesEH ajustes_;
    int NivelAgrupacion = 4;
    std::optional<std::vector<fx::views::Limite>> paginas_;
};

std::unique_ptr<TWExportarGenerica> CrearExportadorEH(const ContextoExportacion& contexto,
                                                      fx::views::ColumnasSeries& columnas);

// The texts of this exporter and of its settings dialog, for Outmill's table.
const std::vector<fx::strings::Entry>& textosExportarEH();

} // namespace fx::exportar

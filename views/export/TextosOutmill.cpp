#include "views/export/TextosOutmill.h"

#include "views/export/TWMiExportarEH.h"
#include "views/shared/forms/TExpMenu.h"
#include "views/shared/forms/TWFlicker.h"
#include "views/shared/forms/TextosFiltros.h"

#include <algorithm>
#include <vector>

namespace fx::exportar {
namespace {

const fx::strings::Entry kTextos[] = {
    {kTextoNombre, "Outmill"},
    {kTextoAviso, "Warning"},
    {kTextoComandos, "Commands"},
    {1310, "&OK"},
    {1320, "&Cancel"},
    {kTextoFecha, "Date"},
    {kTextoHora, "Time"},
    {kTextoSemana, "Week"},
    {1757, "January"},
    {1758, "February"},
    {1759, "March"},
    {1760, "April"},
    {1761, "May"},
    {1762, "June"},
    {1763, "July"},
    {1764, "August"},
    {1765, "September"},
    {1766, "October"},
    {1767, "November"},
    {1768, "December"},
    {kFuncionSeleccionar, "LanzarViewerVARM(TVM*,DF*,SM*)"},
    {kTextoSinElementos, "There are not open elements to show"},
    {kTextoSelector, "Export selector"},
    {kTextoSinLensdock, "Imposible configure: It fails Lensdock.dll"},
    {kTextoOnda, "WAVE FORM"},
    {kTextoOndasCorriente, "CURRENT WAVE FORMS"},
    {kTextoNeutro, "Neutral current"},
    {kTextoFaseBase, "Phase 1"},
    {kTextoFaseBase + 1, "Phase 2"},
    {kTextoFaseBase + 2, "Phase 3"},
    {kTextoTension, "Voltage"},
    {kTextoCorriente, "Current"},
    {kTextoTHD, "THD"},
    {kTextoRMS, "RMS"},
    {kTextoDesde, "From"},
    {kTextoHasta, "To"},
    {kTextoLista, "List"},
    {kTextoMilisegundos, "Miliseconds"},
    {kTextosNiveles, "Incompatible thresholds"},
    {kTextosNiveles + 1, "Thresholds (Overvoltage; Sag; Interruption)"},
    {kTextosNiveles + 2, "Overvoltage level"},
    {kTextosNiveles + 3, "Sag level"},
    {kTextosNiveles + 4, "Interruption level"},
    {kTextosNiveles + 5, "New threshold"},
    {kTextoVariables, "Export standard variables to..."},
    {kTextoFiltro, "Text file (*.txt *.TXT)"},
    {kTextoFlicker, "Export flicker variables to..."},
    {kTextoPeriodoNulo, "The recording period of %1 is 0: its Plt cannot be computed"},
    {kTextoNoEscrito, "The file %1 could not be written: %2"},
    {kTextoIncompleto, "The data of %1 are incomplete: nothing was exported"},
};

} // namespace

const fx::strings::Table& textosOutmill() {
    // The format and Plt dialogs' texts join those of this library that it does not share.
    static const std::vector<fx::strings::Entry> entradas = [] {
        std::vector<fx::strings::Entry> e(std::begin(kTextos), std::end(kTextos));
        for (const auto* dialogo : {&fx::views::textosExpMenu(), &fx::views::textosFlicker(), &textosExportarEH()})
            for (const fx::strings::Entry& x : *dialogo)
                if (std::none_of(e.begin(), e.end(), [&](const auto& y) { return y.id == x.id; }))
                    e.push_back(x);
        return e;
    }();
    static const fx::strings::Table tabla("Outmill.qlx", entradas.data(), entradas.size());
    return tabla;
}

} // namespace fx::exportar

// The shared dialogs placed here (the levels dialog) take their texts from Outmill's table.
const fx::strings::Table& fx::views::textosLibreria() {
    return fx::exportar::textosOutmill();
}

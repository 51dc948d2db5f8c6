#include "views/export/TextosOutmill.h"

#include "views/export/TWMiExportarEH.h"
#include "views/shared/forms/TExpMenu.h"
#include "views/shared/forms/TWFlicker.h"
#include "views/shared/forms/TextosFiltros.h"
#include "views/shared/eventsettings/TextosTablas.h"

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
    {1709, "Sag"},
    {1710, "Overvoltage"},
    {1711, "Interruption"},
    {1712, "Ok"},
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
    {kTextosNivel, "Months"},
    {kTextosNivel + 1, "Weeks"},
    {kTextosNivel + 2, "Days"},
    {kTextosNivel + 3, "Hours"},
    {kTextosNivel + 4, "No group"},
    {kTextosNivel + 6, "Default"},
    {kTextoTension, "Voltage"},
    {kTextoCorriente, "Current"},
    {kTextoTHD, "THD"},
    {50013, "HARMONICS"},
    {50066, "CURRENT HARMONICS"},
    {50068, "INTERHARMONICS"},
    {50405, "Fundamental"},
    {50407, "Harmonic"},
    {kTextoRMS, "RMS"},
    {50560, "ms"},
    {50574, "s"},
    {50575, "min"},
    {50576, "h"},
    {kTextoFaseEvento, "Phase 1"},
    {kTextoFaseEvento + 1, "Phase 2"},
    {kTextoFaseEvento + 2, "Phase 3"},
    {kTextoDesde, "From"},
    {kTextoHasta, "To"},
    {kTextoLista, "List"},
    {kTextoMilisegundos, "Miliseconds"},
    {62166, "Curves"},
    {62167, "CBEMA"},
    {62168, "ITIC/CBEMA"},
    {62169, "SEMI F47"},
    {62170, "OK events"},
    {62171, "Not OK events"},
    {62172, "Setup for event curves"},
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
    // The events-duration export's dialog words this check as its bands read: the lower value first.
    {45008, "There are one or more incorrect thresholds. First value must be lower than second value."},
};

} // namespace

const fx::strings::Table& textosOutmill() {
    // The dialogs' texts join those of this library that it does not share.
    static const std::vector<fx::strings::Entry> entradas = [] {
        std::vector<fx::strings::Entry> e(std::begin(kTextos), std::end(kTextos));
        auto juntar = [&](auto&& dialogo) {
            for (const fx::strings::Entry& x : dialogo)
                if (std::none_of(e.begin(), e.end(), [&](const auto& y) { return y.id == x.id; }))
                    e.push_back(x);
        };
        juntar(fx::views::textosExpMenu());
        juntar(fx::views::textosFlicker());
        // The events-history export's category names are this library's own: before the tables' texts, which
        // give some of those ids to the curve names of their dialogs (the export dialogs set their own captions).
        juntar(textosExportarEH());
        // The event exports' settings dialogs are the event tables' dialogs.
        juntar(fx::views::eventos::textosAjustesTablas());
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

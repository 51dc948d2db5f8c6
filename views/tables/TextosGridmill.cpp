/*
 * Gathers the numbered texts of Gridmill.qlx into one lookup table. The fixed list of the module's
 * own texts is joined at run time with four groups supplied by the shared settings, paging and
 * colour code. The first call to the accessor builds the merged list and then the table over it;
 * later calls return the same object. Callers reach a text by its number, through the header's
 * constants or a plain literal.
 */
#include "views/tables/TextosGridmill.h"

#include "views/shared/TextosPropiedades.h"
#include "views/shared/eventsettings/TextosTablas.h"

#include <vector>

namespace fx::tables {
namespace {

// The rows are grouped by use, not sorted by number: 1300 comes after 63243. Numbers written as a
// base plus an offset form a run, so kTextosNiveles (63238) covers 63238 to 63243, and moving the
// base moves all six. The two kFuncion rows hold function signatures, not wording for the screen.
const fx::strings::Entry kPropios[] = {
    {kTextoNombre, "Gridmill"},
    {kTextoAviso, "Warning"},
    {kTextoError, "Error"},
    {kTextoNoEscrito, "Cannot write the file"},
    {1752, "Week"},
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
    {kFuncionConfigurar, "configurar1Click(TObject*)"},
    {30001, "&Print"},
    {30002, "&Configure"},
    {30003, "&Export to BMP"},
    {30004, "Clip&board"},
    {30009, "&See Toolbar"},
    {30010, "&Graph"},
    {kTextoConfigurador, "Setup list"},
    {kTextoSinElementos, "There are not open elements to show"},
    {kTextoEjes, "It was exceeded maximum number of axis\nIt will distribute data in so many graphics as to be "
                 "wanting"},
    {kTextoSelector, "List selector"},
    {kFuncionSeleccionar, "LanzarViewerVARM(TVM*,DF*,SM*)"},
    {kTextoDescripcion, "Description"},
    {kTextosNiveles, "Incompatible thresholds"},
    {kTextosNiveles + 1, "Thresholds (Overvoltage; Sag; Interruption)"},
    {kTextosNiveles + 2, "Overvoltage level"},
    {kTextosNiveles + 3, "Sag level"},
    {kTextosNiveles + 4, "Interruption level"},
    {kTextosNiveles + 5, "New threshold"},
    {1300, "Commands"},
    {1310, "&OK"},
    {50063, "Group by"},
    {62027, "Large step"},
    {1320, "&Cancel"},
    {kTextoYaExiste, "File already exists\nDo tou want to replace it?"},
    {kTextoSinLensdock, "Imposible configure: It fails Lensdock.dll"},
    {50058, "Months"},
    {50059, "Weeks"},
    {50060, "Days"},
    {50061, "Hours"},
    {50062, "No group"},
    {50064, "Default"},
    {kTextoPalabraTHD, "THD"},
    {50013, "HARMONICS"},
    {50066, "CURRENT HARMONICS"},
    {50068, "INTERHARMONICS"},
    {50405, "Fundamental"},
    {50407, "Harmonic"},
    {34009, "Interval"},
    {50014, "WAVE FORM"},
    {50067, "CURRENT WAVE FORMS"},
    {50200, "Voltage"},
    {50212, "Current"},
    {50227, "Neutral current"},
    {62007, "miliseconds"},
    {kTextoPalabraRMS, "RMS"},
    {kTextoDividir, "Divide by"},
    {kTextoFechaMuestra, "Date of sample"},
    {62002, "From"},
    {62003, "To"},
    // The event-count tables.
    {50560, "ms"},
    {50574, "s"},
    {50575, "min"},
    {50576, "h"},
    {62141, "Events compacted using hysteresis"},
    {62142, "Events not compacted"},
    {62143, "Displayed data"},
    {62162, "Curve"},
    {62166, "OK events"},
    {62167, "No OK events"},
    {62015, "Export to BMP"},
    {62016, "Export to clipboard"},
    {62017, "Setup"},
    {62018, "Previous interval"},
    {62019, "Next interval"},
    {62020, "Group by"},
    {62025, "Fast go back"},
    {62026, "Fast go forward"},
    {kTextoLista, "List"},
    {62030, "Export to TXT"},
    {63037, "Graphics"},
    // The Plt, leakage and TES tables.
    {30007, "&Properties"},
    {60028, "Phase 1"},
    {60029, "Phase 2"},
    {60030, "Phase 3"},
    {1709, "Sag"},
    {1710, "Overvoltage"},
    {1711, "Interruption"},
    {1712, "Ok"},
    // The events-history table.
    {60026, "Event"},
    {60027, "Duration"},
    {62157, "Overvoltages"},
    {62158, "Sags"},
    {62159, "Interruptions"},
    {62160, "Filtered"},
};

} // namespace

// Both statics are initialised once, on first use, and C++ makes concurrent first callers wait
// until that is done.
const fx::strings::Table& textosGridmill() {
    // The entries outlive the table, which may keep them.
    static const std::vector<fx::strings::Entry> entradas = [] {
        // The module's own rows come first and the shared groups follow in the order listed below.
        // Nothing here sorts or drops duplicates, so a number present in two groups stays in the
        // list twice.
        std::vector<fx::strings::Entry> e(std::begin(kPropios), std::end(kPropios));
        // The braced list compiles only while all four functions yield the same type; a group of
        // another type needs its own insert.
        for (auto parte : {fx::views::eventos::textosAjustesTablas(), fx::views::textosPaginasVista(),
                           fx::views::textosColores(), fx::views::textosColoresVentana()})
            e.insert(e.end(), parte.begin(), parte.end());
        return e;
    }();
    // Must stay below entradas: it takes the pointer and count of the finished vector, and statics
    // are destroyed in reverse order, so the table goes first.
    static const fx::strings::Table tabla("Gridmill.qlx", entradas.data(), entradas.size());
    return tabla;
}

} // namespace fx::tables

/*
 * Supplies the English texts, by numeric id, that the table dialogs look up, such as the levels
 * and view boxes of TWConfigurarTablaEH and the labels of TWConfigurarTablaTES. It is a constant
 * array handed out as a span, with nothing put together at run time.
 */
#include "views/shared/eventsettings/TextosTablas.h"

#include "views/shared/eventsettings/TextosEventos.h"

namespace fx::views::eventos {

namespace {
// The dialogs ask for these ids by number, so an id may not change here alone: kTextosVistas
// relies on 62149 to 62155 and 62161. The marks %1 and %2 must stay in a reworded text, as they
// take the file and the reason; the & in a button text marks its shortcut letter.
const fx::strings::Entry kTextos[] = {
    {kTextoAviso, "Warning"},
    {kTextoNoGuardado, "The settings could not be saved: they hold for this window until it closes."},
    {kNoEscritos, "The file %1 could not be written: %2"},
    {1310, "&OK"},
    {1320, "&Cancel"},
    {33006, "&New"},
    {33007, "&Modify"},
    {33008, "&Delete"},
    {34014, "Show"},
    {45003, "Error reading intervals file. No intervals loaded."},
    {45004, "There aren't intervals. At least one is required."},
    {45005, "There are one or more incorrect intervals. First value must be lower than second value."},
    {45006,
     "Two or more consecutive intervals are incompatible. Every interval must be greater than previous "
     "interval."},
    {45007, "There is no defived thresholds"},
    {45008, "There are one or more incorrect thresholds. Second value must be lower than first value."},
    {45009,
     "Two or more consecutive thresholds are incompatible. Every threshold must be greater than previous "
     "threshold."},
    {50100, "Phase 1"},
    {50101, "Phase 2"},
    {50102, "Phase 3"},
    {50103, "Phase III"},
    {60035, "Time hysteresis (ms)"},
    {62002, "From"},
    {62003, "To"},
    {62022, "Properties"},
    {62101, "Thresholds filter"},
    {62115, "Compact"},
    {62129, "Properties for events duration table"},
    {62130, "Compact using hysteresis (ms)"},
    {62131, "Intervals"},
    {62132, "Miliseconds"},
    {62133, "Seconds"},
    {62134, "Minutes"},
    {62135, "Hours"},
    {62136, "Days"},
    {62138, "Phase 1,2,3"},
    {62139, "Phase 1 + 2 + 3"},
    {62140, "&Default"},
    {62144, "Add durations"},
    {62145, "Properties for events historic list"},
    {62146, "Overvoltage level"},
    {62147, "Sag level"},
    {62148, "Interruption level"},
    {62149, "See overvoltages"},
    {62150, "See sags"},
    {62151, "See interruptions"},
    {62152, "See filtered events"},
    {62153, "See L1 events"},
    {62154, "See L2 events"},
    {62155, "See L3 events"},
    {62156, "View"},
    {62161, "See triphasic events"},
    {62163, "ITIC/CBEMA"},
    {62164, "CBEMA"},
    {62165, "SEMI F47"},
    {62168, "Properties for event curves"},
    {62169, "Curves"},
};
} // namespace

// The span points at the array itself, which has static storage, and takes its length from it, so
// a new entry needs no count.
std::span<const fx::strings::Entry> textosAjustesTablas() {
    return kTextos;
}

} // namespace fx::views::eventos

/*
 * Holds English texts by numeric id and hands them out as one list with the shared line-type and
 * colour names added. The list is put together on the first call and reused by later ones.
 */
#include "views/shared/eventsettings/TextosEventos.h"

#include "views/shared/TextosPropiedades.h"

#include <iterator>
#include <vector>

namespace fx::views::eventos {

namespace {
// An id has its meaning only within its own plug-in's table: 62150 is a curves caption here and
// "See sags" in TextosTablas.cpp, so joining the two lists would make ids clash.
const fx::strings::Entry kTextos[] = {
    {kTextoAviso, "Warning"},
    {kTextoNoGuardado, "The settings could not be saved: they hold for this window until it closes."},
    {1310, "&OK"},
    {1320, "&Cancel"},
    {60035, "Time hysteresis (ms)"},
    {62022, "Properties"},
    {62100, "Properties for events historic graph"},
    {62101, "Thresholds filter"},
    {62102, "Phases"},
    {62103, "See overvoltage"},
    {62104, "See sag"},
    {62105, "See interruption"},
    {62106, "Threshold (%)"},
    {62107, "Line type"},
    {62108, "Line color"},
    {62109, "Dot type"},
    {62110, "Dot color"},
    {62111, "Paint phase 1"},
    {62112, "Paint phase 2"},
    {62113, "Paint phase 3"},
    {62114, "See durations"},
    {62115, "Compact"},
    // Dot types, in list order.
    {62116, "Rudo"},
    {62117, "Cross"},
    {62118, "Dot"},
    {62119, "Solid dot"},
    {62120, "Square"},
    {62121, "Solid square"},
    {62122, "Diamond"},
    {62123, "Solid diamond"},
    {62124, "Up triangle"},
    {62125, "Up solid triangle"},
    {62126, "Down triangle"},
    {62127, "Down solid triangle"},
    {62130, "Compact using hist\xC3\xA9resis (ms)"},
    {62144, "See III-phase events"},
    {62145, "Paint phase III"},
    {62150, "Setup for events curves representation"},
    {62151, "Curves"},
    {62152, "CBEMA"},
    {62153, "ITIC/CBEMA"},
    {62154, "SEMI F47"},
    {62155, "See OK events"},
    {62156, "See not OK events"},
};
} // namespace

std::span<const fx::strings::Entry> textosAjustesEventos() {
    // With the colour and line-type names of the shared property texts.
    static const std::vector<fx::strings::Entry> entradas = [] {
        // Copied because the shared names come from other spans and the one span returned needs
        // contiguous entries.
        std::vector<fx::strings::Entry> e(std::begin(kTextos), std::end(kTextos));
        for (auto parte : {fx::views::textosTiposLinea(), fx::views::textosColores()})
            e.insert(e.end(), parte.begin(), parte.end());
        return e;
    }();
    // The vector is static and unchanged after its first build, so a span returned earlier stays
    // valid through later calls.
    return entradas;
}

} // namespace fx::views::eventos

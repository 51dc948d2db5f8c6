#include "views/shared/eventsettings/TextosEventos.h"

namespace fx::views::eventos {

namespace {
const fx::strings::Entry kTextos[] = {
    {kTextoAviso, "Warning"},
    {kTextoNoGuardado, "The settings could not be saved: they hold for this window until it closes."},
    {1310, "&OK"},
    {1320, "&Cancel"},
    // Line types, in list order: 50044, 50047-50050, 50046.
    {50044, "Thin"},
    {50046, "Solid"},
    {50047, "Dashed"},
    {50048, "Dotted"},
    {50049, "Dash-Dot"},
    {50050, "Dash-Dot-Dot"},
    // Colours, in list order: 50027-50033, 50035-50043, 50034.
    {50027, "Black"},
    {50028, "Red"},
    {50029, "Green"},
    {50030, "Blue"},
    {50031, "Dark Gray"},
    {50032, "Gray"},
    {50033, "Light Gray"},
    {50034, "White"},
    {50035, "Yellow"},
    {50036, "Purple"},
    {50037, "Light Blue"},
    {50038, "Dark Purple"},
    {50039, "Dark Green"},
    {50040, "Dark Light Blue"},
    {50041, "Dark Yellow"},
    {50042, "Dark Red"},
    {50043, "Dark Blue"},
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
    return kTextos;
}

} // namespace fx::views::eventos

/*
 * Holds the main program's English texts by number and serves them, joined with the framework's
 * error texts, as one string table. The numbers are the link to the rest of the program: the
 * constants in txt repeat some of them, so a number changed here has to change there too. Some
 * texts carry syntax that a translation or rewording must keep: an ampersand marks the access key
 * of a menu entry or button (the s in "Mo&saic"), and the bar in "All Files (*.*)|*.*" parts the
 * shown name from the pattern.
 */
#include "main/textos.h"

#include "framework/driver/TextosComunes.h"
#include "platform/strings.h"

#include <vector>

namespace fx::fluxara {

namespace {
// The program's own texts; the framework's common error texts and the exception display's join them.
const std::initializer_list<fx::strings::Entry> kTextos = {
    {300, "Error"},
    {400, "Warning"},
    {1310, "&OK"},
    {1320, "&Cancel"},
    {1500, "Files"},
    {1707, "Communications Module"},

    // The units and decimals dialog.
    {50200, "Voltage"},
    {50203, "Current"},
    {50206, "Active power"},
    {50220, "Reactive power"},
    {50221, "Active energy"},
    {50222, "Reactive energy"},
    {50227, "Neutral current"},
    {50510, "Apparent Power"},
    {50515, "uV"}, {50516, "mV"}, {50517, "V"}, {50518, "kV"}, {50519, "MV"},
    {50520, "uA"}, {50521, "mA"}, {50522, "A"}, {50523, "kA"}, {50524, "MA"},
    {50525, "uW"}, {50526, "mW"}, {50527, "W"}, {50528, "kW"}, {50529, "MW"},
    {50530, "uvar"}, {50531, "mvar"}, {50532, "var"}, {50533, "kvar"}, {50534, "Mvar"},
    {50535, "uVA"}, {50536, "mVA"}, {50537, "VA"}, {50538, "kVA"}, {50539, "MVA"},
    {50540, "uWh"}, {50541, "mWh"}, {50542, "Wh"}, {50543, "kWh"}, {50544, "MWh"},
    {50545, "uvarh"}, {50546, "mvarh"}, {50547, "varh"}, {50548, "kvarh"}, {50549, "Mvarh"},
    {61042, "By default"},
    {61044, "THD - RMS"},
    {61045, "d - Fundamental"},
    {61046, "Total harmonic distorsion"},
    {61047, "Units and decimals visualization"},
    {61048, "Unit"},
    {61049, "Decimals"},

    {61004, "Invalid extension"},
    {61006, "Software for Electrical Network Analysis"},
    {61007, "You must restart all programs before the changes can take effect\nDo you want to restart it now?"},
    {61021, "FluxaraEng.hlp"},
    {61022, "All Files (*.*)|*.*"},
    {61041, "About"},
    {61043, "Portable devices"},
    {61050, "&Units and decimals"},

    // The start wizard and the folder dialog.
    {61051, "New data found"},
    {61052, "You have new data available in the environment to analyze. What do you want to do?"},
    {61053, "Don't show this dialog in the future"},
    {61054, "You can make great graphs with a powerful graphics engine"},
    {61055, "You can print the active window now. Be sure unless one window is available"},
    {61056, "You can make great register to register tables with a powerful tables engine"},
    {61057, "You can analyze energy variables available in environment"},
    {61058, "Great and powerful quality engine to study voltage, flicker, harmonics and imbalance quality"},
    {61059, "Export environment data to text file compatible with excel, word, etc"},
    {61060, "You can make powerful variable lists with a great lists engine"},
    {61061, "Manage al data available in the environment"},
    {61062, "Maximum number of opened files exceeded"},
    {61063, "&Discard incomplete registers"},
    {61064, "&Export folder"},
    {61080, "The help file is not installed:"},
    {61065, "Select folder"},

    // Menus, tool bar and context menu.
    {63000, "&Files"},
    {63001, "&Graphics"},
    {63002, "&Help"},
    {63003, "&Language"},
    {63005, "List &Files"},
    {63006, "&Minimize All"},
    {63007, "&Graphics"},
    {63008, "&Configure"},
    {63009, "&Print"},
    {63012, "&Table"},
    {63013, "Mo&saic"},
    {63014, "Expor&t File"},
    {63015, "&Exit"},
    {63018, "&Windows"},
    {63020, "&Cascade"},
    {63022, "&Organize Icons"},
    {63023, "&About"},
    {63024, "&Open File"},
    {63025, "&Open"},
    {63026, "Open"},
    {63029, "Export File"},
    {63031, "Use system language"},
    {63032, "Specify the language"},
    {63034, "C&lose All"},
    {63035, "&ToolBar"},
    {63036, "Tables"},
    {63037, "Graphics"},
    {63039, "&Energy"},
    {63040, "Energy"},
    {63042, "&Quality"},
    {63043, "Quality"},
    {63044, "Print"},
    {63045, "File list"},
    {63046, "Language"},
    {63049, "&Lists"},
    {63050, "Lists"},
    {63053, "&Export to DBF"},
    {63054, "&Last opened files"},
    {63056, "Export"},
};
} // namespace

// Builds the table on the first call and returns that same object on each later one, so a caller
// may keep the reference while the program runs. C++ guards the set-up of local statics, so two
// threads making the first call at once still build it once.
const fx::strings::Table& textos() {
    // The joined list has to be static as well, because the table below is built from a pointer
    // into it. A plain local vector would be gone after the first call. Declared before the table,
    // it is also destroyed after it, and being const it never moves its entries.
    static const std::vector<fx::strings::Entry> entradas = fx::driver::withExceptionTexts(kTextos);
    // The count is that of the joined list, not of kTextos, so that the added error texts are
    // covered too.
    static const fx::strings::Table tabla("fluxara", entradas.data(), entradas.size());
    return tabla;
}

} // namespace fx::fluxara

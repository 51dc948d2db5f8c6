/*
 * Builds the table window's string table from two sources: the entries listed here and those of
 * the shared menu and range dialogs. The merge runs once, on the first call, and later calls
 * answer the same table by reference. An identifier ends up in the merged list once, so a text
 * changed here takes effect even if the shared list has its own.
 */
#include "views/flat/TextosChartsheet.h"

#include "platform/strings.h"
#include "views/shared/forms/TextosMenuRang.h"

#include <set>
#include <vector>

namespace {

const fx::strings::Entry kTextos[] = {
    {0, "Chartsheet"},
    {300, "Error"},
    {400, "Warning"},
    {1300, "Commands"},
    {1310, "&OK"},
    {1320, "&Cancel"},
    {1384, "Date"},
    {1392, "Select data"},
    {1510, "Printer"},
    {1511, "Headers"},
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
    {20001, "configurar1Click(TObject*)"},
    {30002, "&Configure"},
    {30739, "Cannot write the file"},
    {45002, "Imposible configure: It fails Lensdock.dll"},
    {50000, "Description"},
    {50008, "General"},
    {50009, "Subtitle"},
    {60000, "Table occupies more than a page. Do you want print it?"},
    {60004, "You must choose a file"},
    {60006, "&Print"},
    {60007, "DLL not found"},
    {60019, "Select one table:"},
    {60020, "The file exists. Do you want to delete it?"},
    {60021, "&Export to BMP"},
    {60022, "Clip&board"},
    {60023, "There is not any element to show"},
    {60026, "Event"},
    {60031, "Header"},
    {60032, "Property"},
    {60033, "Value"},
    {60037, "Rate"},
    {60038, "Active Power"},
    {60039, "Aparent Power"},
    {60040, "Current"},
    {62002, "From"},
    {62003, "To"},
    {62006, "Reg"},
};

} // namespace

// The table's own texts, then those of the shared dialogs it opens (its own hold where both have one).
const fx::strings::Table& fx::flat::textosChartsheet() {
    // The merged entries are static like the table and are not changed after they are built, so
    // the pointer handed to the table stays valid for its whole life. They are declared first
    // because the table is built from them.
    static const std::vector<fx::strings::Entry> entradas = [] {
        std::vector<fx::strings::Entry> v(std::begin(kTextos), std::end(kTextos));
        std::set<int32_t> vistos;
        for (const fx::strings::Entry& e : v)
            vistos.insert(e.id);
        // insert() answers false in second for an identifier already seen. If the shared list also
        // has 400, the "Warning" above stays and the shared entry is dropped, as is a repeat
        // within the shared list.
        for (const fx::strings::Entry& e : fx::views::textosMenuRang())
            if (vistos.insert(e.id).second) v.push_back(e);
        return v;
    }();
    static const fx::strings::Table t("Chartsheet.qlx", entradas.data(), entradas.size());
    return t;
}

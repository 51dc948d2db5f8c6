/*
 * Supplies the DBF export's dialogs and messages with their texts from one table, built on the
 * first call and shared afterwards.
 */
#include "views/flat/TextosXbasepump.h"

#include "platform/strings.h"

namespace {

// 52114 has to keep both %d and %s, which BAceptarClick replaces with the table count and the
// folder. 52106 serves as a column heading and as a label.
const fx::strings::Entry kTextos[] = {
    {0, "Xbasepump"},
    {400, "Warning"},
    {1310, "&OK"},
    {1320, "&Cancel"},
    {22022, "Information"},
    {50525, "uW"},
    {50526, "mW"},
    {50527, "W"},
    {50528, "kW"},
    {50529, "MW"},
    {52101, "Export to DBF"},
    {52102, "&Export"},
    {52103, "File"},
    {52104, "From"},
    {52105, "To"},
    {52106, "Files"},
    {52107, "Export to DBF files list"},
    {52109, "Target folder"},
    {52110, "There are no files to export to DBF"},
    {52111, "File '%s' already exists. Overwrite?"},
    {52112, "Select file identifier and target folder"},
    {52113, "You must select a file to export"},
    {52114, "Export to DBF done. Tables written: %d\nFolder: %s"},
    {63019, "&Close"},
};

} // namespace

const fx::strings::Table& fx::flat::textosXbasepump() {
    static const fx::strings::Table t("Xbasepump.qlx", kTextos);
    return t;
}

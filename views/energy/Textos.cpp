/*
 * Builds the string table of the energy view, a list of number and English text pairs registered
 * under the name "Joulebook.qlx". The view's own entries come first, the property texts shared
 * with other views are appended, and the joined list is handed to the table as a pointer and a
 * size. Each stage is a function-local static, so it is built on the first request and reused by
 * later ones.
 */
#include "views/energy/Textos.h"

#include "platform/strings.h"
#include "views/shared/TextosPropiedades.h"

#include <vector>

namespace {

// The numbers are keys, so a text can be reworded but renumbering breaks whoever asks for it. Some
// form runs: month m is at 1756 + m (March, 1756 + 3 = 1759), and each reactive unit lies 5 above
// its active one (kWh 50543, kvarh 50548). An & marks the next letter as the shortcut key.
const std::vector<fx::strings::Entry>& propias() {
    static const std::vector<fx::strings::Entry> e = {
        {0, "Plotmill"},
        {300, "Error"},
        {400, "Warning"},
        {1300, "Commands"},
        {1310, "&OK"},
        {1320, "&Cancel"},
        {1400, "true"},
        {1401, "false"},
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
        {20000, "TWMiGraphic (constructer)"},
        {20001, "configurar1Click(TObject*)"},
        {20003, "TGrafica(ServidorMonitores*,DrivFlex*)"},
        {30001, "&Print"},
        {30002, "&Configure"},
        {30003, "&Export to BMP"},
        {30004, "Clip&board"},
        {30500, "Joulebook"},
        {30501, "Energy"},
        {30502, "Selected variables"},
        {30503, "Type"},
        {30504, "File"},
        {30505, "A&dd"},
        {30506, "&Erase"},
        {30507, "All variables are selected"},
        {30508, "Add new variables"},
        {30509, "Files"},
        {30510, "Variables of file: "},
        {30524, "Hours"},
        {30525, "Days"},
        {30526, "Months"},
        {30527, "Years"},
        {30739, "Cannot write the file"},
        {40001, "There are not open elements to show"},
        {40004, "Graph Configurator"},
        {40006, "File already exists\nDo tou want to replace it?"},
        {45000, "Imposible making a graphic: It fails Pegrap32.dll"},
        {45001, "I can not create a graphic"},
        {45002, "Imposible configure: It fails Lensdock.dll"},
        {50000, "Description"},
        {50001, "MULTIGRAPHIC"},
        {50019, "Unit of energy"},
        {50058, "Months"},
        {50060, "Days"},
        {50061, "Hours"},
        {50063, "Group by"},
        {50069, "Years"},
        {50070, "&Group by"},
        {50540, "uWh"},
        {50541, "mWh"},
        {50542, "Wh"},
        {50543, "kWh"},
        {50544, "MWh"},
        {50545, "uvarh"},
        {50546, "mvarh"},
        {50547, "varh"},
        {50548, "kvarh"},
        {50549, "Mvarh"},
        {62001, "Act"},
        {62002, "From"},
        {62003, "To"},
        {62004, "Maximum"},
        {62005, "Minimum"},
        {62009, "Selected Variable: "},
        {62015, "Export to BMP"},
        {62016, "Export to clipboard"},
        {62017, "Setup"},
        {62018, "Previous interval"},
        {62019, "Next interval"},
        {62025, "Fast go back"},
        {62026, "Fast go forward"},
        {62027, "Large step"},
    };
    return e;
}

// With the shared property texts.
const std::vector<fx::strings::Entry>& entradas() {
    // The lambda runs once; afterwards the vector stays unchanged, so its data pointer remains
    // valid.
    static const std::vector<fx::strings::Entry> e = [] {
        std::vector<fx::strings::Entry> v = propias();
        // The braced list compiles only while all the functions return the same type. Parts are
        // appended in this order without sorting or duplicate checks, so a number used in two
        // parts would appear twice.
        for (auto parte : {fx::views::textosPaginasVista(), fx::views::textosPaginasGrafica(), fx::views::textosColores(),
                           fx::views::textosTiposLinea(), fx::views::textosColoresVentana(), fx::views::textosFuentes()})
            v.insert(v.end(), parte.begin(), parte.end());
        return v;
    }();
    return e;
}

} // namespace

const fx::strings::Table& fx::energia::textos() {
    // entradas() finishes its static before this one is constructed, so the entries are destroyed
    // after the table at exit.
    static const fx::strings::Table t("Joulebook.qlx", entradas().data(), entradas().size());
    return t;
}

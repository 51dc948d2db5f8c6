/*
 * Gathers the texts of several sources into one string table looked up by number. Each source is
 * kept as a span in one shared state; registrarTextos adds spans to it, and textosPlotmill
 * flattens them into a single list at its first call, then hands out the same table ever after.
 * Registrations must therefore come before that first call: a span added later stays in the list
 * of sources but does not enter the table.
 */
#include "views/graphs/TextosPlotmill.h"

#include "views/shared/TextosPropiedades.h"

#include <memory>
#include <set>
#include <vector>

namespace fx::graphs {
namespace {

const fx::strings::Entry kPropios[] = {
    {kTextoNombre, "Plotmill"},
    {kTextoAviso, "Warning"},
    {kTextoError, "Error"},
    {kTextoNoEscrito, "Cannot write the file"},
    {kTextoSinElementos, "There are not open elements to show"},
    {kTextoEjes, "It was exceeded maximum number of axis\nIt will distribute data in so many graphics as to be "
                 "wanting"},
    {kTextoSelector, "Graph Selector"},
    {kTextoSinLensdock, "Imposible configure: It fails Lensdock.dll"},
    {kFuncionSeleccionar, "LanzarViewerVARM(TVM*,DF*,SM*)"},
    {kFuncionConstructor, "TGrafica(ServidorMonitores*,DrivFlex*)"},
    {kTextoDescripcion, "Description"},
    {kTextosNiveles, "Incompatible thresholds"},
    {kTextosNiveles + 1, "Thresholds (Overvoltage; Sag; Interruption)"},
    {kTextosNiveles + 2, "Overvoltage level"},
    {kTextosNiveles + 3, "Sag level"},
    {kTextosNiveles + 4, "Interruption level"},
    {kTextosNiveles + 5, "New threshold"},
    {1310, "&OK"},
    // The property pages.
    {1300, "Commands"},
    {1320, "&Cancel"},
    {1400, "true"},
    {1401, "false"},
    {50063, "Group by"},
    {62027, "Large step"},
    // The chart windows.
    {20000, "TWMiGraphic (constructer)"},
    {20001, "configurar1Click(TObject*)"},
    {30000, "&Zoom out"},
    {30001, "&Print"},
    {30002, "&Configure"},
    {30003, "&Export to BMP"},
    {30004, "Clip&board"},
    {30007, "&Properties"},
    {30008, "&Last zoom"},
    {30009, "Lis&t"},
    {30010, "&See Toolbar"},
    {30011, "&Export to TXT"},
    {40004, "Graph Configurator"},
    {40006, "File already exists\nDo tou want to replace it?"},
    {45000, "Imposible making a graphic: It fails Pegrap32.dll"},
    {45001, "I can not create a graphic"},
    {50001, "MULTIGRAPHIC"},
    {50058, "Months"},
    {50059, "Weeks"},
    {50060, "Days"},
    {50061, "Hours"},
    {50062, "No group"},
    {50064, "Default"},
    {50068, "Divide by"},
    {62000, "Date of sample"},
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
    {62020, "Group by"},
    {62021, "Zoom out"},
    {62022, "Properties"},
    {62025, "Fast go back"},
    {62026, "Fast go forward"},
    {62028, "Last zoom"},
    {62029, "List"},
    {62032, "Export to TXT"},
};

// The spans do not own their entries, so a registered array has to stay alive at least until the
// table is built.
struct Estado {
    // The order here is the order of precedence: kPropios comes first, so its texts win over an
    // equal identifier in the shared pages or in a registered family.
    std::vector<std::span<const fx::strings::Entry>> partes{std::span(kPropios), fx::views::textosPaginasVista(),
                                                            fx::views::textosPaginasGrafica(),
                                                            fx::views::textosColores(),
                                                            fx::views::textosTiposLinea(),
                                                            fx::views::textosColoresVentana(),
                                                            fx::views::textosFuentes()};
    std::unique_ptr<fx::strings::Table> tabla;
    // The merged entries the table is built from; filled once and not changed afterwards, since
    // the table receives a pointer into this vector.
    std::vector<fx::strings::Entry> entradas;
};

// A static inside the function is constructed at the first call, so registrations made during
// static initialization find it ready whatever the order of the source files.
Estado& estado() {
    static Estado e;
    return e;
}

} // namespace

void registrarTextos(std::span<const fx::strings::Entry> textos) {
    // A family registers its texts with each of its kinds.
    auto& partes = estado().partes;
    // Sameness is judged by address and length, not by content. An equal array at another address
    // is added, but its identifiers then lose to the earlier ones when the table is built.
    for (const auto& p : partes)
        if (p.data() == textos.data() && p.size() == textos.size()) return;
    partes.push_back(textos);
}

const fx::strings::Table& textosPlotmill() {
    Estado& e = estado();
    if (!e.tabla) {
        // The set remembers the identifiers already taken. If a family also brings number 400, the
        // insertion fails and "Warning" from kPropios stays.
        std::set<int32_t> vistos;
        for (const auto& parte : e.partes)
            for (const fx::strings::Entry& x : parte)
                if (vistos.insert(x.id).second)
                    e.entradas.push_back(x);
        e.tabla = std::make_unique<fx::strings::Table>("Plotmill.qlx", e.entradas.data(), e.entradas.size());
    }
    return *e.tabla;
}

} // namespace fx::graphs

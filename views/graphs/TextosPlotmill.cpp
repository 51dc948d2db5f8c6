#include "views/graphs/TextosPlotmill.h"

#include <memory>
#include <set>
#include <vector>

namespace fx::graphs {
namespace {

const fx::strings::Entry kPropios[] = {
    {kTextoNombre, "Plotmill"},
    {kTextoAviso, "Warning"},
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
};

struct Estado {
    std::vector<std::span<const fx::strings::Entry>> partes{std::span(kPropios)};
    std::unique_ptr<fx::strings::Table> tabla;
    std::vector<fx::strings::Entry> entradas;
};

Estado& estado() {
    static Estado e;
    return e;
}

} // namespace

void registrarTextos(std::span<const fx::strings::Entry> textos) { estado().partes.push_back(textos); }

const fx::strings::Table& textosPlotmill() {
    Estado& e = estado();
    if (!e.tabla) {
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

/*
 * Builds the five property pages of the study object. Each constructor enters its page and then
 * its properties by index, with captions and option texts looked up by number in the library's
 * string table. Those indexes are the ones the object's SetProperty and GetProperty work with, so
 * renumbering a property here means changing its accessor row as well.
 */
#include "views/quality/plugin/TablasCalidad.h"

#include "views/shared/forms/TextosFiltros.h"

#include <cstring>

namespace {

std::string texto(int id) { return fx::views::textosLibreria().text(id); }

Option opcion(const std::string& t, int valor) {
    // The zeroed structure and the copy of at most size - 1 characters leave a terminating zero
    // even when the text is too long and gets cut.
    Option o{};
    std::strncpy(o.Texto, t.c_str(), sizeof o.Texto - 1);
    o.Valor = valor;
    return o;
}

Option opcion(int id, int valor) { return opcion(texto(id), valor); }

// The options stand in the order of their values, 0 and then 1, so position and value agree.
std::vector<Option> siNo() { return {opcion(30613, 0), opcion(30612, 1)}; }

void entrarPropiedad(Tabla& t, int i, int nombre, const std::vector<Option>& opciones = {}) {
    // A property without options gets count 0 and a null pointer, which is how the plain text
    // properties are entered.
    t.EntrarPropiedad(i, 1, 1, 0, texto(nombre).c_str(), 0, 0, 0, static_cast<int>(opciones.size()),
                      opciones.empty() ? nullptr : opciones.data());
}

} // namespace

TablaCalidad::TablaCalidad() {
    EntrarPagina(texto(30628).c_str(), 0, 5);
    entrarPropiedad(*this, 0, 30714);
    entrarPropiedad(*this, 1, 30715);
    entrarPropiedad(*this, 2, 30610,
                    {opcion(1750, 0), opcion(1751, 1), opcion(1752, 2), opcion(1753, 3), opcion(1754, 4),
                     opcion(30611, 5)});
    entrarPropiedad(*this, 3, 30716);
}

TablaCCalidad::TablaCCalidad() {
    EntrarPagina(texto(30623).c_str(), 0, 5);
    const int nombres[] = {30600, 30601, 30602, 30603, 30641, 30642};
    for (int i = 0; i < 6; ++i)
        entrarPropiedad(*this, i, nombres[i]);
    entrarPropiedad(*this, 6, 30704, siNo());
}

TablaC1Calidad::TablaC1Calidad() {
    EntrarPagina(texto(30624).c_str(), 0, 5);
    entrarPropiedad(*this, 0, 30620);
    entrarPropiedad(*this, 1, 30621);
    entrarPropiedad(*this, 2, 30622);
    entrarPropiedad(*this, 3, 30646, siNo());
}

TablaC2Calidad::TablaC2Calidad(const std::vector<std::string>& filtros) {
    std::vector<Option> nombres;
    // The value is the filter's position in `filtros`: the third name gets value 2.
    for (size_t i = 0; i < filtros.size(); ++i)
        nombres.push_back(opcion(filtros[i], static_cast<int>(i)));
    EntrarPagina(texto(30631).c_str(), 0, 5);
    entrarPropiedad(*this, 0, 30630);
    entrarPropiedad(*this, 1, 43221, nombres);
    entrarPropiedad(*this, 2, 30666, {opcion(30664, 0), opcion(30665, 1)});
    entrarPropiedad(*this, 3, 30705, siNo());
}

TablaC3Calidad::TablaC3Calidad() {
    EntrarPagina(texto(30686).c_str(), 0, 5);
    entrarPropiedad(*this, 0, 30683);
    entrarPropiedad(*this, 1, 30684);
    entrarPropiedad(*this, 2, 30679, siNo());
}

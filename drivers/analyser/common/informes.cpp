/*
 * Builds report pages as grids of cells and answers the report and export commands. A page is
 * written through grupo and casilla, as DefinirResumen does, and read back through const accessors
 * that fall back to a zero group or cell, so the answering functions check only for a missing
 * page. Cells hold no measured values, just the table and property to take them from. The export
 * functions list and name columns taken from the driver's property pages.
 */
#include "drivers/analyser/common/informes.h"

#include "drivers/analyser/common/unidades.h"
#include "drivers/common/drivercommands.h"
#include "framework/driver/DrivFlex.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fx::analyser {

namespace {
// Shared fallbacks with static lifetime, so the const accessors can return them by reference.
const GrupoInforme kGrupoCero{};
const CasillaInforme kCasillaCero{};
} // namespace

// All 10 x 20 x 10 = 2000 cells are created here and the vector is not resized afterwards, which
// keeps the pointers from ModCasilla usable while a page is being filled.
GraficaInforme::GraficaInforme() : casillas_(size_t(kGrupos) * kFilas * kColumnas) {}

// In place: every load empties its grids, and a new grid of cells for each cost more than reading a small file.
void GraficaInforme::Vaciar() {
    nombre.clear();
    numeroGrupos = 0;
    std::fill(std::begin(grupos_), std::end(grupos_), GrupoInforme{});
    for (CasillaInforme& c : casillas_) {
        // Clearing, unlike assigning a new cell, lets the string and the vector reuse their
        // storage.
        c.etiqueta.clear();
        c.caracteristicas.clear();
        c.tabla = -1;
        c.propiedad = -1;
    }
}

const GrupoInforme& GraficaInforme::Grupo(int grupo) const {
    // numeroGrupos is a public field, so it is not enough as a bound: the test against kGrupos
    // protects the array.
    return grupo >= 0 && grupo < numeroGrupos && grupo < kGrupos ? grupos_[grupo] : kGrupoCero;
}

// Does not look at numeroGrupos, so groups can be written before the count is set. A group at or
// past the count still reads back as the zero group.
GrupoInforme* GraficaInforme::ModGrupo(int grupo) { return grupo >= 0 && grupo < kGrupos ? &grupos_[grupo] : nullptr; }

const CasillaInforme& GraficaInforme::Casilla(int grupo, int fila, int columna) const {
    if (grupo < 0 || grupo >= numeroGrupos || grupo >= kGrupos || fila < 0 || fila >= kFilas || columna < 0 ||
        columna >= kColumnas)
        return kCasillaCero;
    // Cells lie by group, then row, then column: group 2, row 3, column 1 is (2 * 20 + 3) * 10 + 1
    // = 431. ModCasilla must use the same formula.
    return casillas_[(size_t(grupo) * kFilas + size_t(fila)) * kColumnas + size_t(columna)];
}

CasillaInforme* GraficaInforme::ModCasilla(int grupo, int fila, int columna) {
    if (grupo < 0 || grupo >= kGrupos || fila < 0 || fila >= kFilas || columna < 0 || columna >= kColumnas)
        return nullptr;
    return &casillas_[(size_t(grupo) * kFilas + size_t(fila)) * kColumnas + size_t(columna)];
}

// n must be 0 to 9, with one to three row words and at most ten widths, the sizes of the arrays
// filled. Entries not given keep their former content. Widths {32, 17, 17, 17, 17} give 5 columns;
// {100} gives none if the first row word is 0, otherwise one.
void grupo(GraficaInforme& g, int n, std::initializer_list<int> filas, std::initializer_list<int> anchos) {
    GrupoInforme* x = g.ModGrupo(n);
    int i = 0;
    for (int f : filas)
        x->filas[i++] = f;
    i = 0;
    for (int a : anchos)
        x->anchos[i++] = a;
    // A spacer group keeps 100 as its only width and has no columns.
    x->columnas = anchos.size() == 1 && *anchos.begin() == 100 && filas.begin()[0] == 0 ? 0 : int(anchos.size());
}

// Overwrites the whole cell, so leaving out tabla and propiedad also removes an earlier source.
// The position must lie within the grid.
void casilla(GraficaInforme& g, int grupo, int fila, int columna, std::string etiqueta,
             std::initializer_list<int> caracteristicas, int tabla, int propiedad) {
    CasillaInforme* c = g.ModCasilla(grupo, fila, columna);
    c->etiqueta = std::move(etiqueta);
    c->caracteristicas.assign(caracteristicas.begin(), caracteristicas.end());
    c->tabla = tabla;
    c->propiedad = propiedad;
}

// The format must take exactly two strings; a result over 255 characters is cut.
std::string formato(const char* f, const std::string& a, const std::string& b) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, f, a.c_str(), b.c_str());
    return buffer;
}

// Lays out seven groups: 0 the heading, 2 the phase table, 4 the energies, 6 frequency and neutral
// current, with spacers between them. The row words equal the rows filled, for instance 11 in
// group 2 for one heading row and ten from the table below.
void DefinirResumen(GraficaInforme& s, const fx::strings::Table& t, bool neutro, int x, int nombre,
                    bool etiquetaNeutro) {
    auto texto = [&](int id) { return t.load(id, 38); };
    // Without this, the neutral cells of an earlier definition would survive into a page that has
    // none.
    s.Vaciar();
    s.nombre = texto(nombre);
    // Must cover group 6, since groups past the count read back as zero.
    s.numeroGrupos = 7;
    grupo(s, 0, {1, 1, 1}, {50, 50});
    grupo(s, 1, {0, 0, 0}, {100});
    grupo(s, 2, {11, 11, 11}, {32, 17, 17, 17, 17});
    grupo(s, 3, {0, 0, 0}, {100});
    grupo(s, 4, {2, 2, 2}, {32, 22, 22, 23});
    grupo(s, 5, {0, 0, 0}, {100});
    // The neutral current needs two more columns for its label and value.
    if (neutro)
        grupo(s, 6, {1, 1, 1}, {25, 25, 25, 25});
    else
        grupo(s, 6, {1, 1, 1}, {50, 50});
    casilla(s, 0, 0, 0, texto(1384), {0, 2, 1});
    casilla(s, 0, 0, 1, texto(1385), {0, 2, 2}, -2, 6);
    casilla(s, 1, 0, 0, "", {});
    casilla(s, 2, 0, 0, "", {0, 1, 0});
    for (int c = 1; c <= 4; ++c)
        casilla(s, 2, 0, c, texto(50100 + c - 1), {0, 1, 0});
    // Rows of the phase table: label, unit code of the label and of the values, table, properties.
    struct Fila {
        int etiqueta, unidadEtiqueta, unidadValor, tabla;
        int propiedades[4]; // -1: no source
    };
    // With x = 1 the row of text 50215 takes properties 1, 3, 5 and 7 of table 6; with x = 0 it
    // takes 0, 2, 4 and 6. Rows that do not use x have one property per column.
    const Fila filas[] = {
        {50200, 1101, 0, 0, {0, 1, 2, 3}},      {50201, 1101, 0, 1, {0, 1, 2, -1}},
        {50202, 1101, 0, 2, {0, 1, 2, -1}},     {50212, 1100, 100, 3, {0, 1, 2, 3}},
        {50213, 1100, 100, 4, {0, 1, 2, -1}},   {50214, 1100, 100, 5, {0, 1, 2, -1}},
        {50215, 1200, 200, 6, {x, 2 + x, 4 + x, 6 + x}},    {50207, 1201, 200, 7, {x, 2 + x, 4 + x, 6 + x}},
        {50208, 1201, 200, 8, {x, 2 + x, 4 + x, 6 + x}},    {50209, 0, 0, 9, {x, 2 + x, 4 + x, 6 + x}},
    };
    int fila = 1;
    for (const Fila& f : filas) {
        if (f.unidadEtiqueta)
            casilla(s, 2, fila, 0, texto(f.etiqueta), {0, 0, 0, f.unidadEtiqueta});
        else
            casilla(s, 2, fila, 0, texto(f.etiqueta), {0, 0, 0});
        for (int c = 0; c < 4; ++c) {
            const int p = f.propiedades[c];
            // A cell without a source gets no unit code, and its table becomes -1 as well, because
            // FuenteUnidad recognises such cells by both numbers being -1.
            const bool unidad = f.unidadValor != 0 && p >= 0;
            if (unidad)
                casilla(s, 2, fila, c + 1, "", {0, 1, 0, f.unidadValor}, f.tabla, p);
            else
                casilla(s, 2, fila, c + 1, "", {0, 1, 0}, p >= 0 ? f.tabla : -1, p);
        }
        ++fila;
    }
    casilla(s, 3, 0, 0, "", {});
    casilla(s, 4, 0, 0, "", {0, 0, 0});
    casilla(s, 4, 0, 1, texto(50216), {0, 1, 0, 1300});
    casilla(s, 4, 0, 2, texto(50217), {0, 1, 0, 1301});
    casilla(s, 4, 0, 3, texto(50218), {0, 1, 0, 1301});
    casilla(s, 4, 1, 0, texto(50210), {0, 0, 0});
    // Columns 1 to 3 take properties 0, 2 and 4 of table 10, or 1, 3 and 5 when x is 1.
    for (int c = 1; c <= 3; ++c)
        casilla(s, 4, 1, c, "", {0, 1, 7, 300}, 10, 2 * (c - 1) + x);
    casilla(s, 5, 0, 0, "", {});
    casilla(s, 6, 0, 0, formato("%s (%s)", texto(50211), texto(50558)), {0, 0, 0});
    casilla(s, 6, 0, 1, "", {0, 1, 201}, 11, 0);
    if (neutro) {
        casilla(s, 6, 0, 2, texto(50227), {0, 0, 0, 1100});
        casilla(s, 6, 0, 3, "", {0, 1, 0, 100}, 3, 4);
    } else if (etiquetaNeutro) {
        // Column 2 lies past the two columns of this layout, but the label can still be read by
        // its position.
        casilla(s, 6, 0, 2, texto(50227), {});
    }

}

// Takes the column before the row, the reverse of Casilla. In the summary page the label at group
// 2, row 4, column 0 has no source, so the cell at column 1 answers {3, 0}. Just one step is
// taken: if the neighbour has no source either, the answer is {-1, -1}.
std::pair<int, int> FuenteUnidad(const GraficaInforme& b, int grupo, int columna, int fila) {
    const CasillaInforme* x = &b.Casilla(grupo, fila, columna);
    if (x->tabla == -1 && x->propiedad == -1) {
        if (grupo == 2 || grupo == 6)
            x = &b.Casilla(grupo, fila, columna + 1);
        else if (grupo == 4)
            x = &b.Casilla(grupo, fila + 1, columna);
    }
    return {x->tabla, x->propiedad};
}

bool Packet::Anadir(int tabla, int propiedad, std::string nombre) {
    // Each column takes two entries, so the pack is full at 500 integers.
    if (items.size() / 2 >= kMaxColumnas)
        return false;
    items.push_back(tabla);
    items.push_back(propiedad);
    // An empty name leaves an earlier one for the same key in place; a new name replaces it.
    if (!nombre.empty())
        nombres[ClaveNombre(tabla, propiedad)] = std::move(nombre);
    return true;
}

void VacioEnteros(TValorMultiple& r) {
    // The count is 0, yet the call still gets a valid address along with the element size and
    // type.
    static const int32_t nada = 0;
    r.EntrarValor(&nada, 4, 0, TIPO_ENTERO);
}

void VacioDobles(TValorMultiple& r) {
    static const double nada = 0;
    r.EntrarValor(&nada, 8, 0, TIPO_DOBLE);
}

void VacioTexto(TValorMultiple& r) {
    static const char nada = 0;
    r.EntrarValor(&nada, 1, 0, TIPO_TEXTO);
}

void ResponderNombre(const GraficaInforme* b, TValorMultiple& r) {
    if (b)
        fx::filedriver::entrarTexto(r, b->nombre);
    else
        VacioTexto(r);
}

void ResponderGrupos(const GraficaInforme* b, TValorMultiple& r) {
    fx::filedriver::entrarEntero(r, b ? b->numeroGrupos : 0);
}

void ResponderColumnas(const GraficaInforme* b, int g, TValorMultiple& r) {
    if (!b)
        return VacioEnteros(r);
    const auto& x = b->Grupo(g);
    // The clamp keeps the span inside the ten widths whatever columnas holds; a spacer group gives
    // an empty list.
    fx::filedriver::entrarEnteros(r, std::span<const int32_t>(x.anchos, size_t(std::clamp(x.columnas, 0, 10))));
}

void ResponderFilas(const GraficaInforme* b, int g, TValorMultiple& r) {
    if (!b)
        return VacioEnteros(r);
    // A group outside the page still gives three row words, all zero.
    fx::filedriver::entrarEnteros(r, b->Grupo(g).filas);
}

void ResponderEtiqueta(const GraficaInforme* b, int g, int fila, int columna, TValorMultiple& r) {
    if (!b)
        return VacioTexto(r);
    fx::filedriver::entrarTexto(r, b->Casilla(g, fila, columna).etiqueta);
}

void ResponderCaracteristicas(const GraficaInforme* b, int g, int fila, int columna, TValorMultiple& r) {
    if (!b || b->Casilla(g, fila, columna).caracteristicas.empty())
        return VacioEnteros(r);
    fx::filedriver::entrarEnteros(r, b->Casilla(g, fila, columna).caracteristicas);
}

void CopiarSerie(TValorMultiple& m, TValorMultiple& r) {
    if (m.ObtNumArrays() == 0)
        return VacioDobles(r);
    // Must come before the calls below, which take no index. It leaves m positioned on its first
    // entry.
    m.Posicionar(0);
    int tamanyo = 0, numero = 0;
    m.DameTamanyo(&tamanyo, &numero);
    r.EntrarValor(m.DamePuntero(), tamanyo, numero, m.DameTipo());
}

void EntrarUnidadCorta(TValorMultiple& r, const std::string& unidad) {
    constexpr size_t kBytes = 5;
    char bytes[kBytes] = {};
    // At most four bytes are copied into the zeroed buffer, so the fifth stays zero: "kVA" travels
    // as three letters and two zeros.
    std::memcpy(bytes, unidad.data(), std::min(unidad.size(), kBytes - 1));
    r.EntrarValor(bytes, 1, int(kBytes), TIPO_TEXTO);
}

// The list holds (table, property) pairs and starts with four fixed ones. Its size is therefore
// always even, and testing it before each pair stops it at exactly 500 entries, that is 250
// columns.
std::vector<int32_t> ListaExportar(DrivFlex& d, int campoPeriodo) {
    namespace fd = fx::filedriver;
    std::vector<int32_t> lista = {fd::kPaginaPeriodo,  campoPeriodo, fd::kPaginaUnidades, 1, fd::kPaginaUnidades, 2,
                                  fd::kPaginaUnidades, 3};
    for (int j = 0; j < d.GetPagesNumber(); ++j) {
        if (d.GetPageCat(j) != 3)
            continue;
        for (int k = 0; k < d.GetPropertyNumber(j) && lista.size() < 500; ++k) {
            lista.push_back(j);
            lista.push_back(k);
        }
    }
    return lista;
}

// The unit and period tables are tested before the page range because their numbers are negative
// and would otherwise be answered with the empty text.
void ResponderNombreColumna(DrivFlex& d, const fx::strings::Table& textos, int t, int p, TValorMultiple& r) {
    namespace fd = fx::filedriver;
    if (t == fd::kPaginaUnidades)
        fd::entrarTexto(r, textos.load(p == 1 ? 50511 : p == 2 ? 50512 : 50513, 38));
    else if (t == fd::kPaginaPeriodo)
        fd::entrarTexto(r, textos.load(1385, 38));
    else if (t < 0 || t >= d.GetPagesNumber())
        fd::entrarTexto(r, "");
    else
        fd::entrarTexto(r, d.GetPageName(t) + "/" + d.GetPropertyName(t, p));
}

} // namespace fx::analyser

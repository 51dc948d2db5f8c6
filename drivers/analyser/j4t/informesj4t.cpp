// The report pages of the J4T driver: the layouts of the mean, maximum, minimum, energy and flicker pages, built
// from the pages the generator publishes, and the report commands 201-210 that read them.
#include "drivers/analyser/j4t/TDFicheroJ4t.h"

#include "drivers/analyser/j4t/TFileGenJ4t.h"
#include "drivers/analyser/j4t/TFileJ4t.h"
#include "drivers/analyser/j4t/textos.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace fx::tallyfile {

namespace fd = fx::filedriver;
using fx::analyser::CasillaInforme;
using fx::analyser::GraficaInforme;
using fx::analyser::casilla;
using fx::analyser::grupo;

namespace {

// The values index presentes_ and choose the layout. The first three also serve as the offset F,
// added to a page kind of the mean family and to the title's text number.
enum Informe { kMedia = 0, kMaxima = 1, kMinima = 2, kEnergia = 3, kFlicker = 4 };

std::string texto(int id) { return textos().load(id, 59); }

// One row of the value table: a label in column 0, then the four codes in columns 1 to 4.
struct Fila {
    int etiqueta;
    int clase; // page kind of the mean family; + F for the maximum and minimum pages
    int codigos[4];
    int unidad; // unit class of the label, 0 none
    int v, u;   // characteristics of the values
};

// The order here is the order on the page. A kind can feed two rows, as kind 9 does with its even
// and its odd codes. Only mean codes are listed; for the maximum and minimum pages F moves the
// kind and Posicion ignores the hundreds.
constexpr Fila kFilasMedia[] = {
    {50200, 0, {4, 5, 6, 7}, 1101, 0, 0},       {50500, 3, {0, 1, 2, 3}, 1101, 0, 0},
    {50212, 6, {8, 9, 10, 11}, 1100, 0, 100},   {50215, 9, {12, 14, 16, 18}, 1200, 0, 200},
    {50504, 9, {13, 15, 17, 19}, 1200, 0, 200}, {50207, 12, {20, 22, 24, 26}, 1201, 0, 200},
    {50505, 12, {21, 23, 25, 27}, 1201, 0, 200}, {50208, 15, {28, 30, 32, 34}, 1201, 0, 200},
    {50506, 15, {29, 31, 33, 35}, 1201, 0, 200}, {50209, 18, {36, 38, 40, 42}, 0, 6, 0},
    {50507, 18, {37, 39, 41, 43}, 0, 6, 0},
};

// Where the report pages find their values: the published page of a kind and a code's position on it.
class Fuentes {
public:
    // Holds a reference, so the generator must outlive this object; DefinirInformes uses it only
    // as a local.
    explicit Fuentes(const TFileGenJ4t& g) : g_(g) {}
    // The position on kind k's page of its code equal to `codigo` modulo 100; -1 when the file lacks it.
    int Posicion(int k, int codigo) const {
        if (k < 0 || k >= fx::j4t::kClases)
            return -1;
        // The modulo lets a code from the mean table find its counterpart: 4 also matches 104 or
        // 204, whichever the page of kind k holds. Only the first `tamaño` places are looked at,
        // as the rest hold -1.
        const auto& codigos = g_.DameCodigosPaginas()[size_t(k)];
        for (int v = 0; v < g_.DameTamanosPaginas()[size_t(k)]; ++v)
            if (codigos[size_t(v)] % 100 == codigo % 100)
                return v;
        return -1;
    }
    int Pagina(int k) const { return g_.PaginaRelativa(k); }

    // The value cell of a code, when the file has it.
    bool Valor(GraficaInforme& b, int gr, int fila, int columna, int k, int codigo, int v, int u) const {
        // A code the file lacks leaves the cell as it was. A `u` of 0 means no unit, and the cell
        // then gets three characteristics instead of four.
        const int p = Posicion(k, codigo);
        if (p < 0)
            return false;
        if (u == 0)
            casilla(b, gr, fila, columna, "", {0, 1, v}, Pagina(k), p);
        else
            casilla(b, gr, fila, columna, "", {0, 1, v, u}, Pagina(k), p);
        return true;
    }

private:
    const TFileGenJ4t& g_;
};

void Comunes(GraficaInforme& b) {
    grupo(b, 0, {1, 1, 1}, {50, 50});
    casilla(b, 0, 0, 0, texto(1384), {0, 2, 1});
    // Field 3 is the parser's period. It is not on any generator page, so ValoresCasilla
    // recognises kPaginaPeriodo and reads the field from the parser itself.
    casilla(b, 0, 0, 1, texto(1385), {0, 2, 2}, fd::kPaginaPeriodo, 3);
    // The separator groups: no rows, no columns, one empty cell without characteristics.
    for (int s : {1, 3, 5}) {
        grupo(b, s, {0, 0, 0}, {100});
        casilla(b, s, 0, 0, "", {});
    }
}

void Etiqueta(GraficaInforme& b, int gr, int fila, int columna, const std::string& t, int unidad) {
    if (unidad == 0)
        casilla(b, gr, fila, columna, t, {0, 0, 0});
    else
        casilla(b, gr, fila, columna, t, {0, 0, 0, unidad});
}

// Fills row 0 only. Column 1 takes text 50100 and column 4 text 50103; a column outside 1 ..
// `columnas`, such as the corner 0, gets an empty heading.
void Fases(GraficaInforme& b, int gr, int primera, int ultima, int columnas) {
    for (int c = primera; c <= ultima; ++c)
        casilla(b, gr, 0, c, c >= 1 && c <= columnas ? texto(50100 + c - 1) : "", {0, 1, 0});
}

// Lays out the mean (F = 0), maximum (1) or minimum (2) report: a table with a row per quantity in
// group 2 and, if there are any, the single values in group 4.
void Valores(GraficaInforme& b, int F, const Fuentes& f) {
    b.nombre = texto(50501 + F);
    Comunes(b);
    // Row 0 is for the phase headings. The counter moves on only for rows that are written, so a
    // quantity missing from the file leaves no gap.
    int fila = 1;
    for (const Fila& x : kFilasMedia) {
        const int k = x.clase + F;
        if (std::none_of(std::begin(x.codigos), std::end(x.codigos), [&](int c) { return f.Posicion(k, c) >= 0; }))
            continue;
        Etiqueta(b, 2, fila, 0, texto(x.etiqueta), x.unidad);
        for (int i = 0; i < 4; ++i)
            f.Valor(b, 2, fila, i + 1, k, x.codigos[i], x.v, x.u);
        ++fila;
    }
    // Has to follow the loop: `fila` is by now the number of rows with the heading row included.
    grupo(b, 2, {fila, fila, fila}, {32, 17, 17, 17, 17});
    Fases(b, 2, 0, 4, 4);

    struct Item {
        std::string etiqueta;
        std::vector<int> caracteristicas;
        int clase, codigo, v, u;
    };
    std::vector<Item> items;
    if (f.Posicion(21 + F, 44) >= 0)
        items.push_back({fx::analyser::formato("%s (%s)", texto(50211), texto(50558)), {0, 0, 0}, 21 + F, 44, 201, 0});
    if (f.Posicion(24 + F, 45) >= 0)
        items.push_back({texto(50510), {0, 0, 0, 1400}, 24 + F, 45, 0, 200});
    // Kind 36 has no maximum or minimum counterpart, so F is not added and only the mean report
    // shows it.
    if (F == kMedia && f.Pagina(36) >= 0)
        items.push_back({texto(30037), {0, 0, 0, 1100}, 36, 52, 0, 100});
    // Without single values the report ends at the table, and the separator in group 3 is not
    // counted either.
    if (items.empty()) {
        b.numeroGrupos = 3;
        return;
    }
    b.numeroGrupos = 5;
    // Each item takes a label column and a value column, 2i and 2i + 1.
    const int columnas = 2 * int(items.size());
    auto* g4 = b.ModGrupo(4);
    g4->filas[0] = g4->filas[1] = g4->filas[2] = 1;
    g4->columnas = columnas;
    // The last column takes what the whole division leaves over, so the widths add up to 100: six
    // columns get five times 16 and then 20.
    for (int c = 0; c < columnas; ++c)
        g4->anchos[c] = c + 1 < columnas ? 100 / columnas : 100 - (columnas - 1) * (100 / columnas);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& x = items[i];
        CasillaInforme* e = b.ModCasilla(4, 0, int(2 * i));
        e->etiqueta = x.etiqueta;
        e->caracteristicas = x.caracteristicas;
        f.Valor(b, 4, 0, int(2 * i + 1), x.clase, x.codigo, x.v, x.u);
    }
}

// Here the unit goes with the column, not with the row as in Valores, which is why FuenteUnidad
// treats this report differently.
void Energias(GraficaInforme& b, const Fuentes& f) {
    b.nombre = texto(50508);
    b.numeroGrupos = 3;
    Comunes(b);
    casilla(b, 2, 0, 0, "", {0, 1, 0});
    casilla(b, 2, 0, 1, texto(50216), {0, 1, 0, 1300});
    casilla(b, 2, 0, 2, texto(50217), {0, 1, 0, 1301});
    casilla(b, 2, 0, 3, texto(50218), {0, 1, 0, 1301});
    int fila = 1;
    // Each row takes one code of each pair 46/47, 48/49 and 50/51, so a column holds the same
    // quantity in both rows. A row is dropped when the file has none of its three codes.
    const std::pair<int, std::array<int, 3>> kFilas[] = {{50508, {46, 48, 50}}, {50509, {47, 49, 51}}};
    for (const auto& [etiqueta, codigos] : kFilas) {
        if (std::none_of(codigos.begin(), codigos.end(), [&](int c) { return f.Posicion(27, c) >= 0; }))
            continue;
        Etiqueta(b, 2, fila, 0, texto(etiqueta), 0);
        for (int i = 0; i < 3; ++i)
            f.Valor(b, 2, fila, i + 1, 27, codigos[size_t(i)], 7, 300);
        ++fila;
    }
    grupo(b, 2, {fila, fila, fila}, {25, 25, 25, 25});
}

// Unlike the other layouts, this one has a fixed number of rows: they keep their labels when the
// file lacks their codes, and only the value cells stay unfilled.
void Flicker(GraficaInforme& b, const Fuentes& f) {
    b.nombre = texto(41101);
    b.numeroGrupos = 7;
    Comunes(b);
    grupo(b, 2, {3, 3, 3}, {40, 20, 20, 20});
    Fases(b, 2, 0, 3, 3);
    Etiqueta(b, 2, 1, 0, texto(50200), 1101);
    Etiqueta(b, 2, 2, 0, texto(30030), 0);
    for (int i = 0; i < 3; ++i) {
        f.Valor(b, 2, 1, i + 1, 28, 60 + i, 0, 0);
        f.Valor(b, 2, 2, i + 1, 29, 63 + i, 6, 0);
    }
    grupo(b, 4, {6, 6, 6}, {40, 20, 20, 20});
    Fases(b, 4, 1, 3, 3);
    for (int fila = 1; fila <= 5; ++fila) {
        Etiqueta(b, 4, fila, 0, texto(30030 + fila), 0);
        // Row 1 reads codes 66-68 on kind 30, row 5 codes 78-80 on kind 34.
        for (int i = 0; i < 3; ++i)
            f.Valor(b, 4, fila, i + 1, 29 + fila, 66 + 3 * (fila - 1) + i, 6, 0);
    }
    grupo(b, 6, {1, 1, 1}, {50, 50});
    Etiqueta(b, 6, 0, 0, texto(30036), 1300);
    // Stands as the empty cell when code 81 is missing; otherwise the next call fills the same
    // cell.
    casilla(b, 6, 0, 1, "", {0, 1, 0});
    f.Valor(b, 6, 0, 1, 35, 81, 7, 300);
}

struct Celda {
    int g, grupo, columna, fila;
};
// The command gives the column before the row, whereas Casilla takes the row first.
Celda celda(const Comando& c) {
    return {fd::entero(&c, 0, 0), fd::entero(&c, 1, 0), fd::entero(&c, 2, 0), fd::entero(&c, 3, 0)};
}

} // namespace

// Needs a loaded generator, which it uses without a test. It rebuilds the reports from the start,
// so it has to run again when the published pages change.
void TDFicheroJ4t::DefinirInformes() {
    const auto& tamanos = generador_->DameTamanosPaginas();
    auto alguna = [&](int primera, int paso, int ultima) {
        for (int k = primera; k <= ultima; k += paso)
            if (tamanos[size_t(k)] > 0)
                return true;
        return false;
    };
    // Mean, maximum and minimum kinds alternate from 0 to 26, hence the step of 3. Kind 36 is not
    // looked at, so it does not bring about a mean report by itself.
    presentes_[kMedia] = alguna(0, 3, 24);
    presentes_[kMaxima] = alguna(1, 3, 25);
    presentes_[kMinima] = alguna(2, 3, 26);
    presentes_[kEnergia] = tamanos[27] > 0;
    presentes_[kFlicker] = alguna(28, 1, 35);
    const Fuentes f(*generador_);
    numeroInformes_ = 0;
    for (int i = 0; i < kInformes; ++i) {
        if (!presentes_[i])
            continue;
        GraficaInforme& b = informes_[numeroInformes_];
        b.Vaciar();
        if (i <= kMinima)
            Valores(b, i, f);
        else if (i == kEnergia)
            Energias(b, f);
        else
            Flicker(b, f);
        // Reports are numbered without gaps: a file with only mean and flicker pages has reports 0
        // and 1, and clasesInforme_ holds 0 and 4 for them.
        clasesInforme_[numeroInformes_++] = i;
    }
}

// The report number comes from a command and is checked here. A non-null result also means there
// is a generator, which the methods below rely on.
const GraficaInforme* TDFicheroJ4t::Bloque(int g) const {
    return generador_ && g >= 0 && g < numeroInformes_ ? &informes_[g] : nullptr;
}

// Finds the page and property whose unit a cell should show, since a label or heading has no
// source of its own. {-1, -1} means there is none.
std::pair<int, int> TDFicheroJ4t::FuenteUnidad(int g, int gr, int columna, int fila) const {
    const GraficaInforme* b = Bloque(g);
    if (!b)
        return {-1, -1};
    const int filas = GraficaInforme::kFilas, columnas = GraficaInforme::kColumnas;
    if (clasesInforme_[g] == kEnergia) {
        // Searches down the same column: the heading in row 0, column 2 takes its source from row
        // 1, or from row 2 if the first has no value there.
        for (int f = std::max(fila, 0); f < filas; ++f) {
            const CasillaInforme& x = b->Casilla(gr, f, columna);
            if (x.tabla != -1)
                return {x.tabla, x.propiedad};
        }
        return {-1, -1};
    }
    // Searches in reading order, from the cell to the right and then on through the next rows from
    // column 0. A label in column 0 thus takes the first value present in its row.
    for (int f = std::max(fila, 0); f < filas; ++f)
        for (int c = f == fila ? std::max(columna, 0) : 0; c < columnas; ++c) {
            const CasillaInforme& x = b->Casilla(gr, f, c);
            if (x.tabla != -1)
                return {x.tabla, x.propiedad};
        }
    return {-1, -1};
}

void TDFicheroJ4t::ValoresCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const GraficaInforme* b = Bloque(k.g);
    if (!b)
        return fx::analyser::VacioDobles(r);
    const CasillaInforme& x = b->Casilla(k.grupo, k.fila, k.columna);
    if (x.propiedad < 0 || x.tabla == -1)
        return fx::analyser::VacioDobles(r);
    // The field belongs to the header, so the series repeats one period for as many entries as
    // there are records. A spread period of -34 becomes -340; with no records, a single 0 is
    // delivered.
    if (x.tabla == fd::kPaginaPeriodo) {
        // The parser's field once per record, for a duration cell: a period in whole seconds as it stands; the
        // negative one the time axis writes, in hundredths of a second, as negative milliseconds.
        const TFileJ4t& fichero = generador_->Fichero();
        std::vector<double> v;
        v.reserve(size_t(fichero.DameNumeroRegistros()));
        for (int i = 0; i < fichero.DameNumeroRegistros(); ++i) {
            TValor valor;
            fichero.ObtValor(i, x.propiedad, &valor);
            const double d = valor.DameDouble(0);
            v.push_back(d < 0 ? d * 10 : d);
        }
        static const double nada = 0;
        r.EntrarValor(v.empty() ? &nada : v.data(), 8, int(v.size()), TIPO_DOBLE);
        return;
    }
    TValorMultiple m;
    generador_->LeerValores(x.tabla, x.propiedad, &m);
    fx::analyser::CopiarSerie(m, r);
}

// When no source is found the result is left untouched, while ValoresCasilla calls VacioDobles in
// that case.
void TDFicheroJ4t::UnidadCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const auto [t, p] = FuenteUnidad(k.g, k.grupo, k.columna, k.fila);
    if (t != -1)
        generador_->LeerUnidades(t, p, &r);
}

void TDFicheroJ4t::DecimalesCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const auto [t, p] = FuenteUnidad(k.g, k.grupo, k.columna, k.fila);
    // Stricter than UnidadCasilla, which rules out only table -1: here both the table and the
    // property must be 0 or more.
    if (t >= 0 && p >= 0)
        generador_->LeerDecimales(t, p, &r);
}

} // namespace fx::tallyfile

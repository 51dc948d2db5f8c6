// The report tables of a loaded STD file: which of the fifteen exist, their layouts (templates) and the cells
// filled from the catalogue.
#include "drivers/std/reports/stdreports.h"

#include "drivers/common/drivercommands.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/series/stdescala.h"
#include "drivers/std/catalogue/stdcatalogue.h"
#include "drivers/std/reports/stdreporttexts.h"
#include "drivers/std/series/stdunidades.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <initializer_list>

namespace fx::stdfile {

namespace fd = fx::filedriver;

namespace {

// Size limits handed to fitBuffer and TextoInforme: one for cell labels, one for table names and a
// slightly smaller one for the name of the flicker table.
constexpr size_t kBufferEtiqueta = 64;
constexpr size_t kBufferNombre = 100;
constexpr size_t kBufferNombreFlicker = 98;

// Characteristic 4 of a label cell: the unit class the data-table view shows its row in.
constexpr int kClaseTension = 1101;
constexpr int kClaseCorriente = 1100;
constexpr int kClaseActiva = 1200;
constexpr int kClaseReactiva = 1201;
constexpr int kClaseAparente = 1400;
constexpr int kClaseEnergiaActiva = 1300;
constexpr int kClaseEnergiaReactiva = 1301;

// A label put together from several texts can outgrow the limit even when its parts were already
// fitted by texto(), so the row, pair and heading writers pass the finished label through here
// again.
std::string etiqueta(const std::string& texto) { return fx::strings::fitBuffer(texto, kBufferEtiqueta); }
std::string texto(int id) { return TextoInforme(id, kBufferEtiqueta); }
// "%s (%s)".
std::string conUnidad(const std::string& x, const std::string& unidad) { return x + " (" + unidad + ")"; }
// "%s %d".
std::string conNumero(const std::string& x, int n) { return x + " " + fx::numbers::formatInt(n); }
// " [%d %]" appended.
std::string conPorcentaje(const std::string& x, int p) { return x + " [" + fx::numbers::formatInt(p) + " %]"; }

// ---- Templates ----

void grupo(TablaInforme& t, int g, std::array<int32_t, 3> filas, int columnas, std::initializer_list<int> anchos) {
    GrupoInforme& x = t.grupos[g];
    x.filas = filas;
    x.columnas = columnas;
    // The widths are cleared first because a group may be laid out more than once; a shorter list
    // would otherwise leave the old widths behind its last column.
    x.anchos = {};
    int i = 0;
    for (int a : anchos)
        x.anchos[i++] = a;
}

// Gives the three row counts of the group the same value; only the groups laid out as {15, 1, 14}
// need them to differ.
void grupo(TablaInforme& t, int g, int filas, int columnas, std::initializer_list<int> anchos) {
    grupo(t, g, {filas, filas, filas}, columnas, anchos);
}

// Count, characteristics (the others 0), page and property; the label is left as it is.
void casilla(TablaInforme& t, int g, int f, int c, int numero, std::initializer_list<int> caracteristicas,
             int pagina = -1, int propiedad = -1) {
    // A cell may already carry another template's settings, so all characteristics are zeroed
    // before the list is copied in. The count is independent of the list: separators pass 0 with
    // {0, 2, 0}. Leaving out page and property sets both to -1, which drops any variable the cell
    // had.
    CasillaInforme& x = t.Casilla(g, f, c);
    x.numeroCaracteristicas = static_cast<int16_t>(numero);
    x.caracteristicas = {};
    int i = 0;
    for (int v : caracteristicas)
        x.caracteristicas[i++] = static_cast<int16_t>(v);
    x.pagina = static_cast<int16_t>(pagina);
    x.propiedad = static_cast<int16_t>(propiedad);
}

// Every cell of the group empty: characteristic count 3, characteristics 0, no variable.
void vaciarGrupo(TablaInforme& t, int g) {
    // Walks the full grid and not just the rows and columns the group declares, so nothing from an
    // earlier layout survives in cells that a later row may use. The label is cleared separately
    // because casilla() leaves it alone.
    for (int f = 0; f < kFilasInforme; ++f)
        for (int c = 0; c < kColumnasInforme; ++c) {
            t.Casilla(g, f, c).etiqueta.clear();
            casilla(t, g, f, c, 3, {0, 0, 0});
        }
}

// Characteristic 2 of row 0, columns desde..hasta, set to `valor`.
void segunda(TablaInforme& t, int g, int desde, int hasta, int valor = 1) {
    // Changes one characteristic and nothing else, so it has to follow vaciarGrupo(), which would
    // set it back to 0.
    for (int c = desde; c <= hasta; ++c)
        t.Casilla(g, 0, c).caracteristicas[1] = static_cast<int16_t>(valor);
}

// Groups 0 and 1 of the value tables: date and period, then an empty separator.
void cabeceraA(TablaInforme& t) {
    grupo(t, 0, 1, 2, {50, 50});
    grupo(t, 1, 0, 0, {100});
    casilla(t, 0, 0, 0, 3, {0, 2, 1});
    casilla(t, 0, 0, 1, 3, {0, 2, 2}, fd::kPaginaPeriodo, 3);
    casilla(t, 1, 0, 0, 0, {0, 2, 0});
}

// Group 2 holds the rows, group 3 is a separator and group 4 takes the side values. The 12 rows
// and the two columns of group 4 are starting sizes: valores() sets the rows really used, and
// escribirPares() sets the columns and widths of the pairs.
void plantillaA(TablaInforme& t) {
    t.numeroGrupos = 5;
    cabeceraA(t);
    grupo(t, 2, 12, 5, {32, 17, 17, 17, 17});
    grupo(t, 3, 0, 0, {100});
    grupo(t, 4, 1, 2, {50, 50});
    vaciarGrupo(t, 2);
    segunda(t, 2, 0, 4);
    casilla(t, 3, 0, 0, 0, {0, 2, 0});
    vaciarGrupo(t, 4);
}

// B, C and G: one group of rows after the date, its columns differing.
void plantillaB(TablaInforme& t, int filas, std::initializer_list<int> anchos) {
    t.numeroGrupos = 3;
    cabeceraA(t);
    // The number of widths decides the number of columns: {40, 20, 20, 20} gives four columns,
    // with the second characteristic set in columns 0 to 3 of the heading row.
    const int columnas = static_cast<int>(anchos.size());
    grupo(t, 2, filas, columnas, anchos);
    vaciarGrupo(t, 2);
    segunda(t, 2, 0, columnas - 1);
}

// Group 2 has room for a heading and two rows, group 4 for a heading and five rows, and group 6
// for one label and value. flicker() cuts the table back to three groups when the file has no
// detail codes, so groups 3 to 6 must stay the optional tail.
void plantillaD(TablaInforme& t) {
    t.numeroGrupos = 7;
    cabeceraA(t);
    grupo(t, 2, 3, 4, {40, 20, 20, 20});
    grupo(t, 3, 0, 0, {100});
    grupo(t, 4, 6, 4, {40, 20, 20, 20});
    grupo(t, 5, 0, 0, {100});
    grupo(t, 6, 1, 2, {50, 50});
    vaciarGrupo(t, 2);
    segunda(t, 2, 0, 4);
    casilla(t, 3, 0, 0, 0, {0, 2, 0});
    vaciarGrupo(t, 4);
    segunda(t, 4, 1, 3);
    vaciarGrupo(t, 6);
    segunda(t, 6, 0, 0, 0);
    segunda(t, 6, 1, 1);
}

// The harmonics table of phase index p (0-2).
void plantillaE(TablaInforme& t, int p) {
    t.numeroGrupos = 6;
    grupo(t, 0, 1, 1, {100});
    grupo(t, 1, 0, 0, {100});
    grupo(t, 2, 1, 2, {50, 50});
    grupo(t, 3, 2, 4, {28, 22, 28, 22});
    grupo(t, 4, 1, 6, {16, 17, 17, 16, 17, 17});
    grupo(t, 5, {15, 1, 14}, 6, {16, 17, 17, 16, 17, 17});
    casilla(t, 0, 0, 0, 3, {0, 2, 1});
    casilla(t, 1, 0, 0, 0, {0, 2, 0});
    casilla(t, 2, 0, 0, 3, {0, 0, 0}, kPaginaFaseTabla, -2);
    casilla(t, 2, 0, 1, 3, {0, 0, 0}, kPaginaFaseTabla, -2);
    // RMS, distortion, fundamental and its phase of the voltage (columns 0-1) and the current (2-3).
    constexpr int kPropiedades[2][4] = {{7000, 6000, 7003, 6003}, {3000, 2000, 3003, 2003}};
    // The phase index is added to the property of phase 1. For the second phase (p = 1) row 0
    // reads 7001, 6001, 7004 and 6004, and row 1 reads 3001, 2001, 3004 and 2004.
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 4; ++c)
            casilla(t, 3, f, c, 3, {0, 0, 6}, fd::kPaginaArmonicos, p + kPropiedades[f][c]);
    for (int c = 0; c < 6; ++c)
        casilla(t, 4, 0, c, 3, {0, 2, 0});
    // Order, amplitude and phase of the voltage (columns 0-2) and the current (3-5).
    for (int i = 0; i < 2; ++i) {
        // The current sits 3 properties above the voltage in all three series. For the third phase
        // (p = 2) and i = 1, column 3 takes order 5, column 4 property 5005 and column 5 property
        // 8005.
        casilla(t, 5, 0, 3 * i, 3, {0, 2, 17}, fd::kPaginaOrdenes, p + 3 * i);
        casilla(t, 5, 0, 3 * i + 1, 3, {0, 2, 4}, fd::kPaginaArmonicos, p + 5000 + 3 * i);
        casilla(t, 5, 0, 3 * i + 2, 3, {0, 2, 5}, fd::kPaginaArmonicos, p + 8000 + 3 * i);
    }
}

// This template is nearly the whole table: llenar() adds just the name and the date label, so both
// cells get their page and property here.
void plantillaF(TablaInforme& t) {
    t.numeroGrupos = 3;
    grupo(t, 0, 1, 1, {100});
    grupo(t, 1, 0, 0, {100});
    grupo(t, 2, 1, 1, {100});
    casilla(t, 0, 0, 0, 3, {0, 2, 1}, fd::kPaginaMaximaDemanda, fd::kPaginaMaximaDemanda);
    casilla(t, 1, 0, 0, 0, {0, 2, 0});
    casilla(t, 2, 0, 0, 3, {0, 2, 51}, fd::kPaginaMaximaDemanda, fd::kPaginaMaximaDemanda);
}

// The neutral has a current but no voltage, so this is the phase table with one set of three
// columns. Its properties are those ending in 6, right after the three voltage and three current
// phases of each series.
void plantillaH(TablaInforme& t) {
    t.numeroGrupos = 5;
    grupo(t, 0, 1, 1, {100});
    grupo(t, 1, 0, 0, {100});
    grupo(t, 2, 2, 2, {50, 50});
    grupo(t, 3, 1, 3, {33, 33, 34});
    grupo(t, 4, {15, 1, 14}, 3, {33, 33, 34});
    casilla(t, 0, 0, 0, 3, {0, 2, 1});
    casilla(t, 1, 0, 0, 0, {0, 2, 0});
    // The order has to match the labels llenar() writes into the same cells: RMS and distortion in
    // row 0, fundamental and its phase angle in row 1.
    constexpr int kPropiedades[2][2] = {{7006, 6006}, {3006, 2006}};
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 2; ++c)
            casilla(t, 2, f, c, 3, {0, 0, 6}, fd::kPaginaArmonicos, kPropiedades[f][c]);
    for (int c = 0; c < 3; ++c)
        casilla(t, 3, 0, c, 3, {0, 2, 0});
    casilla(t, 4, 0, 0, 3, {0, 2, 17}, fd::kPaginaOrdenes, 6);
    casilla(t, 4, 0, 1, 3, {0, 2, 4}, fd::kPaginaArmonicos, 5006);
    casilla(t, 4, 0, 2, 3, {0, 2, 5}, fd::kPaginaArmonicos, 8006);
}

// Group 2 has room for a heading, the frequency and three voltage rows, and group 4 for a heading
// and three more rows. Group 6 takes the label and value pairs. registros() then reduces the row
// counts to what the file holds.
void plantillaI(TablaInforme& t) {
    t.numeroGrupos = 7;
    grupo(t, 0, 1, 1, {100});
    grupo(t, 1, 0, 0, {100});
    grupo(t, 2, 5, 5, {20, 20, 20, 20, 20});
    grupo(t, 3, 0, 0, {100});
    grupo(t, 4, 4, 5, {28, 18, 18, 18, 18});
    grupo(t, 5, 0, 0, {100});
    grupo(t, 6, 1, 2, {50, 50});
    casilla(t, 0, 0, 0, 3, {0, 2, 1});
    casilla(t, 1, 0, 0, 0, {0, 2, 0});
    vaciarGrupo(t, 2);
    segunda(t, 2, 1, 4);
    casilla(t, 3, 0, 0, 0, {0, 2, 0});
    vaciarGrupo(t, 4);
    segunda(t, 4, 1, 4);
    casilla(t, 5, 0, 0, 0, {0, 2, 0});
    vaciarGrupo(t, 6);
}

// Lays out a table for a code and leaves it untouched for a code without a case. A template writes
// only its own groups, so what an earlier template put into the others stays in their cells.
void aplicarPlantilla(TablaInforme& t, int codigo) {
    switch (codigo) {
    case kTablaMedia:
    case kTablaMaxima:
    case kTablaMinima:
        plantillaA(t);
        break;
    case kTablaEnergia:
    case kTablaContinua:
        plantillaB(t, 3, {25, 25, 25, 25});
        break;
    case kTablaCalidad:
        plantillaB(t, 6, {40, 20, 20, 20});
        break;
    case kTablaFlicker:
        plantillaD(t);
        break;
    case kTablaArmonicosFase1:
    case kTablaArmonicosFase1 + 1:
    case kTablaArmonicosFase1 + 2:
        plantillaE(t, codigo - kTablaArmonicosFase1);
        break;
    case kTablaMaximaDemanda:
        plantillaF(t);
        break;
    case kTablaDesequilibrio:
        plantillaB(t, 2, {33, 33, 34});
        break;
    case kTablaArmonicosNeutro:
        plantillaH(t);
        break;
    case kTablaRegistros:
    case kTablaRegistrosSinEventos:
        plantillaI(t);
        break;
    }
}

// ---- Rows ----

// A row of variables: its label, the record codes of phase 1, 2, 3 and three-phase (-1 none), the category the
// row's page is, the characteristics its value cells take and the unit class of its label (0 none).
struct Fila {
    std::string etiqueta;
    std::array<int, 4> codigos;
    int categoria;
    // A nonzero extra2 also changes the value cell's characteristic count: escribirFila() writes
    // four characteristics in that case and three otherwise.
    int extra1 = 0;
    int extra2 = 0;
    int clase = 0;
};

// A label and value pair of the side values.
struct Par {
    std::string etiqueta;
    int clase; // of the label, 0 none
    // The number of characteristics the value cell declares. All four entries of the array are
    // copied whatever this says.
    int numero;
    std::array<int, 4> caracteristicas;
    int pagina;
    int propiedad;
};

// The rows of the value tables; the codes are those of the Average table, the Maximum and Minimum tables
// reading 100 and 200 above them.
struct FilaValores {
    int etiqueta;
    std::array<int, 4> codigos;
    std::array<int, 3> categorias; // Average, Maximum, Minimum
    int extra1, extra2, clase;
    // The row is skipped in the Maximum and Minimum tables, so its codes are never moved up by 100
    // or 200.
    bool soloMedia = false;
    bool fueraDeLimites = false; // only with the file's out-of-limits option
    bool demanda = false;        // extras and class by the maximum-demand units
};

// The order here is the order on the report, and it also decides which rows spill into group 3
// once group 2 is full. Two entries may share a label, as codes 4-7 and 56-58 do; each gives its
// own row when the file has its codes.
const FilaValores kFilasValores[] = {
    {50500, {0, 1, 2, 3}, {0, 1, 2}, 0, 0, kClaseTension},
    {50200, {4, 5, 6, 7}, {0, 1, 2}, 0, 0, kClaseTension},
    {50200, {56, 57, 58, -1}, {0, 1, 2}, 201, 0, kClaseTension},
    {50500, {1006, 1007, 1008, -1}, {0, 1, 2}, 201, 0, kClaseTension},
    {50212, {8, 9, 10, 11}, {3, 4, 5}, 0, 100, kClaseCorriente},
    {50510, {1009, 1010, 1011, 45}, {19, 46, 47}, 0, 200, kClaseAparente},
    {50215, {12, 14, 16, 18}, {6, 7, 8}, 0, 200, kClaseActiva},
    {50504, {13, 15, 17, 19}, {6, 7, 8}, 0, 200, kClaseActiva},
    {50207, {20, 22, 24, 26}, {9, 10, 11}, 0, 200, kClaseReactiva},
    {50505, {21, 23, 25, 27}, {9, 10, 11}, 0, 200, kClaseReactiva},
    {50208, {28, 30, 32, 34}, {12, 13, 14}, 0, 200, kClaseReactiva},
    {50506, {29, 31, 33, 35}, {12, 13, 14}, 0, 200, kClaseReactiva},
    {50209, {36, 38, 40, 42}, {15, 16, 17}, 6, 0, 0},
    {50507, {37, 39, 41, 43}, {15, 16, 17}, 6, 0, 0},
    {kTextoTHD, {52, 53, 54, -1}, {21, 21, 21}, 0, 0, 0},
    {kTextoTHD, {1012, 1013, 1014, -1}, {21, 21, 21}, 0, 0, 0},
    {50225, {803, 804, 805, -1}, {42, 42, 42}, 6, 0, 0, true},
    {50226, {806, 807, 808, -1}, {42, 42, 42}, 6, 0, 0, true, true},
    {50223, {809, 810, 811, -1}, {41, 41, 41}, 6, 0, 0, true},
    {50224, {812, 813, 814, -1}, {41, 41, 41}, 6, 0, 0, true, true},
    {30046, {817, 818, 819, 820}, {45, 45, 45}, 0, 0, 0, true, false, true},
    {30080, {1029, 1129, 1229, -1}, {79, 79, 79}, 6, 0, 0, true},
};


// The maximum-demand row shows its values as the quantity the file's demand is of (header code 391).
void extrasDemanda(int codigo, FilaValores& fila) {
    // The ranges are tried from top to bottom and the first match decides. Code 112 falls in
    // 112-119, so the row gets extra2 200 and the active power class; code 46 gets extras 7 and
    // 300 and no class. A code in none of the ranges ends with extra1 6.
    if (enTramos(codigo, {{0, 7}, {56, 58}, {60, 62}, {100, 107}, {156, 158}, {200, 207}, {256, 258}, {500, 500},
                    {550, 550}, {600, 600}, {1006, 1008}, {1106, 1108}, {1206, 1208}}))
        fila.extra1 = 0, fila.extra2 = 0, fila.clase = kClaseTension;
    else if (enTramos(codigo, {{8, 11}, {59, 59}, {108, 111}, {159, 159}, {208, 211}, {259, 259}, {650, 650},
                         {700, 700}, {750, 750}}))
        fila.extra1 = 0, fila.extra2 = 100, fila.clase = kClaseCorriente;
    else if (enTramos(codigo, {{12, 19}, {112, 119}, {212, 219}}))
        fila.extra1 = 0, fila.extra2 = 200, fila.clase = kClaseActiva;
    else if (enTramos(codigo, {{20, 35}, {120, 135}, {220, 235}}))
        fila.extra1 = 0, fila.extra2 = 200, fila.clase = kClaseReactiva;
    else if (enTramos(codigo, {{45, 45}, {145, 145}, {182, 184}, {245, 245}, {1009, 1011}, {1109, 1111}, {1209, 1211}}))
        fila.extra1 = 0, fila.extra2 = 200, fila.clase = kClaseAparente;
    else if (enTramos(codigo, {{46, 51}, {81, 81}, {146, 151}, {246, 251}}))
        fila.extra1 = 7, fila.extra2 = 300, fila.clase = 0;
    else
        fila.extra1 = 6, fila.extra2 = 0, fila.clase = 0;
}

// ---- The builder ----

class Constructor {
public:
    // Keeps references to the generator's catalogue and file, so the object must not outlive the
    // generator. unidadV_ is computed from fichero_, which works because fichero_ is declared
    // before it; members are initialised in the order of declaration.
    Constructor(TFileGenSTD& generador, bool todasTablas, const Elecciones& elecciones)
        : catalogo_(generador.DameCatalogo()), fichero_(generador.Fichero()), todas_(todasTablas),
          unidadV_(DameUnidadV(fichero_.DameParametros(), elecciones).texto),
          hz_(TextoUnidad(kTextoHz)) {}

    // Marks the tables the file can fill, then builds those in ascending order of code. The order
    // matters because valores() looks into the tables already built to number its frequency value.
    std::vector<std::unique_ptr<TablaInforme>> Construir(std::array<bool, kTablasInforme>& presentes) {
        presentes.fill(false);
        marcarPresentes(presentes);
        std::vector<std::unique_ptr<TablaInforme>> tablas;
        for (int codigo = 0; codigo < kTablasInforme; ++codigo) {
            if (!presentes[codigo])
                continue;
            // The table takes the place after the tables of lower codes; that place was first laid out for
            // the code of its own number.
            const int indice = static_cast<int>(tablas.size());
            auto t = std::make_unique<TablaInforme>(codigo);
            // With codes 0 and 7 present, the table of code 7 is at index 1: it gets the layout of
            // code 1 first and its own on top. Where both numbers agree one pass is enough. Cells
            // that the second layout does not write keep what the first put there.
            aplicarPlantilla(*t, indice);
            if (indice != codigo)
                aplicarPlantilla(*t, codigo);
            // The table is filled before it is added, so llenar() sees the earlier tables alone
            // and never counts the table itself.
            llenar(*t, tablas);
            tablas.push_back(std::move(t));
        }
        return tablas;
    }

private:
    bool ocupada(int c, int s) const { return catalogo_.DameCelda(c, s) != kAusente; }
    // Both ends are included here, whereas ocupadas() leaves its upper end out: alguna(c, 0, 3)
    // looks at four slots, and so does ocupadas(c, 0, 4).
    bool alguna(int c, int desde, int hasta) const {
        for (int s = desde; s <= hasta; ++s)
            if (ocupada(c, s))
                return true;
        return false;
    }
    // The catalogue cell of a record code, kAusente when the file has no variable of it.
    int celda(int codigo) const {
        // Rows use -1 for a column they do not have; answering kAusente here lets callers pass
        // such codes without a test of their own.
        if (codigo < 0)
            return kAusente;
        const Celda c = catalogo_.CodigoACategoria(codigo);
        return c.valida() ? catalogo_.DameCelda(c.categoria, c.posicion) : kAusente;
    }
    bool presente(int codigo) const { return celda(codigo) != kAusente; }
    // The page index of a category: the categories before it that hold data.
    int indicePagina(int categoria) const {
        // Only categories with data count as pages. With categories 0, 3 and 6 occupied, category
        // 6 is page 2. The category asked for is not checked: an empty one gives the index of the
        // next occupied one, so the caller has to know that it holds data.
        int n = 0;
        for (int c = 0; c < categoria && c < kCategorias; ++c)
            n += catalogo_.CategoriaOcupada(c) ? 1 : 0;
        return n;
    }
    // Occupied slots of a category from `desde` up to `hasta` (excluded).
    int ocupadas(int categoria, int desde, int hasta) const {
        // Used with a slot's position as the upper end, this gives the slot's property number,
        // since empty slots are not numbered.
        int n = 0;
        for (int s = desde; s < hasta; ++s)
            n += ocupada(categoria, s) ? 1 : 0;
        return n;
    }

    void marcarPresentes(std::array<bool, kTablasInforme>& p) const;
    void llenar(TablaInforme& t, const std::vector<std::unique_ptr<TablaInforme>>& anteriores) const;
    void valores(TablaInforme& t, int k, const std::vector<std::unique_ptr<TablaInforme>>& anteriores) const;
    void registros(TablaInforme& t, int k) const;
    void flicker(TablaInforme& t) const;
    void armonicos(TablaInforme& t) const;

    // Writes the row into row r of group g when one of its codes is present (always with `siempre`); answers
    // whether it did. A full group takes no more rows.
    bool escribirFila(TablaInforme& t, int g, int& r, const Fila& fila, bool siempre = false) const;
    // Whether one of the row's codes is present.
    bool filaPresente(const Fila& fila) const;
    // Row 0 of group g as label / value pairs; answers the number of pairs.
    int escribirPares(TablaInforme& t, int g, const std::vector<Par>& pares) const;
    void cabeceras(TablaInforme& t, int g, int primera, std::initializer_list<std::string> textos) const {
        // Headings go into row 0 from column `primera` on. Tables with row labels start at 1 to
        // keep column 0 free; the harmonics tables start at 0.
        int c = primera;
        for (const std::string& x : textos)
            t.Casilla(g, 0, c++).etiqueta = etiqueta(x);
    }
    void cabecerasFases(TablaInforme& t, int g, int fases) const {
        // The heading texts must have consecutive ids from kTextoFase1 on. Callers ask for three,
        // or for four when the table has a three-phase column.
        for (int i = 0; i < fases; ++i)
            t.Casilla(g, 0, 1 + i).etiqueta = texto(kTextoFase1 + i);
    }
    void ponerEtiqueta(TablaInforme& t, int g, int f, int c, const std::string& x) const {
        t.Casilla(g, f, c).etiqueta = etiqueta(x);
    }
    // The count takes in the heading row: a heading and two data rows give 3.
    static void filasUsadas(TablaInforme& t, int g, int r) { t.grupos[g].filas = {r, r, r}; }

    // The two references must stay ahead of the strings, because the voltage unit is worked out
    // from the file while the object is being constructed.
    const TCatalogoSTD& catalogo_;
    const TFileSTD& fichero_;
    bool todas_;
    std::string unidadV_;
    std::string hz_;
};

void Constructor::marcarPresentes(std::array<bool, kTablasInforme>& p) const {
    const bool onda = fichero_.DamePuntosOnda() > 0;
    auto una = [](int c, std::initializer_list<int> cs) {
        for (int x : cs)
            if (c == x)
                return true;
        return false;
    };
    // One pass over the occupied categories, where the first branch that matches takes the
    // category. If category 21 has slots 0 and 3 occupied it marks Average and not Maximum.
    // Energy, flicker and unbalance are marked only when the caller asked for all tables. Flags
    // are only ever raised in this loop, so one category cannot undo another's mark.
    for (int c = 0; c < kCategorias; ++c) {
        if (!catalogo_.CategoriaOcupada(c))
            continue;
        // The first three tables are tested first and in order: a category feeds the first whose slots it holds.
        if (una(c, {0, 3, 6, 9, 12, 15, 40, 41, 42, 79}) || (c == 18 && (ocupada(c, 0) || ocupada(c, 3))) ||
            (c == 19 && alguna(c, 0, 3)) || (c == 21 && (alguna(c, 0, 2) || alguna(c, 9, 11))) ||
            (c == 44 && ocupada(c, 0)) || (c == 45 && alguna(c, 0, 3)))
            p[kTablaMedia] = true;
        else if (una(c, {1, 4, 7, 10, 13, 16}) || (c == 18 && (ocupada(c, 1) || ocupada(c, 4))) ||
                 (c == 46 && alguna(c, 0, 3)) || (c == 21 && (alguna(c, 3, 5) || alguna(c, 12, 14))) ||
                 (c == 44 && ocupada(c, 1)))
            p[kTablaMaxima] = true;
        else if (una(c, {2, 5, 8, 11, 14, 17}) || (c == 18 && (ocupada(c, 2) || ocupada(c, 5))) ||
                 (c == 47 && alguna(c, 0, 3)) || (c == 21 && (alguna(c, 6, 8) || alguna(c, 15, 17))) ||
                 (c == 44 && ocupada(c, 2)))
            p[kTablaMinima] = true;
        else if (una(c, {20, 38, 39}))
            p[kTablaEnergia] = p[kTablaEnergia] || todas_;
        else if (c == 27)
            p[kTablaCalidad] = true;
        else if (c >= 22 && c <= 25)
            p[kTablaFlicker] = p[kTablaFlicker] || todas_;
        else if (c >= 28 && c <= 33)
            p[kTablaArmonicosFase1 + (c - 28) % 3] = true;
        else if (c == 35 && ocupada(c, 2) && onda) {
            // Wave forms: a phase's table when its voltage or current is analysed; the neutral table when the
            // neutral current is.
            for (int f = 0; f < 3; ++f)
                if (fichero_.IndiceArray(f) >= 0 || fichero_.IndiceArray(f + 3) >= 0)
                    p[kTablaArmonicosFase1 + f] = true;
            // The neutral table depends on slots 4 and 5 of this category, and is reached only
            // when slot 2 is occupied and the file has wave-form points.
            if (ocupada(c, 4) || ocupada(c, 5))
                p[kTablaArmonicosNeutro] = true;
        } else if (c == 36)
            p[kTablaContinua] = true;
        else if (c == 34)
            p[kTablaDesequilibrio] = p[kTablaDesequilibrio] || todas_;
        else {
            // These categories hold two runs of slots, first for all registers and then for
            // registers without events: four and four here, three and three for 74 and 75, one and
            // one for 77. Each run feeds its own table. In category 78 either slot is enough to
            // mark both tables.
            if ((c >= 70 && c <= 73) || c == 76) {
                p[kTablaRegistros] = p[kTablaRegistros] || alguna(c, 0, 3);
                p[kTablaRegistrosSinEventos] = p[kTablaRegistrosSinEventos] || alguna(c, 4, 7);
            } else if (c == 74 || c == 75) {
                p[kTablaRegistros] = p[kTablaRegistros] || alguna(c, 0, 2);
                p[kTablaRegistrosSinEventos] = p[kTablaRegistrosSinEventos] || alguna(c, 3, 5);
            } else if (c == 77) {
                p[kTablaRegistros] = p[kTablaRegistros] || ocupada(c, 0);
                p[kTablaRegistrosSinEventos] = p[kTablaRegistrosSinEventos] || ocupada(c, 1);
            } else if (c == 78 && (ocupada(c, 0) || ocupada(c, 1))) {
                p[kTablaRegistros] = true;
                p[kTablaRegistrosSinEventos] = true;
            }
        }
    }
    // Maximum demand belongs to no category of the loop; the file itself answers for it.
    p[kTablaMaximaDemanda] = fichero_.TieneMaximaDemanda();
}

bool Constructor::filaPresente(const Fila& fila) const {
    bool alguno = false;
    for (int codigo : fila.codigos)
        alguno = alguno || presente(codigo);
    return alguno;
}

bool Constructor::escribirFila(TablaInforme& t, int g, int& r, const Fila& fila, bool siempre) const {
    // A row without data is refused before anything is written, so the row counter stays put and
    // the next row closes the gap. The limit on rows holds even with `siempre`.
    if ((!filaPresente(fila) && !siempre) || r >= kFilasInforme)
        return false;
    CasillaInforme& e = t.Casilla(g, r, 0);
    e.etiqueta = etiqueta(fila.etiqueta);
    // The templates give label cells three characteristics; the unit class is the fourth, so the
    // count has to grow with it.
    if (fila.clase != 0) {
        e.numeroCaracteristicas = 4;
        e.caracteristicas[3] = static_cast<int16_t>(fila.clase);
    }
    for (int k = 0; k < 4; ++k) {
        const int valor = celda(fila.codigos[k]);
        // A column whose code is absent is left as the template made it, empty and without a
        // variable.
        if (valor == kAusente)
            continue;
        const Celda c = catalogo_.CodigoACategoria(fila.codigos[k]);
        if (fila.extra2 != 0)
            casilla(t, g, r, k + 1, 4, {valor, 1, fila.extra1, fila.extra2});
        else
            casilla(t, g, r, k + 1, 3, {valor, 1, fila.extra1});
        // The page and property are set after casilla(), which has just put both back to -1.
        CasillaInforme& x = t.Casilla(g, r, k + 1);
        // The page comes from the row's category, while the property is counted in the category
        // the code maps to. For position 3 with slots 0 and 2 occupied before it, the property is
        // 2.
        x.pagina = static_cast<int16_t>(indicePagina(fila.categoria));
        x.propiedad = static_cast<int16_t>(ocupadas(c.categoria, 0, c.posicion));
    }
    ++r;
    return true;
}

int Constructor::escribirPares(TablaInforme& t, int g, const std::vector<Par>& pares) const {
    const int n = static_cast<int>(pares.size());
    // With no pairs the group is left untouched, so the caller has to hide it: valores() lowers
    // the number of groups and registros() sets the columns to 0 beforehand.
    if (n == 0)
        return 0;
    GrupoInforme& x = t.grupos[g];
    x.columnas = 2 * n;
    x.anchos = {};
    for (int i = 0; i < n; ++i) {
        const Par& par = pares[i];
        // Each pair gets an equal share, two thirds for the label and one third for the value, in
        // whole numbers. One pair gives 66 and 33, two give 33 and 16 each, three give 22 and 11;
        // the rounding leaves the sum a little under 100.
        x.anchos[2 * i] = 100 / n * 2 / 3;
        x.anchos[2 * i + 1] = 100 / n / 3;
        CasillaInforme& e = t.Casilla(g, 0, 2 * i);
        e.etiqueta = etiqueta(par.etiqueta);
        if (par.clase != 0) {
            e.numeroCaracteristicas = 4;
            e.caracteristicas[3] = static_cast<int16_t>(par.clase);
        }
        CasillaInforme& v = t.Casilla(g, 0, 2 * i + 1);
        v.numeroCaracteristicas = static_cast<int16_t>(par.numero);
        v.caracteristicas = {};
        for (int j = 0; j < 4; ++j)
            v.caracteristicas[j] = static_cast<int16_t>(par.caracteristicas[j]);
        v.pagina = static_cast<int16_t>(par.pagina);
        v.propiedad = static_cast<int16_t>(par.propiedad);
    }
    return n;
}

void Constructor::llenar(TablaInforme& t, const std::vector<std::unique_ptr<TablaInforme>>& anteriores) const {
    const int codigo = t.DameCodigo();
    ponerEtiqueta(t, 0, 0, 0, texto(kTextoFecha));
    // The period label belongs to the tables laid out with cabeceraA(), whose group 0 has a second
    // column. The comparison relies on the numeric order of the codes, so a new code up to
    // kTablaFlicker must have that column too.
    if (codigo <= kTablaFlicker || codigo == kTablaContinua || codigo == kTablaDesequilibrio)
        ponerEtiqueta(t, 0, 0, 1, texto(kTextoPeriodo));
    switch (codigo) {
    case kTablaMedia:
    case kTablaMaxima:
    case kTablaMinima:
        // Codes 0, 1 and 2 take the names 50501, 50502 and 50503, so the three codes and the three
        // text ids have to stay in step.
        t.nombre = TextoInforme(50501 + codigo, kBufferNombre);
        valores(t, codigo, anteriores);
        break;
    case kTablaEnergia: {
        t.nombre = TextoInforme(kTextoEnergia, kBufferNombre);
        cabeceras(t, 2, 1, {texto(50216), texto(50217), texto(50218)});
        constexpr int kClases[3] = {kClaseEnergiaActiva, kClaseEnergiaReactiva, kClaseEnergiaReactiva};
        // Here the unit class goes on the column headings and not on the row labels: active energy
        // over column 1, reactive energy over columns 2 and 3.
        for (int i = 0; i < 3; ++i) {
            CasillaInforme& x = t.Casilla(2, 0, 1 + i);
            x.numeroCaracteristicas = 4;
            x.caracteristicas[3] = static_cast<int16_t>(kClases[i]);
        }
        int r = 1;
        // The columns are three kinds of energy and not phases. Codes 46, 48, 50 and 47, 49, 51
        // make the first two rows; the next two pairs repeat them 100 and 200 higher, in
        // categories 38 and 39. Rows the file has no data for are left out.
        for (const Fila& f : {Fila{texto(kTextoEnergia), {46, 48, 50, -1}, 20, 7, 300},
                              Fila{texto(50509), {47, 49, 51, -1}, 20, 7, 300},
                              Fila{texto(51112), {146, 148, 150, -1}, 38, 7, 300},
                              Fila{texto(51113), {147, 149, 151, -1}, 38, 7, 300},
                              Fila{texto(51114), {246, 248, 250, -1}, 39, 7, 300},
                              Fila{texto(51115), {247, 249, 251, -1}, 39, 7, 300}})
            escribirFila(t, 2, r, f);
        filasUsadas(t, 2, r);
        break;
    }
    case kTablaCalidad: {
        t.nombre = TextoInforme(51100, kBufferNombre);
        cabecerasFases(t, 2, 3);
        int r = 1;
        constexpr int kFilas[][2] = {{51104, 85}, {51105, 88}, {51106, 91}, {51107, 94}, {51108, 97}, {51111, 331}};
        // Each row covers three consecutive codes starting at the given one: 85 stands for 85, 86
        // and 87.
        for (const auto& [id, primero] : kFilas)
            escribirFila(t, 2, r, Fila{texto(id), {primero, primero + 1, primero + 2, -1}, 27, 7, 300});
        filasUsadas(t, 2, r);
        break;
    }
    case kTablaFlicker:
        t.nombre = TextoInforme(51110, kBufferNombreFlicker);
        flicker(t);
        break;
    case kTablaArmonicosFase1:
    case kTablaArmonicosFase1 + 1:
    case kTablaArmonicosFase1 + 2:
        t.nombre = fx::strings::fitBuffer(conNumero(texto(17006), codigo - kTablaArmonicosFase1 + 1), kBufferNombre);
        armonicos(t);
        break;
    case kTablaContinua: {
        t.nombre = TextoInforme(30037, kBufferNombre);
        // The columns are average, maximum and minimum, so the code list of a row steps by 100
        // (1000, 1100, 1200) where other tables list phases.
        cabeceras(t, 2, 1, {texto(50582), texto(50502), texto(50503)});
        int r = 1;
        escribirFila(t, 2, r, Fila{texto(17018), {1000, 1100, 1200, -1}, 36});
        escribirFila(t, 2, r, Fila{texto(17019), {1001, 1101, 1201, -1}, 36});
        filasUsadas(t, 2, r);
        break;
    }
    case kTablaMaximaDemanda:
        t.nombre = TextoInforme(51116, kBufferNombre);
        break;
    case kTablaDesequilibrio: {
        t.nombre = TextoInforme(30035, kBufferNombre);
        cabeceras(t, 2, 1, {texto(17020), texto(17021)});
        ponerEtiqueta(t, 2, 1, 0, texto(30035));
        // The row is written without testing its codes, because this table is marked only when
        // category 34 holds data; that also makes the page index valid. The two values are
        // properties 0 and 1 of that page.
        const int pagina = indicePagina(34);
        casilla(t, 2, 1, 1, 3, {0, 1, 0}, pagina, 0);
        casilla(t, 2, 1, 2, 3, {0, 1, 0}, pagina, 1);
        break;
    }
    case kTablaArmonicosNeutro:
        t.nombre = TextoInforme(17024, kBufferNombre);
        ponerEtiqueta(t, 2, 0, 0, texto(kTextoIrms));
        ponerEtiqueta(t, 2, 0, 1, texto(kTextoTHD));
        ponerEtiqueta(t, 2, 1, 0, texto(kTextoFundamental));
        ponerEtiqueta(t, 2, 1, 1, texto(kTextoDesfase) + " (º):");
        cabeceras(t, 3, 0, {texto(kTextoArmonico), texto(kTextoAmplitud), texto(kTextoDesfaseGrados)});
        break;
    case kTablaRegistros:
    case kTablaRegistrosSinEventos:
        t.nombre = TextoInforme(codigo == kTablaRegistros ? 17031 : 17032, kBufferNombre);
        // The difference is 0 or 1 and picks the set of codes registros() reads, so the two table
        // codes must be consecutive.
        registros(t, codigo - kTablaRegistros);
        break;
    }
}

// Average (k = 0), Maximum (1) and Minimum (2).
void Constructor::valores(TablaInforme& t, int k, const std::vector<std::unique_ptr<TablaInforme>>& anteriores) const {
    cabecerasFases(t, 2, 4);
    // Without a header the demand is taken as code 12, which extrasDemanda() shows as active
    // power.
    const int demanda = fichero_.DameCabecera() ? fichero_.DameCabecera()->DameUnidadesMaximaDemanda() : 12;
    // The rows that do not fit group 2 go on in group 3, the separator before the side values, laid out as
    // group 2 without its headings: the cells of group 2 stay where readers look for them.
    int r = 1;
    int siguientes = 0;
    // The row is taken by value because extrasDemanda() rewrites its extras and class; the shared
    // table must not change.
    for (FilaValores fv : kFilasValores) {
        if (fv.soloMedia && k != kTablaMedia)
            continue;
        if (fv.fueraDeLimites && !fichero_.DameFueraDeLimites())
            continue;
        if (fv.demanda)
            extrasDemanda(demanda, fv);
        Fila f{texto(fv.etiqueta), fv.codigos, fv.categorias[k], fv.extra1, fv.extra2, fv.clase};
        // Moves the Average codes to the table being built: for Minimum (k = 2) codes 8 to 11
        // become 208 to 211. A -1 has to stay negative, as -1 + 200 would pass for a real code.
        for (int& codigo : f.codigos)
            codigo = codigo < 0 ? -1 : codigo + 100 * k;
        if (r < kFilasInforme) {
            escribirFila(t, 2, r, f);
            continue;
        }
        // The separator is turned into a row group only once a row that has data really needs it.
        // The test for 0 keeps a later row from clearing the rows already written there.
        if (siguientes == 0 && filaPresente(f)) {
            grupo(t, 3, 0, t.grupos[2].columnas, {32, 17, 17, 17, 17});
            vaciarGrupo(t, 3);
        }
        escribirFila(t, 3, siguientes, f);
    }
    filasUsadas(t, 2, r);
    if (siguientes > 0)
        filasUsadas(t, 3, siguientes);

    // Side values: frequency, neutral current, neutral-to-ground voltage and, in the Average table, the active
    // campaign.
    std::vector<Par> pares;
    // Either of two codes brings in the frequency pair. It must stay the first pair, since the
    // count below looks for it in the same column of the earlier tables.
    if (presente(44 + 100 * k) || presente(55 + 100 * k)) {
        // The frequency value counts the tables before this one that show a value in the same place.
        const int columna = 2 * static_cast<int>(pares.size()) + 1;
        // With the pair in both Average and Maximum, Average gets property 0, Maximum 1 and
        // Minimum 2.
        int propiedad = 0;
        for (const auto& a : anteriores)
            propiedad += a->Casilla(4, 0, columna).TieneVariable() ? 1 : 0;
        pares.push_back({conUnidad(texto(kTextoFrecuencia), hz_), 0, 3, {0, 1, 201, 0}, indicePagina(18), propiedad});
    }
    // The neutral current comes after the first four slots of its category, so its property is the
    // number of those slots in use: 3 when one of the phase or three-phase values is absent.
    if (presente(59 + 100 * k))
        pares.push_back({texto(31175), kClaseCorriente, 4, {0, 1, 0, 100}, indicePagina(3 + k), ocupadas(3 + k, 0, 4)});
    if (presente(1015 + 100 * k))
        pares.push_back({texto(31174), kClaseTension, 3, {0, 1, 201, 0}, indicePagina(k), ocupadas(k, 0, 14)});
    if (k == kTablaMedia && presente(312))
        pares.push_back({texto(31225), 0, 3, {0, 1, 201, 0}, indicePagina(80), 0});
    // Without pairs group 4 is dropped. Group 3 is dropped with it unless it holds overflow rows,
    // as a separator with nothing below it serves no purpose.
    if (escribirPares(t, 4, pares) == 0)
        t.numeroGrupos = siguientes > 0 ? 4 : 3;
}

void Constructor::flicker(TablaInforme& t) const {
    cabecerasFases(t, 2, 4);
    int r = 1;
    escribirFila(t, 2, r, Fila{conUnidad(texto(kTextoTension), unidadV_), {60, 61, 62, -1}, 22});
    escribirFila(t, 2, r, Fila{texto(30024), {63, 64, 65, -1}, 23, 6, 0});
    filasUsadas(t, 2, r);
    bool detalle = false;
    // Codes 66 to 80 fill the five rows of group 4 and 81 is the value of group 6. One of them is
    // enough to show both groups.
    for (int codigo = 66; codigo <= 81; ++codigo)
        detalle = detalle || presente(codigo);
    if (!detalle) {
        t.numeroGrupos = 3;
        return;
    }
    cabecerasFases(t, 4, 4);
    r = 1;
    for (int i = 0; i < 5; ++i) {
        // Three codes a row: i = 2 gives 72, 73 and 74. Once the detail is shown, all five rows
        // are written, those without data as labels alone.
        const int primero = 66 + 3 * i;
        escribirFila(t, 4, r, Fila{texto(31142 + i), {primero, primero + 1, primero + 2, -1}, 24, 6, 0}, true);
    }
    filasUsadas(t, 4, r);
    // Group 6 has no heading, so its row counter starts at 0. The single code sits in the first
    // place and lands in column 1, beside the label.
    int fila = 0;
    escribirFila(t, 6, fila, Fila{texto(kTextoEnergia), {81, -1, -1, -1}, 25, 7, 300, kClaseEnergiaActiva}, true);
}

// Adds labels to the cells laid out by plantillaE(). ponerEtiqueta() changes the text alone, so
// value cells keep their page and property beside the label.
void Constructor::armonicos(TablaInforme& t) const {
    const std::string desfase = texto(kTextoDesfase) + " (º):";
    ponerEtiqueta(t, 2, 0, 0, texto(kTextoTensionFase));
    ponerEtiqueta(t, 2, 0, 1, texto(kTextoCorrienteFase));
    cabeceras(t, 3, 0, {texto(kTextoVrms), texto(kTextoTHD), texto(kTextoIrms), texto(kTextoTHD)});
    for (int c = 0; c < 4; c += 2) {
        ponerEtiqueta(t, 3, 1, c, texto(kTextoFundamental));
        ponerEtiqueta(t, 3, 1, c + 1, desfase);
    }
    const std::string amplitud = texto(kTextoAmplitud) + " (%)";
    cabeceras(t, 4, 0, {texto(kTextoArmonico), amplitud, texto(kTextoDesfaseGrados), texto(kTextoArmonico),
                        amplitud, texto(kTextoDesfaseGrados)});
}

// All registers (k = 0) and Registers without events (1).
void Constructor::registros(TablaInforme& t, int k) const {
    const int p = catalogo_.DamePorcentajeDistribucion();
    // The share is shown only from 1 to 99. With p = 95 the low column reads [5 %] and the high
    // one [95 %].
    const bool conSufijo = p > 0 && p < 100;
    const int desplazamiento = 26 * k; // 825 .. 850 and 851 .. 876
    std::string bajo = texto(17034), alto = texto(17035);
    if (conSufijo) {
        bajo = conPorcentaje(bajo, 100 - p);
        alto = conPorcentaje(alto, p);
    }
    cabeceras(t, 2, 1, {texto(17033), bajo, alto, texto(17036)});
    int r = 1;
    const std::string frecuencia = conUnidad(texto(kTextoFrecuencia), hz_);
    escribirFila(t, 2, r, Fila{frecuencia, {825 + desplazamiento, 826 + desplazamiento, 827 + desplazamiento,
                                            828 + desplazamiento}, 70});
    for (int fase = 0; fase < 3; ++fase) {
        // Four codes for each phase: the second phase reads 833 to 836, or 859 to 862 without
        // events. The categories follow the phases from 71 to 73.
        const int primero = 829 + 4 * fase + desplazamiento;
        escribirFila(t, 2, r, Fila{texto(30072 + fase), {primero, primero + 1, primero + 2, primero + 3}, 71 + fase,
                                   0, 0, kClaseTension});
    }
    // A counter still at 1 means that only the heading was written; 0 rows then hide the group
    // instead of showing a heading with nothing under it.
    filasUsadas(t, 2, r > 1 ? r : 0);

    if (conSufijo)
        ponerEtiqueta(t, 4, 0, 0, fx::numbers::formatInt(p) + " %");
    cabecerasFases(t, 4, 4);
    r = 1;
    // With k = 0 these start at 841, 844 and 848; the gap at 847 is the unbalance value shown in
    // group 6. The three-phase distortion lies outside the block of 26, so it is 879 + k and does
    // not take the offset.
    const int plt = 841 + desplazamiento, pst = 844 + desplazamiento, thd = 848 + desplazamiento;
    escribirFila(t, 4, r, Fila{texto(30075), {plt, plt + 1, plt + 2, -1}, 74});
    escribirFila(t, 4, r, Fila{texto(30076), {pst, pst + 1, pst + 2, -1}, 75});
    escribirFila(t, 4, r, Fila{texto(kTextoTHD), {thd, thd + 1, thd + 2, 879 + k}, 76});
    filasUsadas(t, 4, r > 1 ? r : 0);

    std::vector<Par> pares;
    if (presente(847 + desplazamiento)) {
        std::string desequilibrio = texto(30078);
        if (conSufijo)
            desequilibrio = conPorcentaje(desequilibrio, p);
        pares.push_back({desequilibrio, 0, 3, {0, 1, 201, 0}, indicePagina(77), k});
    }
    if (presente(877 + k))
        pares.push_back({texto(31212 + k), 0, 3, {0, 1, 201, 0}, indicePagina(78), k});
    // Set first because escribirPares() returns early when there are no pairs, and the template's
    // two columns would remain.
    t.grupos[6].columnas = 0;
    escribirPares(t, 6, pares);
}

} // namespace

// `presentes` is indexed by table code, while the result holds only the tables built. The position
// of a table in the result is the number of flags set before its code.
std::vector<std::unique_ptr<TablaInforme>> ConstruirTablasInforme(TFileGenSTD& generador, bool todasTablas,
                                                                  const Elecciones& elecciones,
                                                                  std::array<bool, kTablasInforme>& presentes) {
    return Constructor(generador, todasTablas, elecciones).Construir(presentes);
}

} // namespace fx::stdfile

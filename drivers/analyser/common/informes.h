#pragma once
// The report pages of the analyser drivers (commands 201-210): fixed layouts of groups of cells, each cell with a
// label, display characteristics and the source (table, property) of its value, on a grid of at most 10 groups,
// 20 rows and 10 columns. Outside what is stored, the zero group and the zero cell answer.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class DrivFlex;
class TValorMultiple;

namespace fx::strings {
class Table;
}

namespace fx::analyser {

struct CasillaInforme {
    std::string etiqueta;
    std::vector<int32_t> caracteristicas; // at most 4
    int tabla = -1;                       // source of the value; -1 none
    int propiedad = -1;
};

struct GrupoInforme {
    int32_t filas[3] = {};
    int32_t columnas = 0;   // 0 for a spacer group
    int32_t anchos[10] = {}; // [% of the page width]
};

class GraficaInforme {
public:
    static constexpr int kGrupos = 10;
    static constexpr int kFilas = 20;
    static constexpr int kColumnas = 10;

    GraficaInforme();
    void Vaciar();

    std::string nombre;
    int numeroGrupos = 0;

    // The zero group beyond the groups in use.
    const GrupoInforme& Grupo(int grupo) const;
    GrupoInforme* ModGrupo(int grupo);
    // The zero cell outside the grid or the groups in use.
    const CasillaInforme& Casilla(int grupo, int fila, int columna) const;
    // Null outside the grid.
    CasillaInforme* ModCasilla(int grupo, int fila, int columna);

private:
    GrupoInforme grupos_[kGrupos];
    std::vector<CasillaInforme> casillas_;
};

// Layout helpers: a group's row words and widths (a single width of 100 with no rows is a spacer group without
// columns), and a cell.
void grupo(GraficaInforme& g, int n, std::initializer_list<int> filas, std::initializer_list<int> anchos);
void casilla(GraficaInforme& g, int grupo, int fila, int columna, std::string etiqueta,
             std::initializer_list<int> caracteristicas, int tabla = -1, int propiedad = -1);
std::string formato(const char* f, const std::string& a, const std::string& b);

// The summary page of a standard recording (date, period, voltages, currents, powers, power factor, energies,
// frequency, neutral current) named by text `nombre`; x 0 takes the positive-direction series of pages 6-10,
// 1 the negative ones. `etiquetaNeutro` keeps the neutral current's label when the file has none.
void DefinirResumen(GraficaInforme& s, const fx::strings::Table& textos, bool neutro, int x, int nombre,
                    bool etiquetaNeutro);

// The source a unit or decimals request of a cell takes: the cell's, or for a cell without one (a label) the
// cell to its right in groups 2 and 6 and the one below it in group 4.
std::pair<int, int> FuenteUnidad(const GraficaInforme& b, int grupo, int columna, int fila);

// The answers of the report commands over report page `b` (null when the request names none): 202 the name,
// 203 the group count, 204 the widths, 205 the row words, 206 the label, 207 the characteristics. Without a page
// or a stored entry each answers an empty value of its type (203 answers 0).
void ResponderNombre(const GraficaInforme* b, TValorMultiple& r);
void ResponderGrupos(const GraficaInforme* b, TValorMultiple& r);
void ResponderColumnas(const GraficaInforme* b, int grupo, TValorMultiple& r);
void ResponderFilas(const GraficaInforme* b, int grupo, TValorMultiple& r);
void ResponderEtiqueta(const GraficaInforme* b, int grupo, int fila, int columna, TValorMultiple& r);
void ResponderCaracteristicas(const GraficaInforme* b, int grupo, int fila, int columna, TValorMultiple& r);
// The first entry of a generator's answer `m` copied into `r`, or empty doubles when it appended none.
void CopiarSerie(TValorMultiple& m, TValorMultiple& r);

// Empty answers of each type (count 0).
void VacioEnteros(TValorMultiple& r);
void VacioDobles(TValorMultiple& r);
void VacioTexto(TValorMultiple& r);

// A unit text of table -4 as the five bytes it travels in (at most four characters, zero-filled).
void EntrarUnidadCorta(TValorMultiple& r, const std::string& unidad);

// The flat export list of the J4M and J4T drivers: the period field `campoPeriodo` (table -2), the three unit
// columns (table -4), then every variable of each property page of category 3, at most 500 int32.
std::vector<int32_t> ListaExportar(DrivFlex& d, int campoPeriodo);
// Command 603 over that list: the unit and period columns by their texts, a page's property as "page/property",
// an empty text for any other table.
void ResponderNombreColumna(DrivFlex& d, const fx::strings::Table& textos, int tabla, int propiedad,
                            TValorMultiple& r);

// An export pack (commands 600-606): (table, property) columns and their names by ClaveNombre.
struct Packet {
    static constexpr size_t kMaxColumnas = 250;
    std::vector<int32_t> items;
    std::map<int, std::string> nombres;

    // false when the pack is full.
    bool Anadir(int tabla, int propiedad, std::string nombre);
};

} // namespace fx::analyser

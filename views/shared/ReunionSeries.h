#pragma once
// The gathering of the chosen series from their file drivers and their split into charts or tables, shared by
// the graph and table plug-ins.
//
// The gathering sends every chosen variable's driver the nine data commands (10001, 10002, 10002 of page -1,
// 10003, 10004, 10013, 10014, 10015, 10021), each answer appended to its column, and keeps one source per
// variable; the picker and selection forms then merge the same variable of successive files (CFusion) and
// count how many consecutive sources each merged series has (its group size).
//
// The split walks the gathered series by data kind (the integer part of element 1 of a definition) and hands
// each chart or table, as its own columns, to the caller; the caller's columns are emptied after each one.

#include "framework/values/TTiempo.h"
#include "views/shared/ColumnasSeries.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DrivFlex;
class TValorMultiple;

namespace fx::views {

struct SeriesReunidas {
    ColumnasSeries columnas;
    // One per merged series: the number of its consecutive sources.
    std::vector<int32_t> grupos;

    // Position of group g's first source.
    int DameInicioGrupo(int g) const;
};

// How each merged series finds its sources: the run of sources from its first added member on (the graphs and
// tables), or its members as the merger grouped them, the sources then reordered series by series so that an
// interleaved list keeps every series' sources (the export).
enum class Fuentes { Contiguas, PorMiembros };

// Picker form: `seleccion` array 0 holds (position in the driver list, page, property) triples; a remainder
// of one or two words is ignored, so is a position the list answers no live driver for.
void LeerDatos(TValorMultiple* seleccion, DrivFlex* lista, SeriesReunidas& r, Fuentes fuentes = Fuentes::Contiguas);
// List form (automation lists): one int32 array per entry, (absolute page, absolute property, driver handle,
// further words); each driver turns the page and property into its own (10022); -1 skips the entry. No merge:
// every entry is a group of 1. With `devolver` the driver's page and property are also written back into words 0
// and 1 of the caller's entry.
void LeerDatosLista(TValorMultiple* series, SeriesReunidas& r, bool devolver = false);
// Selection form (other plug-ins): one int32 array per entry, (page, property, driver handle, further words);
// page or property -1, or a driver that is gone, skips the entry.
void LeerDatosSeleccion(TValorMultiple* seleccion, DrivFlex* lista, SeriesReunidas& r,
                        Fuentes fuentes = Fuentes::Contiguas);

// The data kind of definition entry i of a column (-1 when there is none).
int TipoDato(const TValorMultiple& definiciones, int i);

// The text of entry i of a text column (names, units, labels), read by its size and count up to its first zero;
// empty when there is none.
std::string TextoEntrada(TValorMultiple& lista, int i);
// The text of every entry, in order.
std::vector<std::string> TextosEntradas(TValorMultiple& lista);
// The stamps of entry i of a times column (type 1 elements), as many as its bytes hold; empty when there is
// none or its elements are not stamps.
std::vector<TTiempo> TiemposEntrada(TValorMultiple& lista, int i);
// The stamps of every entry, one after the other.
std::vector<TTiempo> TiemposEntradas(TValorMultiple& lista);
// The elements of entry i of a column as doubles (DameDouble, whatever their type); empty when there is none.
std::vector<double> DoblesEntrada(TValorMultiple& lista, int i);

// What the split asks of its caller.
class DestinoReparto {
public:
    virtual ~DestinoReparto() = default;
    // One chart or table; the columns are the caller's to take (by Intercambiar) and are emptied afterwards.
    virtual void hacer(ColumnasSeries& grupo) = 0;
    // The axis warning (40002 under 400), shown at each seventh unit change of generic series.
    virtual void avisarEjes() = 0;
    // The levels step of a combined event chart of at least two series: false drops that chart.
    virtual bool elegirNiveles(TValorMultiple& definiciones) = 0;
};

// Whether two unit texts count as one axis.
using ComparaUnidades = bool (*)(std::string_view, std::string_view);

// Where the export's split differs from the charts' (`exportacion`): every generic series goes into one group
// (no axis count, no limit of twelve), and a PER series moves with all of its sources.
struct ReglasReparto {
    bool exportacion = false;
};

// Splits `r` (the columns are consumed) into charts in the order the windows open.
void CrearGraficas(SeriesReunidas& r, DestinoReparto& destino, ComparaUnidades mismaUnidad,
                   ReglasReparto reglas = {});

} // namespace fx::views

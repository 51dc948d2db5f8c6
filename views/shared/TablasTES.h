#pragma once
// The data of the TES events window without a chart: the series' samples, record ranges, record times and
// record properties joined into one store, the event list typed from it, and the phase sample tables of the
// list's current view (for each event, the samples of its records merged by time into three phase columns).

#include "framework/values/TTiempo.h"
#include "views/shared/ReglasEventos.h"
#include "views/shared/CListaEventos.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fx::graphs::eventos {

// The properties of a record, by position: value [% Vn], signed duration [ms], phase 1-3, average [% Vn],
// previous value [% Vn]; the sixth is not used.
inline constexpr int kPropiedadesTES = 6;

// One series as the file driver hands it over.
struct SerieTES {
    std::vector<TTiempo> tiempos;
    std::vector<double> valores;    // one per time; kSinValor where there is none
    std::vector<double> intervalos; // pairs (first, last) of 0-based sample indices, one pair per record
    std::vector<TTiempo> tiemposRegistro;
    std::array<std::vector<double>, kPropiedadesTES> propiedades;
};

// The series one after another. Every record of a series sits at the same index in rangos, tiemposRegistro,
// propiedades and valido, however short the series' own lists are.
struct DatosTES {
    std::vector<TTiempo> tiempos;
    std::vector<double> valores;
    // Per record, its first sample and sample count in the joined samples, clipped to its own series.
    std::vector<std::pair<int64_t, int64_t>> rangos;
    std::vector<TTiempo> tiemposRegistro;
    std::array<std::vector<double>, kPropiedadesTES> propiedades;
    std::vector<char> valido; // the record has its time and its first five properties
};

DatosTES ConcatenarSeries(const std::vector<SerieTES>& series);

// The records of `d` as raw events typed against the levels [% Vn] (invalid records give none), each carrying
// its record index, and their overlaps related. Answers the number of events added.
int CrearEventos(const DatosTES& d, double sobretension, double hueco, double interrupcion, CListaEventos& lista);

// Levels [% Vn] from elements 6 (interruption), 7 (sag) and 8 (overvoltage) of the definitions, in tenths
// of a percent; 0 where missing.
struct NivelesTES {
    double sobretension = 0, hueco = 0, interrupcion = 0;
};
NivelesTES LeerNiveles(const std::vector<int32_t>& definiciones);

// The three phase columns of every row: column c (phase c + 1) of row r holds Valor(c, r) at Tiempo(c, r). The
// columns of a row share its time, so it is kept once, and a row's three values lie together.
struct TablasTES {
    std::vector<TTiempo> tiempos;              // per row
    std::vector<std::array<double, 3>> valores; // per row, kSinValor for a phase without a sample at that time
    std::vector<double> filas;                 // first and last row of each event of the view, in view order
    int numIntervalos = 0;                     // the events of the view
    int64_t Filas() const { return static_cast<int64_t>(tiempos.size()); }
    const TTiempo& Tiempo(int, int64_t r) const { return tiempos[static_cast<size_t>(r)]; }
    double Valor(int c, int64_t r) const { return valores[static_cast<size_t>(r)][static_cast<size_t>(c)]; }
};

// The tables of the current view of `lista` (built by CrearEventos over `d`).
TablasTES PrepararEventos(const DatosTES& d, const CListaEventos& lista);
// The table of the view's event i alone (numIntervalos 1; 0 and no rows when there is no such event), for a
// window that shows one event at a time and need not hold every event's rows.
TablasTES PrepararEvento(const DatosTES& d, const CListaEventos& lista, int i);

// The span [days] beyond which two samples are not joined: the time step [s] plus one second; 23:59:59 for
// a negative step.
double PasoTiempoDias(int32_t paso_s);

// The event to open at: an index beyond the events takes the last, a negative one the first (0 without events).
int EventoInicial(int pedido, int numEventos);

// The line types of the three phases: solid for all in the three-phase view, else solid for the event's phase
// and dotted (2) for the other two.
std::array<int, 3> TiposLineaFases(bool trifasico, int faseEvento);

// The phases shown (their subset indices, in order) and the three subsets' colours: the colour table's entry
// of a shown phase, the background colour of the others.
struct FasesVisibles {
    std::vector<int> indices;
    std::array<int32_t, 3> colores{};
};
FasesVisibles AplicarFases(const std::array<int32_t, 3>& resaltar, const std::array<int32_t, 3>& color,
                           int32_t colorFondo);

} // namespace fx::graphs::eventos

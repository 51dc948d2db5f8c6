#pragma once
// The merge of several series onto one time axis, for windows that show them side by side (graphs, tables,
// exports). Array i of each of the three lists belongs to series i: its time stamps (TTiempo elements), its
// values and the boundaries of its recording intervals (begins at even positions, ends at odd ones).
//
// With several series every distinct stamp, in ascending order, becomes one row: a series with a record at that
// stamp gives its value (a record per row: a stamp repeated in a series gives as many rows), the others the
// no-data value -9999.9. The three lists are then replaced: every series holds the row stamps (type 1) and its
// row values (doubles, type 0x7000), and every series the same merged boundaries, which keep a boundary that a
// row falls on and, where the rows pass from one series' intervals into another's, close the interval left at
// that series' last record before the new begin or open one at the last series' first record after the last
// boundary. Answers the number of rows.
//
// With one series (or none) nothing changes and the answer is the stamp count of times array 0 (0 if none).

#include "framework/values/TTiempo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TValorMultiple;

int FusionarSeries(TValorMultiple* tiempos, TValorMultiple* valores, TValorMultiple* intervalos);
// The same, with a list of one status byte per record (array i: series i) that moves with the values: a row
// without a record of series i, or a record without its byte, gets 0 (type 0x3000 arrays, one per series).
int FusionarSeries(TValorMultiple* tiempos, TValorMultiple* valores, TValorMultiple* intervalos,
                   TValorMultiple* marcas);

// The status bytes of array i of `lista`, one per record, at most n (a longer array is cut, a shorter one leaves
// the rest out); bytes or numbers, a number outside 0-255 giving 0.
std::vector<uint8_t> MarcasEntrada(TValorMultiple* lista, int i, std::size_t n);

// One series held in vectors; `marcas` holds a flag per sample (fewer flags than samples: the rest unflagged).
struct SerieFusion {
    std::vector<double> valores;
    std::vector<TTiempo> tiempos;
    std::vector<uint8_t> marcas;
};
// The same rows for series without recording intervals; flags travel with their samples, a row where a series
// has no sample gets the no-data value and no flag. Missing values read as no data.
int FusionarSeries(std::vector<SerieFusion>& series);

// The names the table windows and the exports call it by.
inline int FusionarVariables(TValorMultiple* tiempos, TValorMultiple* valores, TValorMultiple* intervalos) {
    return FusionarSeries(tiempos, valores, intervalos);
}
inline int FusionarTiempos(TValorMultiple* tiempos, TValorMultiple* valores, TValorMultiple* intervalos) {
    return FusionarSeries(tiempos, valores, intervalos);
}

#pragma once
// Small routines that the chart, table, export and quality windows share: the long-term flicker of one Pst
// record, the days between two dates, the check of a numeric edit box and the text of a value.

#include "platform/numbers.h" // EsNumero, which Fieldkit checks its edit boxes with too

#include <cstdint>
#include <string>
#include <string_view>

class TTiempo;

// The value a driver gives for a missing measurement.
inline constexpr double kSinDato = -9999.9;

// The long-term flicker (Plt) at record i of a Pst series: the cube root of the mean of the cubes of the
// records inside the `ventana` [s] that ends at record i (record i always; an earlier one when its stamp is
// strictly later than the window start). pst, tiempos and marcas (record event bytes, may be null) are
// parallel arrays of at least i + 1 records; n is the number of records a full window holds. Answers 0 when
// fewer than n records lie up to i or n is below 1; 2 when `descartar` is 1 and a record of the window is
// marked for every phase (bit 0) or for `fase` 0, 1, 2 (bits 1, 2, 3); in both cases *plt is left alone.
// Otherwise 1 for a window of exactly n usable records and 3 for any other count; a no-data record is neither
// used nor counted, makes the answer 3, and a window of no usable record leaves *plt alone.
int CalcularPlt(int i, const double* pst, const TTiempo* tiempos, int n, const unsigned char* marcas,
                int descartar, int ventana, int fase, double* plt);

// Days from the start date to the end date on the Gregorian calendar (months 1 to 12): 0 for equal dates, -1
// when the start is later than the end or either date does not exist.
int DiasEntreFechas(int anyoFin, int mesFin, int diaFin, int anyoInicio, int mesInicio, int diaInicio);

// The value with `decimales` digits after a '.' whatever the locale (9 for 9 to 15, none above 15 or below
// 0);
// "?" for the no-data value, NaN and magnitudes of 1.23456789e13 and more.
std::string FormatearValor(double valor, int decimales);

namespace fx::views {

// The number of a text that EsNumero lets through with decimals ("12,5", "1.005"; ',' or '.' as the
// separator) times 10^potencia, truncated, computed on the digits so that no binary rounding cuts it one
// short; reading stops at the first other byte, an empty text is 0, and the result saturates at the int32
// range.
int32_t valorEscalado(std::string_view texto, int potencia);

} // namespace fx::views

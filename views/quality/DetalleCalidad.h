#pragma once
// What the result window takes from a selected row to open a value window: the rows of the same file, the
// phase rows of a harmonic, the unit factor, the record range of the interval shown, and the interval and page
// of a Results row.

#include <cstdint>
#include <string>
#include <vector>

class EstudioCalidad;
class TValorMultiple;

namespace fx::quality {

// The text before the first " (" of a caption; empty without one.
std::string NombreFichero(const std::string& titulo);

// The first row of the run of rows, ending at `fila`, whose data values equal the row's.
int DamePrimeraFila(const std::vector<int>& datos, int fila);
// n minus the rows directly above `fila` with its file name (an unbroken run upwards).
int DameIndiceFichero(const std::vector<std::string>& titulos, int fila, int n);
// The first phase row of the file of `fila`: the first of a run of rows with the row's data value (the file's
// first row's), else, in the unbroken run of rows with the row's file name, the first of its group of three.
int PrimeraFilaFichero(const std::vector<std::string>& titulos, const std::vector<int>& datos, int fila);
// The caption of `fila`, then for the next two rows the caption when the row has the same file name, else
// `sinDatos`.
std::vector<std::string> DameFilasFases(const std::vector<std::string>& titulos, int fila,
                                        const std::string& sinDatos);

// The rows of each file group of a harmonic list (3 per order, then 3 distortion rows).
std::vector<int> FilasGrupoArmonicos(const std::vector<int>& datos, int baseArmonicos);
// The offset of `fila` in its group (porFase), else that offset / 3.
int DamePosicionArmonico(const std::vector<int>& filasGrupo, int fila, bool porFase);
// For lists ordered by phase: the row of the same order as `fila` in phase `fase` (0-2).
int DameFilaFase(const std::vector<int>& filasGrupo, int fila, int fase);

// The factor that turns values of `unidad` into volts: "V" 1, "mV" 0.001, "kV" 1000, "uV" 0.000001, "MV"
// 1000000, any other 1.
double FactorUnidad(const std::string& unidad);

// The first and last record of the interval shown (PeriodoActual) in the stamps of element `entradaTiempos` of
// `tiempos`, with the grouping and bounds of Parametros entry `magnitud` and the definition of `serie`; stamps
// that end their records are moved back one record first. False (and -1, -1) when the interval holds none.
bool DameRegistrosIntervalo(EstudioCalidad& e, int magnitud, int serie, TValorMultiple& tiempos,
                            int entradaTiempos, int& primero, int& ultimo);

// The interval of a Results row from its interval text "... (n)": n - 1, or -1 when there is no ")" after the
// last "(" or the interval is not one of 0..ultimo.
int IntervaloDeFila(const std::string& texto, int ultimo);
// The page of the first failing magnitude of a Results row (verdicts of voltage, flicker, Vn and In harmonics,
// unbalance): 1 to 5, or 1 when none fails.
int PaginaDeFila(const std::vector<std::string>& veredictos, const std::string& no);

} // namespace fx::quality

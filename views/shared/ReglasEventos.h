#pragma once
// The rules of the event windows that need no chart: how a record's magnitude is typed against the
// recording's levels, where an event of the list lies among the records, how the records are split into
// periods (months, weeks, days, hours, the data's own intervals), which record the selected event is after a
// regrouping, and the texts of the readout and the level lines.

#include "framework/values/TTiempo.h"
#include "views/shared/FicherosFXR.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fx::graphs::eventos {

inline constexpr double kSinValor = -9999.9;
inline constexpr int kSeries = 3;

// The colour numbers of the event settings, 0x00BBGGRR; black outside 0-16.
int32_t ColorTabla(int indice);

// 'S' overvoltage, 'H' sag, 'I' interruption, against the levels [% Vn]; between the levels the nearest wins,
// the overvoltage level first, then the sag level.
char TipoEvento(double v, double sobretension, double hueco, double interrupcion);

// True when either is -1 (no milliseconds) or they lie within one millisecond.
bool MismoMilisegundo(int a, int b);

// The record that shows an event starting at `inicio` of `fase` (any phase with `trifasico`): among the
// records of that start the first of its phase not yet `usados`, else the first unused, else the first;
// without a record of that start, the last one before it (0 when none). -1 with no records.
int UbicarEvento(const std::vector<TTiempo>& tiempos, const std::vector<double>& fases, const TTiempo& inicio,
                 int fase, bool trifasico, std::vector<char>& usados);

// Grouping levels.
enum Nivel { kMeses = 0, kSemanas = 1, kDias = 2, kHoras = 3, kSinAgrupar = 4, kDefecto = 5 };

// The event selected in the chart before a regrouping: its start (the milliseconds -1 when unknown) and phase.
struct Seleccionado {
    bool hay = false;
    TTiempo inicio;
    int fase = 1;
};

struct Grupos {
    std::vector<double> tabla; // first and last record of each group; empty for one group
    int numIntervalos = 1;
    int actual = 0;     // the group of the selected event (0 when none)
    int pendiente = -1; // its point within that group, -1 when no record matched
};

// The records split by `nivel` (kMeses..kHoras, kSinAgrupar, or kDefecto with `intervalos`, the data's
// pairs of first and last time). No records: one group (0, -1).
Grupos Agrupar(int nivel, const std::vector<TTiempo>& tiempos, const std::vector<double>& fases,
               const std::vector<TTiempo>& intervalos, const Seleccionado& s);

// The data's intervals as first and last record indices (-1 where no record starts or ends one); empty for
// fewer than two pairs.
std::vector<double> TablaIntervalos(const std::vector<TTiempo>& intervalos, const std::vector<TTiempo>& tiempos);

// The milliseconds of a chart serial date past the second its calendar fields give; negative when the fields
// were rounded up to the next second (the caller then takes the second before and adds 1000).
inline constexpr double kUnSegundo = 1.1574074074074073e-05; // [days]
int MilisegundosSerial(double serial, int hora, int minuto, int segundo);

// Rows 4 and 5 of the readout (previous and average magnitude; phase and duration, "III" for three-phase
// events, ">" before a lower-bound duration). `textos`: "Previous (% Vn): ", "Average (% Vn): ", "Phase: ",
// "Duration (ms): ".
std::string TextoEvento(double previo, double medio, double duracion_ms, int fase, bool trifasico,
                        const std::array<std::string, 4>& textos);

// The label text of the shown level lines [%].
std::string EtiquetasUmbrales(const std::vector<double>& niveles);

// The duration axis of the events-duration window runs from 0 to 1000, each class taking its share x 10.
inline constexpr double kFinEjeDuracion = 1000.0;
// Room the axis keeps past the last class's end, where the longest event lies, so that its mark is drawn whole
// inside the frame.
inline constexpr double kMargenEjeDuracion = 25.0;

// Where an event of duracion_ms lies on the duration axis: inside the first class whose lower bound it reaches
// and whose upper bound it stays under, in proportion; the last class holds every event from its lower bound on
// and reaches one millisecond past the longest. -9999.9 when no class holds it.
double PosicionDuracion(const std::vector<fx::views::fxr::Intervalo>& clases, double duracion_ms, double mayor_ms);

// The class bounds as vertical lines: count + 1 positions and their labels in seconds, the last where the last
// class ends on the axis.
struct LineasClases {
    std::vector<double> posiciones;
    std::string etiquetas;
};
LineasClases DibujarClases(const std::vector<fx::views::fxr::Intervalo>& clases, double mayor_ms);

// The check of the duration intervals at OK: 0 when they pass (the shares then scaled to sum to 100, the rest
// to the last row; all-zero shares made equal), else the message id: 45004 none, 45005 a row not rising,
// 45006 a row starting before the previous one ends. A From value in days is capped at 9999 when edited.
inline constexpr int kSinIntervalos = 45004, kIntervaloIncorrecto = 45005, kIntervalosSolapados = 45006;
int ValidarIntervalos(std::vector<fx::views::fxr::Intervalo>& filas);

} // namespace fx::graphs::eventos

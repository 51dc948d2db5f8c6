#pragma once
// The one rule by which the event windows, tables and exports turn the records of an event page into voltage
// events: the kind against the recording's levels, the duration flag, and which records make no event.

#include "framework/values/TTiempo.h"
#include "views/shared/ColumnasSeries.h"

#include <cstdint>
#include <vector>

class CListaEventos;

namespace fx::views::eventos {

// 'S' overvoltage, 'H' sag, 'I' interruption against the levels [% Vn]: v >= S is S, v < I is I, v <= H is H;
// between H and S the nearest level wins, a tie going to S, then H.
char TipoEvento(double v, double nivelS, double nivelH, double nivelI);

// The records as the event pages hand them over, one entry per record in every array.
struct RegistrosEventos {
    std::vector<TTiempo> tiempos;
    std::vector<double> duraciones; // [ms], negative when the end was not recorded
    std::vector<double> fases;      // 1 to 3
    std::vector<double> valores;    // [% Vn] the value compared with the levels
    std::vector<double> medios;     // [% Vn]
    std::vector<double> previos;    // [% Vn]
};

// The records of an event page's columns: the values and times of every series one after the other, and
// their labels, four entries a series (duration, phase, average, previous value). Every array has one entry
// per value; a missing time repeats the last one, a missing label reads 0.
RegistrosEventos RegistrosDeColumnas(ColumnasSeries& c);

// The first definition as int32 words, at least nine (0 where missing): the levels are elements 6-8.
std::vector<int32_t> DefinicionEventos(TValorMultiple& definiciones);

// Adds one raw event per record whose phase is 1-3 and whose numbers are finite, with the levels of the
// definition's elements 8, 7 and 6 (tenths of a percent). A negative duration makes an incomplete event of
// the absolute duration. Answers, per raw event in the order added, its record index.
std::vector<int32_t> CrearEventos(CListaEventos& lista, const RegistrosEventos& r, int32_t nivelS,
                                  int32_t nivelH, int32_t nivelI);

} // namespace fx::views::eventos

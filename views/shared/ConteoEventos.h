#pragma once
// The counting of the events-duration (kind 11) and tolerance-curve (kind 19) tables: which events of a page
// count, the band and interval or the curve column each goes to, and the texts of captions, cells and the
// settings line. No window: the two table windows show what this answers.

#include "framework/values/TTiempo.h"
#include "views/shared/FicherosFXR.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CListaEventos;

namespace fx::strings {
class Table;
}

namespace fx::tables {

// The settings record of both tables; `curva` only for the tolerance-curve table.
struct AjustesEventos {
    int32_t nivelS = 0, nivelH = 0, nivelI = 0; // tenths of a percent
    int32_t fases = 8;                          // 1, 2, 4 one phase; 8 apart; 16 summed; 32 three-phase events
    int32_t compactar = 1;
    int32_t histeresis = 20; // [ms]
    int32_t sumar = 0;
    int32_t curva = 1;
};

// Where every raw record lies, to tell on which page an event starts: the record of the event's start and
// phase, else the first of that start, else the last record before it (-1 before every record). Records need
// not be in time order.
class UbicadorRegistros {
public:
    UbicadorRegistros(const std::vector<TTiempo>& tiempos, const std::vector<double>& fases);
    int Registro(const TTiempo& inicio, int fase) const;

private:
    const std::vector<TTiempo>& tiempos;
    std::vector<double> fases;
    std::vector<int32_t> orden; // records by (time, phase, index)
};

// Counts and summed durations [ms] per (row, column, phase), at ((fila * columnas) + columna) * 3 + fase - 1.
struct Conteo {
    int filas = 0, columnas = 0;
    std::vector<int32_t> cuentas;
    std::vector<double> sumas;
    void Iniciar(int f, int c);
    void Anadir(int fila, int columna, int fase, double duracion_ms);
};

// The events of the list's current view that start on a record in [primero, ultimo] (every event when
// `primero` < 0), each handed to `clasificar` (answering row and column, -1 for none).
template <class F>
void ContarPagina(const CListaEventos& lista, const UbicadorRegistros& u, int primero, int ultimo, Conteo& c,
                  F&& clasificar);

// The events-duration row and column of an event: first band, first interval; -1 when either is missing.
std::array<int, 2> ClasificarED(const std::vector<fx::views::fxr::Banda>& bandas,
                                const std::vector<fx::views::fxr::Intervalo>& intervalos, double valor,
                                double duracion_ms);
// The tolerance-curve column (0 inside, 1 outside) of an event; -1 for a curve without an inside test.
int ClasificarCurva(int curva, double valor, double duracion_ms);

// The text of cell (fila, columna) for the phase view.
std::string TextoCelda(const Conteo& c, int fila, int columna, int32_t vista, bool sumar,
                       const fx::strings::Table& textos);
// Seconds as "1 min 30 s", "1 s 500 ms", "0 ms".
std::string FormatearDuracion(double segundos, const fx::strings::Table& textos);
// "[0 ms To 20 ms)" and "[90.0% To 110.0%)" (the bound that is in stands by the square bracket); the last
// interval, which holds its upper bound and every longer event, "[1 min To 3 min]".
std::string TituloIntervalo(const fx::views::fxr::Intervalo& i, const fx::strings::Table& textos,
                            bool ultimo = false);
std::string TituloBanda(const fx::views::fxr::Banda& b, const fx::strings::Table& textos);
// The curve row's caption; "CBEMA" for every code but 1 and 2.
std::string TituloCurva(int curva, const fx::strings::Table& textos);
// The printed settings line.
std::string TextoPropiedades(const AjustesEventos& a, const fx::strings::Table& textos);
// The name kept for the caption: the text after the first " (" of the first of several names, without the
// closing ")"; a single name whole.
std::string NombreEventos(const std::vector<std::string>& nombres);

} // namespace fx::tables

#include "views/shared/CListaEventos.h"

template <class F>
void fx::tables::ContarPagina(const CListaEventos& lista, const UbicadorRegistros& u, int primero, int ultimo,
                              Conteo& c, F&& clasificar) {
    const int n = static_cast<int>(lista.DameNumeroEventos());
    CEvento e;
    for (int k = 0; k < n; ++k) {
        if (!lista.DameEvento(k, e, false)) continue;
        if (primero >= 0) {
            const int r = u.Registro(e.Inicio, e.Fase);
            if (r < primero || r > ultimo) continue;
        }
        const auto [fila, columna] = clasificar(e);
        if (fila >= 0 && columna >= 0) c.Anadir(fila, columna, e.Fase, e.Duracion);
    }
}

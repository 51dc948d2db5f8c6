#pragma once
// The study model of the quality result window: the lists handed over by the plug-in object, the harmonic
// filter limits and the work lists, with the period search and the compliance of voltage, flicker, harmonics
// and unbalance for one variable and one period. No widgets: the window owns one, sets its period label and
// buttons from ContarPeriodos and shows what the Calcular... operations deliver.
//
// Lists, one entry per study variable unless told: Valores (double per record), Tiempos (TTiempo per record),
// TiemposRegistro (one entry per selected triplet: the record stamps of page -1), Unidades and Nombres
// (texts), Decimales (one int32), Definiciones (13 int32: [2] record interval [s], [10] non-zero when a stamp
// ends its interval, [11] phase 0-2), MarcasRegistro (one mark byte per record, of the file the variable came
// from) and Parametros (four int32 entries: 0 voltage, 1 flicker, 2 harmonics, 3 unbalance; 21 header words,
// then one page, property, driver triplet per selected variable).

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

inline constexpr int32_t kSinVeredicto = 2147483647;                             // a verdict without data
inline constexpr double kSinEstadistica = std::numeric_limits<double>::lowest(); // a statistic without data
inline constexpr double kLimiteNoDefinido = 101;                                 // [%] the filter gives none
inline constexpr int kOrdenesSerie = 50;                                         // order positions per phase
inline constexpr int kSeriesTHD = 6;
inline constexpr int kSeriesOrden = 6 * kOrdenesSerie;
inline constexpr int kVariablesBloque = 12; // a harmonic block: 6 spectra, then 6 THD series

// One step of the walk over a study's variables: a harmonic block is one step from its first variable.
struct VariableEstudio {
    int indice;
    int bloque; // 0 voltage, 1 flicker, 2 harmonics, 3 unbalance
};

// Grouping codes of the study periods.
enum AgrupacionCalidad : int { kAnyo = 0, kMes = 1, kSemana = 2, kDia = 3, kHora = 4, kSinAgrupar = 5 };

// Statistics of one harmonic series: maximum, minimum, share within the limit [%], percentile value.
struct EstadisticaSerie {
    double maximo = kSinEstadistica;
    double minimo = std::numeric_limits<double>::max();
    double dentro = std::numeric_limits<double>::max();
    double percentil = std::numeric_limits<double>::max();
    int32_t valores = 0; // values examined
};

// What CalcularArmonicos delivers for one block and period. Order series s (0-5: voltage L1-L3, current
// L1-L3) and order position k (order k + 2) are at s x 50 + k.
struct ResultadoArmonicos {
    int32_t veredictos[2] = {1, 1}; // voltage, current: 1 complies, 0 fails, -1 nothing judged
    int32_t veredictosTHD[kSeriesTHD];
    EstadisticaSerie estadisticasTHD[kSeriesTHD];
    int32_t veredictosOrden[kSeriesOrden];
    EstadisticaSerie estadisticasOrden[kSeriesOrden];
};

class EstudioCalidad {
public:
    EstudioCalidad();

    // Periods of the study in a grouping (the Parametros entry at the cursor gives the bounds); sets
    // UltimoPeriodo and, with `reiniciar`, PeriodoActual to 0 (otherwise clamps it to the last period). At
    // least 1.
    int ContarPeriodos(int agrupacion, bool reiniciar);
    // The records [primero, ultimo] of period `periodo` (an empty range when ultimo < primero); false when
    // the period holds none. The Parametros entry and the Definiciones entry at their cursors give the study
    // bounds and, with `desplazados` (stamps that are interval starts), the record interval that moves the
    // begin back. `desde` resumes the week, day and hour scans at the end of the previous period.
    bool BuscarRegistrosPeriodo(const TTiempo* tiempos, int n, int periodo, int agrupacion, int& primero,
                                int& ultimo, int desde, bool desplazados);
    bool BuscarPeriodoAnyo(const TTiempo* tiempos, int n, int periodo, int& primero, int& ultimo,
                           bool desplazados);
    bool BuscarPeriodoMes(const TTiempo* tiempos, int n, int periodo, int& primero, int& ultimo,
                          bool desplazados);
    bool BuscarPeriodoSemana(const TTiempo* tiempos, int n, int periodo, int& primero, int& ultimo, int desde,
                             bool desplazados);
    bool BuscarPeriodoDia(const TTiempo* tiempos, int n, int periodo, int& primero, int& ultimo, int desde,
                          bool desplazados);
    bool BuscarPeriodoHora(const TTiempo* tiempos, int n, int periodo, int& primero, int& ultimo, int desde,
                           bool desplazados);
    bool BuscarPeriodoTotal(const TTiempo* tiempos, int n, int& primero, int& ultimo);

    // Hours from 1970-01-01 00:00 to the date and hour.
    static int HoraAbsoluta(int anyo, int mes, int dia, int hora);
    // Whether a record's marks leave it out for a variable of phase `fase` (0-2) when `marcar` is set.
    static bool RegistroExcluido(uint8_t marcas, int fase, int marcar);

    // The compliance of variable v in one period. False when the period holds no record of it (results
    // without data, `posicion` unchanged); otherwise `posicion` becomes the period's last record. -9999.9 is
    // never an accepted value.
    bool CalcularTension(int v, int periodo, int32_t& veredicto, double& maximo, double& minimo,
                         double& media, double& dentro, double& percentil, int& posicion);
    bool CalcularFlicker(int v, int periodo, int32_t& veredicto, double& maximo, double& minimo,
                         double& dentro, double& percentil, int& posicion);
    bool CalcularDesequilibrio(int v, int periodo, int32_t& veredicto, double& maximo, double& minimo,
                               double& dentro, double& percentil, int& posicion);
    // The verdict of variable v of magnitude `bloque` (0 voltage, 1 flicker, 3 unbalance) in each of the first
    // `periodos` periods, as the Calcular... operations give it, kSinVeredicto where a period judged no record;
    // the rule and the search stamps found once, no percentile taken.
    std::vector<int32_t> VeredictosPeriodos(int v, int bloque, int periodos);
    // The value at position i of the list (a position below 1 gives the first).
    static void DameValorPosicion(const std::vector<double>& lista, int i, double& valor);

    // FinBloques and ColumnasArmonicos from Parametros and the lists.
    void CalcularBloques();
    // Every variable the study judges, in order (the blocks computed first when they are not); the summary
    // and the result window walk the same list.
    std::vector<VariableEstudio> VariablesEstudio();
    // Values per record of variable s over the stamps of triplet entry t (0 when either is empty).
    int DameNumArmonicos(int t, int s);
    // The harmonics compliance of the block that starts at v; true when a series had data. With `sinListas` no
    // percentile is taken.
    bool CalcularArmonicos(int v, int periodo, ResultadoArmonicos& r, bool sinListas, int& posicion);
    // One record r of the block (R records): per series 0-299 orders, 300-305 THD, the examined-record
    // counters grow and `resultados` gets 1 within, 0 beyond, -1 no value, 2147483647 not examined.
    void CalcularRegistroArmonicos(int v, int R, int r, int marcar,
                                   int32_t contadores[kSeriesOrden + kSeriesTHD],
                                   int32_t resultados[kSeriesOrden + kSeriesTHD], ResultadoArmonicos& res);

    // Every filter limit to 101, as before each load.
    void QuitarLimites();
    // Filter n (from 0) of FILTROS.NRM into the limits and NombreFiltro (cleared first). True when the file
    // was read without a damaged numbers line, also when it holds no filter n; false when it cannot be read.
    // FiltrosDanyados tells a damaged name line met while filters were skipped; the caller reports it.
    bool CargarFiltro(int n);
    bool FiltrosDanyados = false;

    TValorMultiple Valores, Tiempos, TiemposRegistro, Unidades, Nombres, Decimales, Parametros, Definiciones,
        MarcasRegistro;

    int32_t NumPeriodos = 0;
    int32_t UltimoPeriodo = 0;
    int32_t PeriodoActual = 0;

    double LimiteTHDVn = kLimiteNoDefinido;   // [%]
    double LimiteTHDIn = kLimiteNoDefinido;   // [%]
    double LimitesArmonicosVn[kOrdenesSerie]; // [%] order position j is order j + 2
    double LimitesArmonicosIn[kOrdenesSerie];
    std::string NombreFiltro;

    std::vector<int32_t> FinBloques;        // end (excluded) of each magnitude's variables
    std::vector<int32_t> ColumnasArmonicos; // per harmonic block: orders x 3 + 3

private:
    struct Estadisticas;
    class UnidadDe;
    struct Busqueda;
    bool prepararBusqueda(int v, int entrada, Busqueda& b);
    // `regla` tells what one magnitude accepts of a record and what is within.
    template <class Regla>
    bool calcular(Busqueda& b, int periodo, const Regla& regla, Estadisticas& e, int& posicion, bool conPercentil);
    // Hands the rule of variable v of magnitude `bloque` to f.
    template <class F>
    void conRegla(int v, int bloque, F&& f);
    bool calcularPeriodo(int v, int bloque, int periodo, Estadisticas& e, int& posicion);
    int elemento(int i) const; // element i of the Parametros entry at the cursor, truncated
    TTiempo inicioEstudio() const;
    TTiempo finEstudio() const;
    TTiempo inicioDesplazado(bool desplazados);
    const TTiempo* tiemposDe(TValorMultiple& lista, int entrada, int& n);
    const double* valoresDe(int v, int& n);
    const uint8_t* marcasDe(int v, int registros);
    // The values series `serie` of the block at v examines in records [primero, ultimo], into `lista`.
    void valoresSerie(int v, int R, int serie, int primero, int ultimo, int marcar, std::vector<double>& lista);
    int primeraFlicker() const;
    bool buscarUnidad(const TTiempo* tiempos, int n, int periodo, int agrupacion, int& primero, int& ultimo,
                      int desde, bool desplazados);
    bool buscarUnidadDesde(Busqueda& b, int periodo, int& primero, int& ultimo, int desde);
    // The stamps to search for variable v: its own, or the interval starts in `copia`.
    const TTiempo* tiemposBusqueda(const TTiempo* tiempos, int n, bool desplazados,
                                   std::vector<TTiempo>& copia);
};

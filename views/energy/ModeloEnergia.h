#pragma once
// Energy per period from the readings of up to 12 energy counters: the readings in base units (Wh, varh), the
// four grouping levels (0 the years of the data, 1 the months of one year, 2 the days of one month, 3 the hours
// of one day), the energy of each sub-period, totals and extremes, the texts the chart shows for a view, the
// period arithmetic of zooming and the display multiplier. No chart and no widgets: the window writes what this
// model answers.
//
// An increase between two readings that straddle a period start is split by the real seconds on either side
// (fraction clamped to 0..1), so both parts always add up to the increase; a falling counter (reset, rollover)
// counts nothing. Two readings with the same stamp give the later one's whole increase to its period.

#include "framework/values/TTiempo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace fx::energia {

inline constexpr double kSinDatoEnergia = -9999.9;

// One counter variable as the file driver gave it.
struct SerieEnergia {
    std::vector<double> lecturas;  // in the series' own unit, in record order
    // When not empty, the readings where they lie (kept by the caller as long as the model lives), in place of
    // `lecturas`: a window's readings are not copied again.
    std::span<const double> vista;
    std::vector<TTiempo> tiempos;  // one per reading (the model keeps them as seconds and lets these go)
    std::string unidad;            // "kWh", "kvarh", ...
    std::string nombre;
    int32_t decimales = 0;
};

enum NivelEnergia { kNivelAnyos = 0, kNivelMeses = 1, kNivelDias = 2, kNivelHoras = 3 };

class ModeloEnergia {
public:
    // `unidadWh` and `unidadVarh` are the suite's unit settings "UNIDADWH" and "UNIDADVARH".
    ModeloEnergia(std::vector<SerieEnergia> series, int32_t unidadWh, int32_t unidadVarh);
    // The same with the stamps read where they lie (they are only needed while the model is built): `tiempos[s]`
    // holds the stamps of series s, whose own `tiempos` are not looked at.
    ModeloEnergia(std::vector<SerieEnergia> series, const std::vector<std::span<const TTiempo>>& tiempos,
                  int32_t unidadWh, int32_t unidadVarh);

    ModeloEnergia(const ModeloEnergia&) = delete; // the readings' views may point into series_
    ModeloEnergia& operator=(const ModeloEnergia&) = delete;

    int NumSeries() const { return static_cast<int>(series_.size()); }
    int NumMuestras(int s) const;
    int MaxMuestras() const { return p_; } // P, the largest sample count
    bool HayDatos() const { return hayDatos_; }
    const TTiempo& PrimerTiempo() const { return primero_; }
    const TTiempo& UltimoTiempo() const { return ultimo_; }
    const SerieEnergia& Serie(int s) const { return series_[s]; }
    // The readings of series s as the model reads them, in the series' own unit.
    std::span<const double> Lecturas(int s) const { return lecturas_[s]; }

    // The reading j of series s in its base unit; the no-data value past the series' samples.
    double Valor(int s, int j) const;
    // The series' decimals less the power of ten of its unit (kWh with 2 gives -1).
    int DecimalesCorregidos(int s) const;
    // The decimals a value of series s is shown with under the current multiplier, not below 0.
    int DecimalesMostrados(int s) const;
    int ExponenteMultiplicador() const { return expM_; }
    double Multiplicador() const;
    const std::string& DameUnidadSerie(int s) const { return series_[s].unidad; }
    std::string UnidadMostrada(int s) const;

    // Period arithmetic from the first year of the data (Y0).
    TTiempo DameFechaDia(int dia) const;  // day index from 1 January of Y0
    int DiasMeses(int meses) const;       // days of the first `meses` months from January of Y0
    int AnyosBisiestos() const;           // leap years from Y0 to Y1
    int NumeroPeriodos(int nivel) const;  // N of a level
    int DameAgrupacionInicial() const;
    int DamePeriodoInicial() const;

    // Computes `nivel` for period `periodo` (both clamped to their ranges) with the current multiplier.
    void CalcularPeriodo(int nivel, int periodo);
    // Recomputes the view shown.
    void Recalcular() { CalcularPeriodo(nivel_, periodo_); }

    int Nivel() const { return nivel_; }
    int Periodo() const { return periodo_; }
    int NumPeriodos() const { return numPeriodos_; }
    int Puntos() const { return puntos_; } // M
    // Energy per sub-period in the display unit, series-major (series s, point q at s * M + q).
    const std::vector<double>& Resultados() const { return resultados_; }
    const std::vector<double>& Totales() const { return totales_; }
    const std::vector<double>& Minimos() const { return minimos_; }
    const std::vector<double>& Maximos() const { return maximos_; }
    // The point labels, each followed by a tab.
    const std::string& Etiquetas() const { return etiquetas_; }
    std::string Etiqueta(int punto) const;
    // The subtitle of the view with the total and shown unit of series `serie`.
    std::string Subtitulo(int serie) const;
    // "(%.3f %s)" of a series' total and shown unit.
    std::string TextoTotal(int serie) const;
    std::string TituloEjeX() const;

    // Zooming (the period index and chart point that follow).
    struct Salto {
        int nivel = 0;
        int periodo = 0;
        int punto = 0;
    };
    bool PuedeAcercar() const { return hayDatos_ && nivel_ < kNivelHoras; }
    bool PuedeAlejar() const { return nivel_ > kNivelAnyos; }
    // Zoom in on the sub-period `punto` of the view shown.
    Salto Acercar(int punto) const;
    Salto Alejar() const;

    // A "Unit of energy" option at run time; `serie` is the series selected in the chart. Answers whether any
    // series has an energy unit (the view is then recomputed) and the Y-axis title to write, when one is due.
    struct CambioUnidad {
        bool hayEnergia = false;
        std::optional<std::string> tituloY;
    };
    CambioUnidad CambiarUnidad(int32_t opcion, int serie);

private:
    void Construir(const std::vector<std::span<const TTiempo>>& tiempos, int32_t unidadWh, int32_t unidadVarh);
    int64_t Segundos(int s, int j) const {
        const size_t k = static_cast<size_t>(s) * p_ + j;
        return largos_ ? largos_[k] : bases_[s] + cortos_[k];
    }
    int PrimerRegistro(int s, int64_t desde) const;
    bool ConDato(int s, int j) const;
    int Anterior(int s, int j) const; // the reading with data before j, -1 when none
    double ParteDespues(int s, int j, int64_t inicio) const;
    double ParteAntes(int s, int j, int64_t siguiente) const;
    void CalcularSerie(int s, const std::vector<int64_t>& inicios, int64_t cobIni, int64_t cobFin);
    template <class Leer>
    void CalcularSerieCon(int s, const std::vector<int64_t>& inicios, int64_t cobIni, int64_t cobFin, Leer segundos);
    void CalcularExtremos();

    std::vector<SerieEnergia> series_;
    std::vector<std::span<const double>> lecturas_; // each series' readings, up to its last stamp
    // S x P, the seconds of each stamp (ignoring milliseconds) after the series' first, or in full (largos_) when
    // a series spans more than 32 bits of them.
    std::unique_ptr<int32_t[]> cortos_;
    std::unique_ptr<int64_t[]> largos_;
    std::vector<int64_t> bases_;
    std::vector<int> exponentes_;         // unit power of ten per series
    std::vector<double> factores_;        // to base units, per series
    std::vector<std::pair<TTiempo, TTiempo>> extremos_; // first and last stamp per series
    int p_ = 0;
    bool hayDatos_ = false;
    TTiempo primero_;
    TTiempo ultimo_;
    int y0_ = 0;
    int y1_ = 0;
    int expM_ = 0;

    int nivel_ = 0;
    int periodo_ = 0;
    int numPeriodos_ = 1;
    int puntos_ = 0;
    std::vector<double> resultados_;
    std::vector<double> totales_;
    std::vector<double> minimos_;
    std::vector<double> maximos_;
    std::string etiquetas_;
    std::vector<std::string> listaEtiquetas_;
    int anyoVista_ = 0;
    int mesVista_ = 1;
    int diaVista_ = 1;
};

} // namespace fx::energia

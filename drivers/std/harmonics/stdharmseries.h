#pragma once
// The harmonics, wave-form and statistics series of the STD driver: harmonic amplitudes, phases, THD, RMS and
// fundamental values from the harmonic analysis of the wave forms (TArmonicos) or from the harmonic codes the
// file recorded, the maximum harmonics, and the typical deviation, percentiles and distribution curves worked
// out from the recorded histograms.
//
// The routines read the loaded file through ContextoArmonicos, which the table generator implements; each
// answers its series in the layout the views expect: one value per record, or per record one value per order
// (orders from 2), or per record the points of three phases.

#include "drivers/common/drivercommands.h"
#include "drivers/std/series/stdseries.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TArmonicos;
class TValorMultiple;

namespace fx::stdfile {

// What the series read of the table generator and its file.
class ContextoArmonicos {
public:
    virtual ~ContextoArmonicos() = default;
    virtual int DameNumeroRegistros() const = 0;
    // The file's wave-form points (0 without wave forms).
    virtual int DamePuntosOnda() const = 0;
    // The harmonic analysis, or null when the file has no wave-form array.
    virtual const TArmonicos* DameArmonicos() const = 0;
    // ARMPRIORITY: non-zero puts the analysis before the recorded harmonic codes.
    virtual int DamePrioridadArmonicos() const = 0;
    // The unit choices as the settings hold them now, and the file's unit exponents.
    virtual Elecciones DameElecciones() const = 0;
    virtual const Parametros& DameParametros() const = 0;
    // Whether a record code is a variable of the catalogue.
    virtual bool EsVariable(int codigo) const = 0;
    // A record's value of a record code scaled as its variable (-9999.9 when there is none).
    virtual double ValorEscalado(int registro, int codigo) const = 0;
    // Unit scaling of a whole series of a record code, in place.
    virtual void EscalarSerie(int codigo, std::vector<double>& serie) const = 0;
    // A record's value of a record code as the file gives it; false when the record has none.
    virtual bool ValorCodigo(int registro, int codigo, double& valor) const = 0;
    // Whether the records carry the array (type 0xE) with this sub-code.
    virtual bool TieneArray(int subcodigo) const = 0;
    // A record's array of that sub-code, one number per word; false when absent.
    virtual bool LeerArray(int registro, int subcodigo, std::vector<double>& valores) const = 0;
};

// Where a series is written: a buffer of the size asked for, which the routine fills whole (the result's own
// block, so that a large answer is built once).
using Destino = std::function<std::span<double>(size_t)>;

// The first code of the maximum harmonics of phase slot s: over 3 seconds (categories 54 and 56, codes 1300 +
// 50 s) or 10 minutes (category 57, three slots on).
int BaseMaximosArmonicos(int categoria, int s);

// ---- Counts ----
// The highest recorded harmonic order minus 1 (codes 501-799 of the harmonics pages), 0 when none.
int OrdenesRegistrados(const ContextoArmonicos& c);
// Orders from 2 per record of the analysis; 0 without it or without wave-form points.
int OrdenesArmonicos(const ContextoArmonicos& c);
// Whether the harmonic amplitudes come from the analysis rather than the recorded harmonic codes: the values,
// the orders and the record ranges of a page all follow this one rule.
bool ArmonicosDelAnalisis(const ContextoArmonicos& c);
// Orders per record of the harmonic amplitudes by that rule.
int OrdenesPagina(const ContextoArmonicos& c);
// 1 + the largest code mod 50 among the variables with codes base .. base + 49; 0 when none.
int ContarOrdenes(const ContextoArmonicos& c, int base);

// ---- Series (std::nullopt where nothing is delivered) ----
// Harmonic amplitudes of orders 2 and up of phase k (0-5) [%].
std::vector<double> SerieArmonicos(const ContextoArmonicos& c, int k);
void SerieArmonicos(const ContextoArmonicos& c, int k, const Destino& destino);
// The neutral current's harmonic amplitudes (single), or them between two series of -9999.9 (triple).
std::vector<std::vector<double>> SerieArmonicosNeutro(const ContextoArmonicos& c, bool triple);
std::optional<std::vector<double>> SerieInterarmonicos(const ContextoArmonicos& c, int k);
// Harmonic phases / relative phases of series k [deg].
std::optional<std::vector<double>> SerieDesfases(const ContextoArmonicos& c, int k);
std::optional<std::vector<double>> SerieAngulos(const ContextoArmonicos& c, int k);
// The distortion of series k referred to the fundamental (UNIDADDISTORSION non-zero) or to the RMS value (0),
// one value per record [%].
std::vector<double> SerieTHD(const ContextoArmonicos& c, int k);
std::vector<double> SerieAnguloFundamental(const ContextoArmonicos& c, int k);
std::vector<double> SerieFundamental(const ContextoArmonicos& c, int k);
std::vector<double> SerieRMS(const ContextoArmonicos& c, int k);
// Per record the points of the three voltages (or currents), phase after phase.
std::optional<std::vector<double>> SerieOnda(const ContextoArmonicos& c, bool corriente);
// Per record w values of -9999.9, the neutral current's points, w values of -9999.9.
std::optional<std::vector<double>> SerieOndaNeutro(const ContextoArmonicos& c);
// Maximum harmonics of phase s over 3 seconds (category 56) or 10 minutes (57), per record one per order.
std::vector<double> LeerMaxArmonicos(const ContextoArmonicos& c, int categoria, int s);
// Typical deviation of phase s per record and order, from the histograms.
std::vector<double> SerieDesviacion(const ContextoArmonicos& c, int s);
// 50 %, 95 % or 99 % value (categories 58-66) of order slot s, one per record.
std::vector<double> SeriePercentil(const ContextoArmonicos& c, int categoria, int s);
// Distribution curve (categories 67-69) of order slot s: per record one percentage per class.
std::vector<double> SerieDistribucion(const ContextoArmonicos& c, int categoria, int s);
// Labels of the harmonics report tables: per record and order "h (+)" or "h (-)" (the sign of the angle between
// the voltage and the current of that order), or "h" without an angle, each blank-padded to 17 characters.
std::string EtiquetasAngulos(const ContextoArmonicos& c, int k);
// The same from the angle series of a phase and of its counterpart (k + 3 for a voltage, k - 3 for a current),
// `ordenes` per record; positions past the end of a series have no angle.
std::string ComponerEtiquetas(const std::vector<double>& propio, const std::vector<double>& otro, size_t registros,
                              int ordenes);

// The K factor of current phase p (0-2) at record r from the analysis's harmonic magnitudes (the fundamental and
// the odd orders from 3); false when the analysis has no such current or too few orders.
bool FactorKArmonicos(const TArmonicos& a, int fase, int registro, double& valor);

// The values read of the harmonics, wave-form, statistics and export-pack series: `pagina` and `propiedad` as
// the command gives them, `categoria` and `posicion` as the catalogue resolves them. Appends the series and
// answers true when the read is one of these; false (nothing appended) otherwise.
// With a range of records, the export packs' series built from the recorded codes give those records only; the
// others (the analysis of wave forms, the statistics) come whole.
bool LeerValoresArmonicos(const ContextoArmonicos& c, int pagina, int propiedad, int categoria, int posicion,
                          TValorMultiple& resultado, const fx::filedriver::Tramo& tramo = {});

} // namespace fx::stdfile

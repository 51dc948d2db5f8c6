#pragma once
// Harmonic analysis of the wave forms that STD records carry: for every record and wave form the spectrum
// (magnitudes in % of the fundamental, phases), the RMS value, d, THD, the fundamental and, from the two-cycle
// arrays, the interharmonics.
//
// Nothing is worked out up front. The per-record values of a series (RMS, d, fundamental, its phase) are worked
// out for all records the first time that series, or a series whose phases refer to it, is asked for, and kept:
// four doubles per record and series. The per-order tables and the points are rebuilt from the file's arrays on
// every request and handed to the caller, so that a year of records costs megabytes instead of the points of
// every array as doubles. Every request runs the same computation in the same order, so answers never depend on
// what was asked before.
//
// The object reads its source on request: the source must outlive it. Not for concurrent use.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TFileSTD;

namespace fx::stdfile {

// The wave-form series: 0-2 voltages L1-L3, 3-5 currents L1-L3, 6 neutral current.
inline constexpr int kSeriesOnda = 7;

// The arrays a series is worked out from. A file may carry both families for one series; the one-cycle family
// then takes precedence and the two-cycle arrays only give points.
enum class Familia : uint8_t {
    Ninguna,
    UnCiclo,   // one cycle of the fundamental per array (sub-codes 0-5, 143)
    DosCiclos, // two cycles per array: even bins harmonics, odd bins interharmonics (sub-codes 156-161)
};

// The per-order tables: per record one block of DameNumeroArmonicos entries, order 0 first.
enum class TablaOrdenes : uint8_t {
    Magnitudes,     // [% of the fundamental]; the neutral current's absolute, as its points
    Interarmonicos, // entry h + 1 = interharmonic h + 1/2 [% of the fundamental]; zeros for the one-cycle family
    Fases,          // [deg], orders from 2 referred to the fundamental, aligned to VL1's fundamental
    FasesRelativas, // [deg]
};

// The per-record values.
enum class ValorRegistro : uint8_t {
    RMS,             // as the points, times the transformer ratio
    D,               // harmonic content referred to the RMS value [%]
    THD,             // harmonic content referred to the fundamental [%]
    Fundamental,     // RMS value of the fundamental
    FaseFundamental, // [deg], aligned to VL1's fundamental (VL1 itself 0)
};

// What the analysis reads of a loaded file.
class FuenteOndas {
public:
    virtual ~FuenteOndas() = default;
    virtual int DameNumeroRegistros() const = 0;
    // The file's wave-form points per array (a negative count is taken positive).
    virtual int DamePuntosOnda() const = 0;
    // Whether the records carry fixed array a: 0-5 one cycle of VL1..IL3, 6 the neutral current, 7-12 two
    // cycles of VL1..IL3 (13, the two-cycle neutral, never exists).
    virtual bool TieneArray(int array) const = 0;
    // The points of fixed array a of record r scaled by the array's increase factor, at most destino.size()
    // of them; answers how many were written.
    virtual size_t LeerArray(int array, int registro, std::span<double> destino) const = 0;
    virtual double DamePrimarioTension() const = 0;
    virtual double DameSecundarioTension() const = 0;
    virtual double DamePrimarioCorriente() const = 0;
    virtual double DameSecundarioCorriente() const = 0;
    virtual double DamePrimarioNeutro() const = 0;
    virtual double DameSecundarioNeutro() const = 0;
};

// The wave forms of a loaded STD file: its fixed arrays (DameArmonicos) and header transformer values.
class FuenteSTD final : public FuenteOndas {
public:
    explicit FuenteSTD(const TFileSTD& fichero) : fichero_(fichero) {}
    FuenteSTD(const TFileSTD&& fichero) = delete;
    int DameNumeroRegistros() const override;
    int DamePuntosOnda() const override;
    bool TieneArray(int array) const override;
    size_t LeerArray(int array, int registro, std::span<double> destino) const override;
    double DamePrimarioTension() const override;
    double DameSecundarioTension() const override;
    double DamePrimarioCorriente() const override;
    double DameSecundarioCorriente() const override;
    double DamePrimarioNeutro() const override;
    double DameSecundarioNeutro() const override;

private:
    const TFileSTD& fichero_;
};

// Whether the source carries any wave-form array (the file then gets its harmonic analysis).
bool TieneOndas(const FuenteOndas& fuente);

// An angle [deg] brought into [0, 360) by whole turns (0 for a non-finite one).
double AnguloEnVuelta(double grados);

// Harmonic count (spectrum bins worked out) of an array of P points: 17, 31, 51 for 32, 64, 128; else 0.
int ArmonicosPorPuntos(int puntos);

} // namespace fx::stdfile

class TArmonicos {
public:
    // Raises TSYExcepcion (category 13, "It has been detected one or more corrupt records", "Harmonic
    // calculations") when a transformer value of a kind whose series the file carries is 0.
    explicit TArmonicos(const fx::stdfile::FuenteOndas& fuente);
    TArmonicos(const fx::stdfile::FuenteOndas&& fuente) = delete; // the source must outlive the object
    ~TArmonicos();
    TArmonicos(const TArmonicos&) = delete;
    TArmonicos& operator=(const TArmonicos&) = delete;

    int DameNumeroRegistros() const;
    // P for a valid record index, else -1.
    int DamePuntos(int registro) const;
    // Entries per record of the per-order tables: the one-cycle count when the file carries a one-cycle voltage
    // array, else half of it; -1 for an invalid record index.
    int DameNumeroArmonicos(int registro) const;
    // Transformer ratios (the same for every record); -1 for an invalid record index.
    double DameRelacionTension(int registro) const;
    double DameRelacionCorriente(int registro) const;
    double DameRelacionNeutro(int registro) const;

    // The family series s is worked out from; Ninguna when the file has no array of it or s is outside 0-6.
    fx::stdfile::Familia DameFamilia(int serie) const;
    bool TieneSerie(int serie) const { return DameFamilia(serie) != fx::stdfile::Familia::Ninguna; }

    // Table t of series s, every record's block one after another; empty when the series is absent.
    std::vector<double> DameTabla(fx::stdfile::TablaOrdenes t, int serie) const;
    // Record r's block of table t (DameNumeroArmonicos entries); false, writing nothing, when the series is
    // absent, r is invalid or destino is too short.
    bool DameBloque(fx::stdfile::TablaOrdenes t, int serie, int registro, std::span<double> destino) const;
    // The four blocks of one record, in the order of TablaOrdenes (DameNumeroArmonicos entries each).
    struct TablasRegistro {
        std::span<const double> magnitudes, interarmonicos, fases, relativas;
    };
    // Every table of series s record by record, one transform per array: `visita(r, bloques)` for each record,
    // the blocks valid during the call only. Keeps the series' per-record values on the way. Nothing when the
    // series is absent.
    void RecorrerTablas(int serie, const std::function<void(int, const TablasRegistro&)>& visita) const;
    // Tables wanted of a walk: bits 1 << TablaOrdenes.
    using Tablas = uint8_t;
    static constexpr Tablas Tabla(fx::stdfile::TablaOrdenes t) { return Tablas(1u << static_cast<unsigned>(t)); }
    static constexpr Tablas kTodas = 0x0F;
    // The wanted tables of several series in one walk, record by record, one transform per array: for each record
    // `visita(r, bloques)` with the blocks of `series[i]` in bloques[i] (empty spans for an absent series and for a
    // table not wanted). What a series' phases refer to is taken from the same record's transform when that series
    // walks too, else worked out once before the walk. The same numbers as DameTabla gives. Nothing when none of
    // the series is present.
    void RecorrerTablas(std::span<const int> series, Tablas tablas,
                        const std::function<void(int, std::span<const TablasRegistro>)>& visita) const;
    // Value v of series s for every record; empty when the series is absent.
    std::vector<double> DameValores(fx::stdfile::ValorRegistro v, int serie) const;

    // The P points of series s of one family for record r, as the file gives them (without the transformer
    // ratio; zeros for a record without signal); false when that family's array is absent or r is invalid.
    bool DamePuntosOnda(int serie, fx::stdfile::Familia familia, int registro, std::vector<double>& puntos) const;

private:
    struct Datos;
    std::unique_ptr<Datos> d_;
};

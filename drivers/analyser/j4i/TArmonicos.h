#pragma once
// The harmonic analysis of a loaded J4I file, worked out once: per record and per channel (0-2 the voltages of
// phases 1-3, 3-5 the currents) the RMS value, the amplitudes and phases of the orders of one cycle, the
// distortion and the fundamental, with the phases referred to the fundamental of the phase-1 voltage.

#include "drivers/analyser/common/analyserfile.h"

#include <cstdint>
#include <span>
#include <vector>

class TFileJ4i;
class TRegJ4i;

class TArmonicos {
public:
    static constexpr int kCanales = 6;
    // The RMS value of a sine of amplitude 1, as the analysers have always taken it.
    static constexpr double kRaizMedia = 0.7071070623732069;

    TArmonicos() = default;
    // Analyses every record of the file; a zero voltage ratio or current factor raises category 13, 50009.
    explicit TArmonicos(const TFileJ4i& fichero);

    // The same analysis, telling the failure instead of raising it (nothing is kept after one).
    fx::analyser::Fallo Calcular(std::span<const TRegJ4i> registros);

    // Per-record series of a channel; null outside 0-5.
    const std::vector<double>* DameEficaz(int canal) const { return serie(eficaz_, canal); }
    const std::vector<double>* DameDistorsion(int canal) const { return serie(distorsion_, canal); }
    const std::vector<double>* DameDistorsionFundamental(int canal) const { return serie(distFund_, canal); }
    const std::vector<double>* DameFundamental(int canal) const { return serie(fundamental_, canal); }
    const std::vector<double>* DameFaseFundamental(int canal) const { return serie(faseFund_, canal); }
    // Per-order series: record r's orders 0 .. n_r - 1 from DamePrimerArmonico(r).
    const std::vector<double>* DameAmplitudes(int canal) const { return serie(amplitudes_, canal); }
    const std::vector<double>* DameFases(int canal) const { return serie(fases_, canal); }
    const std::vector<double>* DameDesfases(int canal) const { return serie(desfases_, canal); }
    // The record's raw samples of a channel (zeros for a channel cleared as noise); empty out of range.
    std::span<const int16_t> DameMuestras(int canal, int registro) const;

    double DameFactorTension(int registro) const;   // -1.0 out of range
    double DameFactorCorriente(int registro) const; // -1.0 out of range
    int DameNumeroArmonicos(int registro) const;    // 31 or 51; -1 out of range
    int DameNumeroMuestras(int registro) const;     // 64 or 128; -1 out of range
    int DamePrimerArmonico(int registro) const;     // m_r; -1 out of range
    int DamePrimeraMuestra(int registro) const;     // sum of N over the earlier records; -1 out of range

    int NumeroRegistros = 0;
    int TotalArmonicos = 0;
    int TotalMuestras = 0;

private:
    static const std::vector<double>* serie(const std::vector<double> (&s)[kCanales], int canal) {
        return canal >= 0 && canal < kCanales ? &s[canal] : nullptr;
    }
    bool valido(int r) const { return r >= 0 && r < NumeroRegistros; }

    std::vector<double> eficaz_[kCanales], distorsion_[kCanales], distFund_[kCanales], fundamental_[kCanales],
        faseFund_[kCanales], amplitudes_[kCanales], fases_[kCanales], desfases_[kCanales];
    std::vector<int16_t> muestras_[kCanales]; // TotalMuestras per channel
    std::vector<double> factorTension_, factorCorriente_;
    std::vector<int> armonicos_, primerArmonico_, primeraMuestra_;
};

namespace fx::j4i {

// a [rad] in degrees minus b x c, brought into 0 .. 360 (360 less 0.05 or closer reads 0).
double AnguloRelativo(double a, double b, double c);
// a - b x c (voltage channel) or a - b x (c - d) (current channel), brought into 0 .. 360 inclusive.
double AnguloDesfase(double a, double b, double c, double d, int canal);

} // namespace fx::j4i

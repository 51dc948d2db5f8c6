/*
 * Synthesises a three-phase harmonics recording and writes it to disk one record at a time. The
 * shape of a cycle is worked out once per phase; each record then scales it by a load taken from
 * the hour of day plus random noise, turns it into integer counts and fills the numbered fields
 * from the same figures. One record object and one byte buffer are reused for the whole run. The
 * energies are running totals carried from record to record, so records have to be produced in
 * time order.
 */
#include "tools/j4igen/j4igen.h"

#include "tools/recordings/analyserfile.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace fx::j4igen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sample steps: 1/80 V per count of voltage (325 V peak at 26000), and a current factor of 20 at the ampere
// scale (0.004 A per count, 113 A peak at 28300).
constexpr uint32_t kNumerador = 1, kDenominador = 80, kFactorCorriente = 20;
constexpr double kVoltioPorCuenta = double(kNumerador) / kDenominador;
// 20 times 0.0002 gives 0.004 A per count, so 16 bits reach about 131 A of instantaneous current;
// higher peaks are clipped in cuenta.
constexpr double kAmperioPorCuenta = kFactorCorriente * 0.0002;

// Harmonic content [% of the fundamental] of odd orders of a supply voltage and of a mixed commercial load.
double armonicoTension(int h) {
    switch (h) {
    case 3: return 1.1;
    case 5: return 2.6;
    case 7: return 1.6;
    case 11: return 0.9;
    case 13: return 0.7;
    // The remaining odd orders fall off with the order, so order 9 gets 4 / 9 = 0.44 %; even
    // orders contribute nothing.
    default: return h % 2 ? 4.0 / h : 0.0;
    }
}
double armonicoCorriente(int h) {
    switch (h) {
    case 3: return 14.0;
    case 5: return 19.0;
    case 7: return 9.0;
    case 11: return 5.0;
    case 13: return 3.8;
    // Order 9 gives 60 / 12.6 = 4.76 %.
    default: return h % 2 ? 60.0 / (h * 1.4) : 0.0;
    }
}

// Limits before rounding, because a value beyond 16 bits would wrap to the opposite sign in the
// cast. The limits are symmetrical, so -32768 does not come out.
int16_t cuenta(double v) { return int16_t(std::lround(std::fmax(-32767.0, std::fmin(32767.0, v)))); }

} // namespace

bool generar(const Options& o, const std::string& ruta, Resumen& resumen, std::string& error) {
    resumen = {};
    // Checked before the file is opened, so a bad kind does not truncate an existing recording.
    if (o.clase != 0 && o.clase != 1) {
        error = "the record kind is 0 or 1";
        return false;
    }
    std::FILE* f = std::fopen(ruta.c_str(), "wb");
    if (!f) {
        error = "cannot write " + ruta;
        return false;
    }
    std::mt19937 azar(o.semilla);
    std::normal_distribution<double> ruido(0.0, 1.0);
    std::tm inicio{};
    inicio.tm_year = o.anyo - 1900;
    inicio.tm_mon = o.mes - 1;
    inicio.tm_mday = o.dia;
    // timegm reads the fields as UTC, so the recording starts at midnight whatever the machine's
    // time zone, and no day is shortened or lengthened by a clock change.
    const std::time_t t0 = timegm(&inicio);
    const int ordenes = o.clase == 1 ? 50 : 30;
    double energiaWh = 0, energiaLvarh = 0;
    fxfix::J4iRecord r;
    r.kind = uint8_t(o.clase);
    r.numerator = kNumerador;
    r.denominator = kDenominador;
    r.currentFactor = kFactorCorriente;
    r.base.currentScale = 1; // amperes
    r.base.powerScale = 0;   // W, Wh
    r.base.period = uint16_t(o.periodo);
    const int n = r.samples();
    for (int f2 = 0; f2 < 3; ++f2) {
        r.voltage[f2].resize(size_t(n));
        r.current[f2].resize(size_t(n));
    }
    // The shape of one cycle of each phase [per unit of RMS fundamental], worked out once: the records scale it.
    constexpr double kDesfase = 0.45; // [rad], the current behind the voltage
    std::vector<double> formaU[3], formaI[3];
    for (int fase = 0; fase < 3; ++fase)
        for (int j = 0; j < n; ++j) {
            // Phases 1 and 2 lag phase 0 by 120 and 240 degrees. The harmonics below multiply this
            // shifted angle, so order 3 turns by whole cycles and coincides in the three phases.
            const double w = 2 * kPi * j / n - fase * 2 * kPi / 3;
            double uv = std::sin(w), iv = std::sin(w - kDesfase);
            for (int h = 2; h <= ordenes; ++h) {
                uv += armonicoTension(h) / 100 * std::sin(h * w + 0.3 * h);
                iv += armonicoCorriente(h) / 100 * std::sin(h * (w - kDesfase) + 0.5 * h);
            }
            // A unit sine has an RMS of 1 / sqrt(2); this factor brings the fundamental to RMS 1,
            // so a record can multiply directly by volts or amperes.
            formaU[fase].push_back(uv * std::sqrt(2.0));
            formaI[fase].push_back(iv * std::sqrt(2.0));
        }
    fxfix::Bytes b;
    bool ok = true;
    for (int64_t i = 0; i < o.registros && ok; ++i) {
        const std::time_t t = t0 + std::time_t(i) * o.periodo;
        std::tm c{};
        gmtime_r(&t, &c);
        r.base.time = fxfix::timeWordZ(c.tm_year + 1900, c.tm_mon + 1, c.tm_mday, c.tm_hour, c.tm_min, c.tm_sec);
        // The load follows the day: low at night, high from morning to evening.
        const double hora = c.tm_hour + c.tm_min / 60.0;
        // The half sine runs from 6 to 20 h with its top at 13 h: 0.35 + 0.55 = 0.90 of full load,
        // against 0.35 at night, where fmax cuts the negative part. A record takes eight noise
        // draws in a fixed order; adding or moving one changes the data that a seed yields.
        const double carga = 0.35 + 0.55 * std::fmax(0.0, std::sin(kPi * (hora - 6) / 14)) + 0.03 * ruido(azar);
        double pTotal = 0, qTotal = 0, uTotal = 0, iTotal = 0;
        for (int fase = 0; fase < 3; ++fase) {
            const double u = o.tensionNominal * (1 + 0.01 * ruido(azar) - 0.02 * carga);
            // The last term unbalances the phases: they carry 95, 100 and 105 % of the load.
            const double ia = o.corrienteNominal * carga * (1 + 0.02 * ruido(azar) + 0.05 * (fase - 1));
            double u2 = 0, i2 = 0;
            for (int j = 0; j < n; ++j) {
                const double us = formaU[fase][size_t(j)] * u, is = formaI[fase][size_t(j)] * ia;
                r.voltage[fase][size_t(j)] = cuenta(us / kVoltioPorCuenta);
                r.current[fase][size_t(j)] = cuenta(is / kAmperioPorCuenta);
                u2 += us * us;
                i2 += is * is;
            }
            // RMS over the unrounded samples, harmonics included, while the powers below use the
            // fundamental alone.
            const double ueff = std::sqrt(u2 / n), ieff = std::sqrt(i2 / n);
            const double p = u * ia * std::cos(kDesfase), q = u * ia * std::sin(kDesfase);
            // Phase values take three consecutive fields from the base number. Where a mean or
            // total exists it takes the fourth, written after the phase loop: 10 to 12 for the
            // phases, 13 for their mean.
            r.base.setField(10 + fase, int32_t(std::lround(ueff)));
            r.base.setField(14 + fase, int32_t(std::lround(ueff * 1.015)));
            r.base.setField(17 + fase, int32_t(std::lround(ueff * 0.985)));
            r.base.setField(20 + fase, int32_t(std::lround(ieff)));
            r.base.setField(24 + fase, int32_t(std::lround(ieff * 1.2)));
            r.base.setField(27 + fase, int32_t(std::lround(ieff * 0.8)));
            r.base.setField(30 + fase, int32_t(std::lround(p)));
            r.base.setField(34 + fase, int32_t(std::lround(q)));
            r.base.setField(38 + fase, 0);
            r.base.setField(42 + fase, int32_t(std::lround(100 * std::cos(kDesfase))));
            pTotal += p;
            qTotal += q;
            uTotal += ueff;
            iTotal += ieff;
        }
        r.base.setField(13, int32_t(std::lround(uTotal / 3)));
        r.base.setField(23, int32_t(std::lround(iTotal / 3)));
        r.base.setField(33, int32_t(std::lround(pTotal)));
        r.base.setField(37, int32_t(std::lround(qTotal)));
        r.base.setField(41, 0);
        r.base.setField(45, int32_t(std::lround(100 * pTotal / std::hypot(pTotal, qTotal))));
        // Watts times seconds over 3600 gives Wh: 50000 W during 600 s add 8333.333 Wh, stored
        // below as 8333 and 333 thousandths.
        energiaWh += pTotal * o.periodo / 3600;
        energiaLvarh += qTotal * o.periodo / 3600;
        const double wh = std::floor(energiaWh), varh = std::floor(energiaLvarh);
        r.base.setField(46, int32_t(wh));
        r.base.setField(47, int32_t(std::lround((energiaWh - wh) * 1000)) % 1000);
        r.base.setField(48, int32_t(varh));
        r.base.setField(49, int32_t(std::lround((energiaLvarh - varh) * 1000)) % 1000);
        r.base.setField(52, int32_t(std::lround(500 + 0.4 * ruido(azar))));
        b.clear();
        fxfix::appendJ4i(b, r);
        ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
        resumen.bytes += b.size();
        ++resumen.registros;
    }
    // fclose comes first in the expression so that the file is closed even after a failed write;
    // its result counts because buffered data may fail to reach the disk only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        error = "cannot write " + ruta;
    return ok;
}

} // namespace fx::j4igen

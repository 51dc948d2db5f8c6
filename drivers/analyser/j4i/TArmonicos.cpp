/*
 * Works out the harmonic analysis of a set of records. Calcular first lays out flat per-channel
 * arrays with the offset of each record, then scales, transforms and measures the six channels of
 * each record, and last turns the record's phases towards the phase-1 voltage. Channels must run
 * in ascending order, since each current uses the phase its voltage has already stored. The
 * accessors check the record against NumeroRegistros, which is set only once everything has
 * succeeded.
 */
#include "drivers/analyser/j4i/TArmonicos.h"

#include "drivers/analyser/j4i/TFileJ4i.h"
#include "drivers/analyser/j4i/textos.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>

using fx::analyser::Fallo;

namespace fx::j4i {

// For example a = pi / 2, b = 1, c = 100 gives 90 - 100 = -10, which becomes 350. The last step
// makes 359.97 read 0, so that rounding just below a full turn does not show as almost 360.
double AnguloRelativo(double a, double b, double c) {
    double d = a * 180 / 3.141592653589793 - b * c;
    while (d < 0 || d >= 360)
        d += d < 0 ? 360 : -360;
    if (360 - d < 0.05)
        d = 0;
    return d;
}

double AnguloDesfase(double a, double b, double c, double d, int canal) {
    // For a current, a already has b times its own fundamental d taken off; subtracting b * (c -
    // d) puts that back and takes off b times the voltage's c. With order 3, phase 200, d = 50 and
    // c = 20: a = 50, and 50 + 90 = 140 = 200 - 3 * 20.
    double x = canal < 3 ? a - b * c : a - b * (c - d);
    while (x < 0)
        x += 360;
    while (x > 360)
        x -= 360;
    return x;
}

} // namespace fx::j4i

namespace {

// Amplitudes below this, after scaling, count as zero from order 1 up, so a tiny fundamental is
// treated as absent.
constexpr double kUmbral = 0.001;

// The two transforms of the records, planned once per process (the planner is not reentrant).
class Transformada {
public:
    // Any length other than 128 gets the 64-point transform. Planning happens under the lock and
    // only at the first request for each length.
    static Transformada& de(int n) {
        static std::mutex m;
        static Transformada corta(64), larga(128);
        std::lock_guard<std::mutex> l(m);
        Transformada& t = n == 128 ? larga : corta;
        t.planificar();
        return t;
    }
    ~Transformada() {
        // A length that was never requested has no plan to destroy.
        if (plan_)
            fftw_destroy_plan(plan_);
        fftw_free(entrada_);
        fftw_free(salida_);
    }
    double* entrada() { return entrada_; }
    // X_h = sum_j x_j e^(-2 pi i h j / N), h = 0 .. N/2.
    std::complex<double> coeficiente(int h) const { return {salida_[h][0], salida_[h][1]}; }
    void ejecutar() { fftw_execute(plan_); }

private:
    explicit Transformada(int n) : n_(n) {}
    void planificar() {
        if (plan_)
            return;
        // The buffers come before the plan, which is tied to their addresses. A real transform
        // yields n / 2 + 1 coefficients: 33 or 65, enough for the 31 or 51 orders read.
        entrada_ = fftw_alloc_real(size_t(n_));
        salida_ = fftw_alloc_complex(size_t(n_ / 2 + 1));
        plan_ = fftw_plan_dft_r2c_1d(n_, entrada_, salida_, FFTW_ESTIMATE);
    }
    int n_;
    double* entrada_ = nullptr;
    fftw_complex* salida_ = nullptr;
    fftw_plan plan_ = nullptr;
};

} // namespace

TArmonicos::TArmonicos(const TFileJ4i& fichero) {
    if (Fallo f = Calcular(fichero.DameRegistros()))
        fx::analyser::lanzar(fx::harmonix::textos(), f);
}

Fallo TArmonicos::Calcular(std::span<const TRegJ4i> registros) {
    using fx::j4i::AnguloDesfase;
    using fx::j4i::AnguloRelativo;
    *this = TArmonicos();
    const int R = static_cast<int>(registros.size());
    for (const auto& r : registros) {
        // Offsets are taken before the totals grow: records of 31 and 51 orders start at orders 0
        // and 31 and at samples 0 and 64.
        primerArmonico_.push_back(TotalArmonicos);
        primeraMuestra_.push_back(TotalMuestras);
        // The record's size tells its kind: 1000 bytes means 31 orders from 64 samples, any other
        // size 51 orders from 128.
        const int n = r.DameBytes() == 1000 ? 31 : 51;
        armonicos_.push_back(n);
        TotalArmonicos += n;
        TotalMuestras += n == 31 ? 64 : 128;
    }
    for (int c = 0; c < kCanales; ++c) {
        for (auto* s : {&eficaz_[c], &distorsion_[c], &distFund_[c], &fundamental_[c], &faseFund_[c]})
            s->assign(size_t(R), 0.0);
        for (auto* s : {&amplitudes_[c], &fases_[c], &desfases_[c]})
            s->assign(size_t(TotalArmonicos), 0.0);
        muestras_[c].assign(size_t(TotalMuestras), 0);
    }
    factorTension_.assign(size_t(R), 0.0);
    factorCorriente_.assign(size_t(R), 0.0);

    // Sized for the larger kind of record and reused; each channel rewrites the n entries it
    // reads.
    std::vector<double> A(51), phi(51);
    for (int r = 0; r < R; ++r) {
        const TRegJ4i& reg = registros[size_t(r)];
        const int n = armonicos_[size_t(r)];
        const int N = n == 31 ? 64 : 128;
        const size_t m = size_t(primerArmonico_[size_t(r)]);
        const size_t s0 = size_t(primeraMuestra_[size_t(r)]);
        Transformada& fft = Transformada::de(N);
        for (int c = 0; c < kCanales; ++c) {
            double f;
            if (c < 3) {
                // A zero in either part of the ratio rejects the whole analysis, including the
                // records already done.
                if (reg.Numerador == 0 || reg.Denominador == 0) {
                    *this = TArmonicos();
                    return fx::analyser::corrupto();
                }
                f = double(reg.Numerador) / double(reg.Denominador);
            } else {
                if (reg.FactorCorriente == 0) {
                    *this = TArmonicos();
                    return fx::analyser::corrupto();
                }
                // The scale flag chooses between two steps a thousand times apart: a factor of 5
                // gives 1.0 or 0.001 per count.
                f = reg.FactorCorriente * (reg.EscalaCorriente() == 0 ? 0.2 : 0.0002);
            }
            if (c == 0)
                factorTension_[size_t(r)] = f;
            if (c == 3)
                factorCorriente_[size_t(r)] = f;

            int16_t* muestras = muestras_[c].data() + s0;
            double cuadrados = 0;
            bool ruido = true;
            // The noise band is in raw counts, before scaling; one sample outside it is enough to
            // keep the channel.
            const int banda = c < 3 ? 5 : 20;
            for (int j = 0; j < N; ++j) {
                const int v = reg.DameMuestra(c, j);
                muestras[j] = static_cast<int16_t>(v);
                fft.entrada()[j] = v * f;
                cuadrados += double(v) * double(v);
                ruido = ruido && v >= -banda && v <= banda;
            }
            fft.ejecutar();
            for (int h = 0; h < n; ++h) {
                const std::complex<double> X = fft.coeficiente(h);
                const double a = std::abs(X);
                // The transform is not normalised: a sine of amplitude 10 over 64 samples gives a
                // modulus of 320, and 320 / 32 = 10. Order 0 has no mirrored half, so it is
                // divided by N.
                A[size_t(h)] = h == 0 ? a / N : a / (N / 2);
                if (h > 0 && A[size_t(h)] < kUmbral)
                    A[size_t(h)] = 0;
                // With the real part first and the imaginary part negated, this is the phase of a
                // sine: a pure sine reads 0 and a cosine 90 degrees.
                phi[size_t(h)] = X == std::complex<double>(0, 0) ? 0 : std::atan2(X.real(), -X.imag());
            }
            // The constant term has no phase of its own and borrows that of the fundamental.
            phi[0] = phi[1];
            eficaz_[c][size_t(r)] = f * std::sqrt(cuadrados / N);

            const double A1 = A[1];
            fundamental_[c][size_t(r)] = A1 * kRaizMedia;
            double S = 0;
            for (int h = 2; h < n; ++h)
                S += A[size_t(h)] * A[size_t(h)];
            double* amp = amplitudes_[c].data() + m;
            // Amplitudes are percentages of the fundamental; without one, every order reads 100.
            for (int h = 0; h < n; ++h)
                amp[h] = A1 == 0 ? 100 : h == 1 ? 100 : 100 * A[size_t(h)] / A1;
            // Distortion is taken against the whole signal without its constant term, then against
            // the fundamental. With A1 = 4 and S = 9 the total is 25, H = 60 and D = 6400, so the
            // second figure is 75, that is 3 / 4. It is capped at 1000, which also stands for a
            // missing fundamental.
            const double total = A1 * A1 + S;
            const double H = total == 0 ? 100 : 100 * std::sqrt(S / total);
            distorsion_[c][size_t(r)] = H;
            const double D = 10000 - H * H;
            distFund_[c][size_t(r)] = D > 0 ? std::min(std::sqrt(10000 * H * H / D), 1000.0) : 1000;

            double* fas = fases_[c].data() + m;
            double* des = desfases_[c].data() + m;
            fas[0] = AnguloRelativo(phi[0], 0, 0);
            des[0] = AnguloDesfase(fas[0], 0, 0, 0, c);
            fas[1] = AnguloRelativo(phi[1], 1, 0);
            des[1] = AnguloDesfase(fas[1], 1, 0, 0, c);
            const double Fc = fas[1];
            // Currents 3-5 take the fundamental phase of voltages 0-2, stored earlier in this same
            // loop.
            const double Fv = c < 3 ? Fc : fases_[c - 3][m + 1];
            for (int h = 2; h < n; ++h) {
                // Shifting the time origin by the fundamental's phase moves order h by h times as
                // much, hence the product with Fc.
                fas[h] = AnguloRelativo(phi[size_t(h)], h, Fc);
                des[h] = AnguloDesfase(fas[h], h, Fv, Fc, c);
            }
            faseFund_[c][size_t(r)] = Fc;

            // A noise channel is cleared after the calculation, raw samples included, so a current
            // with a silent voltage finds Fv = 0. The scale factors are kept.
            if (ruido) {
                distorsion_[c][size_t(r)] = distFund_[c][size_t(r)] = eficaz_[c][size_t(r)] = 0;
                fundamental_[c][size_t(r)] = faseFund_[c][size_t(r)] = 0;
                std::fill(muestras, muestras + N, int16_t(0));
                std::fill(fas, fas + n, 0.0);
                std::fill(des, des + n, 0.0);
                std::fill(amp, amp + n, 0.0);
            }
        }
        // Every phase of the record referred to the fundamental of the phase-1 voltage.
        const double P = faseFund_[0][size_t(r)];
        // The stored phases are in degrees while AnguloRelativo takes radians, so they are
        // converted back first.
        constexpr double kRad = 3.141592653589793 * 0.005555555555555556;
        // P is a copy, because the first pass brings channel 0's own fundamental to 0. A current
        // at 130 with P = 100 becomes 30.
        for (int c = 0; c < kCanales; ++c) {
            faseFund_[c][size_t(r)] = AnguloRelativo(faseFund_[c][size_t(r)] * kRad, 1, P);
            double* fas = fases_[c].data() + m;
            for (int h = 2; h < n; ++h)
                fas[h] = AnguloRelativo(fas[h] * kRad, 1, P);
        }
    }
    // Set last: until here valido() refuses every record, so a failed analysis answers with -1 or
    // an empty span.
    NumeroRegistros = R;
    return {};
}

std::span<const int16_t> TArmonicos::DameMuestras(int canal, int registro) const {
    if (canal < 0 || canal >= kCanales || !valido(registro))
        return {};
    // The span points into this object's samples and ends with the next Calcular or with the
    // object.
    return std::span<const int16_t>(muestras_[canal].data() + primeraMuestra_[size_t(registro)],
                                    size_t(DameNumeroMuestras(registro)));
}

double TArmonicos::DameFactorTension(int r) const { return valido(r) ? factorTension_[size_t(r)] : -1.0; }
double TArmonicos::DameFactorCorriente(int r) const { return valido(r) ? factorCorriente_[size_t(r)] : -1.0; }
int TArmonicos::DameNumeroArmonicos(int r) const { return valido(r) ? armonicos_[size_t(r)] : -1; }
// The sample count is derived from the stored order count, so the pairing of 31 with 64 must match
// the one in Calcular.
int TArmonicos::DameNumeroMuestras(int r) const {
    return valido(r) ? (armonicos_[size_t(r)] == 31 ? 64 : 128) : -1;
}
int TArmonicos::DamePrimerArmonico(int r) const { return valido(r) ? primerArmonico_[size_t(r)] : -1; }
int TArmonicos::DamePrimeraMuestra(int r) const { return valido(r) ? primeraMuestra_[size_t(r)] : -1; }

#include "tools/stdgen/stdgen.h"

#include "tools/recordings/analyserfile.h"
#include "tools/recordings/stdfile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace fx::stdgen {

namespace {

using namespace fxfix;
using cplx = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;
const cplx kA = std::polar(1.0, 2 * kPi / 3); // the 120-degree operator
constexpr double kInterarmonico = 0.5;          // of two-cycle captures, at 3.5 times the fundamental [%]

// Harmonic content [% of the fundamental] of a supply voltage and of a mixed commercial load current.
double armonicoTension(int h) {
    switch (h) {
    case 3: return 1.1;
    case 5: return 2.6;
    case 7: return 1.6;
    case 9: return 0.4;
    case 11: return 0.9;
    case 13: return 0.7;
    default: return h % 2 ? 4.0 / h : 0.08;
    }
}
double armonicoCorriente(int h) {
    switch (h) {
    case 3: return 14.0;
    case 5: return 19.0;
    case 7: return 9.0;
    case 9: return 3.5;
    case 11: return 5.0;
    case 13: return 3.8;
    default: return h % 2 ? 60.0 / (h * 1.4) : 0.3;
    }
}

// Symmetrical components (positive, negative, zero) of three phasors.
void secuencias(cplx a, cplx b, cplx c, double out[3]) {
    out[0] = std::abs((a + kA * b + kA * kA * c) / 3.0);
    out[1] = std::abs((a + kA * kA * b + kA * c) / 3.0);
    out[2] = std::abs((a + b + c) / 3.0);
}

struct Salida {
    std::FILE* f = nullptr;
    Bytes buffer;
    uint64_t bytes = 0;
    bool ok = true;
    explicit Salida(const std::string& ruta) : f(std::fopen(ruta.c_str(), "wb")) { ok = f != nullptr; }
    ~Salida() {
        if (f)
            std::fclose(f);
    }
    void vaciar() {
        if (ok && !buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), f) != buffer.size())
            ok = false;
        bytes += buffer.size();
        buffer.clear();
    }
    bool cerrar() {
        vaciar();
        bool cerrado = f && std::fclose(f) == 0;
        f = nullptr;
        return ok && cerrado;
    }
};

// An event in progress.
struct Evento {
    int tipo = -1;        // 0 sag, 1 interruption, 2 swell
    int fase = 0;         // the worst phase, 0-2
    int fases = 0;        // bit mask of the phases it touches
    double residual = 1;  // voltage during the event [p.u.]
    double duracion = 0;  // [ms]
    int64_t registrosRestantes = 0; // interruptions longer than a record
};

// The extreme voltage of phase `p` during `e` [p.u.]: the worst phase's, a sag shallower on the others it
// touches; an interruption takes every phase to its level.
double nivelFase(const Evento& e, int p) {
    return e.tipo == 1 || p == e.fase ? e.residual : 1 - (1 - e.residual) * 0.6;
}

class Generador {
public:
    explicit Generador(const Options& o) : o_(o), rng_(o.semilla) {}

    StdFile cabecera() const {
        StdFile f;
        f.serial = "FXG0000001";
        f.version = "GEN100";
        f.header = {{desc(U16, 300), 2000}, {desc(U16, 301), int(o_.tensionNominal)}, {desc(U16, 302), 500},
                    {desc(U16, 310), o_.periodo}, {desc(U8, 307), 0}, {desc(U32, 316), 1},
                    {desc(U32, 317), 1},  {desc(U32, 318), 100}, {desc(U32, 319), 5},
                    {desc(S8, 320), -1},  {desc(S8, 321), -2},   {desc(S8, 322), 0},
                    {desc(S8, 393), -2},  {desc(S8, 475), -2},   {desc(S8, 492), 0},
                    {desc(S8, 493), -1},
                    {desc(S8, 494), -1},  {desc(U16, 338), o_.umbralSobretension},
                    {desc(U16, 340), o_.umbralHueco}, {desc(U16, 341), o_.umbralInterrupcion},
                    {desc(U8, 389), 0},    {desc(U8, 392), o_.utc ? 1 : 0}};
        auto var = [&f](int type, int code) { f.variables.push_back(desc(type, code)); };
        var(U32, 313);
        for (int c : {0, 1, 2, 4, 5, 6, 104, 105, 106, 204, 205, 206})
            var(U16, c); // [0.1 V]
        for (int c : {8, 9, 10, 108, 109, 110, 59})
            var(U16, c); // [0.01 A]
        for (int c = 12; c <= 17; ++c)
            var(S32, c); // [W]
        for (int c = 20; c <= 25; ++c)
            var(S32, c); // [var], inductive
        for (int c = 28; c <= 33; ++c)
            var(S32, c); // [var], capacitive
        for (int c : {36, 38, 40, 42})
            var(U16, c); // [0.01]
        var(U16, 44);    // [0.01 Hz]
        for (int c = 46; c <= 51; ++c)
            var(U32, c); // [Wh], [varh]
        for (int c : {52, 53, 54, 1012, 1013, 1014})
            var(U16, c); // [0.1 %]
        for (int c : {63, 64, 65})
            var(U16, c); // [0.01]
        for (int c : {841, 842, 843})
            var(U32, c); // Plt cubed [0.001]
        // Code base + h - 1 is order h: the base itself is the fundamental.
        for (int base : {500, 550, 600, 650, 700, 750})
            for (int h = 2; h <= o_.armonicos && h <= 50; ++h)
                var(U16, base + h - 1); // [0.1 %]
        for (int c : {800, 801, 802})
            var(U16, c); // [0.1 V]
        for (int c : {902, 903, 904})
            var(U16, c); // [0.01 A]
        for (int c = 803; c <= 808; ++c)
            var(U16, c);
        var(U8, 366);
        if (o_.ondas) {
            // VL1-VL3, IL1-IL3: one cycle (sub-codes 0-5) or two (156-161), of 128 points.
            for (int a = 0; a < 6; ++a)
                f.variables.push_back(fxfix::arrayDesc(fxfix::WORDS, 8, o_.dosCiclos ? 156 + a : a));
            if (o_.neutro) f.variables.push_back(fxfix::arrayDesc(fxfix::WORDS, 8, 143));
            for (auto& h : f.header)
                if (h.descriptor == desc(U32, 318)) h.value = Value(5); // CT 5/5: cycles of the current itself
        }
        if (o_.fugas) {
            f.variables.push_back(fxfix::arrayDesc(fxfix::WORDS, 7, 154)); // leakage current
            f.variables.push_back(fxfix::arrayDesc(fxfix::WORDS, 7, 155)); // leakage voltage
        }
        return f;
    }

    // Fills one record's values for record k; false when the meter was off (no record).
    bool registro(int64_t k, Record& r, Resumen& resumen) {
        const double t = double(k) * o_.periodo; // [s] since the start
        const double horaDia = std::fmod(t / 3600.0 + 0.0, 24.0);
        const int diaSemana = int(std::fmod(t / 86400.0 + diaInicio_, 7.0)); // 0 Monday
        carga_ = 0.97 * carga_ + 0.03 * perfil(horaDia, diaSemana) + 0.01 * normal_(rng_);
        carga_ = std::clamp(carga_, 0.05, 1.1);
        frecuencia_ = std::clamp(frecuencia_ + 0.002 * normal_(rng_) - 0.02 * (frecuencia_ - 50.0), 49.8, 50.2);

        const int forzado = eventoForzado(t);
        contaminado_ = o_.muestrario && diaConArmonicos(int64_t(t / 86400));
        uint8_t info = 0;
        int marcas10[3] = {0, 0, 0}, marcasTension[3] = {0, 0, 0};
        double residual[3] = {1, 1, 1}, pico[3] = {1, 1, 1};
        bool cortado = false;

        if (evento_.registrosRestantes > 0) {
            // A long interruption: the meter keeps no record until the supply returns.
            if (--evento_.registrosRestantes > 0)
                return false;
            info |= 0x01; // the first record after it is incomplete
        } else if (forzado == 1 || (forzado < 0 && uniforme_(rng_) < tasa(1.0 / (30 * 86400.0)) && !o_.muestrario)) {
            ++resumen.interrupciones;
            const double minutos = forzado == 1 ? 3.0 : 1 + 40 * uniforme_(rng_) * uniforme_(rng_);
            evento_ = {1, 0, 7, 0.0, minutos * 60000, int64_t(minutos * 60 / o_.periodo)};
            anotarEvento(k, evento_);
            if (evento_.registrosRestantes > 0)
                return false;
            cortado = true;
            aplicar(evento_, residual, marcas10, marcasTension);
            info |= uint8_t(evento_.fases << 1);
        } else if (forzado == 0 || (forzado < 0 && uniforme_(rng_) < tasa(1.0 / (1.5 * 86400.0)))) {
            ++resumen.huecos;
            Evento e;
            e.tipo = 0;
            e.fase = int(uniforme_(rng_) * 3) % 3;
            e.fases = uniforme_(rng_) < 0.6 ? 7 : 1 << e.fase;
            e.residual = 0.35 + 0.55 * uniforme_(rng_);
            e.duracion = 20 + 480 * uniforme_(rng_) * uniforme_(rng_);
            aplicar(e, residual, marcas10, marcasTension);
            anotarEvento(k, e);
            info |= uint8_t(e.fases << 1);
        } else if (forzado == 2 || (forzado < 0 && uniforme_(rng_) < tasa(1.0 / (8 * 86400.0)))) {
            ++resumen.sobretensiones;
            Evento e;
            e.tipo = 2;
            e.fase = int(uniforme_(rng_) * 3) % 3;
            e.fases = 1 << e.fase;
            e.residual = 1.1 + 0.12 * uniforme_(rng_);
            e.duracion = 40 + 300 * uniforme_(rng_);
            aplicar(e, pico, marcas10, marcasTension);
            anotarEvento(k, e);
            info |= uint8_t(e.fases << 1);
        }

        // Flicker: a new short-term value every 10 minutes, bursts in some evenings.
        const int64_t bloque = int64_t(t / 600);
        if (bloque != bloquePst_) {
            bloquePst_ = bloque;
            // The showcase's evening burst is one block, below the long-term limit, but for six blocks twice as
            // strong on its flicker days; it has no bursts of chance.
            const bool rafagaAzar = horaDia >= 18 && horaDia < 19 && uniforme_(rng_) < 0.05;
            if (rafagaAzar && !o_.muestrario)
                rafaga_ = 6;
            const int64_t dia = int64_t(t / 86400);
            const bool fuerte = o_.muestrario && diaConFlicker(dia);
            if (o_.muestrario && std::fmod(t, 86400.0) >= 18 * 3600.0 && std::fmod(t, 86400.0) < 18 * 3600.0 + 600)
                rafaga_ = fuerte ? 6 : 1;
            for (int p = 0; p < 3; ++p) {
                double pst = 0.25 + 0.08 * std::abs(normal_(rng_)) + 0.15 * carga_;
                if (rafaga_ > 0)
                    pst += fuerte ? 2.0 + 0.5 * uniforme_(rng_) : 0.9 + 0.6 * uniforme_(rng_);
                historialPst_[p][bloque % 12] = pst;
                pst_[p] = pst;
            }
            if (rafaga_ > 0)
                --rafaga_;
        }

        const double reparto[3] = {1.0, 0.88, 1.12};
        const double desfase[3] = {0, -2 * kPi / 3 + 0.004, 2 * kPi / 3 - 0.003};
        double v[3], i[3];
        cplx fv[3], fi[3];
        double potencia[3], reactiva[3], fp[3];
        for (int p = 0; p < 3; ++p) {
            const double l = carga_ * reparto[p];
            v[p] = o_.tensionNominal * (1.025 - 0.045 * l) + 0.35 * normal_(rng_);
            i[p] = o_.corrienteNominal * l * (1 + 0.02 * normal_(rng_));
            if (cortado) {
                // The record's mean holds the minutes without supply.
                const double encendido = std::clamp(1 - evento_.duracion / 1000 / o_.periodo, 0.0, 1.0);
                v[p] *= encendido;
                i[p] *= encendido;
            }
            // Inductive by day; the capacitor bank leads at light load.
            double cosphi = std::clamp(0.8 + 0.17 * l, 0.5, 0.99);
            double phi = l < 0.18 ? -std::acos(0.93) : std::acos(cosphi);
            fp[p] = phi >= 0 ? cosphi : -0.93;
            potencia[p] = v[p] * i[p] * std::cos(phi);
            reactiva[p] = v[p] * i[p] * std::sin(phi);
            fv[p] = std::polar(v[p], desfase[p]);
            fi[p] = std::polar(i[p], desfase[p] - phi);
        }

        auto& x = r.values;
        size_t n = 0;
        auto put = [&x, &n](int64_t value) { x[n++] = Value(value); };
        auto tension = [](double volt) { return std::clamp<int64_t>(std::llround(volt * 10), 0, 65535); };
        auto corriente = [](double amp) { return std::clamp<int64_t>(std::llround(amp * 100), 0, 65535); };
        put(palabra(k));
        for (int p = 0; p < 3; ++p)
            put(tension(std::abs(fv[p] - fv[(p + 1) % 3])));
        for (int p = 0; p < 3; ++p)
            put(tension(v[p]));
        for (int p = 0; p < 3; ++p)
            put(tension((v[p] + 0.6 + 0.3 * std::abs(normal_(rng_))) * pico[p]));
        for (int p = 0; p < 3; ++p)
            put(tension(cortado ? 0.0 : (v[p] - 0.8 - 0.4 * std::abs(normal_(rng_))) * residual[p]));
        for (int p = 0; p < 3; ++p)
            put(corriente(i[p]));
        for (int p = 0; p < 3; ++p)
            put(corriente(i[p] * (1.15 + 0.2 * uniforme_(rng_))));
        const double tripleN = 3 * i[0] * armonicoCorriente(3) / 100 * (1.2 - 0.5 * carga_);
        put(corriente(std::hypot(std::abs(fi[0] + fi[1] + fi[2]), tripleN)));
        for (int p = 0; p < 3; ++p) {
            put(std::llround(std::max(0.0, potencia[p])));
            put(std::llround(std::max(0.0, -potencia[p])));
        }
        for (int p = 0; p < 3; ++p) {
            put(std::llround(std::max(0.0, reactiva[p])));
            put(0);
        }
        for (int p = 0; p < 3; ++p) {
            put(std::llround(std::max(0.0, -reactiva[p])));
            put(0);
        }
        double pt = potencia[0] + potencia[1] + potencia[2], qt = reactiva[0] + reactiva[1] + reactiva[2];
        double st = std::hypot(pt, qt);
        double fpTotal = st > 0 ? (qt >= 0 ? pt / st : -pt / st) : 1.0;
        for (double f : {fp[0], fp[1], fp[2], fpTotal})
            put(f >= 0 ? std::llround(f * 100) : 200 + std::llround(f * 100));
        put(std::llround(frecuencia_ * 100));
        const double horas = o_.periodo / 3600.0;
        energia_[0] += std::max(0.0, pt) * horas;
        energia_[1] += std::max(0.0, -pt) * horas;
        energia_[2] += std::max(0.0, qt) * horas;
        energia_[4] += std::max(0.0, -qt) * horas;
        for (double e : energia_)
            put(int64_t(std::fmod(e, 4294967296.0)));
        double thdV[3], thdI[3];
        for (int p = 0; p < 3; ++p) {
            double sv = 0, si = 0;
            for (int h = 2; h <= 49; ++h) {
                sv += std::pow(tensionArmonica(h), 2);
                si += std::pow(armonicoCorriente(h) * (1.2 - 0.5 * carga_), 2);
            }
            thdV[p] = std::sqrt(sv) * (1 + 0.05 * normal_(rng_));
            thdI[p] = std::sqrt(si) * (1 + 0.05 * normal_(rng_));
        }
        // The recorded orders of each phase voltage and current [0.1 % of the fundamental]; where the record
        // holds them, the distortion it stores is the one they give, referred to the RMS value as header code
        // 307 = 0 says (the draws above stay, so the rest of the recording is as before).
        std::vector<int64_t> ordenes[6];
        for (int grupo = 0; grupo < 6; ++grupo) {
            const bool esCorriente = grupo >= 3;
            for (int h = 2; h <= o_.armonicos && h <= 50; ++h) {
                double a = esCorriente ? armonicoCorriente(h) * (1.2 - 0.5 * carga_)
                                       : tensionArmonica(h);
                ordenes[grupo].push_back(
                    std::clamp<int64_t>(std::llround(a * (1 + 0.04 * normal_(rng_)) * 10), 0, 65535));
            }
            if (ordenes[grupo].empty()) continue;
            double suma = 0; // [%^2]
            for (int64_t v : ordenes[grupo])
                suma += v * v * 0.01;
            (esCorriente ? thdI[grupo - 3] : thdV[grupo]) = std::sqrt(10000 * suma / (10000 + suma));
        }
        for (double d : thdV)
            put(std::llround(std::max(0.0, d) * 10));
        for (double d : thdI)
            put(std::llround(std::max(0.0, d) * 10));
        for (int p = 0; p < 3; ++p)
            put(std::llround(pst_[p] * 100));
        for (int p = 0; p < 3; ++p) {
            double suma = 0;
            int cuenta = 0;
            for (double pst : historialPst_[p])
                if (pst > 0) {
                    suma += pst * pst * pst;
                    ++cuenta;
                }
            put(std::llround(cuenta ? suma / cuenta * 1000 : 0));
        }
        for (const std::vector<int64_t>& grupo : ordenes)
            for (int64_t v : grupo)
                put(v);
        double sv[3], si[3];
        secuencias(fv[0], fv[1], fv[2], sv);
        secuencias(fi[0], fi[1], fi[2], si);
        for (double s : sv)
            put(tension(s));
        for (double s : si)
            put(corriente(s));
        for (int c : marcas10)
            put(c);
        for (int c : marcasTension)
            put(c);
        put(info);
        if (o_.ondas) {
            const int ciclos = o_.dosCiclos ? 2 : 1;
            for (int p = 0; p < 3; ++p) // [0.1 V]
                x[n++] = Value(ciclo(10 * std::abs(fv[p]), std::arg(fv[p]), false, ciclos));
            // [0.1 A]: the driver reads current cycles x the CT ratio x 10^(-eA - 3), eA = -2 (header 321).
            // The neutral's cycle is the sum of the three currents' cycles, sample by sample.
            fxfix::Words neutro(128, 0);
            for (int p = 0; p < 3; ++p) {
                x[n++] = Value(ciclo(10 * std::abs(fi[p]), std::arg(fi[p]), true, ciclos));
                const fxfix::Words w = ciclo(10 * std::abs(fi[p]), std::arg(fi[p]), true, 1);
                for (size_t i = 0; i < neutro.size(); ++i)
                    neutro[i] = int16_t(std::clamp<int>(neutro[i] + w[i], -32768, 32767));
            }
            if (o_.neutro) x[n++] = Value(neutro);
        }
        if (o_.fugas) {
            // A few hundred milliamperes to earth and a couple of volts between neutral and earth, with the
            // load's third harmonic in the current.
            x[n++] = Value(onda(64, 3 * (0.5 + carga_), 0.3, 3)); // [0.1 A]
            x[n++] = Value(onda(64, 20, 0.05, 3));               // [0.1 V]
        }
        return true;
    }

    // `ciclos` cycles in 128 points of a phase of rms value `rms` and angle `angulo` [rad], with the harmonic
    // content of this record's load (harmonic h turning h times the fundamental's angle); two cycles also carry
    // an interharmonic at 3.5 times the fundamental.
    fxfix::Words ciclo(double rms, double angulo, bool esCorriente, int ciclos) const {
        constexpr int kPuntos = 128;
        fxfix::Words w(kPuntos);
        for (int i = 0; i < kPuntos; ++i) {
            const double th = 2 * kPi * ciclos * i / kPuntos + angulo;
            double y = std::sin(th);
            for (int h = 2; h <= o_.armonicos && h <= 50; ++h) {
                const double a = esCorriente ? armonicoCorriente(h) * (1.2 - 0.5 * carga_)
                                             : tensionArmonica(h);
                y += a / 100 * std::sin(h * th);
            }
            if (ciclos == 2) y += kInterarmonico / 100 * std::sin(3.5 * th);
            w[size_t(i)] = int16_t(std::clamp<long>(std::lround(std::sqrt(2.0) * rms * y), -32768, 32767));
        }
        return w;
    }

    // One cycle of `puntos` points of rms value `rms` with a `parte` share of harmonic h.
    static fxfix::Words onda(int puntos, double rms, double parte, int h) {
        fxfix::Words w(static_cast<size_t>(puntos));
        for (int i = 0; i < puntos; ++i) {
            const double th = 2 * kPi * i / puntos;
            w[size_t(i)] = int16_t(std::lround(std::sqrt(2.0) * rms * (std::sin(th) + parte * std::sin(h * th))));
        }
        return w;
    }

    int64_t valores() const { return numeroValores_; }
    void prepararValores(Record& r) {
        numeroValores_ = int64_t(cabecera().variables.size());
        r.values.assign(size_t(numeroValores_), Value(0));
    }

    const std::vector<std::pair<int64_t, Evento>>& eventos() const { return eventos_; }

    uint32_t palabra(int64_t k) const { return palabraEn(k * o_.periodo); }

    // The time word of `segundos` after the first record, counted from `anyoBase`; `anyo` gets its year.
    uint32_t palabraEn(int64_t segundos, int anyoBase = 2000, int* anyo = nullptr) const {
        using namespace std::chrono;
        sys_days inicio = year{o_.anyo} / o_.mes / o_.dia;
        sys_seconds t = inicio + seconds(segundos);
        sys_days dia = floor<days>(t);
        year_month_day ymd{dia};
        hh_mm_ss hms{t - dia};
        if (anyo)
            *anyo = int(ymd.year());
        return timeWord(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), int(hms.hours().count()),
                        int(hms.minutes().count()), int(hms.seconds().count()), anyoBase);
    }

    void iniciar() {
        using namespace std::chrono;
        sys_days inicio = year{o_.anyo} / o_.mes / o_.dia;
        diaInicio_ = double((weekday{inicio}.iso_encoding() + 6) % 7);
    }

private:
    double tasa(double porSegundo) const { return porSegundo * o_.periodo; }

    // Voltage harmonic h of this record [% of the fundamental].
    double tensionArmonica(int h) const {
        if (contaminado_ && h == 5)
            return 7.0 + 1.0 * carga_;
        if (contaminado_ && h == 7)
            return 6.0 + 0.8 * carga_;
        return armonicoTension(h) * (0.6 + 0.5 * carga_);
    }

    // The showcase's event of the record starting at `t` [s]: 0 sag, 1 interruption, 2 swell, -1 none.
    int eventoForzado(double t) const {
        if (!o_.muestrario)
            return -1;
        const int64_t dia = int64_t(t / 86400);
        const double segundo = t - double(dia) * 86400;
        const auto en = [&](double hora) { return segundo <= hora * 3600 && hora * 3600 < segundo + o_.periodo; };
        if (dia % 7 == 0 && en(3 + 10 / 60.0))
            return 1;
        if (en(7 + 20 / 60.0))
            return 0;
        if (en(14 + 40 / 60.0))
            return 2;
        return -1;
    }

    static double perfil(double hora, int diaSemana) {
        double base = 0.25 + 0.5 * std::exp(-std::pow((hora - 11) / 2.8, 2)) + 0.35 * std::exp(-std::pow((hora - 19.5) / 1.6, 2));
        return diaSemana >= 5 ? base * 0.6 : base;
    }

    void aplicar(const Evento& e, double* nivel, int* marcas10, int* marcasTension) {
        const int ventanas = std::max(1, int(std::ceil(e.duracion / 200.0))); // 10-cycle windows at 50 Hz
        for (int p = 0; p < 3; ++p)
            if (e.fases & (1 << p)) {
                nivel[p] = nivelFase(e, p);
                marcas10[p] += ventanas;
                marcasTension[p] += 1;
            }
    }

    void anotarEvento(int64_t k, const Evento& e) {
        if (!o_.eventos.empty() || !o_.eve.empty())
            eventos_.emplace_back(k, e);
    }

    Options o_;
    std::mt19937 rng_;
    std::normal_distribution<double> normal_{0.0, 1.0};
    std::uniform_real_distribution<double> uniforme_{0.0, 1.0};
    double carga_ = 0.4;
    double frecuencia_ = 50.0;
    double energia_[6] = {};
    double pst_[3] = {0.3, 0.3, 0.3};
    double historialPst_[3][12] = {};
    int64_t bloquePst_ = -1;
    int rafaga_ = 0;
    double diaInicio_ = 0;
    bool contaminado_ = false; // the 5th and 7th above the norm today
    Evento evento_;
    int64_t numeroValores_ = 0;
    std::vector<std::pair<int64_t, Evento>> eventos_;
};

// The event file: one record per sag, swell or interruption with its magnitudes (rated voltage x 32 as the
// reference) and an extra block of half-cycle RMS values around its start and its end.
bool escribirEventos(const Options& o, const Generador& g, Resumen& resumen, std::string& error) {
    StdFile f;
    f.serial = "FXG0000001";
    f.version = "GEN100";
    const int referencia = int(o.tensionNominal * 32);
    f.header = {{desc(U16, 300), 2000}, {desc(U16, 338), o.umbralSobretension}, {desc(U16, 340), o.umbralHueco},
                {desc(U16, 341), o.umbralInterrupcion},
                {desc(U8, 489), 1},     {desc(U16, 386), referencia}, {desc(U16, 387), referencia},
                {desc(U16, 388), referencia}, {desc(U16, 367), 1}, {desc(U16, 368), 1}, {desc(U16, 369), 1},
                {desc(S8, 467), -1},    {desc(U8, 392), o.utc ? 1 : 0}};
    f.variables = {desc(U32, 313), desc(U16, 474), desc(U16, 342), desc(U16, 343), desc(U16, 344),
                   desc(U16, 345), desc(U16, 346), desc(U16, 347), desc(U16, 348), desc(U16, 896)};
    Salida out(o.eventos);
    out.buffer = headerBytes(f);
    const uint16_t R = recordSizeOf(f);
    std::mt19937 rng(o.semilla + 1);
    std::uniform_int_distribution<int> ms(0, 999);
    struct Escrito {
        uint32_t palabra;
        int ms;
        Evento e;
    };
    std::vector<Escrito> lista;
    for (const auto& [k, e] : g.eventos())
        lista.push_back({g.palabra(k), ms(rng), e});
    if (!o.fijos.empty()) {
        lista.clear();
        for (const EventoFijo& x : o.fijos) {
            Evento e;
            e.tipo = x.tipo;
            e.fase = x.fase;
            e.fases = 1 << x.fase;
            e.residual = x.nivel;
            e.duracion = x.duracion;
            lista.push_back({g.palabraEn(x.segundo), x.milisegundo, e});
        }
    }
    for (const auto& [palabra, milisegundo, e] : lista)
        for (int fase = 0; fase < 3; ++fase) {
            // A record for each phase the event touches, as the EVE log and the ten-minute records name them.
            if (!(e.fases & (1 << fase))) continue;
            const double v = o.tensionNominal;
            const int semiciclos = std::max(1, int(e.duracion / 10));
            auto muestras = [&](int tipo, int n, double nivel) {
                Bytes b;
                b.push_back(uint8_t((tipo << 6) | (n >> 8)));
                b.push_back(uint8_t(n));
                for (int j = 0; j < n; ++j) {
                    int s = int(std::lround(nivel * v * 10));
                    b.push_back(uint8_t(s >> 8));
                    b.push_back(uint8_t(s));
                }
                return b;
            };
            const double nivel = nivelFase(e, fase);
            Bytes bloque;
            for (auto [tipo, lado] : {std::pair{0, 1.0}, {1, nivel}, {2, nivel}, {3, 1.0}}) {
                Bytes m = muestras(tipo, 8, lado);
                bloque.insert(bloque.end(), m.begin(), m.end());
            }
            bloque.insert(bloque.end(), {0, 0, 0, 0});
            const double pMax = e.tipo == 2 ? nivel : 1.0, pMin = e.tipo == 2 ? 1.0 : nivel;
            Record r({palabra, milisegundo, fase << 12 | e.tipo, 500, semiciclos,
                      int(std::lround(pMax * referencia)), int(std::lround(pMin * referencia)),
                      int(std::lround((pMax + pMin) / 2 * referencia)), referencia, int(bloque.size())});
            r.extra = std::move(bloque);
            appendRecord(f, r, R, out.buffer);
            ++resumen.eventos;
        }
    if (!out.cerrar()) {
        error = "cannot write " + o.eventos;
        return false;
    }
    return true;
}

// The device's event log in the EVE layout that the communications program writes (header of 34 bytes, check
// kind 0, base year 92; records of 6 bytes): "Voltage OFF" and "Voltage ON" around each interruption, "In low
// voltage" and "Out low voltage" of each phase a sag touches. Swells have no event code of their own and are
// left out.
// The harmonic voltages of the trend's records, gathered a day at a time for the statistics file: per phase and
// order, the value of each of the day's records [V].
struct Estadisticas {
    static constexpr int kClases = 32;
    std::vector<uint16_t> variables; // of the trend record: VL1-VL3 [0.1 V], then the orders [0.1 %]
    std::vector<size_t> indices;     // where each stands in the trend record
    int ordenes = 0;                 // 2..ordenes + 1
    std::vector<std::vector<double>> dia; // [p * ordenes + o], the day's values
    std::vector<Record> registros;

    static int subcodigo(int p, int i) { return p == 0 ? 6 + i : p == 1 ? 55 + i : 104 + i + (i > 38 ? 1 : 0); }

    void anotar(const Record& r) {
        if (dia.empty()) dia.resize(size_t(3 * ordenes));
        auto numero = [&r, this](size_t j) { return double(std::get<int64_t>(r.values[indices[j]].v)); };
        for (int p = 0; p < 3; ++p)
            for (int o = 0; o < ordenes; ++o)
                dia[size_t(p * ordenes + o)].push_back(numero(size_t(p)) * 0.1 *
                                                       numero(size_t(3 + p * ordenes + o)) * 0.001);
    }
    // The day's record: maxima [0.1 V], histograms of kClases classes, class widths [0.1 V].
    void cerrarDia(uint32_t palabra) {
        if (dia.empty() || dia.front().empty()) return;
        std::vector<Value> v = {palabra};
        std::vector<double> maximos(dia.size());
        for (size_t j = 0; j < dia.size(); ++j)
            maximos[j] = *std::max_element(dia[j].begin(), dia[j].end());
        for (double m : maximos) // 3 s: a short burst above the highest 10 minutes
            v.push_back(std::clamp<int64_t>(std::llround(m * 1.15 * 10), 0, 65535));
        for (double m : maximos)
            v.push_back(std::clamp<int64_t>(std::llround(m * 10), 0, 65535));
        std::vector<int64_t> anchos(dia.size());
        for (size_t j = 0; j < dia.size(); ++j) {
            anchos[j] = std::max<int64_t>(1, int64_t(std::ceil(maximos[j] * 1.15 * 10 / kClases)));
            fxfix::Words h(kClases, 0);
            for (double x : dia[j])
                ++h[size_t(std::min<int64_t>(kClases - 1, int64_t(x * 10 / double(anchos[j]))))];
            v.push_back(h);
        }
        for (int64_t a : anchos)
            v.push_back(a);
        registros.push_back(Record(v));
        dia.assign(dia.size(), {});
    }
};

bool escribirEstadisticas(const Options& o, const StdFile& tendencia, Estadisticas& e, Resumen& resumen,
                          std::string& error) {
    StdFile f;
    f.header = tendencia.header;
    f.variables = {desc(U32, 313)};
    for (int base : {1300, 1450}) // over 3 s, over 10 min; VL1 at base, VL2 at base + 50, VL3 at base + 100
        for (int p = 0; p < 3; ++p)
            for (int i = 0; i < e.ordenes; ++i)
                f.variables.push_back(desc(U16, base + 50 * p + i));
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < e.ordenes; ++i)
            f.variables.push_back(fxfix::arrayDesc(fxfix::WORDS, 6, Estadisticas::subcodigo(p, i)));
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < e.ordenes; ++i)
            f.variables.push_back(desc(U16, 1600 + 50 * p + i));
    f.records = std::move(e.registros);
    resumen.dias = int(f.records.size());
    Salida out(o.estadisticas);
    out.buffer = build(f);
    if (!out.ok || !out.cerrar()) {
        error = "cannot write " + o.estadisticas;
        return false;
    }
    return true;
}

bool escribirEve(const Options& o, const Generador& g, Resumen& resumen, std::string& error) {
    constexpr int kAnyoBase = 1992;
    constexpr uint8_t kTensionOn = 2, kTensionOff = 3, kEntraBajaL1 = 80, kSaleBajaL1 = 83;
    struct Aviso {
        int64_t segundo; // since the first record
        uint8_t codigo;
    };
    std::vector<Aviso> avisos;
    for (const auto& [k, e] : g.eventos()) {
        const int64_t inicio = k * o.periodo, fin = inicio + int64_t(e.duracion / 1000);
        if (e.tipo == 1) {
            avisos.push_back({inicio, kTensionOff});
            avisos.push_back({fin, kTensionOn});
        } else if (e.tipo == 0) {
            for (int p = 0; p < 3; ++p)
                if (e.fases & (1 << p))
                    avisos.push_back({inicio, uint8_t(kEntraBajaL1 + p)});
            for (int p = 0; p < 3; ++p)
                if (e.fases & (1 << p))
                    avisos.push_back({fin, uint8_t(kSaleBajaL1 + p)});
        }
    }
    std::stable_sort(avisos.begin(), avisos.end(), [](const Aviso& a, const Aviso& b) { return a.segundo < b.segundo; });

    fxfix::EveHeader cabecera;
    cabecera.serial = text("FXG0000001");
    cabecera.version = text("GEN100");
    // The header names its own file, as the writers of the communications program do.
    std::string nombre = std::filesystem::path(o.eve).filename().string().substr(0, 12);
    nombre.resize(12, ' ');
    cabecera.text = text(nombre);
    cabecera.baseYear = kAnyoBase - 1900;
    std::vector<fxfix::EveRecord> registros;
    for (const Aviso& a : avisos) {
        int anyo = 0;
        fxfix::EveRecord r;
        r.time = g.palabraEn(a.segundo, kAnyoBase, &anyo);
        // Six bits of year in the time word.
        if (anyo < kAnyoBase || anyo > kAnyoBase + 63) {
            error = "the EVE file " + o.eve + " cannot hold events of " + std::to_string(anyo);
            return false;
        }
        r.code = a.codigo;
        registros.push_back(r);
    }
    Salida out(o.eve);
    out.buffer = fxfix::eveFile(cabecera, registros);
    if (!out.cerrar()) {
        error = "cannot write " + o.eve;
        return false;
    }
    resumen.avisosEve = int(registros.size());
    return true;
}

} // namespace

bool diaConArmonicos(int64_t dia) {
    return dia % 3 == 1;
}
bool diaConFlicker(int64_t dia) {
    return dia % 7 == 3;
}

bool generar(const Options& o, const std::string& ruta, Resumen& resumen, std::string& error) {
    resumen = Resumen();
    if (o.periodo < 1 || o.registros < 1) {
        error = "the period and the number of records must be positive";
        return false;
    }
    // Header code 310 holds the period as a 16-bit count of seconds, as the communications program writes it (a
    // 32-bit 310 is a packed time).
    if (o.periodo > 65535) {
        error = "the period must be at most 65535 seconds";
        return false;
    }
    Generador g(o);
    g.iniciar();
    StdFile f = g.cabecera();
    Salida out(ruta);
    if (!out.ok) {
        error = "cannot create " + ruta;
        return false;
    }
    // The codes left out are cut from the full record, so the rest of the recording stays the same.
    std::vector<size_t> quedan;
    for (size_t i = 0; i < f.variables.size(); ++i) {
        const int codigo = int(f.variables[i] & 0x0FFF);
        if (std::find(o.sinCodigos.begin(), o.sinCodigos.end(), codigo) == o.sinCodigos.end())
            quedan.push_back(i);
    }
    StdFile escrito = f;
    escrito.variables.clear();
    for (size_t i : quedan)
        escrito.variables.push_back(f.variables[i]);
    out.buffer = headerBytes(escrito);
    const uint16_t R = recordSizeOf(escrito);
    Record r, w;
    g.prepararValores(r);
    w.values.assign(quedan.size(), Value(0));
    Estadisticas estadisticas;
    const bool conEstadisticas = !o.estadisticas.empty() && o.armonicos >= 2;
    if (conEstadisticas) {
        estadisticas.ordenes = std::min(o.armonicos, 50) - 1;
        std::vector<int> codigos = {4, 5, 6};
        for (int base : {500, 550, 600})
            for (int h = 2; h <= estadisticas.ordenes + 1; ++h)
                codigos.push_back(base + h - 1);
        for (int c : codigos)
            for (size_t i = 0; i < f.variables.size(); ++i)
                if (f.variables[i] == desc(U16, c)) estadisticas.indices.push_back(i);
    }
    const int64_t porDia = std::max<int64_t>(1, 86400 / o.periodo);
    for (int64_t k = 0; k < o.registros; ++k) {
        if (conEstadisticas && k > 0 && k % porDia == 0) estadisticas.cerrarDia(g.palabra(k - porDia));
        if (!g.registro(k, r, resumen))
            continue;
        if (conEstadisticas) estadisticas.anotar(r);
        for (size_t j = 0; j < quedan.size(); ++j)
            w.values[j] = r.values[quedan[j]];
        w.info = r.info;
        appendRecord(escrito, w, R, out.buffer);
        ++resumen.registros;
        if (out.buffer.size() >= (4u << 20))
            out.vaciar();
    }
    if (!out.cerrar()) {
        error = "cannot write " + ruta;
        return false;
    }
    resumen.bytes = out.bytes;
    if (conEstadisticas) {
        if (o.registros % porDia == 0) estadisticas.cerrarDia(g.palabra(o.registros - porDia));
        if (!escribirEstadisticas(o, f, estadisticas, resumen, error)) return false;
    }
    if (!o.eventos.empty() && !escribirEventos(o, g, resumen, error))
        return false;
    if (!o.eve.empty())
        return escribirEve(o, g, resumen, error);
    return true;
}

std::string muestraAnual(const std::string& carpeta, std::string& error) {
    namespace fs = std::filesystem;
    const std::string ruta = carpeta + "/year-60s-h40.std";
    std::error_code ec;
    if (fs::exists(ruta, ec))
        return ruta;
    fs::create_directories(carpeta, ec);
    Options o;
    o.periodo = 60;
    o.registros = 365 * 1440;
    o.armonicos = 40;
    Resumen r;
    // Written aside and renamed, so that an interrupted run leaves no partial sample behind.
    if (!generar(o, ruta + ".tmp", r, error))
        return {};
    fs::rename(ruta + ".tmp", ruta, ec);
    if (ec) {
        error = "cannot rename " + ruta + ".tmp: " + ec.message();
        return {};
    }
    return ruta;
}

} // namespace fx::stdgen

/*
 * Turns a page and property of an STD file into a series of doubles. LeerValores finds the record
 * code, taking the catalogue's code first and a computable one when the file lacks it, and
 * SerieCodigo reads that code's column or computes each value from other codes. Two steps follow
 * in a fixed order: the code's own rule (escalarLeidos: hundredths, voltage ratio and so on), then
 * its group's scaling by file exponent and unit choice (escalar). Computed values are produced in
 * the stored scale, so they pass through the same two steps. The generator's entry points at the
 * end try the harmonics reader first and come here only when it declines.
 */
#include "drivers/std/series/stdseries.h"

#include "drivers/common/sinvalor.h"
#include "drivers/common/drivercommands.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/series/stdescala.h"
#include "drivers/std/harmonics/stdharmreads.h"
#include "drivers/std/harmonics/stdharmseries.h"
#include "drivers/std/catalogue/stdqueries.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

using fx::filebase::esSinValor;
using fx::filebase::kSinValor;

namespace fx::stdfile {

namespace fd = fx::filedriver;

namespace {

constexpr int kBytesTexto = 51; // bytes of one record's text in the text blocks of pages 1000 and 1525

// The same range in the three families of a measurement (value, maximum, minimum: +0, +100, +200).
bool entreFamilias(int c, int desde, int hasta) {
    return entre(c, desde, hasta) || entre(c, desde + 100, hasta + 100) || entre(c, desde + 200, hasta + 200);
}

// A file exponent that is absent counts as 0 in the apparent-power products.
int exponenteOCero(int e) {
    return e == Parametros::kAusente ? 0 : e;
}

} // namespace

// Gives the code to use when the catalogue's own code for category c and position s has no
// descriptor in the file. Most results are codes ValorCalculado has a formula for: c = 1, s = 3
// gives 103, the mean of 100 to 102. The hundreds digit carries the family: value, maximum or
// minimum.
int CodigoCalculado(int c, int s) {
    if (c >= 0 && c <= 2) {
        if (s == 3)
            return 3 + 100 * c;
        if (s == 7)
            return 7 + 100 * c;
    }
    if (c >= 3 && c <= 5 && s == 3)
        return 11 + 100 * (c - 3);
    // Example: c = 10, s = 6 gives tipo 1 and familia 1, so 18 + 8 + 100 = 126, which
    // ValorCalculado adds up from 120, 122 and 124.
    if (c >= 6 && c <= 14 && (s == 6 || s == 7)) {
        // Power, L and C, each as value, maximum and minimum.
        const int tipo = (c - 6) / 3;
        const int familia = (c - 6) % 3;
        return (s == 6 ? 18 : 19) + 8 * tipo + 100 * familia;
    }
    const int familiaAparente = c == 19 ? 0 : c == 46 ? 1 : c == 47 ? 2 : -1;
    if (familiaAparente >= 0) {
        if (s == 3)
            return 45 + 100 * familiaAparente;
        if (s >= 0 && s < 3)
            return 1009 + s + 100 * familiaAparente;
    }
    // The position has no upper limit here; of these codes ValorCalculado has a formula for
    // offsets 36, 38, 40 and 42 only, that is s = 0, 2, 4 and 6.
    if (c >= 15 && c <= 17 && s >= 0)
        return s + 36 + 100 * (c - 15);
    if (c == 79 && s >= 0)
        return 100 * s + 1029;
    // The long-term flicker page carries the short-term values of its phase: the Plt views compute from them.
    if (c == 55 && s >= 0 && s < 3)
        return 63 + s;
    // ValorCalculado has no formula for -1 either, so nothing gets computed for it.
    return -1;
}

// --- the scaling of a whole series ---

enum class SeriesSTD::Grupo {
    // Values of this group keep what the code's own rule made of them; power factors and K
    // factors, for instance, have no exponent or unit to apply.
    Ninguno,
    Corriente,
    PotenciaActiva,
    Frecuencia,
    CorrienteNeutro,
    TensionFundamental,
    Plt,
    TensionNeutroTierra,
    PotenciaReactiva,
    PotenciaAparente,
    EnergiaActiva,
    EnergiaReactiva,
    Armonicos,
    Distorsion,
    Tension,
    TensionEstadistica, // 1300-1749: the voltage group without the exponent step
};

// The ranges do not overlap, so the order of the tests does not matter. A range added here must
// keep clear of the others, or the earlier test wins silently.
SeriesSTD::Grupo SeriesSTD::grupoDe(int k) {
    // 650, 700 and 750 open the current harmonics of each phase and hold order 1 (see
    // calcularFactorK). They scale as a current, while the rest of each block is scaled as
    // Armonicos.
    if (entreFamilias(k, 8, 11) || k == 650 || k == 700 || k == 750)
        return Grupo::Corriente;
    if (entreFamilias(k, 12, 19))
        return Grupo::PotenciaActiva;
    if (entreFamilias(k, 44, 44) || entreFamilias(k, 55, 55) || entre(k, 825, 828) || entre(k, 851, 854))
        return Grupo::Frecuencia;
    if (entreFamilias(k, 59, 59))
        return Grupo::CorrienteNeutro;
    if (k == 500 || k == 550 || k == 600)
        return Grupo::TensionFundamental;
    if (entre(k, 841, 843) || entre(k, 867, 869))
        return Grupo::Plt;
    if (k == 1015 || k == 1115 || k == 1215)
        return Grupo::TensionNeutroTierra;
    if (entreFamilias(k, 20, 35))
        return Grupo::PotenciaReactiva;
    // 182 to 184 are also divided by 10 beforehand by reglaLeido; the two classifications have to
    // be kept in step.
    if (entreFamilias(k, 45, 45) || entre(k, 182, 184) || entre(k, 1009, 1011) || entre(k, 1109, 1111) ||
        entre(k, 1209, 1211))
        return Grupo::PotenciaAparente;
    if (k == 46 || k == 47 || k == 81 || k == 146 || k == 147 || k == 246 || k == 247)
        return Grupo::EnergiaActiva;
    if (entreFamilias(k, 48, 51))
        return Grupo::EnergiaReactiva;
    if (entre(k, 501, 549) || entre(k, 551, 599) || entre(k, 601, 649) || entre(k, 651, 699) || entre(k, 701, 749) ||
        entre(k, 751, 799))
        return Grupo::Armonicos;
    if (entreFamilias(k, 52, 54) || entre(k, 1012, 1014) || entre(k, 1112, 1114) || entre(k, 1212, 1214) ||
        entre(k, 848, 850) || entre(k, 874, 876) || k == 879 || k == 880)
        return Grupo::Distorsion;
    if (entreFamilias(k, 0, 7) || entreFamilias(k, 56, 58) || entre(k, 60, 62) || entre(k, 1006, 1008) ||
        entre(k, 1106, 1108) || entre(k, 1206, 1208) || entre(k, 829, 840) || entre(k, 855, 866))
        return Grupo::Tension;
    if (entre(k, 1300, 1749))
        return Grupo::TensionEstadistica;
    return Grupo::Ninguno;
}

// Works in place and expects values that have already had their code's rule. For plain factors the
// order would not matter, but the cube root of Plt and the formula of Distorsion are not linear
// and give wrong figures on raw values.
void SeriesSTD::escalar(Grupo grupo, std::span<double> s) const {
    const Parametros& p = fichero_.DameParametros();
    // Values of a file exponent are brought to its engineering step E'(e), then to the unit chosen.
    auto normalizado = [&](int exponente, int eleccion, bool pasoExponente = true) {
        multiplicar(s, PotenciaMostrada(exponente, eleccion, pasoExponente));
    };
    switch (grupo) {
    case Grupo::Ninguno:
        break;
    case Grupo::Corriente:
        normalizado(p.exponenteCorriente, e_.UNIDADA);
        break;
    case Grupo::CorrienteNeutro:
        normalizado(p.exponenteNeutro, e_.UNIDADAN);
        break;
    // Powers and energies follow the rule of the voltages, so that 10^1 W shows as kW and 10^4 W as MW.
    case Grupo::PotenciaActiva:
        normalizado(p.exponentePotencia, e_.UNIDADW);
        break;
    case Grupo::PotenciaReactiva:
        normalizado(p.exponentePotencia, e_.UNIDADVAR);
        break;
    case Grupo::PotenciaAparente:
        normalizado(p.exponentePotencia, e_.UNIDADVA);
        break;
    case Grupo::EnergiaActiva:
        normalizado(p.exponentePotencia, e_.UNIDADWH);
        break;
    case Grupo::EnergiaReactiva:
        normalizado(p.exponentePotencia, e_.UNIDADVARH);
        break;
    case Grupo::Frecuencia:
        multiplicar(s, p.exponenteFrecuencia);
        break;
    case Grupo::TensionFundamental:
    case Grupo::Tension:
        normalizado(p.exponenteTension, e_.UNIDADV);
        break;
    case Grupo::TensionEstadistica:
        normalizado(p.exponenteTension, e_.UNIDADV, false);
        break;
    case Grupo::TensionNeutroTierra:
        normalizado(p.exponenteTensionNeutro, e_.UNIDADV);
        break;
    case Grupo::Plt:
        // The stored thousandths must already be divided out: a raw 8000 arrives as 8 and shows as
        // 2. Empty values are skipped so that they stay recognisable as empty.
        for (double& v : s)
            if (!esSinValor(v))
                v = std::cbrt(v);
        break;
    case Grupo::Armonicos:
        multiplicar(s, p.exponenteArmonicos);
        break;
    case Grupo::Distorsion: {
        // Comes before the conversion because the formula below works on percentages, with 10000
        // standing for 100 squared.
        multiplicar(s, p.exponenteDistorsion);
        // The file's "THD" (header code 307 absent or 0) is the harmonic content referred to the RMS value, its
        // "d" that referred to the fundamental; the choice 0 shows the first, any other the second. As fractions:
        // to the fundamental x / sqrt(1 - x^2), to the RMS x / sqrt(1 + x^2).
        const bool referidaRMS = fichero_.DameCabecera()->EsDistorsionTHD();
        // The sign picks the conversion: -1 goes from the RMS reference to the fundamental, +1 the
        // other way, and 0 means that file and choice already agree.
        int signo = 0;
        if (e_.UNIDADDISTORSION != 0 && referidaRMS)
            signo = -1;
        else if (e_.UNIDADDISTORSION == 0 && !referidaRMS)
            signo = 1;
        if (signo == 0)
            break;
        for (double& v : s) {
            if (esSinValor(v))
                continue;
            // Example: 60 % of the RMS gives resto = 10000 - 3600 = 6400 and sqrt(10000 * 3600 /
            // 6400) = 75 % of the fundamental; with sign +1, 75 returns to 60. At 100 % or more of
            // the RMS resto is not positive and the division would be meaningless, so the result
            // is set to 100. Larger results are capped there too: 80 % would give 133 and shows as
            // 100.
            const double resto = 10000 + signo * v * v;
            v = resto <= 0 ? 100 : std::min(100.0, std::sqrt(10000 * v * v / resto));
        }
        break;
    }
    }
}

// Applies the group scaling alone. The code may differ from the one the values were read with,
// which is how SerieCodigo shows maximum demand in the unit of another code.
void SeriesSTD::EscalarSerie(int codigo, std::span<double> serie) const {
    escalar(grupoDe(codigo), serie);
}

// --- one element ---

SeriesSTD::SeriesSTD(const TFileGenSTD& generador, const Elecciones& elecciones)
    : generador_(generador), fichero_(generador.Fichero()), e_(elecciones) {
    // Primary over secondary voltage, for instance 20000 / 100 = 200. The value 0 marks a missing
    // ratio, and reglaLeido then makes the codes that depend on it empty instead of showing them
    // as zero.
    const double secundario = fichero_.DameSecundarioTension();
    relacion_ = secundario != 0 ? fichero_.DamePrimarioTension() / secundario : 0;
}

// Reads the stored value without any rule or scaling, which is what the formulas below work on.
// False means the file has no descriptor for the code, and v is then left unset. The record number
// is not checked here; ValorCalculado does that before it calls.
bool SeriesSTD::leerCodigo(int j, int codigo, double& v) const {
    const int i = fichero_.IndiceCodigo(codigo);
    if (i < 0)
        return false;
    v = fichero_.DameRegistros().DameDouble(static_cast<size_t>(j), i);
    return true;
}

// A recorded value wins over a computed one. The recursion ends because the power factors ask for
// sums and apparent powers, and those are built from means and phase values, never from power
// factors.
bool SeriesSTD::leerOCalcular(int j, int codigo, double& v) const {
    return leerCodigo(j, codigo, v) || ValorCalculado(j, codigo, v);
}

// Here i is the descriptor index and k the code, and both must name the same variable. The result
// has had the code's rule but not the group scaling, so a caller that wants displayed units must
// still apply EscalarSerie.
double SeriesSTD::ValorEscalado(int j, int i, int k) const {
    const auto& registros = fichero_.DameRegistros();
    double v;
    if (registros.TieneValor(static_cast<size_t>(j), i))
        v = registros.DameDouble(static_cast<size_t>(j), i);
    else if (!ValorCalculado(j, k, v))
        return kSinValor;
    return escalarLeido(k, v);
}

// The rule of escalarLeido, chosen once a code.
enum class SeriesSTD::Regla { Igual, Coseno, Centesimas, Milesimas, Decimas, Relacion, RelacionDecimas, SinRelacion };

// Depends only on the code and the voltage ratio, so a whole column can be converted with one
// decision.
SeriesSTD::Regla SeriesSTD::reglaLeido(int k) const {
    if (entreFamilias(k, 36, 43))
        return Regla::Coseno;
    if (entre(k, 63, 80) || entre(k, 905, 964) || entre(k, 844, 846) || entre(k, 870, 872))
        return Regla::Centesimas;
    if (entre(k, 841, 843) || entre(k, 867, 869) || k == 847 || k == 873)
        return Regla::Milesimas;
    if (entre(k, 182, 184) || entre(k, 97, 99))
        return Regla::Decimas;
    const bool porRelacion = entreFamilias(k, 56, 58) || entre(k, 1006, 1008) || entre(k, 1106, 1108) ||
                             entre(k, 1206, 1208) || k == 500 || k == 550 || k == 600;
    // Both sets are multiplied by the voltage ratio; 1300 to 1749 are stored in tenths as well.
    // With a ratio of 200, a stored 2300 becomes 2300 * 200 / 10 = 46000.
    if (porRelacion || entre(k, 1300, 1749)) {
        if (relacion_ == 0)
            return Regla::SinRelacion;
        return porRelacion ? Regla::Relacion : Regla::RelacionDecimas;
    }
    return Regla::Igual;
}

namespace {

// The rule is a template argument, so the loop over a column does not choose it again for each
// value.
template <SeriesSTD::Regla R>
double aplicar(double v, double relacion) {
    using Regla = SeriesSTD::Regla;
    // Must precede the arithmetic: an empty marker that was divided or multiplied would no longer
    // be recognised as empty.
    if (esSinValor(v))
        return v;
    if constexpr (R == Regla::Coseno) {
        // Stored in hundredths, with two ways of writing a negative factor: 95 gives 0.95, -95
        // gives -0.95, and 105 gives 1.05 - 2 = -0.95. Anything above 2, or at or below -1, reads
        // as 1.
        const double f = v / 100;
        if (f > 2 || f <= -1)
            return 1.0;
        return f > 1 ? f - 2 : f;
    } else if constexpr (R == Regla::Centesimas) {
        return v / 100;
    } else if constexpr (R == Regla::Milesimas) {
        return v / 1000;
    } else if constexpr (R == Regla::Decimas) {
        return v / 10;
    } else if constexpr (R == Regla::Relacion) {
        return v * relacion;
    } else if constexpr (R == Regla::RelacionDecimas) {
        return v * relacion / 10;
    } else if constexpr (R == Regla::SinRelacion) {
        return kSinValor;
    } else {
        return v;
    }
}

// `f` (a call of aplicar for one rule) over a span, or over one value.
template <class F>
void conRegla(SeriesSTD::Regla r, F&& f) {
    using Regla = SeriesSTD::Regla;
    // Turns the run-time rule into a type that carries it as a constant, which aplicar needs as
    // its template argument. A new rule needs a case here, or f is not called and the value stays
    // unscaled, and a branch in aplicar, or it falls into the final one that returns v unchanged.
    switch (r) {
    case Regla::Igual: return f(std::integral_constant<Regla, Regla::Igual>{});
    case Regla::Coseno: return f(std::integral_constant<Regla, Regla::Coseno>{});
    case Regla::Centesimas: return f(std::integral_constant<Regla, Regla::Centesimas>{});
    case Regla::Milesimas: return f(std::integral_constant<Regla, Regla::Milesimas>{});
    case Regla::Decimas: return f(std::integral_constant<Regla, Regla::Decimas>{});
    case Regla::Relacion: return f(std::integral_constant<Regla, Regla::Relacion>{});
    case Regla::RelacionDecimas: return f(std::integral_constant<Regla, Regla::RelacionDecimas>{});
    case Regla::SinRelacion: return f(std::integral_constant<Regla, Regla::SinRelacion>{});
    }
}

} // namespace

double SeriesSTD::escalarLeido(int k, double v) const {
    double x = v;
    conRegla(reglaLeido(k), [&](auto r) { x = aplicar<decltype(r)::value>(v, relacion_); });
    return x;
}

// The column form of escalarLeido. For Igual the loop is not even compiled in, so those columns
// cost no second pass.
void SeriesSTD::escalarLeidos(int k, std::span<double> s) const {
    conRegla(reglaLeido(k), [&](auto r) {
        if constexpr (decltype(r)::value != Regla::Igual)
            for (double& v : s)
                v = aplicar<decltype(r)::value>(v, relacion_);
    });
}

// Computes code k of record j from the stored values of other codes. The result keeps the scale
// the code would have been stored in, so that escalarLeido treats both alike. False means no such
// record, no formula for the code, or a missing ingredient; valor must not be used then.
bool SeriesSTD::ValorCalculado(int j, int k, double& valor) const {
    if (j < 0 || j >= fichero_.DameNumeroRegistros())
        return false;
    if (k >= 0 && k < 300) {
        // Value, maximum and minimum families of the three-phase quantities.
        const int m = k % 100;
        // The three phases sit just before their mean: 3 comes from 0, 1 and 2, and 207 from 204,
        // 205 and 206. One missing phase code means no mean at all.
        if (m == 3 || m == 7 || m == 11) {
            double a, b, c;
            if (!leerCodigo(j, k - 3, a) || !leerCodigo(j, k - 2, b) || !leerCodigo(j, k - 1, c))
                return false;
            valor = (a + b + c) * (1.0 / 3);
            return true;
        }
        // Phase powers alternate between two quantities, so the steps go by two: 18 adds 12, 14
        // and 16, while 19 adds 13, 15 and 17.
        if (m == 18 || m == 19 || m == 26 || m == 27 || m == 34 || m == 35) {
            double a, b, c;
            if (!leerCodigo(j, k - 6, a) || !leerCodigo(j, k - 4, b) || !leerCodigo(j, k - 2, c))
                return false;
            valor = a + b + c;
            return true;
        }
        if (m == 45)
            return calcularTrifasica(j, k, valor);
        if (m == 36 || m == 38 || m == 40 || m == 42)
            return calcularFactorPotencia(j, k, valor);
        return false;
    }
    if (k >= 1000 && k < 1300) {
        // b is the family offset. Code 1110 gives b = 100, m = 10 and p = 1, so it multiplies
        // voltage 105 by current 109 and compares with active power 114.
        const int b = (k - 1000) / 100 * 100;
        const int m = k - 1000 - b;
        if (m >= 9 && m <= 11) {
            // Apparent power of a phase: V x I, never below the phase's active power.
            const int p = m - 9;
            double tension, corriente;
            if (!leerCodigo(j, b + 4 + p, tension) || !leerCodigo(j, b + 8 + p, corriente))
                return false;
            valor = porPotencia10(tension * corriente, exponenteAparente());
            double activa;
            if (leerCodigo(j, b + 12 + 2 * p, activa) && activa > valor)
                valor = activa;
            return true;
        }
        if (m == 29)
            return calcularFactorK(j, k, valor);
    }
    return false;
}

// A product of stored voltage and current is in units of 10^(eV + eI); subtracting eP brings it to
// the scale of the stored powers. With eV = eI = -1 and eP = 0, 2300 * 50 = 115000 becomes 1150,
// the same as 230 V * 5 A. The comparison with active power is only valid after this step.
int SeriesSTD::exponenteAparente() const {
    const Parametros& e = fichero_.DameParametros();
    return exponenteOCero(e.exponenteTension) + exponenteOCero(e.exponenteCorriente) -
           exponenteOCero(e.exponentePotencia);
}

bool SeriesSTD::calcularTrifasica(int j, int k, double& valor) const {
    const int b = k - 45;
    const int escala = exponenteAparente();
    double v[3], i[3];
    bool fases = true;
    for (int p = 0; p < 3 && fases; ++p)
        fases = leerCodigo(j, b + 4 + p, v[p]) && leerCodigo(j, b + 8 + p, i[p]);
    if (fases) {
        valor = porPotencia10(v[0] * i[0] + v[1] * i[1] + v[2] * i[2], escala);
    } else {
        double tension, corriente;
        const bool leidos = leerCodigo(j, b + 7, tension) && leerCodigo(j, b + 11, corriente);
        if (!leidos && !(ValorCalculado(j, b + 7, tension) && ValorCalculado(j, b + 11, corriente)))
            return false;
        // The product of the means matches the sum of phases only when voltages or currents are
        // balanced: 220, 240, 230 V with 10, 0, 5 A give 3350 by phases, but 3 * 230 * 5 = 3450
        // here.
        valor = porPotencia10(3 * tension * corriente, escala);
    }
    double activa;
    // Apparent power cannot be below active power, so a larger recorded active power replaces the
    // product, which keeps the power factor within 1.
    if (leerCodigo(j, b + 18, activa) && activa > valor)
        valor = activa;
    return true;
}

// The ingredients lie at fixed distances from k: active power at k - 24, inductive at k - 16,
// capacitive at k - 8. Code 138 thus uses 114, 122 and 130, with apparent power 1110. Only the
// three-phase code may take computed powers; a phase needs its three powers recorded and may
// compute just the apparent one.
bool SeriesSTD::calcularFactorPotencia(int j, int k, double& valor) const {
    const int b = k / 100 * 100;
    const bool trifasico = k - b == 42;
    double activa, aparente, inductiva, capacitiva;
    if (trifasico) {
        if (!leerOCalcular(j, k - 24, activa) || !leerOCalcular(j, k + 3, aparente) ||
            !leerOCalcular(j, k - 16, inductiva) || !leerOCalcular(j, k - 8, capacitiva))
            return false;
    } else {
        const int p = (k - b - 36) / 2;
        if (!leerCodigo(j, k - 24, activa) || !leerCodigo(j, k - 16, inductiva) || !leerCodigo(j, k - 8, capacitiva) ||
            !leerOCalcular(j, 1009 + p + b, aparente))
            return false;
    }
    // The sign tells the character of the load: positive when inductive power is at least the
    // capacitive one. The factor 100 matches the stored hundredths that the Coseno rule divides
    // again, so 950 over 1000 with more capacitive power gives -95 and shows as -0.95. Zero
    // apparent power gives 0 instead of a division by zero.
    const double signo = inductiva >= capacitiva ? 1 : -1;
    valor = aparente == 0 ? 0 : activa / aparente * 100 * signo;
    return true;
}

// The K factor is the sum of h^2 * y over the sum of y, where y is the squared current of order h
// relative to the fundamental. For a fundamental with a 20 % fifth harmonic, y is 1 and 0.04, and
// the result is (1 + 25 * 0.04) / 1.04, about 1.92.
bool SeriesSTD::calcularFactorK(int j, int k, double& valor) const {
    const int p = (k - 1029) / 100;
    if (p < 0 || p > 2)
        return false;
    // The recorded codes of the phase's current, looked up once: (harmonic order, descriptor index).
    auto& codigos = codigosK_[static_cast<size_t>(p)];
    // The list is created before it is filled, so a phase without recorded harmonics is remembered
    // as an empty list and not searched again for each record. Only odd orders are taken: for
    // phase 0, codes 650, 652 to 698 are orders 1, 3 to 49.
    if (!codigos) {
        codigos.emplace();
        for (int codigo = 650 + 50 * p; codigo <= 698 + 50 * p; codigo += 2)
            if (const int i = fichero_.IndiceCodigo(codigo); i >= 0)
                codigos->push_back({codigo - 649 - 50 * p, i});
    }
    // Without recorded harmonics the K factor comes from the harmonic analysis of the wave forms.
    if (codigos->empty()) {
        const TArmonicos* a = generador_.DameArmonicos();
        return a && FactorKArmonicos(*a, p, j, valor);
    }
    const int eH = fichero_.DameParametros().exponenteArmonicos;
    const TRegSTD& r = fichero_.DameRegistros()[j];
    double suma = 0, ponderada = 0;
    for (const auto& [h, i] : *codigos) {
        const double a = porPotencia10(r.DameDouble(i), eH);
        // Order 1 is stored as a current and not as a percentage, so it counts as 1 by definition;
        // the others are percentages, hence 0.0001 for the square of 1/100.
        const double y = h == 1 ? 1.0 : a * a * 0.0001;
        suma += y;
        ponderada += double(h) * h * y;
    }
    if (suma == 0)
        return false;
    valor = ponderada / suma;
    return true;
}

// --- whole series ---

namespace {
// A series read record by record over a mapped file lets the pages go behind it a piece at a time: the file is
// not brought into memory whole beside the series.
class Detras {
public:
    Detras(const ListaRegistros& registros, size_t desde) : registros_(registros), soltado_(desde) {}
    // Records must arrive in ascending order from the starting one, since the unsigned difference
    // would wrap on a step back. The record passed in is not itself released, so the call may come
    // before or after it is read. From 0, the first release happens at record 8192 and covers 0 to
    // 8191; a last incomplete piece is not released here.
    void llegado(size_t registro) {
        if (registro - soltado_ >= kPieza) {
            registros_.SoltarRegistros(soltado_, registro - soltado_);
            soltado_ = registro;
        }
    }

private:
    static constexpr size_t kPieza = 8192; // [records]
    const ListaRegistros& registros_;
    size_t soltado_;
};
} // namespace

// Element j of the result belongs to record desde + j, and the length is that of the range even
// when the code is unknown; records without a value are then empty, not left out.
std::vector<double> SeriesSTD::SerieCodigo(int k, const fd::Tramo& tramo) const {
    const size_t total = static_cast<size_t>(std::max(fichero_.DameNumeroRegistros(), 0));
    const size_t desde = tramo.desde(total);
    const size_t n = tramo.numero(total);
    int i = fichero_.IndiceCodigo(k);
    if (i < 0)
        i = fichero_.DameNumeroVariables(0); // no such descriptor: every record reads as empty
    std::vector<double> serie(n);
    const auto& registros = fichero_.DameRegistros();
    // The first record decides for the whole column. When it lacks the value, the slower path asks
    // each record and computes what is missing.
    if (total > 0 && registros.TieneValor(0, i)) {
        // Recorded in every record alike: one pass over the records, then the code's rule.
        registros.LeerColumna(i, serie, desde);
        escalarLeidos(k, serie);
    } else {
        Detras detras(registros, desde);
        for (size_t j = 0; j < n; ++j) {
            serie[j] = ValorEscalado(static_cast<int>(desde + j), i, k);
            detras.llegado(desde + j);
        }
    }
    // Maximum demand is in the unit of the code the header names.
    if (entre(k, 817, 820))
        EscalarSerie(fichero_.DameCabecera()->DameUnidadesMaximaDemanda(), serie);
    else
        EscalarSerie(k, serie);
    return serie;
}

// Each value is the component as a percentage of its reference: positions 0 and 1 are codes 801
// and 802 over 800, positions 2 and 3 are 903 and 904 over 902. For example 4.6 against 230 gives
// 2 %. Being a quotient, it gets no exponent or unit. The caller must keep the position within 0
// to 3.
std::vector<double> SeriesSTD::SerieDesequilibrio(int posicion, const fd::Tramo& tramo) const {
    const int referencia = posicion < 2 ? 800 : 902;
    const int codigo = posicion < 2 ? 801 + posicion : 903 + posicion - 2;
    const int iRef = fichero_.IndiceCodigo(referencia);
    const int iCod = fichero_.IndiceCodigo(codigo);
    const int sin = fichero_.DameNumeroVariables(0);
    const size_t total = static_cast<size_t>(std::max(fichero_.DameNumeroRegistros(), 0));
    const size_t desde = tramo.desde(total);
    std::vector<double> serie(tramo.numero(total));
    Detras detras(fichero_.DameRegistros(), desde);
    for (size_t k = 0; k < serie.size(); ++k) {
        const int j = static_cast<int>(desde + k);
        detras.llegado(desde + k);
        const double r = ValorEscalado(j, iRef < 0 ? sin : iRef, referencia);
        const double x = ValorEscalado(j, iCod < 0 ? sin : iCod, codigo);
        // An empty side leaves the result empty, while a reference of exactly 0 gives 0 %. Results
        // above 100 are capped.
        if (esSinValor(r) || esSinValor(x))
            serie[k] = kSinValor;
        else
            serie[k] = r == 0 ? 0 : std::min(100.0, std::fabs(x) / std::fabs(r) * 100);
    }
    return serie;
}

// One slot of kBytesTexto bytes per record, so a reader finds record j at j * kBytesTexto. A
// record without text keeps its slot filled with zeros, since skipping it would shift all later
// ones.
void SeriesSTD::bloqueTexto(int indice, TValorMultiple& resultado) const {
    const int n = fichero_.DameNumeroRegistros();
    if (n <= 0)
        return;
    std::vector<uint8_t> bloque(static_cast<size_t>(n) * kBytesTexto, 0);
    for (int j = 0; j < n; ++j) {
        TValor v;
        fichero_.LeerValor(j, indice, v);
        const void* datos = v.DamePuntero();
        if (!datos)
            continue;
        int tamanyo = 0, numero = 0;
        v.DameTamanyo(&tamanyo, &numero);
        const size_t declarados = tamanyo > 0 && numero > 0 ? size_t(tamanyo) * size_t(numero) : 0;
        // The copy is bounded by the declared size, the bytes really held and the slot. A text of
        // 51 bytes or more fills its slot and leaves no terminating zero.
        const size_t bytes = std::min({declarados, v.DameBytes(), size_t(kBytesTexto)});
        std::memcpy(bloque.data() + size_t(j) * kBytesTexto, datos, bytes);
    }
    resultado.EntrarValor(bloque.data(), 1, static_cast<int>(bloque.size()), TIPO_TEXTO);
}

// Marks the reads that belong to the harmonics reader. On the harmonics page the property is
// familia * 1000 + k: 3005 is family 3 with k = 5 and qualifies, while 4005 and 3007 do not.
bool SeriesSTD::EsSerieArmonica(int pagina, int propiedad, int c) {
    if (pagina == fd::kPaginaArmonicos) {
        const int familia = propiedad / 1000;
        const int k = propiedad % 1000;
        return propiedad >= 1000 && familia <= 9 && familia != 4 && k <= 6;
    }
    if (pagina == fd::kPaginaFases)
        return propiedad == 1 || propiedad == 2;
    if (pagina == fd::kPaginaOrdenes)
        return true;
    return c == 35 || c == 54 || entre(c, 56, 69);
}

// Only the unbalance and the record-code series follow tramo; text blocks, events and leakages
// cover every record of the file. A read without data appends nothing.
void SeriesSTD::LeerValores(int pagina, int propiedad, TValorMultiple& resultado, const fd::Tramo& tramo) const {
    const int c = generador_.DameCategoria(pagina);
    const int s = generador_.DamePosicion(c, propiedad);
    const int n = fichero_.DameNumeroRegistros();

    if (c == fd::kPaginaTextos && propiedad == fd::kPaginaTextos) {
        bloqueTexto(fd::kPaginaTextos, resultado);
        return;
    }
    if (c == fd::kPaginaMaximaDemanda && propiedad == fd::kPaginaMaximaDemanda) {
        // One of the three codes is enough for the block; without them the answer stays empty.
        if (fichero_.IndiceCodigo(1002) >= 0 || fichero_.IndiceCodigo(1102) >= 0 || fichero_.IndiceCodigo(1202) >= 0)
            bloqueTexto(fd::kPaginaMaximaDemanda, resultado);
        return;
    }
    // Reached only after LeerValoresArmonicos has declined the read, so it ends without data here
    // and does not fall through to a record code that would show something unrelated.
    if (EsSerieArmonica(pagina, propiedad, c))
        return;

    std::vector<double> serie;
    switch (c) {
    case 34: // Unbalance
        if (s < 0 || s > 3)
            return;
        serie = SerieDesequilibrio(s, tramo);
        break;
    case 37: // Events
        if (s == 2) {
            if (!fichero_.TieneDatosExtra())
                return;
            for (int j = 0; j < n; ++j)
                fichero_.DameMuestrasExtra(j, serie);
            escalar(Grupo::Tension, serie);
        } else if (s == 0 || s == 1 || s == 3) {
            serie.resize(static_cast<size_t>(n));
            for (int j = 0; j < n; ++j)
                serie[j] = fichero_.CalcularValorEvento(j, 0);
        } else {
            return;
        }
        break;
    case 81: { // Leakages
        if (s != 0 && s != 1)
            return;
        // Each record holds an array of 16-bit words, and the arrays of all records are joined
        // into one series, so an index in it is not a record number. Without the array descriptor
        // the loop does not run and nothing is appended.
        const int i = fichero_.IndiceArray(154 + s);
        for (int j = 0; i >= 0 && j < n; ++j) {
            TValor v;
            fichero_.DameRegistros()[j].DameValor(i, v);
            const auto* palabras = static_cast<const uint8_t*>(v.DamePuntero());
            // Takes the smaller of the declared count and what the bytes can hold, and 0 for a
            // record without data. The words are copied out with memcpy because the buffer need
            // not be aligned for int16_t.
            const size_t cuenta =
                palabras ? std::min(v.DameBytes() / 2, static_cast<size_t>(std::max(0, v.DameNumero()))) : 0;
            for (size_t q = 0; q < cuenta; ++q) {
                int16_t x;
                std::memcpy(&x, palabras + 2 * q, sizeof x);
                serie.push_back(x);
            }
        }
        escalar(s == 0 ? Grupo::Corriente : Grupo::Tension, serie);
        break;
    }
    default: {
        // A recorded code comes first. For instance, category 1 with position 3 falls back to 103,
        // averaged from the phases, only when the file has no descriptor for the catalogue's code.
        int k = CategoriaACodigo(c, s);
        if (fichero_.IndiceCodigo(k) < 0)
            k = CodigoCalculado(c, s);
        serie = SerieCodigo(k, tramo);
        break;
    }
    }
    if (serie.empty())
        return;
    fd::entrarDobles(resultado, std::move(serie));
}

// One information byte per record of the range, passed on as stored, without scaling; an empty
// range appends nothing.
void LeerInfoRegistros(const TFileSTD& fichero, TValorMultiple& resultado, const fd::Tramo& tramo) {
    const size_t total = static_cast<size_t>(std::max(fichero.DameNumeroRegistros(), 0));
    const size_t desde = tramo.desde(total);
    std::vector<uint8_t> bytes(tramo.numero(total));
    if (bytes.empty())
        return;
    for (size_t j = 0; j < bytes.size(); ++j)
        bytes[j] = fichero.DameRegistros().DameInformacion(desde + j);
    resultado.EntrarValor(bytes.data(), 1, static_cast<int>(bytes.size()), TIPO_TEXTO);
}

} // namespace fx::stdfile

// The generator's value reads.
void TFileGenSTD::LeerValores(int pagina, int propiedad, TValorMultiple* resultado) {
    LeerValores(pagina, propiedad, {}, resultado);
}

void TFileGenSTD::LeerValores(int pagina, int propiedad, const fx::filedriver::Tramo& tramo,
                              TValorMultiple* resultado) {
    // A null result or a property the page does not have ends the read before the unit choices are
    // loaded.
    if (!resultado || !EsPropiedad(pagina, propiedad))
        return;
    // The choices are loaded for each read, so a changed unit takes effect on the next one, and
    // one set serves both readers so that their scales agree.
    const fx::stdfile::Elecciones elecciones = fx::stdfile::LeerUnidadesDecimales();
    const fx::stdfile::SeriesSTD series(*this, elecciones);
    // The harmonics reader goes first, and its true means that the answer is complete, even if
    // empty. Calling the general reader as well would append a second answer.
    if (tramo.todo()) {
        if (!fx::stdfile::LeerValoresArmonicos(*this, series, elecciones, pagina, propiedad, *resultado))
            series.LeerValores(pagina, propiedad, *resultado);
        // A whole series has walked the file.
        Fichero().DameRegistros().SoltarPaginas();
        return;
    }
    if (!fx::stdfile::LeerValoresArmonicos(*this, series, elecciones, pagina, propiedad, *resultado, tramo))
        series.LeerValores(pagina, propiedad, *resultado, tramo);
}

void TFileGenSTD::LeerInfoRegistros(TValorMultiple* resultado) {
    LeerInfoRegistros({}, resultado);
}

void TFileGenSTD::LeerInfoRegistros(const fx::filedriver::Tramo& tramo, TValorMultiple* resultado) {
    if (resultado)
        fx::stdfile::LeerInfoRegistros(Fichero(), *resultado, tramo);
}

// Names, unit texts and decimals of the STD generator's variables.
#include "drivers/std/series/stdnames.h"

#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/series/stdescala.h"
#include "drivers/std/series/stdseries.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <algorithm>

namespace fx::stdfile {

namespace {

// First of the five texts (micro to mega) of each magnitude.
constexpr int kTextosReactiva = 50530;
constexpr int kTextosAparente = 50535;
constexpr int kTextosEnergiaActiva = 50540;
constexpr int kTextosEnergiaReactiva = 50545;
constexpr int kTextoArmonicoFase = 50551; // "%VL1" .. "%IL3"
constexpr int kTextoHz = 50558;
constexpr int kTextoPst = 50559;
constexpr int kTextoDistorsionV = 50578; // "%V THD", "%V d", "%I THD", "%I d"
constexpr int kTextoSegundos = 1708;

// A file exponent as the unit rules use it: the absent 1000 counts as the base unit.
int cero(int exponente) {
    // Without this the mark 1000 would enter the sums as a real exponent: DecimalesCorriente, for
    // one, would answer 1003 decimals.
    return exponente == Parametros::kAusente ? 0 : exponente;
}
// E'(e), the absent exponent counting as 0.
int potencia(int exponente) {
    return cero(AjustarExponente(exponente));
}
// The decimals a unit choice u (1-5, micro to mega) moves a value by from the file's power of ten `base`; any other
// choice is the default, which moves nothing.
int desplazamiento(int32_t u, int base) {
    // With base 0, choice 3 moves nothing, 4 adds three decimals and 2 takes three away; with base
    // 3 the neutral choice is 4. The result can be negative.
    return u >= 1 && u <= 5 ? 3 * (u - base / 3 - 3) : 0;
}
// -e for a negative exponent, else 0.
int negativo(int exponente) {
    return cero(exponente) < 0 ? -cero(exponente) : 0;
}


// The harmonic codes of the six phase quantities: 501-549 VL1 .. 751-799 IL3.
bool esArmonico(int codigo) {
    // The multiples of 50 are left out because they are not harmonics: UnidadPorCodigo gives 550
    // and 600 the voltage unit, and 650, 700 and 750 the current unit.
    return codigo >= 501 && codigo <= 799 && codigo % 50 != 0;
}

} // namespace

// posicion is worked out from categoria, so the class must declare categoria first: members are
// initialised in declaration order, not in the order written here. The unit choices are read only
// when recargar is set, as the unit and decimals reads do; LeerNombre leaves them at their
// defaults.
Lectura::Lectura(TFileGenSTD& g, int pagina_, int propiedad_, bool recargar)
    : generador(g), pagina(pagina_), propiedad(propiedad_), categoria(g.DameCategoria(pagina_)),
      posicion(g.DamePosicion(categoria, propiedad_)),
      elecciones(recargar ? LeerUnidadesDecimales() : Elecciones()) {}

// ---- Name forms ----

std::string NombreFichero(std::string_view ruta) {
    // Both separators count, whichever comes last. A path without one is returned whole, and a
    // path that ends in one gives an empty name.
    const size_t barra = ruta.find_last_of("\\/");
    return std::string(barra == std::string_view::npos ? ruta : ruta.substr(barra + 1));
}

std::string FormaXF(std::string_view x, std::string_view fichero) {
    std::string s(x);
    s.append(" (").append(fichero).append(")");
    return s;
}

// For file "a.std", page "P" and variable "V" this gives "a.std (P: V)".
std::string FormaFPV(std::string_view fichero, std::string_view pagina, std::string_view variable) {
    std::string s(fichero);
    s.append(" (").append(pagina).append(": ").append(variable).append(")");
    return s;
}

// ---- Appending ----

void EntrarNombre(TValorMultiple& resultado, std::string_view nombre) {
    // The length goes in without a terminating zero, unlike the unit texts: a string_view need not
    // be terminated, so nothing past its size may be read.
    resultado.EntrarValor(nombre.data(), 1, static_cast<int>(nombre.size()), TIPO_TEXTO);
}

void EntrarUnidad(TValorMultiple& resultado, std::string_view unidad) {
    const std::string texto(unidad); // c_str() brings the terminating zero
    // The count includes the zero, so an empty unit still enters one character.
    resultado.EntrarValor(texto.c_str(), 1, static_cast<int>(texto.size()) + 1, TIPO_TEXTO);
}

void EntrarDecimales(TValorMultiple& resultado, int q) {
    // The decimals functions below may return negative counts, for example when a unit smaller
    // than the file's is chosen. They are raised to 0 only here, so code that uses those functions
    // directly has to expect negative values.
    const int32_t d = std::max(q, 0);
    resultado.EntrarValor(&d, 4, 1, TIPO_ENTERO);
}

// ---- Unit texts ----

std::string TextoMagnitud(Magnitud magnitud, const Parametros& p, const Elecciones& e) {
    switch (magnitud) {
    case Magnitud::Tension:
        return DameUnidadV(p, e).texto;
    case Magnitud::Corriente:
        return DameUnidadA(p, e).texto;
    case Magnitud::Neutro:
        return DameUnidadAN(p, e).texto;
    case Magnitud::Activa:
        return DameUnidadW(p, e).texto;
    // Reactive and apparent power and both energies all start from the file's power exponent; each
    // has its own block of five texts and its own unit choice.
    case Magnitud::Reactiva:
        return DameUnidad(kTextosReactiva, e.UNIDADVAR, potencia(p.exponentePotencia)).texto;
    case Magnitud::Aparente:
        return DameUnidad(kTextosAparente, e.UNIDADVA, potencia(p.exponentePotencia)).texto;
    case Magnitud::EnergiaActiva:
        return DameUnidad(kTextosEnergiaActiva, e.UNIDADWH, potencia(p.exponentePotencia)).texto;
    case Magnitud::EnergiaReactiva:
        return DameUnidad(kTextosEnergiaReactiva, e.UNIDADVARH, potencia(p.exponentePotencia)).texto;
    }
    return TextoUnidad(kTextoDesconocido);
}

std::string TextoDistorsion(bool corriente, const Elecciones& e) {
    return TextoUnidad(kTextoDistorsionV + (corriente ? 2 : 0) + (e.UNIDADDISTORSION != 0 ? 1 : 0));
}

// The ranges are tried from top to bottom and the first one that holds k decides. Many quantities
// recur in steps of 100, such as 8-11, 108-111 and 208-211, so a change to one of them usually has
// to be made in its sister ranges, and again in DecimalesPorDefecto, which keeps its own lists.
std::string UnidadPorCodigo(int k, const TFileSTD& f, const Elecciones& e) {
    const Parametros& p = f.DameParametros();
    if (enTramos(k, {{0, 7},
               {100, 107},
               {200, 207},
               {60, 62},
               {1006, 1008},
               {1106, 1108},
               {1206, 1208},
               {56, 58},
               {156, 158},
               {256, 258},
               {1300, 1749},
               {500, 500},
               {550, 550},
               {600, 600},
               {1015, 1015},
               {1115, 1115},
               {1215, 1215},
               {829, 840},
               {855, 866}}))
        return TextoMagnitud(Magnitud::Tension, p, e);
    if (enTramos(k, {{8, 11}, {108, 111}, {208, 211}, {650, 650}, {700, 700}, {750, 750}}))
        return TextoMagnitud(Magnitud::Corriente, p, e);
    if (enTramos(k, {{59, 59}, {159, 159}, {259, 259}})) return TextoMagnitud(Magnitud::Neutro, p, e);
    if (enTramos(k, {{12, 19}, {112, 119}, {212, 219}})) return TextoMagnitud(Magnitud::Activa, p, e);
    if (enTramos(k, {{20, 35}, {120, 135}, {220, 235}})) return TextoMagnitud(Magnitud::Reactiva, p, e);
    // These codes answer an empty text, which is not the same as the unknown text given at the end
    // to a code that no range holds.
    if (enTramos(k, {{36, 43}, {136, 143}, {236, 243}, {85, 99}, {1029, 1029}, {1129, 1129}, {1229, 1229}}))
        return {};
    if (enTramos(k, {{44, 44}, {144, 144}, {244, 244}, {55, 55}, {155, 155}, {255, 255}, {825, 828}, {851, 854}}))
        return TextoUnidad(kTextoHz);
    if (enTramos(k, {{45, 45}, {145, 145}, {245, 245}, {182, 184}, {1009, 1011}, {1109, 1111}, {1209, 1211}}))
        return TextoMagnitud(Magnitud::Aparente, p, e);
    if (enTramos(k, {{46, 47}, {81, 81}, {146, 147}, {246, 247}}))
        return TextoMagnitud(Magnitud::EnergiaActiva, p, e);
    if (enTramos(k, {{48, 51}, {148, 151}, {248, 251}})) return TextoMagnitud(Magnitud::EnergiaReactiva, p, e);
    if (enTramos(k, {{331, 333}})) return TextoUnidad(kTextoSegundos);
    if (enTramos(k, {{1012, 1014}, {1112, 1114}, {1212, 1214}})) return TextoDistorsion(true, e);
    if (enTramos(k, {{52, 54}, {152, 154}, {252, 254}, {848, 850}, {874, 876}, {879, 880}}))
        return TextoDistorsion(false, e);
    if (enTramos(k, {{63, 65}, {844, 846}, {870, 872}, {905, 964}})) return TextoUnidad(kTextoPst);
    // Each quantity owns a block of 50 codes: 549 gives 48 / 50 = 0, the first text, and 751 gives
    // 250 / 50 = 5, text 50556, "%IL3".
    if (esArmonico(k)) return TextoUnidad(kTextoArmonicoFase + (k - 501) / 50);
    if (enTramos(k, {{66, 80}, {97, 99}, {800, 802}, {902, 904}})) return TextoUnidad(kTextoPorcentaje);
    return TextoUnidad(kTextoDesconocido);
}

// ---- Decimals ----

int ConEleccion(int32_t eleccion, int q) {
    // Choice 1 means no decimals and 3 means two; 0 or less keeps the computed count q.
    return eleccion >= 1 ? eleccion - 1 : q;
}

// With exponent -1 and no choices made, a value such as 230.1 gets one decimal. A positive
// exponent adds nothing.
int DecimalesTension(const Parametros& p, const Elecciones& e) {
    return ConEleccion(e.DECIMALESV, negativo(p.exponenteTension) +
                                         desplazamiento(e.UNIDADV, potencia(p.exponenteTension)));
}

// Unlike in DecimalesTension, the exponent counts with its sign, so a positive one lowers the
// result. With no unit chosen, the adjusted exponent is subtracted as well.
int DecimalesOndaTension(const Parametros& p, const Elecciones& e) {
    const int v = e.UNIDADV >= 1 ? desplazamiento(e.UNIDADV, potencia(p.exponenteTension))
                                 : -potencia(p.exponenteTension);
    return ConEleccion(e.DECIMALESV, v - cero(p.exponenteTension));
}

int DecimalesCorriente(const Parametros& p, const Elecciones& e) {
    // Once a unit is chosen the file's exponent plays no part: choice 2 gives 0 decimals, 3 gives
    // 3 and 4 gives 6. With none chosen, exponent -3 gives 0 and exponent 0 gives 3.
    return ConEleccion(e.DECIMALESA, e.UNIDADA >= 1 ? 3 * e.UNIDADA - 6 : cero(p.exponenteCorriente) + 3);
}

int DecimalesNeutro(const Parametros& p, const Elecciones& e) {
    // The rule of DecimalesCorriente, with the neutral's own choices and exponent.
    return ConEleccion(e.DECIMALESAN, e.UNIDADAN >= 1 ? 3 * e.UNIDADAN - 6 : cero(p.exponenteNeutro) + 3);
}

// Finds the decimals of code k by the first range that holds it. The user's choices already count
// here: where ConEleccion is used, a decimals choice overrides the computed count, while the other
// codes ignore it. The file is needed for its exponents and to tell stored codes from calculated
// ones.
int DecimalesPorDefecto(int k, const TFileSTD& f, const Elecciones& e) {
    const Parametros& p = f.DameParametros();
    // eV and eA may still hold the absent mark, so each use below must pass through cero, potencia
    // or negativo; eW has already been cleared of it and can be added directly.
    const int eV = p.exponenteTension, eA = p.exponenteCorriente, eW = cero(p.exponentePotencia);
    // Powers and energies are shown in the engineering step of eW, as the voltages: the digits that step adds,
    // then those of the unit chosen.
    const int pasoW = std::max(0, potencia(eW) - eW);
    // If eW is 1 and its adjusted exponent 3, pasoW is 2: unit choice 4 then gives 2 decimals and
    // choice 5 gives 5.
    auto decimalesW = [&](int32_t u) { return pasoW + desplazamiento(u, potencia(eW)); };
    if (enTramos(k, {{36, 43},
               {136, 143},
               {236, 243},
               {63, 80},
               {905, 964},
               {844, 846},
               {870, 872},
               {841, 843},
               {867, 869}}))
        return 2;
    if (k == 847 || k == 873) return 3;
    // A frequency exponent of -2 gives two decimals.
    if (enTramos(k, {{44, 44}, {144, 144}, {244, 244}, {55, 55}, {155, 155}, {255, 255}, {825, 828}, {851, 854}}))
        return -cero(p.exponenteFrecuencia);
    if (enTramos(k, {{52, 54},
               {152, 154},
               {252, 254},
               {1012, 1014},
               {1112, 1114},
               {1212, 1214},
               {848, 850},
               {874, 876},
               {879, 880}}))
        return ConEleccion(e.DECIMALESDISTORSION, -cero(p.exponenteDistorsion));
    // The - 8 is the shift of desplazamiento plus the one decimal shown by default: 3 * (u - b / 3
    // - 3) + 1. With b and pasoW at 0, choice 3 gives 1 decimal, as when no unit is chosen, and
    // choice 4 gives 4.
    if (enTramos(k, {{182, 184}}))
        return ConEleccion(e.DECIMALESVA,
                           e.UNIDADVA >= 1 ? pasoW + 3 * (e.UNIDADVA - potencia(eW) / 3) - 8 : 1);
    if (enTramos(k, {{97, 99}})) return 1;
    // The same one-decimal start, but the file's exponent is not used: choice 3 gives 1 and choice
    // 4 gives 4.
    if (enTramos(k, {{1300, 1749}})) return ConEleccion(e.DECIMALESV, e.UNIDADV >= 1 ? 3 * e.UNIDADV - 8 : 1);
    if (esArmonico(k)) return -cero(p.exponenteArmonicos);
    if (enTramos(k, {{800, 802}, {902, 904}})) return 3;
    // The first term is the digits gained by moving from the file's exponent to its adjusted one:
    // 1 adjusted to 3 gives two decimals. The unit choice then shifts that count.
    if (enTramos(k, {{56, 58},
               {156, 158},
               {256, 258},
               {1006, 1008},
               {1106, 1108},
               {1206, 1208},
               {0, 7},
               {100, 107},
               {200, 207},
               {829, 840},
               {855, 866},
               {500, 500},
               {550, 550},
               {600, 600}}))
        return ConEleccion(e.DECIMALESV,
                           std::max(0, potencia(eV) - cero(eV)) + desplazamiento(e.UNIDADV, potencia(eV)));
    if (enTramos(k, {{1015, 1015}, {1115, 1115}, {1215, 1215}})) {
        // The neutral-to-ground voltage moves by the step of g itself, not of the file's exponent.
        const int g = negativo(p.exponenteTensionNeutro);
        return ConEleccion(e.DECIMALESV, g + desplazamiento(e.UNIDADV, AjustarExponente(g)));
    }
    if (enTramos(k, {{8, 11}, {108, 111}, {208, 211}, {650, 650}, {700, 700}, {750, 750}}))
        return ConEleccion(e.DECIMALESA,
                           std::max(0, potencia(eA) - cero(eA)) + desplazamiento(e.UNIDADA, potencia(eA)));
    // The neutral exponent is used without adjustment and adds no digits of its own, so with no
    // choices made the count is 0.
    if (enTramos(k, {{59, 59}, {159, 159}, {259, 259}}))
        return ConEleccion(e.DECIMALESAN, desplazamiento(e.UNIDADAN, cero(p.exponenteNeutro)));
    if (enTramos(k, {{12, 19}, {112, 119}, {212, 219}}))
        return ConEleccion(e.DECIMALESW, decimalesW(e.UNIDADW));
    if (enTramos(k, {{20, 35}, {120, 135}, {220, 235}}))
        return ConEleccion(e.DECIMALESVAR, decimalesW(e.UNIDADVAR));
    if (enTramos(k, {{45, 45}, {145, 145}, {245, 245}, {1009, 1011}, {1109, 1111}, {1209, 1211}})) {
        int r = decimalesW(e.UNIDADVA);
        // A code the file does not store is worked out from voltage and current, so its decimals
        // also follow the unit choices of both. With none chosen, a voltage exponent of -1 adds
        // one decimal, and eW is added with its sign, so a negative one takes digits away.
        if (f.IndiceCodigo(k) < 0) // calculated: the digits of V x I come on top
            r += negativo(eV) + desplazamiento(e.UNIDADV, potencia(eV)) +
                 desplazamiento(e.UNIDADA, cero(eA)) + eW;
        return ConEleccion(e.DECIMALESVA, r);
    }
    // Energies show three decimals until a unit is chosen; from then on they follow the rule of
    // the powers. A decimals choice overrides both.
    if (enTramos(k, {{46, 47}, {146, 147}, {246, 247}}))
        return ConEleccion(e.DECIMALESWH, e.UNIDADWH >= 1 ? decimalesW(e.UNIDADWH) : 3);
    if (enTramos(k, {{48, 51}, {148, 151}, {248, 251}}))
        return ConEleccion(e.DECIMALESVARH, e.UNIDADVARH >= 1 ? decimalesW(e.UNIDADVARH) : 3);
    if (k == 1029 || k == 1129 || k == 1229) {
        const int fase = (k - 1029) / 100;
        // Looks through the even codes of the phase's current block: 1129 gives fase 1 and codes
        // 700, 702 up to 748. One stored code is enough to take the decimals of the harmonics;
        // with none, the answer is 3.
        for (int c = 650 + 50 * fase; c <= 698 + 50 * fase; c += 2)
            if (f.IndiceCodigo(c) >= 0) return -cero(p.exponenteArmonicos);
        return 3;
    }
    return 0;
}

// ---- The reads ----

void LeerNombre(TFileGenSTD& g, int pagina, int propiedad, TValorMultiple& r, LecturasArmonicas* armonicas) {
    // The unit choices are not reloaded, since the name built here does not use them.
    const Lectura l(g, pagina, propiedad);
    // The harmonic reads go first, when there are any. A true answer ends the read, so they must
    // have entered the name by then; the unit and decimals reads follow the same rule.
    if (armonicas && armonicas->LeerNombre(l, r)) return;
    EntrarNombre(r, FormaFPV(NombreFichero(g.Fichero().DameNombre()), g.DameNombrePagina(pagina),
                             g.DameNombreVariable(pagina, propiedad)));
}

void LeerUnidades(TFileGenSTD& g, int pagina, int propiedad, TValorMultiple& r,
                  LecturasArmonicas* armonicas) {
    const Lectura l(g, pagina, propiedad, true);
    const TFileSTD& f = g.Fichero();
    const Parametros& p = f.DameParametros();
    const Elecciones& e = l.elecciones;
    const int s = l.posicion;
    // Answered before the harmonic reads, which therefore never get this pair from here.
    if (pagina == -1 && propiedad == -1) return EntrarUnidad(r, TextoMagnitud(Magnitud::Aparente, p, e));
    if (armonicas && armonicas->LeerUnidades(l, r)) return;
    switch (l.categoria) {
    case 37:
        if (s == 0 || s == 1 || s == 3) return EntrarUnidad(r, TextoUnidad(kTextoPorcentajeVn));
        // Slot 2 is the only one of this category shown as a voltage; a slot outside 0 to 3 gets
        // an empty text.
        return EntrarUnidad(r, s == 2 ? TextoMagnitud(Magnitud::Tension, p, e) : std::string());
    case 45:
        // Maximum demand is in the unit of the code the header names.
        return EntrarUnidad(r, UnidadPorCodigo(f.DameCabecera()->DameUnidadesMaximaDemanda(), f, e));
    case 55:
    case 74:
        return EntrarUnidad(r, TextoUnidad(kTextoPlt));
    // The slot order must match the category 81 branch of LeerDecimales, or a current would be
    // shown with the decimals of a voltage.
    case 81:
        return EntrarUnidad(r, TextoMagnitud(s == 0 ? Magnitud::Corriente : Magnitud::Tension, p, e));
    default:
        return EntrarUnidad(r, UnidadPorCodigo(CategoriaACodigo(l.categoria, s), f, e));
    }
}

// Runs from the special cases to the general rule, and the first that applies answers. Only what
// gets past them all is turned into a code and handed to DecimalesPorDefecto.
void LeerDecimales(TFileGenSTD& g, int pagina, int propiedad, TValorMultiple& r,
                   LecturasArmonicas* armonicas) {
    const Lectura l(g, pagina, propiedad, true);
    const TFileSTD& f = g.Fichero();
    const Parametros& p = f.DameParametros();
    const Elecciones& e = l.elecciones;
    const int c = l.categoria, s = l.posicion;
    if ((pagina == 1000 && propiedad == 1000) || (pagina == 1525 && propiedad == 1525))
        return EntrarDecimales(r, 0);
    if (armonicas && armonicas->LeerDecimales(l, r)) return;
    if (c == 81) {
        // Leakages: slot 0 is a current, slot 1 a voltage; no decimals choice applies.
        const int exponente = s == 0 ? p.exponenteCorriente : p.exponenteTension;
        const int32_t u = s == 0 ? e.UNIDADA : e.UNIDADV;
        // The digits gained by the adjusted exponent plus the shift of the unit, as for stored
        // voltages and currents, but without ConEleccion.
        return EntrarDecimales(r, std::max(0, potencia(exponente) - cero(exponente)) +
                                      desplazamiento(u, potencia(exponente)));
    }
    if (c == 37 && (s == 0 || s == 1 || s == 3)) return EntrarDecimales(r, 1);
    if (c == 37 && s == 2) return EntrarDecimales(r, DecimalesTension(p, e));
    // Event files and negative pages or properties stop here with one decimal, so they never reach
    // the code lookup below.
    if (f.EsFicheroEventos() || pagina < 0 || propiedad < 0) return EntrarDecimales(r, 1);
    if (c == 55) return EntrarDecimales(r, 3);
    int k = CategoriaACodigo(c, s);
    // The category's own code is preferred; when the file does not store it, the code of the
    // calculated variable takes its place. DecimalesPorDefecto repeats the lookup to add the
    // digits of calculated apparent powers.
    if (f.IndiceCodigo(k) < 0) k = CodigoCalculado(c, s);
    // Maximum demand has no decimals of its own: it takes those of the code the header names, the
    // same code that gives its unit in LeerUnidades. This comes after the fallback so that it also
    // catches a code found there.
    if (k >= 817 && k <= 820) k = f.DameCabecera()->DameUnidadesMaximaDemanda();
    EntrarDecimales(r, DecimalesPorDefecto(k, f, e));
}

} // namespace fx::stdfile

// The generator's descriptive reads.
void TFileGenSTD::LeerNombre(int pagina, int propiedad, TValorMultiple* resultado) {
    // A null result, or a pair that EsPropiedad rejects, makes the read do nothing and report
    // nothing, so a caller sees only that no value was added. The function called here does not
    // repeat the check.
    if (resultado && EsPropiedad(pagina, propiedad))
        fx::stdfile::LeerNombre(*this, pagina, propiedad, *resultado, DameLecturasArmonicas());
}

void TFileGenSTD::LeerUnidades(int pagina, int propiedad, TValorMultiple* resultado) {
    if (resultado && EsPropiedad(pagina, propiedad))
        fx::stdfile::LeerUnidades(*this, pagina, propiedad, *resultado, DameLecturasArmonicas());
}

void TFileGenSTD::LeerDecimales(int pagina, int propiedad, TValorMultiple* resultado) {
    if (resultado && EsPropiedad(pagina, propiedad))
        fx::stdfile::LeerDecimales(*this, pagina, propiedad, *resultado, DameLecturasArmonicas());
}

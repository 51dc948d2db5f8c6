/*
 * Computes the series, axes, names, units and decimals of a loaded J4I file. The constructor does
 * the work that is needed once: it parses the file, analyses the harmonics and publishes the page
 * table. The Leer methods then build each answer on request from the records and the analysis, and
 * those that scale or label read the settings anew, so a changed unit shows at the next call.
 * Properties below 1000 are variables of a page, and those from 2000 on go through serieDerivada.
 * On the Harmonics page values and axes both leave out negative records, which keeps the two
 * aligned.
 */
#include "drivers/analyser/j4i/TFileGenJ4i.h"

#include "drivers/analyser/j4i/TArmonicos.h"
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "drivers/analyser/j4i/textos.h"
#include "drivers/analyser/j4m/estandar.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <algorithm>
#include <array>

using fx::analyser::Ajustes;

namespace {

// Positions from here up to 999 are refused by DameFase and DameCodigoMedida; tabla.Create is
// given the same number.
constexpr int kPosiciones = 64;

// The Harmonics page after the twelve standard ones.
constexpr fx::j4m::PaginaEstandar kArmonicos = {4, 31062, {1000, 1001, 1002, 1003}, {-1, -1, -1, -1}, 37267};

// Every page from kPaginasEstandar up gets the Harmonics definition, and a negative one would
// reach Pagina, so callers check the page range first.
const fx::j4m::PaginaEstandar& definicion(int pagina) {
    return pagina < fx::j4m::kPaginasEstandar ? fx::j4m::Pagina(pagina) : kArmonicos;
}

constexpr int kNombreNeutro = 31066;

const fx::strings::Table& textos() { return fx::harmonix::textos(); }

// An empty series is still entered, with a count of 0. The data pointer of an empty vector may be
// null, so the static zero supplies a valid address.
void entrarDobles(TValorMultiple& r, const std::vector<double>& v) {
    static const double vacio = 0;
    r.EntrarValor(v.empty() ? &vacio : v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
}

// In Windows-1252, as the report's texts.
void entrarTexto(TValorMultiple& r, const std::string& utf8, bool terminador) {
    // The length is taken after the conversion, because an accented letter has two bytes in UTF-8
    // and one in Windows-1252. With terminador the count also takes in the closing zero that
    // c_str() provides; units are entered that way, names without it.
    const std::string s = fx::strings::utf8ToCp1252(utf8);
    r.EntrarValor(s.c_str(), 1, static_cast<int>(s.size()) + (terminador ? 1 : 0), TIPO_TEXTO);
}

void entrarEnteros(TValorMultiple& r, const std::vector<int32_t>& v) {
    r.EntrarValor(v.data(), 4, static_cast<int>(v.size()), TIPO_ENTERO);
}

} // namespace

TFileGenJ4i::TFileGenJ4i(const std::string& ruta) : TFileGenEstandar(std::make_unique<TFileJ4i>(0, ruta)) {
    fichero_->CargarFichero(ruta);
    // The analysis and punteros_ are both built from the decoded records, so they have to follow
    // CargarFichero.
    armonicos_ = std::make_unique<TArmonicos>(*fichero_);
    punteros_ = fx::j4m::Punteros(fichero_->DameRegistros());
    const std::string nombre = ruta + "-" + std::to_string(fichero_->DameTag());
    tabla.Create(kPaginas, 64, nombre.c_str());
    const auto& t = textos();
    fx::j4m::PublicarPaginas(tabla, t, fichero_->TieneNeutro(), kNombreNeutro);
    // Text 30001 + 12 = 30013 names the page, and texts 31062 to 31065 name its four variables.
    // The variables carry the codes 1000 to 1003 from kArmonicos.
    TPagina armonicos(kArmonicos.variables, 3, t.load(30001 + kPaginaArmonicos, 59).c_str());
    for (int v = 0; v < kArmonicos.variables; ++v) {
        armonicos.ObtVariable(v)->ModNombrevar(t.load(kArmonicos.primerNombre + v, 59).c_str());
        armonicos.ObtVariable(v)->ValorVar = kArmonicos.codigos[size_t(v)];
    }
    tabla.ModPagina(&armonicos, kPaginaArmonicos);
}

// Defined here because the header only declares TArmonicos, and its unique_ptr needs the complete
// type to delete it.
TFileGenJ4i::~TFileGenJ4i() = default;

// Series codes from 1000 up count as position 0, so 6001 on the Harmonics page gives the phase of
// its first variable, -1. A position past the page's variables but below 64 gives 0, and anything
// else outside the table gives -1.
int TFileGenJ4i::DameFase(int pagina, int posicion) {
    if (posicion >= 1000)
        posicion = 0;
    if (pagina < 0 || pagina >= kPaginas || posicion < 0 || posicion >= kPosiciones)
        return -1;
    const fx::j4m::PaginaEstandar& d = definicion(pagina);
    return posicion < d.variables ? d.fases[size_t(posicion)] : 0;
}

int TFileGenJ4i::DameCodigoMedida(int pagina, int posicion) {
    if (posicion >= 1000)
        posicion = 0;
    if (pagina < 0 || pagina >= kPaginas || posicion < 0 || posicion >= kPosiciones)
        return -1;
    const fx::j4m::PaginaEstandar& d = definicion(pagina);
    if (posicion >= d.variables)
        return 0;
    // Codes run on from the page's first one: position 2 of the Harmonics page gives 37267 + 2 =
    // 37269. The fifth variable of page 3 is the exception and has a code of its own.
    return pagina == 3 && posicion == 4 ? fx::j4m::kMedidaNeutro : d.primeraMedida + posicion;
}

bool TFileGenJ4i::EnEjeDeTiempos(const TRegJ4i& r, int pagina) const {
    if (pagina >= 0 && pagina < kPaginaArmonicos)
        return !(r.Negativo() && r.Emparejado());
    return !r.Negativo();
}

TTiempo TFileGenJ4i::tiempo(const TRegJ4i& r) const {
    TTiempo t;
    t.DescomprimirFormatoZ(r.Tiempo, 1992);
    return t;
}

// Splits the code into group and channel, so 6004 is group 6, channel 4, and appends that series
// to v. A code without a series leaves v as it was, which LeerValores then enters as an empty
// series. Records of negative direction are left out in every group.
void TFileGenJ4i::serieDerivada(int posicion, std::vector<double>& v) const {
    const TArmonicos& h = *armonicos_;
    const auto& registros = fichero_->DameRegistros();
    const int grupo = posicion / 1000, k = posicion % 1000;
    if (grupo == 4) {
        if (k > 1)
            return;
        const Ajustes a = fx::analyser::LeerAjustes();
        const double e = k == 0 ? fx::j4m::EscalaTension(a) : fx::j4m::EscalaCorriente(fuente(), a);
        for (int r = 0; r < h.NumeroRegistros; ++r) {
            if (registros[size_t(r)].Negativo())
                continue;
            // A raw sample is an integer that becomes a quantity through its own record's factor,
            // hence the reading inside the loop; e then turns it into the unit chosen in the
            // settings. k = 0 covers channels 0 to 2 and k = 1 channels 3 to 5, written one whole
            // channel after another within a record.
            const double f = k == 0 ? h.DameFactorTension(r) : h.DameFactorCorriente(r);
            for (int c = 3 * k; c < 3 * k + 3; ++c)
                for (int16_t m : h.DameMuestras(c, r))
                    v.push_back(m * f * e);
        }
        return;
    }
    if (k > 5)
        return;
    if (grupo == 5 || grupo == 8 || grupo == 9) {
        const auto* s = grupo == 5 ? h.DameAmplitudes(k) : grupo == 8 ? h.DameFases(k) : h.DameDesfases(k);
        for (int r = 0; r < h.NumeroRegistros; ++r) {
            if (registros[size_t(r)].Negativo())
                continue;
            // The harmonics of all records lie in one array, and m is where this record's begin.
            // Orders 0 and 1 are left out: with a count of 50 the orders 2 to 49 are added, 48
            // values. LeerTiempos uses the same bounds for the axis of property 1, so change both
            // together.
            const size_t m = size_t(h.DamePrimerArmonico(r));
            for (int o = 2; o < h.DameNumeroArmonicos(r); ++o)
                v.push_back((*s)[m + size_t(o)]);
        }
        return;
    }
    const std::vector<double>* s = nullptr;
    // Stays 1 for the groups that are not voltages or currents, the fundamental phase (2) and the
    // distortion (6).
    double e = 1;
    switch (grupo) {
    case 2: s = h.DameFaseFundamental(k); break;
    case 3:
    case 7: {
        const Ajustes a = fx::analyser::LeerAjustes();
        s = grupo == 3 ? h.DameFundamental(k) : h.DameEficaz(k);
        e = k < 3 ? fx::j4m::EscalaTension(a) : fx::j4m::EscalaCorriente(fuente(), a);
        break;
    }
    case 6:
        // The distortion texts switch on the same setting, THD at 0 and d otherwise, so value and
        // unit must keep the same test.
        s = fx::analyser::LeerAjustes().UNIDADDISTORSION != 0 ? h.DameDistorsionFundamental(k) : h.DameDistorsion(k);
        break;
    default: return;
    }
    for (int r = 0; r < h.NumeroRegistros; ++r)
        if (!registros[size_t(r)].Negativo())
            v.push_back((*s)[size_t(r)] * e);
}

void TFileGenJ4i::LeerValores(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado || pagina >= kPaginas)
        return;
    std::vector<double> v;
    if (propiedad < 1000) {
        const int f = DameCodigoVariable(pagina, propiedad);
        // For variable codes 30 to 51 and those above 54 the parity of the property selects the
        // part of the series: property 2 passes 0, property 3 passes 1. The other codes pass 0.
        const int s = (f >= 30 && f <= 51) || f > 54 ? (propiedad & 1) : 0;
        v = fx::j4m::Serie(fuente(), f, s, fx::analyser::LeerAjustes());
    } else if (propiedad >= 2000 && propiedad < 9100) {
        serieDerivada(propiedad, v);
    } else {
        // Properties 1000 to 1999 and those from 9100 up add no entry at all, unlike an unknown
        // code between them, which adds an empty one.
        return;
    }
    entrarDobles(*resultado, v);
}

void TFileGenJ4i::LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    int segundo = 0;
    if (pagina == 9)
        segundo = 1;
    else if (pagina == kPaginaArmonicos && propiedad >= 0 && propiedad <= 3)
        segundo = propiedad + 2;
    // Thirteen integers whose positions matter to the reader. Property 2 of the Harmonics page
    // starts with 1 and 4 and ends with phase -1 and measurement code 37269.
    entrarEnteros(*resultado, {pagina == kPaginaArmonicos && propiedad > 0 ? 1 : 0, segundo,
                               fichero_->DamePeriodoMaximo(), 0, 0, 0, 0, 0, 0, -1, 0, DameFase(pagina, propiedad),
                               DameCodigoMedida(pagina, propiedad)});
}

void TFileGenJ4i::LeerNombre(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    // Ordinary variables are named by the base class. From 4000 on only the Harmonics page has
    // names, and another page or an unknown code adds no entry.
    if (propiedad < 4000)
        return TFileGenFormato::LeerNombre(pagina, propiedad, resultado);
    const std::string X = NombreSinCarpeta(fichero_->DameNombre());
    const auto& t = textos();
    std::string nombre;
    if (pagina == kPaginaArmonicos) {
        // Channel k selects the text within its group: 7003 takes 50562 + 3 = 50565, while 5003
        // and 6003 share 50571. The file name follows in brackets, without its folder, to tell
        // series of several files apart.
        const int grupo = propiedad / 1000, k = propiedad % 1000;
        if (propiedad == 4000 || propiedad == 4001)
            nombre = t.text(32000 + k);
        else if ((grupo == 5 || grupo == 6) && k <= 5)
            nombre = t.text(50568 + k);
        else if (grupo == 7 && k <= 5)
            nombre = t.text(50562 + k);
        else
            return;
        nombre += " (" + X + ")";
    } else {
        return;
    }
    entrarTexto(*resultado, nombre, false);
}

TFileGenJ4i::Unidad TFileGenJ4i::UnidadDistorsionTension(const Ajustes& a) const {
    return {textos().text(a.UNIDADDISTORSION == 0 ? fx::harmonix::kTextoTHDTension : fx::harmonix::kTextoDTension), 1};
}

TFileGenJ4i::Unidad TFileGenJ4i::UnidadDistorsionCorriente(const Ajustes& a) const {
    return {textos().text(a.UNIDADDISTORSION == 0 ? fx::harmonix::kTextoTHDCorriente
                                                  : fx::harmonix::kTextoDCorriente),
            1};
}

void TFileGenJ4i::LeerUnidades(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const Ajustes a = fx::analyser::LeerAjustes();
    std::string texto;
    if (pagina == kPaginaArmonicos) {
        // The two distortion codes must be tested before the last digit, since 6000 also ends in 0
        // and would otherwise get the voltage unit. A code ending in neither 0 nor 1 is answered
        // with an empty text, not left out.
        if (propiedad == 6000)
            texto = UnidadDistorsionTension(a).texto;
        else if (propiedad == 6001)
            texto = UnidadDistorsionCorriente(a).texto;
        else if (propiedad % 10 == 0)
            texto = UnidadTension(a).texto;
        else if (propiedad % 10 == 1)
            texto = UnidadCorriente(a).texto;
    } else if (pagina >= 0 && pagina < fx::j4m::kPaginasEstandar) {
        texto = fx::j4m::UnidadPagina(textos(), fuente(), pagina, propiedad, a);
    }
    entrarTexto(*resultado, texto, true);
}

int TFileGenJ4i::decimales(int pagina, int p, const Ajustes& a) const {
    const fx::j4m::Fuente x = fuente();
    auto tension = [&] { return fx::j4m::DecimalesTension(a); };
    auto corriente = [&] { return fx::j4m::DecimalesCorriente(x, a); };
    auto potencia = [&](int eleccion, int fijados) { return fx::j4m::DecimalesPotencia(x, eleccion, fijados); };
    auto energia = [&](int eleccion, int fijados) { return fx::j4m::DecimalesEnergia(x, eleccion, fijados); };
    switch (pagina) {
    case 0: case 1: case 2: return tension();
    case 3: case 4: case 5: return corriente();
    case 6: return potencia(a.UNIDADW, a.DECIMALESW);
    case 7: case 8: return potencia(a.UNIDADVAR, a.DECIMALESVAR);
    case 9: return 2;
    case 10:
        if (p == 0 || p == 1)
            return energia(a.UNIDADWH, a.DECIMALESWH);
        if (p >= 2 && p <= 5)
            return energia(a.UNIDADVARH, a.DECIMALESVARH);
        return 0;
    case 11: return 1;
    // Series codes follow the kind of their channel: voltage and current series take the decimals
    // of their unit, while 5000 to 5005 have three whatever the settings say.
    case kPaginaArmonicos:
        if (p == 4000 || (p >= 3000 && p <= 3002) || (p >= 7000 && p <= 7002))
            return tension();
        if (p == 4001 || (p >= 3003 && p <= 3005) || (p >= 7003 && p <= 7005))
            return corriente();
        if (p >= 5000 && p <= 5005)
            return 3;
        // The setting is stored one higher than the decimals it means, leaving 0 for unset: 3
        // gives two decimals, 1 gives none, and 0 falls back to one.
        if (p >= 6000 && p <= 6005)
            return a.DECIMALESDISTORSION ? a.DECIMALESDISTORSION - 1 : 1;
        return 1;
    default: return 0;
    }
}

void TFileGenJ4i::LeerDecimales(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const int32_t d = decimales(pagina, propiedad, fx::analyser::LeerAjustes());
    resultado->EntrarValor(&d, 4, 1, TIPO_ENTERO);
}

void TFileGenJ4i::LeerTiempos(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const auto& registros = fichero_->DameRegistros();
    const TArmonicos& h = *armonicos_;
    // These two properties are not drawn over time. Property 0 numbers the samples of three
    // channels laid end to end, starting from 0 again at each record, and property 1 lists the
    // harmonic orders from 2.
    if (pagina == kPaginaArmonicos && (propiedad == 0 || propiedad == 1)) {
        std::vector<double> v;
        for (int r = 0; r < h.NumeroRegistros; ++r) {
            if (registros[size_t(r)].Negativo())
                continue;
            if (propiedad == 1)
                for (int o = 2; o < h.DameNumeroArmonicos(r); ++o)
                    v.push_back(o);
            else
                for (int j = 0; j < 3 * h.DameNumeroMuestras(r); ++j)
                    v.push_back(j);
        }
        entrarDobles(*resultado, v);
        return;
    }
    std::vector<TTiempo> t;
    for (const auto& r : registros)
        if (EnEjeDeTiempos(r, pagina))
            t.push_back(tiempo(r));
    // Gives the empty list a valid address, as in entrarDobles; the count is still 0.
    static const TTiempo vacio;
    resultado->EntrarValor(t.empty() ? &vacio : t.data(), 14, static_cast<int>(t.size()), TIPO_TIEMPO);
}

void TFileGenJ4i::LeerIntervalos(int pagina, int propiedad, TValorMultiple* resultado) {
    const auto& registros = fichero_->DameRegistros();
    if (!resultado || registros.empty())
        return;
    const TArmonicos& h = *armonicos_;
    // Whatever runs over time gets one pair, the times of the first and last record in file order.
    // Only properties 0 and 1 of the Harmonics page go on to the position ranges below.
    if (pagina < kPaginaArmonicos || (pagina == kPaginaArmonicos && propiedad > 1)) {
        const TTiempo t[2] = {tiempo(registros.front()), tiempo(registros.back())};
        resultado->EntrarValor(t, 14, 2, TIPO_TIEMPO);
        return;
    }
    if (pagina != kPaginaArmonicos || propiedad < 0)
        return;
    std::vector<double> v;
    double inicio = 0;
    for (int r = 0; r < h.NumeroRegistros; ++r) {
        // Three channels of samples for property 0, or the orders without 0 and 1 for property 1.
        // Ends are inclusive: a first record with 128 samples has length 384 and gives 0 and 383.
        const double largo = propiedad == 0 ? 3.0 * h.DameNumeroMuestras(r) : h.DameNumeroArmonicos(r) - 2.0;
        v.push_back(inicio);
        v.push_back(inicio + largo - 1);
        inicio += largo;
    }
    entrarDobles(*resultado, v);
}

void TFileGenJ4i::LeerEtiquetas(int pagina, int propiedad, TValorMultiple* resultado) {
    // Labels are the values of the fundamental and distortion series themselves, so they follow
    // the same settings. Codes outside the two ranges add no entry.
    if (pagina < kPaginas && ((propiedad >= 3000 && propiedad < 3100) || (propiedad >= 6000 && propiedad < 6100)))
        LeerValores(pagina, propiedad, resultado);
}


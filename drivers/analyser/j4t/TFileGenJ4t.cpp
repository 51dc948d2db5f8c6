/*
 * Turns a J4T file into a table of pages and answers requests for the values, units, decimals,
 * times and definition of a variable. A fixed catalogue splits the variable codes into kinds; the
 * constructor keeps the codes that the file carries, and each kind with at least one of them
 * becomes a page, so page and kind numbers differ. A request by page and variable is first turned
 * into a code or kind, which then selects scale, unit and phase. Values, units and decimals read
 * the user's settings separately, so their rules have to change together.
 */
#include "drivers/analyser/j4t/TFileGenJ4t.h"

#include "drivers/analyser/j4t/TFileJ4t.h"
#include "drivers/analyser/j4t/textos.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <algorithm>

using fx::analyser::Ajustes;
using fx::j4t::kClases;
using fx::j4t::kCodigosClase;

namespace fx::j4t {

namespace {

// Each row holds the first code, the last code and the first measurement code of a kind. The row
// index is the kind number that the functions below test by range and that selects the page title,
// so rows cannot be reordered alone. The code ranges do not overlap, which lets ClaseDeCodigo stop
// at the first match.
constexpr Clase kCatalogo[kClases] = {
    {4, 7, 37004},     {104, 107, 37012}, {204, 207, 37020}, {0, 3, 37000},     {100, 103, 37008},
    {200, 203, 37016}, {8, 11, 37045},    {108, 111, 37049}, {208, 211, 37053}, {12, 19, 37057},
    {112, 119, 37065}, {212, 219, 37073}, {20, 27, 37081},   {120, 127, 37089}, {220, 227, 37097},
    {28, 35, 37105},   {128, 135, 37113}, {228, 235, 37122}, {36, 43, 37130},   {136, 143, 37138},
    {236, 243, 37146}, {44, 44, 37154},   {144, 144, 37155}, {244, 244, 37156}, {45, 45, 37164},
    {145, 145, 37168}, {245, 245, 37172}, {46, 51, 37176},   {60, 62, 37042},   {63, 65, 37213},
    {66, 68, 37216},   {69, 71, 37219},   {72, 74, 37222},   {75, 77, 37225},   {78, 80, 37228},
    {81, 81, 37278},   {52, 52, 37281},
};

// Variable names by position in the kind's range.
int PrimerNombre(int clase) {
    if (clase <= 2 || (clase >= 6 && clase <= 8) || (clase >= 28 && clase <= 34))
        return 31007; // L1, L2, L3, then III (31006)
    if (clase <= 5)
        return 31003;
    if (clase <= 20)
        return 31023;
    if (clase <= 23)
        return 31061;
    if (clase <= 26)
        return 31022;
    if (clase == 27)
        return 31055;
    return clase == 35 ? 31006 : 31062;
}

// The fourth name of the 31007 kinds is not consecutive: position 3 takes 31006 where the sum
// would give 31010.
int NombreVariable(int clase, int posicion) {
    const int primero = PrimerNombre(clase);
    return primero == 31007 && posicion == 3 ? 31006 : primero + posicion;
}

// The quantity of a code, which selects the user setting and the scale that apply to it. It is
// finer than the kind where a kind mixes quantities: kind 27 holds active energies (46, 47) and
// reactive ones (48 to 51).
enum class Grupo { Ninguno, Tension, Corriente, Activa, Reactiva, Aparente, Energia, EnergiaReactiva, Factor,
                   Frecuencia, Flicker };

Grupo GrupoDeCodigo(int c) {
    if (c >= 60 && c <= 62)
        return Grupo::Tension;
    if (c == 52)
        return Grupo::Corriente;
    if (c == 45 || c == 145 || c == 245)
        return Grupo::Aparente;
    if (c == 46 || c == 47 || c == 81)
        return Grupo::Energia;
    if (c >= 48 && c <= 51)
        return Grupo::EnergiaReactiva;
    if (c >= 63 && c <= 80)
        return Grupo::Flicker;
    if (c == 44 || c == 144 || c == 244)
        return Grupo::Frecuencia;
    // The mean codes 0-43 and their maximum (+100) and minimum (+200) families.
    const int b = c % 100;
    // Codes outside the three families are rejected before b is used, among them -1 for no
    // variable. Code 227 passes with b = 27 and is reactive, like its mean code 27.
    if (c < 0 || c > 243 || b > 43)
        return Grupo::Ninguno;
    if (b <= 7)
        return Grupo::Tension;
    if (b <= 11)
        return Grupo::Corriente;
    if (b <= 19)
        return Grupo::Activa;
    if (b <= 35)
        return Grupo::Reactiva;
    return Grupo::Factor;
}

} // namespace

const Clase& DameClase(int clase) { return kCatalogo[clase]; }

int ClaseDeCodigo(int codigo) {
    for (int k = 0; k < kClases; ++k)
        if (codigo >= kCatalogo[k].primero && codigo <= kCatalogo[k].ultimo)
            return k;
    return -1;
}

// Gives phase 0 to 2, or -1 for a three-phase value, a kind without phases or an unknown code.
int FaseDeCodigo(int codigo) {
    const int k = ClaseDeCodigo(codigo);
    if (k < 0)
        return -1;
    const int i = codigo - kCatalogo[k].primero;
    if (k <= 8)
        return i == 3 ? -1 : i;
    // These kinds hold two codes per phase and then a three-phase pair: code 15 is position 3 of
    // kind 9 and gives phase 1, while codes 18 and 19 give -1.
    if (k <= 20)
        return i >= 6 ? -1 : i / 2;
    if (k >= 28 && k <= 34)
        return i;
    return -1;
}

// In kind 16, code 133 gives 37118 and code 134 gives 37120; code 135 gives 37121, just below the
// start of kind 17.
int MedidaDeCodigo(int codigo) {
    const int k = ClaseDeCodigo(codigo);
    if (k < 0)
        return -1;
    const int i = codigo - kCatalogo[k].primero;
    // The maximum reactive C series skip one identifier before their three-phase pair.
    return kCatalogo[k].primeraMedida + i + (k == 16 && i >= 6 ? 1 : 0);
}

} // namespace fx::j4t

namespace {

const fx::strings::Table& textos() { return fx::tallyfile::textos(); }
std::string texto(int id) { return textos().load(id, 59); }

TTiempo tiempo(uint32_t palabra) {
    TTiempo t;
    t.DescomprimirFormatoZ(palabra, 1992);
    return t;
}

using fx::j4t::Grupo;

} // namespace

// The file must be loaded before the catalogue is walked, since the walk asks it which codes it
// carries. A first pass gathers and counts them, because the table is created with its final page
// and variable counts; a second pass fills the pages.
TFileGenJ4t::TFileGenJ4t(const std::string& ruta) : TFileGenFormato(std::make_unique<TFileJ4t>(0, ruta)) {
    fichero_->CargarFichero(ruta);
    for (auto& c : codigos_)
        c.fill(-1);
    for (int k = 0; k < kClases; ++k) {
        const auto& clase = fx::j4t::DameClase(k);
        for (int c = clase.primero; c <= clase.ultimo; ++c)
            if (fichero_->DameCampoCodigo(c) != -1) {
                // Present codes are packed without gaps: if the file has 4, 5 and 7 but not 6,
                // kind 0 holds 4, 5, 7 and code 7 is variable 2.
                codigos_[size_t(k)][size_t(tamanos_[size_t(k)]++)] = c;
                ++variables_;
            }
        if (tamanos_[size_t(k)] > 0) {
            // Kinds are added in ascending order, so the index in clases_ is the page number.
            clases_.push_back(k);
            ++paginas_;
        }
    }
    const std::string nombre = ruta + "-" + std::to_string(fichero_->DameTag());
    tabla.Create(paginas_, variables_, nombre.c_str());
    for (int j = 0; j < paginas_; ++j) {
        const int k = clases_[size_t(j)];
        TPagina pagina(tamanos_[size_t(k)], 3, texto(30001 + k).c_str());
        for (int v = 0; v < tamanos_[size_t(k)]; ++v) {
            const int c = codigos_[size_t(k)][size_t(v)];
            TVariable* variable = pagina.ObtVariable(v);
            // The name follows the code's place in the kind, not v, so a missing code does not
            // shift the names after it. In the example above, code 7 is variable 2 but takes the
            // name of position 3.
            variable->ModNombrevar(texto(fx::j4t::NombreVariable(k, c - fx::j4t::DameClase(k).primero)).c_str());
            variable->ValorVar = c;
        }
        tabla.ModPagina(&pagina, j);
    }
    milisegundos_ = fx::j4t::Espaciar(*fichero_->DameCabecera(), fichero_->DameRegistros()).milisegundos;
}

TFileGenJ4t::~TFileGenJ4t() = default;

// Recomputes the milliseconds alone; the pages and codes stay as the constructor left them.
void TFileGenJ4t::Renovar() {
    milisegundos_ = fx::j4t::Espaciar(*fichero_->DameCabecera(), fichero_->DameRegistros()).milisegundos;
}

int TFileGenJ4t::ClasePagina(int pagina) const {
    return pagina >= 0 && pagina < paginas_ ? clases_[size_t(pagina)] : -1;
}

// Inverse of ClasePagina: the page of a kind, or -1 when the file has no variable of it.
int TFileGenJ4t::PaginaRelativa(int clase) const {
    const auto i = std::find(clases_.begin(), clases_.end(), clase);
    return i == clases_.end() ? -1 : int(i - clases_.begin());
}

// The first record speaks for the whole file, so the result fits every value only while all
// records share one scale code. A file without records gives 0; sP follows the same rule.
int TFileGenJ4t::sI() const {
    const auto& r = fichero_->DameRegistros();
    return r.empty() ? 0 : r.front().EscalaCorriente();
}

int TFileGenJ4t::sP() const {
    const auto& r = fichero_->DameRegistros();
    return r.empty() ? 0 : r.front().EscalaPotencia();
}

void TFileGenJ4t::LeerValores(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado || pagina >= paginas_)
        return;
    const int c = DameCodigoVariable(pagina, propiedad);
    const int k = fichero_->DamePosicionCodigo(c);
    const auto& registros = fichero_->DameRegistros();
    // A code that the file does not carry still yields one value per record, each of them
    // VALOR_INEXISTENTE.
    std::vector<double> v(registros.size(), VALOR_INEXISTENTE);
    if (k >= 0) {
        const Grupo g = fx::j4t::GrupoDeCodigo(c);
        double factor = 1;
        // Power factors and codes 66 to 80 are stored in hundredths; frequencies and codes 63 to
        // 65 in tenths.
        if (g == Grupo::Factor || (c >= 66 && c <= 80))
            factor = 0.01;
        else if (g == Grupo::Frecuencia || (c >= 63 && c <= 65))
            factor = 0.1;
        const Ajustes a = fx::analyser::LeerAjustes(fx::analyser::Conjunto::Aparente);
        int u = 0, e = 0;
        // The exponent e is zero when the chosen unit is the one the values are stored in: choice
        // 3 for voltages, sI() + 2 for currents and sP() + 3 for powers and energies. With sP() =
        // 1 and UNIDADW = 3, e is 1.
        switch (g) {
        case Grupo::Tension: u = a.UNIDADV, e = 3 - u; break;
        case Grupo::Corriente: u = a.UNIDADA, e = sI() + 2 - u; break;
        case Grupo::Activa: u = a.UNIDADW, e = sP() + 3 - u; break;
        case Grupo::Reactiva: u = a.UNIDADVAR, e = sP() + 3 - u; break;
        case Grupo::Aparente: u = a.UNIDADVA, e = sP() + 3 - u; break;
        case Grupo::Energia: u = a.UNIDADWH, e = sP() + 3 - u; break;
        case Grupo::EnergiaReactiva: u = a.UNIDADVARH, e = sP() + 3 - u; break;
        default: break;
        }
        // Choice 0 means no choice and leaves the values at the file's own scale.
        if (u > 0)
            factor *= fx::analyser::PotenciaMil(e);
        for (size_t i = 0; i < registros.size(); ++i)
            v[i] = registros[i].DameValor(k) * factor;
    }
    // An empty vector may give a null data pointer, so a file without records passes this address
    // with a count of 0.
    static const double vacio = 0;
    resultado->EntrarValor(v.empty() ? &vacio : v.data(), 8, int(v.size()), TIPO_DOBLE);
}

void TFileGenJ4t::LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const int c = DameCodigoVariable(pagina, propiedad);
    const int medida = fx::j4t::MedidaDeCodigo(c);
    // Element 1 marks the measurement codes of the power factor kinds 18 to 20. The last two
    // elements are the phase and the measurement code, both -1 for an unknown code.
    const int32_t d[13] = {0, medida >= 37130 && medida <= 37153 ? 1 : 0, fichero_->DamePeriodo(), 0, 0, 0, 0, 0, 0,
                           -1, 0, fx::j4t::FaseDeCodigo(c), medida};
    resultado->EntrarValor(d, 4, 13, TIPO_ENTERO);
}

void TFileGenJ4t::LeerUnidades(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    // The kind decides the unit, except in the energy kinds, where the code separates reactive
    // from active. Power factors (18 to 20) and an invalid page match no branch and give an empty
    // text.
    const Ajustes a = fx::analyser::LeerAjustes(fx::analyser::Conjunto::Aparente);
    const int k = ClasePagina(pagina);
    const int c = DameCodigoVariable(pagina, propiedad);
    std::string s;
    if ((k >= 0 && k <= 5) || k == 28)
        s = UnidadTension(a).texto;
    else if ((k >= 6 && k <= 8) || k == 36)
        s = UnidadCorriente(a).texto;
    else if (k >= 9 && k <= 11)
        s = UnidadPotencia(a).texto;
    else if (k >= 12 && k <= 17)
        s = UnidadPotenciaReactiva(a).texto;
    else if (k >= 24 && k <= 26)
        s = UnidadPotenciaAparente(a).texto;
    else if (k == 27 || k == 35)
        s = c >= 48 && c <= 51 ? UnidadEnergiaReactiva(a).texto : UnidadEnergiaActiva(a).texto;
    else if (k >= 21 && k <= 23)
        s = texto(fx::analyser::kTextoHercios);
    else if (k == 29)
        s = texto(50559);
    else if (k >= 30 && k <= 34)
        s = texto(50583 + k - 30);
    // The length counts the terminating zero, so an empty unit is still one byte long.
    resultado->EntrarValor(s.c_str(), 1, int(s.size()) + 1, TIPO_TEXTO);
}

void TFileGenJ4t::LeerTiempos(int, int, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const auto& registros = fichero_->DameRegistros();
    std::vector<TTiempo> t;
    t.reserve(registros.size());
    for (size_t i = 0; i < registros.size(); ++i) {
        t.push_back(tiempo(registros[i].Tiempo));
        // The packed time word and the milliseconds come from separate sources; a record beyond
        // the end of milisegundos_ keeps the time as unpacked.
        if (i < milisegundos_.size())
            t.back().Milisegundo = milisegundos_[i];
    }
    static const TTiempo vacio;
    resultado->EntrarValor(t.empty() ? &vacio : t.data(), 14, int(t.size()), TIPO_TIEMPO);
}

// Gives the times of the first and last records, from their packed words alone. Without records
// the result is left untouched, as there is no front or back to read.
void TFileGenJ4t::LeerIntervalos(int, int, TValorMultiple* resultado) {
    const auto& registros = fichero_->DameRegistros();
    if (!resultado || registros.empty())
        return;
    const TTiempo t[2] = {tiempo(registros.front().Tiempo), tiempo(registros.back().Tiempo)};
    resultado->EntrarValor(t, 14, 2, TIPO_TIEMPO);
}

void TFileGenJ4t::LeerDecimales(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const Ajustes a = fx::analyser::LeerAjustes(fx::analyser::Conjunto::Aparente);
    const int c = DameCodigoVariable(pagina, propiedad);
    int32_t d = 0;
    // A decimals setting D wins over everything and is stored one higher than its meaning, so 1
    // asks for no decimals and 0 for the default. The default is propio without a unit choice and
    // conEleccion with one.
    auto elegir = [](int u, int D, int propio, int conEleccion) {
        return D != 0 ? D - 1 : u == 0 ? propio : conEleccion;
    };
    switch (fx::j4t::GrupoDeCodigo(c)) {
    // The formulas mirror the exponents in LeerValores, three decimals per step: UNIDADV = 4 gives
    // e = -1 there and 3 decimals here.
    case Grupo::Tension: d = elegir(a.UNIDADV, a.DECIMALESV, 0, 3 * (a.UNIDADV - 3)); break;
    case Grupo::Corriente: d = elegir(a.UNIDADA, a.DECIMALESA, 0, 3 * (a.UNIDADA - sI() - 2)); break;
    case Grupo::Activa: d = elegir(a.UNIDADW, a.DECIMALESW, 0, 3 * (a.UNIDADW - sP() - 3)); break;
    case Grupo::Reactiva: d = elegir(a.UNIDADVAR, a.DECIMALESVAR, 0, 3 * (a.UNIDADVAR - sP() - 3)); break;
    case Grupo::Aparente: d = elegir(a.UNIDADVA, a.DECIMALESVA, 0, 3 * (a.UNIDADVA - sP() - 3)); break;
    // Energies start from three decimals, so with sP() = 0 a UNIDADWH of 4 gives 6.
    case Grupo::Energia: d = elegir(a.UNIDADWH, a.DECIMALESWH, 3, 3 * (a.UNIDADWH - sP() - 3) + 3); break;
    case Grupo::EnergiaReactiva:
        d = elegir(a.UNIDADVARH, a.DECIMALESVARH, 3, 3 * (a.UNIDADVARH - sP() - 3) + 3);
        break;
    case Grupo::Factor:
    case Grupo::Flicker: d = 2; break;
    case Grupo::Frecuencia: d = 1; break;
    case Grupo::Ninguno: break;
    }
    resultado->EntrarValor(&d, 4, 1, TIPO_ENTERO);
}

// Without a valid choice the text is that of choice 3, the one for which LeerValores applies no
// scaling.
TFileGenJ4t::Unidad TFileGenJ4t::UnidadTension(const Ajustes& a) const {
    return {texto(a.UNIDADV >= 1 && a.UNIDADV <= 5 ? fx::analyser::kTextosTension + a.UNIDADV - 1
                                                   : fx::analyser::kTextosTension + 2),
            2};
}

TFileGenJ4t::Unidad TFileGenJ4t::UnidadCorriente(const Ajustes& a) const {
    static constexpr int kDecimales[5] = {1, 3, 2, 1, 1};
    const int u = a.UNIDADA;
    if (u >= 1 && u <= 5)
        return {texto(fx::analyser::kTextosCorriente + u - 1), kDecimales[u - 1]};
    // Without a choice the unit follows the file's scale: code 0 takes the text and decimals of
    // choice 2, and code 1 those of choice 3, matching the zero exponents in LeerValores. Any
    // other code has no text.
    const int s = sI();
    if (s == 0 || s == 1)
        return {texto(fx::analyser::kTextosCorriente + 1 + s), 3 - s};
    return {"", 1};
}

// Shared by the powers and energies, whose five unit texts follow each other from primerTexto.
// Without a choice, scale code s stands for choice s + 3: code 1 takes the fourth text and 3
// decimals.
TFileGenJ4t::Unidad TFileGenJ4t::unidadDePotencia(int primerTexto, int u) const {
    static constexpr int kDecimales[5] = {1, 1, 2, 3, 3};
    if (u >= 1 && u <= 5)
        return {texto(primerTexto + u - 1), kDecimales[u - 1]};
    const int s = sP();
    if (s >= 0 && s <= 2)
        return {texto(primerTexto + 2 + s), kDecimales[2 + s]};
    return {"", 1};
}

TFileGenJ4t::Unidad TFileGenJ4t::UnidadPotencia(const Ajustes& a) const {
    return unidadDePotencia(fx::analyser::kTextosPotencia, a.UNIDADW);
}
TFileGenJ4t::Unidad TFileGenJ4t::UnidadPotenciaReactiva(const Ajustes& a) const {
    return unidadDePotencia(fx::analyser::kTextosReactiva, a.UNIDADVAR);
}
TFileGenJ4t::Unidad TFileGenJ4t::UnidadPotenciaAparente(const Ajustes& a) const {
    return unidadDePotencia(fx::analyser::kTextosAparente, a.UNIDADVA);
}
TFileGenJ4t::Unidad TFileGenJ4t::UnidadEnergiaActiva(const Ajustes& a) const {
    return unidadDePotencia(fx::analyser::kTextosEnergia, a.UNIDADWH);
}
TFileGenJ4t::Unidad TFileGenJ4t::UnidadEnergiaReactiva(const Ajustes& a) const {
    return unidadDePotencia(fx::analyser::kTextosEnergiaReactiva, a.UNIDADVARH);
}

// Maps kind p and place q in it to the page and variable of this file, undoing the packing of the
// constructor. If kind 0 has only codes 4, 5 and 7, q = 3 gives variable 2, while q = 2 gives the
// page with variable -1. An absent or invalid kind gives -1 for both.
void TFileGenJ4t::Transformar(int p, int q, TValorMultiple* resultado) const {
    if (!resultado)
        return;
    int32_t par[2] = {-1, -1};
    if (p >= 0 && p < kClases && tamanos_[size_t(p)] > 0) {
        par[0] = PaginaRelativa(p);
        const int c = fx::j4t::DameClase(p).primero + q;
        for (int v = 0; v < tamanos_[size_t(p)]; ++v)
            if (codigos_[size_t(p)][size_t(v)] == c) {
                par[1] = v;
                break;
            }
    }
    resultado->EntrarValor(par, 4, 2, TIPO_ENTERO);
}


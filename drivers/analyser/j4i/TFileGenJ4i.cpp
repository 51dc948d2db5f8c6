#include "drivers/analyser/j4i/TFileGenJ4i.h"

#include "drivers/analyser/j4i/TArmonicos.h"
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "drivers/analyser/j4i/textos.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <algorithm>
#include <array>

using fx::analyser::Ajustes;

namespace {

constexpr int kPosiciones = 64;

struct Pagina {
    int variables;
    int primerNombre;                // string of the first variable's name
    std::array<int, 8> codigos;      // record field of each variable
    std::array<int, 8> fases;
    int primeraMedida;               // measurement code of the first variable (the next ones follow)
};

// The twelve standard pages and the Harmonics page; the current page's fifth variable (the neutral current) is
// published only when the file carries it.
constexpr Pagina kDefinicion[TFileGenJ4i::kPaginas] = {
    {4, 31003, {10, 11, 12, 13}, {0, 1, 2, -1}, 37004},
    {3, 31007, {14, 15, 16}, {0, 1, 2}, 37012},
    {3, 31010, {17, 18, 19}, {0, 1, 2}, 37020},
    {5, 31013, {20, 21, 22, 23, 53}, {0, 1, 2, -1, -1}, 37045},
    {3, 31017, {24, 25, 26}, {0, 1, 2}, 37049},
    {3, 31020, {27, 28, 29}, {0, 1, 2}, 37053},
    {8, 31023, {30, 30, 31, 31, 32, 32, 33, 33}, {0, 0, 1, 1, 2, 2, -1, -1}, 37057},
    {8, 31031, {34, 34, 35, 35, 36, 36, 37, 37}, {0, 0, 1, 1, 2, 2, -1, -1}, 37081},
    {8, 31039, {38, 38, 39, 39, 40, 40, 41, 41}, {0, 0, 1, 1, 2, 2, -1, -1}, 37105},
    {8, 31047, {42, 42, 43, 43, 44, 44, 45, 45}, {0, 0, 1, 1, 2, 2, -1, -1}, 37130},
    {6, 31055, {46, 46, 48, 48, 50, 50}, {-1, -1, -1, -1, -1, -1}, 37176},
    {1, 31061, {52}, {-1}, 37154},
    {4, 31062, {1000, 1001, 1002, 1003}, {-1, -1, -1, -1}, 37267},
};
constexpr int kNombreNeutro = 31066;
constexpr int kMedidaNeutro = 37281;

const fx::strings::Table& textos() { return fx::harmonix::textos(); }

void entrarDobles(TValorMultiple& r, const std::vector<double>& v) {
    static const double vacio = 0;
    r.EntrarValor(v.empty() ? &vacio : v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
}

void entrarTexto(TValorMultiple& r, const std::string& s, bool terminador) {
    r.EntrarValor(s.c_str(), 1, static_cast<int>(s.size()) + (terminador ? 1 : 0), TIPO_TEXTO);
}

void entrarEnteros(TValorMultiple& r, const std::vector<int32_t>& v) {
    r.EntrarValor(v.data(), 4, static_cast<int>(v.size()), TIPO_ENTERO);
}

// The value of a field as a double; the no-value answer when the record has no such field.
double campo(const TFileJ4i& f, int registro, int tipo) {
    TValor v;
    f.ObtValor(registro, tipo, &v);
    return v.DameDouble(0);
}

} // namespace

TFileGenJ4i::TFileGenJ4i(const std::string& ruta) : fichero_(std::make_unique<TFileJ4i>(0, ruta)) {
    fichero_->CargarFichero(ruta);
    armonicos_ = std::make_unique<TArmonicos>(*fichero_);
    const std::string nombre = ruta + "-" + std::to_string(fichero_->DameTag());
    tabla.Create(kPaginas, 64, nombre.c_str());
    const auto& t = textos();
    for (int p = 0; p < kPaginas; ++p) {
        const Pagina& d = kDefinicion[p];
        const int n = p == 3 && !fichero_->TieneNeutro() ? 4 : d.variables;
        TPagina pagina(n, 3, t.load(30001 + p, 59).c_str());
        for (int v = 0; v < n; ++v) {
            TVariable* variable = pagina.ObtVariable(v);
            variable->ModNombrevar(t.load(p == 3 && v == 4 ? kNombreNeutro : d.primerNombre + v, 59).c_str());
            variable->ValorVar = d.codigos[size_t(v)];
        }
        tabla.ModPagina(&pagina, p);
    }
}

TFileGenJ4i::~TFileGenJ4i() = default;

TFileMem* TFileGenJ4i::DameFichero() { return fichero_.get(); }

TFileMem* TFileGenJ4i::ModFichero(TFileMem* fichero) {
    if (auto* j4i = dynamic_cast<TFileJ4i*>(fichero))
        fichero_.reset(j4i);
    else
        delete fichero;
    return fichero_.get();
}

int TFileGenJ4i::DameFase(int pagina, int posicion) {
    if (posicion >= 1000)
        posicion = 0;
    if (pagina < 0 || pagina >= kPaginas || posicion < 0 || posicion >= kPosiciones)
        return -1;
    const Pagina& d = kDefinicion[pagina];
    return posicion < d.variables ? d.fases[size_t(posicion)] : 0;
}

int TFileGenJ4i::DameCodigoMedida(int pagina, int posicion) {
    if (posicion >= 1000)
        posicion = 0;
    if (pagina < 0 || pagina >= kPaginas || posicion < 0 || posicion >= kPosiciones)
        return -1;
    const Pagina& d = kDefinicion[pagina];
    if (posicion >= d.variables)
        return 0;
    return pagina == 3 && posicion == 4 ? kMedidaNeutro : d.primeraMedida + posicion;
}

int TFileGenJ4i::S() const {
    const TRegJ4i* r = fichero_->DameRegistro(0);
    return r ? r->EscalaCorriente() : 0;
}

int TFileGenJ4i::P() const {
    const TRegJ4i* r = fichero_->DameRegistro(0);
    return r ? r->EscalaPotencia() : 0;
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

double TFileGenJ4i::escalaTension(const Ajustes& a) const {
    return a.UNIDADV > 0 ? fx::analyser::PotenciaMil(3 - a.UNIDADV) : 1;
}

double TFileGenJ4i::escalaCorriente(const Ajustes& a) const {
    return a.UNIDADA > 0 ? fx::analyser::PotenciaMil(S() - a.UNIDADA + 2) : 1;
}

double TFileGenJ4i::escala(int f, const Ajustes& a) const {
    auto por = [&](int eleccion) { return eleccion > 0 ? fx::analyser::PotenciaMil(Pprima() - eleccion) : 1.0; };
    if (f >= 10 && f <= 19)
        return escalaTension(a);
    if ((f >= 20 && f <= 29) || (f == 53 && fichero_->TieneNeutro()))
        return escalaCorriente(a);
    if (f >= 30 && f <= 33)
        return por(a.UNIDADW);
    if (f >= 34 && f <= 41)
        return por(a.UNIDADVAR);
    if (f == 46 || f == 47)
        return por(a.UNIDADWH);
    if (f >= 48 && f <= 51)
        return por(a.UNIDADVARH);
    return 1;
}

// One value per time of pages 0-11: a record of the other direction places 0.0, or nothing when it is the other
// half of a pair.
void TFileGenJ4i::serieNormal(int f, int s, const Ajustes& a, std::vector<double>& v) const {
    const auto& registros = fichero_->DameRegistros();
    const double factor = f >= 42 && f <= 45 ? 0.01 : f == 52 ? 0.1 : 1;
    const bool porSentido = f >= 30 && f <= 45;
    for (size_t i = 0; i < registros.size(); ++i) {
        const TRegJ4i& r = registros[i];
        const bool b0 = r.Negativo(), b1 = r.Emparejado();
        if (!porSentido) {
            if (!(b0 && b1))
                v.push_back(campo(*fichero_, int(i), f) * factor);
        } else if (int(b0) == s) {
            v.push_back(campo(*fichero_, int(i), f) * factor);
        } else if (!b1) {
            v.push_back(0.0);
        }
    }
    const double k = escala(f, a);
    for (double& x : v)
        x *= k;
}

// As serieNormal, but a record of the other direction repeats the last counter value.
void TFileGenJ4i::serieEnergia(int f, int s, const Ajustes& a, std::vector<double>& v) const {
    const auto& registros = fichero_->DameRegistros();
    double ultimo = 0;
    for (size_t i = 0; i < registros.size(); ++i) {
        const TRegJ4i& r = registros[i];
        const bool b0 = r.Negativo(), b1 = r.Emparejado();
        if (int(b0) == s) {
            ultimo = campo(*fichero_, int(i), f) + campo(*fichero_, int(i), f + 1) * 0.001;
            v.push_back(ultimo);
        } else if (!b1) {
            v.push_back(ultimo);
        }
    }
    const double k = escala(f, a);
    for (double& x : v)
        x *= k;
}

void TFileGenJ4i::serieDerivada(int posicion, std::vector<double>& v) const {
    const TArmonicos& h = *armonicos_;
    const auto& registros = fichero_->DameRegistros();
    const int grupo = posicion / 1000, k = posicion % 1000;
    if (grupo == 4) {
        if (k > 1)
            return;
        const Ajustes a = fx::analyser::LeerAjustes();
        const double e = k == 0 ? escalaTension(a) : escalaCorriente(a);
        for (int r = 0; r < h.NumeroRegistros; ++r) {
            if (registros[size_t(r)].Negativo())
                continue;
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
            const size_t m = size_t(h.DamePrimerArmonico(r));
            for (int o = 2; o < h.DameNumeroArmonicos(r); ++o)
                v.push_back((*s)[m + size_t(o)]);
        }
        return;
    }
    const std::vector<double>* s = nullptr;
    double e = 1;
    switch (grupo) {
    case 2: s = h.DameFaseFundamental(k); break;
    case 3:
    case 7: {
        const Ajustes a = fx::analyser::LeerAjustes();
        s = grupo == 3 ? h.DameFundamental(k) : h.DameEficaz(k);
        e = k < 3 ? escalaTension(a) : escalaCorriente(a);
        break;
    }
    case 6:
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
        const int s = (f >= 30 && f <= 51) || f > 54 ? (propiedad & 1) : 0;
        const Ajustes a = fx::analyser::LeerAjustes();
        if ((f >= 46 && f <= 51) || f > 54)
            serieEnergia(f, s, a, v);
        else
            serieNormal(f, s, a, v);
        v.resize(std::max(v.size(), fichero_->DameRegistros().size()), 0.0);
    } else if (propiedad >= 2000 && propiedad < 9100) {
        serieDerivada(propiedad, v);
    } else {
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
    entrarEnteros(*resultado, {pagina == kPaginaArmonicos && propiedad > 0 ? 1 : 0, segundo,
                               fichero_->DamePeriodoMaximo(), 0, 0, 0, 0, 0, 0, -1, 0, DameFase(pagina, propiedad),
                               DameCodigoMedida(pagina, propiedad)});
}

void TFileGenJ4i::LeerInfoRegistros(TValorMultiple* resultado) {
    if (!resultado)
        return;
    const std::vector<uint8_t> ceros(std::max<size_t>(fichero_->DameRegistros().size(), 1), 0);
    resultado->EntrarValor(ceros.data(), 1, static_cast<int>(fichero_->DameRegistros().size()), TIPO_TEXTO);
}

void TFileGenJ4i::LeerNombre(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const std::string& ruta = fichero_->DameNombre();
    const size_t barra = ruta.find_last_of("/\\");
    const std::string X = barra == std::string::npos ? ruta : ruta.substr(barra + 1);
    const auto& t = textos();
    std::string nombre;
    if (propiedad < 4000) {
        nombre = X + " (" + DameNombrePagina(pagina) + ": " + DameNombreVariable(pagina, propiedad) + ")";
    } else if (pagina == kPaginaArmonicos) {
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

namespace {
// The file unit's text (prefix 0 micro .. 4 mega, -1 none) and decimals of a choice 1-5.
int decimalesPotencia(int eleccion) { return eleccion <= 2 ? 1 : eleccion == 3 ? 2 : 3; }
} // namespace

TFileGenJ4i::Unidad TFileGenJ4i::UnidadTension(const Ajustes& a) const {
    return {fx::analyser::TextoUnidad(textos(), fx::analyser::kTextosTension, a.UNIDADV, 2), 2};
}

TFileGenJ4i::Unidad TFileGenJ4i::UnidadCorriente(const Ajustes& a) const {
    if (a.UNIDADA == 0) {
        const int s = S();
        const int propio = s == 0 ? 1 : s == 1 ? 2 : -1;
        return {fx::analyser::TextoUnidad(textos(), fx::analyser::kTextosCorriente, 0, propio),
                s == 0 ? 3 : s == 1 ? 2 : 1};
    }
    const int u = a.UNIDADA;
    return {fx::analyser::TextoUnidad(textos(), fx::analyser::kTextosCorriente, u, -1), u == 2 ? 3 : u == 3 ? 2 : 1};
}

namespace {
TFileGenJ4i::Unidad unidadPotencia(int primerTexto, int eleccion, int P) {
    if (eleccion == 0) {
        const int propio = P == 0 ? 2 : P == 1 ? 3 : P == 16 ? 4 : -1;
        return {fx::analyser::TextoUnidad(textos(), primerTexto, 0, propio), P == 0 ? 2 : propio < 0 ? 1 : 3};
    }
    return {fx::analyser::TextoUnidad(textos(), primerTexto, eleccion, -1), decimalesPotencia(eleccion)};
}
} // namespace

TFileGenJ4i::Unidad TFileGenJ4i::UnidadPotencia(const Ajustes& a) const {
    return unidadPotencia(fx::analyser::kTextosPotencia, a.UNIDADW, P());
}

TFileGenJ4i::Unidad TFileGenJ4i::UnidadPotenciaReactiva(const Ajustes& a) const {
    return unidadPotencia(fx::analyser::kTextosReactiva, a.UNIDADVAR, P());
}

TFileGenJ4i::Unidad TFileGenJ4i::UnidadEnergiaActiva(const Ajustes& a) const {
    return unidadPotencia(fx::analyser::kTextosEnergia, a.UNIDADWH, P());
}

TFileGenJ4i::Unidad TFileGenJ4i::UnidadEnergiaReactiva(const Ajustes& a) const {
    return unidadPotencia(fx::analyser::kTextosEnergiaReactiva, a.UNIDADVARH, P());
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
    switch (pagina) {
    case 0: case 1: case 2: texto = UnidadTension(a).texto; break;
    case 3: case 4: case 5: texto = UnidadCorriente(a).texto; break;
    case 6: texto = UnidadPotencia(a).texto; break;
    case 7: case 8: texto = UnidadPotenciaReactiva(a).texto; break;
    case 10:
        if (propiedad == 0 || propiedad == 1)
            texto = UnidadEnergiaActiva(a).texto;
        else if (propiedad >= 2 && propiedad <= 5)
            texto = UnidadEnergiaReactiva(a).texto;
        break;
    case 11: texto = textos().text(fx::analyser::kTextoHercios); break;
    case kPaginaArmonicos:
        if (propiedad == 6000)
            texto = UnidadDistorsionTension(a).texto;
        else if (propiedad == 6001)
            texto = UnidadDistorsionCorriente(a).texto;
        else if (propiedad % 10 == 0)
            texto = UnidadTension(a).texto;
        else if (propiedad % 10 == 1)
            texto = UnidadCorriente(a).texto;
        break;
    default: break;
    }
    entrarTexto(*resultado, texto, true);
}

int TFileGenJ4i::decimales(int pagina, int p, const Ajustes& a) const {
    auto tension = [&] { return a.DECIMALESV ? a.DECIMALESV - 1 : a.UNIDADV == 0 ? 0 : a.UNIDADV * 3 - 9; };
    auto corriente = [&] { return a.DECIMALESA ? a.DECIMALESA - 1 : a.UNIDADA == 0 ? 0 : (a.UNIDADA - S() - 2) * 3; };
    auto potencia = [&](int eleccion, int decimalesFijados) {
        return decimalesFijados ? decimalesFijados - 1 : eleccion == 0 ? 0 : (eleccion - Pprima()) * 3;
    };
    auto energia = [&](int eleccion, int decimalesFijados) {
        return decimalesFijados ? decimalesFijados - 1 : eleccion == 0 ? 3 : (eleccion - Pprima()) * 3 + 3;
    };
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
    case kPaginaArmonicos:
        if (p == 4000 || (p >= 3000 && p <= 3002) || (p >= 7000 && p <= 7002))
            return tension();
        if (p == 4001 || (p >= 3003 && p <= 3005) || (p >= 7003 && p <= 7005))
            return corriente();
        if (p >= 5000 && p <= 5005)
            return 3;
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
    static const TTiempo vacio;
    resultado->EntrarValor(t.empty() ? &vacio : t.data(), 14, static_cast<int>(t.size()), TIPO_TIEMPO);
}

void TFileGenJ4i::LeerIntervalos(int pagina, int propiedad, TValorMultiple* resultado) {
    const auto& registros = fichero_->DameRegistros();
    if (!resultado || registros.empty())
        return;
    const TArmonicos& h = *armonicos_;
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
        const double largo = propiedad == 0 ? 3.0 * h.DameNumeroMuestras(r) : h.DameNumeroArmonicos(r) - 2.0;
        v.push_back(inicio);
        v.push_back(inicio + largo - 1);
        inicio += largo;
    }
    entrarDobles(*resultado, v);
}

void TFileGenJ4i::LeerEtiquetas(int pagina, int propiedad, TValorMultiple* resultado) {
    if (pagina < kPaginas && ((propiedad >= 3000 && propiedad < 3100) || (propiedad >= 6000 && propiedad < 6100)))
        LeerValores(pagina, propiedad, resultado);
}

void TFileGenJ4i::LeerCabecera(TValorMultiple* resultado) const {
    if (resultado)
        fichero_->DameInfoCabecera(resultado);
}

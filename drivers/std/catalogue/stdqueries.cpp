// The queries of a loaded STD file: file kinds, record times, event values, maximum demand, wave-form points,
// transformer ratios, extra blocks and the header listing.
#include "drivers/std/catalogue/stdqueries.h"

#include "drivers/common/sinvalor.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/stdrecords.h"
#include "drivers/std/catalogue/stdtextos.h"
#include "drivers/std/series/stdunidades.h"
#include "drivers/std/reader/textos.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

using fx::filebase::kSinValor;

using namespace fx::stdfile;

namespace {

// The value readers used here give VALOR_INEXISTENTE for a value they cannot find, so test with
// this before doing arithmetic on what they return.
bool presente(double v) { return v != VALOR_INEXISTENTE; }

// Clamping in 64 bits first makes an oversized value stop at the int limit instead of wrapping:
// 3000000000 becomes 2147483647.
int aEntero(double x) { return static_cast<int>(std::clamp<int64_t>(aEntero64(x), INT_MIN, INT_MAX)); }

// A time that milliseconds can be added to (TTiempo leaves a time without milliseconds as it is).
TTiempo conMilisegundos(TTiempo t) {
    if (t.Milisegundo < 0)
        t.Milisegundo = 0;
    return t;
}

// TTiempo adds and subtracts through separate calls that take an int, so the sign picks the call
// and the magnitude is capped at INT_MAX milliseconds, about 24.8 days.
void moverMilesimas(TTiempo& t, int64_t ms) {
    const int n = static_cast<int>(std::clamp<int64_t>(ms < 0 ? -ms : ms, 0, INT_MAX));
    if (ms < 0)
        t.RestarMilesimas(n);
    else
        t.SumarMilesimas(n);
}

// One group of an extra block: its kind (0 before the start, 1 after it, 2 before the end, 3 after it) and its
// samples, clipped to the block.
struct GrupoExtra {
    int tipo;
    size_t cuenta;
    size_t offset;
};

// Each group starts with a 16-bit word whose top two bits are the kind and whose low 14 bits are
// the sample count; the samples follow, two bytes each. 0x8003 is a group of kind 2 with three
// samples, so the next group word lies 6 bytes after it. Groups come back in block order, which
// the sample and time readers both rely on.
std::vector<GrupoExtra> gruposExtra(std::span<const uint8_t> bloque) {
    std::vector<GrupoExtra> grupos;
    const size_t n = bloque.size();
    // The loop tests n > 4 before forming n - 4, because the sizes are unsigned and a shorter
    // block would wrap to a huge limit.
    size_t pos = 0;
    // The block ends with 4 bytes that belong to no group.
    while (n > 4 && pos < n - 4) {
        const uint16_t palabra = be16(bloque.data() + pos);
        pos += 2;
        // A count larger than the block is cut to the whole samples left up to its end: with n =
        // 20 and pos = 2, a stated count of 100 becomes 9. Readers can then use offset + 2 * j
        // without checking bounds again.
        const size_t cuenta = std::min<size_t>(palabra & 0x3FFF, (n - pos) / 2);
        grupos.push_back({palabra >> 14, cuenta, pos});
        pos += 2 * cuenta;
    }
    return grupos;
}

void entrarTexto(TValorMultiple& r, const std::string& s) {
    r.EntrarValor(s.data(), 1, static_cast<int>(s.size()), TIPO_TEXTO);
}

// The buffer holds 63 characters and a terminator; snprintf cuts anything longer, so keep the
// formats short.
std::string formato(const char* f, int a, int b, int c) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, f, a, b, c);
    return buffer;
}

std::string texto(int id) { return fx::rekord::textos().text(id); }

} // namespace

namespace fx::stdfile {

// A setting that is missing and a key that cannot be opened both read as 0, so callers cannot tell
// them from a stored 0.
int32_t LeerAjuste(const char* nombre) {
    auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    return clave ? clave.dword(nombre, 0) : 0;
}

// Builds two direct tables from code to descriptor index, with -1 for absent, so that later
// lookups need no search through the descriptors.
IndiceCodigos::IndiceCodigos(const TCabSTD& cabecera) : codigos_(4096, -1), arrays_(256, -1) {
    const int n = cabecera.DameNumeroDescriptoresRegistro();
    for (int i = 0; i < n; ++i) {
        const uint16_t d = static_cast<uint16_t>(cabecera.DameDescriptorRegistro(i));
        // Short arrays are told apart by their sub-code, so they go in a table of their own and
        // are not found through Codigo(). When a code or sub-code repeats, the first descriptor
        // keeps the entry.
        int32_t& indice = tipoDe(d) == kArrayCorto ? arrays_[subcodigoDe(d)] : codigos_[codigoDe(d)];
        if (indice < 0)
            indice = i;
    }
}

// Any int may be passed: a code outside the table gives the same -1 as one the file does not have.
int IndiceCodigos::Codigo(int codigo) const {
    return codigo >= 0 && static_cast<size_t>(codigo) < codigos_.size() ? codigos_[codigo] : -1;
}

int IndiceCodigos::Array(int subcodigo) const {
    return subcodigo >= 0 && static_cast<size_t>(subcodigo) < arrays_.size() ? arrays_[subcodigo] : -1;
}

// Moves an exponent up to the next multiple of three within -6 to 6: -4 becomes -3, -1 becomes 0
// and 4 becomes 6. Anything below -6 is raised to -6, while values above 6 pass unchanged, even 7.
int AjustarExponente(int e) {
    if (e < -6)
        return -6;
    switch (e) {
    case -5: case -4: return -3;
    case -2: case -1: return 0;
    case 1: case 2: return 3;
    case 4: case 5: return 6;
    default: return e;
    }
}

// The order of the tests matters: codes 379 to 381 depend on the out-of-limits option alone, so
// even a detailed listing hides them when it is off. Every other code is shown in a detailed
// listing, and the table applies only to the short one.
bool OcultarValorCabecera(int codigo, bool detallado, bool fueraDeLimites) {
    if (codigo >= 379 && codigo <= 381)
        return !fueraDeLimites;
    if (detallado)
        return false;
    struct Tramo {
        int desde, hasta;
    };
    // Both ends of a range are included; a single code is written with equal ends.
    static constexpr Tramo kTecnicos[] = {{300, 300}, {307, 307}, {319, 322}, {362, 376}, {386, 388}, {391, 393},
                                          {426, 426}, {466, 472}, {475, 475}, {479, 480}, {489, 489}, {492, 494},
                                          {824, 824}, {1024, 1024}};
    for (const Tramo& t : kTecnicos)
        if (codigo >= t.desde && codigo <= t.hasta)
            return true;
    return false;
}

// Works in two stages. The first switch goes by storage type and returns at once for bytes,
// floating values and character arrays; only 16-bit and 32-bit integers go on to the second
// switch, which formats by header code. A null pointer, an empty value or an unlisted type gives
// an empty string.
std::string FormatearValorCabecera(const TValor& valor, int codigo, int anyoBase) {
    const auto* p = static_cast<const uint8_t*>(valor.DamePuntero());
    int tamanyo = 0, numero = 0;
    valor.DameTamanyo(&tamanyo, &numero);
    if (!p || numero < 1)
        return {};
    auto siNo = [](int64_t v) { return texto(v == 0 ? 1391 : 1390); };
    auto fecha = [](int64_t v) { return texto(v == 0 ? 51117 : 51118); };

    int64_t v = 0;
    int ancho = 0;
    switch (valor.DameTipo()) {
    // The bytes are copied because p need not be aligned for the wider type. The width is kept in
    // ancho because codes 308 to 310 mean different things in two and in four bytes.
    case TIPO_ENTERO: { int32_t x; std::memcpy(&x, p, 4); v = x; ancho = 4; break; }
    case TIPO_ENTERO_SIN_SIGNO: { uint32_t x; std::memcpy(&x, p, 4); v = x; ancho = 4; break; }
    case TIPO_CORTO: { int16_t x; std::memcpy(&x, p, 2); v = x; ancho = 2; break; }
    case TIPO_CORTO_SIN_SIGNO: { uint16_t x; std::memcpy(&x, p, 2); v = x; ancho = 2; break; }
    case TIPO_TEXTO: // a signed byte
    case TIPO_BYTE: {
        const int64_t b = valor.DameTipo() == TIPO_TEXTO ? int64_t(int8_t(p[0])) : int64_t(p[0]);
        if (codigo == 378 || codigo == 379 || codigo == 390)
            return siNo(b);
        if (codigo == 389)
            return fecha(b);
        return fx::numbers::formatInt(b);
    }
    case TIPO_FLOTANTE:
    case TIPO_DOBLE:
        return fx::numbers::formatFixed(valor.DameDouble(0), 1);
    case TIPO_ARRAY_CARACTER: {
        const size_t n = static_cast<size_t>(numero);
        // The text ends at its first zero byte, or at the full length when the array has no
        // terminator.
        const size_t largo = std::find(p, p + n, uint8_t(0)) - p;
        return std::string(reinterpret_cast<const char*>(p), largo);
    }
    default:
        return {};
    }

    switch (codigo) {
    case 302:
        // Integer division drops the last digit: 127 is listed as 12.
        return fx::numbers::formatInt(v / 10);
    case 304:
    case 325:
        // Values under 100 are turned into their difference from 100, and the others stay: 30
        // gives 70, 130 gives 130.
        return fx::numbers::formatInt(v < 100 ? 100 - v : v);
    case 308:
    case 309:
    case 310:
        // In four bytes these codes hold a packed time, unpacked with the base year; in two bytes
        // they hold plain seconds, so 3723 is listed as [01:02:03].
        if (ancho == 4) {
            const uint32_t palabra = static_cast<uint32_t>(v);
            const auto c = DescomprimirSystemTime(palabra, anyoBase);
            // A bit set at position 17 or higher means that the word also carries a date. The
            // bracket opened by the first format is closed by the second, so the two must stay
            // together.
            if (palabra >> 17)
                return formato("[%02d/%02d/%04d", c.day, c.month, c.year) +
                       formato(" %02d:%02d:%02d]", c.hour, c.minute, c.second);
            return formato("[%02d:%02d:%02d]", c.hour, c.minute, c.second);
        }
        return formato("[%02d:%02d:%02d]", int(v / 3600), int(v % 3600 / 60), int(v % 60));
    case 323:
        return texto(v == 0 ? 17000 : 17001);
    case 324:
        return texto(v == 0 ? 17002 : 17003);
    case 338: case 339: case 340: case 341: case 359: case 360: case 361: case 377: case 380: case 381:
        // These codes are stored in tenths: 1100 is listed as 110.0.
        return fx::numbers::formatFixed(double(v) * 0.1, 1);
    case 353:
        return texto(v == 0 ? 50501 : v == 1 ? 50502 : 50503);
    case 378:
    case 379:
    case 390:
        // Reached when the code is stored in 16 or 32 bits; the byte form has already been
        // answered in the first switch.
        return siNo(v);
    case 389:
        return fecha(v);
    default:
        return fx::numbers::formatInt(v);
    }
}

} // namespace fx::stdfile

// All five record codes must be there; one missing is enough for false.
bool TFileSTD::TieneCodigos1300() const {
    if (!cabecera_)
        return false;
    for (int c : {1300, 1450, 1600, 1650, 1700})
        if (!indice_.TieneCodigo(c))
            return false;
    return true;
}

// Extra blocks exist only in event files whose header code 489 is exactly 1. The extra-sample
// readers below all ask this first.
bool TFileSTD::TieneDatosExtra() const {
    if (!EsFicheroEventos())
        return false;
    const int i = cabecera_->BuscarCodigo(489);
    return i >= 0 && cabecera_->DameDouble(i) == 1;
}

// Uses the prebuilt index, so a repeated code reads its first descriptor. A record out of range
// and a code the file lacks both give VALOR_INEXISTENTE, which callers test with presente().
double TFileSTD::DameValorCodigo(int registro, int codigo) const {
    const int i = indice_.Codigo(codigo);
    return registro >= 0 && static_cast<size_t>(registro) < registros_.size() && i >= 0
               ? registros_.DameDouble(static_cast<size_t>(registro), i)
               : VALOR_INEXISTENTE;
}

uint32_t TFileSTD::DameTiempoRegistro(int registro) const {
    const auto r = Registro(registro);
    return r ? r->DameTiempo() : 0;
}

// An unknown record gives -1 here but 0 in DameTiempoRegistro, where 0 cannot be told from a
// stored time of zero.
int TFileSTD::DameMilisegundos(int registro) const {
    const auto r = Registro(registro);
    return r ? DameMilisegundos(*r) : -1;
}

// Splits the index space: 1001 to 1006 are the calculated event values 0 to 5, 1525 is the maximum
// demand text, and the rest goes to DameValorRegistro. An unknown record leaves destino as it was.
void TFileSTD::LeerValor(int registro, int indice, TValor& destino) const {
    if (!Registro(registro))
        return;
    if (indice >= 1001 && indice <= 1006) {
        // An event value that cannot be calculated is still entered, as kSinValor, so destino does
        // get a value in that case.
        const double v = CalcularValorEvento(registro, indice - 1001);
        destino.EntrarValor(&v, 8, 1, TIPO_DOBLE);
    } else if (indice == 1525) {
        const std::string t = TextoMaximaDemanda(registro);
        destino.EntrarValor(t.data(), 1, static_cast<int>(t.size()), TIPO_TEXTO);
    } else {
        DameValorRegistro(destino, registro, indice);
    }
}

// Index -2 asks for the recording period and is answered only when that is known. Other negative
// indices, and those past the record's values, leave destino untouched.
void TFileSTD::DameValorRegistro(TValor& destino, int registro, int indice) const {
    const auto r = Registro(registro);
    if (!r)
        return;
    if (indice == -2) {
        const int32_t periodo = DamePeriodo();
        if (periodo != Parametros::kPeriodoDesconocido)
            destino.EntrarValor(&periodo, 4, 1, TIPO_ENTERO);
    } else if (indice >= 0 && indice < r->DameNumeroValores()) {
        r->DameValor(indice, destino);
    }
}

// All results come from the event word, code 342: bits 12 to 15 are the phase counted from 0, bits
// 8 to 11 turn the duration negative when not zero, and bits 0 to 3 are the event type. For 0x1102
// that is phase 1, reported as 2, a negative duration and type 2. Without the word there is no
// result.
double TFileSTD::CalcularValorEvento(int registro, int tipo) const {
    const double palabra = DameValorCodigo(registro, 342);
    if (!presente(palabra))
        return kSinValor;
    const int64_t w = aEntero64(palabra);
    const int fase = static_cast<int>((w >> 12) & 0xF);
    const int suceso = static_cast<int>(w & 0xF);

    // The choice depends on whether the file has the first code at all. If it does but this record
    // holds no value for it, the alternative is not tried.
    auto tension = [&](int codigo, int alternativo) {
        return indice_.TieneCodigo(codigo) ? DameValorCodigo(registro, codigo)
                                           : DameValorCodigo(registro, alternativo);
    };
    // The reference is the header value for the event's phase, from code 363 on or, failing that,
    // from 386 on. A missing value or reference gives kSinValor.
    auto porcentaje = [&](double v) {
        int i = cabecera_->BuscarCodigo(363 + fase);
        if (i < 0)
            i = cabecera_->BuscarCodigo(386 + fase);
        if (!presente(v) || i < 0 || !presente(cabecera_->DameDouble(i)))
            return kSinValor;
        int64_t referencia = aEntero64(cabecera_->DameDouble(i));
        // A zero reference is replaced by 1 so that the division below stays defined.
        if (referencia == 0)
            referencia = 1;
        // Scaled before the division, so that a whole ratio such as 110 % comes out exact.
        const bool cuadrados = cabecera_->TieneCuadrados();
        // With squared quantities the factor is 100 squared, because the root is taken afterwards:
        // 12100 over 10000 gives q = 12100 and a result of 110. Without squares, 253 over 230
        // gives 110 directly.
        const double q = v * (cuadrados ? 10000.0 : 100.0) / static_cast<double>(referencia);
        // Negative ratios become 0 before the root, which would otherwise give NaN.
        if (q < 0)
            return 0.0;
        return cuadrados ? std::sqrt(q) : q;
    };

    switch (tipo) {
    case 0:
        // Event types 0 and 1 use codes 346 or 383; all higher types use 345 or 382.
        return porcentaje(suceso <= 1 ? tension(346, 383) : tension(345, 382));
    case 1: {
        const double frecuencia = DameValorCodigo(registro, 343);
        const double semiciclos = DameValorCodigo(registro, 344);
        if (!presente(frecuencia) || !presente(semiciclos) || frecuencia == 0)
            return kSinValor;
        // The frequency is in tenths of a hertz and the length in half cycles: 10 half cycles at
        // 500 give 10 / 100 * 1000 = 100 ms. DameTiemposExtra repeats this formula, so change both
        // together.
        const double ms = semiciclos / (frecuencia * 0.2) * 1000;
        return (w >> 8 & 0xF) != 0 ? -ms : ms;
    }
    case 2:
        return fase + 1;
    case 3:
        return porcentaje(tension(347, 384));
    case 4:
        return porcentaje(tension(348, 385));
    case 5:
        return suceso;
    default:
        return kSinValor;
    }
}

// Builds three groups, each closed by '|', and a final zero byte. A filled group has 11 bytes
// before its bar: the first slot in four bytes, low byte first, the digits '1' to '3' for the
// group and '0' to '2' for the source, the value in four bytes and a unit byte. A group whose
// first slot is 0 is just its bar. The binary parts may contain zeros or bars, so read by position
// and length, not up to a terminator.
std::string TFileSTD::TextoMaximaDemanda(int registro) const {
    std::string texto;
    const auto r = Registro(registro);
    int32_t ranuras[kRanurasMaximaDemanda];
    if (r && cabecera_ && r->DameMaximaDemanda(ranuras)) {
        LeerAjuste("UNIDADV"); // read as every unit read does, although the text needs no voltage
        const int unidadA = LeerAjuste("UNIDADA");
        const int unidadW = LeerAjuste("UNIDADW");
        auto entrar32 = [&texto](int32_t x) {
            const uint32_t u = static_cast<uint32_t>(x);
            for (int b = 0; b < 4; ++b)
                texto.push_back(static_cast<char>(u >> (8 * b) & 0xFF));
        };
        for (int g = 0; g < 3; ++g) {
            if (ranuras[g] != 0) {
                entrar32(ranuras[g]);
                texto.push_back(static_cast<char>('1' + g));
                int marca, unidad, exponente;
                int32_t valor;
                // The first non-zero power slot wins, 3 + g before 6 + g; if both are zero the
                // current slot 9 + g is used, even when it is zero too. With g = 1, slot 4 zero
                // and slot 7 filled, marca is 1 and the value comes from 3 + 3 + 1 = 7.
                if (ranuras[3 + g] != 0 || ranuras[6 + g] != 0) {
                    marca = ranuras[3 + g] != 0 ? 0 : 1;
                    valor = ranuras[3 + 3 * marca + g];
                    unidad = unidadW;
                    exponente = parametros_.exponentePotencia;
                } else {
                    marca = 2;
                    valor = ranuras[9 + g];
                    unidad = unidadA;
                    exponente = parametros_.exponenteCorriente;
                }
                double escala = 1;
                // Without a chosen unit or a known exponent the value is written as stored, with a
                // scale of 1.
                if (unidad > 0 && exponente != Parametros::kAusente)
                    escala = std::pow(10.0, PotenciaMostrada(exponente, unidad));
                texto.push_back(static_cast<char>('0' + marca));
                entrar32(aEntero(valor * escala));
                // A chosen unit is written as its power of ten, so 1 gives -6, 3 gives 0 and 4
                // gives 3. With unit 0 the low byte of the file's own exponent is written instead,
                // to go with the unscaled value.
                texto.push_back(static_cast<char>(unidad != 0 ? unidad * 3 - 9 : exponente & 0xFF));
            }
            texto.push_back('|');
        }
    } else {
        texto = "|||";
    }
    texto.push_back('\0');
    return texto;
}

namespace {
// The increase factor and exponent of fixed array s: voltage arrays 0-2 and 7-9, current 3-5 and 10-12,
// neutral current 6 and 13.
struct Escala {
    int32_t factor;
    int32_t exponente;
};
// The second seven arrays share the factors of the first seven: array 12 gives k = 5, so factor 5
// and the current exponent at index 1.
Escala escalaArray(const Parametros& p, int serie) {
    const int k = serie % 7;
    return {p.factores[k], p.exponentesIncremento[k < 3 ? 0 : k < 6 ? 1 : 2]};
}
double escalar(const Escala& e, int16_t punto) {
    // A factor of -1 stands for no factor, and the point stays raw. Otherwise 200 with factor 5
    // and exponent -1 gives 100.
    return e.factor == -1 ? punto : punto * double(e.factor) * std::pow(10.0, e.exponente);
}
} // namespace

// Decodes the whole array to return one point, so use LeerArmonicos when several points of a
// record are needed.
double TFileSTD::DameArmonico(int serie, int registro, int punto) const {
    const auto r = Registro(registro);
    if (!r || serie < 0 || serie >= kArraysFijos)
        return kSinValor;
    const std::vector<int16_t> puntos = r->DameArray(serie);
    if (punto < 0 || static_cast<size_t>(punto) >= puntos.size())
        return kSinValor;
    return escalar(escalaArray(parametros_, serie), puntos[static_cast<size_t>(punto)]);
}

std::vector<double> TFileSTD::DameArmonicos(int serie, int registro) const {
    const auto r = Registro(registro);
    if (!r || serie < 0 || serie >= kArraysFijos)
        return {};
    // A negative point count would become a huge size, hence the floor of 0. The vector is then
    // shrunk to the number of points really written.
    std::vector<double> salida(static_cast<size_t>(std::max(0, r->DamePuntosArray(serie))));
    salida.resize(LeerArmonicos(serie, registro, salida));
    return salida;
}

size_t TFileSTD::LeerArmonicos(int serie, int registro, std::span<double> destino) const {
    const auto r = Registro(registro);
    if (!r || serie < 0 || serie >= kArraysFijos)
        return 0;
    // The buffers keep their capacity from call to call, which spares allocations when many
    // records are read, and each thread has its own pair.
    thread_local std::vector<int16_t> puntos, palabras;
    if (!r->DameArray(serie, puntos, palabras))
        return 0;
    const Escala e = escalaArray(parametros_, serie);
    // Points that do not fit in destino are dropped, and elements past the returned count are left
    // as they were.
    const size_t n = std::min(puntos.size(), destino.size());
    if (e.factor == -1) {
        for (size_t i = 0; i < n; ++i)
            destino[i] = puntos[i];
    } else {
        // The product in the order escalar() forms it, so that every point keeps its last bit.
        const double potencia = std::pow(10.0, e.exponente);
        for (size_t i = 0; i < n; ++i)
            destino[i] = puntos[i] * double(e.factor) * potencia;
    }
    return n;
}

namespace {
// The default covers three cases alike: no header, no such code, and a code without a value.
double valorCabecera(const TCabSTD* c, int codigo, double porDefecto) {
    const int i = c ? c->BuscarCodigo(codigo) : -1;
    const double v = i >= 0 ? c->DameDouble(i) : VALOR_INEXISTENTE;
    return presente(v) ? v : porDefecto;
}
} // namespace

double TFileSTD::DamePrimarioTension() const { return valorCabecera(cabecera_.get(), 316, 1); }

// Code 317 takes precedence by being present: if it has no value the result is 1 and 377 is not
// consulted. Code 377 is in tenths, so 1100 gives 110, and its default of 10 also comes to 1.
double TFileSTD::DameSecundarioTension() const {
    if (cabecera_ && cabecera_->BuscarCodigo(317) >= 0)
        return valorCabecera(cabecera_.get(), 317, 1);
    if (cabecera_ && cabecera_->BuscarCodigo(377) >= 0)
        return valorCabecera(cabecera_.get(), 377, 10) / 10;
    return 1;
}

double TFileSTD::DamePrimarioCorriente() const { return valorCabecera(cabecera_.get(), 318, 1); }
double TFileSTD::DameSecundarioCorriente() const { return valorCabecera(cabecera_.get(), 319, 5); }
double TFileSTD::DamePrimarioNeutro() const { return valorCabecera(cabecera_.get(), 816, 1); }
double TFileSTD::DameSecundarioNeutro() const { return valorCabecera(cabecera_.get(), 824, 5); }

// Converts the nominal voltage to the primary side: 110 with exponent 0 and a 22000 / 110
// transformer gives 22000. A zero secondary gives 0 instead of a division by zero.
double TFileSTD::DameTensionNominal() const {
    const double secundario = DameSecundarioTension();
    if (secundario == 0)
        return 0;
    return std::pow(10.0, parametros_.exponenteTensionNominal) * DamePrimarioTension() * parametros_.tensionNominal /
           secundario;
}

// Counts the same clipped groups that DameMuestrasExtra walks, so the total equals the number of
// samples that method appends.
int TFileSTD::DameNumeroMuestrasExtra(int registro) const {
    const auto r = Registro(registro);
    if (!r || !TieneDatosExtra())
        return 0;
    size_t total = 0;
    for (const GrupoExtra& g : gruposExtra(r->DameDatosExtra()))
        total += g.cuenta;
    return static_cast<int>(total);
}

// Appends without clearing muestras, in the group order DameTiemposExtra also follows, so sample i
// and time i belong together when both start from empty vectors.
void TFileSTD::DameMuestrasExtra(int registro, std::vector<double>& muestras) const {
    const auto r = Registro(registro);
    if (!r || !TieneDatosExtra())
        return;
    const double secundario = DameSecundarioTension();
    const double k = secundario != 0 ? DamePrimarioTension() / secundario : 0;
    const double palabra = DameValorCodigo(registro, 342);
    const int fase = presente(palabra) ? static_cast<int>(aEntero64(palabra) >> 12 & 0xF) : -1;
    // Samples of a phase without an increase factor (or of no phase at all) stay as they stand.
    const Escala e = fase >= 0 && fase <= 2 ? escalaArray(parametros_, fase) : Escala{-1, 0};
    const auto bloque = r->DameDatosExtra();
    for (const GrupoExtra& g : gruposExtra(bloque))
        for (size_t j = 0; j < g.cuenta; ++j) {
            const int16_t s = static_cast<int16_t>(be16(bloque.data() + g.offset + 2 * j));
            // A zero secondary yields kSinValor for each sample instead of skipping it, which
            // keeps the count equal to that of the times.
            muestras.push_back(secundario != 0 ? k * escalar(e, s) : kSinValor);
        }
}

// Appends one time per extra sample. It returns false, with nothing appended, when the frequency
// or duration is missing, the frequency is zero or the block has no groups, so check the result
// before pairing times with samples.
bool TFileSTD::DameTiemposExtra(std::vector<TTiempo>& tiempos, const TTiempo& inicio, int registro) const {
    const auto r = Registro(registro);
    if (!r || !TieneDatosExtra())
        return false;
    const double frecuencia = DameValorCodigo(registro, 343);
    const double semiciclos = DameValorCodigo(registro, 344);
    if (!presente(frecuencia) || !presente(semiciclos) || frecuencia == 0)
        return false;
    const auto grupos = gruposExtra(r->DameDatosExtra());
    if (grupos.empty())
        return false;
    const double duracion = semiciclos / (frecuencia * 0.2) * 1000; // [ms]
    // One half cycle, the spacing of the extra samples: a frequency of 500 gives 1 / 100 * 1000 =
    // 10 ms.
    const double semiciclo = 1 / (frecuencia * 0.1 * 2) * 1000;     // [ms]
    const TTiempo comienzo = conMilisegundos(inicio);
    TTiempo fin = comienzo;
    moverMilesimas(fin, aEntero64(duracion));
    for (const GrupoExtra& g : grupos) {
        const TTiempo& base = g.tipo < 2 ? comienzo : fin;
        const bool antes = g.tipo == 0 || g.tipo == 2;
        for (size_t j = 0; j < g.cuenta; ++j) {
            TTiempo t = base;
            // Samples before a base run up to it and stop one half cycle short; samples after it
            // begin on it. Three samples at 10 ms lie at -30, -20 and -10, or at 0, 10 and 20.
            const double desplazamiento = antes ? -double(g.cuenta - j) * semiciclo : double(j) * semiciclo;
            moverMilesimas(t, aEntero64(desplazamiento));
            tiempos.push_back(t);
        }
    }
    return true;
}

// Spaces n times one full cycle apart from inicio: a frequency of 500 gives 20 ms. With no usable
// frequency the step is 0 and all n times are equal.
void TFileSTD::DameTiemposMuestras(std::vector<TTiempo>& tiempos, const TTiempo& inicio, int registro,
                                   int n) const {
    if (!Registro(registro) || n <= 0)
        return;
    const double frecuencia = DameValorCodigo(registro, 343);
    const double paso = presente(frecuencia) && frecuencia != 0 ? 10000 / frecuencia : 0; // [ms]
    const TTiempo comienzo = conMilisegundos(inicio);
    for (int i = 0; i < n; ++i) {
        TTiempo t = comienzo;
        // Each offset is worked out from the start rather than from the previous time, so rounding
        // does not build up: at 600 the step is 16.67 ms and the fourth time still falls at 50 ms.
        moverMilesimas(t, aEntero64(i * paso));
        tiempos.push_back(t);
    }
}

// Writes a flat list in which labels and values alternate, so every label entered must be followed
// by exactly one value, even an empty one. General data comes first, then the header descriptors
// in file order.
void TFileSTD::ListarCabecera(TValorMultiple& resultado) const {
    if (!cabecera_)
        return;
    const bool detallado = LeerOpcion("CABSTD");
    const auto& textos = fx::rekord::textos();
    auto par = [&](int etiqueta, const std::string& valor) {
        entrarTexto(resultado, textos.text(etiqueta));
        entrarTexto(resultado, valor);
    };
    auto entero = [](int64_t v) { return fx::numbers::formatInt(v); };
    const TCabSTD& c = *cabecera_;

    par(15001, c.DameNumeroSerie());
    par(15002, c.DameVersion());
    // The clamp keeps the lookup within the three texts 1387 to 1389, whatever control type the
    // header holds.
    if (detallado)
        par(15003, textos.text(1387 + std::clamp(c.DameTipoControl(), 0, 2)));
    par(15004, entero(c.DameTamanyoCabecera()));
    par(15005, entero(c.DameTamanyoRegistro()));
    // The size is calculated from header size, record size and record count; widening to 64 bits
    // first keeps a large product from overflowing an int.
    par(15009, entero(int64_t(c.DameTamanyoCabecera()) + int64_t(c.DameTamanyoRegistro()) * NumeroRegistros));
    if (detallado) {
        par(15006, entero(c.DameNumeroDescriptoresCabecera()));
        par(15007, entero(c.DameNumeroDescriptoresRegistro()));
    }
    par(15008, entero(NumeroRegistros));

    TValor valor;
    for (int i = 0; i < c.DameNumeroDescriptoresCabecera(); ++i) {
        const uint16_t d = static_cast<uint16_t>(c.DameDescriptorCabecera(i));
        const int codigo = codigoDe(d);
        // An array has no text; listing its label alone would break the pairs.
        if (tipoDe(d) == kArrayCorto)
            continue;
        // Blocks are labelled by sub-code from 16800 and the rest by code from 15000, so code 301
        // uses text 15301. A descriptor without a label text is left out together with its value.
        const std::string etiqueta = textos.text(tipoDe(d) == kBloque ? 16800 + subcodigoDe(d) : 15000 + codigo);
        if (etiqueta.empty() || OcultarValorCabecera(codigo, detallado, fueraDeLimites_))
            continue;
        std::string texto;
        // The nominal voltage is listed as calculated on the primary side, not as stored. A
        // negative exponent sets the decimals: -1 shows one, while 0 or above shows none.
        if (codigo == 301) {
            const int exponente = parametros_.exponenteTensionNominal;
            texto = fx::numbers::formatFixed(DameTensionNominal(), exponente < 0 ? -exponente : 0);
        } else {
            // Starting from an empty value keeps the previous descriptor's data out of this one's
            // text if nothing is read into it.
            valor = TValor();
            c.DameValor(i, valor);
            texto = FormatearValorCabecera(valor, codigo, parametros_.anyoBase);
        }
        entrarTexto(resultado, etiqueta);
        entrarTexto(resultado, texto);
    }
}

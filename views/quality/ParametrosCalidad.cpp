/*
 * Translates between the int32 entries of the study parameters and the texts or integers of an
 * editor. The getters and setters are thin: each names an array and an entry, and Entrada and
 * PonerEntrada do the checked access. Text setters parse first and store only an accepted value,
 * so a refused text leaves the old one. Fractions are kept as scaled integers, and the voltage
 * bands and marking thresholds are tested against each other, which makes the order of setting
 * them matter.
 */
#include "views/quality/ParametrosCalidad.h"

#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"
#include "views/shared/RutinasVista.h"

#include <cstdio>
#include <cstring>

namespace fx::quality {

namespace {

constexpr int kTension = 0, kFlicker = 1, kArmonicos = 2, kDesequilibrio = 3;
constexpr int kAgrupacion = 20;

std::string entero(int32_t v) {
    return fx::numbers::formatInt(v);
}

// A decimal text shorter than `largo` characters: digits and at most one separator (',' or '.', each
// rewritten as '.'); the value x 10^potencia, truncated, into `valor`.
bool decimal(char* texto, size_t largo, int potencia, int64_t& valor) {
    if (!texto) return false;
    const size_t n = std::strlen(texto);
    int separadores = 0;
    bool bien = n < largo;
    for (size_t i = 0; i < n; ++i) {
        if (texto[i] == ',' || texto[i] == '.') {
            // Rewritten even after the text has failed, so the loop runs on to the end instead of
            // stopping at the first bad character.
            texto[i] = '.';
            if (++separadores > 1) bien = false;
        } else if (texto[i] < '0' || texto[i] > '9') {
            bien = false;
        }
    }
    if (!bien) return false;
    // With potencia 1, the text 230,5 has become 230.5 here and gives 2305.
    valor = fx::views::valorEscalado(texto, potencia);
    return true;
}

// Entry 1 holds the percentage in all four arrays, hence the fixed index. An empty text counts as
// 0 and is stored; 101 to 999 are ignored.
void porcentaje(TValorMultiple& p, int elemento, const char* texto) {
    int v = 0;
    if (EnteroCorto(texto, v) && v <= 100) PonerEntrada(p, elemento, 1, v);
}

// A band limit: at most 100 and below its marking threshold when that is on.
void banda(TValorMultiple& p, int entrada, int umbral, const char* texto) {
    int v = 0;
    if (!EnteroCorto(texto, v) || v > 100) return;
    const int32_t u = Entrada(p, kTension, umbral);
    // -1 means the threshold is off and sets no bound. With a threshold of 15, a band of 14 is
    // accepted and 15 is refused.
    if (u != -1 && v >= u) return;
    PonerEntrada(p, kTension, entrada, v);
}

// A marking threshold: above its band, or 0 to switch it off.
void marca(TValorMultiple& p, int entrada, int bandaEntrada, const char* texto) {
    int v = 0;
    if (!EnteroCorto(texto, v)) return;
    // With a band of 10, the text 11 is stored, 10 changes nothing, and 0 or an empty text
    // switches the threshold off as -1.
    if (v <= 100 && v > Entrada(p, kTension, bandaEntrada))
        PonerEntrada(p, kTension, entrada, v);
    else if (v == 0)
        PonerEntrada(p, kTension, entrada, -1);
}

// An off threshold shows as an empty text, which marca reads as 0 and so turns back into off: the
// text survives a round trip.
std::string textoMarca(TValorMultiple& p, int entrada) {
    const int32_t v = Entrada(p, kTension, entrada);
    return v == -1 ? std::string() : entero(v);
}

} // namespace

// Leaves p positioned on elemento; the former position is not restored. The element size must be 4
// bytes before the data is read as int32. A result of 0 can be a stored 0 or a missing entry.
int32_t Entrada(TValorMultiple& p, int elemento, int entrada) {
    if (elemento < 0 || elemento >= p.ObtNumArrays()) return 0;
    p.Posicionar(elemento);
    int talla = 0, n = 0;
    const auto* w = static_cast<const int32_t*>(p.DamePuntero(&talla, &n));
    if (!w || talla != 4 || entrada < 0 || entrada >= n) return 0;
    return w[entrada];
}

// Makes the same checks as Entrada and also moves the position of p.
bool PonerEntrada(TValorMultiple& p, int elemento, int entrada, int32_t valor) {
    if (elemento < 0 || elemento >= p.ObtNumArrays()) return false;
    p.Posicionar(elemento);
    int talla = 0, n = 0;
    auto* w = static_cast<int32_t*>(p.DamePuntero(&talla, &n));
    if (!w || talla != 4 || entrada < 0 || entrada >= n) return false;
    w[entrada] = valor;
    return true;
}

bool EnteroCorto(const char* texto, int& valor) {
    if (!texto) return false;
    const size_t n = std::strlen(texto);
    // Three digits at most keep the value within 999, so the sum below cannot overflow.
    if (n > 3) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        if (texto[i] < '0' || texto[i] > '9') return false;
        v = v * 10 + (texto[i] - '0');
    }
    valor = v;
    return true;
}

std::string DameOkTension(TValorMultiple& p) {
    return entero(Entrada(p, kTension, 1));
}
void ModOkTension(TValorMultiple& p, const char* t) {
    porcentaje(p, kTension, t);
}
std::string DameMinimoTension(TValorMultiple& p) {
    return entero(Entrada(p, kTension, 2));
}
void ModMinimoTension(TValorMultiple& p, const char* t) {
    // The minimum band in entry 2 is bounded by the threshold in entry 5; the maximum uses entries
    // 3 and 6 in the same way. The marking setters pass the same pairs the other way round.
    banda(p, 2, 5, t);
}
std::string DameMaximoTension(TValorMultiple& p) {
    return entero(Entrada(p, kTension, 3));
}
void ModMaximoTension(TValorMultiple& p, const char* t) {
    banda(p, 3, 6, t);
}
std::string DameTensionNominal(TValorMultiple& p) {
    return fx::numbers::formatFixed(Entrada(p, kTension, 4) * 0.1, 1);
}
void ModTensionNominal(TValorMultiple& p, char* t) {
    int64_t v = 0;
    // Stored in tenths, from a text of at most 9 characters. The bound keeps the nominal value
    // below 1000000, so the result fits an int32.
    if (decimal(t, 10, 1, v) && v < 10000000) PonerEntrada(p, kTension, 4, static_cast<int32_t>(v));
}
std::string DameMarcaMinimoTension(TValorMultiple& p) {
    return textoMarca(p, 5);
}
void ModMarcaMinimoTension(TValorMultiple& p, const char* t) {
    marca(p, 5, 2, t);
}
std::string DameMarcaMaximoTension(TValorMultiple& p) {
    return textoMarca(p, 6);
}
void ModMarcaMaximoTension(TValorMultiple& p, const char* t) {
    marca(p, 6, 3, t);
}
// The events entry differs by array: 7 for voltage, 4 for flicker and harmonics, 3 for unbalance.
// Its setters store the integer untested.
int DameEventosTension(TValorMultiple& p) {
    return Entrada(p, kTension, 7);
}
void ModEventosTension(TValorMultiple& p, int v) {
    PonerEntrada(p, kTension, 7, v);
}

std::string DameOkFlicker(TValorMultiple& p) {
    return entero(Entrada(p, kFlicker, 1));
}
void ModOkFlicker(TValorMultiple& p, const char* t) {
    porcentaje(p, kFlicker, t);
}
std::string DameMaximoPlt(TValorMultiple& p) {
    // Stored in thousandths but shown with two decimals: 1234 reads as 1.23, and writing that text
    // back stores 1230.
    return fx::numbers::formatFixed(Entrada(p, kFlicker, 2) * 0.001, 2);
}
void ModMaximoPlt(TValorMultiple& p, char* t) {
    int64_t v = 0;
    if (decimal(t, 6, 3, v) && v < 10000) PonerEntrada(p, kFlicker, 2, static_cast<int32_t>(v));
}
std::string DameVentanaPlt(TValorMultiple& p) {
    const int32_t s = Entrada(p, kFlicker, 3);
    // Large enough for three int values of any size, so a stored value beyond a day is still shown
    // whole.
    char b[48];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, s % 3600 / 60, s % 60);
    return b;
}
// Takes exactly hh:mm:ss with two digits each and stores seconds: 01:30:00 gives 5400, and
// 23:59:59 is the highest time accepted.
void ModVentanaPlt(TValorMultiple& p, const char* t) {
    if (!t || std::strlen(t) != 8) return;
    for (int i = 0; i < 8; ++i) {
        const bool dosPuntos = i == 2 || i == 5;
        if (dosPuntos ? t[i] != ':' : (t[i] < '0' || t[i] > '9')) return;
    }
    const int h = (t[0] - '0') * 10 + t[1] - '0', m = (t[3] - '0') * 10 + t[4] - '0',
              s = (t[6] - '0') * 10 + t[7] - '0';
    if (h > 23 || m > 59 || s > 59) return;
    PonerEntrada(p, kFlicker, 3, h * 3600 + m * 60 + s);
}
int DameEventosFlicker(TValorMultiple& p) {
    return Entrada(p, kFlicker, 4);
}
void ModEventosFlicker(TValorMultiple& p, int v) {
    PonerEntrada(p, kFlicker, 4, v);
}

std::string DameOkArmonicos(TValorMultiple& p) {
    return entero(Entrada(p, kArmonicos, 1));
}
void ModOkArmonicos(TValorMultiple& p, const char* t) {
    porcentaje(p, kArmonicos, t);
}
int DameFiltro(TValorMultiple& p) {
    return Entrada(p, kArmonicos, 2);
}
void ModFiltro(TValorMultiple& p, int v) {
    PonerEntrada(p, kArmonicos, 2, v);
}
int DameOrdenArmonicos(TValorMultiple& p) {
    return Entrada(p, kArmonicos, 3);
}
void ModOrdenArmonicos(TValorMultiple& p, int v) {
    PonerEntrada(p, kArmonicos, 3, v);
}
int DameEventosArmonicos(TValorMultiple& p) {
    return Entrada(p, kArmonicos, 4);
}
void ModEventosArmonicos(TValorMultiple& p, int v) {
    PonerEntrada(p, kArmonicos, 4, v);
}

std::string DameOkDesequilibrio(TValorMultiple& p) {
    return entero(Entrada(p, kDesequilibrio, 1));
}
void ModOkDesequilibrio(TValorMultiple& p, const char* t) {
    porcentaje(p, kDesequilibrio, t);
}
std::string DameMaximoDesequilibrio(TValorMultiple& p) {
    return fx::numbers::formatFixed(Entrada(p, kDesequilibrio, 2) * 0.1, 1);
}
void ModMaximoDesequilibrio(TValorMultiple& p, char* t) {
    int64_t v = 0;
    // Stored in tenths: 2,5 gives 25, 999.9 is the highest value accepted, and 1000 is refused.
    if (decimal(t, 6, 1, v) && v < 10000) PonerEntrada(p, kDesequilibrio, 2, static_cast<int32_t>(v));
}
int DameEventosDesequilibrio(TValorMultiple& p) {
    return Entrada(p, kDesequilibrio, 3);
}
void ModEventosDesequilibrio(TValorMultiple& p, int v) {
    PonerEntrada(p, kDesequilibrio, 3, v);
}

int DameAgrupacion(TValorMultiple& p) {
    return Entrada(p, kTension, kAgrupacion);
}
// Every array carries its own copy, while DameAgrupacion reads just the voltage one; writing them
// together keeps them equal.
void ModAgrupacion(TValorMultiple& p, int v) {
    for (int e = 0; e < p.ObtNumArrays(); ++e)
        PonerEntrada(p, e, kAgrupacion, v);
}

} // namespace fx::quality

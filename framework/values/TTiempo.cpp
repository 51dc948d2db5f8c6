/*
 * Does calendar arithmetic on seven separate int16 fields, and compares, packs and prints them.
 * Adding carries upwards from milliseconds through seconds, minutes, hours and days to months and
 * years, and subtracting borrows along the same chain, so a change to one step affects the steps
 * below it that call it. The weekday, week number and serial date go through a day count instead
 * and throw on an invalid date, whereas the arithmetic does not validate its fields.
 */
#include "framework/values/TTiempo.h"

#include "platform/datetime.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// The narrowing is unchecked: a result outside the int16 range wraps, so 40000 becomes -25536.
int16_t s16(long long v) { return static_cast<int16_t>(v); }

// Months count from 1 here but from 0 in ObtenerDiasMes, hence m - 1.
bool validDate(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= TTiempo::ObtenerDiasMes(y, m - 1);
}

long long daysFromCivil(long long y, int m, int d) { return fx::datetime::daysFromCivil(y, m, d); }

long long serialOf(int y, int m, int d) {
    if (!validDate(y, m, d))
        throw std::invalid_argument("TTiempo: not a valid date");
    return daysFromCivil(y, m, d);
}

// A C text as printf would have left it: it ends at its first zero character.
std::string cText(std::string s) {
    const auto nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return s;
}

template <typename... A>
std::string format(const char* f, A... a) {
    // The result ends at the first zero character, so a zero separator passed for a %c cuts the
    // text there. Longer output is cut to 63 characters, the limit that part applies to the other
    // texts.
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

constexpr std::size_t kPartMax = 63;

std::string part(const std::string& t) {
    std::string s = cText(t);
    if (s.size() > kPartMax)
        s.resize(kPartMax);
    return s;
}

} // namespace

TTiempo::TTiempo(int anyo, int mes, int dia, int hora, int minuto, int segundo, int milisegundo)
    : Anyo(s16(anyo)), Mes(s16(mes)), Dia(s16(dia)), Hora(s16(hora)), Minuto(s16(minuto)), Segundo(s16(segundo)),
      Milisegundo(s16(milisegundo)) {}

int TTiempo::ObtenerDiaSemana(int anyo, int mes, int dia) {
    const long long days = serialOf(anyo, mes, dia); // 1970-01-01 was a Thursday
    // Day 0 is a Thursday, which is 3 when Monday is 0. The second remainder keeps days before
    // 1970 in range: for day -5, -2 % 7 is -2, and adding 7 gives 5, a Saturday.
    return static_cast<int>(((days + 3) % 7 + 7) % 7);
}

int TTiempo::ObtenerNumeroSemana(int anyo, int mes, int dia) {
    // Any other day counts as the Monday of its week, so that the stepping below meets it.
    if (const int desde = ObtenerDiaSemana(anyo, mes, dia); desde != 0) {
        TTiempo lunes(anyo, mes, dia, 0, 0, 0, -1);
        lunes.RestarDias(desde);
        // Recurses once at most, since the date passed is now a Monday.
        return ObtenerNumeroSemana(lunes.Anyo, lunes.Mes, lunes.Dia);
    }
    // A Monday on 29, 30 or 31 December has its Thursday in January, so its week is already week 1
    // of the next year.
    if (mes == 12 && dia > 28)
        return 1;
    TTiempo w(anyo, 1, 1, 0, 0, 0, -1);
    while (ObtenerDiaSemana(w.Anyo, w.Mes, w.Dia) != 0)
        w.RestarDias(1);
    // w is now the last Monday not after 1 January. Its week is week 1 if it falls on 1 January or
    // 29 to 31 December; otherwise it belongs to the old year and counts as 0. For 2021-01-11, w
    // starts at 2020-12-28 with n = 0, and two steps of 7 days reach the target with n = 2.
    int n = ((w.Mes == 1 && w.Dia == 1) || (w.Mes == 12 && w.Dia > 28)) ? 1 : 0;
    const TTiempo objetivo(anyo, mes, dia, 0, 0, 0, -1);
    // Both times are Mondays with equal time fields, so the steps of 7 days land exactly on the
    // target.
    while (w < objetivo) {
        w.SumarDias(7);
        ++n;
    }
    return n;
}

int TTiempo::ObtenerDiasFebrero(int anyo) {
    // Century years are leap only when divisible by 400: 1900 has 28 days, 2000 has 29.
    return (anyo % 4 == 0 && (anyo % 100 != 0 || anyo % 400 == 0)) ? 29 : 28;
}

int TTiempo::ObtenerDiasMes(int anyo, int mes) {
    switch (mes) {
    case 1: return ObtenerDiasFebrero(anyo);
    case 3:
    case 5:
    case 8:
    case 10: return 30;
    // Also takes -1, which RestarDias passes when it steps back from January (Mes - 2): the 31 is
    // then right for December.
    default: return 31;
    }
}

void TTiempo::SumarMeses(int n) {
    long long m = Mes, y = Anyo, k = n;
    while (m + k > 12) {
        // Spends the months up to the next January: November plus 3 uses 2 of them, and the 1 left
        // gives February of the following year. The day is not adjusted here.
        k -= 13 - m;
        m = 1;
        ++y;
    }
    Mes = s16(m + k);
    Anyo = s16(y);
}

void TTiempo::SumarDias(int n) {
    long long k = n;
    while (Dia + k > ObtenerDiasMes(Anyo, Mes - 1)) {
        // Spends the days up to the first of the next month, and must read the month length before
        // the month changes. 30 January plus 5 spends 2, and the 3 left lead from 1 to 4 February.
        k -= ObtenerDiasMes(Anyo, Mes - 1) - Dia + 1;
        Dia = 1;
        SumarMeses(1);
    }
    Dia = s16(Dia + k);
}

void TTiempo::SumarHoras(int n) {
    // 23 hours plus 50 make 73: 3 days are carried and hour 1 stays. Minutes, seconds and
    // milliseconds carry in the same way.
    const long long t = static_cast<long long>(Hora) + n;
    SumarDias(static_cast<int>(t / 24));
    Hora = s16(t % 24);
}

void TTiempo::SumarMinutos(int n) {
    const long long t = static_cast<long long>(Minuto) + n;
    SumarHoras(static_cast<int>(t / 60));
    Minuto = s16(t % 60);
}

void TTiempo::SumarSegundos(int n) {
    const long long t = static_cast<long long>(Segundo) + n;
    SumarMinutos(static_cast<int>(t / 60));
    Segundo = s16(t % 60);
}

void TTiempo::SumarMilesimas(int n) {
    // Sumar hands over d.Milisegundo as it is, so a duration without milliseconds arrives as -1
    // and changes nothing.
    if (Milisegundo == -1 || n < 0)
        return;
    const long long t = static_cast<long long>(Milisegundo) + n;
    SumarSegundos(static_cast<int>(t / 1000));
    Milisegundo = s16(t % 1000);
}

void TTiempo::RestarMeses(int n) {
    long long m = static_cast<long long>(Mes) - n;
    // February minus 5 gives -3, which becomes September of the year before. At year 0 there is
    // nothing left to borrow and Mes stays at zero or below, which is what ends the loop in
    // RestarDias.
    while (m <= 0 && Anyo > 0) {
        m += 12;
        --Anyo;
    }
    Mes = s16(m);
}

void TTiempo::RestarDias(int n) {
    long long d = static_cast<long long>(Dia) - n;
    while (d <= 0 && Mes > 0) {
        // Adds the length of the month before the current one, read before RestarMeses moves
        // there: 3 March 2023 minus 5 gives -2, plus 28 gives 26 February.
        d += ObtenerDiasMes(Anyo, Mes - 2);
        RestarMeses(1);
    }
    Dia = s16(d);
}

namespace {
// hour/minute/second/millisecond borrow: v - n in [0, base) with the count of units to borrow above it.
template <typename Borrow>
int16_t borrow(int16_t campo, int n, int base, Borrow&& restarArriba) {
    const long long v = static_cast<long long>(campo) - n;
    if (v >= 0)
        return static_cast<int16_t>(v);
    // Rounds up to whole units: 10 minutes minus 75 is -65, which borrows 2 hours and leaves 55.
    // For -60 one hour is enough, and the outer remainder below turns 60 into 0.
    restarArriba(static_cast<int>((-v - 1) / base + 1));
    return static_cast<int16_t>((base - (-v % base)) % base);
}
} // namespace

void TTiempo::RestarHoras(int n) {
    Hora = borrow(Hora, n, 24, [this](int k) { RestarDias(k); });
}

void TTiempo::RestarMinutos(int n) {
    Minuto = borrow(Minuto, n, 60, [this](int k) { RestarHoras(k); });
}

void TTiempo::RestarSegundos(int n) {
    Segundo = borrow(Segundo, n, 60, [this](int k) { RestarMinutos(k); });
}

void TTiempo::RestarMilesimas(int n) {
    if (Milisegundo == -1 || n < 0)
        return;
    Milisegundo = borrow(Milisegundo, n, 1000, [this](int k) { RestarSegundos(k); });
}

void TTiempo::Sumar(const TTiempo& d) {
    // Goes from the largest unit to the smallest, so that SumarDias uses the month lengths of the
    // date already shifted by years and months. Restar keeps the same order.
    Anyo = s16(Anyo + d.Anyo);
    SumarMeses(d.Mes);
    SumarDias(d.Dia);
    SumarHoras(d.Hora);
    SumarMinutos(d.Minuto);
    SumarSegundos(d.Segundo);
    SumarMilesimas(d.Milisegundo);
}

void TTiempo::Restar(const TTiempo& d) {
    Anyo = s16(Anyo - d.Anyo);
    RestarMeses(d.Mes);
    RestarDias(d.Dia);
    RestarHoras(d.Hora);
    RestarMinutos(d.Minuto);
    RestarSegundos(d.Segundo);
    RestarMilesimas(d.Milisegundo);
}

TTiempo TTiempo::Difference(const TTiempo& t) const {
    TTiempo w = t; // takes every borrow
    // One field's difference; a negative one borrows a unit of the field above on w.
    auto campo = [&w](int mio, int suyo, int base, void (TTiempo::*acarreo)(int)) {
        // Instead of taking a unit from this time, one is added to w: 10 seconds against 50 gives
        // -40, then 20, with w one minute later. The Sumar methods let that minute ripple up to
        // the date, so the fields must be handled from the smallest upwards.
        int x = mio - suyo;
        if (x < 0) {
            (w.*acarreo)(1);
            x += base;
        }
        return s16(x);
    };
    TTiempo r;
    // The result lacks milliseconds only if both times do; otherwise the missing ones count as 0.
    if (Milisegundo == -1 && w.Milisegundo == -1)
        r.Milisegundo = -1;
    else
        r.Milisegundo = campo(Milisegundo == -1 ? 0 : Milisegundo, w.Milisegundo == -1 ? 0 : w.Milisegundo, 1000,
                              &TTiempo::SumarSegundos);
    r.Segundo = campo(Segundo, w.Segundo, 60, &TTiempo::SumarMinutos);
    r.Minuto = campo(Minuto, w.Minuto, 60, &TTiempo::SumarHoras);
    r.Hora = campo(Hora, w.Hora, 24, &TTiempo::SumarDias);
    int x = Dia - w.Dia;
    if (x < 0) {
        // Uses the length of w's own month, read before w leaves it. From 20 January to 5 March
        // the days give -15 + 31 = 16, w moves to February, and the months give 1.
        x += ObtenerDiasMes(w.Anyo, w.Mes - 1);
        w.SumarMeses(1);
    }
    r.Dia = s16(x);
    x = Mes - w.Mes;
    if (x < 0) {
        ++w.Anyo;
        x += 12;
    }
    r.Mes = s16(x);
    r.Anyo = s16(Anyo - w.Anyo);
    return r;
}

void TTiempo::DescomprimirFormatoZ(uint32_t palabra, int anyoBase) {
    // Six bits hold 0 to 63, so the years run from anyoBase to anyoBase + 63. The fields are not
    // checked: a month of 0 or 15 comes through as stored.
    Anyo = s16(static_cast<long long>(palabra >> 26) + anyoBase);
    Mes = s16((palabra >> 22) & 0xF);
    Dia = s16((palabra >> 17) & 0x1F);
    Hora = s16((palabra >> 12) & 0x1F);
    Minuto = s16((palabra >> 6) & 0x3F);
    Segundo = s16(palabra & 0x3F);
    Milisegundo = -1;
}

uint32_t TTiempo::ComprimirFormatoZ(int anyoBase) const {
    // With base 1970, 1999 and the two-digit 99 both give 29.
    const long long anyos = Anyo > 1000 ? static_cast<long long>(Anyo) - anyoBase : Anyo - anyoBase % 100;
    // Added without masking, modulo 2^32: a field out of range spills into the bits above it.
    const unsigned long long w = static_cast<unsigned long long>(anyos) * (1ULL << 26) +
                                 static_cast<unsigned long long>(static_cast<long long>(Mes)) * (1ULL << 22) +
                                 static_cast<unsigned long long>(static_cast<long long>(Dia)) * (1ULL << 17) +
                                 static_cast<unsigned long long>(static_cast<long long>(Hora)) * (1ULL << 12) +
                                 static_cast<unsigned long long>(static_cast<long long>(Minuto)) * (1ULL << 6) +
                                 static_cast<unsigned long long>(static_cast<long long>(Segundo));
    return static_cast<uint32_t>(w);
}

namespace {
// Compares from year to milliseconds, and the first difference decides. A time without
// milliseconds holds -1, so it sorts before the same time with 0 and is not equal to it. The
// fields are not normalised first.
int compare(const TTiempo& a, const TTiempo& b) {
    const int16_t fa[] = {a.Anyo, a.Mes, a.Dia, a.Hora, a.Minuto, a.Segundo, a.Milisegundo};
    const int16_t fb[] = {b.Anyo, b.Mes, b.Dia, b.Hora, b.Minuto, b.Segundo, b.Milisegundo};
    for (int i = 0; i < 7; ++i)
        if (fa[i] != fb[i])
            return fa[i] < fb[i] ? -1 : 1;
    return 0;
}
} // namespace

bool TTiempo::operator<(const TTiempo& o) const { return compare(*this, o) < 0; }
bool TTiempo::operator<=(const TTiempo& o) const { return compare(*this, o) <= 0; }
bool TTiempo::operator==(const TTiempo& o) const { return compare(*this, o) == 0; }
bool TTiempo::operator!=(const TTiempo& o) const { return compare(*this, o) != 0; }
bool TTiempo::operator>=(const TTiempo& o) const { return compare(*this, o) >= 0; }
bool TTiempo::operator>(const TTiempo& o) const { return compare(*this, o) > 0; }

std::string TTiempo::ObtTexto(char sepFechaHora, char sepMilesimas, char sepFecha, char sepHora, int orden) const {
    // Only timeText gets this limited value; the milliseconds appended below are the field itself.
    const int ms = (Milisegundo >= 0 && Milisegundo <= 999) ? Milisegundo : 0;
    std::string fecha;
    if (sepFecha == '\0' && orden < 0) {
        fecha = fx::datetime::shortDate(Anyo, Mes, Dia);
    } else {
        switch (orden) {
        case 1: fecha = format("%02d%c%02d%c%04d", Mes, sepFecha, Dia, sepFecha, Anyo); break;
        case 2: fecha = format("%04d%c%02d%c%02d", Anyo, sepFecha, Mes, sepFecha, Dia); break;
        case 3: fecha = format("%04d%c%02d%c%02d", Anyo, sepFecha, Dia, sepFecha, Mes); break;
        default: fecha = format("%02d%c%02d%c%04d", Dia, sepFecha, Mes, sepFecha, Anyo); break;
        }
    }
    std::string hora = sepHora == '\0' ? fx::datetime::timeText(Hora, Minuto, Segundo, ms, "HH:mm:ss")
                                       : format("%02d%c%02d%c%02d", Hora, sepHora, Minuto, sepHora, Segundo);
    std::string texto = part(fecha) + sepFechaHora + part(hora);
    if (Milisegundo != -1)
        texto += sepMilesimas + format("%03d", Milisegundo);
    // A zero sepFechaHora ends the text after the date, and a zero sepMilesimas ends it before the
    // milliseconds.
    return cText(std::move(texto));
}

std::size_t TTiempo::ObtTexto(char* texto, std::size_t tamanyo, char sepFechaHora, char sepMilesimas, char sepFecha,
                              char sepHora, int orden) const {
    const std::string s = ObtTexto(sepFechaHora, sepMilesimas, sepFecha, sepHora, orden);
    if (texto && tamanyo > 0) {
        const std::size_t n = s.size() < tamanyo ? s.size() : tamanyo - 1;
        std::memcpy(texto, s.data(), n);
        texto[n] = '\0';
    }
    // An answer of tamanyo or more means the text was cut; a null buffer can be used to measure
    // it.
    return s.size();
}

double TTiempo::ObtenerFechaHora() const {
    // 1899-12-30 is day 0, so noon on 1900-01-01 gives 2.5.
    const long long dias = serialOf(Anyo, Mes, Dia) - daysFromCivil(1899, 12, 30);
    return static_cast<double>(dias) + (Hora * 3600 + Minuto * 60 + Segundo) / 86400.0;
}

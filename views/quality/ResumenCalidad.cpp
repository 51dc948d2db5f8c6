/*
 * Names the periods of a quality study and condenses its verdicts into table rows. CalcularResumen
 * walks the study variables, finds a row for each by name and tag, and folds the verdicts into one
 * bit cell per period. A second pass turns the cells into text, with period names from
 * TextoPeriodo and TextoPeriodoResumen. The study arrays are read through movable positions
 * (Posicionar), so these calls leave Parametros, Definiciones, Tiempos and Nombres positioned
 * elsewhere, and a caller must position them again before reading.
 */
#include "views/quality/ResumenCalidad.h"

#include "framework/values/TTiempo.h"
#include "platform/datetime.h"
#include "views/quality/EstudioCalidad.h"
#include "views/quality/SeleccionCalidad.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr int kTxtAnyo = 1750, kTxtMes = 1751, kTxtSemana = 1752, kTxtDia = 1753, kTxtHora = 1754;
constexpr int kTxtEnero = 1757;
constexpr int kTxtNinguno = 30611, kTxtDesde = 30717, kTxtHasta = 30718;
constexpr int kTxtSi = 30612, kTxtNo = 30613, kTxtSinDatos = 30614, kTxtCorrecto = 30671,
              kTxtFueraRango = 30672;

struct Fecha {
    int64_t anyo;
    int mes, dia;
};

Fecha civil(int64_t dias) {
    const fx::datetime::Civil c = fx::datetime::civilFromDays(dias);
    return {c.year, c.month, c.day};
}

// Reads word i of the array Parametros is positioned on, so the caller positions it first. NaN and
// infinity become 0, since converting them to int is undefined.
int entero(const EstudioCalidad& e, int i) {
    const double d = const_cast<EstudioCalidad&>(e).Parametros.DameDouble(i);
    return std::isfinite(d) ? static_cast<int>(d) : 0;
}

// Text beyond 511 characters is cut. The arguments go through C varargs, so strings must be passed
// as c_str().
std::string formato(const char* f, auto... a) {
    char b[512];
    std::snprintf(b, sizeof b, f, a...);
    return b;
}

// Whether the first variable whose stamps end their intervals and whose first stamp is the begin B moves the
// names back: B must lie on a boundary of the grouping.
bool desplazar(EstudioCalidad& e, const TTiempo& b, int agrupacion) {
    bool frontera = false;
    const bool medianoche = b.Hora == 0 && b.Minuto == 0 && b.Segundo == 0;
    switch (agrupacion) {
    case kAnyo:
        frontera = b.Mes == 1 && b.Dia == 1 && medianoche;
        break;
    case kMes:
        frontera = b.Dia == 1 && medianoche;
        break;
    case kSemana:
        // Day 0 is 1970-01-01, a Thursday, so (day + 3) % 7 counts the days since Monday: day 0
        // gives 3, day 4 gives 0. The added 7 keeps the result from going negative before 1970.
        frontera = medianoche && ((fx::datetime::daysFromCivil(b.Anyo, b.Mes, b.Dia) + 3) % 7 + 7) % 7 == 0;
        break;
    case kDia:
        frontera = medianoche;
        break;
    case kHora:
        frontera = b.Minuto == 0 && b.Segundo == 0;
        break;
    default:
        return false;
    }
    if (!frontera) return false;
    for (int v = 0; v < e.Tiempos.ObtNumArrays() && v < e.Definiciones.ObtNumArrays(); ++v) {
        e.Definiciones.Posicionar(v);
        if (static_cast<int>(e.Definiciones.DameDouble(10)) == 0) continue;
        e.Tiempos.Posicionar(v);
        int talla = 0, n = 0;
        const auto* t = static_cast<const TTiempo*>(e.Tiempos.DamePuntero(&talla, &n));
        // The element size must match before the stamps are read as TTiempo; otherwise the cast
        // would read a different layout.
        if (!t || n < 1 || talla != static_cast<int>(sizeof(TTiempo))) continue;
        // Milliseconds are not compared, so a stamp within the same second as the begin counts as
        // equal.
        if (t[0].Anyo == b.Anyo && t[0].Mes == b.Mes && t[0].Dia == b.Dia && t[0].Hora == b.Hora &&
            t[0].Minuto == b.Minuto && t[0].Segundo == b.Segundo)
            return true;
    }
    return false;
}

uint8_t mayuscula(uint8_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    // These letters lie 0x20 above their capitals; 0xF7 is the division sign and must stay as it
    // is.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

std::string nombreVariable(EstudioCalidad& e, int i) {
    if (i >= e.Nombres.ObtNumArrays()) return {};
    e.Nombres.Posicionar(i);
    const auto* t = static_cast<const char*>(e.Nombres.DamePuntero());
    if (!t || e.Nombres.DameTipo() != TIPO_TEXTO) return {};
    // strnlen stops at the stored bytes, so a text without a terminator is not read past its end.
    return std::string(t, strnlen(t, e.Nombres.DameBytes()));
}

// Takes the tag from definition word 12. A missing definition, a non-finite value or
// VALOR_INEXISTENTE gives 0, so untagged variables share tag 0 and those of equal name land in
// separate rows.
int etiqueta(EstudioCalidad& e, int i) {
    if (i >= e.Definiciones.ObtNumArrays()) return 0;
    e.Definiciones.Posicionar(i);
    const double d = e.Definiciones.DameDouble(12);
    return std::isfinite(d) && d != VALOR_INEXISTENTE ? static_cast<int>(d) : 0;
}

// Bits of a summary cell: failed, then no data, per magnitude.
constexpr int kBits[5][2] = {{1, 2}, {4, 8}, {16, 32}, {256, 512}, {64, 128}}; // in column order
// Sets the no-data bit of each pair (2, 8, 32, 128, 512) and clears the failed bit, so a period
// that gets no verdict reads as no data.
constexpr int kCeldaInicial = 0xAAAA;

// Verdict 0 sets the failed bit, 1 clears the no-data bit, and other values change nothing. In
// column 0, 0xAAAA becomes 0xAAAB on 0 and 0xAAA8 on 1. A failure leaves the no-data bit set, so
// readers must test the failed bit first.
void anotar(int32_t& celda, int columna, int veredicto) {
    if (veredicto == 0) celda |= kBits[columna][0];
    if (veredicto == 1) celda &= ~kBits[columna][1];
}

} // namespace

std::string TextoPeriodo(EstudioCalidad& e, int periodo, const Textos& textos) {
    e.Parametros.Posicionar(0);
    const int agrupacion = entero(e, 20);
    // Words 8 to 13 hold the begin as day, month, year, hour, minute, second, and word 20 the
    // grouping, as EntregarSeleccion lays them out.
    const TTiempo b(entero(e, 10), entero(e, 9), entero(e, 8), entero(e, 11), entero(e, 12), entero(e, 13),
                    -1);
    const int k = e.PeriodoActual + 1, n = e.UltimoPeriodo + 1;
    auto mes = [&](int m) { return textos(kTxtEnero + m - 1); };
    const bool atras = desplazar(e, b, agrupacion);
    const int64_t dia0 = fx::datetime::daysFromCivil(b.Anyo, b.Mes, b.Dia);
    switch (agrupacion) {
    case kAnyo:
        return formato("%s [%d/%d]: %lld", textos(kTxtAnyo).c_str(), k, n,
                       static_cast<long long>(b.Anyo) + periodo - (atras ? 1 : 0));
    case kMes: {
        // Counts months from January of the begin year, then splits them by floor division.
        // November (10) with period 3 gives 13, February of the next year; January moved back
        // gives -1, December of the year before, where truncating division would leave a negative
        // month.
        const int64_t t = int64_t(b.Mes) - 1 + periodo - (atras ? 1 : 0);
        const int64_t anyos = t >= 0 ? t / 12 : (t - 11) / 12;
        return formato("%s [%d/%d]: %s, %lld", textos(kTxtMes).c_str(), k, n,
                       mes(static_cast<int>(t - anyos * 12) + 1).c_str(),
                       static_cast<long long>(b.Anyo + anyos));
    }
    case kSemana: {
        // One day back is enough: a moved begin is a Monday, so the day before falls in the
        // previous week and the next line finds that week's Monday.
        const int64_t d = dia0 + int64_t(periodo) * 7 - (atras ? 1 : 0);
        const int64_t lunes = d - (((d + 3) % 7 + 7) % 7);
        const Fecha l = civil(lunes), s = civil(lunes + 6);
        const int semana = TTiempo::ObtenerNumeroSemana(static_cast<int>(l.anyo), l.mes, l.dia);
        // A week across New Year shows both years: 30 December 2024 to 5 January 2025 gives "2024
        // - 2025".
        const std::string anyos = l.anyo == s.anyo ? formato("%lld", static_cast<long long>(l.anyo))
                                                   : formato("%lld - %lld", static_cast<long long>(l.anyo),
                                                             static_cast<long long>(s.anyo));
        return formato("%s %d, %s [%d/%d]: %s %d, %s %s %d, %s", textos(kTxtSemana).c_str(), semana,
                       anyos.c_str(), k, n, textos(kTxtDesde).c_str(), l.dia, mes(l.mes).c_str(),
                       textos(kTxtHasta).c_str(), s.dia, mes(s.mes).c_str());
    }
    case kDia: {
        const Fecha f = civil(dia0 + periodo - (atras ? 1 : 0));
        return formato("%s [%d/%d]: %d, %s, %lld", textos(kTxtDia).c_str(), k, n, f.dia, mes(f.mes).c_str(),
                       static_cast<long long>(f.anyo));
    }
    case kHora: {
        // Hours since day 0, floored to days below: a begin at 22:00 with period 3 gives hour 25,
        // so 01:00 of the next day.
        const int64_t h = dia0 * 24 + b.Hora + periodo - (atras ? 1 : 0);
        const int64_t d = h >= 0 ? h / 24 : (h - 23) / 24;
        const Fecha f = civil(d);
        return formato("%s [%d/%d]: %d, %s, %lld %02d:00:00", textos(kTxtHora).c_str(), k, n, f.dia,
                       mes(f.mes).c_str(), static_cast<long long>(f.anyo), static_cast<int>(h - d * 24));
    }
    default:
        return textos(kTxtNinguno);
    }
}

std::string TextoPeriodoResumen(const std::string& texto, int periodo) {
    std::string s = texto;
    const size_t abre = s.find('['), cierra = s.find(']');
    // Cuts from the character before "[" through "]": "X [1/3]: Y" with period 0 ends as "X: Y
    // (1)". The test for abre == 0 keeps abre - 1 from wrapping around.
    if (abre != std::string::npos && cierra != std::string::npos && cierra > abre)
        s = s.substr(0, abre == 0 ? 0 : abre - 1) + s.substr(cierra + 1);
    return s + " (" + std::to_string(periodo + 1) + ")";
}

std::string NombreFila(const std::string& nombre, bool armonicos) {
    std::string s;
    const size_t abre = nombre.find('(');
    if (armonicos) {
        const size_t cierra = nombre.find(')');
        if (abre != std::string::npos && cierra != std::string::npos && cierra > abre)
            s = nombre.substr(abre + 1, cierra - abre - 1);
    } else if (abre != std::string::npos && abre > 0) {
        // The character before "(" goes too: "AB (C)" gives "AB" here and "C" for harmonics.
        s = nombre.substr(0, abre - 1);
    }
    for (char& c : s)
        c = static_cast<char>(mayuscula(static_cast<uint8_t>(c)));
    return s;
}

std::vector<FilaResumen> CalcularResumen(EstudioCalidad& e, const Textos& textos) {
    struct Fila {
        std::string nombre;
        std::vector<int> etiquetas;
        std::vector<int32_t> celdas;
    };
    std::vector<Fila> filas;
    const int periodos = e.UltimoPeriodo + 1;
    // A row is found by its exact name; a variable whose tag the row already holds opens or joins a later
    // one.
    auto fila = [&](const std::string& nombre, int tag) -> Fila& {
        for (Fila& f : filas) {
            if (f.nombre != nombre) continue;
            bool tiene = false;
            for (int t : f.etiquetas)
                tiene = tiene || t == tag;
            // For one name with tags 1, 1, 2 in turn, the first opens a row, the second finds tag
            // 1 taken and opens another, and the third joins the first row.
            if (tiene) continue;
            f.etiquetas.push_back(tag);
            return f;
        }
        // push_back may move the rows and invalidate references returned earlier; the loop below
        // is done with one before it asks for the next.
        filas.push_back({nombre, {tag}, std::vector<int32_t>(periodos, kCeldaInicial)});
        return filas.back();
    };

    for (const VariableEstudio& x : e.VariablesEstudio()) {
        const int i = x.indice, bloque = x.bloque;
        const std::string nombre = nombreVariable(e, i);
        if (bloque == kArmonicos) {
            // Search position handed from one period to the next in ascending order; it starts
            // again at 0 for each variable.
            int posicion = 0;
            Fila& r = fila(NombreFila(nombre, true), etiqueta(e, i));
            ResultadoArmonicos res;
            for (int p = 0; p < periodos; ++p)
                if (e.CalcularArmonicos(i, p, res, true, posicion)) {
                    anotar(r.celdas[p], 2, res.veredictos[0]);
                    anotar(r.celdas[p], 3, res.veredictos[1]);
                }
            continue;
        }
        Fila& r = fila(NombreFila(nombre, false), etiqueta(e, i));
        // Harmonics fill columns 2 and 3, so unbalance, although magnitude 3, goes to column 4.
        const int columna = bloque == kTension ? 0 : bloque == kFlicker ? 1 : 4;
        const std::vector<int32_t> veredictos = e.VeredictosPeriodos(i, bloque, periodos);
        for (int p = 0; p < periodos; ++p)
            anotar(r.celdas[p], columna, veredictos[size_t(p)]);
    }

    std::vector<FilaResumen> salida;
    const std::string si = textos(kTxtSi), no = textos(kTxtNo), sinDatos = textos(kTxtSinDatos);
    for (const Fila& r : filas) {
        bool conDatos[5] = {}, falla = false;
        for (int p = 0; p < periodos; ++p) {
            const int32_t celda = r.celdas[p];
            bool fallaPeriodo = false;
            for (int m = 0; m < 5; ++m) {
                if (!(celda & kBits[m][1])) conDatos[m] = true;
                if (celda & kBits[m][0]) fallaPeriodo = true;
            }
            if (!fallaPeriodo) continue;
            falla = true;
            FilaResumen s;
            s.nombre = r.nombre;
            s.periodo = TextoPeriodoResumen(TextoPeriodo(e, p, textos), p);
            for (int m = 0; m < 5; ++m)
                s.columnas[m] = (celda & kBits[m][0]) ? no : (celda & kBits[m][1]) ? sinDatos : si;
            salida.push_back(std::move(s));
        }
        if (falla) continue;
        FilaResumen s;
        s.nombre = r.nombre;
        bool alguno = false;
        for (bool x : conDatos)
            alguno = alguno || x;
        // No period of this row failed, so a cleared no-data bit means a passed one; a row without
        // such a bit gets the out-of-range text.
        s.periodo = textos(alguno ? kTxtCorrecto : kTxtFueraRango);
        for (int m = 0; m < 5; ++m)
            s.columnas[m] = conDatos[m] ? si : sinDatos;
        salida.push_back(std::move(s));
    }
    return salida;
}

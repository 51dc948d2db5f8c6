/*
 * Computes the texts and sizes of a table window from plain values, and finds the record behind a
 * list row. The caption functions all cut names at the first " (", so column captions and window
 * caption agree on what series share. Period texts are built with brackets and stripped at the end
 * if unwanted. The row cursor is the one part with state: it remembers its last position, which is
 * valid only while stamps and range stay the same.
 */
#include "views/tables/ReglasTabla.h"

#include "framework/values/TTiempo.h"
#include "platform/strings.h"

#include <cstdio>
#include <stdexcept>

namespace fx::tables {
namespace {

// kTextoMeses lies one below the first month, so adding Mes (1 to 12) gives 1757 to 1768.
constexpr int kTextoSemana = 1752, kTextoMeses = 1756, kTextoDesde = 62002, kTextoHasta = 62003;
constexpr int kSegundosSemana = 604800, kSegundosDia = 86400;

// The text before the first " (", the whole name when it has none.
std::string base(const std::string& nombre) {
    const size_t p = nombre.find(" (");
    return p == std::string::npos ? nombre : nombre.substr(0, p);
}

// An empty list answers false; the loop body, and with it front(), is then never reached.
bool mismaBase(const std::vector<std::string>& nombres) {
    for (const std::string& n : nombres)
        if (base(n) != base(nombres.front()))
            return false;
    return !nombres.empty();
}

// Both ends count as inside; written with operator< alone.
bool enRango(const TTiempo& t, const TTiempo& desde, const TTiempo& hasta) {
    return !(t < desde) && !(hasta < t);
}

std::string semana(TTiempo t, bool diaAnterior, const fx::strings::Table& textos) {
    if (diaAnterior)
        t.RestarDias(1);
    TTiempo lunes = t;
    // Steps back to the Monday: the weekday is counted from Monday as 0, so a Wednesday goes back
    // 2 days.
    lunes.RestarDias(TTiempo::ObtenerDiaSemana(t.Anyo, t.Mes, t.Dia));
    TTiempo domingo = lunes;
    domingo.SumarDias(6);
    const int numero = TTiempo::ObtenerNumeroSemana(lunes.Anyo, lunes.Mes, lunes.Dia);
    char anyos[32];
    // A week across New Year shows both years: Monday 30 December 2024 to Sunday 5 January 2025
    // gives "2024 - 2025", while the week number is taken from the Monday.
    if (lunes.Anyo == domingo.Anyo)
        std::snprintf(anyos, sizeof anyos, "%d", lunes.Anyo);
    else
        std::snprintf(anyos, sizeof anyos, "%d - %d", lunes.Anyo, domingo.Anyo);
    char b[256];
    std::snprintf(b, sizeof b, "[%s %d, %s: %s %d, %s %s %d, %s]", textos.text(kTextoSemana).c_str(), numero, anyos,
                  textos.text(kTextoDesde).c_str(), lunes.Dia, textos.text(kTextoMeses + lunes.Mes).c_str(),
                  textos.text(kTextoHasta).c_str(), domingo.Dia, textos.text(kTextoMeses + domingo.Mes).c_str());
    return b;
}

} // namespace

std::string RaizNombre(const std::string& nombre) { return base(nombre); }

std::string InteriorNombre(const std::string& n) {
    const size_t p = n.find(" (");
    if (p == std::string::npos)
        return n;
    // For "V (L1)" p is 1 and the size 6, so 2 characters from position 3 give "L1". The last
    // character is dropped whatever it is; "V ()" and "V (" give an empty text.
    return n.size() > p + 3 ? n.substr(p + 2, n.size() - p - 3) : std::string();
}

std::vector<int> AnchosColumnas(int ancho, int numColumnas, const int* anchos) {
    if (numColumnas <= 0 || anchos == nullptr)
        return {ancho};
    // With 400 px and three shares of 33, a is 25: the time column gets 100, each value column 400
    // * 33 * 75 / 10000 = 99, and the last one the 3 px left over, 102 in all.
    const int a = 100 / (numColumnas + 1);
    std::vector<int> w;
    w.push_back(static_cast<int>(static_cast<long long>(ancho) * a / 100));
    long long suma = w.front();
    for (int i = 0; i < numColumnas; ++i) {
        w.push_back(static_cast<int>(static_cast<long long>(ancho) * anchos[i] * (100 - a) / 10000));
        suma += w.back();
    }
    // The difference is negative when the shares add up to more than 100, and then narrows the
    // last column.
    w.back() += static_cast<int>(ancho - suma);
    return w;
}

std::vector<std::string> TitulosColumnas(const std::vector<std::string>& nombres,
                                         const std::vector<std::string>& unidades) {
    // A single name shares its base with itself, so "V (L1)" alone is also captioned "L1".
    const bool misma = mismaBase(nombres);
    std::vector<std::string> t;
    for (size_t i = 0; i < nombres.size(); ++i) {
        std::string c = nombres[i];
        const size_t p = c.find(" (");
        // The size test keeps the length from wrapping below zero; a name ending in " (" stays
        // whole, unlike in InteriorNombre.
        if (misma && p != std::string::npos && c.size() > p + 2)
            c = c.substr(p + 2, c.size() - p - 3);
        const std::string u = i < unidades.size() ? unidades[i] : std::string();
        if (!u.empty() && u[0] != '?')
            c += " (" + u + ")";
        t.push_back(c);
    }
    return t;
}

std::string TituloVentana(const std::vector<std::string>& nombres, const std::string& lista) {
    // One series keeps its full name, brackets included; only several are cut to their base.
    if (nombres.size() == 1)
        return nombres.front() + " " + lista;
    if (nombres.size() > 1 && mismaBase(nombres))
        return base(nombres.front()) + " " + lista;
    return lista;
}

std::string TextoIntervalo(const TTiempo& t, int tipo, bool corchetes, int segundos, bool diaAnterior,
                           const fx::strings::Table& textos) {
    std::string s;
    char b[64];
    try {
        // The two period lengths are tested first and win over `tipo`; any other value of
        // `segundos` leaves the choice to `tipo`.
        if (segundos == kSegundosSemana) {
            s = semana(t, diaAnterior, textos);
        } else if (segundos == kSegundosDia || tipo == 3) {
            std::snprintf(b, sizeof b, "[%02d/%02d/%04d]", t.Dia, t.Mes, t.Anyo);
            s = b;
        } else if (tipo == 1) {
            std::snprintf(b, sizeof b, "[%04d]", t.Anyo);
            s = b;
        } else if (tipo == 2) {
            std::snprintf(b, sizeof b, "[%02d/%04d]", t.Mes, t.Anyo);
            s = b;
        } else if (tipo == 4) {
            std::snprintf(b, sizeof b, "[%02d/%02d/%04d %02d]", t.Dia, t.Mes, t.Anyo, t.Hora);
            s = b;
        }
    } catch (const std::invalid_argument&) {
        s.clear(); // a stamp that is no date gets the full time text
    }
    if (s.empty())
        s = "[" + t.ObtTexto(' ', '.', 0, 0, -1) + "]";
    // Each branch puts one bracket at either end, so cutting the first and last character removes
    // just those.
    return corchetes ? s : s.substr(1, s.size() - 2);
}

int CursorFilas::Contar(const TTiempo* tiempos, int n, const TTiempo& desde, const TTiempo& hasta) {
    int c = 0;
    for (int i = 0; i < n; ++i)
        c += enRango(tiempos[i], desde, hasta) ? 1 : 0;
    return c;
}

// Walks from the row asked last to row r, counting only records in range. Call Vaciar when the
// stamps or the range change, since the saved pair of row and record belongs to the old ones.
int CursorFilas::Punto(const TTiempo* tiempos, int n, const TTiempo& desde, const TTiempo& hasta, int r) {
    if (r < 0 || tiempos == nullptr)
        return -1;
    int f = fila, p = punto;
    // No saved position, or one past a shortened axis: start before the first record, with row -1.
    if (f < 0 || p < 0 || p >= n) {
        f = -1;
        p = -1;
    }
    // If records 2, 3 and 5 are in range, row 2 from the start stops at 5, and row 1 asked next
    // steps back to 3. Asking the same row again moves nothing.
    if (r >= f) {
        while (f < r) {
            ++p;
            while (p < n && !enRango(tiempos[p], desde, hasta))
                ++p;
            if (p >= n)
                return -1;
            ++f;
        }
    } else {
        while (f > r) {
            --p;
            while (p >= 0 && !enRango(tiempos[p], desde, hasta))
                --p;
            if (p < 0)
                return -1;
            --f;
        }
    }
    // Reached only on success; a row past the range returns earlier and leaves the saved position
    // as it was.
    fila = f;
    punto = p;
    return p;
}

} // namespace fx::tables

/*
 * Groups event records, finds the selected one, and places and labels durations on an axis.
 * Agrupar works by level: without groups, by recording intervals through TablaIntervalos, or by
 * calendar period in one pass, and it looks for the selected event with coincide and conFase on
 * the way. A group table is a flat list holding the first and last record index of each group.
 * PosicionDuracion and DibujarClases lay out the same axis and share finUltimaClase, so points and
 * class lines agree in the last class. Marks that must outlive a call, as in UbicarEvento, belong
 * to the caller.
 */
#include "views/shared/ReglasEventos.h"

#include "views/shared/EventosRegistros.h"

#include "platform/numbers.h"
#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <cmath>

namespace fx::graphs::eventos {

namespace {

// Red goes in the lowest byte and blue in the third, so rgb(255, 0, 0) is 255 and rgb(0, 0, 255)
// is 0xFF0000.
constexpr int32_t rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

constexpr std::array<int32_t, 17> kTabla = {
    rgb(0, 0, 0),       rgb(255, 0, 0),     rgb(0, 255, 0),   rgb(0, 0, 255),   rgb(80, 80, 80),
    rgb(128, 128, 128), rgb(192, 192, 192), rgb(255, 255, 0), rgb(255, 0, 255), rgb(0, 255, 255),
    rgb(128, 0, 128),   rgb(0, 128, 0),     rgb(0, 128, 128), rgb(128, 128, 0), rgb(128, 0, 0),
    rgb(0, 0, 128),     rgb(255, 255, 255)};

bool mismaFecha(const TTiempo& a, const TTiempo& b) {
    return a.Anyo == b.Anyo && a.Mes == b.Mes && a.Dia == b.Dia;
}

bool mismoPeriodo(int nivel, const TTiempo& a, const TTiempo& b) {
    switch (nivel) {
    case kMeses:
        return a.Anyo == b.Anyo && a.Mes == b.Mes;
    case kHoras:
        return mismaFecha(a, b) && a.Hora == b.Hora;
    default: // days; weeks track the selected date
        return mismaFecha(a, b);
    }
}

// The record starts the selected event: same second and the milliseconds within one.
bool coincide(const TTiempo& r, const Seleccionado& s) {
    const TTiempo& t = s.inicio;
    return s.hay && r.Anyo == t.Anyo && r.Mes == t.Mes && r.Dia == t.Dia && r.Hora == t.Hora &&
           r.Minuto == t.Minuto && r.Segundo == t.Segundo && MismoMilisegundo(t.Milisegundo, r.Milisegundo);
}

// A missing or non-finite phase reads as 0, so fases may be shorter than the list of records.
int faseDe(const std::vector<double>& fases, size_t j) {
    const double f = j < fases.size() ? fases[j] : 0;
    return std::isfinite(f) ? static_cast<int>(f) : 0;
}

// From the matched record j on, the first of the selected phase; -1 when none remains.
int conFase(const std::vector<double>& fases, size_t j, size_t n, int fase) {
    for (size_t k = j; k < n; ++k)
        if (faseDe(fases, k) == fase) return static_cast<int>(k);
    return -1;
}

// Where the last class ends on the axis [ms]: one millisecond past the longest event it holds, which may lie
// beyond its upper bound (the class holds every longer event too); its upper bound when it holds none.
double finUltimaClase(const fx::views::fxr::Intervalo& c, double mayor) {
    using fx::views::fxr::ConvertirDuracion;
    // For a class from 1000 to 3000 ms, a longest event of 5000 gives 5001 and one of 2000 gives
    // 2001; one of 800 lies below the class and gives 3000.
    return mayor > ConvertirDuracion(c.desde, c.unidadDesde, false) ? mayor + 1
                                                                    : ConvertirDuracion(c.hasta, c.unidadHasta, false);
}

} // namespace

int32_t ColorTabla(int indice) {
    // An index outside the table gives 0, the same black as index 0.
    return indice >= 0 && indice < static_cast<int>(kTabla.size()) ? kTabla[static_cast<size_t>(indice)] : 0;
}

char TipoEvento(double v, double o, double s, double i) {
    return fx::views::eventos::TipoEvento(v, o, s, i);
}

bool MismoMilisegundo(int a, int b) {
    // A -1 on either side matches every value. Otherwise a difference of one is accepted: 500
    // matches 501 but not 502.
    return a == -1 || b == -1 || std::abs(a - b) < 2;
}

// Gives events with the same start different records while unmarked ones remain. This works only
// if the caller passes the same usados for all the events of one series.
int UbicarEvento(const std::vector<TTiempo>& t, const std::vector<double>& fases, const TTiempo& inicio, int fase,
                 bool trifasico, std::vector<char>& usados) {
    if (t.empty()) return -1;
    // Only entries added by the resize are set to 0; marks from earlier calls stay.
    usados.resize(t.size(), 0);
    // The records are in time order: a halving search finds the run of this start.
    const auto desde = std::lower_bound(t.begin(), t.end(), inicio);
    const auto hasta = std::upper_bound(desde, t.end(), inicio);
    if (desde == hasta) {
        // Without an exact start the answer is the record just before it, or 0 when the start
        // precedes them all. No mark is set in this case.
        const auto antes = desde == t.begin() ? desde : desde - 1;
        return static_cast<int>(antes - t.begin());
    }
    const size_t a = static_cast<size_t>(desde - t.begin()), b = static_cast<size_t>(hasta - t.begin());
    // b lies one past the run, so it can stand for "nothing chosen yet". The choice falls on an
    // unmarked record of the phase, then on any unmarked record, then on the first of the run even
    // if it is marked.
    size_t elegido = b;
    for (size_t k = a; k < b && elegido == b; ++k)
        if (!usados[k] && (trifasico || faseDe(fases, k) == fase)) elegido = k;
    for (size_t k = a; k < b && elegido == b; ++k)
        if (!usados[k]) elegido = k;
    if (elegido == b) elegido = a;
    usados[elegido] = 1;
    return static_cast<int>(elegido);
}

std::vector<double> TablaIntervalos(const std::vector<TTiempo>& intervalos, const std::vector<TTiempo>& t) {
    const size_t pares = intervalos.size() / 2, n = t.size();
    // With fewer than two pairs there is nothing to divide, and Agrupar takes the empty table as a
    // single group.
    if (pares < 2) return {};
    std::vector<double> tabla(2 * pares, -1.0);
    size_t k = 0, i = 0;
    int inicio = -1;
    // Stamps 10, 20, 20, 30, 40 with the pairs (10, 20) and (30, 40) give {0, 2, 3, 4}. Bounds are
    // matched by equality, so a stamp between them neither opens nor closes an interval.
    while (k < n && i < pares) {
        if (t[k] == intervalos[2 * i] && inicio == -1) {
            inicio = static_cast<int>(k); // the same record may also end the interval
            continue;
        }
        if (t[k] == intervalos[2 * i + 1]) {
            // Records that share the end stamp all belong to this interval; without this step the
            // repeats would be left over for the next one.
            while (k + 1 < n && t[k + 1] == intervalos[2 * i + 1])
                ++k;
            // inicio is still -1 if the end came up without its start; Agrupar reads that as
            // record 0.
            tabla[2 * i] = inicio;
            tabla[2 * i + 1] = static_cast<double>(k);
            ++i;
            inicio = -1;
        }
        ++k;
    }
    // The records ran out first: the current interval is closed at the last record, and later
    // pairs keep -1 in both places.
    if (i < pares) {
        tabla[2 * i] = inicio;
        tabla[2 * i + 1] = static_cast<double>(n) - 1;
    }
    return tabla;
}

Grupos Agrupar(int nivel, const std::vector<TTiempo>& t, const std::vector<double>& fases,
               const std::vector<TTiempo>& intervalos, const Seleccionado& s) {
    Grupos g;
    const size_t n = t.size();
    if (nivel == kSinAgrupar) {
        // The search ends once pendiente is set. It is an index into the whole series here, and 0
        // if no record of the selected phase follows.
        for (size_t j = 0; j < n && g.pendiente < 0; ++j)
            if (coincide(t[j], s)) g.pendiente = std::max(0, conFase(fases, j, n, s.fase));
        return g;
    }
    if (nivel == kDefecto) {
        g.tabla = TablaIntervalos(intervalos, t);
        g.numIntervalos = std::max<int>(1, static_cast<int>(intervalos.size() / 2));
        if (g.tabla.empty()) {
            g.numIntervalos = 1;
            for (size_t j = 0; j < n && g.pendiente < 0; ++j)
                if (coincide(t[j], s)) g.pendiente = std::max(0, conFase(fases, j, n, s.fase));
            return g;
        }
        // The group of a record: the first whose last record is not before it.
        size_t grupo = 0;
        for (size_t j = 0; j < n && g.pendiente < 0; ++j) {
            // grupo only moves forward because j does, so one pass over the table is enough. An
            // end of -1 stops the advance.
            while (grupo + 1 < static_cast<size_t>(g.numIntervalos) && g.tabla[2 * grupo + 1] >= 0 &&
                   static_cast<double>(j) > g.tabla[2 * grupo + 1])
                ++grupo;
            if (!coincide(t[j], s)) continue;
            g.actual = static_cast<int>(grupo);
            const int k = conFase(fases, j, n, s.fase);
            // The position counts from the group's first record: a group starting at 5 with the
            // phase's record at 7 gives 2.
            const double primero = std::max(0.0, g.tabla[2 * grupo]);
            g.pendiente = k < 0 ? 0 : std::max(0, k - static_cast<int>(primero));
        }
        return g;
    }
    // Must come before t[0] is read below. The pair 0, -1 describes a range without records.
    if (n == 0) {
        g.tabla = {0, -1};
        return g;
    }
    // Holds the first index of the open group; each change adds the end of the old group and the
    // start of the new one. Five records with a change at index 2 end up as {0, 1, 2, 4}.
    std::vector<double> lista = {0};
    int grupo = 0, actual = -1;
    size_t inicioGrupo = 0;
    // For months, days and hours this is the first record of the current group. For weeks it
    // follows the latest date seen, and w is its weekday.
    TTiempo clave = t[0];
    int w = TTiempo::ObtenerDiaSemana(t[0].Anyo, t[0].Mes, t[0].Dia);
    for (size_t j = 0; j < n; ++j) {
        bool nuevo = false;
        if (j > 0) {
            switch (nivel) {
            case kMeses:
                nuevo = !mismoPeriodo(kMeses, t[j], clave);
                break;
            case kDias:
                nuevo = !mismaFecha(t[j], clave);
                break;
            case kHoras:
                nuevo = !mismoPeriodo(kHoras, t[j], clave);
                break;
            case kSemanas:
                if (!mismaFecha(t[j], clave)) {
                    // Weeks run Monday to Sunday: a new one when the weekday goes round or a week passed.
                    int dias = DiasEntreFechas(t[j].Anyo, t[j].Mes, t[j].Dia, clave.Anyo, clave.Mes, clave.Dia);
                    if (dias < 0) dias = 7; // an out-of-order or impossible date always starts a group
                    // With w = 5, three days on give 8 % 7 = 1, below 5, so a new week starts;
                    // with w = 1 they give 4 and the week goes on.
                    nuevo = (dias + w) % 7 < w || dias > 6;
                    if (dias > 6) {
                        // After a long gap or a step back the distance no longer yields the
                        // weekday, so it is taken from the date itself. Setting dias to 0 keeps
                        // the sum below from shifting it again.
                        w = TTiempo::ObtenerDiaSemana(t[j].Anyo, t[j].Mes, t[j].Dia);
                        dias = 0;
                    }
                    w = (dias + w) % 7;
                    clave = t[j];
                }
                break;
            default:
                break;
            }
        }
        if (nuevo) {
            lista.push_back(static_cast<double>(j) - 1);
            lista.push_back(static_cast<double>(j));
            ++grupo;
            inicioGrupo = j;
            // The weekly branch has already moved clave, and does so on every new date, not just
            // at a group start.
            if (nivel != kSemanas) clave = t[j];
        }
        if (g.pendiente < 0 && s.hay) {
            // A fallback for when no record matches the event itself: the first group of the same
            // period is shown. An exact match below overrides it.
            if (actual == -1 && mismoPeriodo(nivel, t[j], s.inicio)) actual = grupo;
            if (coincide(t[j], s)) {
                actual = grupo;
                const int k = conFase(fases, j, n, s.fase);
                // The phase's record may lie in a later group: its position counts from this group's start.
                g.pendiente = k < 0 ? 0 : k - static_cast<int>(inicioGrupo);
            }
        }
    }
    lista.push_back(static_cast<double>(n) - 1);
    g.numIntervalos = static_cast<int>(lista.size() / 2);
    g.actual = std::max(0, actual);
    // A single group passes on no list; numIntervalos is then 1.
    if (g.numIntervalos > 1) g.tabla = std::move(lista);
    return g;
}

int MilisegundosSerial(double x, int hora, int minuto, int segundo) {
    const double dia = x - std::trunc(x);
    // Takes the whole seconds off the day fraction: 0.500005 at 12:00:00 leaves 0.000005 of a day,
    // about 432 ms. Truncation after binary rounding can give one less, a difference that
    // MismoMilisegundo accepts.
    return static_cast<int>(std::trunc((dia - (hora * 3600.0 + minuto * 60.0 + segundo) / 86400.0) * 86400000.0));
}

std::string TextoEvento(double previo, double medio, double d, int fase, bool trifasico,
                        const std::array<std::string, 4>& tx) {
    using fx::numbers::formatFixed;
    std::string s = tx[0] + formatFixed(previo, 1) + "| |" + tx[1] + formatFixed(medio, 1) + "\t";
    // A negative d is printed as its magnitude behind a ">", so -20 becomes ">20.0". A three-phase
    // event shows III and its fase is ignored.
    s += tx[2] + (trifasico ? std::string("III") : std::to_string(fase)) + "| |" + tx[3] + (d < 0 ? ">" : "") +
         formatFixed(std::fabs(d), 1) + "\t";
    return s;
}

std::string EtiquetasUmbrales(const std::vector<double>& niveles) {
    std::string s;
    for (double v : niveles)
        s += "|R" + fx::numbers::formatFixed(v, 1) + "%\t";
    return s;
}

double PosicionDuracion(const std::vector<fx::views::fxr::Intervalo>& clases, double d, double mayor) {
    using fx::views::fxr::ConvertirDuracion;
    // A duration that falls in no class has no place on the axis.
    const int k = fx::views::fxr::ClasificarDuracion(clases, d);
    if (k < 0) return kSinValor;
    double inicio = 0;
    // Each percent is 10 axis units, so percentages adding up to 100 span 0 to 1000. With classes
    // of 20 and 80 percent, a duration halfway through the second lies at 200 + 800 / 2 = 600.
    for (int i = 0; i < k; ++i)
        inicio += clases[static_cast<size_t>(i)].porcentaje * 10.0;
    const fx::views::fxr::Intervalo& c = clases[static_cast<size_t>(k)];
    const double fin = inicio + c.porcentaje * 10.0;
    const double bajo = ConvertirDuracion(c.desde, c.unidadDesde, false);
    const double alto = static_cast<size_t>(k) + 1 == clases.size() ? finUltimaClase(c, mayor)
                                                                     : ConvertirDuracion(c.hasta, c.unidadHasta, false);
    // A class without width would divide by zero below, so its events sit at its start.
    if (!(alto > bajo)) return inicio;
    // The minimum holds a duration beyond the upper bound at the end of its class.
    return inicio + (fin - inicio) * std::min(d - bajo, alto - bajo) / (alto - bajo);
}

LineasClases DibujarClases(const std::vector<fx::views::fxr::Intervalo>& clases, double mayor) {
    using fx::numbers::formatFixed;
    using fx::views::fxr::ConvertirDuracion;
    LineasClases l;
    if (clases.empty()) return l;
    double fin = 0;
    // n classes give n + 1 lines and as many labels, because inner lines carry the end of one
    // class and the start of the next. The classes 0 to 1 and 1 to 3 share the label "1.00)
    // [1.00".
    l.posiciones.push_back(0);
    l.etiquetas = "|h[" + formatFixed(ConvertirDuracion(clases[0].desde, clases[0].unidadDesde, true), 2) + "\t";
    for (size_t i = 0; i < clases.size(); ++i) {
        fin += clases[i].porcentaje * 10.0;
        l.posiciones.push_back(fin);
        const double alto = ConvertirDuracion(clases[i].hasta, clases[i].unidadHasta, true);
        if (i + 1 < clases.size()) {
            l.etiquetas += "|h" + formatFixed(alto, 2) + ") [" +
                           formatFixed(ConvertirDuracion(clases[i + 1].desde, clases[i + 1].unidadDesde, true), 2) +
                           "\t";
            continue;
        }
        // finUltimaClase answers in milliseconds, and the factor brings it to the seconds of the
        // other labels.
        l.etiquetas += "|h" + formatFixed(finUltimaClase(clases[i], mayor) * 0.001, 2) + ")\t";
    }
    return l;
}

// Checks the rows in their given order without sorting them, and rescales the percentages only
// after every row has passed, so a rejected list stays unchanged.
int ValidarIntervalos(std::vector<fx::views::fxr::Intervalo>& filas) {
    using fx::views::fxr::ConvertirDuracion;
    if (filas.empty()) return kSinIntervalos;
    int64_t suma = 0;
    double finAnterior = 0;
    for (size_t i = 0; i < filas.size(); ++i) {
        // Bounds in milliseconds as doubles: 9999 days overflow 32 bits.
        const double desde = ConvertirDuracion(filas[i].desde, filas[i].unidadDesde, false);
        const double hasta = ConvertirDuracion(filas[i].hasta, filas[i].unidadHasta, false);
        if (desde >= hasta) return kIntervaloIncorrecto;
        // A row may start exactly where the previous one ends, and gaps between rows are accepted
        // as well.
        if (i > 0 && finAnterior > desde) return kIntervalosSolapados;
        finAnterior = hasta;
        suma += filas[i].porcentaje;
    }
    if (suma == 100) return 0;
    const int64_t n = static_cast<int64_t>(filas.size());
    int64_t resto = 100;
    for (size_t i = 0; i + 1 < filas.size(); ++i) {
        // Integer division rounds down and the last row takes the rest, so the total is exactly
        // 100. Three rows of 0 become 33, 33, 34, and 50, 50, 100 become 25, 25, 50.
        const int64_t p = suma == 0 ? 100 / n : filas[i].porcentaje * 100 / suma;
        filas[i].porcentaje = static_cast<int32_t>(p);
        resto -= p;
    }
    filas.back().porcentaje = static_cast<int32_t>(resto);
    return 0;
}

} // namespace fx::graphs::eventos

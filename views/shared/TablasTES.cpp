/*
 * Turns recorded voltage events into table rows with one column per phase. The series are first
 * joined into one store whose ranges, stamps, properties and validity flags are parallel, one
 * entry per record. Valid records then enter the event list carrying their record index, and that
 * index later leads from a listed event back to its samples. The samples of an event's phases are
 * merged by time into rows, and each event notes its first and last row. The list must therefore
 * be filled from the same store that the tables are built from.
 */
#include "views/shared/TablasTES.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace fx::graphs::eventos {

DatosTES ConcatenarSeries(const std::vector<SerieTES>& series) {
    DatosTES d;
    size_t muestras = 0;
    for (const SerieTES& s : series)
        muestras += std::min(s.tiempos.size(), s.valores.size());
    d.tiempos.reserve(muestras);
    d.valores.reserve(muestras);
    for (const SerieTES& s : series) {
        // Each series' ranges index its own samples: they move by the samples before it, whatever its last
        // range covers.
        const int64_t antes = static_cast<int64_t>(d.tiempos.size());
        const int64_t n = static_cast<int64_t>(std::min(s.tiempos.size(), s.valores.size()));
        d.tiempos.insert(d.tiempos.end(), s.tiempos.begin(), s.tiempos.begin() + n);
        d.valores.insert(d.valores.end(), s.valores.begin(), s.valores.begin() + n);
        // The longest column sets the record count, so a record missing some of its data still
        // gets an entry and the parallel vectors stay in step.
        size_t registros = std::max(s.intervalos.size() / 2, s.tiemposRegistro.size());
        for (const auto& p : s.propiedades)
            registros = std::max(registros, p.size());
        for (size_t r = 0; r < registros; ++r) {
            int64_t primero = 0, cuenta = 0;
            if (2 * r + 1 < s.intervalos.size() && std::isfinite(s.intervalos[2 * r]) &&
                std::isfinite(s.intervalos[2 * r + 1])) {
                // The pair holds first and last sample, both included: (10, 19.7) of 100 samples
                // gives first 10 and count 10. The -1 lower bound lets an empty range come out as
                // count 0.
                const double a = std::clamp(std::trunc(s.intervalos[2 * r]), 0.0, double(n));
                const double b = std::clamp(std::trunc(s.intervalos[2 * r + 1]), -1.0, double(n - 1));
                primero = static_cast<int64_t>(a);
                cuenta = std::max<int64_t>(0, static_cast<int64_t>(b) - primero + 1);
            }
            d.rangos.emplace_back(antes + primero, cuenta);
            bool valido = r < s.tiemposRegistro.size();
            d.tiemposRegistro.push_back(valido ? s.tiemposRegistro[r] : TTiempo());
            for (int k = 0; k < kPropiedadesTES; ++k) {
                const bool hay = r < s.propiedades[k].size();
                d.propiedades[k].push_back(hay ? s.propiedades[k][r] : kSinValor);
                // Only the first five properties decide validity, the ones CrearEventos reads; a
                // further one may be missing.
                if (k < 5 && (!hay || !std::isfinite(s.propiedades[k][r])))
                    valido = false;
            }
            d.valido.push_back(valido ? 1 : 0);
        }
    }
    return d;
}

NivelesTES LeerNiveles(const std::vector<int32_t>& def) {
    // Levels are stored in tenths, so 900 reads as 90.0; an element beyond the end gives 0.
    auto nivel = [&def](size_t i) { return i < def.size() ? def[i] * 0.1 : 0.0; };
    NivelesTES n;
    n.interrupcion = nivel(6);
    n.hueco = nivel(7);
    n.sobretension = nivel(8);
    return n;
}

int CrearEventos(const DatosTES& d, double sobretension, double hueco, double interrupcion, CListaEventos& lista) {
    int anadidos = 0;
    for (size_t r = 0; r < d.valido.size(); ++r) {
        if (!d.valido[r])
            continue;
        const double v = d.propiedades[0][r], duracion = d.propiedades[1][r];
        // Clamped before the cast, since converting a double outside the range of uint8_t is
        // undefined.
        const double fase = std::clamp(std::trunc(d.propiedades[2][r]), 0.0, 255.0);
        // The sign of the duration goes into a separate flag (1 for zero or more) and its
        // magnitude is passed as the duration. The last argument is the record index that
        // AnadirEvento uses to find the samples.
        anadidos += lista.AnadirEvento(d.tiemposRegistro[r], std::fabs(duracion), static_cast<uint8_t>(fase),
                                       static_cast<uint8_t>(TipoEvento(v, sobretension, hueco, interrupcion)),
                                       d.propiedades[4][r], d.propiedades[3][r], v, duracion >= 0 ? 1 : 0,
                                       static_cast<int32_t>(r));
    }
    lista.RelacionarEventos();
    return anadidos;
}

namespace {

struct Tramo {
    int64_t desde, hasta; // samples [desde, hasta) of the joined store
    int fase;
    int32_t registro;
};

// The slices merged by time, then phase, then record order (the raw list puts a later record of one start and
// phase first, so its order would let the earlier record's sample win a row); a heap over the slices' next samples
// gives the same picks as looking through every slice each time.
void FusionarFases(const DatosTES& d, std::vector<Tramo>& tramos, TablasTES& tablas) {
    // priority_queue puts its greatest element on top, so ordering by "comes later" brings up the
    // earliest sample. It reads the sample at `desde`, so a slice in the heap must not be empty
    // and its `desde` must not move.
    auto despues = [&](size_t a, size_t b) {
        const TTiempo& ta = d.tiempos[tramos[a].desde];
        const TTiempo& tb = d.tiempos[tramos[b].desde];
        if (ta != tb) return tb < ta;
        if (tramos[a].fase != tramos[b].fase) return tramos[b].fase < tramos[a].fase;
        return tramos[b].registro < tramos[a].registro;
    };
    std::priority_queue<size_t, std::vector<size_t>, decltype(despues)> siguientes(despues);
    for (size_t i = 0; i < tramos.size(); ++i)
        if (tramos[i].desde < tramos[i].hasta)
            siguientes.push(i);
    int enFila = 0;
    bool primera = true;
    // The slice being read stays out of the heap while it still comes first: one comparison a sample where
    // the slices do not interleave.
    size_t i = 0;
    bool hay = !siguientes.empty();
    if (hay) {
        i = siguientes.top();
        siguientes.pop();
    }
    while (hay) {
        const int64_t m = tramos[i].desde++;
        const int fase = tramos[i].fase;
        // A finished slice is replaced without being compared, because its `desde` already points
        // past its samples.
        if (tramos[i].desde == tramos[i].hasta) {
            hay = !siguientes.empty();
            if (hay) {
                i = siguientes.top();
                siguientes.pop();
            }
        } else if (!siguientes.empty() && despues(i, siguientes.top())) {
            siguientes.push(i);
            i = siguientes.top();
            siguientes.pop();
        }
        const TTiempo& t = d.tiempos[m];
        // `primera` opens a row for the event's first sample even when the previous event ended on
        // the same stamp, and keeps back() off an empty table. A row takes at most three samples:
        // a fourth with the same stamp starts another.
        if (primera || t != tablas.tiempos.back() || enFila == 3) {
            std::array<double, 3> v{kSinValor, kSinValor, kSinValor};
            if (fase >= 1 && fase <= 3)
                v[static_cast<size_t>(fase - 1)] = d.valores[m];
            tablas.tiempos.push_back(t);
            tablas.valores.push_back(v);
            enFila = 1;
            primera = false;
        } else {
            tablas.valores.back()[fase == 1 ? 0 : fase == 2 ? 1 : 2] = d.valores[m];
            ++enFila;
        }
    }
}

// The rows of the view's event i appended to the tables; false when there is no such event.
bool AnadirEvento(const DatosTES& d, const CListaEventos& lista, int i, std::vector<Tramo>& tramos,
                  TablasTES& tablas) {
    // The event comes from the view list, while its Indices point into the raw list, where each
    // entry names one record. Merging advances the slices, so they are rebuilt for every event.
    CEvento e, crudo;
    if (i < 0 || i >= static_cast<int>(lista.DameNumeroEventos()) || !lista.DameEvento(i, e, false))
        return false;
    tramos.clear();
    for (const int32_t x : e.Indices) {
        if (!lista.DameEvento(x, crudo, true) || crudo.Registro < 0 ||
            static_cast<size_t>(crudo.Registro) >= d.rangos.size())
            continue;
        const auto [primero, cuenta] = d.rangos[crudo.Registro];
        tramos.push_back({primero, primero + cuenta, crudo.Fase, crudo.Registro});
    }
    const size_t primeraFila = tablas.tiempos.size();
    FusionarFases(d, tramos, tablas);
    tablas.filas.push_back(static_cast<double>(primeraFila));
    // The last row is included. An event without samples starting at row 5 stores 5 and 4;
    // subtracting after the cast to double gives -1 for an empty table instead of wrapping.
    tablas.filas.push_back(static_cast<double>(tablas.tiempos.size()) - 1);
    ++tablas.numIntervalos;
    return true;
}

} // namespace

TablasTES PrepararEventos(const DatosTES& d, const CListaEventos& lista) {
    TablasTES tablas;
    std::vector<Tramo> tramos;
    int i = 0;
    // Events are numbered without gaps from 0, so the first index refused is the end of the list.
    while (AnadirEvento(d, lista, i, tramos, tablas))
        ++i;
    return tablas;
}

TablasTES PrepararEvento(const DatosTES& d, const CListaEventos& lista, int i) {
    TablasTES tablas;
    std::vector<Tramo> tramos;
    AnadirEvento(d, lista, i, tramos, tablas);
    return tablas;
}

double PasoTiempoDias(int32_t paso_s) {
    // A step of 59 means 60 s and 0 means 1 s; a negative one gives 23:59:59, or 86399 s. The sum
    // is done in 64 bits so that the largest int32 does not overflow.
    const int64_t s = paso_s < 0 ? 23 * 3600 + 59 * 60 + 59 : int64_t(paso_s) + 1;
    return double(s) / 86'400.0;
}

int EventoInicial(int pedido, int numEventos) {
    // The inner max keeps the upper bound from falling below 0; with no events the answer is still
    // 0, which is then not a valid event.
    return std::clamp(pedido, 0, std::max(0, numEventos - 1));
}

std::array<int, 3> TiposLineaFases(bool trifasico, int faseEvento) {
    std::array<int, 3> tipos{0, 0, 0};
    // For a single-phase event of phase 2 the types are 2, 0, 2; a phase outside 1 to 3 leaves all
    // three at 2.
    if (!trifasico)
        for (int c = 0; c < 3; ++c)
            tipos[c] = c == faseEvento - 1 ? 0 : 2;
    return tipos;
}

FasesVisibles AplicarFases(const std::array<int32_t, 3>& resaltar, const std::array<int32_t, 3>& color,
                           int32_t colorFondo) {
    FasesVisibles f;
    // Flags 1, 0, 1 give indices 0 and 2, in rising order; the phase left out keeps its colour
    // slot, filled with the background colour.
    for (int c = 0; c < 3; ++c) {
        if (resaltar[c] != 0)
            f.indices.push_back(c);
        f.colores[c] = resaltar[c] != 0 ? ColorTabla(color[c]) : colorFondo;
    }
    return f;
}

} // namespace fx::graphs::eventos

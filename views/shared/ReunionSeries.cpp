/*
 * Gathers chart series from their drivers into parallel columns and then deals them out into
 * charts. Each of the three readers finds a driver per series, enters its source words and sends
 * it the nine commands; two of them pass the columns through CFusion, the third keeps every series
 * apart. The group sizes left in SeriesReunidas tie a row of series to its run of entries in the
 * sources column. CrearGraficas comes last, since it walks the definitions, hands each finished
 * chart to the destination and leaves the gathered data empty. The entry readers in between move
 * the cursor of the list they read.
 */
#include "views/shared/ReunionSeries.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/ObjGen.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "views/shared/CFusion.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace fx::views {
namespace {

// The commands of the gathering in the order they go to the driver, with the column each answer joins.
struct Orden {
    int codigo;
    bool sinPagina; // page -1
    int columna;
};
constexpr Orden kOrden[] = {
    {10001, false, kValores},      {10002, false, kTiempos},   {10002, true, kTiemposPagina},
    {10003, false, kUnidades},     {10004, false, kNombres},   {10013, false, kDefiniciones},
    {10014, false, kIntervalos},   {10015, false, kEtiquetas}, {10021, false, kDecimales},
};

void enviar(DrivFlex* driver, int codigo, int32_t pagina, int32_t propiedad, TValorMultiple* resultado) {
    Comando c(codigo);
    const TValor p(&pagina, 4, 1, TIPO_ENTERO);
    const TValor q(&propiedad, 4, 1, TIPO_ENTERO);
    c.EntrarParam(&p);
    c.EntrarParam(&q);
    driver->ProgCom(&c, resultado, 0, nullptr);
}

// The answers are appended to columns shared by all series, so a series must be sent completely
// before the next one. kFuentes is not among the nine; the callers enter it themselves, once per
// series sent.
void enviarNueve(DrivFlex* driver, int pagina, int propiedad, ColumnasSeries& c) {
    for (const Orden& o : kOrden)
        enviar(driver, o.codigo, o.sinPagina ? -1 : pagina, propiedad, &c[o.columna]);
}

// Returns the words of entry i, or none when i is out of range. The list's cursor stays on i, so a
// caller that was positioned elsewhere must position it again.
std::vector<int32_t> palabras(TValorMultiple& lista, int i) {
    if (i < 0 || i >= lista.ObtNumArrays())
        return {};
    lista.Posicionar(i);
    return fx::wordsOf(&lista);
}

// Gives -1 for a missing, non-finite or too large value, since converting such a double to int is
// undefined. The limits lie one past the int range because the cast truncates: 2147483647.9 still
// fits as 2147483647.
int entero(double d) {
    if (!std::isfinite(d) || d == VALOR_INEXISTENTE || d <= INT32_MIN - 1.0 || d >= INT32_MAX + 1.0)
        return -1;
    return static_cast<int>(d);
}

// Gives the merger the nine command columns, merges, and counts each merged series' sources.
void fusionar(CFusion& fusion, SeriesReunidas& r, Fuentes modo) {
    ColumnasSeries& c = r.columnas;
    const std::pair<int, int> ranuras[] = {
        {CFusion::kValores, kValores},           {CFusion::kTiempos, kTiempos},
        {CFusion::kTiemposPagina, kTiemposPagina}, {CFusion::kUnidades, kUnidades},
        {CFusion::kNombres, kNombres},           {CFusion::kDefiniciones, kDefiniciones},
        {CFusion::kIntervalos, kIntervalos},     {CFusion::kEtiquetas, kEtiquetas},
        {CFusion::kDecimales, kDecimales},
    };
    for (const auto& [ranura, columna] : ranuras)
        fusion.EntrarLista(&c[columna], ranura);
    // All columns have to be entered before this call; the variable count, members and
    // representatives read below describe the merged result.
    fusion.Fusionar(true);

    if (modo == Fuentes::PorMiembros) {
        // Every added variable brought one source, in the order it was added.
        TValorMultiple ordenadas;
        r.grupos.clear();
        for (int k = 0; k < fusion.NumeroVariables(); ++k) {
            const std::vector<int>& miembros = fusion.DameMiembros(k);
            // Sources are rewritten so that those of one merged series lie side by side, as
            // DameInicioGrupo needs: members {0, 2} and {1} turn sources A B C into A C B, with
            // group sizes 2 and 1.
            for (int v : miembros)
                fx::enterWords(&ordenadas, palabras(c[kFuentes], v));
            r.grupos.push_back(static_cast<int32_t>(miembros.size()));
        }
        c[kFuentes].Intercambiar(ordenadas);
        return;
    }

    // CalcularGrupos: each representative's first source from the previous match on.
    TValorMultiple& fuentes = c[kFuentes];
    const int n = fuentes.ObtNumArrays();
    std::vector<int> inicios;
    int desde = 0;
    for (int k = 0; k < fusion.NumeroVariables(); ++k) {
        DrivFlex* d = fusion.DameDriver(k);
        const int32_t handle = d ? d->handle() : 0;
        // The search goes on after the last match, so the starts only rise and two representatives
        // with the same page, property and driver find different sources.
        for (int i = desde; i < n; ++i) {
            const std::vector<int32_t> w = palabras(fuentes, i);
            if (w.size() >= 3 && w[0] == fusion.DamePagina(k) && w[1] == fusion.DamePropiedad(k) &&
                w[kEntryDriverWord] == handle) {
                inicios.push_back(i);
                desde = i + 1;
                break;
            }
        }
    }
    r.grupos.clear();
    // A group reaches to the next start and the last one to the end of the sources: starts 0, 2, 3
    // among 5 sources give sizes 2, 1, 2.
    for (size_t k = 0; k < inicios.size(); ++k)
        r.grupos.push_back((k + 1 < inicios.size() ? inicios[k + 1] : n) - inicios[k]);
}

} // namespace

// Adds up the sizes of the groups before g, which is the index of its first source in kFuentes; a
// g past the end gives the total.
int SeriesReunidas::DameInicioGrupo(int g) const {
    int inicio = 0;
    for (int k = 0; k < g && k < static_cast<int>(grupos.size()); ++k)
        inicio += grupos[k];
    return inicio;
}

// Reads entry 0 of the selection as triples of position, page and property, and asks the list with
// command 306 for the driver at each position. A position that yields no driver is skipped without
// touching the columns.
void LeerDatos(TValorMultiple* seleccion, DrivFlex* lista, SeriesReunidas& r, Fuentes modo) {
    if (!seleccion || !lista || seleccion->ObtNumArrays() < 1)
        return;
    const std::vector<int32_t> w = palabras(*seleccion, 0);
    CFusion fusion(lista);
    bool alguna = false;
    // An incomplete triple at the end is ignored: 7 words give two series.
    for (size_t t = 0; t + 3 <= w.size(); t += 3) {
        const int32_t posicion = w[t], pagina = w[t + 1], propiedad = w[t + 2];
        TValorMultiple respuesta;
        const TValor p(&posicion, 4, 1, TIPO_ENTERO);
        Comando c(306);
        c.EntrarParam(&p);
        lista->ProgCom(&c, &respuesta, 0, nullptr);
        if (respuesta.ObtNumArrays() != 1)
            continue;
        respuesta.Posicionar(0);
        DrivFlex* driver = fx::driverOf(&respuesta);
        if (!driver)
            continue;
        // The list added a reference for us; released on every way out.
        struct Liberar {
            DrivFlex* d;
            ~Liberar() {
                if (d->DecRef())
                    delete d;
            }
        } liberar{driver};
        fx::enterWords(&r.columnas[kFuentes], {pagina, propiedad, driver->handle()});
        fusion.AnadirVariable(pagina, propiedad, driver);
        enviarNueve(driver, pagina, propiedad, r.columnas);
        alguna = true;
    }
    // Merging waits until every series is in, and is left out when none was found, so r then keeps
    // what it held.
    if (alguna)
        fusionar(fusion, r, modo);
}

// Reads entries that carry their own driver and asks it with 10022 which page and property to use
// in place of the entry's. Nothing is merged: each series read adds one source and a group of 1.
void LeerDatosLista(TValorMultiple* series, SeriesReunidas& r, bool devolver) {
    if (!series)
        return;
    for (int i = 0; i < series->ObtNumArrays(); ++i) {
        std::vector<int32_t> w = palabras(*series, i);
        DrivFlex* driver = fx::entryDriver(w);
        if (!driver)
            continue;
        TValorMultiple transformado;
        enviar(driver, 10022, w[0], w[1], &transformado);
        int pagina = -1, propiedad = -1;
        // The answer comes either as two entries with one number each or as one entry with two
        // numbers. With neither, both stay -1 and the series is skipped.
        if (transformado.ObtNumArrays() >= 2) {
            transformado.Posicionar(0);
            pagina = entero(transformado.DameDouble(0));
            transformado.Posicionar(1);
            propiedad = entero(transformado.DameDouble(0));
        } else if (transformado.ObtNumArrays() == 1) {
            transformado.Posicionar(0);
            pagina = entero(transformado.DameDouble(0));
            propiedad = entero(transformado.DameDouble(1));
        }
        // The new pair is written over the first two words of the caller's entry, even when it is
        // -1, so this stands before the skip below. The size checks make sure that two 4-byte
        // words are really there to overwrite.
        if (devolver && transformado.ObtNumArrays() >= 1) {
            series->Posicionar(i);
            int tamanyo = 0, numero = 0;
            auto* p = static_cast<unsigned char*>(series->DamePuntero(&tamanyo, &numero));
            const int32_t nuevas[2] = {pagina, propiedad};
            if (p && tamanyo == 4 && numero >= 2 && series->DameBytes() >= sizeof nuevas)
                std::memcpy(p, nuevas, sizeof nuevas);
        }
        if (pagina == -1 || propiedad == -1)
            continue;
        w[0] = pagina;
        w[1] = propiedad;
        fx::enterWords(&r.columnas[kFuentes], w);
        enviarNueve(driver, pagina, propiedad, r.columnas);
        r.grupos.push_back(1);
    }
}

// Like LeerDatos, but each entry names its driver directly, so the list is not asked and serves
// only to set up the merger. Entries without a driver or with -1 as page or property are passed
// over.
void LeerDatosSeleccion(TValorMultiple* seleccion, DrivFlex* lista, SeriesReunidas& r, Fuentes modo) {
    if (!seleccion)
        return;
    CFusion fusion(lista);
    bool alguna = false;
    for (int i = 0; i < seleccion->ObtNumArrays(); ++i) {
        const std::vector<int32_t> w = palabras(*seleccion, i);
        DrivFlex* driver = fx::entryDriver(w);
        if (!driver || w[0] == -1 || w[1] == -1)
            continue;
        fx::enterWords(&r.columnas[kFuentes], w);
        fusion.AnadirVariable(w[0], w[1], driver);
        enviarNueve(driver, w[0], w[1], r.columnas);
        alguna = true;
    }
    if (alguna)
        fusionar(fusion, r, modo);
}

// The kind is the second value of definition i, -1 when the entry is absent or the value unusable.
// The const_cast is there because reading moves the list's cursor; the contents are not changed.
int TipoDato(const TValorMultiple& definiciones, int i) {
    auto& d = const_cast<TValorMultiple&>(definiciones);
    if (i < 0 || i >= d.ObtNumArrays())
        return -1;
    d.Posicionar(i);
    return entero(d.DameDouble(1));
}

std::string TextoEntrada(TValorMultiple& lista, int i) {
    if (i < 0 || i >= lista.ObtNumArrays())
        return {};
    lista.Posicionar(i);
    int tamanyo = 0, numero = 0;
    const auto* datos = static_cast<const char*>(lista.DamePuntero(&tamanyo, &numero));
    if (!datos || tamanyo <= 0 || numero <= 0)
        return {};
    // The text ends at the first zero byte or, without one, at the end of the data, so an entry
    // need not be terminated. The byte count caps the length that size and number claim.
    const size_t n = std::min(static_cast<size_t>(tamanyo) * static_cast<size_t>(numero), lista.DameBytes());
    const void* cero = std::memchr(datos, 0, n);
    return std::string(datos, cero ? static_cast<const char*>(cero) - datos : n);
}

std::vector<std::string> TextosEntradas(TValorMultiple& lista) {
    std::vector<std::string> t;
    for (int i = 0; i < lista.ObtNumArrays(); ++i)
        t.push_back(TextoEntrada(lista, i));
    return t;
}

// Returns the stamps of entry i, or none when the elements do not have the size of a TTiempo,
// since their bytes could not be read as stamps.
std::vector<TTiempo> TiemposEntrada(TValorMultiple& lista, int i) {
    std::vector<TTiempo> t;
    if (i < 0 || i >= lista.ObtNumArrays())
        return t;
    lista.Posicionar(i);
    int tamanyo = 0, numero = 0;
    const void* p = lista.DamePuntero(&tamanyo, &numero);
    if (!p || tamanyo != static_cast<int>(sizeof(TTiempo)) || numero <= 0)
        return t;
    const size_t n = std::min<size_t>(numero, lista.DameBytes() / sizeof(TTiempo));
    // One pass over the stamps, no zeros written first; bytes that do not line up are copied as bytes.
    if (reinterpret_cast<uintptr_t>(p) % alignof(TTiempo) == 0) {
        const auto* primero = static_cast<const TTiempo*>(p);
        t.assign(primero, primero + n);
    } else {
        t.resize(n);
        std::memcpy(static_cast<void*>(t.data()), p, n * sizeof(TTiempo));
    }
    return t;
}

// Joins the stamps of all entries in order. An entry without stamps adds nothing, so a position in
// the result does not tell which entry it came from.
std::vector<TTiempo> TiemposEntradas(TValorMultiple& lista) {
    std::vector<TTiempo> t;
    for (int i = 0; i < lista.ObtNumArrays(); ++i) {
        const std::vector<TTiempo> e = TiemposEntrada(lista, i);
        t.insert(t.end(), e.begin(), e.end());
    }
    return t;
}

std::vector<double> DoblesEntrada(TValorMultiple& lista, int i) {
    std::vector<double> v;
    if (i < 0 || i >= lista.ObtNumArrays())
        return v;
    lista.Posicionar(i);
    const int n = std::max(0, lista.DameNumero());
    v.reserve(static_cast<size_t>(n)); // each value written once, no zeros first
    for (int j = 0; j < n; ++j)
        v.push_back(lista.DameDouble(j));
    return v;
}

namespace {

bool tieneDatos(TValorMultiple& lista, int i) {
    if (i < 0 || i >= lista.ObtNumArrays())
        return false;
    lista.Posicionar(i);
    int tamanyo = 0, numero = 0;
    return lista.DamePuntero(&tamanyo, &numero) && numero > 0;
}

// Appends entry i with its size, count and type to the destination. An index out of range appends
// nothing, which leaves the destination column one entry shorter than its neighbours.
void copiar(TValorMultiple& origen, int i, TValorMultiple& destino) {
    if (i < 0 || i >= origen.ObtNumArrays())
        return;
    origen.Posicionar(i);
    int tamanyo = 0, numero = 0;
    const void* datos = origen.DamePuntero(&tamanyo, &numero);
    destino.EntrarValor(datos, tamanyo, numero, origen.DameTipo());
}


// Takes the first and last stamp by position without comparing the rest, so the result is a time
// range only for stamps in rising order. It copies bytes because the data may not be aligned for a
// TTiempo. On false neither output is written.
bool extremos(TValorMultiple& tiempos, int i, TTiempo& primero, TTiempo& ultimo) {
    if (i < 0 || i >= tiempos.ObtNumArrays())
        return false;
    tiempos.Posicionar(i);
    int tamanyo = 0, numero = 0;
    const auto* datos = static_cast<const unsigned char*>(tiempos.DamePuntero(&tamanyo, &numero));
    if (!datos || tamanyo != static_cast<int>(sizeof(TTiempo)) || numero <= 0 ||
        tiempos.DameBytes() < sizeof(TTiempo))
        return false;
    const size_t n = std::min<size_t>(numero, tiempos.DameBytes() / sizeof(TTiempo));
    std::memcpy(&primero, datos, sizeof(TTiempo));
    std::memcpy(&ultimo, datos + (n - 1) * sizeof(TTiempo), sizeof(TTiempo));
    return true;
}

// The columns copied per series at its own position.
constexpr int kPorSerie[] = {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kDecimales};

// A per-kind set: its columns and, for the event and VEF sets, the group size of each series' sources.
struct Conjunto {
    ColumnasSeries col;
    std::vector<int32_t> grupos;

    // Definitions are the measure of a set's length, as they are for the whole gathering in run().
    int series() { return col[kDefiniciones].ObtNumArrays(); }
    int inicio(int k) const {
        int s = 0;
        for (int j = 0; j < k && j < static_cast<int>(grupos.size()); ++j)
            s += grupos[j];
        return s;
    }
    int tamanyo(int k) const { return k < static_cast<int>(grupos.size()) ? grupos[k] : 0; }
};

// Deals the gathered series into charts in one walk. Kinds with a chart of their own go out at
// once, plain series fill actual_ until it is full, and the other kinds wait in sets that are
// turned into charts after the walk. It takes values and stamps out of the gathered columns, so an
// object is good for one run.
class Reparto {
public:
    Reparto(SeriesReunidas& r, DestinoReparto& d, ComparaUnidades misma, ReglasReparto reglas)
        : r_(r), d_(d), misma_(misma), reglas_(reglas) {}

    void run() {
        ColumnasSeries& c = r_.columnas;
        const int total = c[kDefiniciones].ObtNumArrays();
        while (s_ < total) {
            const int tipo = TipoDato(c[kDefiniciones], s_);
            int tomadas = 1;
            switch (tipo) {
            case 0:
                // A plain series whose fourth definition value is 1 gets its own chart. It does
                // not close actual_, so plain series before and after it can still share one.
                if (elemento(c[kDefiniciones], s_, 3) == 1)
                    deUna(1, 0);
                else
                    generica();
                break;
            case 1: anadir(fp_, 0, false); break;
            case 2:
            case 15: tomadas = 2; break;
            case 3:
            case 16:
            case 21:
            case 4:
            case 5: tomadas = 6; break;
            case 6: anadir(per_, 2, reglas_.exportacion); break;
            case 10: anadir(eh_, 4, true); break;
            case 11: anadir(ed_, 4, true); break;
            case 19: anadir(cbema_, 4, true); break;
            case 13:
            case 17: deUna(1, 0); break;
            case 14: anadir(plt_, 1, false); break;
            case 18: anadir(tes_, 6, true); break;
            case 20: anadir(vef_, 0, true); break;
            default: break; // not shown
            }
            if (tomadas > 1) {
                // A row short of its series makes no chart and ends the walk.
                if (s_ + tomadas > total)
                    break;
                // The second argument is the label limit per series, not per row: a row of kind 2
                // may take 6 labels for each of its 2 series, 12 in all.
                deUna(tomadas, tipo == 2 || tipo == 15 ? 6 : (tipo == 4 || tipo == 5 ? 0 : 1));
            }
            // A row has one record time and one source group however many series it holds: a
            // six-series row moves s_ by 6 but r_pos_ and g_ by 1.
            ++r_pos_;
            ++g_;
            s_ += tomadas;
        }
        // The last plain chart is still open here, because generica() closes a chart only when a
        // further series does not fit.
        if (c_ >= 1)
            hacer(actual_);

        if (fp_.series() > 0)
            hacer(fp_.col);
        if (plt_.series() > 0)
            hacer(plt_.col);
        if (per_.series() > 0)
            graficasPER();
        for (Conjunto* e : {&eh_, &ed_, &cbema_})
            if (e->series() > 0)
                graficasEventos(*e, 4);
        if (tes_.series() > 0)
            graficasEventos(tes_, 6);
        if (vef_.series() > 0)
            graficasVEF();
    }

private:
    static int elemento(TValorMultiple& d, int i, int k) {
        d.Posicionar(i);
        return entero(d.DameDouble(k));
    }

    // Emptying the columns after the hand-over lets actual_ be filled again for the next chart.
    void hacer(ColumnasSeries& col) {
        d_.hacer(col);
        col.vaciar();
    }

    // Series s_ with record time r_pos_, the sources of group g_ and up to m labels. `ultima`: the last series
    // that takes record time r_pos_.
    void anadirSerie(ColumnasSeries& destino, int s, int m, bool ultima = true) {
        ColumnasSeries& c = r_.columnas;
        // A series goes to one chart: its values and stamps, the bulk of it, are handed on, not copied; so are
        // the record times by the last series that takes them.
        for (int k : kPorSerie)
            if ((k != kValores && k != kTiempos) || !destino[k].TomarValor(c[k], s))
                copiar(c[k], s, destino[k]);
        if (!ultima || !destino[kTiemposPagina].TomarValor(c[kTiemposPagina], r_pos_))
            copiar(c[kTiemposPagina], r_pos_, destino[kTiemposPagina]);
        // The whole group is copied for each series, so every series of a multi-series row repeats
        // the sources of its row.
        const int inicio = r_.DameInicioGrupo(g_);
        const int n = g_ < static_cast<int>(r_.grupos.size()) ? r_.grupos[g_] : 0;
        for (int k = 0; k < n; ++k)
            copiar(c[kFuentes], inicio + k, destino[kFuentes]);
        // Labels are used up in order across all series: l_ moves only past a label that was
        // copied, and an entry without data leaves it where it is.
        for (int k = 0; k < m; ++k)
            if (tieneDatos(c[kEtiquetas], l_))
                copiar(c[kEtiquetas], l_++, destino[kEtiquetas]);
    }

    void anadir(Conjunto& conjunto, int m, bool conGrupos) {
        anadirSerie(conjunto.col, s_, m);
        if (conGrupos)
            conjunto.grupos.push_back(g_ < static_cast<int>(r_.grupos.size()) ? r_.grupos[g_] : 0);
    }

    // Makes one chart of n consecutive series. Only the last may take the record time, since the
    // ones before it still need it at r_pos_.
    void deUna(int n, int m) {
        ColumnasSeries local;
        for (int k = 0; k < n; ++k)
            anadirSerie(local, s_ + k, m, k == n - 1);
        hacer(local);
    }

    void reiniciar() {
        c_ = 0;
        a_ = 0;
        u_ = "X";
    }

    // Adds the plain series s_ to the open chart, closing that chart first when the series would
    // need a seventh axis or be the thirteenth. For an export all plain series go into one chart
    // without limits.
    void generica() {
        if (reglas_.exportacion) {
            anadirSerie(actual_, s_, 0);
            ++c_;
            return;
        }
        for (;;) {
            const std::string unidad = TextoEntrada(r_.columnas[kUnidades], s_);
            // Axes are counted by changes of unit from one series to the next, not by different
            // units: V, A, V makes three. After reiniciar() the unit is "X", so a first series
            // with another unit opens axis 1.
            if (!misma_(unidad, u_)) {
                ++a_;
                u_ = unidad;
            }
            if (a_ >= 7) {
                d_.avisarEjes();
                if (c_ >= 1)
                    hacer(actual_);
                reiniciar();
                // The same series is tried again on the empty chart, so none is lost. The second
                // try always ends, as the counts are then at most one axis and no series.
                continue;
            }
            if (c_ == 12) {
                hacer(actual_);
                reiniciar();
                continue;
            }
            anadirSerie(actual_, s_, 0);
            ++c_;
            return;
        }
    }

    // Where series i's sources start in the PER set, and how many it has: one each, or by the set's group
    // sizes when they were kept.
    int fuentePER(int i) const { return per_.grupos.empty() ? i : per_.inicio(i); }
    int fuentesPER(int i) const { return per_.grupos.empty() ? 1 : per_.tamanyo(i); }

    // Moves entry i of every column of the set (its sources, labels 2i and 2i + 1) to the chart.
    void moverPER(int i, ColumnasSeries& grafica) {
        ColumnasSeries& p = per_.col;
        for (int k : kPorSerie)
            copiar(p[k], i, grafica[k]);
        copiar(p[kTiemposPagina], i, grafica[kTiemposPagina]);
        const int fuente = fuentePER(i), fuentes = fuentesPER(i);
        for (int j = 0; j < fuentes; ++j)
            copiar(p[kFuentes], fuente + j, grafica[kFuentes]);
        copiar(p[kEtiquetas], 2 * i, grafica[kEtiquetas]);
        copiar(p[kEtiquetas], 2 * i + 1, grafica[kEtiquetas]);
        // Deleting comes after all copying, because each deletion moves the later entries down by
        // one.
        for (int k : kPorSerie)
            p[k].Delete(i);
        p[kTiemposPagina].Delete(i);
        // The index stays the same on purpose: once a source is deleted, the next one of the group
        // has moved into its place.
        for (int j = 0; j < fuentes; ++j)
            p[kFuentes].Delete(fuente);
        if (!per_.grupos.empty())
            per_.grupos.erase(per_.grupos.begin() + i);
        // The higher label goes first; deleting 2i before it would move it down to 2i.
        p[kEtiquetas].Delete(2 * i + 1);
        p[kEtiquetas].Delete(2 * i);
    }

    void graficasPER() {
        ColumnasSeries& p = per_.col;
        // Series share a chart when they have the same driver and agree on whether the thirteenth
        // definition value is 37273.
        auto clave = [&](int i) {
            const std::vector<int32_t> w = palabras(p[kFuentes], fuentePER(i));
            const int32_t driver = w.size() > kEntryDriverWord ? w[kEntryDriverWord] : 0;
            return std::make_pair(driver, elemento(p[kDefiniciones], i, 12) == 37273);
        };
        while (per_.series() > 0) {
            const auto primera = clave(0);
            ColumnasSeries grafica;
            // The index advances only past a series that stays, as a moved one is replaced by its
            // successor. With keys A, B, A the first pass takes both A and the second takes B;
            // entry 0 matches its own key, so each pass removes something.
            for (int i = 0; i < per_.series();) {
                if (clave(i) == primera)
                    moverPER(i, grafica);
                else
                    ++i;
            }
            hacer(grafica);
        }
    }

    // Series k of a set with its sources (by the set's group sizes) and its labels m k .. m k + m - 1.
    void serieDeConjunto(Conjunto& e, int k, int m, ColumnasSeries& grafica) {
        // Entries are copied and the set stays whole, so the series numbers kept by
        // graficasEventos and graficasVEF remain valid while charts are made.
        for (int c : kPorSerie)
            copiar(e.col[c], k, grafica[c]);
        copiar(e.col[kTiemposPagina], k, grafica[kTiemposPagina]);
        const int inicio = e.inicio(k);
        for (int j = 0; j < e.tamanyo(k); ++j)
            copiar(e.col[kFuentes], inicio + j, grafica[kFuentes]);
        for (int j = 0; j < m; ++j)
            copiar(e.col[kEtiquetas], m * k + j, grafica[kEtiquetas]);
    }

    // Puts series whose time ranges do not overlap into one chart in time order, and gives each of
    // the others its own. Which series join depends on arrival: a range that meets one already in
    // the chain stays out, even if it would have left room for more.
    void graficasEventos(Conjunto& e, int m) {
        struct Rango {
            int serie;
            TTiempo inicio, fin;
        };
        std::vector<Rango> cadena;
        std::vector<int> solapadas;
        for (int k = 0; k < e.series(); ++k) {
            Rango nuevo{k, {}, {}};
            if (!extremos(e.col[kTiempos], k, nuevo.inicio, nuevo.fin)) {
                // No time range to place: a chart of its own.
                solapadas.push_back(k);
                continue;
            }
            size_t i = 0;
            bool solapa = false;
            for (; i < cadena.size(); ++i) {
                // The chain is sorted and free of overlaps, so the first range starting after the
                // new one ends marks the insertion place. With 1-3 and 5-7 in the chain, 4-4 goes
                // in at position 1.
                if (cadena[i].inicio > nuevo.fin)
                    break;
                // Only a range that ends strictly earlier is passed; ranges that touch count as
                // overlapping, so 3-4 does not join 1-3.
                if (cadena[i].fin < nuevo.inicio)
                    continue;
                solapa = true;
                break;
            }
            if (solapa)
                solapadas.push_back(k);
            else
                cadena.insert(cadena.begin() + static_cast<std::ptrdiff_t>(i), nuevo);
        }
        if (!cadena.empty()) {
            ColumnasSeries candidata;
            for (const Rango& rg : cadena)
                serieDeConjunto(e, rg.serie, m, candidata);
            // The destination is asked only when at least two series are joined. If it declines,
            // the joined chart is not made, but the overlapping series below still get theirs.
            if (cadena.size() < 2 || d_.elegirNiveles(candidata[kDefiniciones]))
                hacer(candidata);
        }
        for (int k : solapadas) {
            ColumnasSeries propia;
            serieDeConjunto(e, k, m, propia);
            hacer(propia);
        }
    }

    // Pairs series with the same first and last stamp, two to a chart. With ranges P, Q, P, series
    // 2 finds series 0 waiting and their chart goes out first; series 1 follows alone at the end.
    void graficasVEF() {
        struct Espera {
            int serie;
            bool conTiempos;
            TTiempo primero, ultimo;
        };
        std::vector<Espera> esperando;
        for (int i = 0; i < vef_.series(); ++i) {
            Espera e{i, false, {}, {}};
            e.conTiempos = extremos(vef_.col[kTiempos], i, e.primero, e.ultimo);
            auto par = esperando.end();
            // A series without a time range is not compared at all, so it waits and ends in a
            // chart of its own.
            if (e.conTiempos)
                for (auto it = esperando.begin(); it != esperando.end(); ++it)
                    if (it->conTiempos && it->primero == e.primero && it->ultimo == e.ultimo) {
                        par = it;
                        break;
                    }
            if (par == esperando.end()) {
                esperando.push_back(e);
                continue;
            }
            ColumnasSeries grafica;
            // The later series comes first in the chart and the waiting one second. The waiting
            // entry is erased only after its series number has been used, because erasing ends the
            // iterator.
            serieDeConjunto(vef_, i, 0, grafica);
            serieDeConjunto(vef_, par->serie, 0, grafica);
            esperando.erase(par);
            hacer(grafica);
        }
        for (const Espera& e : esperando) {
            ColumnasSeries propia;
            serieDeConjunto(vef_, e.serie, 0, propia);
            hacer(propia);
        }
    }

    SeriesReunidas& r_;
    DestinoReparto& d_;
    ComparaUnidades misma_;
    ReglasReparto reglas_;
    // Positions in the gathered columns: series, record time, label and source group. The label
    // position moves in anadirSerie, the other three at the end of each row in run().
    int s_ = 0, r_pos_ = 0, l_ = 0, g_ = 0;
    ColumnasSeries actual_;
    // Series and axes of the open plain chart; together with u_ they are reset whenever generica()
    // closes it.
    int c_ = 0, a_ = 0;
    std::string u_ = "X";
    Conjunto fp_, plt_, per_, eh_, ed_, cbema_, tes_, vef_;
};

} // namespace

// Consumes r: values and stamps may already have been handed to charts, so columns and group sizes
// are emptied together and r can be filled anew.
void CrearGraficas(SeriesReunidas& r, DestinoReparto& destino, ComparaUnidades mismaUnidad, ReglasReparto reglas) {
    Reparto(r, destino, mismaUnidad, reglas).run();
    r.columnas.vaciar();
    r.grupos.clear();
}

} // namespace fx::views

// Times, intervals, labels and definitions of the STD generator's series.
#include "drivers/std/series/stdtimes.h"

#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/series/stdescala.h"
#include "drivers/std/catalogue/stdcatalogue.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace fx::stdfile {

namespace {

// ---- The phase and identifier tables, row by row as the catalogue's categories ----

// A run of a row: the values desde..hasta, `veces` times over; or, with `repetido`, the value desde that many
// times. Slots after the last run hold 0.
struct Tramo {
    int32_t desde;
    int32_t hasta;
    int16_t veces;
    bool repetido;
};
// Both ends are included and the whole run repeats `veces` times: R(0, 2, 2) lays down 0, 1, 2, 0,
// 1, 2.
constexpr Tramo R(int32_t desde, int32_t hasta, int16_t veces = 1) {
    return {desde, hasta, veces, false};
}
constexpr Tramo V(int32_t valor, int16_t veces = 1) {
    return {valor, valor, veces, true};
}
constexpr Tramo Todas(int32_t valor) {
    return V(valor, kPosiciones);
}

// Both grids start at zero, so a slot that no run reaches reads 0. In `fase` that is the same
// number as phase L1, so a 0 there does not prove that the row lists the slot.
struct Tablas {
    int32_t fase[kCategorias][kPosiciones] = {};
    int32_t identificador[kCategorias][kPosiciones] = {};
};

// Writes the runs one after another from slot 0. For row 3 below, the identifiers R(37045, 37048),
// V(37281) put 37045 to 37048 in slots 0-3 and 37281 in slot 4, beside the phases 0, 1, 2, -1, -1;
// slots 5 and up keep their 0.
void llenar(int32_t (&fila)[kPosiciones], std::initializer_list<Tramo> tramos) {
    int s = 0;
    auto poner = [&](int32_t v) {
        // Values past the end of the row are dropped, so a list that is too long cannot spill into
        // the next category.
        if (s < kPosiciones) fila[s++] = v;
    };
    for (const Tramo& t : tramos)
        for (int k = 0; k < t.veces; ++k) {
            if (t.repetido)
                poner(t.desde);
            else
                for (int32_t v = t.desde; v <= t.hasta; ++v)
                    poner(v);
        }
}

// The grids are built on the first call and only read afterwards. The static lives until the
// program ends, so the reference stays valid. The `t` inside the lambda is the one being filled;
// it shadows the static.
const Tablas& tablas() {
    static const Tablas t = [] {
        Tablas t;
        // The two lists of a row are independent, and only their order ties them together: the
        // n-th phase belongs to the n-th identifier. Inserting a value in one list without the
        // other shifts every later slot of that row.
        auto fila = [&t](int c, std::initializer_list<Tramo> fase, std::initializer_list<Tramo> id) {
            llenar(t.fase[c], fase);
            llenar(t.identificador[c], id);
        };
        // Fifteen slots, matching the 8 + 3 + 3 + 1 identifiers of rows 0-2. In row 0, slot 7 is
        // 37007 with phase -1, slot 8 is 37024 with phase 0, and slot 14 is 37294 with phase -1.
        // The named list keeps its elements alive while the three rows are filled.
        const auto tension = {R(0, 2), V(-1), R(0, 2), V(-1), R(0, 2), R(0, 2), V(-1)};
        fila(0, tension, {R(37000, 37007), R(37024, 37026), R(37033, 37035), V(37294)});
        fila(1, tension, {R(37008, 37015), R(37027, 37029), R(37036, 37038), V(37295)});
        fila(2, tension, {R(37016, 37023), R(37030, 37032), R(37039, 37041), V(37296)});
        fila(3, {R(0, 2), V(-1, 2)}, {R(37045, 37048), V(37281)});
        fila(4, {R(0, 2), V(-1, 2)}, {R(37049, 37052), V(37282)});
        fila(5, {R(0, 2), V(-1, 2)}, {R(37053, 37056), V(37296)});
        // Two neighbouring slots per phase: 0, 0, 1, 1, 2, 2, -1, -1. Slot 5 of row 6 is therefore
        // phase 2 with identifier 37062.
        const auto potencias = {V(0, 2), V(1, 2), V(2, 2), V(-1, 2)};
        fila(6, potencias, {R(37057, 37064)});
        fila(7, potencias, {R(37065, 37072)});
        fila(8, potencias, {R(37073, 37080)});
        fila(9, potencias, {R(37081, 37088)});
        fila(10, potencias, {R(37089, 37096)});
        fila(11, potencias, {R(37097, 37104)});
        fila(12, potencias, {R(37105, 37112)});
        fila(13, potencias, {R(37113, 37118), R(37120, 37121)}); // 37119 is skipped
        fila(14, potencias, {R(37122, 37129)});
        fila(15, potencias, {R(37130, 37137)});
        fila(16, potencias, {R(37138, 37145)});
        fila(17, potencias, {R(37146, 37153)});
        fila(18, {V(-1, 6)}, {R(37154, 37159)});
        fila(19, {R(0, 2), V(-1)}, {R(37160, 37162), V(37164)});
        fila(20, {V(-1, 6)}, {R(37176, 37181)});
        fila(21, {R(0, 2, 6)}, {R(37195, 37212)});
        fila(22, {R(0, 2)}, {R(37042, 37044)});
        // Twenty-one groups of three phases match 3 + 60 identifiers, which fills slots 0-62; slot
        // 63 keeps its zeros.
        fila(23, {R(0, 2, 21)}, {R(37213, 37215), R(39721, 39780)});
        fila(24, {R(0, 2, 5)}, {R(37216, 37230)});
        fila(25, {V(-1)}, {V(37278)});
        fila(26, {R(0, 2)}, {R(37173, 37175)});
        fila(27, {R(0, 2, 5)}, {R(37231, 37245)});
        // The phase covers all the slots, but there are only 49 identifiers, so slots 49-63 have
        // identifier 0.
        fila(28, {Todas(0)}, {R(37301, 37349)});
        fila(29, {V(1, 49)}, {R(37351, 37399)});
        fila(30, {V(2, 49)}, {R(37401, 37449)});
        fila(31, {Todas(0)}, {R(37451, 37499)});
        fila(32, {V(1, 49)}, {R(37501, 37549)});
        fila(33, {V(2, 49)}, {R(37551, 37599)});
        fila(34, {V(-1, 4)}, {R(37279, 37280), R(39719, 39720)});
        // The identifiers are deliberately out of numeric order, with 37267 in slot 2.
        // IdentificadorArmonicos holds the same seven in the same order, so a change here has to
        // be made there as well.
        fila(35, {V(-1, 7)}, {R(37268, 37269), V(37267), V(37270), R(37292, 37293), V(38000)});
        fila(36, {V(-1, 6)}, {R(37261, 37266)});
        fila(37, {V(-1, 4)}, {R(37271, 37272), R(37297, 37298)});
        fila(38, {V(-1, 6)}, {R(37182, 37187)});
        fila(39, {V(-1, 6)}, {R(37188, 37193)});
        // Each identifier is one below the first of the matching row among 28-33: 37300 goes
        // before 37301, 37350 before 37351, and so on up to 37550.
        fila(40, {R(0, 2, 2)}, {V(37300), V(37350), V(37400), V(37450), V(37500), V(37550)});
        fila(41, {R(0, 2, 2)}, {R(37255, 37260)});
        fila(42, {R(0, 2, 2)}, {R(37249, 37254)});
        fila(43, {V(-1, 9)}, {V(-1, 9)});
        fila(44, {V(-1, 3)}, {V(-1, 3)});
        fila(45, {R(0, 2), V(-1)}, {R(37284, 37287)});
        fila(46, {R(0, 2), V(-1)}, {R(37165, 37168)});
        fila(47, {R(0, 2), V(-1)}, {R(37169, 37172)});
        // The maximum harmonics of 10 minutes share the identifiers of those of 3 seconds.
        fila(48, {Todas(0)}, {R(38300, 38348)});
        fila(49, {V(1, 49)}, {R(38350, 38398)});
        fila(50, {V(2, 49)}, {R(38400, 38448)});
        // Rows 51-53 repeat the identifiers of rows 48-50, so an identifier from these rows does
        // not tell which category it came from.
        fila(51, {Todas(0)}, {R(38300, 38348)});
        fila(52, {V(1, 49)}, {R(38350, 38398)});
        fila(53, {V(2, 49)}, {R(38400, 38448)});
        fila(54, {R(0, 2)}, {R(38609, 38611)});
        fila(55, {R(0, 2)}, {R(37289, 37291)});
        fila(56, {R(0, 2)}, {R(38603, 38605)});
        fila(57, {R(0, 2)}, {R(38606, 38608)});
        // Percentiles and distribution curves: slot 35 repeats slot 34's identifier; 67-69 share one row.
        fila(58, {Todas(0)}, {R(39100, 39134), V(39134), R(39136, 39148)});
        fila(59, {V(1, 49)}, {R(39150, 39184), V(39184), R(39186, 39198)});
        fila(60, {V(2, 49)}, {R(39200, 39234), V(39234), R(39236, 39248)});
        fila(61, {Todas(0)}, {R(39250, 39284), V(39284), R(39286, 39298)});
        fila(62, {V(1, 49)}, {R(39300, 39334), V(39334), R(39336, 39348)});
        fila(63, {V(2, 49)}, {R(39350, 39384), V(39384), R(39386, 39398)});
        fila(64, {Todas(0)}, {R(39400, 39434), V(39434), R(39436, 39448)});
        fila(65, {V(1, 49)}, {R(39450, 39484), V(39484), R(39486, 39498)});
        fila(66, {V(2, 49)}, {R(39500, 39534), V(39534), R(39536, 39548)});
        fila(67, {Todas(0)}, {R(39600, 39634), V(39634), R(39636, 39648)});
        fila(68, {V(1, 49)}, {R(39600, 39634), V(39634), R(39636, 39648)});
        fila(69, {V(2, 49)}, {R(39600, 39634), V(39634), R(39636, 39648)});
        fila(70, {Todas(0)}, {R(39649, 39656)});
        fila(71, {Todas(0)}, {R(39657, 39664)});
        fila(72, {V(1, 8)}, {R(39665, 39672)});
        fila(73, {V(2, 8)}, {R(39673, 39680)});
        fila(74, {R(0, 2, 2)}, {R(39681, 39686)});
        fila(75, {R(0, 2, 2)}, {R(39687, 39692)});
        fila(76, {R(0, 2), V(-1), R(0, 2), V(-1)}, {R(39693, 39700)});
        fila(77, {V(-1, 2)}, {R(39701, 39702)});
        // Eleven slots: phases 0-2 stand at slots 2-4 and again at 8-10, with -1 at 0-1 and 5-7.
        fila(78, {V(-1, 2), R(0, 2), V(-1, 3), R(0, 2)}, {R(39703, 39713)});
        fila(79, {R(0, 2)}, {R(39714, 39716)});
        fila(80, {V(-1)}, {V(37299)});
        fila(81, {V(-1, 2)}, {R(39717, 39718)});
        return t;
    }();
    return t;
}

// Guards both grids. Categories of -1 do reach the lookups, since LeerDefinicion tests for one,
// and would otherwise index before the first row.
bool dentro(int c, int s) {
    return c >= 0 && c < kCategorias && s >= 0 && s < kPosiciones;
}

// ---- Series ----

void entrarDobles(TValorMultiple& r, const std::vector<double>& v) {
    r.EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
}

// The sub-code of the leakage array of slot s.
constexpr int kArrayFugas = 154;

// Elements per record of the leakage array of slot s: the array length of record 0; 0 without the array.
int longitudFugas(const TFileSTD& f, int posicion) {
    // The slot is added to the base sub-code, so slot 1 looks for array 155.
    const int indice = f.IndiceArray(kArrayFugas + posicion);
    if (indice < 0 || f.DameRegistros().empty()) return 0;
    TValor v;
    f.DameRegistros().front().DameValor(indice, v);
    // Record 0 speaks for every record. The stamps and the intervals of the leakages both take
    // their length from here, which keeps them in step; a negative length counts as none.
    return std::max(v.DameNumero(), 0);
}

// One stamp per semicycle value of the event records, record by record; nothing without any.
void tiemposSemiciclos(const TFileSTD& f, TValorMultiple& r) {
    if (!f.TieneDatosExtra()) return;
    std::vector<TTiempo> tiempos;
    for (int i = 0; i < f.DameNumeroRegistros(); ++i) {
        const size_t n = static_cast<size_t>(std::max(f.DameNumeroMuestrasExtra(i), 0));
        // Negative counts were clamped to 0 above, and such records add no stamps. LeerIntervalos
        // clamps the same counts in the same way, so its index pairs point at the stamps built
        // here.
        if (n == 0) continue;
        const TTiempo inicio = TiempoRegistro(f, i);
        // Remembers where this record's stamps begin, so that the block can be brought to exactly
        // n entries. With 10 stamps before and n = 4, the vector ends at 14 however many the call
        // appended.
        const size_t antes = tiempos.size();
        f.DameTiemposExtra(tiempos, inicio, i);
        // A record without a frequency cannot place its samples: they stay at its start, so that every value
        // keeps its stamp.
        tiempos.resize(antes + n, inicio);
    }
    if (!tiempos.empty()) EntrarTiempos(r, tiempos);
}

// One stamp per leakage sample: each record's samples one cycle apart from its own stamp.
void tiemposFugas(const TFileSTD& f, int posicion, TValorMultiple& r) {
    const int n = f.DameNumeroRegistros();
    const int porRegistro = longitudFugas(f, posicion);
    // Without records or without the array nothing is entered in the result, not even an empty
    // value.
    if (n == 0 || porRegistro == 0) return;
    std::vector<TTiempo> tiempos;
    tiempos.reserve(static_cast<size_t>(n) * static_cast<size_t>(porRegistro));
    for (int i = 0; i < n; ++i)
        f.DameTiemposMuestras(tiempos, TiempoRegistro(f, i), i, porRegistro);
    EntrarTiempos(r, tiempos);
}

// Rounds toward zero: 2309.7 gives 2309 and -0.9 gives 0. Infinities and NaN become 0 and larger
// values stop at the 32-bit limits, because converting a double that does not fit an int32_t is
// undefined behaviour.
int32_t truncar(double x) {
    if (!std::isfinite(x)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(x), double(INT32_MIN), double(INT32_MAX)));
}


// Class 1 (harmonics, energy counters, histograms) for the codes of an ordinary variable.
int32_t claseCodigo(int k, bool fueraDeLimites) {
    if (enTramos(k, {{501, 549},
               {551, 599},
               {601, 649},
               {651, 699},
               {701, 749},
               {751, 799},
               {52, 54},
               {152, 154},
               {252, 254},
               {331, 333},
               {803, 805},
               {809, 811},
               {1012, 1014},
               {1112, 1114},
               {1212, 1214},
               {877, 878},
               {881, 889}}))
        return 1;
    // These two ranges join class 1 only when the file reports values out of limits; otherwise
    // they stay in class 0 like any other code.
    return fueraDeLimites && enTramos(k, {{806, 808}, {812, 814}}) ? 1 : 0;
}

void tablasEn(Definicion& d, int c, int s) {
    d[kFase] = FaseCelda(c, s);
    d[kIdentificador] = IdentificadorCelda(c, s);
}

} // namespace

// ---- Time stamps ----

TTiempo TiempoRegistro(const TFileSTD& f, int registro) {
    TTiempo t = f.Expandir(f.DameTiempoRegistro(registro));
    const int ms = f.DameMilisegundos(registro);
    // A negative count means the record has no milliseconds, and the stamp stays as Expandir
    // returned it.
    if (ms >= 0) {
        // An offset of a second or more carries into the seconds.
        t.Milisegundo = 0;
        t.SumarMilesimas(ms);
    }
    return t;
}

std::vector<TTiempo> VectorTiempos(const TFileSTD& f) {
    std::vector<TTiempo> tiempos;
    // The clamp comes before the cast because a negative count turned into size_t would ask for an
    // enormous block.
    tiempos.reserve(static_cast<size_t>(std::max(f.DameNumeroRegistros(), 0)));
    for (int i = 0; i < f.DameNumeroRegistros(); ++i)
        tiempos.push_back(TiempoRegistro(f, i));
    return tiempos;
}

void EntrarTiempos(TValorMultiple& r, std::span<const TTiempo> tiempos) {
    r.EntrarValor(tiempos.data(), static_cast<int>(sizeof(TTiempo)), static_cast<int>(tiempos.size()),
                  TIPO_TIEMPO);
}

void EntrarTiempos(TValorMultiple& r, std::shared_ptr<const std::vector<TTiempo>> tiempos) {
    if (!tiempos)
        return;
    // The vector is bound before the pointer is moved from. Its data and size are then read
    // through `t`, so the order in which the arguments below are evaluated does not matter. The
    // pointer handed over addresses the first stamp but shares ownership of the whole vector,
    // which keeps the stamps alive.
    const std::vector<TTiempo>& t = *tiempos;
    r.CompartirBloque(std::shared_ptr<const void>(std::move(tiempos), t.data()), t.size() * sizeof(TTiempo),
                      static_cast<int>(sizeof(TTiempo)), static_cast<int>(t.size()), TIPO_TIEMPO);
}

// Keeps a running first index. Counts of 3, 0 and 2 give the pairs (0, 2), (3, 2) and (3, 4): a
// record without elements is recognised by a last index one below its first, and it still takes up
// a pair, so pair i belongs to record i.
void EntrarIntervalos(TValorMultiple& r, std::span<const int64_t> elementos) {
    std::vector<double> pares;
    pares.reserve(2 * elementos.size());
    int64_t primero = 0;
    for (int64_t n : elementos) {
        pares.push_back(double(primero));
        pares.push_back(double(primero + n - 1));
        primero += n;
    }
    entrarDobles(r, pares);
}

// With `porRegistro` 0 each record gets the pair (0, -1). That is what a leakage page yields when
// the file has records but no such array.
void EntrarIntervalos(TValorMultiple& r, int n, int64_t porRegistro) {
    const std::vector<int64_t> elementos(static_cast<size_t>(std::max(n, 0)), porRegistro);
    EntrarIntervalos(r, elementos);
}

void EntrarIntervalos(TValorMultiple& r, int n, int64_t porRegistro, const fx::filedriver::Tramo& tramo) {
    if (tramo.todo())
        return EntrarIntervalos(r, n, porRegistro);
    const size_t total = static_cast<size_t>(std::max(n, 0));
    // From here on the range is a first record and a count, resolved against the records of the
    // file.
    const size_t desde = tramo.desde(total), cuantos = tramo.numero(total);
    if (cuantos == 0)
        return;
    std::vector<double> pares;
    pares.reserve(2 * cuantos);
    // Every record has the same length, so its first index is a product and the earlier records
    // need no walking. With 50 elements a record, records 2 and 3 give (100, 149) and (150, 199),
    // the same pairs the whole series has for them. The product is taken in 64 bits.
    for (size_t i = desde; i < desde + cuantos; ++i) {
        pares.push_back(double(int64_t(i) * porRegistro));
        pares.push_back(double(int64_t(i) * porRegistro + porRegistro - 1));
    }
    entrarDobles(r, pares);
}

// ---- Definitions ----

int32_t DameValorCabecera(const TFileSTD& f, int codigo) {
    // A missing header, a missing code and a stored VALOR_INEXISTENTE all end as 0, so a caller
    // cannot tell an absent value from a real zero.
    const TCabSTD* c = f.DameCabecera();
    const int i = c ? c->BuscarCodigo(codigo) : -1;
    const double v = i >= 0 ? c->DameDouble(i) : VALOR_INEXISTENTE;
    return v == VALOR_INEXISTENTE ? 0 : truncar(v);
}

Definicion DefinicionBase(const TFileSTD& f) {
    // Zeroing makes the kind kGenerico and the class 0 by default, but it also leaves the phase at
    // 0, which means L1. LeerDefinicion therefore sets phase and identifier in each of its
    // branches.
    Definicion d{};
    d[kPeriodo] = f.DamePeriodo();
    // The factor is applied before truncating, which keeps one decimal: 230.5 V is stored as 2305.
    d[kTensionNominal] = truncar(f.DameTensionNominal() * 10);
    d[kTipoFecha] = f.DameParametros().tipoFecha;
    return d;
}

void UmbralesCabecera(const TFileSTD& f, Definicion& d) {
    d[kUmbralInterrupcion] = DameValorCabecera(f, 341);
    d[kUmbralHueco] = DameValorCabecera(f, 340);
    d[kUmbralVariacion] = DameValorCabecera(f, 338);
}

void EntrarDefinicion(TValorMultiple& r, const Definicion& d) {
    r.EntrarValor(d.data(), 4, static_cast<int>(d.size()), TIPO_ENTERO);
}

// The -1 for a position outside the grid is also a regular table value meaning no phase, so it
// does not by itself show that the cell was invalid.
int32_t FaseCelda(int c, int s) {
    return dentro(c, s) ? tablas().fase[c][s] : -1;
}

int32_t IdentificadorCelda(int c, int s) {
    return dentro(c, s) ? tablas().identificador[c][s] : -1;
}

int32_t IdentificadorArmonicos(int s, int propiedad) {
    static constexpr int32_t kIdentificadores[] = {37268, 37269, 37267, 37270, 37292, 37293, 38000};
    if (s >= 0 && s < 7) return kIdentificadores[s];
    return propiedad == 1 ? 37268 : 37269;
}

// ---- The reads ----

void LeerTiempos(TFileGenSTD& g, int pagina, int propiedad, TValorMultiple& r, LecturasArmonicas* armonicas) {
    const Lectura l(g, pagina, propiedad);
    // The harmonics reader is asked first in all four reads. When it returns true the answer is
    // finished, and adding anything more would append to it.
    if (armonicas && armonicas->LeerTiempos(l, r)) return;
    const TFileSTD& f = g.Fichero();
    if (l.categoria == 37 && l.posicion == 2) return tiemposSemiciclos(f, r);
    if (l.categoria == 81) return tiemposFugas(f, l.posicion, r);
    // Every other series has one element per record and shares the generator's cached stamps
    // instead of building its own.
    EntrarTiempos(r, g.BloqueTiempos());
}

void LeerIntervalos(TFileGenSTD& g, int pagina, int propiedad, TValorMultiple& r, LecturasArmonicas* armonicas) {
    LeerIntervalos(g, pagina, propiedad, r, armonicas, {});
}

void LeerIntervalos(TFileGenSTD& g, int pagina, int propiedad, TValorMultiple& r,
                    LecturasArmonicas* armonicas, const fx::filedriver::Tramo& tramo) {
    Lectura l(g, pagina, propiedad);
    // Only the harmonics reader receives the range. The branches below answer for the whole file
    // whatever the range is.
    l.tramo = tramo;
    if (armonicas && armonicas->LeerIntervalos(l, r)) return;
    const TFileSTD& f = g.Fichero();
    const int n = f.DameNumeroRegistros();
    if (l.categoria == 37 && l.posicion == 2) {
        std::vector<int64_t> cuentas(static_cast<size_t>(std::max(n, 0)));
        for (int i = 0; i < n; ++i)
            cuentas[static_cast<size_t>(i)] = std::max(f.DameNumeroMuestrasExtra(i), 0);
        return EntrarIntervalos(r, cuentas);
    }
    if (l.categoria == 81) return EntrarIntervalos(r, n, longitudFugas(f, l.posicion));
    // The time range of the file; a file without records has none.
    if (n > 0) {
        // Here the answer is two times instead of pairs of indices, so a reader has to look at the
        // type of the value. With a single record both stamps are the same.
        const TTiempo extremos[2] = {TiempoRegistro(f, 0), TiempoRegistro(f, n - 1)};
        EntrarTiempos(r, extremos);
    }
}

void LeerEtiquetas(TFileGenSTD& g, int pagina, int propiedad, TValorMultiple& r,
                   LecturasArmonicas* armonicas) {
    const Lectura l(g, pagina, propiedad, true);
    if (armonicas && armonicas->LeerEtiquetas(l, r)) return;
    const TFileSTD& f = g.Fichero();
    const int s = l.posicion;
    if (l.categoria == 37 && (s == 0 || s == 1 || s == 2 || s == 3)) {
        // The event quantities of every record: indices 1002-1005 (duration, phase, average and previous
        // voltage), and for the semicycle page 1001-1006 (with the extreme voltage and the event type).
        const int desde = s == 2 ? 1001 : 1002, hasta = s == 2 ? 1006 : 1005;
        const int n = f.DameNumeroRegistros();
        // Enters one value per quantity, each with one double per record: six for slot 2 and four
        // for the other slots. The quantity passed on is b - 1001, so 1002-1005 ask for 1 to 4 and
        // the semicycle page for 0 to 5.
        for (int b = desde; b <= hasta; ++b) {
            std::vector<double> serie(static_cast<size_t>(std::max(n, 0)));
            for (int i = 0; i < n; ++i)
                serie[static_cast<size_t>(i)] = f.CalcularValorEvento(i, b - 1001);
            entrarDobles(r, serie);
        }
        return;
    }
    // For the remaining categories nothing is entered, and an empty result means the series has no
    // companions.
    if (l.categoria == 55) g.LeerInfoRegistros(&r);
}

void LeerDefinicion(TFileGenSTD& g, int pagina, int propiedad, TValorMultiple& r,
                    LecturasArmonicas* armonicas) {
    const Lectura l(g, pagina, propiedad);
    if (armonicas && armonicas->LeerDefinicion(l, r)) return;
    const TFileSTD& f = g.Fichero();
    const int c = l.categoria, s = l.posicion;
    Definicion d = DefinicionBase(f);
    if (f.EsFicheroEventos() && c == -1 && propiedad == -1) {
        // The file's own events.
        d[kTipoDatos] = kEventosFichero;
        // Replaces the period that DefinicionBase took from the file.
        d[kPeriodo] = -1;
        UmbralesCabecera(f, d);
        d[kFase] = -1;
        // Set by hand because category -1 lies outside the tables. It is the identifier row 37 has
        // in slot 0.
        d[kIdentificador] = 37271;
    } else if (c == 81) {
        // Leakages.
        d[kTipoDatos] = kFugas;
        d[kPeriodo] = -1;
        tablasEn(d, c, s);
    } else if (c == 37) {
        static constexpr int32_t kTipos[] = {kHistoricoEventos, kDuracionEventos, kSemiciclos,
                                             kCurvaTolerancia};
        if (s >= 0 && s <= 3) {
            // Semicycles are class 0 and the other three event pages class 2. A slot beyond 3
            // keeps the class 0 and generic kind of the base.
            d[kClase] = s == 2 ? 0 : 2;
            d[kTipoDatos] = kTipos[s];
        }
        UmbralesCabecera(f, d);
        tablasEn(d, c, s);
    } else {
        const int k = CategoriaACodigo(c, s);
        d[kClase] = claseCodigo(k, f.DameFueraDeLimites());
        // The code is tested before the category, so the Plt kind is given only to a cell of
        // category 55 whose code is outside these ranges.
        if (enTramos(k, {{36, 43}, {136, 143}, {236, 243}}))
            d[kTipoDatos] = kFactorPotencia;
        else if (c == 55)
            d[kTipoDatos] = kPlt;
        UmbralesCabecera(f, d);
        tablasEn(d, c, s);
    }
    EntrarDefinicion(r, d);
}

} // namespace fx::stdfile

// The generator's reads of times, intervals, labels and definitions.
void TFileGenSTD::LeerTiempos(int pagina, int propiedad, TValorMultiple* resultado) {
    // With a null result or a page and property the generator does not have, the call does nothing
    // and the result stays as it was.
    if (resultado && EsPropiedad(pagina, propiedad))
        fx::stdfile::LeerTiempos(*this, pagina, propiedad, *resultado, DameLecturasArmonicas());
}

// The reference stays good after the temporary pointer is gone because the generator holds the
// block too. It lasts until BloqueTiempos builds a new one, so it should not be kept across a
// change of file or records.
const std::vector<TTiempo>& TFileGenSTD::TiemposRegistros() const { return *BloqueTiempos(); }

std::shared_ptr<const std::vector<TTiempo>> TFileGenSTD::BloqueTiempos() const {
    const TFileSTD& f = Fichero();
    const int n = f.DameNumeroRegistros();
    // With the file's address and the record count, the raw time words of the first and last
    // record form the key of the cache. They are cheap to read, so no stamp is expanded to check
    // it. Without records both are 0.
    const uint32_t extremos[2] = {n > 0 ? f.DameTiempoRegistro(0) : 0, n > 0 ? f.DameTiempoRegistro(n - 1) : 0};
    if (tiemposDe_ != &f || tiemposRegistros_ != n || extremos[0] != tiemposExtremos_[0] ||
        extremos[1] != tiemposExtremos_[1] || !tiempos_) {
        // A new block: the answers that read the old one keep it.
        tiempos_ = std::make_shared<const std::vector<TTiempo>>(fx::stdfile::VectorTiempos(f));
        tiemposDe_ = &f;
        tiemposRegistros_ = n;
        tiemposExtremos_[0] = extremos[0];
        tiemposExtremos_[1] = extremos[1];
    }
    return tiempos_;
}

void TFileGenSTD::LeerTiemposRegistros(const fx::filedriver::Tramo& tramo, TValorMultiple* resultado) {
    const TFileSTD& f = Fichero();
    const size_t total = static_cast<size_t>(std::max(f.DameNumeroRegistros(), 0));
    // A range that turns out to cover every record takes the shared path just like a request for
    // the whole file.
    const size_t desde = tramo.desde(total);
    // Every record: the stamps the series share; a part (a reader that goes a range at a time) on its own.
    if (desde == 0 && tramo.numero(total) == total) {
        if (resultado && total > 0)
            fx::stdfile::EntrarTiempos(*resultado, BloqueTiempos());
        return;
    }
    // Built for this call alone, so reading a part neither fills nor replaces the cached block.
    // Element i is the stamp of record desde + i.
    std::vector<TTiempo> tiempos(tramo.numero(total));
    for (size_t i = 0; i < tiempos.size(); ++i)
        tiempos[i] = fx::stdfile::TiempoRegistro(f, static_cast<int>(desde + i));
    if (resultado && !tiempos.empty())
        fx::stdfile::EntrarTiempos(*resultado, tiempos);
}

void TFileGenSTD::LeerIntervalos(int pagina, int propiedad, TValorMultiple* resultado) {
    // The empty range stands for all the records.
    LeerIntervalos(pagina, propiedad, {}, resultado);
}

void TFileGenSTD::LeerIntervalos(int pagina, int propiedad, const fx::filedriver::Tramo& tramo,
                                 TValorMultiple* resultado) {
    if (resultado && EsPropiedad(pagina, propiedad))
        fx::stdfile::LeerIntervalos(*this, pagina, propiedad, *resultado, DameLecturasArmonicas(), tramo);
}

void TFileGenSTD::LeerEtiquetas(int pagina, int propiedad, TValorMultiple* resultado) {
    if (resultado && EsPropiedad(pagina, propiedad))
        fx::stdfile::LeerEtiquetas(*this, pagina, propiedad, *resultado, DameLecturasArmonicas());
}

void TFileGenSTD::LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) {
    if (resultado && EsPropiedad(pagina, propiedad))
        fx::stdfile::LeerDefinicion(*this, pagina, propiedad, *resultado, DameLecturasArmonicas());
}

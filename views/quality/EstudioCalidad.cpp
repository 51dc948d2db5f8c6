/*
 * Judges the recorded values of a power quality study against its limits, one calendar period at a
 * time. ContarPeriodos tells how many periods the study has, a search turns a period number into a
 * first and last record, and a rule for voltage, flicker or unbalance filters the values from
 * which calcular draws the verdict. Harmonics take their own path through CalcularArmonicos, which
 * needs the block ends from CalcularBloques. The columns are read at a cursor that many methods
 * move, so an entry must be positioned just before its elements are read.
 */
#include "views/quality/EstudioCalidad.h"

#include "platform/datetime.h"
#include "platform/files.h"
#include "views/quality/FicheroNormas.h"
#include "views/quality/SeleccionCalidad.h"
#include "views/shared/FicheroFiltros.h"
#include "views/shared/LectorTexto.h"
#include "views/shared/RutinasEstudio.h"
#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr int kCabecera = 21; // header words of a Parametros entry
// These are both the entries of Parametros and the block numbers used by conRegla, FinBloques and
// VariablesEstudio, so the order of the four cannot change in one place alone.
constexpr int kEntradaTension = 0, kEntradaFlicker = 1, kEntradaArmonicos = 2, kEntradaDesequilibrio = 3;

int64_t dia(const TTiempo& t) {
    return fx::datetime::daysFromCivil(t.Anyo, t.Mes, t.Dia);
}
int64_t hora(const TTiempo& t) {
    return dia(t) * 24 + t.Hora;
}
// Weeks from Monday to Monday: 1970-01-01 was a Thursday.
int64_t semana(const TTiempo& t) {
    // The 3 shifts the count so that multiples of 7 fall on Mondays: 1970-01-05 is day 4 and opens
    // week 1. The negative branch rounds down as well, so 1969-12-28, a Sunday, is in week -1 and
    // not in week 0.
    const int64_t d = dia(t) + 3;
    return d >= 0 ? d / 7 : (d - 6) / 7;
}
bool esLunes(const TTiempo& t) {
    // The remainder of a negative number is negative in C++, hence the second step, which brings
    // days before 1970 into 0 to 6.
    return ((dia(t) + 3) % 7 + 7) % 7 == 0;
}
bool medianoche(const TTiempo& t) {
    return t.Hora == 0 && t.Minuto == 0 && t.Segundo == 0;
}
bool enPunto(const TTiempo& t) {
    return t.Minuto == 0 && t.Segundo == 0;
}

// Gives a running number for the year, month, week, day or hour of a stamp, such that neighbouring
// units differ by one. December 2023 is 2023 * 12 + 12 = 24288 and January 2024 is 24289. The
// period searches rely on this when they add a period number to the unit of the study begin.
int64_t unidad(const TTiempo& t, int agrupacion) {
    switch (agrupacion) {
    case kAnyo:
        return t.Anyo;
    case kMes:
        return int64_t(t.Anyo) * 12 + t.Mes;
    case kSemana:
        return semana(t);
    case kDia:
        return dia(t);
    default:
        return hora(t);
    }
}

// Position (percentage of the count) / 100, as the last position when it reaches the count.
int posicionPercentil(int64_t cuenta, int porcentaje, int64_t tope) {
    // 95 % of 200 values gives position 190, and 100 % of 20 gives 20, which is pulled back to 19.
    // The product is formed in 64 bits so that a long record list cannot overflow it.
    int64_t p = cuenta * porcentaje / 100;
    if (p >= tope) p = tope - 1;
    return static_cast<int>(p < 0 ? 0 : p);
}

// The value that a sorted list would hold at position p.
double valorOrdenado(std::vector<double>& lista, int p) {
    // The list must not be empty, which both callers check through their counts. nth_element
    // places just the wanted value and reorders the rest, so the list is no longer in record order
    // afterwards.
    if (p < 1) p = 0;
    if (p >= static_cast<int>(lista.size())) p = static_cast<int>(lista.size()) - 1;
    std::nth_element(lista.begin(), lista.begin() + p, lista.end());
    return lista[p];
}

// The share in percent; `cuenta` must not be zero.
double cuota(int64_t dentro, int64_t cuenta) {
    return static_cast<double>(static_cast<long double>(dentro) / static_cast<long double>(cuenta) * 100.0f);
}

} // namespace

// The unit of stamps in a grouping, as unidad() gives it, the day number kept from the stamp before: the records
// of a scan mostly share their day.
class EstudioCalidad::UnidadDe {
public:
    explicit UnidadDe(int agrupacion) : agrupacion_(agrupacion) {}
    int64_t operator()(const TTiempo& t) {
        // Years and months are read straight from the stamp, so they need no day number and leave
        // the kept one alone.
        if (agrupacion_ == kAnyo || agrupacion_ == kMes) return unidad(t, agrupacion_);
        // The day is compared first because it is the part that changes most often between
        // neighbouring records.
        if (t.Dia != dia_ || t.Mes != mes_ || t.Anyo != anyo_) {
            anyo_ = t.Anyo;
            mes_ = t.Mes;
            dia_ = t.Dia;
            dias_ = fx::datetime::daysFromCivil(t.Anyo, t.Mes, t.Dia);
        }
        if (agrupacion_ == kSemana) {
            const int64_t d = dias_ + 3;
            return d >= 0 ? d / 7 : (d - 6) / 7;
        }
        return agrupacion_ == kDia ? dias_ : dias_ * 24 + t.Hora;
    }

private:
    int agrupacion_;
    // A year that no stamp carries, so the first call always works out its day number.
    int anyo_ = std::numeric_limits<int>::min(), mes_ = 0, dia_ = 0;
    int64_t dias_ = 0;
};

// What a variable's periods share: its search stamps, found once, the units of the study begin and of the first
// and last stamps, and the day last turned into a number.
struct EstudioCalidad::Busqueda {
    // May point into `copia` of the same object, so a Busqueda is passed by reference: a copy
    // would still point into the first one's vector.
    const TTiempo* tiempos = nullptr;
    int n = 0;
    std::vector<TTiempo> copia;
    bool desplazados = false;
    int agrupacion = 0;
    int requerido = 0;
    bool porUnidad = false;
    int64_t inicio = 0, primera = 0, ultima = 0;
    // A placeholder; prepararBusqueda and buscarUnidad put in the real grouping before the first
    // use.
    UnidadDe unidad{0};
};

// Begins with the markers for no verdict and no statistic, so a period without usable values
// delivers those and not zeros. entregar leaves out the mean, which CalcularTension hands over by
// itself.
struct EstudioCalidad::Estadisticas {
    int32_t veredicto = kSinVeredicto;
    double maximo = kSinEstadistica, minimo = kSinEstadistica, media = kSinEstadistica,
           dentro = kSinEstadistica, percentil = kSinEstadistica;
    void entregar(int32_t& v, double& max, double& min, double& d, double& p) const {
        v = veredicto;
        max = maximo;
        min = minimo;
        d = dentro;
        p = percentil;
    }
};

EstudioCalidad::EstudioCalidad() {
    // Until a filter is loaded no harmonic has a limit.
    QuitarLimites();
}

// Reads the entry of Parametros that is positioned at the moment, cutting decimals off. A missing
// or non-finite element counts as 0, because converting such a double to int would be undefined.
int EstudioCalidad::elemento(int i) const {
    const double d = Parametros.DameDouble(i);
    if (d == VALOR_INEXISTENTE || !std::isfinite(d)) return 0;
    return static_cast<int>(d);
}

// The begin stands in elements 8 to 13 of the current Parametros entry and the end in 14 to 19,
// with the three date parts passed in reverse order.
TTiempo EstudioCalidad::inicioEstudio() const {
    return TTiempo(elemento(10), elemento(9), elemento(8), elemento(11), elemento(12), elemento(13), -1);
}

TTiempo EstudioCalidad::finEstudio() const {
    return TTiempo(elemento(16), elemento(15), elemento(14), elemento(17), elemento(18), elemento(19), -1);
}

TTiempo EstudioCalidad::inicioDesplazado(bool desplazados) {
    // When records are searched by the start of their interval, the study begin has to move back
    // by one interval too, or period 0 would lie one record late. Needs Definiciones positioned at
    // the variable.
    TTiempo b = inicioEstudio();
    if (desplazados) {
        const double intervalo = Definiciones.DameDouble(2);
        if (intervalo > 0 && intervalo != VALOR_INEXISTENTE) b.RestarSegundos(static_cast<int>(intervalo));
    }
    return b;
}

// Leaves the cursor of `lista` at `entrada`. Type and element size are checked before the cast,
// and the pointer is non-null exactly when `n` is above zero, so callers may test either.
const TTiempo* EstudioCalidad::tiemposDe(TValorMultiple& lista, int entrada, int& n) {
    n = 0;
    if (entrada < 0 || entrada >= lista.ObtNumArrays()) return nullptr;
    lista.Posicionar(entrada);
    if (lista.DameTipo() != TIPO_TIEMPO) return nullptr;
    int talla = 0;
    auto* p = static_cast<const TTiempo*>(lista.DamePuntero(&talla, &n));
    if (!p || talla != static_cast<int>(sizeof(TTiempo))) n = 0;
    return n > 0 ? p : nullptr;
}

// Same contract as tiemposDe, for doubles in Valores: null and a count of 0, or a pointer with at
// least one value.
const double* EstudioCalidad::valoresDe(int v, int& n) {
    n = 0;
    if (v < 0 || v >= Valores.ObtNumArrays()) return nullptr;
    Valores.Posicionar(v);
    int talla = 0;
    auto* p = static_cast<const double*>(Valores.DamePuntero(&talla, &n));
    if (!p || talla != static_cast<int>(sizeof(double))) n = 0;
    return n > 0 ? p : nullptr;
}

// Marks cover every record or none at all: a shorter answer is taken as no marks.
const uint8_t* EstudioCalidad::marcasDe(int v, int registros) {
    if (v < 0 || v >= MarcasRegistro.ObtNumArrays()) return nullptr;
    MarcasRegistro.Posicionar(v);
    int talla = 0, n = 0;
    auto* p = static_cast<const uint8_t*>(MarcasRegistro.DamePuntero(&talla, &n));
    if (!p || talla != 1 || n < registros) return nullptr;
    return p;
}

int EstudioCalidad::primeraFlicker() const {
    // Flicker variables follow the voltage ones, so the end of the voltage block is the first of
    // them; 0 until CalcularBloques has run.
    return FinBloques.empty() ? 0 : FinBloques[0];
}

int EstudioCalidad::HoraAbsoluta(int anyo, int mes, int dia, int hora) {
    // Hours since 1970-01-01 00:00: hour 5 of 1970-01-02 is 1 * 24 + 5 = 29.
    return static_cast<int>(fx::datetime::daysFromCivil(anyo, mes, dia) * 24 + hora);
}

// Bit 0 excludes the record for all phases and bits 1 to 3 for phase 0, 1 or 2. Marks 0x04 thus
// exclude phase 1 and leave phase 0 in. With `marcar` at zero the marks have no effect.
bool EstudioCalidad::RegistroExcluido(uint8_t marcas, int fase, int marcar) {
    if (!marcar) return false;
    return (marcas & 0x01) || ((marcas & 0x02) && fase == 0) || ((marcas & 0x04) && fase == 1) ||
           ((marcas & 0x08) && fase == 2);
}

int EstudioCalidad::ContarPeriodos(int agrupacion, bool reiniciar) {
    const TTiempo b = inicioEstudio();
    const TTiempo e = finEstudio();
    bool banderaInicio = false, banderaFin = false;
    // Looks for variables whose stamps end their records (element 10 not zero) and that have a
    // record exactly on the study begin or end. Such a record covers time before its stamp, which
    // matters below when the stamp is also a period boundary.
    for (int i = 0; i < Tiempos.ObtNumArrays() && !(banderaInicio && banderaFin); ++i) {
        int n = 0;
        const TTiempo* t = tiemposDe(Tiempos, i, n);
        if (i >= Definiciones.ObtNumArrays()) break;
        Definiciones.Posicionar(i);
        if (!t || static_cast<int>(Definiciones.DameDouble(10)) == 0) continue;
        if (b == t[0]) banderaInicio = true;
        if (e == t[n - 1]) banderaFin = true;
    }

    int64_t cuenta = 1;
    bool masUno = false, menosUno = false;
    switch (agrupacion) {
    // The count covers the calendar units the study touches, both ends included, so a part of a
    // year counts as a year.
    case kAnyo:
        cuenta = e.Anyo - b.Anyo + 1;
        masUno = b.Mes == 1 && b.Dia == 1 && medianoche(b);
        menosUno = e.Mes == 1 && e.Dia == 1 && medianoche(e);
        break;
    case kMes:
        cuenta = int64_t(e.Anyo - b.Anyo) * 12 + e.Mes - b.Mes + 1;
        masUno = b.Dia == 1 && medianoche(b);
        menosUno = e.Dia == 1 && medianoche(e);
        break;
    case kSemana:
        cuenta = SemanasEntreFechas(e.Anyo, e.Mes, e.Dia, b.Anyo, b.Mes, b.Dia);
        masUno = esLunes(b) && medianoche(b);
        menosUno = esLunes(e) && medianoche(e);
        break;
    case kDia:
        cuenta = dia(e) - dia(b) + 1;
        masUno = medianoche(b);
        menosUno = medianoche(e);
        break;
    case kHora:
        cuenta = hora(e) - hora(b) + 1;
        masUno = enPunto(b);
        menosUno = enPunto(e);
        break;
    default:
        break;
    }
    if (agrupacion >= kAnyo && agrupacion <= kHora) {
        // From 1 March 00:00 to 4 March 00:00 by days the plain count is 4. A record stamped at
        // the begin belongs to the day before and adds one; a last record stamped at the end still
        // belongs to 3 March, so the unit of 4 March is empty and goes. With both the count is 4
        // again.
        if (banderaInicio && masUno) ++cuenta;
        if (banderaFin && menosUno) --cuenta;
    }
    // A study that ends before it begins, or bounds that cancel out, still shows one period.
    if (e < b || cuenta < 1) cuenta = 1;
    if (cuenta > std::numeric_limits<int32_t>::max()) cuenta = std::numeric_limits<int32_t>::max();

    // Periods are numbered from 0, and the one on show is brought back into range when a new
    // grouping has fewer of them.
    UltimoPeriodo = static_cast<int32_t>(cuenta - 1);
    if (reiniciar) PeriodoActual = 0;
    PeriodoActual = std::clamp(PeriodoActual, 0, UltimoPeriodo);
    return static_cast<int>(cuenta);
}

// Parametros and Definiciones must be positioned by the caller, since the study begin and the
// record interval are read from them. `desde` is a starting record for weeks, days and hours; the
// other groupings scan from the first. A grouping not listed takes the whole list.
bool EstudioCalidad::BuscarRegistrosPeriodo(const TTiempo* tiempos, int n, int periodo, int agrupacion,
                                            int& primero, int& ultimo, int desde, bool desplazados) {
    switch (agrupacion) {
    case kAnyo:
        return BuscarPeriodoAnyo(tiempos, n, periodo, primero, ultimo, desplazados);
    case kMes:
        return BuscarPeriodoMes(tiempos, n, periodo, primero, ultimo, desplazados);
    case kSemana:
        return BuscarPeriodoSemana(tiempos, n, periodo, primero, ultimo, desde, desplazados);
    case kDia:
        return BuscarPeriodoDia(tiempos, n, periodo, primero, ultimo, desde, desplazados);
    case kHora:
        return BuscarPeriodoHora(tiempos, n, periodo, primero, ultimo, desde, desplazados);
    case kSinAgrupar:
        return BuscarPeriodoTotal(tiempos, n, primero, ultimo);
    default:
        primero = 0;
        ultimo = n - 1;
        return true;
    }
}

bool EstudioCalidad::BuscarPeriodoAnyo(const TTiempo* t, int n, int periodo, int& primero, int& ultimo,
                                       bool desplazados) {
    return buscarUnidad(t, n, periodo, kAnyo, primero, ultimo, 0, desplazados);
}
bool EstudioCalidad::BuscarPeriodoMes(const TTiempo* t, int n, int periodo, int& primero, int& ultimo,
                                      bool desplazados) {
    return buscarUnidad(t, n, periodo, kMes, primero, ultimo, 0, desplazados);
}
bool EstudioCalidad::BuscarPeriodoSemana(const TTiempo* t, int n, int periodo, int& primero, int& ultimo,
                                         int desde, bool desplazados) {
    return buscarUnidad(t, n, periodo, kSemana, primero, ultimo, desde, desplazados);
}
bool EstudioCalidad::BuscarPeriodoDia(const TTiempo* t, int n, int periodo, int& primero, int& ultimo,
                                      int desde, bool desplazados) {
    return buscarUnidad(t, n, periodo, kDia, primero, ultimo, desde, desplazados);
}
bool EstudioCalidad::BuscarPeriodoHora(const TTiempo* t, int n, int periodo, int& primero, int& ultimo,
                                       int desde, bool desplazados) {
    return buscarUnidad(t, n, periodo, kHora, primero, ultimo, desde, desplazados);
}

bool EstudioCalidad::buscarUnidad(const TTiempo* t, int n, int periodo, int agrupacion, int& primero,
                                  int& ultimo, int desde, bool desplazados) {
    // An empty list leaves `primero` and `ultimo` as they were. The rest gathers for a single
    // search what prepararBusqueda gathers once for many periods.
    if (!t || n < 1) return false;
    Busqueda b;
    b.tiempos = t;
    b.n = n;
    b.agrupacion = agrupacion;
    b.unidad = UnidadDe(agrupacion);
    b.inicio = unidad(inicioDesplazado(desplazados), agrupacion);
    b.primera = b.unidad(t[0]);
    b.ultima = b.unidad(t[n - 1]);
    return buscarUnidadDesde(b, periodo, primero, ultimo, desde);
}

bool EstudioCalidad::buscarUnidadDesde(Busqueda& b, int periodo, int& primero, int& ultimo, int desde) {
    const TTiempo* t = b.tiempos;
    const int n = b.n, agrupacion = b.agrupacion;
    if (!t || n < 1) return false;
    const int64_t ub = b.inicio;
    // Period 0 is the unit that holds the study begin, whatever the first stamp is.
    const int64_t objetivo = ub + periodo;
    UnidadDe& unidadDe = b.unidad;
    // Stamps are taken as ascending, so the units of the first and last are enough to refuse a
    // period outside them without a scan.
    if (objetivo < b.primera || b.ultima < objetivo) return false;

    // Day and hour periods take the record that straddles their start: its stamp lies past the boundary.
    const bool frontera = agrupacion == kDia || agrupacion == kHora;
    auto alineado = [&](const TTiempo& x) { return agrupacion == kDia ? medianoche(x) : enPunto(x); };
    // `desde` must not lie past the period's first record, or the start would be missed. The clamp
    // also takes the -1 that a search leaves in `ultimo` when the first record already belongs to
    // the following period.
    const int inicio = (agrupacion == kSemana || frontera) ? std::clamp(desde, 0, n - 1) : 0;

    primero = -1;
    int64_t c = unidadDe(t[inicio]);
    // `d` is how many units the current stamp lies after the study begin; the scan ends when it
    // equals the wanted period.
    int64_t d = c - ub;
    int16_t diaEvaluado = t[inicio].Dia, mesEvaluado = t[inicio].Mes;
    for (int i = inicio; i < n && primero == -1; ++i) {
        if (d == periodo) {
            primero = i;
            break;
        }
        if (agrupacion == kSemana) {
            // Weeks change only with the day, so further stamps of the same day are passed over
            // without working out their unit.
            if (t[i].Dia == diaEvaluado && t[i].Mes == mesEvaluado) continue;
            diaEvaluado = t[i].Dia;
            mesEvaluado = t[i].Mes;
        }
        const int64_t ui = unidadDe(t[i]);
        if (ui != c) {
            d += ui - c;
            c = ui;
            // For stamps 23:45, 23:55, 00:05 the second day starts at the 23:55 record, because
            // its interval runs across midnight. Had the third stamp been exactly 00:00, the day
            // would start there.
            if (d == periodo) primero = (frontera && !alineado(t[i])) ? i - 1 : i;
        }
        if (frontera && d > periodo) return false; // a gap in the data
    }
    if (primero == -1) return false;

    // Starts one past `primero`, which for a straddling record is the first stamp that really lies
    // in the unit; testing `primero` itself would end the run at once.
    int j = std::max(primero + 1, 0);
    while (j < n && unidadDe(t[j]) == c)
        ++j;
    ultimo = j - 1;
    // The mirror of the rule for the start: the record that straddles the end is left to the next
    // period, so no record counts in two. In 23:45, 23:55, 00:05 the first day ends at 23:45. The
    // range may come out empty.
    if (frontera && j < n && !alineado(t[j])) ultimo = j - 2;
    return true;
}

bool EstudioCalidad::BuscarPeriodoTotal(const TTiempo* t, int n, int& primero, int& ultimo) {
    if (!t || n < 1) return false;
    // Both bounds belong to the study: a stamp equal to the begin or to the end is taken.
    const TTiempo b = inicioEstudio();
    const TTiempo e = finEstudio();
    int i = 0;
    while (i < n && !(b <= t[i]))
        ++i;
    primero = i; // every stamp before the begin: an empty range past the end
    while (i < n && !(e < t[i]))
        ++i;
    ultimo = i - 1;
    return true;
}

const TTiempo* EstudioCalidad::tiemposBusqueda(const TTiempo* t, int n, bool desplazados,
                                               std::vector<TTiempo>& copia) {
    // The answer points either to `t` or into `copia`, so the caller must keep `copia` alive and
    // unchanged as long as it searches. Definiciones has to stand at the variable for the interval
    // of the first record.
    if (!desplazados || !t || n < 1) return t;
    copia.assign(t, t + n);
    // Each record's interval starts where the previous record's stamp stands.
    for (int i = n - 1; i >= 1; --i)
        copia[i] = t[i - 1];
    const double intervalo = Definiciones.DameDouble(2);
    if (intervalo > 0 && intervalo != VALOR_INEXISTENTE) copia[0].RestarSegundos(static_cast<int>(intervalo));
    return copia.data();
}

void EstudioCalidad::DameValorPosicion(const std::vector<double>& lista, int i, double& valor) {
    // An empty list leaves `valor` untouched; positions outside the list give its first or last
    // value.
    if (lista.empty()) return;
    if (i < 1) i = 0;
    if (i >= static_cast<int>(lista.size())) i = static_cast<int>(lista.size()) - 1;
    valor = lista[i];
}

bool EstudioCalidad::prepararBusqueda(int v, int entrada, Busqueda& b) {
    if (v < 0 || v >= Definiciones.ObtNumArrays()) return false;
    const TTiempo* t = tiemposDe(Tiempos, v, b.n);
    // Both cursors are set before the flags, the grouping and the study begin are read from them.
    // A variable without stamps still passes here, and the search itself then finds no period.
    Definiciones.Posicionar(v);
    Parametros.Posicionar(entrada);
    b.desplazados = static_cast<int>(Definiciones.DameDouble(10)) != 0;
    b.tiempos = tiemposBusqueda(t, b.n, b.desplazados, b.copia);
    b.agrupacion = elemento(20);
    // The percentage of values that must lie within the limits, used for the verdict as well as
    // for the percentile position.
    b.requerido = elemento(1);
    b.porUnidad = b.agrupacion >= kAnyo && b.agrupacion <= kHora;
    if (b.porUnidad) {
        b.unidad = UnidadDe(b.agrupacion);
        b.inicio = unidad(inicioDesplazado(b.desplazados), b.agrupacion);
        if (b.tiempos && b.n > 0) {
            b.primera = b.unidad(b.tiempos[0]);
            b.ultima = b.unidad(b.tiempos[b.n - 1]);
        }
    }
    return true;
}

namespace {

struct ReglaTension {
    const double* valores;
    int numero;
    const uint8_t* marcas;
    int fase, marcar;
    double factor, inferior, superior, minimoRango, maximoRango;
    bool aceptar(int i, double& valor) const {
        // Missing values are left out of the count altogether, so they neither help nor spoil the
        // share within limits.
        if (i >= numero || valores[i] == kSinDato || std::isnan(valores[i])) return false;
        // Converted to volts first, because the range and the limits below are in volts. A value
        // beyond the range is ignored, which is not the same as one outside the limits: that one
        // is counted and lowers the share.
        valor = valores[i] * factor;
        if (valor < minimoRango || valor > maximoRango) return false;
        return !(marcas && EstudioCalidad::RegistroExcluido(marcas[i], fase, marcar));
    }
    bool dentro(double x) const { return inferior <= x && x <= superior; }
};

struct ReglaFlicker {
    const double* valores;
    int numero;
    const TTiempo* tiempos;
    int registros;
    const uint8_t* marcas;
    int porVentana, marcar, ventana, fase;
    double limite;
    bool aceptar(int i, double& valor) const {
        // No record interval: no window of Pst records can be told.
        if (porVentana < 1 || i >= numero || i >= registros) return false;
        double plt = 0;
        // The judged value is not the stored one but the Plt that CalcularPlt works out for the
        // window of record `i`; any answer other than 1 leaves the record out.
        if (CalcularPlt(i, valores, tiempos, porVentana, marcas, marcar, ventana, fase, &plt) != 1) return false;
        valor = plt;
        return true;
    }
    bool dentro(double x) const { return x <= limite; }
};

struct ReglaDesequilibrio {
    const double* valores;
    int numero;
    const uint8_t* marcas;
    int marcar;
    double limite;
    bool aceptar(int i, double& valor) const {
        if (i >= numero || valores[i] == kSinDato || std::isnan(valores[i])) return false;
        // Unbalance comes from the three phases together, so the mark of a single phase excludes
        // the record just as the general mark does.
        if (marcar && marcas && (marcas[i] & 0x0F)) return false;
        valor = valores[i];
        return true;
    }
    bool dentro(double x) const { return x <= limite; }
};

} // namespace

// Answers whether the period was found, not whether it had values: a period whose records were all
// refused answers true with the markers still in `e`. The percentile is optional because it needs
// a list of all accepted values.
template <class Regla>
bool EstudioCalidad::calcular(Busqueda& b, int periodo, const Regla& regla, Estadisticas& e, int& posicion,
                              bool conPercentil) {
    e = Estadisticas();
    int primero = -1, ultimo = -1;
    if (b.porUnidad ? !buscarUnidadDesde(b, periodo, primero, ultimo, posicion)
                    : !BuscarRegistrosPeriodo(b.tiempos, b.n, periodo, b.agrupacion, primero, ultimo, posicion,
                                              b.desplazados))
        return false;
    // Handed back so that the next period's search can begin here and need not rescan the earlier
    // records. It keeps its value when the search fails.
    posicion = ultimo;

    std::vector<double> lista;
    int64_t dentro = 0, cuenta = 0;
    double suma = 0;
    for (int i = std::max(primero, 0); i <= ultimo && i < b.n; ++i) {
        double valor = 0;
        if (!regla.aceptar(i, valor)) continue;
        if (regla.dentro(valor)) ++dentro;
        // The first accepted value sets both extremes, since they start at a marker that must not
        // take part in the comparison.
        if (cuenta == 0 || valor > e.maximo) e.maximo = valor;
        if (cuenta == 0 || valor < e.minimo) e.minimo = valor;
        if (conPercentil) lista.push_back(valor);
        suma += valor;
        ++cuenta;
    }
    if (cuenta == 0) return true;

    if (conPercentil) e.percentil = valorOrdenado(lista, posicionPercentil(cuenta, b.requerido, cuenta));
    e.dentro = cuota(dentro, cuenta);
    // With 95 % required and 1008 values, 957 within give 94.94 % and verdict 0, while 958 give
    // 95.04 % and verdict 1.
    e.veredicto = e.dentro < b.requerido ? 0 : 1;
    e.media = suma / static_cast<double>(cuenta);
    return true;
}

// Builds the rule of a block once and hands it to `f`, which may use it for many periods. The
// block of harmonics has no rule here, so `f` is not called and the callers keep their initial
// answers.
template <class F>
void EstudioCalidad::conRegla(int v, int bloque, F&& f) {
    if (bloque == kEntradaTension) {
        ReglaTension regla;
        Parametros.Posicionar(kEntradaTension);
        // Element 4 is the nominal voltage in tenths of a volt and the deviations are percentages
        // of it. With 2300 and 10 % up and down, nominal is 230, and the limits are 230 + 0.001 *
        // 10 * 2300 = 253 and 207.
        const long double e4 = elemento(4);
        const long double nominal = 0.1L * e4;
        regla.superior = static_cast<double>(nominal + 0.001L * elemento(3) * e4);
        regla.inferior = static_cast<double>(nominal - 0.001L * elemento(2) * e4);
        // A range element of -1 means no bound on that side.
        regla.maximoRango = elemento(6) == -1 ? std::numeric_limits<double>::max()
                                              : static_cast<double>(nominal + 0.001L * elemento(6) * e4);
        regla.minimoRango = elemento(5) == -1 ? std::numeric_limits<double>::lowest()
                                              : static_cast<double>(nominal - 0.001L * elemento(5) * e4);
        regla.marcar = elemento(7);
        regla.valores = valoresDe(v, regla.numero);
        regla.marcas = marcasDe(v, regla.numero);
        regla.factor = 1;
        if (v >= 0 && v < Unidades.ObtNumArrays()) {
            Unidades.Posicionar(v);
            if (Unidades.DameTipo() == TIPO_TEXTO && Unidades.DameBytes() > 0) {
                const auto* u = static_cast<const char*>(Unidades.DamePuntero());
                // The text goes on as a C string, so a terminator must be found within its own
                // bytes first. Without one, or without a unit, the factor stays 1.
                if (std::memchr(u, '\0', Unidades.DameBytes())) UnidadTension(u, regla.factor);
            }
        }
        regla.fase = 0;
        if (v >= 0 && v < Definiciones.ObtNumArrays()) {
            Definiciones.Posicionar(v);
            regla.fase = static_cast<int>(Definiciones.DameDouble(11));
        }
        f(regla);
    } else if (bloque == kEntradaFlicker) {
        ReglaFlicker regla;
        Parametros.Posicionar(kEntradaFlicker);
        // The limit is stored in thousandths: 1000 stands for a Plt of 1.
        regla.limite = static_cast<double>(0.001L * elemento(2));
        regla.ventana = elemento(3);
        regla.marcar = elemento(4);
        regla.porVentana = 0;
        if (v >= 0 && v < Definiciones.ObtNumArrays()) {
            Definiciones.Posicionar(v);
            const int intervalo = static_cast<int>(Definiciones.DameDouble(2));
            // A window of 7200 s with records of 600 s takes 12 of them. Without a valid interval
            // the number stays 0 and the rule refuses all records.
            if (intervalo > 0) regla.porVentana = regla.ventana / intervalo;
        }
        // The phase follows from the place within the flicker block, three variables to a group:
        // with the first at 3, variable 4 is phase 1. The second modulo keeps the result in 0 to 2
        // when `v` lies before the block.
        regla.fase = ((v - primeraFlicker()) % 3 + 3) % 3;
        regla.valores = valoresDe(v, regla.numero);
        regla.tiempos = tiemposDe(Tiempos, v, regla.registros);
        // Marks have to cover the records that have both a value and a stamp, no more.
        regla.marcas = marcasDe(v, std::min(regla.numero, regla.registros));
        f(regla);
    } else if (bloque == kEntradaDesequilibrio) {
        ReglaDesequilibrio regla;
        Parametros.Posicionar(kEntradaDesequilibrio);
        // The limit is stored in tenths: 20 stands for 2 %.
        regla.limite = static_cast<double>(0.1L * elemento(2));
        regla.marcar = elemento(3);
        regla.valores = valoresDe(v, regla.numero);
        regla.marcas = marcasDe(v, regla.numero);
        f(regla);
    }
}

// Serves the three public calculations of a single period. The search is prepared anew on each
// call; VeredictosPeriodos avoids that when many periods are wanted.
bool EstudioCalidad::calcularPeriodo(int v, int bloque, int periodo, Estadisticas& e, int& posicion) {
    e = Estadisticas();
    bool hay = false;
    conRegla(v, bloque, [&](const auto& regla) {
        Busqueda b;
        hay = prepararBusqueda(v, bloque, b) && calcular(b, periodo, regla, e, posicion, true);
    });
    return hay;
}

// `posicion` goes in as the record to search from and comes back as the last one of the period, so
// a caller that walks the periods upwards passes the same variable again, starting at 0.
bool EstudioCalidad::CalcularTension(int v, int periodo, int32_t& veredicto, double& maximo, double& minimo,
                                     double& media, double& dentro, double& percentil, int& posicion) {
    Estadisticas e;
    const bool hay = calcularPeriodo(v, kEntradaTension, periodo, e, posicion);
    e.entregar(veredicto, maximo, minimo, dentro, percentil);
    media = e.media;
    return hay;
}

bool EstudioCalidad::CalcularFlicker(int v, int periodo, int32_t& veredicto, double& maximo, double& minimo,
                                     double& dentro, double& percentil, int& posicion) {
    Estadisticas e;
    const bool hay = calcularPeriodo(v, kEntradaFlicker, periodo, e, posicion);
    e.entregar(veredicto, maximo, minimo, dentro, percentil);
    return hay;
}

bool EstudioCalidad::CalcularDesequilibrio(int v, int periodo, int32_t& veredicto, double& maximo,
                                           double& minimo, double& dentro, double& percentil, int& posicion) {
    Estadisticas e;
    const bool hay = calcularPeriodo(v, kEntradaDesequilibrio, periodo, e, posicion);
    e.entregar(veredicto, maximo, minimo, dentro, percentil);
    return hay;
}

// One preparation serves all periods. They are taken in rising order because `posicion` moves
// forward only, and without percentiles, which the verdict does not need. Periods that were not
// found keep the marker for no verdict.
std::vector<int32_t> EstudioCalidad::VeredictosPeriodos(int v, int bloque, int periodos) {
    std::vector<int32_t> veredictos(static_cast<size_t>(std::max(periodos, 0)), kSinVeredicto);
    conRegla(v, bloque, [&](const auto& regla) {
        Busqueda b;
        if (!prepararBusqueda(v, bloque, b)) return;
        int posicion = 0;
        Estadisticas e;
        for (int p = 0; p < periodos; ++p)
            if (calcular(b, p, regla, e, posicion, false)) veredictos[size_t(p)] = e.veredicto;
    });
    return veredictos;
}

void EstudioCalidad::CalcularBloques() {
    FinBloques.assign(4, 0);
    int32_t fin = 0;
    for (int u = 0; u < 4; ++u) {
        int n = 0;
        if (u < Parametros.ObtNumArrays()) {
            Parametros.Posicionar(u);
            n = Parametros.DameNumero();
        }
        // What follows the header comes in groups of three elements: 30 elements leave 9, so 3
        // groups. A group stands for one variable, or for six in the harmonics block.
        const int32_t triples = n > kCabecera ? (n - kCabecera) / 3 : 0;
        fin += u == kEntradaArmonicos ? triples * 6 : triples;
        // Each end is exclusive and also the start of the next block; an entry with nothing after
        // its header leaves an empty block.
        FinBloques[u] = fin;
    }
    ColumnasArmonicos.clear();
    // Three columns per order and three more for distortion: 40 orders give 123. One time entry
    // serves six harmonic variables, hence the division by 6.
    for (int32_t s = FinBloques[1]; s + kVariablesBloque <= FinBloques[2]; s += kVariablesBloque)
        ColumnasArmonicos.push_back(
            std::min(DameNumArmonicos(FinBloques[1] + (s - FinBloques[1]) / 6, s), kOrdenesSerie) * 3 + 3);
}

std::vector<VariableEstudio> EstudioCalidad::VariablesEstudio() {
    if (FinBloques.size() < 4) CalcularBloques();
    std::vector<VariableEstudio> v;
    const int n = Valores.ObtNumArrays();
    for (int i = 0; i < n;) {
        int bloque = 0;
        // Finds the first block that ends after `i`, which passes over empty blocks. Variables
        // past the last end belong to no block and end the list.
        while (bloque < 4 && FinBloques[size_t(bloque)] <= i)
            ++bloque;
        if (bloque == 4) break;
        v.push_back({i, bloque});
        // A harmonics block counts as one variable of the study, represented by its first series.
        i += bloque == 2 ? kVariablesBloque : 1;
    }
    return v;
}

int EstudioCalidad::DameNumArmonicos(int t, int s) {
    int registros = 0, valores = 0;
    tiemposDe(TiemposRegistro, t, registros);
    valoresDe(s, valores);
    // The values of all orders of a record are stored side by side, so values divided by records
    // is the number of orders.
    return registros > 0 ? valores / registros : 0;
}

void EstudioCalidad::CalcularRegistroArmonicos(int v, int R, int r, int marcar,
                                               int32_t contadores[kSeriesOrden + kSeriesTHD],
                                               int32_t resultados[kSeriesOrden + kSeriesTHD],
                                               ResultadoArmonicos& res) {
    // Results are fresh for this record, whereas `contadores` and the statistics go on growing
    // across the records of the period. Series excluded by marks keep the marker, those without a
    // value get -1, and the rest 0 or 1.
    std::fill(resultados, resultados + kSeriesOrden + kSeriesTHD, kSinVeredicto);
    // A record without data is left out, as for voltage and unbalance: it is neither within nor beyond.
    auto examinar = [&](int serie, double x, double limite, EstadisticaSerie& e) {
        if (x == kSinDato || std::isnan(x)) {
            resultados[serie] = -1;
            return;
        }
        ++contadores[serie];
        resultados[serie] = x <= limite ? 1 : 0;
        ++e.valores;
        if (x > e.maximo) e.maximo = x;
        if (x < e.minimo) e.minimo = x;
    };
    auto excluido = [&](const uint8_t* marcas, int fase) {
        if (!marcar || !marcas) return false;
        const uint8_t m = marcas[r];
        // The same bits as in RegistroExcluido, with the phase bit found by a shift: phase 2 tests
        // 0x02 << 2 = 0x08.
        return (m & 0x01) || (m & (0x02 << fase));
    };

    // Distortion takes the marks of variable `v` and the orders those of `v + 1`. Asking for r + 1
    // marks means they need to reach this record, not the end of the period.
    const uint8_t* marcasTHD = marcasDe(v, r + 1);
    for (int k = 0; k < kSeriesTHD; ++k) {
        if (excluido(marcasTHD, k % 3)) continue;
        int n = 0;
        const double* x = valoresDe(v + 6 + k, n);
        // Distortion series are numbered after all order series, the first three of voltage and
        // the rest of current.
        examinar(kSeriesOrden + k, r < n ? x[r] : kSinDato, k < 3 ? LimiteTHDVn : LimiteTHDIn,
                 res.estadisticasTHD[k]);
    }
    const uint8_t* marcasOrden = marcasDe(v + 1, r + 1);
    for (int p = 0; p < 6; ++p) {
        if (excluido(marcasOrden, p % 3)) continue;
        int n = 0;
        const double* x = valoresDe(v + p, n);
        const int ordenes = std::min(R > 0 ? n / R : 0, kOrdenesSerie);
        const double* limites = p < 3 ? LimitesArmonicosVn : LimitesArmonicosIn;
        for (int j = 0; j < ordenes; ++j) {
            // Record after record, each with all its orders: with 40 orders, order index 3 of
            // record 2 is at 2 * 40 + 3 = 83. The 64-bit product keeps long records from
            // overflowing.
            const int64_t pos = int64_t(r) * (n / R) + j;
            const int serie = p * kOrdenesSerie + j;
            examinar(serie, pos < n ? x[pos] : kSinDato, limites[j], res.estadisticasOrden[serie]);
        }
    }
}

// Collects the values of one series over the records. It must leave out exactly what
// CalcularRegistroArmonicos leaves out, because the percentile position is worked out from that
// method's count.
void EstudioCalidad::valoresSerie(int v, int R, int serie, int primero, int ultimo, int marcar,
                                  std::vector<double>& lista) {
    lista.clear();
    const bool thd = serie >= kSeriesOrden;
    // Undoes the series numbering: the quotient is the variable within the block and the remainder
    // the order.
    const int p = thd ? serie - kSeriesOrden : serie / kOrdenesSerie, j = thd ? 0 : serie % kOrdenesSerie;
    int n = 0;
    const double* x = valoresDe(thd ? v + 6 + p : v + p, n);
    const int porRegistro = thd ? 1 : (R > 0 ? n / R : 0);
    if (!x || (!thd && j >= std::min(porRegistro, kOrdenesSerie))) return;
    // The marks as CalcularRegistroArmonicos reads them: those of record r count when they reach it.
    int marcas = 0;
    const uint8_t* m = marcar ? marcasDe(thd ? v : v + 1, 0) : nullptr;
    // Reads the count at the cursor that marcasDe has just set, so nothing may move MarcasRegistro
    // between the two lines.
    if (m) marcas = MarcasRegistro.DameNumero();
    const int fase = p % 3;
    for (int r = primero; r <= ultimo; ++r) {
        if (m && r < marcas && ((m[r] & 0x01) || (m[r] & (0x02 << fase)))) continue;
        const int64_t pos = int64_t(r) * porRegistro + j;
        const double valor = pos < n ? x[pos] : kSinDato;
        if (valor == kSinDato || std::isnan(valor)) continue;
        lista.push_back(valor);
    }
}

bool EstudioCalidad::CalcularArmonicos(int v, int periodo, ResultadoArmonicos& res, bool sinListas,
                                       int& posicion) {
    constexpr int kSeries = kSeriesOrden + kSeriesTHD;
    // The verdict of a side, 0 for voltage and 1 for current, starts as passed. One failing series
    // with a limit turns it to 0, and it ends as -1 when no series with a limit had a value.
    res.veredictos[0] = res.veredictos[1] = 1;
    std::fill(std::begin(res.veredictosTHD), std::end(res.veredictosTHD), kSinVeredicto);
    std::fill(std::begin(res.veredictosOrden), std::end(res.veredictosOrden), kSinVeredicto);

    bool conDatos[2] = {false, false}; // a series of the side had a value
    bool juzgado[2] = {false, false};  // a series of the side with a limit had a value
    if (FinBloques.size() < 4 || v < 0 || v >= Definiciones.ObtNumArrays()) {
        res.veredictos[0] = res.veredictos[1] = -1;
        return false;
    }
    Parametros.Posicionar(kEntradaArmonicos);
    const int requerido = elemento(1);
    const int marcar = elemento(4);
    const int agrupacion = elemento(20);
    Definiciones.Posicionar(v);
    const bool desplazados = static_cast<int>(Definiciones.DameDouble(10)) != 0;
    int R = 0;
    // Harmonic variables share time entries by sixes, the same rule that CalcularBloques uses.
    const TTiempo* t = tiemposDe(TiemposRegistro, FinBloques[1] + (v - FinBloques[1]) / 6, R);
    std::vector<TTiempo> copia;
    const TTiempo* busqueda = tiemposBusqueda(t, R, desplazados, copia);
    int primero = -1, ultimo = -1;
    if (BuscarRegistrosPeriodo(busqueda, R, periodo, agrupacion, primero, ultimo, posicion, desplazados)) {
        posicion = ultimo;
        primero = std::max(primero, 0);
        ultimo = std::min(ultimo, R - 1);
        int32_t dentro[kSeries], contadores[kSeries] = {}, resultados[kSeries];
        bool tieneValor[kSeries] = {};
        // Starting from the marker and not from 0 lets a series without any value be told from one
        // whose values were all beyond the limit.
        std::fill(std::begin(dentro), std::end(dentro), kSinVeredicto);
        for (auto& e : res.estadisticasTHD)
            e = EstadisticaSerie();
        for (auto& e : res.estadisticasOrden)
            e = EstadisticaSerie();

        for (int r = primero; r <= ultimo; ++r) {
            CalcularRegistroArmonicos(v, R, r, marcar, contadores, resultados, res);
            for (int s = 0; s < kSeries; ++s) {
                if (resultados[s] == 0 || resultados[s] == 1) tieneValor[s] = true;
                if (resultados[s] == 1) dentro[s] = dentro[s] == kSinVeredicto ? 1 : dentro[s] + 1;
            }
        }
        // A series that had a value in the period has data, whatever its last record was.
        for (int s = 0; s < kSeries; ++s)
            if (dentro[s] == kSinVeredicto && tieneValor[s]) dentro[s] = 0;

        const int64_t registros = ultimo - primero + 1;
        // One series' values at a time, in one buffer: a long period of 306 series would otherwise hold them all.
        std::vector<double> lista;
        for (int s = 0; s < kSeries; ++s) {
            const bool thd = s >= kSeriesOrden;
            const int k = thd ? s - kSeriesOrden : s;
            EstadisticaSerie& e = thd ? res.estadisticasTHD[k] : res.estadisticasOrden[k];
            if (!sinListas && contadores[s] > 0) {
                valoresSerie(v, R, s, primero, ultimo, marcar, lista);
                // The cap is the number of records, which can exceed the values counted;
                // valorOrdenado then limits the position to the list.
                e.percentil = valorOrdenado(lista, posicionPercentil(contadores[s], requerido, registros));
            }
            if (dentro[s] == kSinVeredicto) continue;
            const int lado = thd ? k / 3 : k / (kSeriesOrden / 2);
            conDatos[lado] = true;
            // The count cannot be zero here, since a series gets past the test above only if it
            // had a value.
            e.dentro = cuota(dentro[s], contadores[s]);
            int32_t& veredicto = thd ? res.veredictosTHD[k] : res.veredictosOrden[k];
            veredicto = e.dentro < requerido ? 0 : 1;
            // A series the filter gives no limit for keeps its own verdict but judges nothing for its side.
            const double limite =
                thd ? (k < 3 ? LimiteTHDVn : LimiteTHDIn)
                    : (k < kSeriesOrden / 2 ? LimitesArmonicosVn : LimitesArmonicosIn)[k % 50];
            if (limite == kLimiteNoDefinido) continue;
            juzgado[lado] = true;
            if (veredicto == 0) res.veredictos[lado] = 0;
        }
    }
    for (int lado = 0; lado < 2; ++lado)
        if (!juzgado[lado]) res.veredictos[lado] = -1;
    // True when either side had data, even if no limit was there to judge it by.
    return conDatos[0] || conDatos[1];
}

// The undefined limit is a marker that CalcularArmonicos compares for equality, so cleared orders
// stop counting for the verdict of their side.
void EstudioCalidad::QuitarLimites() {
    LimiteTHDVn = LimiteTHDIn = kLimiteNoDefinido;
    std::fill(std::begin(LimitesArmonicosVn), std::end(LimitesArmonicosVn), kLimiteNoDefinido);
    std::fill(std::begin(LimitesArmonicosIn), std::end(LimitesArmonicosIn), kLimiteNoDefinido);
}

namespace {

// One numbers line after its prefix: the THD limit, then at most 49 order limits (position 49 is never read).
// A line of its prefix alone gives no THD limit. False when a field is damaged.
bool leerLimites(LectorTexto& f, double& thd, double* ordenes) {
    // `fin` is set when LeerValor reaches the end of the line. -1 stands for a damaged field and
    // -2 for an empty end, so neither can be a limit.
    bool fin = false;
    const double valor = LeerValor(f, fin);
    if (valor == -1) return false;
    thd = valor == -2 ? kLimiteNoDefinido : valor;
    for (int i = 1; i < kOrdenesSerie && !fin; ++i) {
        const double x = LeerValor(f, fin);
        if (x == -1) return false;
        if (x == -2) return true;
        // Field 1 goes to position 0. Orders the line does not reach keep the value they had;
        // QuitarLimites is what resets them.
        ordenes[i - 1] = x;
    }
    // A longer line: the rest of it is not ours, and the next line must start on its own.
    return fin || SaltarLineasTexto(f, 1);
}

bool saltarPrefijo(LectorTexto& f) {
    uint8_t c = 0;
    // Skips the two bytes before the numbers and fails if the file ends within them.
    return f.Leer(c) && f.Leer(c);
}

} // namespace

// A filter takes three lines: name, voltage limits, current limits, and `n` counts filters from 0.
// False means that the file could not be opened or that the chosen filter's limits are damaged.
// When filter `n` is not reached the answer is true with an empty NombreFiltro.
bool EstudioCalidad::CargarFiltro(int n) {
    NombreFiltro.clear();
    FiltrosDanyados = false;
    std::optional<LectorTexto> f = LectorTexto::Abrir(fx::files::readableFile(kFicheroFiltros));
    if (!f) return false;
    for (int c = 0; !f->AlFinal(); ++c) {
        char nombre[kMaxNombreFiltro + 1];
        const bool nombreLeido = LeerLinea(*f, nombre, kMaxNombreFiltro);
        if (nombreLeido && c == n) {
            NombreFiltro = nombre;
            // Evaluated strictly from left to right, as the reads must follow the order of the
            // file; the first failure stops the rest.
            return saltarPrefijo(*f) && leerLimites(*f, LimiteTHDVn, LimitesArmonicosVn) &&
                   saltarPrefijo(*f) && leerLimites(*f, LimiteTHDIn, LimitesArmonicosIn);
        }
        // Filters before the wanted one are skipped by their two number lines. Damage here is told
        // through FiltrosDanyados and not through the answer.
        if (!nombreLeido || !SaltarLineasTexto(*f, 2)) {
            FiltrosDanyados = true;
            break;
        }
    }
    return true;
}

/*
 * Turns counter readings into energy per sub-period for one view at a time. Building the model
 * fixes the sample counts, turns stamps into seconds and finds the first and last year, which all
 * period indexes count from. Computing a view then makes the sub-period starts, walks the readings
 * of each series once against them, and fills results, totals and extremes in the display unit.
 * Zooming only answers where to go; the caller computes that view. A unit change replaces the
 * multiplier and recomputes, because the stored results already include it.
 */
#include "views/energy/ModeloEnergia.h"

#include "platform/datetime.h"
#include "platform/numbers.h"
#include "platform/strings.h"
#include "views/energy/Textos.h"
#include "views/energy/UnidadesEnergia.h"

#include <algorithm>
#include <limits>

namespace fx::energia {

namespace {

// Starting value of the searches for extremes: minimums start at plus this and maximums at minus
// this, so an ordinary first value replaces both.
constexpr double kExtremoInicial = 1234567890.0;
constexpr int64_t kDia = 86400;

// Seconds of a calendar date and time on one scale; a day or hour one past its range is the start of the next
// day or month, as the period boundaries need.
int64_t segundosDe(int anyo, int mes, int dia, int hora, int minuto, int segundo) {
    // Month 13 of 2023 becomes January 2024, which closes a December or a whole year.
    while (mes > 12) {
        mes -= 12;
        ++anyo;
    }
    mes = std::max(mes, 1);
    return fx::datetime::daysFromCivil(anyo, mes, dia) * kDia + int64_t{hora} * 3600 + int64_t{minuto} * 60 + segundo;
}

// TTiempo's own order (field by field) as one number, each int16 offset to unsigned: the date's fields high, the
// time's low, so that the date's part is worked out once a day.
using Clave = unsigned __int128;
// Flipping the top bit maps -32768 to 0, 0 to 32768 and 32767 to 65535, so comparing the packed
// numbers as unsigned keeps the signed order of the fields, the first argument weighing most.
uint64_t campos(int16_t a, int16_t b, int16_t c, int16_t d) {
    auto u = [](int16_t x) { return uint64_t{static_cast<uint16_t>(static_cast<uint16_t>(x) ^ 0x8000u)}; };
    return u(a) << 48 | u(b) << 32 | u(c) << 16 | u(d);
}
Clave claveFecha(const TTiempo& t) { return Clave{campos(0, t.Anyo, t.Mes, t.Dia)} << 64; }
uint64_t claveHora(const TTiempo& t) { return campos(t.Hora, t.Minuto, t.Segundo, t.Milisegundo); }
Clave clave(const TTiempo& t) { return claveFecha(t) | claveHora(t); }

// The seconds and order key of stamps that come day by day: one calendar conversion a day.
class PorDias {
public:
    // Must be called with a stamp before segundos or clave is asked about it: both add the time of
    // day to the date remembered here.
    void tomar(const TTiempo& t) {
        if (t.Dia != dia_ || t.Mes != mes_ || t.Anyo != anyo_) {
            anyo_ = t.Anyo;
            mes_ = t.Mes;
            dia_ = t.Dia;
            inicio_ = segundosDe(anyo_, mes_, dia_, 0, 0, 0);
            fecha_ = claveFecha(t);
        }
    }
    int64_t segundos(const TTiempo& t) const {
        return inicio_ + (int64_t{t.Hora} * 3600 + int64_t{t.Minuto} * 60 + t.Segundo);
    }
    Clave clave(const TTiempo& t) const { return fecha_ | claveHora(t); }

private:
    int16_t anyo_ = 0;
    int16_t mes_ = 0;
    int16_t dia_ = 0;
    int64_t inicio_ = segundosDe(0, 0, 0, 0, 0, 0);
    Clave fecha_ = claveFecha(TTiempo());
};

// Months 1 to 12 are the consecutive texts 1757 to 1768, so March is 1759; a month outside the
// range takes the nearest end.
std::string nombreMes(int mes) { return textos().text(1757 + std::clamp(mes, 1, 12) - 1); }

} // namespace

ModeloEnergia::ModeloEnergia(std::vector<SerieEnergia> series, int32_t unidadWh, int32_t unidadVarh)
    : series_(std::move(series)) {
    // The spans are taken from series_ after the move, so they point at the stamps the model now
    // owns.
    std::vector<std::span<const TTiempo>> tiempos;
    for (const SerieEnergia& s : series_) tiempos.emplace_back(s.tiempos);
    Construir(tiempos, unidadWh, unidadVarh);
    // Swapping with an empty vector releases the memory, which clear() would keep. It has to wait
    // until Construir has read the stamps through the spans.
    for (SerieEnergia& s : series_) std::vector<TTiempo>().swap(s.tiempos);
}

ModeloEnergia::ModeloEnergia(std::vector<SerieEnergia> series, const std::vector<std::span<const TTiempo>>& tiempos,
                             int32_t unidadWh, int32_t unidadVarh)
    : series_(std::move(series)) {
    Construir(tiempos, unidadWh, unidadVarh);
}

void ModeloEnergia::Construir(const std::vector<std::span<const TTiempo>>& sellos, int32_t unidadWh,
                              int32_t unidadVarh) {
    // The first pass settles the sample counts, since p_ sets the row length of the seconds table
    // and must be final before the table is allocated.
    for (size_t s = 0; s < series_.size(); ++s) {
        const SerieEnergia& serie = series_[s];
        const std::span<const double> todas =
            serie.vista.empty() ? std::span<const double>(serie.lecturas) : serie.vista;
        // A reading needs a stamp: 100 readings with 98 stamps give 98 samples, and a series
        // without an entry in `sellos` gives none.
        const size_t n = std::min(todas.size(), s < sellos.size() ? sellos[s].size() : 0);
        lecturas_.push_back(todas.first(n));
        p_ = std::max(p_, static_cast<int>(n));
    }
    // Every slot is written below or lies past its series' samples, where nothing reads it.
    const size_t total = series_.size() * static_cast<size_t>(p_);
    cortos_ = std::make_unique_for_overwrite<int32_t[]>(total);
    bases_.assign(series_.size(), 0);
    bool anchos = false;
    minimos_.assign(series_.size(), kExtremoInicial);
    maximos_.assign(series_.size(), -kExtremoInicial);
    extremos_.resize(series_.size());

    // The stamps in seconds (one calendar conversion a day, as readings come day by day), the extremes of the
    // readings in base units, and the span of the data; the stamps themselves are then let go.
    primero_ = TTiempo(0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, -1);
    // Both ends start inverted, the first at the highest stamp and the last at the lowest, so the
    // first series with samples replaces them.
    ultimo_ = TTiempo(-32768, -32768, -32768, -32768, -32768, -32768, -1);
    bool activa = false;
    for (size_t s = 0; s < series_.size(); ++s) {
        const UnidadEnergia u = DameEscalaUnidad(series_[s].unidad);
        exponentes_.push_back(u.exponente);
        // One series of active energy is enough for the Wh setting to decide the multiplier below;
        // otherwise the varh setting does.
        activa = activa || u.activa;
        const double f = Potencia10(u.exponente);
        factores_.push_back(f);
        const size_t n = lecturas_[s].size();
        // The unit data above is pushed for empty series as well, so that those vectors stay
        // indexed by series.
        if (n == 0) continue;
        const double* lecturas = lecturas_[s].data();
        const TTiempo* tiempos = sellos[s].data();
        int32_t* cortos = cortos_.get() + s * p_;
        PorDias dias;
        dias.tomar(tiempos[0]);
        const int64_t base = dias.segundos(tiempos[0]);
        bases_[s] = base;
        double mn = minimos_[s];
        double mx = maximos_[s];
        size_t menor = 0;
        size_t mayor = 0;
        Clave claveMenor = clave(tiempos[0]);
        Clave claveMayor = claveMenor;
        for (size_t j = 0; j < n; ++j) {
            // The no-data mark is compared before scaling, as the factor would change it, and is
            // kept out of the extremes.
            if (lecturas[j] != kSinDatoEnergia) {
                const double v = lecturas[j] * f;
                mn = std::min(mn, v);
                mx = std::max(mx, v);
            }
        }
        int64_t fuera = 0; // any bit set: a stamp beyond 32 bits of seconds from the first
        for (size_t j = 0; j < n; ++j) {
            const TTiempo& t = tiempos[j];
            dias.tomar(t);
            const int64_t d = dias.segundos(t) - base;
            cortos[j] = static_cast<int32_t>(d);
            // The 32-bit value is widened again with its sign, so the XOR is 0 exactly when the
            // difference fits. A difference of 2147483648 is stored as -2147483648 and leaves high
            // bits set. Gathering the bits with OR spares a test per reading.
            fuera |= d ^ cortos[j];
            const Clave k = dias.clave(t);
            // The earliest and latest stamps are searched for, not taken from the ends, so a clock
            // set back midway still gives the true span. Of equal stamps the first is kept.
            if (k < claveMenor) claveMenor = k, menor = j;
            if (k > claveMayor) claveMayor = k, mayor = j;
        }
        anchos = anchos || fuera != 0;
        minimos_[s] = mn;
        maximos_[s] = mx;
        if (claveMenor < clave(primero_)) primero_ = tiempos[menor];
        if (claveMayor > clave(ultimo_)) ultimo_ = tiempos[mayor];
        // These are the first and last in record order, unlike the searched ones above;
        // CalcularPeriodo derives the coverage of the series from them.
        extremos_[s] = {tiempos[0], tiempos[n - 1]};
        hayDatos_ = true;
    }
    // One wide series moves all of them to the 64-bit table, since Segundos and CalcularSerie
    // choose by whether largos_ exists.
    if (anchos) {
        // A series over more than 68 years of stamps (a wrong clock): its seconds in full.
        largos_ = std::make_unique_for_overwrite<int64_t[]>(total);
        for (size_t s = 0; s < series_.size(); ++s) {
            PorDias dias;
            for (size_t j = 0; j < lecturas_[s].size(); ++j) {
                dias.tomar(sellos[s][j]);
                largos_[s * p_ + j] = dias.segundos(sellos[s][j]);
            }
        }
        cortos_.reset();
    }
    if (hayDatos_) {
        y0_ = primero_.Anyo;
        y1_ = ultimo_.Anyo;
    }
    const int exp0 = exponentes_.empty() ? 0 : exponentes_[0];
    expM_ = ExponenteIndice(activa ? unidadWh : unidadVarh, exp0);
}

int ModeloEnergia::NumMuestras(int s) const { return static_cast<int>(lecturas_[s].size()); }

double ModeloEnergia::Valor(int s, int j) const {
    if (s < 0 || s >= NumSeries() || j < 0 || j >= NumMuestras(s)) return kSinDatoEnergia;
    return lecturas_[s][j] * factores_[s];
}

// Scaling to base units moves the decimal point by the unit's exponent. For kWh with 2 decimals
// this is 2 - 3 = -1; shown in kWh again (expM_ -3) it is -1 + 3 = 2, and in MWh (expM_ -6) it is
// 5.
int ModeloEnergia::DecimalesCorregidos(int s) const { return series_[s].decimales - exponentes_[s]; }

int ModeloEnergia::DecimalesMostrados(int s) const { return std::max(0, DecimalesCorregidos(s) - expM_); }

double ModeloEnergia::Multiplicador() const { return Potencia10(expM_); }

std::string ModeloEnergia::UnidadMostrada(int s) const {
    if (s < 0 || s >= NumSeries()) return {};
    return DameUnidadMostrada(series_[s].unidad, expM_);
}

// Takes whole months off the day index until the rest fits in one. From 2023, day 59 loses 31 and
// 28, leaving 0 in March, so it is 1 March. ObtenerDiasMes counts months from 0, TTiempo from 1. A
// negative index is taken as 0.
TTiempo ModeloEnergia::DameFechaDia(int dia) const {
    int anyo = y0_;
    int mes = 1;
    int resto = std::max(dia, 0);
    for (int largo = TTiempo::ObtenerDiasMes(anyo, 0); resto >= largo; largo = TTiempo::ObtenerDiasMes(anyo, mes - 1)) {
        resto -= largo;
        if (++mes > 12) {
            mes = 1;
            ++anyo;
        }
    }
    return TTiempo(anyo, mes, resto + 1, 0, 0, 0, -1);
}

// Month m lies m / 12 years after the first. From 2023, 14 months are 365 + 31 + 29 = 425 days, as
// February 2024 has 29.
int ModeloEnergia::DiasMeses(int meses) const {
    int dias = 0;
    for (int m = 0; m < meses; ++m) dias += TTiempo::ObtenerDiasMes(y0_ + m / 12, m % 12);
    return dias;
}

int ModeloEnergia::AnyosBisiestos() const {
    int n = 0;
    for (int y = y0_; y <= y1_; ++y) n += TTiempo::ObtenerDiasFebrero(y) == 29 ? 1 : 0;
    return n;
}

// Counts the views of a level, not the points in one: at the hours level a view is a day, so 2023
// to 2024 gives 365 + 365 + 1 = 731. All the years share a single view.
int ModeloEnergia::NumeroPeriodos(int nivel) const {
    if (!hayDatos_) return 1;
    const int anyos = y1_ - y0_;
    switch (nivel) {
    case kNivelMeses: return anyos + 1;
    case kNivelDias: return 12 * anyos + 12;
    case kNivelHoras: return 365 * anyos + 365 + AnyosBisiestos();
    default: return 1;
    }
}

// Picks the finest level at which one view holds all the data: 5 to 20 March of one year gives the
// days of March.
int ModeloEnergia::DameAgrupacionInicial() const {
    if (!hayDatos_ || primero_.Anyo != ultimo_.Anyo) return kNivelAnyos;
    if (primero_.Mes != ultimo_.Mes) return kNivelMeses;
    if (primero_.Dia != ultimo_.Dia) return kNivelDias;
    return kNivelHoras;
}

int ModeloEnergia::DamePeriodoInicial() const {
    switch (DameAgrupacionInicial()) {
    // At this level and the next the data lie within the first year, so the month alone gives the
    // index.
    case kNivelDias: return primero_.Mes - 1;
    case kNivelHoras: return DiasMeses(primero_.Mes - 1) + primero_.Dia - 1;
    default: return 0;
    }
}

// The readings come in record order, so the first one at or after a time is found by halving.
int ModeloEnergia::PrimerRegistro(int s, int64_t desde) const {
    // Readings before a are earlier than `desde` and those from b on are not. The result equals
    // the sample count when all are earlier. The halving relies on seconds that do not decrease.
    int a = 0;
    int b = NumMuestras(s);
    while (a < b) {
        const int c = a + (b - a) / 2;
        if (Segundos(s, c) < desde)
            a = c + 1;
        else
            b = c;
    }
    return a;
}

bool ModeloEnergia::ConDato(int s, int j) const { return lecturas_[s][j] != kSinDatoEnergia; }

// A no-data reading is a position without a sample: the increase runs from the reading before it.
int ModeloEnergia::Anterior(int s, int j) const {
    while (--j >= 0 && !ConDato(s, j)) {
    }
    return j;
}

// The share of the increase ending at reading j that falls after `inicio`. From 10:50 to 11:10
// with an increase of 6 and a start at 11:00, it is 6 * 600 / 1200 = 3. If the previous reading is
// already past the start, the clamp gives the whole increase. A fall comes back negative or zero,
// and the first reading with data gives 0.
double ModeloEnergia::ParteDespues(int s, int j, int64_t inicio) const {
    const int a = Anterior(s, j);
    if (a < 0) return 0;
    const double d = Valor(s, j) - Valor(s, a);
    const int64_t e = Segundos(s, j);
    const int64_t h = Segundos(s, a);
    if (e <= h) return d;
    return d * std::clamp(static_cast<double>(e - inicio) / static_cast<double>(e - h), 0.0, 1.0);
}

double ModeloEnergia::ParteAntes(int s, int j, int64_t siguiente) const {
    const int a = Anterior(s, j);
    if (a < 0) return 0;
    const double d = Valor(s, j) - Valor(s, a);
    const int64_t e = Segundos(s, j);
    const int64_t h = Segundos(s, a);
    // Equal stamps leave nothing to divide by; ParteDespues gives the whole increase there, so 0
    // here avoids counting it twice.
    if (e <= h) return 0;
    return d * std::clamp(static_cast<double>(siguiente - h) / static_cast<double>(e - h), 0.0, 1.0);
}

void ModeloEnergia::CalcularSerie(int s, const std::vector<int64_t>& inicios, int64_t cobIni, int64_t cobFin) {
    // One loop for each way the seconds are kept, so that the step over the readings does not ask which.
    const size_t k = static_cast<size_t>(s) * p_;
    if (largos_)
        CalcularSerieCon(s, inicios, cobIni, cobFin, [p = largos_.get() + k](int j) { return p[j]; });
    else
        CalcularSerieCon(s, inicios, cobIni, cobFin,
                         [p = cortos_.get() + k, base = bases_[s]](int j) { return base + p[j]; });
}

// Walks the readings forward through the sub-periods. With 100 at 9:50, 130 at 10:20, 140 at 10:40
// and 170 at 11:10, the hour from 10:00 gets 20 of the first 30, then 10, then 20 of the last 30:
// 50 in all. The remaining 10 go to the next hour. It needs puntos_ + 1 ascending starts, and
// results and totals already set to zero.
template <class Leer>
void ModeloEnergia::CalcularSerieCon(int s, const std::vector<int64_t>& inicios, int64_t cobIni, int64_t cobFin,
                                     Leer segundos) {
    const int n = NumMuestras(s);
    const double m = Multiplicador();
    const double f = factores_[s];
    const double* lecturas = lecturas_[s].data();
    int inicio = PrimerRegistro(s, inicios.front());
    // The reading with data before j once known (-2: not yet looked for), so that a step does not search back.
    int anterior = -2;
    int desde = -1;
    for (int q = 0; q < puntos_; ++q) {
        const int64_t b = inicios[q];
        const int64_t siguiente = inicios[q + 1];
        double suma = 0;
        int contadas = 0;
        // Outside the years level, a sub-period that starts beyond the series' coverage keeps 0
        // and does not move the reading position.
        if (nivel_ == kNivelAnyos || (b >= cobIni && b <= cobFin)) {
            int j = inicio;
            if (desde != j) anterior = -2;
            for (; j < n; ++j) {
                if (lecturas[j] == kSinDatoEnergia) continue;
                const int64_t t = segundos(j);
                if (t >= b && t < siguiente) {
                    double e;
                    // The previous reading lies in this sub-period too, so its increase needs no
                    // splitting.
                    if (contadas > 0) {
                        if (anterior == -2) anterior = Anterior(s, j);
                        e = lecturas[j] * f - lecturas[anterior] * f;
                    } else {
                        e = ParteDespues(s, j, b);
                    }
                    // A fall adds nothing, but its reading becomes the next starting point: 990,
                    // 5, 12 within a sub-period adds 7 for the last step.
                    if (e >= 0) {
                        suma += e;
                        ++contadas;
                    }
                    anterior = j;
                } else if (contadas >= 1) {
                    // The first reading outside closes the sub-period with its share up to the
                    // boundary.
                    const double e = ParteAntes(s, j, siguiente);
                    if (e >= 0) suma += e;
                    break;
                } else if (t >= siguiente) {
                    break; // nothing of this sub-period; the later ones start here
                }
                anterior = j;
            }
            // The reading that ended the loop is not used up: the next sub-period starts at it and
            // takes the share after its own start.
            inicio = j;
            desde = j;
        }
        resultados_[static_cast<size_t>(s) * puntos_ + q] = suma * m;
        // Totals add up the points of this view, so they too are in the display unit and cover the
        // view alone.
        totales_[s] += suma * m;
    }
}

// The level is settled first, because it sets the number of periods the index is clamped to.
// Without data the view is a single point of 0 with an empty label.
void ModeloEnergia::CalcularPeriodo(int nivel, int periodo) {
    nivel_ = hayDatos_ ? std::clamp(nivel, 0, 3) : kNivelAnyos;
    numPeriodos_ = NumeroPeriodos(nivel_);
    periodo_ = std::clamp(periodo, 0, numPeriodos_ - 1);

    // The sub-period starts of the view, with the start of the period after it at the end.
    std::vector<int64_t> inicios;
    listaEtiquetas_.clear();
    anyoVista_ = y0_;
    mesVista_ = 1;
    diaVista_ = 1;
    if (!hayDatos_) {
        inicios = {0, 0};
        listaEtiquetas_.emplace_back();
    } else if (nivel_ == kNivelAnyos) {
        // There is one start more than there are points: 2022 to 2023 needs the starts of 2022,
        // 2023 and 2024 for two points.
        for (int y = y0_; y <= y1_ + 1; ++y) inicios.push_back(segundosDe(y, 1, 1, 0, 0, 0));
        for (int y = y0_; y <= y1_; ++y) listaEtiquetas_.push_back(fx::numbers::formatInt(y));
    } else if (nivel_ == kNivelMeses) {
        anyoVista_ = y0_ + periodo_;
        for (int mes = 1; mes <= 13; ++mes) inicios.push_back(segundosDe(anyoVista_, mes, 1, 0, 0, 0));
        for (int mes = 1; mes <= 12; ++mes) listaEtiquetas_.push_back(nombreMes(mes));
    } else if (nivel_ == kNivelDias) {
        // The index counts months from January of the first year: 14 from 2022 is 14 / 12 = 1 year
        // on and month 14 % 12 + 1 = 3, March 2023.
        anyoVista_ = y0_ + periodo_ / 12;
        mesVista_ = periodo_ % 12 + 1;
        const int dias = TTiempo::ObtenerDiasMes(anyoVista_, mesVista_ - 1);
        for (int d = 1; d <= dias + 1; ++d) inicios.push_back(segundosDe(anyoVista_, mesVista_, d, 0, 0, 0));
        for (int d = 1; d <= dias; ++d) listaEtiquetas_.push_back(fx::numbers::formatInt(d));
    } else {
        const TTiempo dia = DameFechaDia(periodo_);
        anyoVista_ = dia.Anyo;
        mesVista_ = dia.Mes;
        diaVista_ = dia.Dia;
        // Hour 24 is the start of the next day. The labels name the end of each hour, so the point
        // from 0:00 to 1:00 reads 1.
        for (int h = 0; h <= 24; ++h) inicios.push_back(segundosDe(anyoVista_, mesVista_, diaVista_, h, 0, 0));
        for (int h = 1; h <= 24; ++h) listaEtiquetas_.push_back(fx::numbers::formatInt(h));
    }
    puntos_ = static_cast<int>(inicios.size()) - 1;
    etiquetas_.clear();
    for (const std::string& e : listaEtiquetas_) etiquetas_ += e + '\t';

    // CalcularSerie adds to the totals and skips empty series, so both vectors must start at zero
    // in every computation.
    resultados_.assign(series_.size() * static_cast<size_t>(puntos_), 0.0);
    totales_.assign(series_.size(), 0.0);
    if (hayDatos_) {
        for (int s = 0; s < NumSeries(); ++s) {
            const int n = NumMuestras(s);
            if (n == 0) continue;
            const TTiempo& a = extremos_[s].first;
            const TTiempo& z = extremos_[s].second;
            int64_t cobIni = 0;
            int64_t cobFin = 0;
            // The coverage is widened to whole sub-periods of the level, because it is compared
            // with their starts: data from 10 March must still admit the month starting on 1
            // March. The years level does not use it.
            if (nivel_ == kNivelMeses) {
                cobIni = segundosDe(a.Anyo, a.Mes, 1, 0, 0, 0);
                cobFin = segundosDe(z.Anyo, z.Mes, TTiempo::ObtenerDiasMes(z.Anyo, z.Mes - 1), 23, 59, 59);
            } else if (nivel_ == kNivelDias) {
                cobIni = segundosDe(a.Anyo, a.Mes, a.Dia, 0, 0, 0);
                cobFin = segundosDe(z.Anyo, z.Mes, z.Dia, 23, 59, 59);
            } else if (nivel_ == kNivelHoras) {
                cobIni = segundosDe(a.Anyo, a.Mes, a.Dia, a.Hora, 0, 0);
                cobFin = segundosDe(z.Anyo, z.Mes, z.Dia, z.Hora, 59, 59);
            }
            CalcularSerie(s, inicios, cobIni, cobFin);
        }
    }
    CalcularExtremos();
}

// Replaces the extremes of the readings that Construir left with those of the points shown, in the
// display unit. Points that were skipped count as 0.
void ModeloEnergia::CalcularExtremos() {
    for (int s = 0; s < NumSeries(); ++s) {
        double mn = kExtremoInicial;
        double mx = -kExtremoInicial;
        for (int q = 0; q < puntos_; ++q) {
            const double v = resultados_[static_cast<size_t>(s) * puntos_ + q];
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
        minimos_[s] = mn;
        maximos_[s] = mx;
    }
}

std::string ModeloEnergia::Etiqueta(int punto) const {
    if (punto < 0 || punto >= static_cast<int>(listaEtiquetas_.size())) return {};
    return listaEtiquetas_[punto];
}

// An index outside the series gives a total of 0 and no unit.
std::string ModeloEnergia::TextoTotal(int serie) const {
    const double total = serie >= 0 && serie < NumSeries() ? totales_[serie] : 0.0;
    return "(" + fx::numbers::formatFixed(total, 3) + " " + UnidadMostrada(serie) + ")";
}

std::string ModeloEnergia::Subtitulo(int serie) const {
    const std::string total = TextoTotal(serie);
    const std::string anyo = fx::numbers::formatInt(anyoVista_);
    switch (nivel_) {
    case kNivelMeses: return anyo + " " + total;
    case kNivelDias: return nombreMes(mesVista_) + " " + anyo + " " + total;
    case kNivelHoras: return fx::numbers::formatInt(diaVista_) + " " + nombreMes(mesVista_) + " " + anyo + " " + total;
    default: return total;
    }
}

std::string ModeloEnergia::TituloEjeX() const {
    // Indexed by level, from years to hours; the clamp in CalcularPeriodo keeps nivel_ within
    // these four.
    static constexpr int kTitulos[] = {30527, 30526, 30525, 30524};
    return textos().text(kTitulos[nivel_]);
}

// The chosen point becomes the period of the next level. In the second year of the data (period
// 1), point 2 is March, so the month index is 12 * 1 + 2 = 14; from a month, the days before it
// are added to the point.
ModeloEnergia::Salto ModeloEnergia::Acercar(int punto) const {
    if (!PuedeAcercar()) return {nivel_, periodo_, 0};
    const int pt = std::clamp(punto, 0, std::max(puntos_ - 1, 0));
    switch (nivel_) {
    case kNivelAnyos: return {kNivelMeses, pt, 0};
    case kNivelMeses: return {kNivelDias, 12 * periodo_ + pt, 0};
    default: return {kNivelHoras, DiasMeses(periodo_) + pt, 0};
    }
}

// Undoes Acercar and also answers the point zoomed out of: month 14 returns to year 1, point 2. A
// day index has to go through the calendar, as months differ in length.
ModeloEnergia::Salto ModeloEnergia::Alejar() const {
    switch (nivel_) {
    case kNivelMeses: return {kNivelAnyos, 0, periodo_};
    case kNivelDias: return {kNivelMeses, periodo_ / 12, periodo_ % 12};
    case kNivelHoras: {
        const TTiempo d = DameFechaDia(periodo_);
        return {kNivelDias, 12 * (d.Anyo - y0_) + d.Mes - 1, d.Dia - 1};
    }
    default: return {nivel_, periodo_, 0};
    }
}

ModeloEnergia::CambioUnidad ModeloEnergia::CambiarUnidad(int32_t opcion, int serie) {
    CambioUnidad r;
    int exponente = 0;
    // An option without an exponent changes nothing and answers no energy and no title.
    if (!ExponenteOpcion(opcion, &exponente)) return r;
    // Marks per unit prefix group (by the power of ten of the series' unit): the title is written for the
    // selected series unless both marks of its group are set.
    bool primera[5] = {};
    bool segunda[5] = {};
    for (int s = 0; s < NumSeries(); ++s) {
        const UnidadEnergia u = DameEscalaUnidad(series_[s].unidad);
        if (!u.conocida) {
            std::fill(std::begin(primera), std::end(primera), false);
            continue;
        }
        r.hayEnergia = true;
        expM_ = exponente;
        // Maps exponents -6, -3, 0, 3 and 6 to groups 0 to 4, so kWh is group 3.
        const int g = (u.exponente + 6) / 3;
        // Tested before this series sets its own mark. With three kWh series, the first sets
        // `primera` and the second `segunda`, so selecting the third gives no title.
        if (s == serie && !(primera[g] && segunda[g])) r.tituloY = DameUnidadMostrada(series_[s].unidad, exponente);
        if (!primera[g]) {
            // Clearing the others leaves the mark with the latest group, so a group that comes
            // back after another one counts as first again.
            std::fill(std::begin(primera), std::end(primera), false);
            primera[g] = true;
        } else if (!segunda[g]) {
            std::fill(std::begin(segunda), std::end(segunda), false);
            segunda[g] = true;
        }
    }
    // Results, totals and extremes hold the old multiplier until the view is recomputed.
    if (r.hayEnergia) Recalcular();
    return r;
}

} // namespace fx::energia

#include "views/shared/CListaEventos.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr double kMinimoInicial = std::numeric_limits<double>::max();
constexpr double kMaximoInicial = std::numeric_limits<double>::min(); // the smallest positive normal double
constexpr int64_t kHisteresisPropia = -1;

// Milliseconds since 1970 on the calendar, so that a difference across a month or a year end is exact.
int64_t instante_ms(const TTiempo& t) {
    using namespace std::chrono;
    const sys_days d = year{t.Anyo} / month{static_cast<unsigned>(t.Mes)} / day{static_cast<unsigned>(t.Dia)};
    return int64_t(d.time_since_epoch().count()) * 86'400'000 + int64_t(t.Hora) * 3'600'000 +
           int64_t(t.Minuto) * 60'000 + int64_t(t.Segundo) * 1'000 + std::max<int64_t>(0, t.Milisegundo);
}

int64_t milesimasEnteras(double duracion_ms) {
    return static_cast<int64_t>(std::clamp(std::trunc(duracion_ms), 0.0, 9.0e15));
}

// DameFinal as an instant: a start without milliseconds does not move.
int64_t final_ms(const CEvento& e) {
    const int64_t inicio = instante_ms(e.Inicio);
    return e.Inicio.Milisegundo == -1 ? inicio : inicio + milesimasEnteras(e.Duracion);
}

bool EsAnterior(const CEvento& e, const CEvento& x) {
    return e.Inicio < x.Inicio || (e.Inicio == x.Inicio && e.Fase < x.Fase);
}

// The mean of the two averages weighted by the durations as they are on entry; two events without duration
// weigh alike.
double mediaPonderada(const CEvento& a, const CEvento& b) {
    const double total = a.Duracion + b.Duracion;
    if (total == 0)
        return (a.ValorMedio + b.ValorMedio) / 2;
    return (a.ValorMedio * a.Duracion + b.ValorMedio * b.Duracion) / total;
}

void tomarExtremo(CEvento& a, const CEvento& b) {
    if ((b.Tipo != 'S' && b.ValorExtremo < a.ValorExtremo) ||
        (b.Tipo == 'S' && b.ValorExtremo > a.ValorExtremo))
        a.ValorExtremo = b.ValorExtremo;
}

void anadirIndices(CEvento& a, const CEvento& b) {
    for (const int32_t i : b.Indices)
        a.AnadirIndice(i);
}

// b joins a, which already ends where b starts; fin_ms is where a ended before, so that a merge never ends
// before the longer of the two (a long sag that shorter ones start inside).
void AcumularEvento(CEvento& a, const CEvento& b, int64_t fin_ms) {
    a.ValorMedio = mediaPonderada(a, b);
    a.Duracion += b.Duracion;
    const int64_t inicio = instante_ms(a.Inicio);
    if (inicio + milesimasEnteras(a.Duracion) < fin_ms)
        a.Duracion = double(fin_ms - inicio);
    tomarExtremo(a, b);
    a.Completo = b.Completo;
}

int64_t finSinRedondeo_ms(const CEvento& a) {
    return instante_ms(a.Inicio) + milesimasEnteras(a.Duracion);
}

// e joins a three-phase accumulator: an interruption ends with the first phase that recovers, the other kinds
// with the last.
void AgregarTrifasico(CEvento& acc, const CEvento& e) {
    if (acc.Vacio()) {
        acc = e;
        return;
    }
    acc.ValorMedio = mediaPonderada(acc, e);
    const int64_t inicio = instante_ms(acc.Inicio);
    const double fa = double(inicio) + acc.Duracion;
    const double fe = double(instante_ms(e.Inicio)) + e.Duracion;
    if (acc.Tipo == 'I' ? fe <= fa : fa < fe)
        acc.Duracion = fe - double(inicio);
    tomarExtremo(acc, e);
    acc.Tipo = e.Tipo;
    acc.Completo = e.Completo;
    anadirIndices(acc, e);
}

// The latest raw end up to each raw position.
std::vector<int64_t> finesHasta(const std::vector<CEvento>& eventos) {
    std::vector<int64_t> f(eventos.size());
    int64_t m = std::numeric_limits<int64_t>::min();
    for (size_t i = 0; i < eventos.size(); ++i)
        f[i] = m = std::max(m, final_ms(eventos[i]));
    return f;
}

} // namespace

void CEvento::AnadirIndice(int32_t i) {
    if (Indices.empty() || Indices.back() < i) {
        Indices.push_back(i);
        return;
    }
    const auto p = std::lower_bound(Indices.begin(), Indices.end(), i);
    if (*p != i)
        Indices.insert(p, i);
}

TTiempo CEvento::DameFinal() const {
    TTiempo t = Inicio;
    t.SumarMilesimas(static_cast<int>(std::min<int64_t>(milesimasEnteras(Duracion), INT_MAX)));
    return t;
}

CListaEventos::CListaEventos() : minimoTrifasico_(kMinimoInicial), maximoTrifasico_(kMaximoInicial) {
    InicializarDuraciones(true);
    InicializarDuraciones(false);
}

const std::vector<CEvento>& CListaEventos::vista() const {
    ordenar();
    if (Trifasico)
        return trifasicos_;
    return compactada_ ? compactados_ : eventos_;
}

int CListaEventos::AnadirEvento(const TTiempo& inicio, double duracion_ms, uint8_t fase, uint8_t tipo,
                                double previo, double medio, double extremo, uint8_t completo,
                                int32_t registro) {
    if (fase < 1 || fase > 3 || (tipo != 'S' && tipo != 'H' && tipo != 'I') || !std::isfinite(duracion_ms) ||
        duracion_ms < 0)
        return 0;
    CEvento e;
    e.Inicio = inicio;
    e.Duracion = duracion_ms;
    e.Fase = fase;
    e.Tipo = tipo;
    e.ValorPrevio = previo;
    e.ValorMedio = medio;
    e.ValorExtremo = extremo;
    e.Completo = completo;
    e.Registro = registro;
    ActualizarDuraciones(e);
    if (pendientes_.empty() && (eventos_.empty() || EsAnterior(eventos_.back(), e))) {
        e.Indices.push_back(static_cast<int32_t>(eventos_.size()));
        eventos_.push_back(std::move(e));
    } else {
        pendientes_.push_back(std::move(e));
    }
    return 1;
}

// Merges the events added out of order into the raw view: a new event goes before the events of its start and
// phase, the later added first. Every raw position held anywhere follows its event.
void CListaEventos::ordenar() const {
    if (pendientes_.empty())
        return;
    std::reverse(pendientes_.begin(), pendientes_.end());
    std::stable_sort(pendientes_.begin(), pendientes_.end(), EsAnterior);
    std::vector<CEvento> todos;
    todos.reserve(eventos_.size() + pendientes_.size());
    std::vector<int32_t> nuevaPosicion(eventos_.size());
    size_t i = 0, j = 0;
    while (i < eventos_.size() || j < pendientes_.size()) {
        const int32_t p = static_cast<int32_t>(todos.size());
        if (j < pendientes_.size() && (i == eventos_.size() || !EsAnterior(eventos_[i], pendientes_[j]))) {
            todos.push_back(std::move(pendientes_[j++]));
            todos.back().Indices.assign(1, p);
        } else {
            nuevaPosicion[i] = p;
            todos.push_back(std::move(eventos_[i++]));
        }
    }
    pendientes_.clear();
    // The map keeps the order of the old positions, so the index lists stay ascending.
    auto seguir = [&nuevaPosicion](CEvento& e) {
        for (int32_t& x : e.Indices)
            x = nuevaPosicion[size_t(x)];
    };
    for (size_t k = 0; k < eventos_.size(); ++k)
        seguir(todos[size_t(nuevaPosicion[k])]);
    for (CEvento& e : compactados_)
        seguir(e);
    for (CEvento& e : trifasicos_)
        seguir(e);
    eventos_ = std::move(todos);
}

// Into the compacted or the three-phase view (the raw view takes its events in AnadirEvento and ordenar).
void CListaEventos::InsertarEvento(std::vector<CEvento>& v, const CEvento& x) {
    const auto pos = v.insert(std::lower_bound(v.begin(), v.end(), x, EsAnterior), x);
    RelacionarEvento(*pos);
    ActualizarDuraciones(*pos);
}

// The raw events that overlap e (start before its end, end after its start). finesHasta_ finds the first raw
// event that can still reach e, so that a long event far back is not missed.
void CListaEventos::RelacionarEvento(CEvento& e) const {
    if (e.Indices.empty())
        return;
    const int64_t inicio = instante_ms(e.Inicio), fin = final_ms(e);
    const auto desde = std::upper_bound(finesHasta_.begin(), finesHasta_.end(), inicio);
    for (size_t i = size_t(desde - finesHasta_.begin()); i < eventos_.size(); ++i) {
        const CEvento& r = eventos_[i];
        if (instante_ms(r.Inicio) >= fin)
            break;
        if (final_ms(r) > inicio)
            e.AnadirIndice(static_cast<int32_t>(i));
    }
}

// One sweep over the raw view in order: a later event overlaps event i only while it starts before i ends,
// and then nearly always does.
void CListaEventos::RelacionarEventos() {
    ordenar();
    const size_t n = eventos_.size();
    std::vector<int64_t> inicio(n), fin(n);
    for (size_t i = 0; i < n; ++i) {
        inicio[i] = instante_ms(eventos_[i].Inicio);
        fin[i] = final_ms(eventos_[i]);
        eventos_[i].Indices.clear();
    }
    for (size_t i = 0; i < n; ++i) {
        eventos_[i].Indices.push_back(static_cast<int32_t>(i)); // every earlier one is in already
        for (size_t j = i + 1; j < n && inicio[j] < fin[i]; ++j)
            if (fin[j] > inicio[i]) {
                eventos_[i].Indices.push_back(static_cast<int32_t>(j));
                eventos_[j].Indices.push_back(static_cast<int32_t>(i));
            }
    }
}

void CListaEventos::ActualizarDuraciones(const CEvento& e) {
    const int k = e.Fase - 1;
    double* minimo = &minimoTrifasico_;
    double* maximo = &maximoTrifasico_;
    if (!Trifasico) {
        minimo = compactada_ ? &minimoCompactado_[k] : &minimoRaw_[k];
        maximo = compactada_ ? &maximoCompactado_[k] : &maximoRaw_[k];
    }
    if (*minimo > e.Duracion)
        *minimo = e.Duracion;
    if (!(*maximo >= e.Duracion))
        *maximo = e.Duracion;
}

// Whether b starts no later than the end of a rudo the hysteresis; then a is made to end where b starts.
bool CListaEventos::UnirEventos(CEvento& a, const CEvento& b, int64_t histeresis_ms) const {
    if (histeresis_ms == kHisteresisPropia)
        histeresis_ms = histeresis_ms_;
    const int64_t inicioA = instante_ms(a.Inicio), inicioB = instante_ms(b.Inicio);
    const int64_t finA = inicioA + milesimasEnteras(a.Duracion);
    if (finA + histeresis_ms < inicioB)
        return false;
    if (finA <= inicioB)
        a.Duracion += double(inicioB - finA);
    else
        a.Duracion = double(inicioB - inicioA);
    return true;
}

bool CListaEventos::FusionarEventos(CEvento& a, const CEvento& b) const {
    if (a.Vacio()) {
        a = b;
        return true;
    }
    const int64_t fin = finSinRedondeo_ms(a);
    if (a.Tipo == 'S' || b.Tipo == 'S') {
        if (a.Tipo != 'S' || b.Tipo != 'S' || !UnirEventos(a, b, kHisteresisPropia))
            return false;
        AcumularEvento(a, b, fin);
        return true;
    }
    if (!UnirEventos(a, b, kHisteresisPropia))
        return false;
    a.Tipo = (a.Tipo == 'I' || b.Tipo == 'I') ? 'I' : 'H';
    AcumularEvento(a, b, fin);
    return true;
}

int CListaEventos::Compactar() {
    if (compactada_)
        return 1;
    ordenar();
    compactada_ = true;
    InicializarDuraciones(true);
    compactados_.clear();
    finesHasta_ = finesHasta(eventos_);
    CEvento acumulado[2][3]; // overvoltages, sags and interruptions; by phase
    for (size_t i = 0; i < eventos_.size(); ++i) {
        const CEvento& e = eventos_[i];
        CEvento& a = acumulado[e.Tipo == 'S' ? 0 : 1][e.Fase - 1];
        if (!FusionarEventos(a, e)) {
            InsertarEvento(compactados_, a);
            a = e;
        }
        a.AnadirIndice(static_cast<int32_t>(i));
    }
    for (auto& familia : acumulado)
        for (const CEvento& a : familia)
            if (!a.Vacio())
                InsertarEvento(compactados_, a);
    finesHasta_.clear();
    return 1;
}

bool CListaEventos::Descompactar() {
    if (compactada_) {
        compactados_.clear();
        compactada_ = false;
    }
    return true;
}

bool CListaEventos::CalcularTrifasicos() {
    ordenar();
    trifasicos_.clear();
    finesHasta_ = finesHasta(eventos_);
    const std::vector<CEvento>& fuente = compactada_ ? compactados_ : eventos_;
    CEvento fases[3];
    CEvento S3, H3, I3;
    // An interruption of fewer than three phases is a dip of the three-phase supply, with its residual
    // voltage; it goes when the interruption reaches all three.
    CEvento IP;
    auto cerrar = [this](CEvento& acc) {
        InsertarEvento(trifasicos_, acc);
        acc = CEvento();
    };
    for (const CEvento& e : fuente) {
        // The open event of each phase stays while e meets it.
        int64_t finPropio = 0;
        for (int p = 0; p < 3; ++p) {
            CEvento& abierto = fases[p];
            if (abierto.Vacio())
                continue;
            bool sigue;
            if (p == e.Fase - 1) {
                finPropio = finSinRedondeo_ms(abierto);
                sigue = abierto.Tipo == e.Tipo && UnirEventos(abierto, e, 0);
            } else {
                CEvento copia = abierto;
                sigue = UnirEventos(copia, e, 0);
            }
            if (!sigue)
                abierto = CEvento();
        }
        int nS = 0, nH = 0, nI = 0;
        for (const CEvento& f : fases) {
            nS += f.Tipo == 'S';
            nH += f.Tipo == 'H';
            nI += f.Tipo == 'I';
        }
        if (nS == 0 && !S3.Vacio())
            cerrar(S3);
        if (nH == 0 && !H3.Vacio())
            cerrar(H3);
        if (nI == 0 && !IP.Vacio())
            cerrar(IP);
        if (nI == 0 && H3.Tipo == 'I')
            cerrar(H3);
        if (nI < 3 && !I3.Vacio())
            cerrar(I3);

        CEvento& propio = fases[e.Fase - 1];
        if (propio.Vacio())
            propio = e;
        else
            AcumularEvento(propio, e, finPropio);
        anadirIndices(propio, e);
        if (e.Tipo == 'H') {
            AgregarTrifasico(H3, e);
        } else if (e.Tipo == 'S') {
            AgregarTrifasico(S3, e);
        } else if (fases[0].Tipo == 'I' && fases[1].Tipo == 'I' && fases[2].Tipo == 'I' && I3.Vacio()) {
            // From the latest of the three starts to the earliest of the three ends.
            const bool segundaDespues = fases[0].Inicio < fases[1].Inicio;
            I3 = fases[segundaDespues ? 1 : 0];
            AgregarTrifasico(I3, fases[segundaDespues ? 0 : 1]);
            if (I3.Inicio >= fases[2].Inicio) {
                AgregarTrifasico(I3, fases[2]);
            } else {
                CEvento t = fases[2];
                AgregarTrifasico(t, I3);
                I3 = std::move(t);
            }
            IP = CEvento();
        } else if (!I3.Vacio()) {
            AgregarTrifasico(I3, e);
        } else {
            AgregarTrifasico(IP, e);
            IP.Tipo = 'H';
        }
    }
    for (CEvento* acc : {&S3, &H3, &I3, &IP})
        if (!acc->Vacio())
            InsertarEvento(trifasicos_, *acc);
    finesHasta_.clear();
    DepurarTrifasicos();
    return true;
}

// A sag that an interruption cuts ends where the interruption starts; a sag that starts with an interruption,
// and the second of two overlapping sags, go.
void CListaEventos::DepurarTrifasicos() {
    std::vector<CEvento>& t = trifasicos_;
    for (long i = 0; i < long(t.size()) - 1; ++i) {
        if (t[size_t(i)].Tipo == 'H' && t[size_t(i) + 1].Tipo == 'I') {
            UnirEventos(t[size_t(i)], t[size_t(i) + 1], 0);
            if (t[size_t(i)].Duracion == 0) {
                t.erase(t.begin() + i);
                --i;
            }
        }
        if (i >= 0 && size_t(i) + 1 < t.size() && t[size_t(i)].Tipo == 'I' && t[size_t(i) + 1].Tipo == 'H') {
            CEvento hueco = t[size_t(i) + 1];
            UnirEventos(hueco, t[size_t(i)], 0);
            if (hueco.Duracion == 0) {
                t.erase(t.begin() + i + 1);
                --i;
            }
        }
        if (i >= 0 && size_t(i) + 1 < t.size() && t[size_t(i)].Tipo == 'H' && t[size_t(i) + 1].Tipo == 'H') {
            CEvento copia = t[size_t(i)];
            if (UnirEventos(copia, t[size_t(i) + 1], 0)) {
                t.erase(t.begin() + i + (copia.Duracion == 0 ? 0 : 1));
                --i;
            }
        }
    }
}

void CListaEventos::SetHisteresis(int32_t ms) {
    if (ms == histeresis_ms_)
        return;
    histeresis_ms_ = ms;
    Descompactar();
}

unsigned CListaEventos::DameNumeroEventos() const {
    if (!Trifasico && !compactada_)
        return static_cast<unsigned>(eventos_.size() + pendientes_.size());
    return static_cast<unsigned>(vista().size());
}

CEvento CListaEventos::DameEvento(int i, bool raw) const {
    CEvento e;
    DameEvento(i, e, raw);
    return e;
}

bool CListaEventos::DameEvento(int i, CEvento& e, bool raw) const {
    ordenar();
    const std::vector<CEvento>& v = raw ? eventos_ : vista();
    if (i < 0 || size_t(i) >= v.size()) {
        e = CEvento();
        return false;
    }
    e = v[size_t(i)];
    return true;
}

double CListaEventos::DameDuracionMinima(int fase) const {
    if (Trifasico)
        return minimoTrifasico_;
    if (fase < 0 || fase > 2)
        return kMinimoInicial;
    return compactada_ ? minimoCompactado_[fase] : minimoRaw_[fase];
}

double CListaEventos::DameDuracionMaxima(int fase) const {
    if (Trifasico)
        return maximoTrifasico_;
    if (fase < 0 || fase > 2)
        return kMaximoInicial;
    return compactada_ ? maximoCompactado_[fase] : maximoRaw_[fase];
}

bool CListaEventos::InicializarDuraciones(bool compactada) {
    if (compactada) {
        std::fill(std::begin(minimoCompactado_), std::end(minimoCompactado_), kMinimoInicial);
        std::fill(std::begin(maximoCompactado_), std::end(maximoCompactado_), kMaximoInicial);
    } else if (Trifasico) {
        minimoTrifasico_ = kMinimoInicial;
        maximoTrifasico_ = kMaximoInicial;
    } else {
        std::fill(std::begin(minimoRaw_), std::end(minimoRaw_), kMinimoInicial);
        std::fill(std::begin(maximoRaw_), std::end(maximoRaw_), kMaximoInicial);
    }
    return true;
}

bool CListaEventos::Vaciar() {
    eventos_.clear();
    pendientes_.clear();
    compactados_.clear();
    trifasicos_.clear();
    compactada_ = false;
    histeresis_ms_ = 0;
    return true;
}

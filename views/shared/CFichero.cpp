/*
 * Answers the time span, name and drivers of an entry in a file list by asking the drivers behind
 * it. The time queries converge on DameTiempos, which walks the drivers, sends each a time-stamp
 * command through DameTiemposDriver and widens the span with every answer. A lone driver sits in
 * its own field while a group uses the vector, so EntrarNumeroDrivers has to size the vector
 * before EntrarDriver can fill it.
 */
#include "views/shared/CFichero.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kLeerTiempos = 10002;

// The first and the last time stamp of a value of type 1, read in place (a year of records is megabytes);
// false for anything else or no time stamp.
bool extremos(const TValor* v, TTiempo& inicio, TTiempo& fin) {
    if (!v || v->DameTipo() != 1) return false;
    int tamanyo = 0;
    int numero = 0;
    v->DameTamanyo(&tamanyo, &numero);
    if (tamanyo != static_cast<int>(sizeof(TTiempo)) || numero <= 0 || !v->DamePuntero()) return false;
    // The announced count is capped by the bytes really held: a value that announces 10 stamps but
    // holds bytes for 8 gives the 8th as its end, so the copy below stays inside the block.
    const size_t n = std::min<size_t>(numero, v->DameBytes() / sizeof(TTiempo));
    if (n == 0) return false;
    const auto* bloque = static_cast<const uint8_t*>(v->DamePuntero());
    std::memcpy(&inicio, bloque, sizeof(TTiempo));
    std::memcpy(&fin, bloque + (n - 1) * sizeof(TTiempo), sizeof(TTiempo));
    return true;
}

// The ends of the time stamps of the first value that 10002 answers for (pagina, propiedad).
bool leerExtremos(DrivFlex* driver, int32_t pagina, int32_t propiedad, TTiempo& inicio, TTiempo& fin) {
    Comando c(kLeerTiempos);
    // The order matters: the page goes in as the first parameter, the property as the second.
    for (int32_t p : {pagina, propiedad}) {
        const TValor v(&p, 4, 1, 0);
        c.EntrarParam(&v);
    }
    TValorMultiple r;
    driver->ProgCom(&c, &r, 0, nullptr);
    r.Posicionar(0);
    return extremos(r.ObtArray(), inicio, fin);
}

} // namespace

CFichero::CFichero(DrivFlex* driver, DrivFlex* lista, bool activo, int numDrivers, int posicion, int indice)
    : lista_(lista), driver_(driver), activo_(activo), posicion_(posicion), numDrivers_(0), indice_(indice) {
    EntrarNumeroDrivers(numDrivers);
}

DrivFlex* CFichero::DameDriver(int j) const {
    if (j < 0 || j >= numDrivers_) return nullptr;
    // With one driver the vector is empty, so indexing it here would read out of bounds.
    if (numDrivers_ == 1) return driver_;
    return drivers_[j];
}

void CFichero::EntrarNumeroDrivers(int n) {
    numDrivers_ = n;
    // Old members are dropped even when the count stays the same; for n of 1 or less the vector is
    // empty, which makes EntrarDriver ignore every j.
    drivers_.assign(n > 1 ? n : 0, nullptr);
}

void CFichero::EntrarDriver(int j, DrivFlex* d) {
    if (j >= 0 && j < static_cast<int>(drivers_.size())) drivers_[j] = d;
}

bool CFichero::DameTiemposDriver(DrivFlex* driver, TTiempo& inicio, TTiempo& fin) {
    if (!driver) return false;
    // The second query runs just when the first gives no stamps. A failed attempt leaves both
    // outputs untouched, because extremos writes them after its last check.
    return leerExtremos(driver, 0, 0, inicio, fin) || leerExtremos(driver, -1, 0, inicio, fin);
}

bool CFichero::DameTiempos(TTiempo& inicio, TTiempo& fin) const {
    bool hay = false;
    for (int j = 0; j < numDrivers_; ++j) {
        TTiempo i;
        TTiempo f;
        if (!DameTiemposDriver(DameDriver(j), i, f)) continue;
        // The test of hay comes first because inicio and fin still hold whatever the caller passed
        // until one driver has answered.
        if (!hay || i < inicio) inicio = i;
        if (!hay || f > fin) fin = f;
        hay = true;
    }
    return hay;
}

bool CFichero::DameInicio(TTiempo& t) const {
    TTiempo fin;
    return DameTiempos(t, fin);
}

bool CFichero::DameFin(TTiempo& t) const {
    TTiempo inicio;
    return DameTiempos(inicio, t);
}

void CFichero::DameNombre(std::string& texto) const {
    // The position is checked against page 0 of the list, the same page the name is read from.
    if (!lista_ || posicion_ < 0 || posicion_ >= lista_->GetPropertyNumber(0)) return;
    texto = lista_->GetPropertyName(0, posicion_);
}

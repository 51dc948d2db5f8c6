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

// The time stamps of a value of type 1; empty for anything else.
std::vector<TTiempo> tiempos(const TValor* v) {
    std::vector<TTiempo> t;
    if (!v || v->DameTipo() != 1) return t;
    int tamanyo = 0;
    int numero = 0;
    v->DameTamanyo(&tamanyo, &numero);
    if (tamanyo != static_cast<int>(sizeof(TTiempo)) || numero <= 0 || !v->DamePuntero()) return t;
    const size_t n = std::min<size_t>(numero, v->DameBytes() / sizeof(TTiempo));
    t.resize(n);
    std::memcpy(t.data(), v->DamePuntero(), n * sizeof(TTiempo));
    return t;
}

// The time stamps of the first value that 10002 answers for (pagina, propiedad).
std::vector<TTiempo> leerTiempos(DrivFlex* driver, int32_t pagina, int32_t propiedad) {
    Comando c(kLeerTiempos);
    for (int32_t p : {pagina, propiedad}) {
        const TValor v(&p, 4, 1, 0);
        c.EntrarParam(&v);
    }
    TValorMultiple r;
    driver->ProgCom(&c, &r, 0, nullptr);
    r.Posicionar(0);
    return tiempos(r.ObtArray());
}

} // namespace

CFichero::CFichero(DrivFlex* driver, DrivFlex* lista, bool activo, int numDrivers, int posicion, int indice)
    : lista_(lista), driver_(driver), activo_(activo), posicion_(posicion), numDrivers_(0), indice_(indice) {
    EntrarNumeroDrivers(numDrivers);
}

DrivFlex* CFichero::DameDriver(int j) const {
    if (j < 0 || j >= numDrivers_) return nullptr;
    if (numDrivers_ == 1) return driver_;
    return drivers_[j];
}

void CFichero::EntrarNumeroDrivers(int n) {
    numDrivers_ = n;
    drivers_.assign(n > 1 ? n : 0, nullptr);
}

void CFichero::EntrarDriver(int j, DrivFlex* d) {
    if (j >= 0 && j < static_cast<int>(drivers_.size())) drivers_[j] = d;
}

bool CFichero::DameTiemposDriver(DrivFlex* driver, TTiempo& inicio, TTiempo& fin) {
    if (!driver) return false;
    std::vector<TTiempo> t = leerTiempos(driver, 0, 0);
    if (t.empty()) t = leerTiempos(driver, -1, 0);
    if (t.empty()) return false;
    inicio = t.front();
    fin = t.back();
    return true;
}

bool CFichero::DameInicio(TTiempo& t) const {
    bool hay = false;
    for (int j = 0; j < numDrivers_; ++j) {
        TTiempo inicio;
        TTiempo fin;
        if (!DameTiemposDriver(DameDriver(j), inicio, fin)) continue;
        if (!hay || inicio < t) t = inicio;
        hay = true;
    }
    return hay;
}

bool CFichero::DameFin(TTiempo& t) const {
    bool hay = false;
    for (int j = 0; j < numDrivers_; ++j) {
        TTiempo inicio;
        TTiempo fin;
        if (!DameTiemposDriver(DameDriver(j), inicio, fin)) continue;
        if (!hay || fin > t) t = fin;
        hay = true;
    }
    return hay;
}

void CFichero::DameNombre(std::string& texto) const {
    if (!lista_ || posicion_ < 0 || posicion_ >= lista_->GetPropertyNumber(0)) return;
    texto = lista_->GetPropertyName(0, posicion_);
}

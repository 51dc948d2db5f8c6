#pragma once
// The merge's slot lists as its callers fill them: the file-driver commands of each slot sent to a chosen
// variable's driver, the answers appended to the slot's list.

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "views/shared/CFusion.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fxtest {

struct Ranuras {
    std::array<TValorMultiple, CFusion::kRanuras> l;
    TValorMultiple& operator[](int k) { return l[k]; }
    void entrar(CFusion& f) {
        for (int k = 0; k < CFusion::kRanuras; ++k)
            f.EntrarLista(&l[k], k);
    }
};

inline void enviar(DrivFlex* d, int codigo, std::vector<int32_t> params, TValorMultiple& r) {
    Comando c(codigo);
    for (int32_t p : params) {
        const TValor v(&p, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&v);
    }
    d->ProgCom(&c, &r, 0, nullptr);
}

// The slot commands for one variable, then the variable.
inline void recoger(CFusion& f, Ranuras& r, DrivFlex* d, int pagina, int propiedad) {
    enviar(d, 10001, {pagina, propiedad}, r[0]);
    enviar(d, 10002, {pagina, propiedad}, r[1]);
    enviar(d, 10002, {-1, propiedad}, r[2]);
    enviar(d, 10003, {pagina, propiedad}, r[3]);
    enviar(d, 10004, {pagina, propiedad}, r[4]);
    enviar(d, 10013, {pagina, propiedad}, r[5]);
    enviar(d, 10014, {pagina, propiedad}, r[6]);
    enviar(d, 10015, {pagina, propiedad}, r[7]);
    enviar(d, 10021, {pagina, propiedad}, r[8]);
    enviar(d, 10020, {}, r[9]);
    f.AnadirVariable(pagina, propiedad, d);
}

// The elements of value i when they are of T's size; empty otherwise.
template <class T> std::vector<T> elementos(TValorMultiple& l, int i) {
    l.Posicionar(i);
    int tamanyo = 0, numero = 0;
    const void* p = l.DamePuntero(&tamanyo, &numero);
    std::vector<T> v;
    if (!p || tamanyo != static_cast<int>(sizeof(T))) return v;
    v.resize(numero);
    std::memcpy(v.data(), p, numero * sizeof(T));
    return v;
}

} // namespace fxtest

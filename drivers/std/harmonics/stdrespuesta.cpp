#include "drivers/std/harmonics/stdrespuesta.h"

#include "framework/values/TValorMultiple.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <new>

namespace fx::stdfile {

namespace {

// A value whose block is allocated (zeroed) without a source to copy.
class ValorReservado final : public TValor {
public:
    ValorReservado(int tamanyo, int numero, int tipo) {
        const uint8_t nada = 0;
        copiar(0, &nada, static_cast<size_t>(tamanyo) * static_cast<size_t>(numero));
        Tamanyo = static_cast<uint8_t>(tamanyo);
        Numero = numero;
        Tipo = static_cast<uint16_t>(tipo);
    }
};

// A list that takes such a value as its last one.
class Lista final : public TValorMultiple {
public:
    TValor& anyadir(int tamanyo, int numero, int tipo) {
        Arrays.reserve(Arrays.size() + 1);
        auto v = std::make_unique<ValorReservado>(tamanyo, numero, tipo);
        Arrays.push_back(v.get());
        ++NumArrays;
        ++Posicion;
        return *v.release();
    }
};

} // namespace

std::span<std::byte> EntrarBloque(TValorMultiple& r, int tamanyo, int numero, int tipo) {
    // The list's values go aside and come back with the new one after them: nothing is copied.
    Lista l;
    l.Intercambiar(r);
    TValor* v = nullptr;
    try {
        v = &l.anyadir(tamanyo, numero, tipo);
    } catch (...) {
        r.Intercambiar(l);
        throw;
    }
    r.Intercambiar(l);
    return {static_cast<std::byte*>(v->DamePuntero()), static_cast<size_t>(tamanyo) * static_cast<size_t>(numero)};
}

std::span<double> EntrarDobles(TValorMultiple& r, size_t numero) {
    if (numero > static_cast<size_t>(INT_MAX))
        throw std::bad_alloc();
    const std::span<std::byte> b = EntrarBloque(r, 8, static_cast<int>(numero), TIPO_DOBLE);
    return {reinterpret_cast<double*>(b.data()), numero};
}

} // namespace fx::stdfile

/*
 * Keeps a row of heap-allocated TValor objects that the list owns, with a count and a cursor. The
 * reading methods go through actual(), which yields the value under the cursor or null, so a
 * reader places the cursor with Posicionar first. The appending methods add at the end and advance
 * count and cursor together. NumArrays mirrors Arrays.size(), so a change to the vector must
 * change the count too. Values move between lists as bare pointers, and the receiving list then
 * has to delete them.
 */
#include "framework/values/TValorMultiple.h"

#include <memory>
#include <typeinfo>
#include <utility>

TValorMultiple::TValorMultiple() = default;

TValorMultiple::TValorMultiple(const TValorMultiple& otro) : TValor() { *this = otro; }

TValorMultiple::~TValorMultiple() { DeleteAll(); }

TValorMultiple& TValorMultiple::operator=(const TValorMultiple& otro) {
    if (&otro == this)
        return *this;
    // Build the copy first, so that a failed allocation leaves this list as it was.
    std::vector<std::unique_ptr<TValor>> copia;
    copia.reserve(otro.Arrays.size());
    // Each copy is a plain TValor, whatever the dynamic type of its source.
    for (const TValor* v : otro.Arrays)
        copia.push_back(std::make_unique<TValor>(*v));
    DeleteAll();
    Arrays.reserve(copia.size());
    for (auto& v : copia)
        Arrays.push_back(v.release());
    NumArrays = static_cast<int32_t>(Arrays.size());
    // With three values the copy's cursor ends at 3 and the source's at 2; a const source allows
    // this because Posicion is mutable.
    Posicion = NumArrays;
    if (otro.NumArrays > 0)
        otro.Posicion = otro.NumArrays - 1; // the reading walked the source to its last value
    return *this;
}

const TValor* TValorMultiple::actual() const {
    // An empty list has cursor 0 and count 0, so the upper bound rejects it just as it rejects a
    // cursor one past the end.
    if (Posicion < 0 || Posicion >= NumArrays)
        return nullptr;
    return Arrays[static_cast<std::size_t>(Posicion)];
}

int TValorMultiple::DameTipo() const {
    const TValor* v = actual();
    return v ? v->DameTipo() : -1;
}

void* TValorMultiple::DamePuntero() const {
    const TValor* v = actual();
    return v ? v->DamePuntero() : nullptr;
}

void TValorMultiple::DameTamanyo(int* tamanyo, int* numero) const {
    if (const TValor* v = actual()) {
        v->DameTamanyo(tamanyo, numero);
        return;
    }
    if (tamanyo)
        *tamanyo = -1;
    if (numero)
        *numero = -1;
}

void* TValorMultiple::DamePuntero(int* tamanyo, int* numero) {
    const TValor* v = actual();
    if (!v)
        return nullptr;
    v->DameTamanyo(tamanyo, numero);
    return v->DamePuntero();
}

int TValorMultiple::DameNumero() const {
    const TValor* v = actual();
    return v ? v->DameNumero() : -1;
}

double TValorMultiple::DameDouble(int posicion) const {
    const TValor* v = actual();
    return v ? v->DameDouble(posicion) : VALOR_INEXISTENTE;
}

std::size_t TValorMultiple::DameBytes() const {
    const TValor* v = actual();
    return v ? v->DameBytes() : 0;
}

void TValorMultiple::EntrarValor(const void* datos, int tamanyo, int numero, int tipo) {
    auto v = std::make_unique<TValor>();
    v->EntrarValor(datos, tamanyo, numero, tipo);
    // The pointer enters the vector while v still owns the value: if push_back throws, v deletes
    // it and count and cursor stay as they were.
    Arrays.push_back(v.get());
    v.release();
    ++NumArrays;
    ++Posicion;
}

void TValorMultiple::EntrarValor(const void* datos, int tamanyo, int numero) {
    auto v = std::make_unique<TValor>();
    v->EntrarValor(datos, tamanyo, numero);
    Arrays.push_back(v.get());
    v.release();
    ++NumArrays;
    ++Posicion;
}

void TValorMultiple::CompartirBloque(std::shared_ptr<const void> bloque, std::size_t bytes, int tamanyo, int numero,
                                     int tipo) {
    auto v = std::make_unique<TValor>();
    v->CompartirBloque(std::move(bloque), bytes, tamanyo, numero, tipo);
    Arrays.push_back(v.get());
    v.release();
    ++NumArrays;
    ++Posicion;
}

const void* TValorMultiple::BloqueCompartido() const {
    const TValor* v = actual();
    return v ? v->BloqueCompartido() : nullptr;
}

void TValorMultiple::DeleteAll() {
    while (!Arrays.empty()) {
        delete Arrays.back();
        Arrays.pop_back();
    }
    NumArrays = 0;
    Posicion = 0;
}

void TValorMultiple::Posicionar(int posicion) {
    if (posicion >= 0 && posicion < NumArrays)
        Posicion = posicion;
}

TValor* TValorMultiple::ObtArray() {
    if (Posicion < 0 || Posicion >= NumArrays)
        return nullptr;
    return Arrays[static_cast<std::size_t>(Posicion)];
}

void TValorMultiple::Intercambiar(TValorMultiple& otro) noexcept {
    Arrays.swap(otro.Arrays);
    std::swap(NumArrays, otro.NumArrays);
    std::swap(Posicion, otro.Posicion);
}

void TValorMultiple::Tomar(TValorMultiple& otro) {
    // Reserving up front keeps the push_backs below from throwing midway, when some values would
    // sit in both lists and be deleted twice.
    Arrays.reserve(Arrays.size() + otro.Arrays.size());
    for (TValor* v : otro.Arrays) {
        Arrays.push_back(v);
        ++NumArrays;
        ++Posicion;
    }
    // Only the pointers are dropped here; the values already belong to this list.
    otro.Arrays.clear();
    otro.NumArrays = 0;
    otro.Posicion = 0;
}

bool TValorMultiple::TomarValor(TValorMultiple& otro, int posicion) {
    if (&otro == this || posicion < 0 || posicion >= otro.NumArrays)
        return false;
    TValor*& v = otro.Arrays[static_cast<std::size_t>(posicion)];
    // A value of a kind of its own may live in a plug-in's code: it is copied, never handed on.
    if (typeid(*v) != typeid(TValor))
        return false;
    // The placeholder is allocated before anything moves, so a failure here or in push_back leaves
    // both lists unchanged. v refers into the other list's vector, which this push_back cannot
    // reallocate.
    auto vacio = std::make_unique<TValor>();
    Arrays.push_back(v);
    v = vacio.release();
    ++NumArrays;
    ++Posicion;
    return true;
}

void TValorMultiple::Delete(int posicion) {
    if (posicion < 0 || posicion >= NumArrays)
        return;
    delete Arrays[static_cast<std::size_t>(posicion)];
    Arrays.erase(Arrays.begin() + posicion);
    --NumArrays;
    // erase shifts the later values down by one, so the old cursor could stand on a different
    // value.
    Posicion = 0;
}

/*
 * Keeps a request's parameters as raw pointers that the command owns: each is a private copy made
 * on entry and deleted with the command.
 */
#include "framework/values/Comando.h"

#include "framework/values/TValor.h"

#include <memory>
#include <stdexcept>

Comando::Comando(int codigo) : Codigo(codigo) {}

Comando::Comando(const Comando& otro) : Codigo(otro.Codigo) {
    // A constructor that throws never runs its own destructor, so the copies made so far are
    // deleted here.
    try {
        for (const TValor* p : otro.Parametros)
            EntrarParam(p);
    } catch (...) {
        for (TValor* p : Parametros)
            delete p;
        throw;
    }
}

Comando& Comando::operator=(const Comando& otro) {
    if (&otro == this)
        return *this;
    // copia leaves with the old parameters and deletes them; a failed copy leaves this command
    // unchanged.
    Comando copia(otro);
    Codigo = copia.Codigo;
    Parametros.swap(copia.Parametros);
    return *this;
}

Comando::~Comando() {
    while (!Parametros.empty()) {
        delete Parametros.back();
        Parametros.pop_back();
    }
}

void Comando::EntrarParam(const TValor* valor) {
    if (!valor)
        throw std::invalid_argument("Comando::EntrarParam: null parameter");
    auto p = std::make_unique<TValor>();
    *p = *valor;
    // p still owns the copy if push_back throws.
    Parametros.push_back(p.get());
    p.release();
}

TValor* Comando::operator[](int posicion) const {
    if (posicion < 0 || static_cast<std::size_t>(posicion) >= Parametros.size())
        return nullptr;
    return Parametros[static_cast<std::size_t>(posicion)];
}

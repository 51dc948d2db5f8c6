/*
 * Builds service descriptions that own copies of their texts and parameters, so callers keep
 * ownership of what they pass in.
 */
#include "framework/driver/Servicios.h"

namespace {

std::string copia(const char* texto)
{
    return texto ? std::string(texto) : std::string();
}

} // namespace

Parametro::Parametro(const char* nombre, const char* descripcion, int tipo, int opcional)
    : nombre_(copia(nombre)), descripcion_(copia(descripcion)), tipo_(tipo), opcional_(opcional)
{
}

// Delegates to the implicit copy constructor; the pointer is dereferenced unchecked and must not
// be null.
Parametro::Parametro(const Parametro* otro) : Parametro(*otro) {}

Servicios::Servicios(const char* nombre, const char* descripcion, int valor, int tipo, int extra)
    : nombre_(copia(nombre)), descripcion_(copia(descripcion)), valor_(valor), tipo_(tipo), extra_(extra)
{
}

Servicios::~Servicios()
{
    // Destroys the parameters from last to first.
    while (!parametros_.empty())
        parametros_.pop_back();
}

void Servicios::AnadirParametro(const Parametro* parametro)
{
    if (parametro)
        parametros_.push_back(std::make_unique<Parametro>(parametro));
}

const Parametro* Servicios::DameParametro(int posicion) const
{
    // Positions start at 0. The service keeps ownership, and adding parameters later does not move
    // this one.
    return posicion >= 0 && posicion < NumParametros() ? parametros_[posicion].get() : nullptr;
}

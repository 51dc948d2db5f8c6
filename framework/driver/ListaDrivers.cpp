/*
 * Fetches one element by sending the list a command whose only parameter is the position, then
 * turns the answer into a borrowed pointer.
 */
#include "framework/driver/ListaDrivers.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <cstdint>

namespace fx {

DrivFlex* listElement(DrivFlex* lista, int posicion)
{
    constexpr int kDameElemento = 306;
    if (!lista) return nullptr;
    Comando c(kDameElemento);
    const int32_t p = posicion;
    const TValor v(&p, 4, 1, 0);
    c.EntrarParam(&v);
    TValorMultiple r;
    lista->ProgCom(&c, &r, 0, nullptr);
    r.Posicionar(0);
    DrivFlex* d = driverOf(&r);
    // Gives back the reference that came with the answer; the result stays valid only while the
    // list holds the element.
    if (d && d->DecRef()) {
        // The list did not hold it after all: nobody does now.
        delete d;
        return nullptr;
    }
    return d;
}

} // namespace fx

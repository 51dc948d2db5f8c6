#pragma once
// What the energy study asks of the driver list and the file drivers: a command with int parameters, the driver
// at a position of the list, and whether a variable is an energy counter (definition code 37176 to 37193).

#include <cstdint>
#include <initializer_list>

class DrivFlex;
class TValorMultiple;

namespace fx::energia {

void Enviar(DrivFlex* destino, int codigo, std::initializer_list<int32_t> parametros, TValorMultiple* r);

// The driver at `posicion` of the driver list with the reference 306 added (null when there is none).
DrivFlex* DriverEn(DrivFlex* lista, int posicion);

// Drops the reference DriverEn added; the driver list keeps its own.
struct ReferenciaDriver {
    DrivFlex* d;
    ~ReferenciaDriver();
};

bool EsContador(DrivFlex* driver, int pagina, int propiedad);

} // namespace fx::energia

#pragma once
// Commands to a file driver with 32-bit integer parameters, and the readings of their answers that the flat
// outputs share. Every reading is bounded by the answer's own size.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class DrivFlex;
class TValorMultiple;

namespace fx::flat {

void enviar(DrivFlex* d, int codigo, std::initializer_list<int32_t> parametros, TValorMultiple& r);
// The first number of the first value, truncated; `def` without one.
int primerEntero(TValorMultiple& r, int def = 0);
// The 32-bit integers of the first value.
std::vector<int32_t> enteros(TValorMultiple& r);
// The characters of value i, up to a terminator; empty when it is no text.
std::string textoDe(TValorMultiple& r, int i);

} // namespace fx::flat

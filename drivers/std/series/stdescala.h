#pragma once
// Rules the STD series share: code ranges, and values scaled by powers of ten the same way everywhere.

#include <initializer_list>
#include <span>
#include <utility>

namespace fx::stdfile {

// c in [desde, hasta].
constexpr bool entre(int c, int desde, int hasta) { return c >= desde && c <= hasta; }
// c in one of the ranges [desde, hasta].
bool enTramos(int c, std::initializer_list<std::pair<int, int>> tramos);

// v x 10^e, dividing for negative powers so that decimal values come out as they are written (2301 x 10^-1 is
// 230.1, not 230.10000000000002).
double porPotencia10(double v, int e);
// Every element with a value (not -9999.9) times 10^e.
void multiplicar(std::span<double> serie, int e);

} // namespace fx::stdfile

#pragma once
// Answers too large to build twice: a value appended to a command's result with its block allocated and zeroed,
// for the caller to fill in place, so that a series of hundreds of megabytes is never held once in a vector and
// once in the result.

#include <cstddef>
#include <span>

class TValorMultiple;

namespace fx::stdfile {

// Appends a value of `numero` elements of `tamanyo` bytes and type `tipo` (cursor as EntrarValor leaves it);
// its bytes, valid while the value stays in `r`.
std::span<std::byte> EntrarBloque(TValorMultiple& r, int tamanyo, int numero, int tipo);

// The same for a series of doubles.
std::span<double> EntrarDobles(TValorMultiple& r, size_t numero);

} // namespace fx::stdfile

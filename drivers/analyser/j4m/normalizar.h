#pragma once
// Bringing every record of a J4M or J4I file to one current scale and one power scale (the scale codes are
// powers of 1000), rescaling the values of the records that move.

#include <span>

class TRegJ4m;

namespace fx::j4m {

// v / d truncated toward zero, one more when the remainder (with v's sign) is at least d / 2.
int Redondear(int v, int d);

// Powers (fields 30-41) and energies (46-51) to the scale of the records with the largest code reached so far.
// The mega step (0 to 16) divides by 10^6 and keeps the rounded thousandths of the remainder.
void NormalizarPotencias(std::span<TRegJ4m* const> registros);
// The ten currents (fields 20-29), and the neutral current (53) when the file carries it, by steps of 1000.
void NormalizarCorrientes(std::span<TRegJ4m* const> registros, bool neutro);

} // namespace fx::j4m

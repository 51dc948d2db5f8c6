#pragma once
// The equipment voltage-tolerance curves of the event views: the fixed point lists drawn on a chart and the
// rule that tells whether an event (duration, magnitude) lies in the tolerated region. The graph window, the
// tolerance-curve table and the export ask the same rule.

#include <cstdint>
#include <span>

namespace fx::views::curvas {

// Curve codes; any other code is treated as kCBEMA.
inline constexpr int kCBEMA = 0, kITIC = 1, kSEMIF47 = 2;

enum class Prueba { SinPrueba, Dentro, Fuera };

// Duration [s], magnitude [% Vn]. kCBEMA and unknown codes have no inside test.
Prueba Clasificar(int curva, double duracion_s, double magnitud);

struct Punto {
    double duracion_s;
    double magnitud;
    int32_t tipo; // 38 starts a polyline, 45 continues it
};
// The points drawn for the curve: 14 for ITIC/CBEMA (two polylines), 9 for SEMI F47, none for the others.
std::span<const Punto> Puntos(int curva);

inline constexpr double kOculto = -9999.9;
// The show filter: the magnitude when the event is shown (verOk, verNoOk as stored, 1 to show), else kOculto.
double ValorSegunCurva(int curva, int32_t verOk, int32_t verNoOk, double magnitud, double duracion_s);

} // namespace fx::views::curvas

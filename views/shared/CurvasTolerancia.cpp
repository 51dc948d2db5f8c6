/*
 * Holds the points of two tolerance curves and a separate step rule that places an event inside or
 * outside the tolerated region. ValorSegunCurva applies that rule to the two show flags and
 * answers either the magnitude or kOculto. Puntos only serves drawing; Clasificar does not read
 * the lists, so a change to a limit has to be made in both places.
 */
#include "views/shared/CurvasTolerancia.h"

#include <array>

namespace fx::views::curvas {

namespace {

constexpr int32_t kInicio = 38, kSigue = 45;

// The first seven points form the lower line and the other seven the upper one, which the second
// kInicio separates. Two points with the same duration draw a vertical step.
constexpr std::array<Punto, 14> kITICPuntos = {{{0.02, 0, kInicio},
                                                {0.02, 70, kSigue},
                                                {0.5, 70, kSigue},
                                                {0.5, 80, kSigue},
                                                {10, 80, kSigue},
                                                {10, 90, kSigue},
                                                {10000, 90, kSigue},
                                                {0.0001, 500, kInicio},
                                                {0.001, 200, kSigue},
                                                {0.003, 140, kSigue},
                                                {0.003, 120, kSigue},
                                                {0.5, 120, kSigue},
                                                {0.5, 110, kSigue},
                                                {10000, 110, kSigue}}};

// A single lower line: this curve has no upper limit, and neither has its branch in Clasificar.
constexpr std::array<Punto, 9> kSEMIPuntos = {{{0.02, 0, kInicio},
                                               {0.02, 50, kSigue},
                                               {0.2, 50, kSigue},
                                               {0.2, 70, kSigue},
                                               {0.5, 70, kSigue},
                                               {0.5, 80, kSigue},
                                               {10, 80, kSigue},
                                               {10, 90, kSigue},
                                               {10000, 90, kSigue}}};

} // namespace

// On kITIC, 0.5 s at 75% is inside, as that band asks for 70 to 120; at 0.6 s the next band asks
// for 80 to 110 and the same magnitude is outside.
Prueba Clasificar(int curva, double d, double v) {
    bool ok = false;
    // A duration on a band edge belongs to the lower band.
    if (curva == kITIC) {
        // A step rule of its own: below 3 ms it does not follow the drawn upper polyline.
        if (d > 10)
            ok = v >= 90 && v <= 110;
        else if (d > 0.5)
            ok = v >= 80 && v <= 110;
        else if (d > 0.02)
            ok = v >= 70 && v <= 120;
        else
            ok = v <= 120;
    } else if (curva == kSEMIF47) {
        // The limits are strict here, unlike those of kITIC: 0.3 s at exactly 70% is outside on
        // this curve and inside on the other.
        if (d > 10)
            ok = v > 90;
        else if (d > 0.5)
            ok = v > 80;
        else if (d > 0.2)
            ok = v > 70;
        else if (d > 0.02)
            ok = v > 50;
        else
            ok = true;
    } else {
        return Prueba::SinPrueba;
    }
    return ok ? Prueba::Dentro : Prueba::Fuera;
}

std::span<const Punto> Puntos(int curva) {
    // The span points into constant arrays that live as long as the program, so the caller may
    // keep it.
    if (curva == kITIC) return kITICPuntos;
    if (curva == kSEMIF47) return kSEMIPuntos;
    return {};
}

double ValorSegunCurva(int curva, int32_t verOk, int32_t verNoOk, double v, double d) {
    // Equal flags decide without the curve, so with both at 0 even a curve without an inside test
    // hides its events.
    if (verOk == 1 && verNoOk == 1) return v;
    if (verOk == 0 && verNoOk == 0) return kOculto;
    const Prueba p = Clasificar(curva, d, v);
    // With just one flag set, a curve that cannot classify hides nothing.
    if (p == Prueba::SinPrueba) return v;
    if (p == Prueba::Dentro) return verOk == 1 ? v : kOculto;
    return verNoOk == 1 ? v : kOculto;
}

} // namespace fx::views::curvas

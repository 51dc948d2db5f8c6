/*
 * Converts between energy unit texts, powers of ten and the two numberings of units, the registry
 * index and the window option. DameEscalaUnidad looks a text up in a constant table, and the
 * functions that take a unit text work from its answer. Multiplier exponents have the opposite
 * sign of unit exponents: showing Wh values in kWh multiplies them by 10^-3.
 */
#include "views/energy/UnidadesEnergia.h"

#include "views/shared/RutinasVista.h"

#include <array>

namespace fx::energia {

namespace {

struct Fila {
    const char* texto;
    bool activa;
    int exponente;
};

constexpr std::array<Fila, 10> kUnidades{{
    {"uWh", true, -6},
    {"mWh", true, -3},
    {"Wh", true, 0},
    {"kWh", true, 3},
    {"MWh", true, 6},
    {"uvarh", false, -6},
    {"mvarh", false, -3},
    {"varh", false, 0},
    {"kvarh", false, 3},
    {"Mvarh", false, 6},
}};

} // namespace

UnidadEnergia DameEscalaUnidad(std::string_view unidad) {
    for (const Fila& f : kUnidades)
        if (unidad == f.texto) return {true, f.activa, f.exponente};
    return {};
}

double Potencia10(int exponente) {
    double v = 1;
    for (int k = 0; k < exponente; ++k) v *= 10;
    for (int k = 0; k > exponente; --k) v /= 10;
    return v;
}

// Index 4 (kWh) gives (3 - 4) * 3 = -3, so 5000 Wh shows as 5. Without a usable index the series'
// own exponent is negated: 3 for kWh also gives -3.
int ExponenteIndice(int32_t indice, int exponenteSerie0) {
    if (indice < 1 || indice > 5) return -exponenteSerie0;
    return (3 - indice) * 3;
}

bool ExponenteOpcion(int32_t opcion, int* exponente) {
    if (opcion < 0 || opcion > 4) return false;
    *exponente = (opcion - 2) * 3;
    return true;
}

std::string DameUnidadMostrada(std::string_view unidad, int exponenteMultiplicador) {
    const UnidadEnergia u = DameEscalaUnidad(unidad);
    if (!u.conocida) return std::string(unidad);
    const char* prefijo = nullptr;
    switch (exponenteMultiplicador) {
    case 0: prefijo = ""; break;
    case -3: prefijo = "k"; break;
    case -6: prefijo = "M"; break;
    case 3: prefijo = "m"; break;
    case 6: prefijo = "u"; break;
    // A multiplier without a prefix, such as -9, keeps the series' own text.
    default: return std::string(unidad);
    }
    return std::string(prefijo) + (u.activa ? "Wh" : "varh");
}

// The numberings run in opposite directions: index 5 (MWh) is option 0, index 1 (uWh) option 4. An
// unknown text follows unidadVarh, since activa is false for it. By its own unit, mvarh (-3) gives
// 2 - (-1) = 3.
int DameUnidadEnergia(std::string_view unidad, int32_t unidadWh, int32_t unidadVarh) {
    const UnidadEnergia u = DameEscalaUnidad(unidad);
    const int32_t indice = u.activa ? unidadWh : unidadVarh;
    if (indice >= 1 && indice <= 5) return 5 - indice;
    if (!u.conocida) return 2;
    return 2 - u.exponente / 3;
}

std::string DameTextoValor(double valor, uint32_t decimales) {
    // Anything above 15 goes on as 16, so a huge unsigned count cannot turn negative in the cast.
    return FormatearValor(valor, decimales > 15 ? 16 : static_cast<int>(decimales));
}

} // namespace fx::energia

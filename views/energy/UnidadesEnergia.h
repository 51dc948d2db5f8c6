#pragma once
// The energy units of the study: the ten unit texts, their family and power of ten, the display multiplier
// chosen by the suite's unit settings or by the "Unit of energy" option, the shown unit text and the text of one
// energy value. Unit texts are compared byte for byte ("KWH" is no unit of the table).

#include <cstdint>
#include <string>
#include <string_view>

namespace fx::energia {

struct UnidadEnergia {
    bool conocida = false; // one of the ten texts
    bool activa = false;   // Wh family; every other text counts as the varh family
    int exponente = 0;     // factor to the base unit (Wh or varh) = 10^exponente; 0 for an unknown text
};

UnidadEnergia DameEscalaUnidad(std::string_view unidad);
double Potencia10(int exponente);

// The power of ten of the display multiplier for a registry unit index ("UNIDADWH"/"UNIDADVARH": 0 by the
// series' own unit, whose exponent is given, 1 uWh ... 5 MWh); an index outside 0-5 counts as 0.
int ExponenteIndice(int32_t indice, int exponenteSerie0);
// The same for a "Unit of energy" option (0 MWh, 1 kWh, 2 Wh, 3 mWh, 4 uWh); false for one outside 0-4.
bool ExponenteOpcion(int32_t opcion, int* exponente);

// The unit text shown for a series of unit `unidad` under the display multiplier 10^exponenteMultiplicador:
// "Wh"/"kWh"/... for the active units, "varh"/"kvarh"/... for the reactive ones; any other text is kept.
std::string DameUnidadMostrada(std::string_view unidad, int exponenteMultiplicador);

// The unit option of a new window (Part of the chart settings): by the registry index when it is not 0,
// otherwise by the series' own unit ("MWh" 0, "kWh" 1, "Wh" 2, "mWh" 3, "uWh" 4; 2 for any other text).
int DameUnidadEnergia(std::string_view unidad, int32_t unidadWh, int32_t unidadVarh);

// The text of an energy value: "?" for the no-data value, NaN and magnitudes of 1.23456789e13 and more;
// otherwise fixed point with a '.' and 0-8 decimals, 9 for 9-15, none above 15.
std::string DameTextoValor(double valor, uint32_t decimales);

} // namespace fx::energia

#pragma once
// The units the user chose for the STD driver's values, and the unit texts that go with them.

#include <cstdint>
#include <string>

namespace fx::strings {
class Table;
}

namespace fx::stdfile {

struct Parametros;

// The unit and decimals choices (HKCU Software\Tessaly\Fluxara). A unit choice 0 keeps the file's unit; 1 to 5
// choose micro, milli, none, kilo, mega (the power of ten 3 x choice - 9). A decimals choice 0 is the default;
// n shows n - 1 decimals. UNIDADDISTORSION 0 shows distortion as THD, any other value as d.
struct Elecciones {
    int32_t UNIDADV = 0;
    int32_t UNIDADA = 0;
    int32_t UNIDADW = 0;
    int32_t UNIDADVAR = 0;
    int32_t UNIDADVA = 0;
    int32_t UNIDADWH = 0;
    int32_t UNIDADVARH = 0;
    int32_t UNIDADAN = 0;
    int32_t UNIDADDISTORSION = 0;
    int32_t DECIMALESV = 0;
    int32_t DECIMALESA = 0;
    int32_t DECIMALESW = 0;
    int32_t DECIMALESVAR = 0;
    int32_t DECIMALESVA = 0;
    int32_t DECIMALESWH = 0;
    int32_t DECIMALESVARH = 0;
    int32_t DECIMALESAN = 0;
    int32_t DECIMALESDISTORSION = 0;
};

// Reads the 18 choices, creating the key when missing; a missing value reads as 0 and is created as 0, a
// present one is never rewritten. A key that cannot be opened leaves every choice 0, and so does a value that is
// none of the Units and decimals dialog's choices (units 0-5, the distortion 0-1, decimals 0-7).
Elecciones LeerUnidadesDecimales();

// The unit index of a power of ten: 3 for the absent exponent 1000, else exponente / 3 + 3.
int IndiceUnidad(int exponente);

// The power of ten that brings a value stored in units of 10^e to the unit shown: first to the engineering step
// E'(e) (not for the absent exponent, nor without `pasoExponente`), then, with a choice u >= 1, to 10^(3u - 9).
int PotenciaMostrada(int exponente, int eleccion, bool pasoExponente = true);

// A unit text and its power of ten.
struct Unidad {
    std::string texto;
    int exponente = 0;
};

// The unit of voltage, current, active power and neutral current of a file: with a choice u >= 1 the text of u
// ("?" above 5) and 3u - 9; without, the text of the file's own power (E'(eV), E'(eA), E'(eW), E'(eN)).
Unidad DameUnidadV(const Parametros& p, const Elecciones& e);
Unidad DameUnidadA(const Parametros& p, const Elecciones& e);
Unidad DameUnidadW(const Parametros& p, const Elecciones& e);
Unidad DameUnidadAN(const Parametros& p, const Elecciones& e);
// The same for any magnitude whose five texts (micro to mega) start at `primerTexto`: the text of the choice, or
// of `exponente` (-6, -3, 3 and 6 their prefixes, anything else the base unit).
Unidad DameUnidad(int primerTexto, int eleccion, int exponente);

// A unit text (read into a 38-character buffer), by identifier.
std::string TextoUnidad(int id);

} // namespace fx::stdfile

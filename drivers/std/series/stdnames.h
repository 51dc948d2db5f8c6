#pragma once
// Names, unit texts and decimals of the STD generator's variables (commands 10004, 10003 and 209, 10021 and
// 210). Views label axes, columns and legends with them, consistently with the scaling of the value series.
// Names travel without a terminating zero, unit texts with it, decimals as one int32 each.

#include "drivers/std/series/stdreads.h"

#include <string>
#include <string_view>

class TFileGenSTD;
class TFileSTD;
class TValorMultiple;

namespace fx::stdfile {

// ---- The three reads ----
// The general rule names a variable "F (page: variable)", F the file's name.
void LeerNombre(TFileGenSTD& generador, int pagina, int propiedad, TValorMultiple& resultado,
                LecturasArmonicas* armonicas = nullptr);
// Reload the unit and decimals choices first.
void LeerUnidades(TFileGenSTD& generador, int pagina, int propiedad, TValorMultiple& resultado,
                  LecturasArmonicas* armonicas = nullptr);
void LeerDecimales(TFileGenSTD& generador, int pagina, int propiedad, TValorMultiple& resultado,
                   LecturasArmonicas* armonicas = nullptr);

// ---- Name forms ----
// The text after the path's last separator ('\\' or '/'); the whole path when it has none.
std::string NombreFichero(std::string_view ruta);
// "X (F)".
std::string FormaXF(std::string_view x, std::string_view fichero);
// "F (page: variable)".
std::string FormaFPV(std::string_view fichero, std::string_view pagina, std::string_view variable);

// ---- Unit texts ----
enum class Magnitud {
    Tension,
    Corriente,
    Neutro,
    Activa,
    Reactiva,
    Aparente,
    EnergiaActiva,
    EnergiaReactiva
};
// With the magnitude's unit choice u >= 1: its u-th text ("?" above 5); without: the text of the file's own
// power of ten (E'(eV), E'(eA), E'(eN), the raw eW for powers and energies).
std::string TextoMagnitud(Magnitud magnitud, const Parametros& parametros, const Elecciones& elecciones);
// "%V THD" / "%I THD", or "%V d" / "%I d" when UNIDADDISTORSION is not 0.
std::string TextoDistorsion(bool corriente, const Elecciones& elecciones);
// The unit of a record code.
std::string UnidadPorCodigo(int codigo, const TFileSTD& fichero, const Elecciones& elecciones);
// Unit texts by identifier: TextoUnidad (stdunidades.h).
inline constexpr int kTextoPorcentaje = 50550;   // "%"
inline constexpr int kTextoPorcentajeVn = 50561; // "%Vn"
inline constexpr int kTextoPlt = 50577;
inline constexpr int kTextoDesconocido = 50999; // "?"

// ---- Decimals ----
// A decimals choice n >= 1 shows n - 1 decimals in place of the rule's q.
int ConEleccion(int32_t eleccion, int q);
// The named rules of the harmonics pages, each already replaced by its decimals choice when that is set
// (DECIMALESV, DECIMALESA, DECIMALESAN). An absent file exponent (1000) counts as 0.
int DecimalesTension(const Parametros& p, const Elecciones& e);
int DecimalesOndaTension(const Parametros& p, const Elecciones& e);
int DecimalesCorriente(const Parametros& p, const Elecciones& e);
int DecimalesNeutro(const Parametros& p, const Elecciones& e);
// The default decimals of a record code (before the result is raised to 0).
int DecimalesPorDefecto(int codigo, const TFileSTD& fichero, const Elecciones& elecciones);

// ---- Appending answers ----
void EntrarNombre(TValorMultiple& resultado, std::string_view nombre); // without the terminating zero
void EntrarUnidad(TValorMultiple& resultado, std::string_view unidad); // with the terminating zero
void EntrarDecimales(TValorMultiple& resultado, int q);                // max (q, 0) as one int32

} // namespace fx::stdfile

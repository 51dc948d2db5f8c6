#pragma once
// The monthly DBF tables of the energy counters of one open file: one table per calendar month named
// <folder>/<yy><mm><identifier>.DBF, one record per time stamp with the date, the time, the counters in
// kilo-units and the maximum demand of the three rates. Everything the tables need is read and checked before
// the first table is written; a table that cannot be written stops the export with a message naming it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DrivFlex;

namespace fx::flat {

struct VariableDBF {
    int pagina = 0;
    int propiedad = 0;
    int32_t codigo = 0;
};

// The DBF field of an exportable variable code; empty for another code.
std::string CampoDeCodigo(int32_t codigo);
// The exportable variables of a file driver (pages of category 3), in the driver's order.
std::vector<VariableDBF> RecogerVariables(DrivFlex* driver);

// Whether an identifier may name tables: file-name characters only, no '/', '\\' or '.'.
bool IdentificadorValido(const std::string& identificador);
// The identifier with "X" appended up to 4 characters.
std::string IdentificadorTabla(const std::string& identificador);
// "<carpeta>/<yy><mm><identificador>.DBF".
std::string NombreTabla(const std::string& carpeta, int anyo, int mes, const std::string& identificador);

// The maximum-demand series of rate slot `slot` (0-2) over `tiempos` from the 51-byte record slots `texto`.
struct TiempoDBF {
    int anyo, mes, dia, hora, minuto, segundo;
};
std::vector<double> SerieMaximaDemanda(const std::string& texto, const std::vector<TiempoDBF>& tiempos, int slot);

struct ResultadoDBF {
    bool completo = false;             // every month written
    std::vector<std::string> escritas; // the tables written, in order
    std::string error;                 // what stopped it (empty when the user declined an overwrite)
};

// Exports the file of `driver` (its kind code decides whether the maximum demand is read). `sobrescribir` is
// asked for a table that exists already; false stops the export there.
ResultadoDBF ExportarDBF(DrivFlex* driver, const std::string& carpeta, const std::string& identificador,
                         const std::function<bool(const std::string&)>& sobrescribir);

} // namespace fx::flat

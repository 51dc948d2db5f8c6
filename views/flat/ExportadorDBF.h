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
    int milisegundo = -1; // -1: none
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

namespace fx::flat {

// The handle of the driver at a position of the driver list (0 when there is none); the reference the list's
// answer added is dropped at once, the list keeping its own.
int32_t DriverDeLista(DrivFlex* lista, int posicion);

// Whether the variable is a maximum demand (code 37287) in one of the five power units.
bool EsDemandaEnW(DrivFlex* driver, int pagina, int propiedad);
// The exportable-file test: an energy counter, a maximum demand in a power unit, or (STD files) maximum-demand
// records.
bool FicheroExportable(DrivFlex* driver);

// First and last time stamp of the file (page 0, property 0) and the calendar months from one to the other,
// both included; 0 months without time stamps.
struct MesesDBF {
    TiempoDBF primero{};
    TiempoDBF ultimo{};
    int meses = 0;
};
MesesDBF ContarMeses(DrivFlex* driver);
// The table names of those months.
std::vector<std::string> NombresTablas(const MesesDBF& m, const std::string& carpeta, const std::string& identificador);
// The proposed identifier of a file name: up to 4 characters before its first '.', "0" in front up to 4.
std::string IdentificadorPorDefecto(const std::string& nombreFichero);

} // namespace fx::flat

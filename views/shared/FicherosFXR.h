#pragma once
// The event parameter files of the suite: INTERVALS.FXR (the duration intervals of the events-duration tables)
// and UMBRALES.FXR (their voltage bands). One line of comma-separated numbers each: a count, then the rows'
// fields, every field followed by "," but the file's last, which is followed by the line end (CR LF). They live
// in the data folder, seeded from the program folder's copies; every reader and writer of the suite uses this
// unit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fx::views::fxr {

inline constexpr const char* kIntervalos = "INTERVALS.FXR";
inline constexpr const char* kUmbrales = "UMBRALES.FXR";
// A count above this is refused: no table of the suite has that many rows.
inline constexpr int32_t kFilasMaximas = 10000;

// Units of an interval bound: 0 milliseconds, 1 seconds, 2 minutes, 3 hours, 4 days.
inline constexpr int kUnidades = 5;

struct Intervalo {
    int32_t desde = 0;
    int32_t unidadDesde = 0;
    int32_t hasta = 0;
    int32_t unidadHasta = 0;
    int32_t porcentaje = 0; // share of the width of the interval columns
};

// A band read from UMBRALES.FXR, [%] of the nominal voltage: lower <= v < upper.
struct Banda {
    double inferior = 0;
    double superior = 0;
};

// The fields of one file as its readers take them (LeerNumero): characters up to a "," or a line feed, only
// digits and "."; at most 19 characters; a value that does not fit int32 is invalid. An empty field before ","
// reads 0, before a line feed -2; any other failure -1. A CR before a line feed is dropped.
class LectorFXR {
public:
    explicit LectorFXR(std::string_view bytes);
    // The field as a double (a second "." ends the number); negative when invalid. `finLinea` tells whether the
    // field ended with the line feed; it stays as it was when the field is invalid.
    double LeerNumero(bool& finLinea);

private:
    std::string bytes_;
    size_t pos_ = 0;
};

// false when the file is not one of the format; `filas` holds the rows read before the failure. A leading UTF-8
// byte-order mark (what some editors write) is passed over.
bool LeerIntervalos(std::string_view bytes, std::vector<Intervalo>& filas);
bool LeerUmbrales(std::string_view bytes, std::vector<Banda>& bandas);
// The data folder's file (or the program folder's shipped copy); false also when neither can be read. `error`,
// when given, then says for the user which file cannot be used and why.
bool LeerIntervalos(std::vector<Intervalo>& filas, std::string* error = nullptr);
bool LeerUmbrales(std::vector<Banda>& bandas, std::string* error = nullptr);

// What a settings dialog says when the file failed after `leidas` > 0 rows, which it shows: the file's `error`,
// and that OK writes only those rows.
std::string AvisoLeidas(const std::string& error, size_t leidas, bool intervalos);

// What the settings dialogs write. Bands are given in hundredths of a percent, lower bound first. An empty
// table writes "0,".
std::string TextoIntervalos(const std::vector<Intervalo>& filas);
std::string TextoUmbrales(const std::vector<std::pair<int32_t, int32_t>>& bandas);
// What the events-duration graph writes before it hands its data on, from its levels (tenths of a percent) and
// the kinds it shows: the bands from the top down, a shown kind's level starting its band; a "," after the last
// value.
std::string TextoUmbralesGrafica(int32_t nivelS, int32_t nivelH, int32_t nivelI, bool verS, bool verH, bool verI);

// Into the data folder, all at once (a failed write leaves the old file); false with `error` on failure.
bool GuardarIntervalos(const std::vector<Intervalo>& filas, std::string* error = nullptr);
bool GuardarUmbrales(const std::vector<std::pair<int32_t, int32_t>>& bandas, std::string* error = nullptr);
bool GuardarTexto(const char* fichero, const std::string& texto, std::string* error = nullptr);

// value × the unit's multiplier, in milliseconds or (segundos) seconds; 0 for a unit outside 0 to 4.
double ConvertirDuracion(double valor, int unidad, bool segundos);
// The first row, in file order, that holds the duration or the value; -1 when none does. The last duration row
// also holds its upper bound and every longer duration, so that no event is left out of every class.
int ClasificarDuracion(const std::vector<Intervalo>& filas, double duracion_ms);
int ClasificarValor(const std::vector<Banda>& bandas, double valor);

} // namespace fx::views::fxr

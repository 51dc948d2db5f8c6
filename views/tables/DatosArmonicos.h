#pragma once
// The data of the harmonics tables (harmonics, current harmonics, interharmonics): one recording interval at a
// time, a fundamental row and a row per harmonic order, one column per shown variable (positions 0 to 5 with
// data). No window: the table windows show what this answers.

#include "framework/values/TTiempo.h"

#include <string>
#include <vector>

class TValorMultiple;

namespace fx::strings {
class Table;
}

namespace fx::tables {

enum class FamiliaArmonicos { Armonicos, ArmonicosCorriente, Interarmonicos };

struct SerieArmonicos {
    std::string nombre;
    std::string unidad;
    int decimales = 0;
    std::vector<double> valores;     // every interval's orders one after the other
    std::vector<double> ordenes;     // the order of each value position
    std::vector<double> intervalos;  // first and last value position of each interval
    std::vector<double> fundamental; // the fundamental of each interval
};

// The registry's fundamental decimals: 0 keeps the driver's, n > 0 gives n - 1. `tension` is "DECIMALESV" (or
// "DECIMALESAN" for the current harmonics), `corriente` "DECIMALESA".
struct DecimalesFundamental {
    int tension = 0;
    int corriente = 0;
};

// Reads them under the suite key, written back (both 0 when the key is new).
DecimalesFundamental LeerDecimalesFundamental(FamiliaArmonicos familia);

struct FilaArmonicos {
    std::string texto;
    std::vector<std::string> celdas;
};

class DatosArmonicos {
public:
    DatosArmonicos(FamiliaArmonicos familia, std::vector<SerieArmonicos> series, std::vector<TTiempo> registros,
                   DecimalesFundamental decimales);

    // From the lists as the window receives them: values, orders (10002), units, names, intervals, labels (the
    // fundamentals), decimals and the record times.
    static DatosArmonicos DeListas(FamiliaArmonicos familia, TValorMultiple& valores, TValorMultiple& ordenes,
                                   TValorMultiple& unidades, TValorMultiple& nombres, TValorMultiple& intervalos,
                                   TValorMultiple& etiquetas, TValorMultiple& decimales, TValorMultiple& registros,
                                   DecimalesFundamental d);

    // The recording intervals (those of series 0).
    int NumIntervalos() const;
    const std::vector<int>& Columnas() const { return columnas; }
    std::vector<std::string> TitulosColumnas() const;
    std::string TituloVentana(const std::string& palabra, const std::string& lista) const;
    std::vector<int> Anchos() const;
    // The rows of interval c: "Fundamental" then one per order; none for an interval that does not exist.
    std::vector<FilaArmonicos> Filas(int c, const fx::strings::Table& textos) const;
    // The time stamp of interval c; empty when it has none.
    std::string Subtitulo(int c) const;

private:
    std::string Etiqueta(int i) const;

    FamiliaArmonicos familia;
    std::vector<SerieArmonicos> series;
    std::vector<TTiempo> registros;
    DecimalesFundamental decimales;
    std::vector<int> columnas;
    bool mismoInterior = true;
};

} // namespace fx::tables

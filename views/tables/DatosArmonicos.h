#pragma once
// The data of the tables that show one recording interval (or record) at a time and fill their rows themselves:
// the harmonics tables (harmonics, current harmonics, interharmonics: a fundamental row and a row per order), the
// 24-hour harmonics (a row per order or voltage band), and the waveform and disturbance tables (a row per
// sample). No window: the table windows show what this answers.

#include "framework/values/TTiempo.h"

#include <string>
#include <utility>
#include <vector>

class TValorMultiple;

namespace fx::strings {
class Table;
}

namespace fx::tables {

// The elements of array i of a list read as doubles (empty when there is none).
std::vector<double> DoblesEntrada(TValorMultiple& lista, int i);
// A position a driver gives as a double: its whole part; -1 for what is no position.
long PosicionDe(double d);
// Element k of `v`; the no-data value outside it.
double ValorEn(const std::vector<double>& v, long k);

// One row as the window lists it: its first cell and the rest.
struct FilaIntervalo {
    std::string texto;
    std::vector<std::string> celdas;
};

class DatosIntervalos {
public:
    explicit DatosIntervalos(std::vector<TTiempo> registros) : registros(std::move(registros)) {}
    virtual ~DatosIntervalos() = default;

    virtual int NumIntervalos() const = 0;
    // Every column caption, the first column's included.
    virtual std::vector<std::string> Cabecera(const fx::strings::Table& textos) const = 0;
    // The width shares [%] of the columns after the first.
    virtual std::vector<int> Anchos() const = 0;
    virtual std::string TituloVentana(const fx::strings::Table& textos) const = 0;
    // The rows of interval c; none for an interval that does not exist.
    virtual std::vector<FilaIntervalo> Filas(int c, const fx::strings::Table& textos) const = 0;
    // The time stamp of interval c; empty when it has none.
    std::string Subtitulo(int c) const;

protected:
    std::vector<TTiempo> registros;
};

enum class FamiliaArmonicos {
    Armonicos,
    ArmonicosCorriente,
    Interarmonicos,
    Armonicos24,  // kind 13: a row per order, no fundamental
    Tensiones24,  // kind 17: a row per voltage band
};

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

class DatosArmonicos : public DatosIntervalos {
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
    int NumIntervalos() const override;
    const std::vector<int>& Columnas() const { return columnas; }
    std::vector<std::string> Cabecera(const fx::strings::Table& textos) const override;
    std::vector<int> Anchos() const override;
    std::string TituloVentana(const fx::strings::Table& textos) const override;
    // "Fundamental" (not in the 24-hour tables) then one row per position of the interval.
    std::vector<FilaIntervalo> Filas(int c, const fx::strings::Table& textos) const override;

private:
    std::string Etiqueta(int i) const;

    FamiliaArmonicos familia;
    std::vector<SerieArmonicos> series;
    DecimalesFundamental decimales;
    std::vector<int> columnas;
    bool mismoInterior = true;
};

} // namespace fx::tables

#pragma once
// The data of the waveform tables (voltage and current waves, current waves with the neutral) and of the
// disturbance table: one record at a time, a row per sample (per third of the record for the waves, whose
// phases are three blocks one after the other).

#include "views/tables/DatosArmonicos.h"

namespace fx::tables {

enum class FamiliaOndas {
    Ondas,          // kind 2: voltage and current of the three phases
    OndasCorriente, // kind 15: the phase currents and the neutral
    Perturbaciones, // kind 6: a column per variable, rows by the sample's time [ms]
};

struct SerieOnda {
    std::string nombre;
    std::string unidad;
    int decimales = 0;
    std::vector<double> valores;
    std::vector<double> tiempos;    // disturbances: the time of each sample [ms]
    std::vector<double> intervalos; // first and last sample of each record
};

class DatosOndas : public DatosIntervalos {
public:
    DatosOndas(FamiliaOndas familia, std::vector<SerieOnda> series, std::vector<TTiempo> registros);
    static DatosOndas DeListas(FamiliaOndas familia, TValorMultiple& valores, TValorMultiple& tiempos,
                               TValorMultiple& unidades, TValorMultiple& nombres, TValorMultiple& intervalos,
                               TValorMultiple& decimales, TValorMultiple& registros);

    int NumIntervalos() const override;
    std::vector<std::string> Cabecera(const fx::strings::Table& textos) const override;
    std::vector<int> Anchos() const override;
    std::string TituloVentana(const fx::strings::Table& textos) const override;
    std::vector<FilaIntervalo> Filas(int c, const fx::strings::Table& textos) const override;

private:
    // The wave columns: (variable, phase block) of each, the row caption's first.
    std::vector<std::pair<int, int>> ColumnasOnda() const;

    FamiliaOndas familia;
    std::vector<SerieOnda> series;
};

} // namespace fx::tables

#pragma once
// The exporters of captured records: every record is a run of samples with one stamp, and every line of the
// file holds one signal of one record (its stamp, its name and its samples), without a header. Voltage and
// current waveforms (kind 2), disturbances (6), current waveforms with the neutral (15) and series recorded
// in bursts (20) differ in the lines they write per record.

#include "views/export/TWExportarGenerica.h"
#include "views/shared/ColumnasSeries.h"

#include <string>
#include <vector>

namespace fx::exportar {

class TWExportarCapturas : public TWExportarGenerica {
public:
    enum class Forma {
        Onda,          // six lines: voltage and current of the three phases (series 0 and 1)
        Perturbacion,  // one line per series with its duration (0.5 ms a sample)
        OndaCorriente, // four lines: the three phase currents of series 0 and the neutral of series 1
        Rafagas,       // one line per series with the duration of its own sample stamps
    };

    // Runs the whole export over the group's columns (values, times, units, names, intervals, sources,
    // decimals and record times are read; the columns stay the caller's).
    TWExportarCapturas(const ContextoExportacion& contexto, fx::views::ColumnasSeries& columnas, Forma forma);

    // Records are written as they are: no grouping.
    void Agrupar(int) override {}

private:
    struct Rango {
        int primero = 0;
        int ultimo = -1;
    };
    std::string DameTitulo();
    std::string DameNombreSenyal(int s) const;
    std::string ConUnidad(std::string nombre, int serie);
    std::vector<int> Registros() const;
    Rango RangoRegistro(int r) const;
    bool Comprobar();
    void Muestras(EscritorTexto& f, int serie, int desde, int hasta);
    void EscribirFichero();

    Forma forma_;
    TValorMultiple Valores, Tiempos, Unidades, Nombres, Intervalos, Fuentes, Decimales, TiemposRegistro;
    std::vector<double> limites_; // first and last sample index of each record
    std::vector<std::vector<double>> valores_;
    std::vector<TTiempo> registros_;
};

} // namespace fx::exportar

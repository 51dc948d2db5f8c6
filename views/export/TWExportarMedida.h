#pragma once
// The measurement exporters: one header line ("Date", "Time", a title per column), then one line per row of
// the columns merged on one time axis, the rows of the interval the calling view showed (or every row). The
// generic (kind 0), power-factor (1), RMS (5) and THD (4) exports differ only in the rules below.

#include "framework/values/TTiempo.h"
#include "views/export/TWExportarGenerica.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/IntervalosGrafica.h"

#include <optional>
#include <string>
#include <vector>

namespace fx::exportar {

struct ReglasMedida {
    enum class Unidad {
        SalvoVaciaBlancoInterrogacion, // " (unit)" unless empty or starting with a blank or '?'
        SalvoInterrogacion,            // " (unit)" unless starting with '?'
        SalvoBlancoInterrogacion,      // " (unit)" unless starting with a blank or '?' (empty: " ()")
        Ninguna,
    };
    // Only the first six columns, those holding a value; the shared part of the names is the text inside the
    // parentheses (else the text before " (").
    bool seisConDatos = false;
    Unidad unidad = Unidad::SalvoVaciaBlancoInterrogacion;
    // Week and day labels by the recording period (else every row's full date and time).
    bool periodoDeDatos = true;
    // The save dialog's title: string `titulo` and the shared qualifier (-1: the generic title rule).
    int titulo = -1;
    // The generic title of columns without a shared name.
    int tituloVarios = kTextoVariables;
    // Pst columns written as the Plt of the window ending at each row.
    bool plt = false;
};

class TWExportarMedida : public TWExportarGenerica {
public:
    // Runs the whole export over the group's columns (values, times, units, names, definitions, intervals,
    // sources, decimals are read; the columns stay the caller's).
    TWExportarMedida(const ContextoExportacion& contexto, fx::views::ColumnasSeries& columnas,
                     ReglasMedida reglas);

    // -1 / -2 step the level, 0-3 a calendar grouping, 4 none, 5 the file's intervals.
    void Agrupar(int nivel) override;

    int DameNivelAgrupacion() const { return NivelAgrupacion; }
    // The rows of each interval; nullopt: one interval of every row.
    const std::optional<std::vector<fx::views::Limite>>& DameFilasIntervalo() const { return FilasIntervalo; }

private:
    void CalcularFilasIntervalos();
    void ActualizarIntervalo(int i);
    void MarcarColumnas();
    std::vector<int> ColumnasEscritas() const;
    std::string DameNombre(int i);
    std::string DameUnidad(int i);
    bool MismoNombre(const std::vector<int>& columnas);
    std::string DameTitulo(const std::vector<int>& columnas);
    std::string TituloColumna(int i, bool compartido);
    int DamePeriodo();
    bool Comprobar(const std::vector<int>& columnas);
    void LeerFlicker();
    std::string TextoPlt(int fila, int columna, const std::vector<double>& pst,
                         const std::vector<unsigned char>& marcas, int esperados);
    void EscribirFichero();

    ReglasMedida reglas_;
    TValorMultiple Valores, Tiempos, Unidades, Nombres, Definiciones, Intervalos, Fuentes, Decimales, Etiquetas;
    int Maximo = -1;    // [thousandths of Plt]; -1 none
    int Ventana = 7200; // [s]
    int Ignorar = 0;    // 1: a flagged Pst value spoils its window
    std::vector<TTiempo> filas_; // the merged time axis
    int NivelAgrupacion = 4;
    std::optional<std::vector<fx::views::Limite>> FilasIntervalo;
    bool ColumnaConDatos[6] = {};
};

} // namespace fx::exportar

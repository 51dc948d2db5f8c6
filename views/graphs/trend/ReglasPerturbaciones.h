#pragma once
// The two disturbance tests of a disturbance record: samples below a share of the nominal peak voltage for a
// cycle or half cycle, and a step between neighbouring samples that reaches a threshold; and the record table
// as the recording gives it.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace fx::trend {

// The value of a trigger factor or percentage that is not set.
inline constexpr double kNoFijado = 12345678900000.0;

// The settings record of the disturbance window (ten doubles, kind 2.0).
struct FiltroPerturbacion {
    bool rampa = false;
    double disparo = kNoFijado; // trigger factor
    int32_t colorRampa = 0;
    int frecuencia = 50; // [Hz]
    bool baja = false;
    double porcentaje = 75.0; // of the nominal voltage
    int32_t colorBaja = 0;
    bool ciclos = true; // a cycle, else a half cycle
    bool soloMalos = false;

    std::vector<double> Registro() const;
    // From a record of at least ten elements whose element 0 is 2.0.
    static bool DeRegistro(const std::vector<double>& r, FiltroPerturbacion& f);
};

// Samples of the voltage-low interval: trunc(2000 / f) for a cycle, trunc(1000 / f) for a half cycle.
int MuestrasIntervalo(int frecuencia, bool ciclos);
// The ramp threshold: sqrt(2) × Vn × sin(f × pi / 1000) × trigger factor.
double UmbralRampa(double vn, int frecuencia, double disparo);

// The record on screen, samples primero .. ultimo of every series of y (`puntos` per series); sample j of
// series k is chart point k × enPantalla + j - primero. Voltage-low runs first, the ramp after them.
void AplicarFiltro(std::vector<int32_t>& colores, int enPantalla, const std::vector<double>& y, int puntos,
                   int series, int primero, int ultimo, double vn, const std::vector<int32_t>& coloresSerie,
                   const FiltroPerturbacion& f);
// Whether the record passes both ticked tests (no test ticked: it does).
bool RegistroCorrecto(const std::vector<double>& y, int puntos, int series, int primero, int ultimo, double vn,
                      const FiltroPerturbacion& f);

// Record bounds from the file: pairs of whole numbers, first not after last, inside 0 .. puntos - 1; a bad
// pair is left out. The answer holds the indexes of the pairs kept, for their record times and levels.
struct TablaRegistros {
    std::vector<std::pair<int, int>> pares;
    std::vector<int> origen; // index of each kept pair in the file's table
};
TablaRegistros ValidarRegistros(const std::vector<double>& limites, int puntos);

// The file position of a shown pair: the first pair of the full table equal to it, by a map built once.
class PosicionesRegistro {
public:
    explicit PosicionesRegistro(const std::vector<std::pair<int, int>>& tabla);
    int Posicion(const std::pair<int, int>& par) const; // -1 when none
private:
    std::map<std::pair<int, int>, int> mapa_;
};

} // namespace fx::trend

#pragma once
// Wave forms in memory for the harmonic analysis, and the expected values the numpy oracle writes.

#include "drivers/std/harmonics/stdharmonics.h"

#include <map>
#include <string>
#include <vector>

namespace harmtest {

// The arrays of a file as the reader would give them (points already scaled), with its transformer values.
class FuenteMemoria : public fx::stdfile::FuenteOndas {
public:
    int puntos = 64;
    int registros = 0;
    double ratios[6] = {1, 1, 1, 1, 1, 1}; // voltage, current, neutral: primary and secondary
    std::map<int, std::vector<std::vector<double>>> arrays; // array -> records -> points
    mutable long lecturas = 0;                              // LeerArray calls

    int DameNumeroRegistros() const override { return registros; }
    int DamePuntosOnda() const override { return puntos; }
    bool TieneArray(int a) const override { return arrays.count(a) != 0; }
    size_t LeerArray(int a, int r, std::span<double> destino) const override;
    double DamePrimarioTension() const override { return ratios[0]; }
    double DameSecundarioTension() const override { return ratios[1]; }
    double DamePrimarioCorriente() const override { return ratios[2]; }
    double DameSecundarioCorriente() const override { return ratios[3]; }
    double DamePrimarioNeutro() const override { return ratios[4]; }
    double DameSecundarioNeutro() const override { return ratios[5]; }
};

// One case of the oracle's file.
struct Caso {
    std::string nombre;
    FuenteMemoria fuente;
    int entradas = 0;                                           // per record in the per-order tables
    std::map<std::string, std::map<int, std::vector<double>>> tablas;  // name -> series -> values
    std::map<std::string, std::map<int, std::vector<int>>> mascaras;   // phases worth comparing
    std::map<int, std::map<int, std::vector<double>>> ondas;           // series -> record -> points
};

// Runs the oracle into a temporary file and reads its cases; fails the test when it cannot.
std::vector<Caso> casosOraculo();

// Builds the analysis of `fuente` and expects the corrupt-file error of a zero transformer value.
void esperarCorrupto(const fx::stdfile::FuenteOndas& fuente);

// P points of `ciclos` cycles of a sine of amplitude a and phase phi [deg], unrounded.
std::vector<double> seno(int puntos, double a, double phi = 0, double ciclos = 1);

} // namespace harmtest

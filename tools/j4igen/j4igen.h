#pragma once
// A generator of J4I harmonics recordings of a three-phase supply: one cycle of voltage and current samples per
// record, synthesised from a daily load cycle with the harmonic content of a commercial load, with the standard
// values of the record (voltages, currents, powers, power factors, energies, frequency) worked out from the same
// signals. Used by the demo and the benchmarks.

#include <cstdint>
#include <string>

namespace fx::j4igen {

struct Options {
    int periodo = 600;          // record period [s]
    int64_t registros = 144;    // number of records
    int clase = 0;              // record kind: 0 (64 samples, orders 0-30), 1 (128 samples, orders 0-50)
    int anyo = 2024, mes = 1, dia = 10; // first record, 00:00:00
    uint32_t semilla = 1;
    double tensionNominal = 230;  // phase voltage [V]
    double corrienteNominal = 80; // phase current at full load [A]
};

struct Resumen {
    int64_t registros = 0;
    uint64_t bytes = 0;
};

// Writes the recording to `ruta`, record by record; false (with `error`) when it cannot be written.
bool generar(const Options& opciones, const std::string& ruta, Resumen& resumen, std::string& error);

} // namespace fx::j4igen

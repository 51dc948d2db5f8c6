#pragma once
// A generator of realistic STD recordings of a three-phase supply: voltages and currents with a daily load
// cycle, sags, swells and interruptions, harmonics, flicker, unbalance and energy counters, at a chosen period
// and length. Used by the demo and the benchmarks.

#include <cstdint>
#include <string>
#include <vector>

namespace fx::stdgen {

// An event placed by hand in the event file.
struct EventoFijo {
    int64_t segundo = 0;  // start, seconds after the first record
    int milisegundo = 0;  // 0-999
    int fase = 0;         // 0-2
    int tipo = 0;         // 0 sag, 1 interruption, 2 swell
    double duracion = 0;  // [ms], whole half cycles (10 ms)
    double nivel = 1;     // extreme voltage [p.u. of the rated voltage]
};

struct Options {
    int periodo = 60;           // record period [s], 1 to 65535
    int64_t registros = 1440;   // number of records
    int anyo = 2023, mes = 1, dia = 1; // first record, 00:00:00
    uint32_t semilla = 1;
    int armonicos = 25;         // harmonic orders 2..armonicos of each phase voltage and current (0: none)
    bool utc = false;           // time stamps in UTC (header code 392)
    double tensionNominal = 230;  // phase voltage [V]
    double corrienteNominal = 80; // phase current at full load [A]
    std::string eventos;        // when not empty, also an event file of the sags, swells and interruptions
    std::string eve;            // when not empty, also the device's event log (EVE) of the interruptions and sags
    bool ondas = false;         // also one cycle of each phase voltage and current per record (128 points),
                                // carrying the same harmonics, for the driver's harmonic analysis
    bool dosCiclos = false;     // with ondas: two cycles in the 128 points in place of one, whose odd bins carry the
                                // interharmonics (one of 0.5 % at 3.5 times the fundamental)
    bool neutro = false;        // with ondas: also the neutral current's cycle, the sum of the three currents'
    bool fugas = false;         // also a cycle of the leakage current and voltage per record (64 points each)
    std::string estadisticas;   // when not empty (and armonicos), also a statistics file: per whole day, each
                                // phase voltage's harmonic orders at their highest over 10 minutes (the day's
                                // records) and over 3 seconds, and their distribution over the day's records
    bool muestrario = false;    // what an engineer looks for, whatever the seed: every day a sag at 07:20, a
                                // swell at 14:40 and a flicker burst at 18:00; an interruption of three minutes
                                // at 03:10 of the first day and of every seventh after it; the 5th and 7th voltage
                                // harmonics above 6 % and 5 % all day on the days of diaConArmonicos, a strong
                                // burst of an hour on those of diaConFlicker; no interruptions or bursts of chance
    std::vector<int> sinCodigos;     // variable codes the recording leaves out (another setup of the meter)
    std::vector<EventoFijo> fijos;   // when not empty, the event file holds these events instead
    int umbralSobretension = 1100;   // the recorder's overvoltage, sag and interruption levels in its headers
    int umbralHueco = 900;           // [0.1 % of the rated voltage]
    int umbralInterrupcion = 50;
};

struct Resumen {
    int64_t registros = 0;
    uint64_t bytes = 0; // of the recording
    int huecos = 0;     // sags
    int sobretensiones = 0;
    int interrupciones = 0;
    int eventos = 0;    // records of the event file
    int avisosEve = 0;  // records of the EVE event log
    int dias = 0;       // records of the statistics file
};

// The showcase's days (0 the first) whose quality study under EN 50160 fails a limit: the harmonics on the
// second day and every third after it, the long-term flicker (Plt) on the fourth and every seventh after it.
// Its voltage and unbalance keep within every day.
bool diaConArmonicos(int64_t dia);
bool diaConFlicker(int64_t dia);

// Writes the recording to `ruta`; false (with `error`) when a file cannot be written.
bool generar(const Options& opciones, const std::string& ruta, Resumen& resumen, std::string& error);

// The benchmarks' sample: a year of one-minute records with harmonics up to order 40 (about 350 MB), written
// into `carpeta` the first time it is asked for and kept there. Its path, or empty (with `error`).
std::string muestraAnual(const std::string& carpeta, std::string& error);

} // namespace fx::stdgen

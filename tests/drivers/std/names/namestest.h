#pragma once
// The STD generator built from fixture files, and what its reads append.

#include "drivers/std/catalogue/TFileGenSTD.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "tools/recordings/stdfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace namestest {

// A file of ten-minute records from 2023-05-01 00:00 (base year 2000): a time word, then one signed 16-bit
// value of each record code (every value `valor`), after the header values given.
fxfix::StdFile fichero(std::vector<fxfix::HeaderValue> cabecera, const std::vector<int>& codigos,
                       int registros = 2, int valor = 100);
// Header value of a signed 16-bit code.
fxfix::HeaderValue cab(int codigo, int valor);

// Two event records with extra blocks of half-cycle samples, 50.0 Hz, 2023-05-01 00:00:00.250 and
// 00:10:00.250: a sag on L1 (minimum 115 V, average 207 V, previous 230 V, 10 half cycles; three samples
// after its start) and a swell on L2 (maximum 253 V; two samples before its start). References 230 V;
// thresholds 341 = 50, 340 = 900, 338 = 100; rated voltage 230.0 V. Every record also holds a voltage L1
// (code 4).
fxfix::StdFile ficheroEventos();

// `fichero` with 50.0 Hz records (code 343) that carry leakage arrays of four points: sub-code 154 (current)
// and 155 (voltage).
fxfix::StdFile ficheroFugas(std::vector<fxfix::HeaderValue> cabecera = {});

// Loads the fixture, written as `nombre` in a folder of its own (the generator keeps only the path).
std::unique_ptr<TFileGenSTD> generar(const fxfix::StdFile& f, const std::string& nombre = "FILE.STD");

// The page and variable of a catalogue cell.
struct Celda {
    int pagina, variable;
};
Celda celda(const TFileGenSTD& g, int categoria, int posicion);

// Value i of a result, as text (its bytes as counted), integers, doubles or time stamps; type and count.
std::string texto(TValorMultiple& r, int i);
std::vector<int32_t> enteros(TValorMultiple& r, int i);
std::vector<double> dobles(TValorMultiple& r, int i);
std::vector<TTiempo> tiempos(TValorMultiple& r, int i);
int tipo(TValorMultiple& r, int i);
// The bytes value i holds, whatever its type.
std::vector<uint8_t> crudo(TValorMultiple& r, int i);
int numero(TValorMultiple& r, int i);

// A REG_DWORD of the suite's key.
void ajuste(const char* nombre, int32_t valor);

// A time word with the fixture writer's base year 2000.
uint32_t tw(int anyo, int mes, int dia, int hora, int minuto, int segundo);

} // namespace namestest

#pragma once
// Where each value of an STD header or record lies and how it decodes. A record's layout is the same for every
// record of a file, so it is worked out once from the descriptors and then applied to each record's bytes.

#include <cstdint>
#include <vector>

class TValor;

namespace fx::stdfile {

// How a value decodes.
enum class Clase : uint8_t {
    Entero,         // int32
    EnteroSinSigno, // uint32
    Tiempo,         // record code 313: the record's time word, no value of its own
    MaximaDemanda,  // record codes 1002-1205 of type 0x0/0x1: a maximum-demand slot, no value of its own
    Byte,
    ByteSinSigno,
    Corto,
    CortoSinSigno,
    Flotante,
    Doble,
    Real,           // whole part and thousandths
    ArrayFijo,      // wave form of a fixed array of the record, no value of its own
    ArrayCorto,     // other 16-bit word arrays
    Bloque,         // bytes as they stand
};

struct Campo {
    uint16_t descriptor = 0;
    Clase clase = Clase::Entero;
    int8_t indice = -1;    // fixed array (ArrayFijo) or maximum-demand slot (MaximaDemanda)
    uint32_t offset = 0;   // from the start of the header or record [bytes]
    uint32_t ancho = 0;    // [bytes]
    uint32_t palabras = 0; // 16-bit words of an array
};

// Whether a value holds nothing of its own (its content went to the time word, a slot or a fixed array).
inline bool sinValor(Clase c) { return c == Clase::Tiempo || c == Clase::MaximaDemanda || c == Clase::ArrayFijo; }

// The numeric reading of a value, as TValor::DameDouble(0) reads the value built from it: numbers and bytes as
// themselves, an array or block of two or more elements by its first element, anything else (no value, a single
// array element) the "no value" answer.
double numeroCampo(const Campo& campo, const uint8_t* base);

// The value as a TValor: records keep numbers as doubles (`enRegistro`), headers in their own type.
void valorCampo(const Campo& campo, const uint8_t* base, bool enRegistro, TValor& destino);

// Why every record of a file fails before its trailer.
enum class FalloDisposicion : uint8_t { Ninguno, TipoInvalido, FueraDelRegistro };

struct Disposicion {
    std::vector<Campo> campos;     // one per record descriptor, up to the first that fails
    FalloDisposicion fallo = FalloDisposicion::Ninguno;
    uint32_t fin = 0;              // offset after the last value [bytes]
    uint32_t tamanyo = 0;          // the record's size [bytes]: an extra block starts there
    int tiempo = -1;               // last descriptor of code 313
    int longitudExtra = -1;        // first non-array descriptor of code 896: the extra block's length
    int milisegundos = -1;         // last non-array descriptors of codes 474, 362 and 343
    int semiciclos = -1;
    int frecuencia = -1;
    int informacion = -1;          // last byte descriptor of code 366 or 901 (the record's information byte)
    int arrays[14];                // last descriptor of each fixed array, -1
    int ranuras[12];               // last 32-bit descriptor of each maximum-demand slot, -1
    bool hayMaximaDemanda = false; // a descriptor of a maximum-demand code: the record has its 12 slots
    std::vector<int> contadores;   // descriptors of codes 803 to 808 (the event and bad-voltage counters)
    int puntosPrimerArray = -1;    // point count of the first fixed array kept at its own count
    int puntosArrays = -1;         // point count of the first fixed array after resampling (at most 256)

    Disposicion();
};

} // namespace fx::stdfile

#pragma once
// The record loop of an STD file: every record after the header is decoded, checked and kept in time order.
// Pure: the file's bytes in, the kept records (pointing into those bytes) and typed failures out.

#include "drivers/std/reader/TRegSTD.h"
#include "drivers/std/reader/stdlista.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class TCabSTD;

namespace fx::stdfile {

// Why a record is refused.
enum class Rechazo : uint8_t {
    Ninguno,
    Disposicion,   // the descriptors themselves fail (an invalid type, a value past the record's end)
    ControlCorto,  // fewer trailing bytes than the check field
    TiempoInvalido,
    Incompleto,    // an incomplete record while incomplete records are discarded
    FechaInvalida,
    LongitudExtra, // an extra-block length below 1
    ExtraCorto,    // the file ends inside the extra block
    Suma,          // the check byte does not match
    Duplicado,     // same time word and milliseconds as the last kept record
};
inline constexpr int kRechazos = 10;

enum class FalloRegistros : uint8_t {
    Ninguno,
    TamanyoRegistro, // a record size below 1
    Vacio,           // no record kept
};

struct Opciones {
    bool descartarIncompletos = false;
};

struct Registros {
    ListaRegistros registros; // in time order; an event file's as they come
    uint32_t rechazados = 0;
    uint32_t porMotivo[kRechazos] = {};
    uint64_t sobrantes = 0;    // bytes after the last whole record: a file cut inside a record
    bool eventos = false;      // an event file
    int32_t puntosOnda = 0;    // the file's wave-form point count after loading
    bool maximaDemanda = false; // the records carry maximum-demand slots
};

// `fichero` is the whole file; the records start at the header size. Every read stays inside it.
FalloRegistros LeerRegistros(const TCabSTD& cabecera, std::span<const uint8_t> fichero, const Opciones& opciones,
                             Registros& salida);
// The same over a file whose bytes arrive while its records are read: `fichero` is the block they arrive in,
// `llegada(n)` makes at least its first n bytes readable (fewer at the end of the file) and answers how many are.
// Only the bytes that arrived are read.
using Llegada = std::function<size_t(size_t)>;
FalloRegistros LeerRegistros(const TCabSTD& cabecera, std::span<const uint8_t> fichero, const Llegada& llegada,
                             const Opciones& opciones, Registros& salida);

// Record codes 342 and 344 and header codes 338, 340 and 341 are all present.
bool EsFicheroEventos(const TCabSTD& cabecera);
// The record's milliseconds after its time: code 474, else 362 half cycles at the frequency 343 [0.1 Hz];
// -1 when neither gives them. Where a code occurs twice the last descriptor counts.
int DameMilisegundos(const TRegSTD& registro);

// A double as an int, saturated (NaN gives 0).
int64_t aEntero64(double x);

} // namespace fx::stdfile

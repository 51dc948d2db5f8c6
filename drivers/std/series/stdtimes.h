#pragma once
// Times, intervals, labels and definitions of the STD generator's series (commands 10002, 10014 and 605,
// 10015, 10013): where each element of a series lies on the axis, which elements belong to each record, the
// companion series of the event pages, and the 13 integers that tell a view what kind of data it shows.

#include "drivers/std/series/stdreads.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TFileGenSTD;
class TFileSTD;
class TTiempo;
class TValorMultiple;

namespace fx::stdfile {

// ---- The four reads ----
void LeerTiempos(TFileGenSTD& generador, int pagina, int propiedad, TValorMultiple& resultado,
                 LecturasArmonicas* armonicas = nullptr);
void LeerIntervalos(TFileGenSTD& generador, int pagina, int propiedad, TValorMultiple& resultado,
                    LecturasArmonicas* armonicas = nullptr);
// With a range of records, the harmonics series of so many orders a record give the pairs of those records only.
void LeerIntervalos(TFileGenSTD& generador, int pagina, int propiedad, TValorMultiple& resultado,
                    LecturasArmonicas* armonicas, const fx::filedriver::Tramo& tramo);
// Reloads the unit and decimals choices first.
void LeerEtiquetas(TFileGenSTD& generador, int pagina, int propiedad, TValorMultiple& resultado,
                   LecturasArmonicas* armonicas = nullptr);
void LeerDefinicion(TFileGenSTD& generador, int pagina, int propiedad, TValorMultiple& resultado,
                    LecturasArmonicas* armonicas = nullptr);

// ---- Time stamps ----
// Record i's stamp: its time word with the file's base year, and its milliseconds (none: -1).
TTiempo TiempoRegistro(const TFileSTD& fichero, int registro);
// Every record's stamp.
std::vector<TTiempo> VectorTiempos(const TFileSTD& fichero);
// One value of type 1 (14-byte elements).
void EntrarTiempos(TValorMultiple& resultado, std::span<const TTiempo> tiempos);
// The same, reading the shared block itself (nothing for none).
void EntrarTiempos(TValorMultiple& resultado, std::shared_ptr<const std::vector<TTiempo>> tiempos);
// Pairs [first, last] of element indices for records of `elementos[i]` elements each, one after another, as
// one value of doubles.
void EntrarIntervalos(TValorMultiple& resultado, std::span<const int64_t> elementos);
// The same for n records of `porRegistro` elements each.
void EntrarIntervalos(TValorMultiple& resultado, int n, int64_t porRegistro);
// Those of the records of `tramo` only (the indices stay the whole series').
void EntrarIntervalos(TValorMultiple& resultado, int n, int64_t porRegistro, const fx::filedriver::Tramo& tramo);

// ---- Definitions ----
using Definicion = std::array<int32_t, 13>;
// Field indices.
enum CampoDefinicion : int {
    kClase = 0,
    kTipoDatos = 1,
    kPeriodo = 2,
    kUmbralInterrupcion = 6, // header code 341
    kUmbralHueco = 7,        // 340
    kUmbralVariacion = 8,    // 338
    kTensionNominal = 9,     // rated voltage [V] x 10
    kTipoFecha = 10,
    kFase = 11,
    kIdentificador = 12,
};
// Kinds of data (field 1).
enum TipoDatos : int32_t {
    kGenerico = 0,
    kFactorPotencia = 1,
    kOnda = 2,
    kArmonicos = 3,
    kTHD = 4,
    kRMS = 5,
    kEventosFichero = 9,
    kHistoricoEventos = 10,
    kDuracionEventos = 11,
    kEstadisticaOrden = 13,
    kPlt = 14,
    kOndaCorriente = 15,
    kArmonicosCorriente = 16,
    kCurvaDistribucion = 17,
    kSemiciclos = 18,
    kCurvaTolerancia = 19,
    kFugas = 20,
    kInterarmonicos = 21,
};
// The fields every definition carries: the file's period (field 2), the rated voltage x 10 (field 9) and the
// date type (field 10); every other field 0.
Definicion DefinicionBase(const TFileSTD& fichero);
// Fields 6-8 from the header's thresholds (codes 341, 340 and 338; 0 when absent).
void UmbralesCabecera(const TFileSTD& fichero, Definicion& definicion);
void EntrarDefinicion(TValorMultiple& resultado, const Definicion& definicion);

// The header value of a code as an integer (truncated); 0 when the header lacks it.
int32_t DameValorCabecera(const TFileSTD& fichero, int codigo);

// The phase (0, 1, 2 = L1, L2, L3; -1 none) and the identifier of a catalogue cell, as the tables give them;
// -1 outside categories 0..81 and slots 0..63.
int32_t FaseCelda(int categoria, int posicion);
int32_t IdentificadorCelda(int categoria, int posicion);
// The Harmonics page's own identifiers: slots 0-6, and beyond them 37268 for property 1, else 37269.
int32_t IdentificadorArmonicos(int posicion, int propiedad);

} // namespace fx::stdfile

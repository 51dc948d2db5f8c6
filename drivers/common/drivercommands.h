#pragma once
// The command set of the file drivers: the services every file driver registers (codes, names, descriptions,
// parameters with their types and optional flags), built from one table so that the drivers of every format
// register the same codes the same way, and the dispatch of a driver's handlers by code.
//
// A driver picks its codes in its own order, adapts what its format changes (the format named in the
// descriptions of 10000 and 10018, the order of 603's parameters, a code registered twice) and registers them:
//
//     auto servicios = fx::filedriver::servicios(fx::filedriver::kOrdenSTD, "STD");
//     fx::filedriver::registrar(*this, servicios);

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Comando;
class DrivFlex;
class TValorMultiple;

namespace fx::filedriver {

// Command codes.
enum Codigo : int {
    kCargarFichero = 10000,
    kLeerValores = 10001,
    kLeerTiempos = 10002,
    kLeerUnidades = 10003,
    kLeerNombre = 10004,
    kLeerDefinicion = 10013,
    kLeerIntervalos = 10014,
    kLeerEtiquetas = 10015,
    kFicherosMultiples = 10017,
    kCargarFicheroMultiple = 10018,
    kCabeceraFichero = 10019,
    kLeerInfoRegistros = 10020,
    kLeerDecimales = 10021,
    kTransformar = 10022,
    kTransformarTabla = 10023,
    kNumeroTablas = 201,
    kNombreTabla = 202,
    kNumeroGrupos = 203,
    kColumnas = 204,
    kFilas = 205,
    kEtiquetaCasilla = 206,
    kCaracteristicasCasilla = 207,
    kValoresCasilla = 208,
    kUnidadCasilla = 209,
    kDecimalesCasilla = 210,
    kPropiedadesPack = 600,
    kNumeroPacks = 601,
    kNombrePack = 602,
    kNombreColumna = 603,
    kValoresPack = 604,
    kIntervalosPack = 605,
    kClaseColumna = 606,
};

// Special page numbers of the data commands.
inline constexpr int kPaginaNinguna = -1;      // with property -1: no page
inline constexpr int kPaginaPeriodo = -2;      // the record period, one double per record
inline constexpr int kPaginaOrdenes = -3;      // harmonic-order texts of the harmonics report tables
inline constexpr int kPaginaUnidades = -4;     // unit texts: property 1 V, 2 A, 3 W, other An
inline constexpr int kPaginaTextos = 1000;     // with property 1000: 51 bytes of text per record
inline constexpr int kPaginaFases = 1001;      // a series given six times, one per phase quantity
inline constexpr int kPaginaMaximaDemanda = 1525; // with property 1525: the maximum-demand texts
inline constexpr int kPaginaArmonicos = 13000; // harmonics series of the report tables and export packs

// The records a data command reads: values (10001, 604) and record stamps (10002 with page and property -1) take
// two further integers after page and property, the first record and the number of records, and the record
// information (10020) takes them as its only two, so that a caller can walk a long recording a piece at a time.
// Without them (or with a negative count), every record.
struct Tramo {
    int64_t primero = 0;
    int64_t cuantos = -1;

    bool todo() const { return cuantos < 0; }
    // The part of n records it names: [desde, desde + n) within [0, n).
    size_t desde(size_t n) const { return std::min(n, static_cast<size_t>(std::max<int64_t>(primero, 0))); }
    size_t numero(size_t n) const {
        return todo() ? n - desde(n) : std::min(n - desde(n), static_cast<size_t>(cuantos));
    }
};
// The range of parameters `posicion` and `posicion` + 1; every record when either is missing.
Tramo tramo(const Comando* comando, int posicion);

struct Parametro {
    std::string nombre;
    std::string descripcion;
    int tipo = 0; // TIPO_ENTERO or TIPO_TEXTO
    bool opcional = false;

    bool operator==(const Parametro&) const = default;
};

struct Servicio {
    int codigo = 0;
    std::string nombre;
    std::string descripcion;
    std::vector<Parametro> parametros;

    bool operator==(const Servicio&) const = default;
};

// The services of the STD driver, in its order of registration (10018 is not among them).
inline constexpr int kOrdenSTD[] = {
    kCargarFichero,   kLeerValores,       kLeerTiempos,       kLeerUnidades,    kLeerNombre,
    kLeerDefinicion,  kLeerInfoRegistros, kLeerIntervalos,    kLeerEtiquetas,   kLeerDecimales,
    kTransformar,     kTransformarTabla,  kFicherosMultiples, kCabeceraFichero, kNumeroTablas,
    kNombreTabla,     kNumeroGrupos,      kColumnas,          kFilas,           kEtiquetaCasilla,
    kCaracteristicasCasilla, kValoresCasilla, kPropiedadesPack, kNumeroPacks,   kNombrePack,
    kNombreColumna,   kValoresPack,       kIntervalosPack,    kClaseColumna,    kUnidadCasilla,
    kDecimalesCasilla,
};
// The same with the multiple-file load (10018) after 10017, as the drivers of the analyser formats register it.
inline constexpr auto kOrdenMultiple = [] {
    std::array<int, std::size(kOrdenSTD) + 1> orden{};
    size_t i = 0;
    for (int codigo : kOrdenSTD) {
        orden[i++] = codigo;
        if (codigo == kFicherosMultiples)
            orden[i++] = kCargarFicheroMultiple;
    }
    return orden;
}();

// The suite's definition of each code's service, with `formato` ("STD", "J4I", ...) named in the description of
// 10000, and `formatoMultiple` in that of 10018 (the drivers of several formats name J4T there). A code that is
// not a file-driver command gives an empty service (code 0).
Servicio servicio(int codigo, std::string_view formato, std::string_view formatoMultiple = "J4T");
// Those of `codigos`, in that order.
std::vector<Servicio> servicios(std::span<const int> codigos, std::string_view formato,
                                std::string_view formatoMultiple = "J4T");
inline std::vector<Servicio> servicios(std::initializer_list<int> codigos, std::string_view formato,
                                       std::string_view formatoMultiple = "J4T") {
    return servicios(std::span<const int>(codigos.begin(), codigos.size()), formato, formatoMultiple);
}

// Registers each service (EntrarServicio(code, name, description, 1, poll) and its parameters), in order.
void registrar(DrivFlex& driver, std::span<const Servicio> servicios);

// Parameters as the file drivers read them: an integer parameter is the DameDouble(0) reading of the value,
// truncated toward zero (a value that reads as no number gives 0); a missing parameter gives `porDefecto`.
int entero(const Comando* comando, int posicion, int porDefecto = 0);
int numeroParametros(const Comando* comando);

// Appending answers.
void entrarEntero(TValorMultiple& r, int32_t valor);
void entrarEnteros(TValorMultiple& r, std::span<const int32_t> valores);
// A text with its terminating zero (count = length + 1).
void entrarTexto(TValorMultiple& r, std::string_view texto);
void entrarDobles(TValorMultiple& r, std::span<const double> valores);
// The series itself becomes the answer's block (read-only, TValor::CompartirBloque): no copy of a long series.
void entrarDobles(TValorMultiple& r, std::vector<double>&& valores);

// The handlers of a driver class by code, and whether a handler needs a loaded file (without one the command
// appends nothing and the handler is not called).
template <class Driver>
struct Manejador {
    int codigo;
    void (Driver::*atender)(const Comando& comando, TValorMultiple& resultados);
    bool necesitaFichero = true;
};

// Calls the handler of `codigo`; false when the table has none (the command then appends nothing).
template <class Driver>
bool despachar(std::span<const Manejador<Driver>> tabla, Driver& driver, bool hayFichero, int codigo,
               const Comando& comando, TValorMultiple& resultados) {
    for (const auto& m : tabla) {
        if (m.codigo != codigo)
            continue;
        if (m.necesitaFichero && !hayFichero)
            return true;
        (driver.*m.atender)(comando, resultados);
        return true;
    }
    return false;
}

} // namespace fx::filedriver

#pragma once
// The in-memory image of one measurement file: the base of every file parser of the file drivers. A parser reads
// the whole file in CargarFichero, keeps its records, and then answers its table generator through this
// interface. The base also holds the big-endian field readers the parsers decode raw records with.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

class TValor;

namespace fx::strings {
class Table;
}

// What DameCabecera and DameRegistro answer; each format derives its header and record classes from these.
class TCabeceraFichero {
public:
    virtual ~TCabeceraFichero() = default;
};

class TRegistroFichero {
public:
    virtual ~TRegistroFichero() = default;
};

class TFileMem {
public:
    TFileMem(int tag, std::string nombre);
    virtual ~TFileMem();
    TFileMem(const TFileMem&) = delete;
    TFileMem& operator=(const TFileMem&) = delete;

    // The parsed header, or null for formats without one (or before loading).
    virtual const TCabeceraFichero* DameCabecera() const = 0;
    // Record at a 0-based position; null outside 0 .. record count - 1.
    virtual const TRegistroFichero* DameRegistro(int registro) const = 0;
    // A new value (the caller deletes it) with variable `variable` (1-based) of a record, or null.
    virtual TValor* DameValor(int registro, int variable) const = 0;
    virtual int DameNumeroVariables(int registro) const = 0;
    // Size of a record in the file [bytes].
    virtual int DameSizeRegistro(int registro) const = 0;
    // Size of the file header [bytes].
    virtual int DameSizeCabecera() const = 0;
    // Only the EVE parser gives this a meaning: it takes the given header in place of its own.
    virtual void Reservado(std::unique_ptr<TCabeceraFichero> cabecera) = 0;
    // Appends a record; the parser takes ownership.
    virtual void AfegRegistro(std::unique_ptr<TRegistroFichero> registro) = 0;
    // Stores `valor` into variable `variable` of record `registro`; nothing when either is out of range.
    virtual void ModValor(int registro, int variable, const TValor* valor) = 0;
    // Opens and reads the whole file; failures leave as TSYExcepcion.
    virtual void CargarFichero(const std::string& nombre) = 0;

    int DameNumeroRegistros() const { return NumeroRegistros; }
    const std::string& DameNombre() const { return Nombre; }
    // The path the parsed file records, replaced without reading anything again.
    void ModNombre(std::string nombre) { Nombre = std::move(nombre); }
    uint8_t DameFormato() const { return Formato; }
    int DameTag() const { return Tag; }

    // Four bytes as a big-endian int32; a first byte of 0x7F or 0x80 is the devices' mark for a missing value
    // and reads as 0.
    static int32_t LeerEntero32(const uint8_t* p);
    // Four bytes as a big-endian time word. Only the whole words 0x7FFFFFFF and 0x80000000 mark a missing stamp:
    // the first byte of a packed date is 0x7F or 0x80 for every stamp from December 2023 to March 2024.
    static uint32_t LeerTiempo32(const uint8_t* p);
    // Two bytes as a big-endian unsigned 16-bit value (no missing-value mark).
    static int32_t LeerEntero16(const uint8_t* p);
    // The offset after a field of `valor`'s element size x count that started at `posicion`.
    static int AvanzarPosicion(const TValor* valor, int posicion);

    // Raises TSYExcepcion the way every file driver reports a failure: string 0 of the driver's table as the
    // library name, the texts `idTexto` and `idFuncion`, and the category.
    [[noreturn]] static void LanzarExcepcion(const fx::strings::Table& textos, int categoria, int idTexto,
                                             int idFuncion);

    // What a load left out, for the user: the file's path, then a line for each reason with a count above 0, its
    // text from `textos` with "%1" standing for the count. Empty when nothing was left out.
    struct Omitido {
        int idTexto;
        uint64_t cuenta;
    };
    static std::string TextoOmitidos(const fx::strings::Table& textos, const std::string& ruta,
                                     std::initializer_list<Omitido> omitidos);
    // The same for the bytes of the file at `ruta` past the `leidos` that its records took, told by `idTexto`;
    // empty when no record was read or none is left.
    static std::string TextoBytesOmitidos(const fx::strings::Table& textos, const std::string& ruta, int64_t leidos,
                                          int idTexto);

protected:
    int32_t Tag = 0;
    int32_t NumeroRegistros = 0;
    std::string Nombre;
    uint8_t Formato = 0; // set by each parser's constructor
};

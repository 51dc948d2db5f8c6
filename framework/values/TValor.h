#pragma once
// One typed value: owns a copy of a block of elements with its type code, element size and element count.

#include "framework/values/TVal.h"
#include "platform/export.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Type codes of values (the 16-bit type field).
inline constexpr int TIPO_VACIO = 0xFFFF;            // empty value, no type
inline constexpr int TIPO_ENTERO = 0;                // int32
inline constexpr int TIPO_TIEMPO = 1;                // array of TTiempo (14-byte elements)
inline constexpr int TIPO_CONFIG = 3;                // Config
inline constexpr int TIPO_OBJETO = 240;              // one 4-byte element: the 32-bit handle of an ObjGen
inline constexpr int TIPO_ENTERO_SIN_SIGNO = 0x1000; // uint32
inline constexpr int TIPO_TEXTO = 0x2000;            // text: size 1, count = length + 1 (terminator included)
inline constexpr int TIPO_BYTE = 0x3000;             // uint8
inline constexpr int TIPO_CORTO = 0x4000;            // int16
inline constexpr int TIPO_CORTO_SIN_SIGNO = 0x5000;  // uint16
inline constexpr int TIPO_FLOTANTE = 0x6000;         // float
inline constexpr int TIPO_DOBLE = 0x7000;            // double
inline constexpr int TIPO_REAL = 0x8000;             // whole and thousandths, two int32
inline constexpr int TIPO_ARRAY_CORTO = 0xE000;      // array of int16
inline constexpr int TIPO_ARRAY_CARACTER = 0xF000;   // array of 8-bit characters

// The answer of DameDouble for a missing position, value or a non-numeric type: the smallest positive
// normalised double. The whole suite reads it as "no value".
inline constexpr double VALOR_INEXISTENTE = 2.2250738585072014e-308;

class FX_EXPORT TValor : public TVal {
public:
    TValor();
    // Copies tamanyo x numero bytes of datos; a null datos gives the empty value whatever the rest.
    // An element size outside 0 to 255 or a negative count throws TSYExcepcion (category 7).
    TValor(const void* datos, int tamanyo, int numero, int tipo);
    TValor(const TValor& otro);
    TValor& operator=(const TValor& otro);
    ~TValor() override;

    int DameTipo() const override { return Tipo; }
    void* DamePuntero() const override { return Datos; }
    void DameTamanyo(int* tamanyo, int* numero) const override;
    void* DamePuntero(int* tamanyo, int* numero) override;
    int DameNumero() const override { return Numero; }
    void EntrarValor(const void* datos, int tamanyo, int numero, int tipo) override;
    void EntrarValor(const void* datos, int tamanyo, int numero) override;
    void DeleteAll() override;
    void Posicionar(int) override {}
    int ObtNumArrays() override { return 0; }
    int DondeEstoy() override { return 0; }
    TValor* ObtArray() override { return nullptr; }

    // The element at the position as a double (VALOR_INEXISTENTE when there is none).
    virtual double DameDouble(int posicion) const;
    // Bytes actually held by the block: what a copy may read of DamePuntero().
    virtual std::size_t DameBytes() const;

    // Reads `bytes` bytes of a block shared with other values, held while any of them holds it, in place of a copy
    // of its own. The block is read-only: every write (EntrarValor, CopiarContenido, DeleteAll) gives the value
    // a block of its own first, and a copy of the value holds its own bytes. A negative count or an element size
    // outside 0 to 255 throws TSYExcepcion (category 7).
    // Fewer bytes than size x count are copied instead, padded with zeros.
    virtual void CompartirBloque(std::shared_ptr<const void> bloque, std::size_t bytes, int tamanyo, int numero,
                                 int tipo);
    // The shared block read, null when the value holds bytes of its own.
    virtual const void* BloqueCompartido() const { return Compartido.get(); }

    // Replaces the data by a copy of bytes bytes; size, count and type stay. The block keeps at least size x count
    // bytes: what the copy does not fill is zero. A negative count throws TSYExcepcion (category 7).
    void CopiarContenido(int bytes, const void* origen);

protected:
    // Copies `bytes` bytes into a block of at least `forma` bytes, zero-filled past the copy.
    void copiar(std::size_t bytes, const void* origen, std::size_t forma);

    uint16_t Tipo = 0xFFFF;
    void* Datos = nullptr;
    uint8_t Tamanyo = 0;
    int32_t Numero = 0;

private:
    void soltarCompartido();

    std::size_t Bloque = 0; // bytes allocated at Datos, or read of the shared block
    std::shared_ptr<const void> Compartido; // when set, Datos reads it and is not this value's to free
};

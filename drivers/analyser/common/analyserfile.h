#pragma once
// What the analyser parsers share: the failure a load ends with, told as the texts of the plug-in's own table,
// and the whole-file read every parser starts from.

#include "drivers/common/filebytes.h"

#include <cstdint>
#include <string>

#include "platform/strings.h"

#include <initializer_list>
#include <span>
#include <vector>

namespace fx::analyser {

// Categories of the drivers' exceptions.
inline constexpr int kCategoriaCampo = 7;
inline constexpr int kCategoriaMemoria = 8;
inline constexpr int kCategoriaFicheros = 9;
inline constexpr int kCategoriaCorrupto = 13;

// Function names (string identifiers of each plug-in's table).
inline constexpr int kFnCargarFichero = 20000;
inline constexpr int kFnAnadirNuevoRegistro = 20001;
inline constexpr int kFnLeerFichero = 20002;
inline constexpr int kFnCazarValor = 20003;
inline constexpr int kFnMemorizarValor = 20004;
inline constexpr int kFnCalcularSizeNumeroTipo = 20005;

// Error texts beyond the open errors (50000-50003, fx::filebase::OpenError).
inline constexpr int kSinMemoria = 50004;
inline constexpr int kOffsetInvalido = 50005;
inline constexpr int kErrorCierre = 50006;
inline constexpr int kPermisoLectura = 50007;
inline constexpr int kErrorLectura = 50008;
inline constexpr int kRegistrosCorruptos = 50009;
inline constexpr int kFicheroVacio = 50010;

// Why a load failed; texto 0 when it did not.
struct Fallo {
    int categoria = 0;
    int texto = 0;
    int funcion = 0;
    explicit operator bool() const { return texto != 0; }
    bool operator==(const Fallo&) const = default;
};

inline Fallo corrupto() { return {kCategoriaCorrupto, kRegistrosCorruptos, kFnLeerFichero}; }

// What a read left out, for the user: records (or lines) failing their check or out of step, and the bytes of a
// last record cut short. The warning's caption is text 50011 of each plug-in's table.
struct Omitidos {
    uint64_t registros = 0;
    uint64_t bytes = 0;
};
inline constexpr int kAvisoTitulo = 50011;

// The whole file into `bytes`, the handle closed again: open errors (category 9, function CargarFichero), no
// memory for the bytes (category 8, LeerFichero). A failed close is told apart in `cerrado`, since the parsers
// report it only after the records.
Fallo leerFichero(const std::string& ruta, fx::filebase::Bytes& bytes, bool& cerrado);

// The whole file read, then its bytes given to `leer` (a Fallo(std::span<const uint8_t>)); a failed close is told
// once the bytes were sound.
template <class Leer>
Fallo CargarBytes(const std::string& ruta, Leer&& leer) {
    fx::filebase::Bytes bytes;
    bool cerrado = true;
    if (Fallo f = leerFichero(ruta, bytes, cerrado))
        return f;
    Fallo f = leer(std::span<const uint8_t>(bytes.data.get(), bytes.size));
    if (!f && !cerrado)
        f = {kCategoriaFicheros, kErrorCierre, kFnCargarFichero};
    return f;
}

// The suite's exception for a failure, with the table's string 0 as library name.
[[noreturn]] void lanzar(const fx::strings::Table& textos, const Fallo& fallo);


} // namespace fx::analyser

class TFileMem;
class TValorMultiple;

namespace fx::analyser {

// The labels of that listing, the same in every analyser plug-in's table.
std::span<const fx::strings::Entry> textosListado();

// Texts of the driver object (initial description and alias, the command page), the same in every plug-in.
inline constexpr int kTextoDescripcion = 1210;
inline constexpr int kTextoAlias = 1220;
inline constexpr int kTextoComandos = 1300;
inline constexpr int kTextoAceptar = 1310;
inline constexpr int kTextoCancelar = 1320;
std::span<const fx::strings::Entry> textosObjeto();
// A plug-in's table: its own texts, then the listing's and the object's, then `partes` in order.
std::vector<fx::strings::Entry> juntarTextos(std::span<const fx::strings::Entry> propios,
                                             std::initializer_list<std::span<const fx::strings::Entry>> partes = {});

// The file listing of command 10019 for a file of records without header: ten texts without terminators (type of
// control, checksum, record size, variables per record, record count, file size, each label then its value).
void ListarFichero(const fx::strings::Table& textos, TValorMultiple& resultado, const std::string& tamanyoRegistro,
                   const std::string& variables, int registros, int64_t bytes);

// Variable `campo` of every record of the file as one double each (the no-value answer where a record lacks it).
void ValoresPorRegistro(const TFileMem& fichero, int campo, TValorMultiple& resultado);

} // namespace fx::analyser

#pragma once
// The STD driver's own string table (library "Rekord.qlx").

namespace fx::strings {
class Table;
}

namespace fx::rekord {

const fx::strings::Table& textos();

// Function names put into the driver's exceptions.
inline constexpr int kFnCargarFichero = 20000;
inline constexpr int kFnAnadirNuevoRegistro = 20001;
inline constexpr int kFnLeerFichero = 20002;
inline constexpr int kFnCalculosArmonicos = 20006;

// File errors.
inline constexpr int kPermisoDenegado = 50000;
inline constexpr int kCodigoAccesoInvalido = 50001;
inline constexpr int kDemasiadosFicheros = 50002;
inline constexpr int kFicheroNoEncontrado = 50003;
inline constexpr int kSinMemoria = 50004;
inline constexpr int kErrorCierre = 50006;
inline constexpr int kRegistrosCorruptos = 50009;
inline constexpr int kFicheroVacio = 50010;

// Category of the file errors.
inline constexpr int kCategoriaFicheros = 9;

} // namespace fx::rekord

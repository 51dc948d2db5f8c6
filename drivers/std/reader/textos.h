#pragma once
// The STD driver's string table (library "Rekord.qlx"), the one table of the reader, its catalogue, reports and
// driver object.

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

// What a load left out, told to the user with the file's name; %1 is a count.
inline constexpr int kAvisoTitulo = 50011;
inline constexpr int kAvisoCortado = 50012;
inline constexpr int kAvisoCorruptos = 50014;
inline constexpr int kAvisoRepetidos = 50015;

// Categories of the memory and the file errors.
inline constexpr int kCategoriaMemoria = 8;
inline constexpr int kCategoriaFicheros = 9;

// The driver object: its initial description and alias and its command page.
inline constexpr int kTextoDescripcion = 1210;
inline constexpr int kTextoAlias = 1220;
inline constexpr int kTextoComandos = 1300;
inline constexpr int kTextoAceptar = 1310;
inline constexpr int kTextoCancelar = 1320;

} // namespace fx::rekord

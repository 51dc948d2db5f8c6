#pragma once
// The driver framework's own string table and the way its operations report a failure.

namespace fx::strings {
class Table;
}

namespace fx::driver {

const fx::strings::Table& textos();

// Throws TSYExcepcion with the category, the text `idTexto` as the error text and the text `idFuncion` as the
// function name; the library name is string 0, which this library does not carry.
[[noreturn]] void lanzar(int categoria, int idTexto, int idFuncion);

// Identifiers of the table.
inline constexpr int kProgCom = 20000;
inline constexpr int kFnGetPropertyNumber = 20001;
inline constexpr int kFnGetPropertyOptionsNumber = 20002;
inline constexpr int kFnGetPropertyRange = 20003;
inline constexpr int kFnGetPropertyName = 20004;
inline constexpr int kFnGetPageCat = 20005;
inline constexpr int kFnGetPageName = 20006;
inline constexpr int kFnGetPropertyOption = 20007;
inline constexpr int kFnGetPropertyAcces = 20008;
inline constexpr int kFnGetPropertyControl = 20009;
inline constexpr int kPaginaInexistente = 30000;
inline constexpr int kPropiedadInexistente = 30001;
inline constexpr int kFallanParametros = 30003;
inline constexpr int kParametrosIncorrectos = 30004;
inline constexpr int kNoSoportada = 30200;
inline constexpr int kEnlaceIncorrecto = 40000;
inline constexpr int kModoInexistente = 40001;

// Categories of the exceptions raised here.
inline constexpr int kCategoriaNoSoportado = 3;
inline constexpr int kCategoriaComandos = 7;

} // namespace fx::driver

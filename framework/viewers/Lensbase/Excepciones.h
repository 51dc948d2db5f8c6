#pragma once
// The exception box that every viewer library carries, the texts it reads, and the guard that the viewers'
// operations and handlers run under.

#include "framework/driver/Protegido.h"
#include "framework/driver/TextosComunes.h"
#include "framework/values/TSYExcepcion.h"
#include "platform/strings.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fx::viewers {

// The string table of the viewer library this unit is linked into: each viewer library defines it, and the
// box takes its captions and advice texts from there.
const fx::strings::Table& textosLibreria();

// The entries of a viewer library's table: its own, the error texts every library carries and the exception
// box's (57000-57019). The identifiers of `propias` must not be among the others.
std::vector<fx::strings::Entry> textosViewer(std::initializer_list<fx::strings::Entry> propias);
// The table of those entries for the library of file name `libreria`.
std::unique_ptr<const fx::strings::Table> tablaViewer(const char* libreria,
                                                      std::initializer_list<fx::strings::Entry> propias);

// The categories and texts (common to every library) of the failures the viewers raise.
inline constexpr int kCategoriaNoSoportado = 3;
inline constexpr int kCategoriaComandos = 7;
inline constexpr int kTxtObjetoNulo = 30002;
inline constexpr int kTxtNoSoportada = 30200;

// Throws TSYExcepcion with the category, the library's name (string 0, empty when it has none), text
// `idTexto` as the error and text `idFuncion` as the operation, all from the library's table.
[[noreturn]] void lanzar(int categoria, int idTexto, int idFuncion);

using AvisoExcepcion = fx::driver::AvisoExcepcion;

// What the box shows for an exception, from the library's table: by its category the error text and an advice
// under a caption, or every field under "Unknown error" (category 14 among them).
AvisoExcepcion componerAviso(const TSYExcepcion& excepcion);

} // namespace fx::viewers

// Shows the exception in a warning box with an OK button (through the platform's message sink, over the
// active window) and returns when the user has closed it.
void MostrarExcepcion(const TSYExcepcion& excepcion);

namespace fx::viewers {

// Runs `paso`; a TSYExcepcion thrown by value or as a pointer (which is then deleted) is shown in the box.
// True when the step ended without one.
template <class Paso> bool protegido(Paso&& paso) {
    return fx::driver::protegido(std::forward<Paso>(paso), MostrarExcepcion);
}

} // namespace fx::viewers

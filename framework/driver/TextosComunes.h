#pragma once
// The error texts that the framework, the main program, the viewers, the driver list, the monitor server and the
// text export all carry under the same identifiers (30000-30600, 45002-45004). A library builds its own string
// table from its entries and these. The libraries that show exceptions (the main program, the viewers) also
// carry the exception display's texts (57000-57019) and compose its message here.

#include "platform/export.h"
#include "platform/strings.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class TSYExcepcion;

namespace fx::driver {

FX_EXPORT const std::vector<fx::strings::Entry>& commonTexts();

// `propias` followed by the common texts; the identifiers of `propias` must not be among them.
FX_EXPORT std::vector<fx::strings::Entry> withCommonTexts(std::initializer_list<fx::strings::Entry> propias);
// The same, then the exception display's captions, advice texts and field labels.
FX_EXPORT std::vector<fx::strings::Entry> withExceptionTexts(std::initializer_list<fx::strings::Entry> propias);

// Throws TSYExcepcion with the category and, from `textos`, the library name (string 0), the error text
// `idTexto` and the function name `idFuncion`, each as the fixed buffers it was read into hold it.
[[noreturn]] FX_EXPORT void lanzarDe(const fx::strings::Table& textos, int categoria, int idTexto, int idFuncion);

struct AvisoExcepcion {
    bool mostrar = true; // category 100 shows nothing
    std::string titulo;
    std::string texto;
};

// What the exception display shows, read from `textos` (a table built by withExceptionTexts): by the category
// the error text and an advice under a caption, or every field under "Unknown error". Category 14 is the error
// text alone under caption `idTitulo14` of `textos` when one is given, otherwise a category like any unknown.
FX_EXPORT AvisoExcepcion componerAviso(const TSYExcepcion& excepcion, const fx::strings::Table& textos,
                                       std::optional<int> idTitulo14);
// Shows the notice in one warning box with an OK button (through the platform's message sink), when it is to
// be shown.
FX_EXPORT void mostrarAviso(const AvisoExcepcion& aviso);

} // namespace fx::driver

#pragma once
// The parts of the library's one string table, each kept beside the code that shows its texts and joined by
// textos().

#include "platform/strings.h"

#include <span>

namespace fx::rekord {

std::span<const fx::strings::Entry> textosCatalogo();  // pages, variables, header listing
std::span<const fx::strings::Entry> textosInformes();  // report tables and export packs
std::span<const fx::strings::Entry> textosUnidades();  // units
std::span<const fx::strings::Entry> textosArmonicos(); // harmonic series

} // namespace fx::rekord

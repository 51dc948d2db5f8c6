/*
 * Decodes the text from its start, and one invalid UTF-8 sequence anywhere has the whole of it
 * converted, not just that part.
 */
#include "framework/viewers/Lensbase/TextoPantalla.h"

#include "platform/strings.h"
#include "platform/utf8.h"

namespace fx::views {

std::string textoPantalla(std::string_view texto) {
    for (size_t i = 0; i < texto.size();)
        if (fx::utf8::decode(texto, i) == fx::utf8::kInvalid) return fx::strings::cp1252ToUtf8(texto);
    return std::string(texto);
}

} // namespace fx::views

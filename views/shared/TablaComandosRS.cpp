/*
 * Enters one page and its two properties, alike but for index and text, with captions from the
 * given string table.
 */
#include "views/shared/TablaComandosRS.h"

#include "platform/strings.h"

TablaComandosRS::TablaComandosRS(const fx::strings::Table& textos) {
    constexpr size_t kBuffer = 38;
    EntrarPagina(textos.load(1300, kBuffer).c_str(), 2, 5);
    EntrarPropiedad(0, 1, 1, 3, textos.load(1310, kBuffer).c_str(), 0, 0, 0, 0, nullptr);
    EntrarPropiedad(1, 1, 1, 3, textos.load(1320, kBuffer).c_str(), 0, 0, 0, 0, nullptr);
}

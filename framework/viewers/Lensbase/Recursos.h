#pragma once
// What a viewer library's widgets take from its resources: its texts and the button glyphs shipped beside it.

#include <QIcon>
#include <QString>

namespace fx::viewers {

// Text `id` of the library's table.
QString texto(int id);

// A glyph file of the program folder holds two glyphs side by side: the normal one and the disabled one. The
// icon takes the normal one, and with `conDeshabilitado` the disabled one too. A missing or unreadable file
// leaves the button without a picture (a null icon).
QIcon glifo(const char* fichero, bool conDeshabilitado);

} // namespace fx::viewers

/*
 * Turns text identifiers into Qt strings and two-part glyph files into icons.
 */
#include "framework/viewers/Lensbase/Recursos.h"

#include "framework/viewers/Lensbase/Excepciones.h"
#include "platform/files.h"

#include <QPixmap>

#include <string>

namespace fx::viewers {

QString texto(int id) {
    return QString::fromStdString(textosLibreria().text(id));
}

QIcon glifo(const char* fichero, bool conDeshabilitado) {
    const std::string ruta = fx::files::programFile(fichero);
    QPixmap tira;
    if (ruta.empty() || !tira.load(QString::fromStdString(ruta))) return {};
    // The halves split at half the width: a 32 by 16 strip gives the normal glyph from x 0 and the
    // disabled one from x 16.
    QIcon icono(tira.copy(0, 0, tira.width() / 2, tira.height()));
    if (conDeshabilitado)
        icono.addPixmap(tira.copy(tira.width() / 2, 0, tira.width() / 2, tira.height()), QIcon::Disabled);
    return icono;
}

} // namespace fx::viewers

/*
 * Saves the export text gathered in memory, reporting a failed write to the user, and prepares
 * cells and table texts for the file.
 */
#include "views/export/EscritorTexto.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/FormatoExportacion.h"

namespace fx::exportar {

bool EscritorTexto::guardar(const std::string& ruta) const {
    std::string error;
    if (fx::files::writeAtomic(ruta, bytes_, 0644, &error)) return true;
    const auto& t = textosOutmill();
    std::string texto = t.text(kTextoNoEscrito);
    // Each placeholder is replaced only when found, as replace would throw on npos; a translation
    // without %1 or %2 still gives a message.
    if (const auto p = texto.find("%1"); p != std::string::npos) texto.replace(p, 2, ruta);
    if (const auto p = texto.find("%2"); p != std::string::npos) texto.replace(p, 2, error);
    fx::messages::show(texto, t.text(kTextoAviso), fx::messages::Kind::Warning);
    return false;
}

std::string celda(std::string_view texto, char separador) { return fx::views::CeldaExportacion(texto, separador); }

std::string textoFichero(int id) {
    return fx::strings::utf8ToCp1252(textosOutmill().text(id));
}

} // namespace fx::exportar

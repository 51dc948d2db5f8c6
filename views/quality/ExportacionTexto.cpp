/*
 * Turns a table of UTF-8 cells into the bytes of a delimited text file and writes it.
 * EscribirExportacion first has LineasExportadas build the whole text in memory, with each cell
 * going through TextoExportable, and then hands the result to a single atomic write.
 */
#include "views/quality/ExportacionTexto.h"

#include "platform/files.h"
#include "platform/strings.h"
#include "views/shared/RutinasVista.h"

namespace fx::quality {

std::string TextoExportable(std::string_view texto, char decimal) {
    std::string t(texto.substr(0, texto.find(" (*)")));
    if (EsNumero(t.data(), static_cast<int>(t.size()), true)) {
        size_t p = t.find('.');
        if (p == std::string::npos) p = t.find(',');
        if (p != std::string::npos) t[p] = decimal;
    }
    return t;
}

std::string LineasExportadas(const std::vector<std::vector<std::string>>& filas, char separador, char decimal) {
    std::string out;
    for (const std::vector<std::string>& fila : filas) {
        for (size_t c = 0; c < fila.size(); ++c) {
            // The decimal character is set before the separator test: with ',' for both, 3.5
            // becomes 3,5 and must then be quoted to stay one column.
            std::string t = TextoExportable(fx::strings::utf8ToCp1252(fila[c]), decimal);
            if (t.find(separador) != std::string::npos) {
                std::string citado = "\"";
                for (const char ch : t) {
                    citado += ch;
                    if (ch == '"') citado += '"';
                }
                t = citado + '"';
            }
            out += t;
            // A row without cells adds nothing, not even a line end.
            out += c + 1 < fila.size() ? std::string(1, separador) : std::string("\r\n");
        }
    }
    return out;
}

bool EscribirExportacion(const std::string& ruta, const std::vector<std::vector<std::string>>& filas,
                         char separador, char decimal, std::string* error) {
    return fx::files::writeAtomic(ruta, LineasExportadas(filas, separador, decimal), 0644, error);
}

} // namespace fx::quality

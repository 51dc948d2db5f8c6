#pragma once
// The text of an export file, built in memory and written at once: bytes as they stand (Windows-1252, as the
// drivers give names and units), CR LF line ends, the file replaced whole so that a failed write keeps an
// older one.

#include <string>
#include <string_view>

namespace fx::exportar {

class EscritorTexto {
public:
    EscritorTexto& operator<<(std::string_view bytes) {
        bytes_.append(bytes);
        return *this;
    }
    EscritorTexto& operator<<(char c) {
        bytes_.push_back(c);
        return *this;
    }
    void finLinea() { bytes_.append("\r\n"); }
    const std::string& bytes() const { return bytes_; }

    // Writes `ruta`; a failure shows the Warning message naming the file and the reason, and answers false.
    bool guardar(const std::string& ruta) const;

private:
    std::string bytes_;
};

// One cell of a row: quoted (quotes inside doubled) when it holds the separator, a quote or a line end, so
// that every row has as many fields as its header; any other cell as it stands.
std::string celda(std::string_view texto, char separador);

// A text of the string table (UTF-8) as the file's bytes.
std::string textoFichero(int id);

} // namespace fx::exportar

#pragma once
// A list file read a line at a time, so that a list of any size takes the memory of one line.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace fx::fluxara {

// LF ends a line and a CR is dropped only before its LF; Ctrl-Z ends the data, as for files written in text
// mode. At most `maximo` characters of a line are kept: the rest is skipped without being stored.
class LectorLista {
public:
    // A list already in memory.
    LectorLista(std::string bytes, size_t maximo);
    // Nothing when the file cannot be opened for reading.
    static std::optional<LectorLista> abrir(const std::string& ruta, size_t maximo);

    // The next line, without its line end; false at the end of the data.
    bool next(std::string& linea);
    // The line `next` gave last had more than `maximo` characters.
    bool cortada() const { return cortada_; }

private:
    LectorLista(std::FILE* f, size_t maximo);
    int leer(); // the next byte, EOF at the end of the data

    struct Cerrar {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Cerrar> fichero_;
    std::string memoria_;
    size_t pos_ = 0;
    size_t maximo_;
    int devuelto_ = EOF; // a byte read ahead
    bool fin_ = false;
    bool cortada_ = false;
};

} // namespace fx::fluxara

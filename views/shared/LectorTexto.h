#pragma once
// A file of the suite's comma-separated text files, read whole and then walked byte by byte as a file written in
// text mode reads: a CR is dropped where it stands before an LF, and a Ctrl-Z (byte 26) ends the data. A leading
// UTF-8 byte-order mark is passed over.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class LectorTexto {
public:
    explicit LectorTexto(std::string bytes);
    // nullopt when the file cannot be read.
    static std::optional<LectorTexto> Abrir(const std::string& ruta);
    // The data file `nombre` as readers find it (fx::files::readableFile); nullopt when there is none, or when
    // the one there cannot be read: `error` then says so, naming it (it stays empty for a missing file, which
    // holds no records).
    static std::optional<LectorTexto> AbrirDatos(std::string_view nombre, std::string& error);

    // The next byte; false (b untouched) at the end of the data.
    bool Leer(uint8_t& b);
    bool AlFinal() const { return pos_ >= fin_; }

private:
    std::string bytes_;
    size_t pos_ = 0;
    size_t fin_ = 0;
};

// Copies the next n lines as they are, each line end written as CR LF; false when the data ended first.
bool CopiarLineasTexto(LectorTexto& entrada, std::string& salida, int n);

// Rewrites the data file `nombre` (fx::files::dataFile: the data folder's copy, seeded from the program folder's)
// all at once: `construir` gets the old file (null when there is none) and writes the new bytes into its second
// argument; when it answers false, or the new file cannot be written, or the old one is there but cannot be read,
// the old file stays byte for byte and `error` says why.
bool ReescribirTexto(std::string_view nombre,
                     const std::function<bool(LectorTexto* viejo, std::string& nuevo, std::string& error)>& construir,
                     std::string& error);

#pragma once
// A DBF table written record by record: the fields declared once (name, dBASE type letter, width, decimals),
// then records of field texts, each stored at the left of its field with blanks after it, cut to the width.
// The file gets exactly the name asked for (shapelib would lower-case the extension). Every failure is a value
// with a message naming the file.

#include <memory>
#include <string>
#include <vector>

namespace fx::dbf {

struct Campo {
    std::string nombre; // at most 10 characters
    char tipo = 'C';    // 'C', 'D', 'N'
    int ancho = 1;
    int decimales = 0;
};

class Tabla {
public:
    Tabla();
    ~Tabla(); // closes an open table
    Tabla(const Tabla&) = delete;
    Tabla& operator=(const Tabla&) = delete;

    // Creates (or replaces) the table `ruta` with `campos`; false with `error()` when it cannot.
    bool crear(const std::string& ruta, const std::vector<Campo>& campos);
    // One record: a text per field, in the fields' order (missing ones blank).
    bool anyadir(const std::vector<std::string>& textos);
    // Opens an existing table to read it and append to it; false with `error()` when it is missing or
    // unreadable (a missing table is no fault of the caller: it then creates one).
    bool abrir(const std::string& ruta);
    // After a failed abrir: the file was read whole but is no table (not a failure to read it).
    bool ajena() const;
    // Writes the table out under its name: new or appended to, it is written beside the name and replaces it only
    // once whole, so on any failure the table of that name stays as it was. False with `error()` (the file and
    // the system's reason) when it could not be written.
    bool cerrar();

    int registros() const;
    // The field's number, or -1.
    int campo(const std::string& nombre) const;
    // The stored text of a field with its trailing blanks removed; empty out of range.
    std::string leer(int registro, int campo) const;

    bool abierta() const;
    const std::string& error() const { return error_; }

private:
    bool fallar(std::string porque);
    bool copiar();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

} // namespace fx::dbf

#pragma once
// One declared parameter of a service: name, description, expected value type and whether it may be left out.

#include "platform/export.h"

#include <cstdint>
#include <string>

class FX_EXPORT Parametro {
public:
    // Null texts are taken as empty.
    Parametro(const char* nombre, const char* descripcion, int tipo, int opcional);
    explicit Parametro(const Parametro* otro);

    const std::string& Nombre() const { return nombre_; }
    const std::string& Descripcion() const { return descripcion_; }
    int Tipo() const { return tipo_; }
    bool Opcional() const { return opcional_ != 0; }

private:
    std::string nombre_;
    std::string descripcion_;
    int32_t tipo_;
    int32_t opcional_;
};

#pragma once
// One numbered service of a plug-in object: name, description, kind and its declared parameters.

#include "framework/driver/Parametro.h"
#include "platform/export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Service kinds.
inline constexpr int SERVICIO_ENCUESTA = 1;     // poll: answered at once into the result list
inline constexpr int SERVICIO_FLUJO = 2;        // flow
inline constexpr int SERVICIO_INTERRUPCION = 3; // interrupt

class FX_EXPORT Servicios {
public:
    // `valor` and `extra` are stored for the registering code and never read here.
    Servicios(const char* nombre, const char* descripcion, int valor, int tipo, int extra);
    ~Servicios();
    Servicios(const Servicios&) = delete;
    Servicios& operator=(const Servicios&) = delete;

    // Appends a copy.
    void AnadirParametro(const Parametro* parametro);

    const std::string& Nombre() const { return nombre_; }
    const std::string& Descripcion() const { return descripcion_; }
    int Tipo() const { return tipo_; }
    int NumParametros() const { return static_cast<int>(parametros_.size()); }
    // Null outside 0 .. NumParametros() - 1.
    const Parametro* DameParametro(int posicion) const;

private:
    std::string nombre_;
    std::string descripcion_;
    int32_t valor_;
    int32_t tipo_;
    int32_t extra_;
    std::vector<std::unique_ptr<Parametro>> parametros_;
};

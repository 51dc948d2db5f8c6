#pragma once
// A property page: a name, a category and the properties a generic configuration viewer shows. Plug-ins fill
// pages in subclass constructors and hand copies of them to their object (DrivFlex::AddTabla).

#include "framework/driver/Option.h"
#include "platform/export.h"

#include <cstdint>
#include <string>
#include <vector>

class FX_EXPORT Tabla {
public:
    struct Propiedad {
        int32_t Primero = 0;
        int32_t Acceso = 0;  // 0 hides the property from the configuration viewer
        int32_t Control = 0; // the control kind the viewer uses
        std::string Nombre; // at most 79 characters
        int32_t R1 = 0;
        int32_t R2 = 0;
        int32_t R3 = 0;
        std::vector<Option> Opciones;
    };

    Tabla();
    Tabla(const Tabla& otra);
    Tabla& operator=(const Tabla& otra);
    virtual ~Tabla();

    // Names are cut to 79 characters, never inside a UTF-8 sequence.
    // The page: name, `numero` empty properties (none when negative).
    virtual void EntrarPagina(const char* nombre, int numero, int categoria);
    // Fills the property at `posicion`; the position equal to the count first adds one. Any other position
    // outside the page does nothing. The options are copied (count 0, negative or a null array: none).
    virtual void EntrarPropiedad(int posicion, int primero, int acceso, int control, const char* nombre, int r1,
                                 int r2, int r3, int numOpciones, const Option* opciones);
    // Removes every property.
    virtual void EliminarPagina();

    const std::string& Nombre() const { return nombre_; }
    int NumeroPropiedades() const { return static_cast<int>(propiedades_.size()); }
    int Categoria() const { return categoria_; }
    // Null when the position is outside the page.
    const Propiedad* DamePropiedad(int posicion) const;

private:
    std::string nombre_;
    int32_t categoria_ = 0;
    std::vector<Propiedad> propiedades_;
};

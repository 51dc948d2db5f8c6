/*
 * Stores one property page as a vector that is sized first and then filled by position, with
 * entries read back as pointers. Such a pointer leads into that vector, so resetting, growing or
 * clearing the page can invalidate it.
 */
#include "framework/driver/Tabla.h"

#include "platform/strings.h"

#include <cstring>

namespace {

constexpr size_t kMaxNombre = 79; // page and property names [characters]

std::string nombreRecortado(const char* texto)
{
    return texto ? std::string(fx::strings::utf8Prefix(texto, kMaxNombre)) : std::string();
}

} // namespace

Tabla::Tabla() = default;
Tabla::Tabla(const Tabla& otra) = default;
Tabla& Tabla::operator=(const Tabla& otra) = default;
Tabla::~Tabla() = default;

void Tabla::EntrarPagina(const char* nombre, int numero, int categoria)
{
    nombre_ = nombreRecortado(nombre);
    categoria_ = categoria;
    // A negative count must become 0 before the cast, which would turn -1 into a huge size.
    propiedades_.assign(numero > 0 ? size_t(numero) : 0, Propiedad{});
}

void Tabla::EntrarPropiedad(int posicion, int primero, int acceso, int control, const char* nombre, int r1, int r2,
                            int r3, int numOpciones, const Option* opciones)
{
    // Growing comes before the range check: with 3 properties, position 3 makes a fourth and
    // passes, while 4 or -1 returns without change.
    if (posicion == NumeroPropiedades())
        propiedades_.emplace_back();
    if (posicion < 0 || posicion >= NumeroPropiedades())
        return;
    Propiedad& p = propiedades_[posicion];
    p.Primero = primero;
    p.Acceso = acceso;
    p.Control = control;
    p.Nombre = nombreRecortado(nombre);
    p.R1 = r1;
    p.R2 = r2;
    p.R3 = r3;
    p.Opciones.clear();
    if (numOpciones > 0 && opciones) {
        p.Opciones.assign(opciones, opciones + numOpciones);
        // A text filling all 50 bytes still reads as a text.
        for (Option& o : p.Opciones)
            o.Texto[sizeof o.Texto - 1] = '\0';
    }
}

void Tabla::EliminarPagina()
{
    propiedades_.clear();
}

const Tabla::Propiedad* Tabla::DamePropiedad(int posicion) const
{
    return posicion >= 0 && posicion < NumeroPropiedades() ? &propiedades_[posicion] : nullptr;
}

/*
 * Carries a failure's codes and texts as owned strings, so the exception does not depend on
 * buffers of the code that raised it. Constructors and setters pass raw texts through one helper,
 * and the two LanzarExcepcion forms build the object and throw it.
 */
#include "framework/values/TSYExcepcion.h"

namespace {
// Constructing std::string from a null pointer is undefined behaviour, so null becomes an empty
// text here, before a field is set.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }
} // namespace

TSYExcepcion::TSYExcepcion() = default;

// The fields start at their defaults, so a null source leaves IdObj and Codigo at -1 and the texts
// empty.
TSYExcepcion::TSYExcepcion(const TSYExcepcion* otra) {
    if (otra)
        *this = *otra;
}

TSYExcepcion::TSYExcepcion(int idObj, const char* nombreDll, const char* descripcion, int codigo,
                           const char* nemotecnico, const char* descripcionError, const char* nombreFuncion)
    : IdObj(idObj), NombreDll(text(nombreDll)), Descripcion(text(descripcion)), Codigo(codigo),
      Nemotecnico(text(nemotecnico)), DescripcionError(text(descripcionError)), NombreFuncion(text(nombreFuncion)) {}

// IdObj stays at -1, and Descripcion and Nemotecnico stay empty, as this form takes no values for
// them.
TSYExcepcion::TSYExcepcion(const char* nombreDll, int codigo, const char* descripcionError, const char* nombreFuncion)
    : NombreDll(text(nombreDll)), Codigo(codigo), DescripcionError(text(descripcionError)),
      NombreFuncion(text(nombreFuncion)) {}

// Defined here, out of line: the type's identity (vtable and typeinfo) is emitted in this library only.
TSYExcepcion::~TSYExcepcion() = default;

void TSYExcepcion::ModNombreDll(const char* texto) { NombreDll = text(texto); }
void TSYExcepcion::ModDescripcion(const char* texto) { Descripcion = text(texto); }
void TSYExcepcion::ModNemotecnico(const char* texto) { Nemotecnico = text(texto); }
void TSYExcepcion::ModDescripcionError(const char* texto) { DescripcionError = text(texto); }
void TSYExcepcion::ModNombreFuncion(const char* texto) { NombreFuncion = text(texto); }

void TSYExcepcion::LanzarExcepcion(const char* nombreDll, int codigo, const char* descripcionError,
                                   const char* nombreFuncion) {
    throw TSYExcepcion(nombreDll, codigo, descripcionError, nombreFuncion);
}

void TSYExcepcion::LanzarExcepcion(int idObj, const char* nombreDll, const char* descripcion, int codigo,
                                   const char* nemotecnico, const char* descripcionError,
                                   const char* nombreFuncion) {
    throw TSYExcepcion(idObj, nombreDll, descripcion, codigo, nemotecnico, descripcionError, nombreFuncion);
}

#pragma once
// The one failure report of the suite, thrown by value across libraries and caught as itself.
// Its type lives in Quantcore alone (the destructor is its key function), so a catch in any library matches.

#include "platform/export.h"

#include <string>

class FX_EXPORT TSYExcepcion {
public:
    TSYExcepcion();
    explicit TSYExcepcion(const TSYExcepcion* otra);
    // Null texts give empty texts.
    TSYExcepcion(int idObj, const char* nombreDll, const char* descripcion, int codigo, const char* nemotecnico,
                 const char* descripcionError, const char* nombreFuncion);
    TSYExcepcion(const char* nombreDll, int codigo, const char* descripcionError, const char* nombreFuncion);
    TSYExcepcion(const TSYExcepcion&) = default;
    TSYExcepcion& operator=(const TSYExcepcion&) = default;
    virtual ~TSYExcepcion();

    // A null text gives an empty text.
    void ModNombreDll(const char* texto);
    void ModDescripcion(const char* texto);
    void ModNemotecnico(const char* texto);
    void ModDescripcionError(const char* texto);
    void ModNombreFuncion(const char* texto);

    // Build the exception and throw it by value.
    [[noreturn]] static void LanzarExcepcion(const char* nombreDll, int codigo, const char* descripcionError,
                                             const char* nombreFuncion);
    [[noreturn]] static void LanzarExcepcion(int idObj, const char* nombreDll, const char* descripcion, int codigo,
                                             const char* nemotecnico, const char* descripcionError,
                                             const char* nombreFuncion);

    int IdObj = -1;
    std::string NombreDll;
    std::string Descripcion;
    int Codigo = -1; // category: 3 command not supported, 7 commands/versions, 8 memory, 9 files, 13 integrity ...
    std::string Nemotecnico;
    std::string DescripcionError;
    std::string NombreFuncion;
};

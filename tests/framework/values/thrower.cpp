// Raises the suite's exception from inside a separately loaded library, as a plug-in does.
#include "framework/values/TSYExcepcion.h"
#include "platform/export.h"

#include <typeinfo>

extern "C" FX_EXPORT void thrower_by_value() {
    TSYExcepcion::LanzarExcepcion(42, "Rekord", "Lectura de registros", 13, "STD_INT",
                                  "CORRUPT FILE: wrong checksum", "LeerRegistro");
}

extern "C" FX_EXPORT void thrower_short_form() {
    TSYExcepcion::LanzarExcepcion("Rekord", 9, "ERROR OF FILES", "AbrirFichero");
}

extern "C" FX_EXPORT void thrower_pointer() {
    throw new TSYExcepcion(7, "Lensdock", "Visor", 3, "CMD", "ERRONEOUS COMMAND", "ProgCom");
}

extern "C" FX_EXPORT const std::type_info* thrower_type() { return &typeid(TSYExcepcion); }

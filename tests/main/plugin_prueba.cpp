// A plug-in for the catalogue tests: a factory that answers no object, or no factory at all.
#include "platform/export.h"

class DrivFlex;

#ifndef SIN_FABRICA
extern "C" FX_EXPORT DrivFlex* dameObjeto(void*, DrivFlex*, DrivFlex*) __asm__("_DameObjeto");
extern "C" FX_EXPORT DrivFlex* dameObjeto(void*, DrivFlex*, DrivFlex*) { return nullptr; }
#else
extern "C" FX_EXPORT int otraEntrada() { return 0; }
#endif

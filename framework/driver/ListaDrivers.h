#pragma once
// The elements of a driver list (the main program's open files), as the viewers and the view units ask for them.

#include "platform/export.h"

class DrivFlex;

namespace fx {

// Element `posicion` of a driver list (command 306), without keeping the reference that 306 hands out: the list
// keeps its elements alive. Null when there is none or no list.
FX_EXPORT DrivFlex* listElement(DrivFlex* lista, int posicion);

} // namespace fx

#pragma once
// The guard that the steps calling into plug-ins run under, in the main program and in the viewers.

#include "framework/values/TSYExcepcion.h"

#include <utility>

namespace fx::driver {

// Runs `paso`; a TSYExcepcion thrown by value or as a pointer (a caught pointer is deleted) goes to `mostrar`.
// True when the step ended without one. Other exceptions pass.
template <class Paso, class Mostrar> bool protegido(Paso&& paso, Mostrar&& mostrar) {
    try {
        std::forward<Paso>(paso)();
        return true;
    } catch (const TSYExcepcion& e) {
        mostrar(e);
    } catch (TSYExcepcion* e) {
        if (e) mostrar(*e);
        delete e;
    }
    return false;
}

} // namespace fx::driver

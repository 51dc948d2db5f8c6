#pragma once
// The main program's error display: a caption and an advice text chosen by the exception's category, and the
// guard every action that calls into a plug-in runs under.

#include "framework/driver/Protegido.h"
#include "framework/driver/TextosComunes.h"
#include "framework/values/TSYExcepcion.h"

#include <string>
#include <utility>

namespace fx::fluxara {

using AvisoExcepcion = fx::driver::AvisoExcepcion;

// From the program's table; category 14 shows its error text alone under "Error".
AvisoExcepcion componerAviso(const TSYExcepcion& excepcion);

// Shows the exception in one warning box with an OK button (through the message sink of the platform).
void MostrarExcepcion(const TSYExcepcion& excepcion);
// The same for a failure about one file: the file's path on a line under the text.
void MostrarExcepcion(const TSYExcepcion& excepcion, const std::string& fichero);

// Runs `paso`; a TSYExcepcion thrown by value or as a pointer is shown (a caught pointer is deleted). True when
// the step ended without one. Other exceptions pass.
template <class Paso>
bool protegido(Paso&& paso) {
    return fx::driver::protegido(std::forward<Paso>(paso), [](const TSYExcepcion& e) { MostrarExcepcion(e); });
}
// The same for a step about one file, which the box names.
template <class Paso>
bool protegido(Paso&& paso, const std::string& fichero) {
    return fx::driver::protegido(std::forward<Paso>(paso),
                                 [&fichero](const TSYExcepcion& e) { MostrarExcepcion(e, fichero); });
}

} // namespace fx::fluxara

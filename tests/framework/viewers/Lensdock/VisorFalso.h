#pragma once
// What a fake viewer library shares with the tests: its counters and switches, reached by "_EstadoFalso" in
// the library the shell loaded.

#include <cstdint>

namespace fx {
class ViewerForm;
}

struct EstadoFalso {
    // Counters.
    int creados;
    int destruidos;
    int lanzados;      // _Lanzar calls
    int lanzadosModal; // _LanzarModal calls
    int cerrados;      // close handlers run
    int servicios;     // commands that reached the form
    char titulo[128];  // the last 402
    fx::ViewerForm* ultima;

    // Switches, set by a test before it asks for a viewer.
    int silencioso;     // the close handler announces nothing (and keeps its references until destroyed)
    int fallarCreacion; // the creator throws after the form took its references and registered its commands
    int modalNoCierra;  // _LanzarModal returns without closing the form
    int resultadoModal;
};

extern "C" {
typedef EstadoFalso* (*EstadoFalsoFn)();
// The user closes the window.
typedef void (*CerrarFalsoFn)(fx::ViewerForm* forma);
}

inline constexpr int kResultadoFalso = 4242; // what 400 answers

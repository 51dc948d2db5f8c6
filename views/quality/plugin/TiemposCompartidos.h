#pragma once
// The stamps of one file's study variables held once: the variables of a file share its record stamps, which a
// year of one-minute records makes 7 MB a variable. While the study gathers, a repeated answer is dropped (left
// an empty entry); once the lists are merged, every entry of those stamps reads one shared block
// (TValor::CompartirBloque). A driver's answers that already read one block are left as they are.

#include "framework/values/TValorMultiple.h"

#include <cstddef>
#include <vector>

class DrivFlex;

class TiemposCompartidos {
public:
    // Each stamps entry of `lista` from `desde` on, driver d's answer: one that repeats an entry kept before is
    // emptied and remembered.
    void Anotar(DrivFlex* d, TValorMultiple& lista, int desde);
    // Every emptied entry (and the one it repeats) reads the kept block; the lists keep their positions.
    // Call after the merge, which must have kept every entry where it was.
    void Compartir();

private:
    void anotar(DrivFlex* d, TValorMultiple& lista, int posicion);
    struct Entrada {
        TValorMultiple* lista;
        int posicion;
    };
    struct Guardado {
        DrivFlex* driver;
        Entrada entrada;
        std::size_t bytes;
    };
    struct Repetido {
        Entrada entrada;
        std::size_t guardado;
    };
    std::vector<Guardado> guardados_;
    std::vector<Repetido> repetidos_;
};

#pragma once
// What the fake view plug-in (VistaFalsa.cpp) was handed.

#include <cstdint>
#include <vector>

class DrivFlex;

struct EstadoVistaFalsa {
    std::vector<std::vector<int32_t>> fuentes;
    DrivFlex* lista = nullptr;
    int llamadas = 0;
    int liberados = 0;
};

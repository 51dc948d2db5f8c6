#pragma once
// What the fake viewers shell (LensdockFalso.cpp) was asked, and the selection its picker answers.

#include <cstdint>
#include <string>
#include <vector>

class DrivFlex;

struct EstadoLensdockFalso {
    std::vector<int32_t> seleccion; // the words answered to 400
    std::string titulo;
    std::vector<int> orden; // 402, 1 (Activar), 400
    int numero = 0;
    DrivFlex* datos = nullptr;
    int creados = 0;
    int destruidos = 0;
};

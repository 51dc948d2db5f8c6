#pragma once
// One choice of a property: its text (zero-terminated inside the 50 bytes) and the integer it stands for.

#include <cstdint>

struct Option {
    char Texto[50];
    int32_t Valor;
};

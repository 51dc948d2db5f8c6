#pragma once
// A number kept as a whole part and thousandths (two int32), as device files store it.

#include "platform/export.h"

#include <cstdint>

struct FX_EXPORT TReal {
    int32_t Entero = 0;
    int32_t Milesimas = 0;

    // Entero + Milesimas x 0.001.
    double RealToFloat() const;
};

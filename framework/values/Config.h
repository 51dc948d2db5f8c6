#pragma once
// A value of type 3 that carries two more integers for its user.

#include "framework/values/TValor.h"
#include "platform/export.h"

#include <cstdint>

class FX_EXPORT Config : public TValor {
public:
    Config();
    Config(int configA, int configB, const void* datos, int tamanyo, int numero);
    Config(const Config& otro);
    Config& operator=(const Config& otro);
    ~Config() override;

    int32_t ConfigA = 0;
    int32_t ConfigB = 0;
};
